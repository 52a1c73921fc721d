// The lookup grid engine on real SQLite and PostgreSQL: pages read by keyset in every
// order, the moves past the page with their messages and flags, the typed and wildcard
// searches, and the row formatting.
#include "lookupFixture.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>

#include <map>
#include <set>

namespace {

using namespace lookupTest;

class LookupGrid : public LookupSite {
protected:
    bool fill() {
        D::gp_SetUpGrid(grid);
        const bool ok = D::gfb_FillFirstPage(grid);
        D::giLookupRow = grid.Row;  // the window's selection
        return ok;
    }
    static QStringList filled(const QStringList& p) {
        QStringList out;
        for (const QString& s : p)
            if (!s.isEmpty()) out << s;
        return out;
    }
    // Pages down to the end, then up to the top: each page a run of the expected rows in
    // order, the pages down overlapping by their one row, every row seen both ways.
    void walk(const QStringList& expected) {
        ASSERT_TRUE(fill());
        std::vector<QStringList> down{filled(page())};
        for (int guard = 0; !D::gbLookupAtEnd && guard < 60; ++guard) {
            move(lmPageDown);
            down.push_back(filled(page()));
        }
        ASSERT_TRUE(D::gbLookupAtEnd);
        QStringList seen;
        qsizetype prevStart = -1, prevLen = 0;
        for (const QStringList& p : down) {
            if (p.isEmpty()) continue;
            const qsizetype start = expected.indexOf(p.front());
            ASSERT_GE(start, 0) << p.join(",").toStdString();
            EXPECT_EQ(p, expected.mid(start, p.size())) << "a page is a run of the order";
            if (prevStart >= 0) EXPECT_EQ(start, prevStart + prevLen - 1) << "one row of overlap after Bottom";
            prevStart = start;
            prevLen = p.size();
            seen << p;
        }
        seen.removeDuplicates();
        EXPECT_EQ(seen, expected);
        QStringList up = down.back();  // what the last page down showed is not shown again going up
        qsizetype lastStart = prevStart;
        for (int guard = 0; !D::gbLookupAtTop && guard < 60; ++guard) {
            move(lmPageUp);
            const QStringList p = filled(page());
            ASSERT_FALSE(p.isEmpty());
            const qsizetype start = expected.indexOf(p.front());
            EXPECT_EQ(p, expected.mid(start, p.size()));
            EXPECT_TRUE(start + p.size() - 1 >= lastStart - 1 || start == 0) << "no row skipped going up";
            lastStart = start;
            up << p;
        }
        EXPECT_EQ(lastStart, 0);
        up.removeDuplicates();
        std::sort(up.begin(), up.end());
        QStringList all = expected;
        std::sort(all.begin(), all.end());
        EXPECT_EQ(up, all);
    }
};

TEST_P(LookupGrid, EveryOrderWalksDownAndUpInKeyOrder) {
    using Key = std::function<QString(const Item&)>;
    const struct {
        int key;
        const char* field;
        int filter;
        const char* vendor;
        Key sortKey;
    } orders[] = {
        {1, "SL", 1, "", [](const Item& i) { return i.sl; }},
        {2, "ItemID", 1, "", [](const Item& i) { return i.itemId; }},
        {3, "Description", 1, "", [](const Item& i) { return i.desc + "|" + i.sl; }},
        {4, "SubDescription", 1, "", [](const Item& i) { return i.sub + "|" + i.sl; }},
        {6, "VendorCode", 1, "", [](const Item& i) { return i.vendor + "|" + i.sl; }},
        {8, "DeptCode", 1, "", [](const Item& i) { return i.dept + "|" + i.itemId; }},
        {5, "Description", 0, "ACME", [](const Item& i) { return i.vendor + "|" + i.desc; }},
        {6, "SL", 0, "BOLT", [](const Item& i) { return i.vendor + "|" + i.sl; }},
        {7, "ItemID", 0, "ACME", [](const Item& i) { return i.vendor + "|" + i.itemId; }},
        {8, "DeptCode", 0, "BOLT", [](const Item& i) { return i.dept + "|" + i.itemId; }},
    };
    for (const auto& o : orders) {
        SCOPED_TRACE(QString("key %1 vendor '%2'").arg(o.key).arg(o.vendor).toStdString());
        D::reset();
        order(o.key, o.field, o.filter, o.vendor);
        walk(ids(expectedItems(o.sortKey)));
    }
}

TEST_P(LookupGrid, UpcOrderShowsOneRowPerCodeOfShownItems) {
    for (const char* vendor : {"", "ACME"}) {
        SCOPED_TRACE(vendor);
        D::reset();
        order(2, "UPC", *vendor ? 0 : 1, vendor, true);
        const QStringList expected = expectedUpcs();
        EXPECT_FALSE(expected.contains(QString("7%1").arg((31 - 7) * 3, 5, 10, QChar('0')))) << "item 7 is deleted";
        walk(expected);
    }
    // Item 2 has two codes and is shown for each; "D00005" never shows.
    order(2, "UPC", 1, {}, true);
    const QStringList all = expectedUpcs();
    EXPECT_TRUE(all.contains("800002"));
    EXPECT_FALSE(all.contains("D00005"));
}

TEST_P(LookupGrid, RowByRowDownShowsEveryRowOnce) {
    const QStringList expected = ids(expectedItems([](const Item& i) { return i.desc + "|" + i.sl; }));
    ASSERT_TRUE(fill());
    QStringList seen = filled(page());
    for (int i = 0; i < 3; ++i) move(lmRowDown);
    EXPECT_EQ(grid.Row, 4);
    for (int guard = 0; guard < 60; ++guard) {
        move(lmRowDown);
        if (!boxes().isEmpty()) break;
        seen << idAt(4);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(idAt(4), "") << "the last row scrolled off: the spare row's nothing";
    // And row by row back up past the top.
    for (int i = 0; i < 3; ++i) move(lmRowUp);
    EXPECT_EQ(grid.Row, 1);
    QStringList back{idAt(1)};
    for (int guard = 0; guard < 60; ++guard) {
        move(lmRowUp);
        const QStringList b = boxes();
        if (!b.isEmpty()) {
            EXPECT_EQ(b, QStringList{"Top Of the List|"});
            break;
        }
        back.prepend(idAt(1));
    }
    EXPECT_EQ(back, expected.mid(0, back.size()));
    EXPECT_EQ(back.front(), expected.front());
    EXPECT_TRUE(D::gbLookupAtTop);
}

// A table of moves in description order: what each shows, where the selection is, the
// message and the flags.
TEST_P(LookupGrid, MoveSequences) {
    const QStringList e = ids(expectedItems([](const Item& i) { return i.desc + "|" + i.sl; }));
    const int n = static_cast<int>(e.size());
    ASSERT_GE(n, 12);
    ASSERT_TRUE(fill());
    const struct Step {
        qint16 move;
        int row1;  // index into e of page row 1
        int row;   // selected grid row
        const char* box;
        bool atTop, atEnd;
        const char* edge;
    } steps[] = {
        {lmRowUp, 0, 1, "Top of List|", true, false, "Bottom"},
        {lmRowDown, 0, 2, "", true, false, "Bottom"},
        {lmRowDown, 0, 3, "", true, false, "Bottom"},
        {lmRowDown, 0, 4, "", true, false, "Bottom"},
        {lmRowDown, 1, 4, "", false, false, "Bottom"},   // one row past the page
        {lmPageDown, 4, 1, "", false, false, "Bottom"},  // the old last row again first
        {lmPageUp, 1, 1, "", false, false, "Top"},       // the old first row again last
        {lmPageUp, 0, 1, "", true, false, "Bottom"},     // the start: the first page rebuilt
        {lmPageUp, 0, 1, "Top of List|", true, false, "Bottom"},
        {lmPageDown, 3, 1, "", false, false, "Bottom"},
        {lmRowUp, 2, 1, "", false, false, "Top"},        // row up past the page
        {lmPageDown, 6, 1, "", false, false, "Bottom"},  // after Top: no overlap
        {lmRowUp, 5, 1, "", false, false, "Top"},
        {lmPageUp, 1, 1, "", false, false, "Top"},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        qint16 m = s.move;
        D::gp_GridNavigate(grid, m);
        EXPECT_EQ(idAt(1), e[s.row1]);
        EXPECT_EQ(grid.Row, s.row);
        EXPECT_EQ(boxes().join(";"), QString(s.box));
        EXPECT_EQ(D::gbLookupAtTop, s.atTop);
        EXPECT_EQ(D::gbLookupAtEnd, s.atEnd);
        EXPECT_EQ(D::gsLookupEdge, QString(s.edge));
    }
    // To the end: the last page, then nothing more.
    while (!D::gbLookupAtEnd) move(lmPageDown);
    EXPECT_TRUE(boxes().isEmpty()) << "page down at the table's end shows no box";
    const QStringList last = page();
    move(lmPageDown);
    EXPECT_EQ(page(), last) << "page down while at the end does nothing";
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(filled(last).back(), e.back());
    // Row down onto the blank row below the last record.
    const int lastRow = static_cast<int>(filled(last).size());
    if (lastRow < 4) {
        D::giLookupRow = lastRow;
        move(lmRowDown);
        EXPECT_EQ(boxes(), QStringList{"End of the List|Look Up"});
        EXPECT_EQ(grid.Row, lastRow);
    }
}

TEST_P(LookupGrid, EmptyAndAllDeletedTables) {
    QSqlQuery(M::goConnection()).exec("UPDATE " + M::gTableDefs()[F::fwrInventory].TableName + " SET Status = 'D'");
    ASSERT_TRUE(fill());
    EXPECT_EQ(page(), QStringList({"", "", "", ""}));
    EXPECT_TRUE(D::gbLookupAtEnd);
    QSqlQuery(M::goConnection()).exec("DELETE FROM " + M::gTableDefs()[F::fwrInventory].TableName);
    ASSERT_TRUE(D::gfb_ReloadFirstPage(grid));
    EXPECT_EQ(page(), QStringList({"", "", "", ""}));
    move(lmRowDown);
    EXPECT_EQ(boxes(), QStringList{"End of the List|Look Up"});
    // A vendor with no items, among items of others.
    D::reset();
    for (const Item& it : items) addItem(it);
    order(5, "Description", 0, "NOBODY");
    EXPECT_FALSE(fill());
    EXPECT_EQ(boxes(), QStringList{"No matching data found|"});
}

TEST_P(LookupGrid, FirstFillKeepsAShownPage) {
    ASSERT_TRUE(fill());
    const QStringList before = page();
    QSqlQuery(M::goConnection()).exec("DELETE FROM " + M::gTableDefs()[F::fwrInventory].TableName);
    EXPECT_TRUE(D::gfb_FillFirstPage(grid));
    EXPECT_EQ(page(), before) << "nothing read";
}

// ---- Typed search ----

TEST_P(LookupGrid, TypedCodeOnThePageIsSelectedWithoutARead) {
    ASSERT_TRUE(fill());
    const QStringList before = page();
    QSqlQuery(M::goConnection()).exec("DELETE FROM " + M::gTableDefs()[F::fwrInventory].TableName);
    const QString desc = grid.TextMatrix(3, G::giLookupDescriptionCol);
    G::gsLookupSearch = " " + desc.left(3).toLower();
    EXPECT_EQ(D::gfb_CodeSearch(grid), QVariant(true));
    EXPECT_EQ(page(), before);
    EXPECT_LE(grid.Row, 3);
    EXPECT_TRUE(grid.TextMatrix(grid.Row, 1).startsWith(desc.left(3)));
}

// The shown cells are compared as their upper case, their leading blanks aside, also where a
// letter's upper case is two letters.
TEST_P(LookupGrid, TypedTextsMatchShownCellsAsTheirUpperCase) {
    ASSERT_TRUE(fill());
    QSqlQuery(M::goConnection()).exec("DELETE FROM " + M::gTableDefs()[F::fwrInventory].TableName);  // a read finds nothing
    const QStringList cells = {"  stra\u00dfe 2", "\u00e9cole", "\u00c6r\u00f8", "plain"};
    for (int r = 1; r <= 4; ++r) D::gLookupPage[r][G::giLookupDescriptionCol] = cells[r - 1];
    const struct {
        QString typed;
        int row;
    } cases[] = {{"STRASSE", 1}, {"strasse 2", 1}, {" \u00c9CO", 2}, {"\u00e6", 3}, {"PL", 4}, {"plain ", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        G::gsLookupSearch = c.typed;
        EXPECT_EQ(D::gfb_CodeSearch(grid), QVariant(true)) << "selected on the page, nothing read";
        EXPECT_EQ(grid.Row, c.row);
    }
}

TEST_P(LookupGrid, TypedSearchLandings) {
    const auto byDesc = [](const Item& i) { return i.desc + "|" + i.sl; };
    const struct {
        int key;
        const char* field;
        int filter;
        const char* vendor;
        const char* typed;
        int expectRn;  // page row 1
        bool atEnd;
    } cases[] = {
        {3, "Description", 1, "", "ch", 0, false},     // at or after the text
        {3, "Description", 1, "", "H", 0, false},      // no H: the next letter's first
        {3, "Description", 1, "", "ZZZ", 0, true},     // past the last key: the last record
        {1, "SL", 1, "", "25.0", 25, false},           // S/L with its point: right-aligned
        {1, "SL", 1, "", "1.0", 1, false},
        {2, "ItemID", 1, "", "it012", 12, false},
        {5, "Description", 0, "ACME", "H", 0, false},  // first-letter step: back to G
        {5, "Description", 0, "ACME", "ZZZ", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 '%2'").arg(c.key).arg(c.typed).toStdString());
        D::reset();
        order(c.key, c.field, c.filter, c.vendor);
        ASSERT_TRUE(fill());
        G::gsLookupSearch = c.typed;
        const QStringList first = page();
        const QVariant onPage = D::gfb_CodeSearch(grid);
        QString want = QString::number(c.expectRn);
        const QStringList e = ids(expectedItems(byDesc));
        const QString typed = QString(c.typed).toUpper();
        if (c.expectRn == 0) {
            if (typed == "ZZZ") {
                want = e.back();
            } else if (c.filter == 1) {
                for (const QString& id : e)
                    if (items[id.toInt() - 1].desc >= typed) {
                        want = id;
                        break;
                    }
            } else {
                // The last of the vendor's items before the letter (GRAPE), not LEMON.
                for (const QString& id : e)
                    if (items[id.toInt() - 1].desc < typed) want = id;
                EXPECT_LT(items[want.toInt() - 1].desc, QString("H")) << "not the item after the letter";
            }
        }
        EXPECT_EQ(idAt(grid.Row), want);
        if (onPage.isValid()) {
            EXPECT_EQ(onPage, QVariant(true));
            EXPECT_EQ(page(), first) << "found on the page: nothing read";
            continue;
        }
        EXPECT_EQ(grid.Row, 1);
        EXPECT_EQ(D::gbLookupAtEnd, c.atEnd);
        EXPECT_EQ(D::gsLookupEdge, "Bottom");
        EXPECT_FALSE(D::gbLookupAtTop);
        if (c.filter == 0)
            for (const QString& id : filled(page())) EXPECT_EQ(items[id.toInt() - 1].vendor, c.vendor) << "within the vendor";
    }
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_P(LookupGrid, TypedSearchInUpcOrder) {
    order(2, "UPC", 1, {}, true);
    ASSERT_TRUE(fill());
    const QStringList e = expectedUpcs();
    EXPECT_EQ(filled(page()), e.mid(0, 4)) << "the first page in UPC order";
    G::gsLookupSearch = "8000";
    D::gfb_CodeSearch(grid);
    EXPECT_EQ(idAt(1), "800002");
    G::gsLookupSearch = "7500";  // no code begins so: the nearest before it
    D::gfb_CodeSearch(grid);
    EXPECT_EQ(idAt(1), "700090");
    EXPECT_EQ(filled(page()), e.mid(e.indexOf("700090"), 4));
    G::gsLookupSearch = "'; DROP TABLE x; --";
    D::gfb_CodeSearch(grid);
    EXPECT_FALSE(idAt(1).isEmpty());
    QSqlQuery(M::goConnection()).exec("DELETE FROM " + M::gTableDefs()[F::fwrUpc].TableName);
    G::gsLookupSearch = "9";
    EXPECT_EQ(D::gfb_CodeSearch(grid), QVariant(false));
    EXPECT_EQ(boxes(), QStringList{"No UPC Codes in UPC File|"});
}

// ---- Wildcard search ----

TEST_P(LookupGrid, WildcardSearches) {
    ASSERT_TRUE(fill());
    D::gbLookupWildcard = true;
    const struct {
        const char* text;
        QStringList descs;
    } cases[] = {
        {"abc", {"XABCX"}},
        {"50%", {"50% OFF"}},
        {"'BRI", {"O'BRIEN NUT"}},
        {"_", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        G::gsLookupSearch = c.text;
        D::gfb_WildcardSearch(grid);
        const QStringList shown = filled(page());
        const QStringList e = ids(expectedItems([](const Item& i) { return i.desc + "|" + i.sl; },
                                                [&](const Item& i) { return c.descs.contains(i.desc); }));
        if (e.isEmpty()) {
            EXPECT_EQ(boxes(), QStringList{"No matches found|"});
            continue;
        }
        EXPECT_EQ(shown, e);
        EXPECT_EQ(boxes(), QStringList{"End of List|"}) << "fewer than a page";
        EXPECT_TRUE(D::gbLookupAtEnd);
    }
}

TEST_P(LookupGrid, WildcardPagesNeverSkipAResult) {
    ASSERT_TRUE(fill());
    D::gbLookupWildcard = true;
    G::gsLookupSearch = "e";
    D::gfb_WildcardSearch(grid);
    const QStringList e = ids(expectedItems([](const Item& i) { return i.desc + "|" + i.sl; },
                                            [](const Item& i) { return i.desc.contains('E'); }));
    ASSERT_GT(e.size(), 8);
    QStringList seen = filled(page());
    for (int guard = 0; !D::gbLookupAtEnd && guard < 30; ++guard) {
        move(lmPageDown);
        seen << filled(page());
        if (D::gbLookupAtEnd) break;
    }
    seen.removeDuplicates();
    EXPECT_EQ(seen, e);
    EXPECT_EQ(boxes().filter("End of List").size(), 1);
    // And back up: pages of the results before row 1, then the first page.
    for (int guard = 0; guard < 30 && idAt(1) != e.front(); ++guard) move(lmPageUp);
    EXPECT_EQ(filled(page()), e.mid(0, 4));
    move(lmRowUp);
    EXPECT_EQ(boxes(), QStringList{"Top Of List|Look Up"});
}

TEST_P(LookupGrid, WildcardInUpcOrderIsNotAvailable) {
    order(2, "UPC", 1, {}, true);
    ASSERT_TRUE(fill());
    D::gbLookupWildcard = true;
    G::gsLookupSearch = "7";
    D::gfb_CodeSearch(grid);
    EXPECT_EQ(boxes(), QStringList{"Wildcard Sort not available on this field|"});
    EXPECT_FALSE(D::gbLookupWildcard);
}

TEST_P(LookupGrid, RowByRowSearchPagesContinueIt) {
    order(0, "Description", 1);
    G::giLookupScanField = 3;  // SubDescription, begins with
    ASSERT_TRUE(fill());
    G::gsLookupSearch = "S2";
    D::gfb_CodeSearch(grid);
    const QStringList e = ids(expectedItems([](const Item& i) { return QString("%1").arg(i.rn, 4, 10, QChar('0')); },
                                            [](const Item& i) { return i.sub.startsWith("S2"); }));
    QStringList seen = filled(page());
    for (int guard = 0; !D::gbLookupAtEnd && guard < 10; ++guard) {
        move(lmPageDown);
        seen << filled(page());
    }
    seen.removeDuplicates();
    EXPECT_EQ(seen, e);
}

// ---- Row formatting ----

TEST_P(LookupGrid, RowFormatting) {
    addQty(1, 2, 125000);  // item 1 at store 2: 12.5
    ASSERT_TRUE(fill());
    // Item 1 is APPLE (description order first? find its row).
    order(1, "SL", 1);
    ASSERT_TRUE(D::gfb_ReloadFirstPage(grid));
    ASSERT_EQ(idAt(1), "1");
    EXPECT_EQ(grid.TextMatrix(1, 3), "      1.0");     // S/L in display form
    EXPECT_EQ(grid.TextMatrix(1, 4), "IT001");
    EXPECT_EQ(grid.TextMatrix(1, 8), "1");             // On Order
    EXPECT_EQ(grid.TextMatrix(1, 9), "1.5");           // this store: the item's own quantity
    EXPECT_EQ(grid.TextMatrix(1, 10), "12.5");         // store 2's row
    EXPECT_EQ(grid.TextMatrix(2, 10), "") << "no quantity row: Empty";
    // UPC cells: the first code not beginning with I or D.
    const QString upc1 = QString("7%1").arg(30 * 3, 5, 10, QChar('0'));
    EXPECT_EQ(grid.TextMatrix(1, 5), upc1);
    D::gp_FormatRow(4, *D::gLookupPageRecords[4], grid);  // item 4: its only codes "7…" and "I00004"
    EXPECT_EQ(grid.TextMatrix(4, 5), QString("7%1").arg(27 * 3, 5, 10, QChar('0')));

    // Field kinds, one record written by hand.
    LookupRecord rec = *D::gLookupPageRecords[1];
    const LookupRecord rec2 = *D::gLookupPageRecords[2];
    const struct {
        qint16 kind;
        qint16 fieldNo;
        QVariant value;
        const char* caption;
        int col;
        QString want;
    } cases[] = {
        {lkAmount, 2, "($12.50)", "", 1, "-12.50"},
        {lkAmount, 2, "12.5", "", 1, "12.50"},
        {lkAmount, 2, "0.5", "", 1, ".50"},
        {lkPrice, 2, "$0", "Sell at", 1, "KEEP"},
        {lkPrice, 2, "$3", "Sell at", 1, "3.00"},
        {lkPlain, 2, "12.123456", "", 1, "12.1235"},
        {lkPlain, 1, "12.123456", "", 4, "12.123456"},  // the Item ID column keeps it
        {lkPlain, 17, 5, "", 8, "5"},
        {lkDate, 2, "20240305", "", 1, "03/05/2024"},
        {lkDeptName, 2, "x", "", 1, " "},
    };
    const auto saved = G::gLookupColumns;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want.toStdString());
        G::gLookupColumns = saved;
        G::gLookupColumns[c.col].Kind = c.kind;
        G::gLookupColumns[c.col].FieldNo = c.fieldNo;
        G::gLookupColumns[c.col].Caption = c.caption;
        LookupRecord r = rec;
        r.values.set(c.fieldNo, c.value);
        D::gLookupPage[2][c.col] = "KEEP";
        grid.setTextMatrix(2, c.col, "KEEP");
        D::gp_FormatRow(2, r, grid);
        EXPECT_EQ(grid.TextMatrix(2, c.col), c.want);
        EXPECT_EQ(D::gLookupPage[2][c.col], c.want);
    }
    G::gLookupColumns = saved;

    // Picks: the quantity shows whenever the item is on the page; others blank.
    D::gLookupSelections.push_back({grid.TextMatrix(1, 3), 2.5});
    D::gp_FormatRow(1, rec, grid);
    D::gp_FormatRow(2, rec2, grid);
    EXPECT_EQ(grid.TextMatrix(1, 0), "2.5");
    EXPECT_EQ(grid.TextMatrix(2, 0), " ");
    // Stop Search: rows formatted afterwards stay as they were.
    D::gbLookupStop = true;
    D::gp_FormatRow(2, rec, grid);
    EXPECT_EQ(idAt(2), "2");
    EXPECT_EQ(grid.TextMatrix(2, 3), "      2.0");
    D::gbLookupStop = false;
    // Match tests.
    G::gsLookupSearch = "ab";
    G::giLookupScanField = 1;
    LookupRecord m = rec;
    m.values.set(1, "AB12");
    EXPECT_TRUE(D::gfb_RowMatchesSearch(m));
    m.values.set(1, "XAB");
    EXPECT_FALSE(D::gfb_RowMatchesSearch(m));
    D::gbLookupWildcard = true;
    G::giLookupScanField = -1;
    G::gsLookupSortField = "Description";
    m.values.set(2, "xABCx");
    G::gsLookupSearch = "abc";
    EXPECT_TRUE(D::gfb_RowMatchesSearch(m));
    m.values.set(34, "D");
    EXPECT_FALSE(D::gfb_RowMatchesSearch(m)) << "deleted";
}

// A page's UPC and store-quantity cells come from one read each for the whole page; every
// cell must show what the row's own reads show: the first code not marked "I" or "D" by
// S/L (also when a marked code comes first, when an item has only a marked one, and when
// one item has more codes than the page's read takes), the quantity row of the other
// store or nothing.
TEST_P(LookupGrid, PageCellsShowWhatEachRowReadsAlone) {
    for (const Upc& u : std::vector<Upc>{{"I00003", 3}, {"555003", 3}, {"D00006", 6}}) {
        addUpc(u);
        upcs.push_back(u);
    }
    for (int k = 0; k < 20; ++k) {
        const Upc u{QString("9%1").arg(k, 5, 10, QChar('0')), 1};
        addUpc(u);
        upcs.push_back(u);
    }
    const std::map<int, QString> qty{{1, "12.5"}, {3, "0"}, {5, "1"}, {10, ".25"}};
    addQty(1, 2, 125000);
    addQty(3, 2, 0);
    addQty(5, 2, 10000);
    addQty(10, 2, 2500);
    addQty(2, 3, 70000);  // another store's row: not the transfer's
    const auto upcOf = [&](int rn) -> QString {
        for (const Upc& u : upcs)
            if (u.rn == rn && !u.code.startsWith('I') && !u.code.startsWith('D')) return u.code;
        return " ";
    };
    for (const auto& [key, field] : std::vector<std::pair<int, QString>>{{1, "SL"}, {3, "Description"}}) {
        SCOPED_TRACE(field.toStdString());
        order(key, field, 1);
        D::reset();
        ASSERT_TRUE(fill());
        int rows = 0;
        for (int guard = 0; guard < 20; ++guard) {
            for (int r = 1; r <= 4; ++r) {
                if (idAt(r).isEmpty()) continue;
                const int rn = idAt(r).toInt();
                SCOPED_TRACE(rn);
                ++rows;
                const auto it = qty.find(rn);
                EXPECT_EQ(grid.TextMatrix(r, 5), upcOf(rn));
                EXPECT_EQ(grid.TextMatrix(r, 10), it == qty.end() ? QString() : it->second);
                EXPECT_EQ(grid.TextMatrix(r, 9), QString::number(rn + 0.5));
                const LookupRecord rec = *D::gLookupPageRecords[r];
                D::gp_FormatRow(r, rec, grid);  // the row alone, by its own reads
                EXPECT_EQ(grid.TextMatrix(r, 5), upcOf(rn));
                EXPECT_EQ(grid.TextMatrix(r, 10), it == qty.end() ? QString() : it->second);
            }
            if (D::gbLookupAtEnd) break;
            move(lmPageDown);
        }
        EXPECT_GE(rows, static_cast<int>(expectedItems([](const Item& i) { return i.sl; }).size()));
    }
}

// The orders on the Item ID compare it without its leading blanks, an expression with
// indexes of its own (alone, after the vendor, after the department). Every read from a
// position in those orders must be ranges of those indexes: SQLite walks an index from
// the start of its range for a row value that holds an expression, which at a million
// items is a tenth of a second per read.
TEST_P(LookupGrid, ItemIdReadsFromAPositionAreIndexRanges) {
    if (GetParam() != QLatin1String("SQLITE")) GTEST_SKIP() << "PostgreSQL chooses its plans by its statistics";
    const QVariant handle = M::goConnection().driver()->handle();
    ASSERT_STREQ(handle.typeName(), "sqlite3*");
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    const auto collect = [](unsigned, void* seen, void* stmt, void*) {
        static_cast<std::multiset<std::string>*>(seen)->insert(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        return 0;
    };
    const struct {
        int key;
        const char* field;
        int filter;
        const char* vendor;
        std::vector<const char*> texts;
    } orders[] = {
        {2, "ItemID", 1, "", {"IT01", "it02", "ZZZ"}},
        {7, "ItemID", 0, "ACME", {"IT01", "ZZZ"}},
        // "_" sorts after the letters without regard to case, so it lands on the first record
        // and the first-letter step moves on, reading one more record from a position.
        {8, "DeptCode", 1, "", {"D1", "_", "ZZZ"}},
    };
    for (const auto& o : orders) {
        SCOPED_TRACE(o.key);
        D::reset();
        order(o.key, o.field, o.filter, o.vendor);
        std::multiset<std::string> statements;  // every run of a statement
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, collect, &statements);
        ASSERT_TRUE(fill());
        move(lmPageDown);
        move(lmRowDown);
        move(lmPageUp);
        for (const char* text : o.texts) {
            G::gsLookupSearch = text;
            D::gfb_CodeSearch(grid);
        }
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        int positioned = 0;  // reads from a position (a landing's page shares page down's statement)
        for (const std::string& sql : std::set<std::string>(statements.begin(), statements.end())) {
            // From a position: the trimmed Item ID is compared, not only ordered by.
            if (sql.substr(0, sql.find("ORDER BY")).find("ltrim(ItemID)") == std::string::npos) continue;
            positioned += static_cast<int>(statements.count(sql));
            sqlite3_stmt* plan = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr), SQLITE_OK) << sql;
            std::string detail;
            bool scans = false, vendorOnly = false;
            while (sqlite3_step(plan) == SQLITE_ROW) {
                const std::string line = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
                scans = scans || line.rfind("SCAN invt", 0) == 0;
                // Under the vendor filter every row holds the vendor: no part of the read may
                // range over the vendor's items alone (half the table at a million items).
                vendorOnly = vendorOnly || (*o.vendor && line.rfind("SEARCH invt", 0) == 0 && line.find("<expr>") == std::string::npos);
                detail += line + "\n";
            }
            sqlite3_finalize(plan);
            EXPECT_FALSE(scans) << sql << "\n" << detail;
            EXPECT_FALSE(vendorOnly) << sql << "\n" << detail;
            // The range reaches the trimmed Item ID itself, not only the columns before it.
            EXPECT_NE(detail.find("<expr>"), std::string::npos) << sql << "\n" << detail;
        }
        EXPECT_GE(positioned, 3) << "page down, page up and the landings read from a position";
    }
}

// A page row holds what the lookup uses of it, not the whole item: a column a set-up
// shows is read with every page, a row-by-row search on a column not shown still tests
// the rows by it, and a pick reads what it needs of the item when it is made.
TEST_P(LookupGrid, PageRowsHoldWhatTheSetUpAndLaterStepsUse) {
    const QString invt = M::gTableDefs()[F::fwrInventory].TableName;
    ASSERT_TRUE(QSqlQuery(M::goConnection())
                    .exec("UPDATE " + invt + " SET LocFront = 'L' || CAST(RecordNum AS VARCHAR(8)), MaxQ = 40"));
    const int loc = zolDBRK_Inventory::module().fieldIndex("LocFront");
    ASSERT_GT(loc, G::kItemDeptCode);

    // Row by row on the front location, which no column shows.
    order(0, "Description", 1);
    G::giLookupScanField = loc;
    ASSERT_TRUE(fill());
    G::gsLookupSearch = "L1";
    D::gfb_CodeSearch(grid);
    EXPECT_EQ(page(), (QStringList{"1", "10", "11", "12"}));
    for (int r = 1; r <= 4; ++r) EXPECT_TRUE(D::gfb_RowMatchesSearch(*D::gLookupPageRecords[r])) << r;
    G::gsLookupSearch.clear();
    G::giLookupScanField = -1;
    D::reset();

    // The On Order column set up to show the front location instead.
    layout();
    G::gLookupColumns[8].FieldNo = static_cast<qint16>(loc);
    int rows = 0;
    const auto shown = [&](const char* step) {
        for (int r = 1; r <= 4; ++r) {
            if (idAt(r).isEmpty()) continue;
            ++rows;
            EXPECT_EQ(grid.TextMatrix(r, 8), "L" + idAt(r)) << step << " row " << r;
        }
    };
    ASSERT_TRUE(fill());
    shown("first page");
    move(lmPageDown);
    shown("page down");
    move(lmPageUp);
    shown("page up");
    for (int i = 0; i < 4; ++i) move(lmRowDown);
    shown("row down past the page");
    G::gsLookupSearch = "LEMON";
    D::gfb_CodeSearch(grid);
    shown("typed search");
    EXPECT_GE(rows, 20);

    // A pick: its quantity proposal reads the item's maximum, which no row holds.
    const int rn = idAt(1).toInt();
    ASSERT_GT(rn, 0);
    const QString code = grid.TextMatrix(1, G::giLookupSLCol);
    ASSERT_TRUE(G::gfb_CommitQuantity(1, "2", grid));
    ASSERT_EQ(D::gLookupSelections.size(), 2u);
    EXPECT_EQ(D::gLookupSelections[1].ItemCode, code);
    EXPECT_FLOAT_EQ(static_cast<float>(G::gfd_ProposedQuantity(code)), 40.0f - (static_cast<float>(rn % 4) + (rn + 0.5f)));
}

TEST_P(LookupGrid, SetUpLaysTheGridOut) {
    D::gLookupSelections.push_back({"x", 1});
    D::gp_SetUpGrid(grid);
    EXPECT_EQ(D::gLookupSelections.size(), 1u);
    EXPECT_EQ(grid.Rows(), 6);
    EXPECT_EQ(grid.Cols(), 11);
    EXPECT_EQ(grid.TextMatrix(0, 3), " S/L");
    EXPECT_EQ(grid.ColWidth(1), 2400);
    EXPECT_EQ(grid.Width, 800 + 2400 + 1500 + 800 + 1500 + 1200 + 1000 + 0 + 1000 + 1000 + 1100);
    EXPECT_EQ(grid.CellBackColor(4, 1), 0xFFFFFF);
    EXPECT_EQ(grid.CellBackColor(5, 1), 0) << "the spare row keeps the grid's colour";
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(grid.headerData(1, Qt::Horizontal).toString(), "Description");
}

INSTANTIATE_TEST_SUITE_P(Engines, LookupGrid, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

}  // namespace
