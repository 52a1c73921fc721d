// Section kinds written a page at a time: a package of several pages ends as its sections
// saved one by one would have ended it. A refused section in the middle of a page is rolled
// back alone, counted and shown after its own activity line; two sections of one key in a
// page, or in two pages, are saved in their order; rows already there are replaced as each
// kind's save replaces them.
#include "storeSectionsFixture.h"
#include "storeimport/pellStore_Rcv_Frame.h"
#include "tables/zolDBRK_Kits.h"
#include "tables/zolDBRK_Notes.h"
#include "tables/zolDBRK_PriceLevels.h"
#include "tables/zolDBRK_PromoPricing.h"

#include <QMap>

using namespace storeImportTest;

namespace {

struct KitLine {
    QString kit, sl;
    int qty;
};

QByteArray kitSection(const KitLine& l, bool head) {
    return section("HBKT", QLatin1String(head ? "INVENTORY KIT" : "CONTINUED"),
                   {l.kit.leftJustified(8), l.sl.leftJustified(8), QStringLiteral(" ") + QString::number(l.qty)});
}

QString kitLineShown(const KitLine& l) {
    return l.kit + QLatin1Char(' ') + l.sl + QLatin1Char(' ') + QString::number(l.qty);
}

QByteArray pagedPromo(const QString& sl, int uniqueId) {
    return section("HBPP", QStringLiteral("PROMO"),
                   {QStringLiteral("12"), sl.leftJustified(8), QStringLiteral("D").leftJustified(11),
                    QStringLiteral("12/1/2026"), QStringLiteral("12/31/2026"), QStringLiteral("12/17/2026"),
                    QStringLiteral("2.5"), QStringLiteral("1"), QStringLiteral("Y"), QStringLiteral("0"),
                    QStringLiteral("501"), QString::number(uniqueId)});
}

QByteArray pagedLevel(const QString& sl, const QString& lvl) {
    return section("HBPL", QStringLiteral("PRICE LEVEL"),
                   {sl.leftJustified(8), lvl.leftJustified(3), QStringLiteral(" 1.5 "), QStringLiteral("1"),
                    QString().leftJustified(11), QString().leftJustified(15), QStringLiteral("N")});
}

// Counts the pages written while it lives.
struct PageCount {
    int pages = 0;
    PageCount() { pellStore_Rcv_Frame::setPageWrittenHook([this] { ++pages; }); }
    ~PageCount() { pellStore_Rcv_Frame::setPageWrittenHook({}); }
};

}  // namespace

class PagedSections : public SectionImportTest {
protected:
    void SetUp() override {
        SectionImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_Kits::module().InitTable(R::tblKits, {dataPath});
        zolDBRK_Notes::module().InitTable(R::tblNotes, {dataPath});
    }
    struct Run {
        bool ok = false;
        int pages = 0;
    };
    // Runs `task` over the package `zip` whose payload is `payload` (its <code>0012.EXP named by
    // the zip's first four letters); the pages written counted, the activity lines of the run alone kept.
    Run importPages(const QString& zip, const QByteArray& payload, const char* task) {
        forgetTakenPackages();  // each run over the tables as the case left them
        makeZip(in(zip), {{zip.left(4) + QStringLiteral("0012.EXP"), payload}});
        display.allActivity.clear();
        PageCount count;
        const bool ok = import12(task);
        QFile::remove(in(zip.left(4) + QStringLiteral("0012.ERROR")));
        return {ok, count.pages};
    }
    // The activity lines, each without its runs of blanks, that `keep` keeps.
    QStringList linesKept(const std::function<bool(const QString&)>& keep) const {
        QStringList out;
        for (const QString& a : display.allActivity)
            if (keep(a.simplified())) out << a.simplified();
        return out;
    }
    QStringList sortedRows(const QString& sql) {
        QStringList rows = select(sql);
        rows.sort();
        return rows;
    }
    void dropRefusal(const QString& table) {
        exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse") +
             (GetParam() == QLatin1String("PSQL") ? QStringLiteral(" ON ") + table : QString()));
    }
};

// 2,500 kit lines (three pages): 500 kits of five components, the store already holding two
// of them and a kit the package leaves alone; a component listed again two pages later, one
// listed twice within a page; and, in the second case, a refused line in the middle of the
// second page, which takes back only itself.
TEST_P(PagedSections, KitLinesEndAsSavedOneByOne) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "a refused line" : "every line stored");
        dropRefusal(QStringLiteral("kit"));
        exec(QStringLiteral("DELETE FROM kit"));
        exec(QStringLiteral("INSERT INTO kit (KitSL, SL, Qty) VALUES ('K0', 'OLD', 1), ('K300', 'OLD', 2), "
                            "('KZ', 'A', 3)"));
        if (refused) refuseInserts(QStringLiteral("kit"), QStringLiteral("SL"), QStringLiteral("99999999"));
        std::vector<KitLine> lines;
        for (int n = 0; n < 2500; ++n) {
            lines.push_back({QStringLiteral("K") + QString::number(n / 5), QStringLiteral("C") + QString::number(n % 5),
                             n % 100 + 1});
            if (n == 1210) lines.push_back({QStringLiteral("K0"), QStringLiteral("C1"), 77});     // two pages on
            if (n == 1220) lines.push_back({QStringLiteral("K244"), QStringLiteral("C0"), 88});   // same page
            if (n == 1502 && refused) lines.push_back({QStringLiteral("K300"), QStringLiteral("99999999"), 5});
        }
        // One by one: a kit's rows go at its first line, a component written again is replaced.
        QMap<QString, QMap<QString, int>> want{{QStringLiteral("K0"), {{QStringLiteral("OLD"), 1}}},
                                               {QStringLiteral("K300"), {{QStringLiteral("OLD"), 2}}},
                                               {QStringLiteral("KZ"), {{QStringLiteral("A"), 3}}}};
        QSet<QString> named;
        QByteArray payload;
        QStringList wantShown;
        for (size_t i = 0; i < lines.size(); ++i) {
            const KitLine& l = lines[i];
            const bool head = !named.contains(l.kit);
            payload += kitSection(l, head);
            wantShown << kitLineShown(l);
            if (l.sl == QLatin1String("99999999")) {
                wantShown << QStringLiteral("Kit Item [9999999.9] Save Failed");
                continue;
            }
            if (head) want[l.kit].clear();
            named.insert(l.kit);
            want[l.kit][l.sl] = l.qty;
        }
        QStringList rows;
        for (auto k = want.cbegin(); k != want.cend(); ++k)
            for (auto c = k->cbegin(); c != k->cend(); ++c)
                rows << k.key() + QLatin1Char('|') + c.key() + QLatin1Char('|') + QString::number(*c);
        rows.sort();
        const Run run = importPages(QStringLiteral("HBKT121714300012.ZIP"), payload, "SKITRCV");
        EXPECT_EQ(run.ok, !refused);
        EXPECT_EQ(sortedRows(QStringLiteral("SELECT KitSL, SL, Qty FROM kit")), rows);
        EXPECT_EQ(linesKept([](const QString& l) {
                      return (l.startsWith(QLatin1Char('K')) && l.count(QLatin1Char(' ')) == 2) ||
                             l.startsWith(QLatin1String("Kit Item ["));
                  }),
                  wantShown);
        EXPECT_EQ(run.pages, refused ? 2 : 3) << "whole pages written, the refused one saved line by line";
        EXPECT_EQ(display.processLines.last(), refused ? QStringLiteral("No Inventory Kits Imported (1 record failed)")
                                                       : QStringLiteral("Inventory Kits Imported"));
    }
}

// 2,500 customer notes (three pages) into a store that holds notes of its own, and into one
// that holds none: notes already there are replaced, one sent twice within a page ends as its
// second, one sent again two pages later as its later one, and, with a refusal, a refused
// note in the middle of the second page leaves the store's note (or none).
TEST_P(PagedSections, NotesEndAsSavedOneByOne) {
    for (const auto& [refused, held] : {std::pair{false, true}, {true, true}, {false, false}, {true, false}}) {
        SCOPED_TRACE(refused ? "a refused note" : "every note stored");
        SCOPED_TRACE(held ? "into a store holding notes" : "into a store holding none");
        dropRefusal(QStringLiteral("Notes"));
        exec(QStringLiteral("DELETE FROM Notes"));
        QMap<QString, QString> want;
        for (const char* ref : {"C5", "C1500", "BAD", "KEEP"}) {
            if (!held) break;
            exec(QStringLiteral("INSERT INTO Notes (FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT) VALUES ('N', '%1', "
                                "'0001', 40, 'the stores note')")
                     .arg(QLatin1String(ref)));
            want[QLatin1String(ref)] = QStringLiteral("the stores note");
        }
        if (refused) refuseInserts(QStringLiteral("Notes"), QStringLiteral("REFCODE"), QStringLiteral("BAD"));
        std::vector<std::pair<QString, QString>> notes;
        for (int n = 0; n < 2500; ++n) {
            notes.emplace_back(QStringLiteral("C") + QString::number(n), QStringLiteral("note ") + QString::number(n));
            if (n == 1210) notes.emplace_back(QStringLiteral("C1205"), QStringLiteral("sent again"));
            if (n == 1502) notes.emplace_back(QStringLiteral("BAD"), QStringLiteral("refused or taken"));
            if (n == 2400) notes.emplace_back(QStringLiteral("C5"), QStringLiteral("sent two pages later"));
        }
        QByteArray payload;
        QStringList wantShown;
        for (const auto& [ref, text] : notes) {
            payload += section("HBNN", QStringLiteral("NOTE"), {QStringLiteral("N"), ref, QStringLiteral("0001"),
                                                                  QStringLiteral("60"), text});
            wantShown << QStringLiteral("N ") + text;
            if (refused && ref == QLatin1String("BAD")) {
                wantShown << QStringLiteral("Note [BAD] Save Failed");
                continue;
            }
            want[ref] = text;
        }
        QStringList rows;
        for (auto r = want.cbegin(); r != want.cend(); ++r) rows << r.key() + QLatin1Char('|') + *r;
        rows.sort();
        const Run run = importPages(QStringLiteral("HBNN121714300012.ZIP"), payload, "SNOTERCV");
        EXPECT_EQ(run.ok, !refused);
        EXPECT_EQ(sortedRows(QStringLiteral("SELECT REFCODE, NOTETEXT FROM Notes")), rows);
        EXPECT_EQ(linesKept([](const QString& l) {
                      return l.startsWith(QLatin1String("N ")) || l.startsWith(QLatin1String("Note ["));
                  }),
                  wantShown);
        EXPECT_EQ(run.pages, refused ? 2 : 3) << "whole pages written, the refused one saved note by note";
    }
}

// 2,500 promotions (three pages) into a store that holds one of their numbers: that row is
// written over ("Item Update"), a number sent twice within a page is added then written
// over, and, in the second case, a refused new promotion in the middle of the second page
// is rolled back alone; every promotion's line and what its save found come in its turn.
TEST_P(PagedSections, PromotionsEndAsSavedOneByOne) {
    constexpr int kPromo = R::tblPromoPricing;
    zolDBRK_PromoPricing::InitTable(kPromo, dataPath);
    ASSERT_TRUE(M::OpenTable(kPromo));
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "a refused promotion" : "every promotion stored");
        dropRefusal(QStringLiteral("PromoPrices"));
        exec(QStringLiteral("DELETE FROM PromoPrices"));
        zolDBRK_PromoPricing::module().ClearRecord();
        zolDBRK_PromoPricing::gPromoPricingRec.Store = 12;
        zolDBRK_PromoPricing::gPromoPricingRec.SL = QStringLiteral("OLD     ");
        zolDBRK_PromoPricing::gPromoPricingRec.UniqueID = 1300;
        ASSERT_TRUE(M::DBOperation(kPromo, opInsert, 2));
        if (refused) refuseInserts(QStringLiteral("PromoPrices"), QStringLiteral("SL"), QStringLiteral("BAD"));
        std::vector<std::pair<QString, int>> promos;
        for (int n = 1; n <= 2500; ++n) {
            promos.emplace_back(QStringLiteral("P") + QString::number(n), n);
            if (n == 1210) promos.emplace_back(QStringLiteral("Q1205"), 1205);
            if (n == 1502 && refused) promos.emplace_back(QStringLiteral("BAD"), 5000);
        }
        QMap<int, QString> want{{1300, QStringLiteral("OLD")}};
        QByteArray payload;
        QStringList wantShown;
        for (const auto& [sl, id] : promos) {
            payload += pagedPromo(sl, id);
            wantShown << sl + QStringLiteral(" D");
            if (sl == QLatin1String("BAD")) {
                wantShown << QStringLiteral("Failed to Insert");
                continue;
            }
            wantShown << (want.contains(id) ? QStringLiteral("Item Update") : QStringLiteral("Item Insert"));
            want[id] = sl;
        }
        QStringList rows;
        for (auto r = want.cbegin(); r != want.cend(); ++r) rows << QString::number(r.key()) + QLatin1Char('|') + *r;
        rows.sort();
        const Run run = importPages(QStringLiteral("HBPP121714300012.ZIP"), payload, "SPPRCRCV");
        EXPECT_EQ(run.ok, !refused);
        EXPECT_EQ(sortedRows(QStringLiteral("SELECT UniqueID, SL FROM PromoPrices")), rows);
        EXPECT_EQ(linesKept([](const QString& l) {
                      return l.startsWith(QLatin1String("Item ")) || l.startsWith(QLatin1String("Failed to")) ||
                             l.endsWith(QLatin1String(" D"));
                  }),
                  wantShown);
        EXPECT_EQ(run.pages, refused ? 2 : 3) << "whole pages written, the refused one saved promotion by promotion";
    }
}

// 2,500 price levels (three pages) replace the store's table, numbered from 1 in their order,
// each line shown in its turn; with a refused level in the middle of the second page, or a
// Stop pressed when the last line shows, the store's price levels stay as they were.
TEST_P(PagedSections, PriceLevelsEndAsSavedOneByOne) {
    zolDBRK_PriceLevels::InitTable(R::tblPriceLevels, dataPath);
    enum class End { Whole, Refused, Stopped };
    for (const End end : {End::Whole, End::Refused, End::Stopped}) {
        SCOPED_TRACE(int(end));
        dropRefusal(QStringLiteral("PriceLevel"));
        exec(QStringLiteral("DELETE FROM PriceLevel"));
        exec(QStringLiteral("INSERT INTO PriceLevel (SL, Level, Amount, Method, DeptCode, Vendor, AllItems, Status, "
                            "UniqueID) VALUES ('OLD1', 'A', 1.5, 1, '', '', 'N', 'C', 7)"));
        if (end == End::Refused) refuseInserts(QStringLiteral("PriceLevel"), QStringLiteral("SL"), QStringLiteral("BAD"));
        QByteArray payload;
        QStringList wantShown, rows;
        for (int n = 1; n <= 2500; ++n) {
            const QString sl = end == End::Refused && n == 1502 ? QStringLiteral("BAD") : QStringLiteral("L") + QString::number(n);
            payload += pagedLevel(sl, QStringLiteral("A"));
            wantShown << sl + QStringLiteral(" A");
            if (sl == QLatin1String("BAD")) wantShown << QStringLiteral("Item Already Imported");
            rows << QString::number(n) + QLatin1Char('|') + sl;
        }
        if (end != End::Whole) rows = QStringList{QStringLiteral("7|OLD1")};
        pellGlobal::gbCancel = false;
        display.onActivity = [&](const QString& line) {
            if (end == End::Stopped && line.startsWith(QLatin1String("L2500 "))) pellGlobal::gbCancel = true;
        };
        const Run run = importPages(QStringLiteral("HBPL0012.ZIP"), payload, "SPRLRCV");
        display.onActivity = {};
        pellGlobal::gbCancel = false;
        EXPECT_EQ(run.ok, end == End::Whole);
        EXPECT_EQ(select(QStringLiteral("SELECT UniqueID, SL FROM PriceLevel ORDER BY UniqueID")), rows);
        EXPECT_EQ(linesKept([](const QString& l) {
                      return l.endsWith(QLatin1String(" A")) || l == QLatin1String("Item Already Imported");
                  }),
                  wantShown);
        EXPECT_EQ(run.pages, end == End::Refused ? 2 : 3);
    }
}

// 1,200 notes (two pages) and a last note cut short by the end of the file: one by one,
// each whole note is shown and saved before the cut one is read and reported, so the
// report comes after the last page's lines, not before them.
TEST_P(PagedSections, ANoteCutShortIsReportedAfterTheLinesOfThePageBeforeIt) {
    exec(QStringLiteral("DELETE FROM Notes"));
    QByteArray payload;
    QStringList wantShown;
    for (int n = 0; n < 1200; ++n) {
        payload += section("HBNN", QStringLiteral("NOTE"), {QStringLiteral("N"), QStringLiteral("C") + QString::number(n),
                                                              QStringLiteral("0001"), QStringLiteral("60"),
                                                              QStringLiteral("note ") + QString::number(n)});
        wantShown << QStringLiteral("N note ") + QString::number(n);
    }
    payload += section("HBNN", QStringLiteral("NOTE"),
                       {QStringLiteral("N"), QStringLiteral("CUT"), QStringLiteral("0001"), QStringLiteral("60"),
                        QStringLiteral("never whole")},
                       2);
    const Run run = importPages(QStringLiteral("HBNN121714300012.ZIP"), payload, "SNOTERCV");
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*) FROM Notes")), QStringList{"1200"});
    const QStringList cut = linesKept([](const QString& l) { return l.contains(QLatin1String("is cut short by the end")); });
    ASSERT_EQ(cut.size(), 1);
    wantShown << cut.front();
    EXPECT_EQ(linesKept([](const QString& l) {
                  return l.startsWith(QLatin1String("N ")) || l.contains(QLatin1String("is cut short by the end"));
              }),
              wantShown);
}

INSTANTIATE_TEST_SUITE_P(Engines, PagedSections, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
