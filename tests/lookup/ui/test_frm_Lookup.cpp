// The lookup window offscreen on a real database: a typed S/L, F4-F9 and header clicks,
// Page keys and the spin button, F3 with F11 and F10 as Stop, F12; picks kept by the
// title bar and dropped by Esc; refused quantities; a vendor picked by Enter.
#include "lookupFixture.h"

#include "common/zolFormats.h"
#include "common/zolTermDefinitions.h"
#include "lookup/ui/frm_Lookup.h"
#include "tables/zolDBRK_Vendors.h"
#include "zolGridText.h"

#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>

namespace {

using namespace lookupTest;

class LookupWindow : public LookupSite {
protected:
    void SetUp() override {
        LookupSite::SetUp();
        if (IsSkipped()) return;
        G::reset();
        D::reset();
        G::gbLookupSelectMode = true;
    }
    void TearDown() override {
        zolTermDefinitions::gp_SetTerms({});
        LookupSite::TearDown();
    }
    // Opens the window as the transfer editor's Add does.
    std::unique_ptr<frm_Lookup> openItems(const QString& vendor = {}) {
        G::gsLookupVendor = vendor;
        EXPECT_TRUE(G::gfb_SetUpInventoryLookup());
        return show();
    }
    std::unique_ptr<frm_Lookup> show() {
        auto w = std::make_unique<frm_Lookup>();
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get(), 30000));
        EXPECT_TRUE(w->mbFormReady);
        return w;
    }
    static void key(frm_Lookup& w, Qt::Key k, QWidget* to = nullptr) {
        QTest::keyClick(to ? to : w.txtEditValue(), k);
    }
    // The item number on page row `row`.
    QString item(int row) const { return idAt(row); }
    void clickRow(frm_Lookup& w, int row) {
        const QRect r = w.fgrdItems()->visualRect(w.grid().index(row - 1, 2));
        QTest::mouseClick(w.fgrdItems()->viewport(), Qt::LeftButton, {}, r.center());
    }
    void clickHeader(frm_Lookup& w, int col) {
        QHeaderView* h = w.fgrdItems()->horizontalHeader();
        const int x = h->sectionViewportPosition(col) + h->sectionSize(col) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    }
    // Picks `qty` on page row `row`: the click opens the editor, the text replaces the
    // proposal, Enter commits.
    void pick(frm_Lookup& w, int row, const QString& qty) {
        clickRow(w, row);
        ASSERT_TRUE(w.TxtText()->isVisible()) << "row " << row;
        QTest::keyClicks(w.TxtText(), qty);
        QTest::keyClick(w.TxtText(), Qt::Key_Return);
    }
    int livePicks() const {
        int n = 0;
        for (size_t i = 1; i < D::gLookupSelections.size(); ++i)
            if (!D::gLookupSelections[i].ItemCode.isEmpty() && D::gLookupSelections[i].Quantity != 0) ++n;
        return n;
    }
    // In pick mode the bottom row offers the accept and nothing else of the set-up's.
    static void offersOnlyTheAccept(frm_Lookup& w) {
        EXPECT_TRUE(w.cmdAction(0)->isVisible());
        EXPECT_TRUE(w.cmdAction(0)->isEnabled());
        for (int i = 1; i < G::kLookupActions; ++i) EXPECT_FALSE(w.cmdAction(i)->isVisible()) << i;
        EXPECT_FALSE(w.cmdAdd()->isVisible());
    }
    // Four customers, one of them deleted; in last-name order C100, C200, C300, in
    // business order the same.
    void namesSite() {
        std::vector<zolTermDefinitions::TermEntry> terms(100);
        terms[49] = {"Business", ""};
        terms[92] = {"First Name", ""};
        terms[93] = {"Last Name", ""};
        zolTermDefinitions::gp_SetTerms(terms);
        openNames();
        addName(1, "C300", "ZETA STORES", "WHITE", "ANN");
        addName(2, "C100", "ALPHA FARMS", "BROWN", "BOB");
        addName(3, "C200", "MIDWAY GOODS", "GREEN", "CY");
        addName(4, "C050", "AARDVARK LTD", "ADAMS", "DEE", true);
    }
    std::unique_ptr<frm_Lookup> openNamesLookup(bool pick) {
        G::gbLookupSelectMode = pick;
        EXPECT_TRUE(G::gfb_SetUpNamesLookup());
        return show();
    }
    QString arCode(frm_Lookup& w, int row) { return w.grid().TextMatrix(row, G::giLookupARCodeCol).trimmed(); }
    void addVendor(int id, const QString& code, const QString& business, const QString& lastName = {}) {
        zolDBRK_Vendors::ClearRecord();
        zolDBRK_Vendors::gVendorsRec.VendorID = id;
        zolDBRK_Vendors::gVendorsRec.VENDCODE = code;
        zolDBRK_Vendors::gVendorsRec.BUSINESS = business;
        zolDBRK_Vendors::gVendorsRec.LASTNAME = lastName;
        ASSERT_TRUE(M::DBOperation(F::fwrVendors, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
};

TEST_P(LookupWindow, OpensInDescriptionOrderAndTypesAnSL) {
    auto w = openItems();
    EXPECT_EQ(w->windowTitle(), "Find Inventory Item");
    EXPECT_EQ(w->cmdExit()->text(), "Esc Cancel");
    EXPECT_EQ(w->cmdAction()->text(), "Accept");
    EXPECT_EQ(w->lblPad()->text(), "--Description");
    EXPECT_FALSE(w->cmdAltItems()->isVisible());
    offersOnlyTheAccept(*w);
    EXPECT_TRUE(w->txtEditValue()->hasFocus());
    const auto byDesc = ids(expectedItems([](const Item& i) { return i.desc + "|" + i.sl; }));
    EXPECT_EQ(item(1), byDesc[0]);
    EXPECT_EQ(w->grid().Row, 1);
    // F6: the S/L order; a typed S/L becomes its stored key and finds the item.
    key(*w, Qt::Key_F6);
    EXPECT_EQ(w->lblPad()->text(), "--SL");
    EXPECT_EQ(w->sortColumn(), 3);
    QTest::keyClicks(w->txtEditValue(), "12.0");
    EXPECT_EQ(w->txtEditValue()->text(), "12.0");
    EXPECT_EQ(G::gsLookupSearch, zolFormats::gfs_UnformatSL(zolFormats::gfs_NormalizeSLEntry("12.0")))
        << "the S/L order searches the stored key of the typed S/L";
    EXPECT_EQ(w->grid().TextMatrix(w->grid().Row, 3).trimmed(), "12.0");
    // Letters arrive in upper case.
    key(*w, Qt::Key_F5);
    QTest::keyClicks(w->txtEditValue(), "s2");
    EXPECT_EQ(w->txtEditValue()->text(), "S2");
}

TEST_P(LookupWindow, FunctionKeysAndHeaderClicksChooseTheOrder) {
    auto w = openItems();
    struct Case {
        Qt::Key k;
        QString pad;
        int col;
    };
    const Case cases[] = {{Qt::Key_F5, "--SubDescription", 2}, {Qt::Key_F7, "--Item ID", 4},
                          {Qt::Key_F8, "--Dept Code", 6},      {Qt::Key_F4, "--Description", 1}};
    for (const Case& c : cases) {
        key(*w, c.k);
        EXPECT_EQ(w->lblPad()->text(), c.pad);
        EXPECT_EQ(w->sortColumn(), c.col);
        EXPECT_TRUE(w->txtEditValue()->text().isEmpty());
    }
    // F9 names the hidden department column: display only.
    key(*w, Qt::Key_F9);
    EXPECT_EQ(boxes(), QStringList{"Display Only - No Sorting Available|Department Name"});
    clickHeader(*w, 3);
    EXPECT_EQ(w->lblPad()->text(), "--SL");
    EXPECT_EQ(item(1), ids(expectedItems([](const Item& i) { return i.sl; }))[0]);
    clickHeader(*w, 0);
    EXPECT_EQ(w->lblPad()->text(), "--Description") << "the quantity column gives the description order";
    // The order chosen opens the next lookup.
    clickHeader(*w, 4);
    w->close();
    auto again = openItems();
    EXPECT_EQ(again->lblPad()->text(), "--Item ID");
}

TEST_P(LookupWindow, VendorFilterRefusesSubDescriptionAndShowsTheAlternateButtons) {
    auto w = openItems("ACME");
    EXPECT_TRUE(w->cmdAltItems()->isVisible());
    EXPECT_TRUE(w->cmdAltVendor()->isVisible());
    key(*w, Qt::Key_F6);
    key(*w, Qt::Key_F5);
    EXPECT_EQ(boxes(), QStringList{"Sort vendors by sub-description is not available|"});
    EXPECT_EQ(w->lblPad()->text(), "--SL");
    EXPECT_EQ(w->sortColumn(), 3);
}

TEST_P(LookupWindow, PageKeysAndTheSpinButtonMoveTheGrid) {
    auto w = openItems();
    const int rows = w->grid().Rows() - 1;
    ASSERT_GE(rows, 3);
    const QString first = item(1);
    const auto order = ids(expectedItems([](const Item& i) { return i.desc + "|" + i.sl; }));
    w->SpnGrid()->stepBy(-1);
    EXPECT_EQ(w->grid().Row, 2);
    key(*w, Qt::Key_Down);
    EXPECT_EQ(w->grid().Row, 3) << "one engine move, the grid's own handling moves nothing";
    w->SpnGrid()->stepBy(1);
    EXPECT_EQ(w->grid().Row, 2);
    key(*w, Qt::Key_PageDown);
    const QString down = item(1);
    EXPECT_GT(order.indexOf(down), order.indexOf(first)) << "a page further";
    key(*w, Qt::Key_PageUp);
    EXPECT_LT(order.indexOf(item(1)), order.indexOf(down)) << "and back";
    const QString before = item(1);
    w->cmdPage(1)->click();
    const QString next = item(1);
    EXPECT_GT(order.indexOf(next), order.indexOf(before));
    w->cmdPage(0)->click();
    EXPECT_LT(order.indexOf(item(1)), order.indexOf(next));
}

TEST_P(LookupWindow, WildcardSearchStopAndClear) {
    auto w = openItems();
    key(*w, Qt::Key_F3);
    EXPECT_TRUE(w->ckWildcard()->isChecked());
    EXPECT_FALSE(w->ckWildcard()->isEnabled());
    EXPECT_TRUE(w->cmdSearch()->isVisible());
    EXPECT_TRUE(w->cmdStop()->isVisible());
    QTest::keyClicks(w->txtEditValue(), "ABC");
    EXPECT_EQ(item(1), ids(expectedItems([](const Item& i) { return i.desc + "|" + i.sl; }))[0])
        << "typing searches nothing in wildcard mode";
    key(*w, Qt::Key_F11);
    EXPECT_TRUE(w->Lblwait()->isVisible());
    for (int r = 1; r < w->grid().Rows(); ++r) {
        const QString id = item(r);
        if (!id.isEmpty()) EXPECT_TRUE(items[id.toInt() - 1].desc.contains("ABC")) << id.toStdString();
    }
    key(*w, Qt::Key_F10);
    EXPECT_TRUE(w->isVisible()) << "F10 stops the search while Stop Search shows";
    EXPECT_TRUE(D::gbLookupStop);
    EXPECT_TRUE(w->ckWildcard()->isEnabled());
    key(*w, Qt::Key_F12);
    EXPECT_FALSE(w->ckWildcard()->isChecked());
    EXPECT_FALSE(w->cmdSearch()->isVisible());
    EXPECT_FALSE(w->Lblwait()->isVisible());
    EXPECT_TRUE(w->txtEditValue()->text().isEmpty());
}

TEST_P(LookupWindow, EscDropsThePicksAndTheTitleBarKeepsThem) {
    {
        auto w = openItems();
        pick(*w, 1, "5");
        pick(*w, 2, "2.5");
        pick(*w, 3, "1");
        EXPECT_EQ(livePicks(), 3);
        EXPECT_EQ(w->grid().TextMatrix(2, 0), "2.5") << "the point reaches the editor after Enter";
        key(*w, Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->result(), QDialog::Rejected);
        EXPECT_EQ(D::gLookupSelections.size(), 1u) << "Esc: none come back";
    }
    auto w = openItems();
    pick(*w, 1, "5");
    pick(*w, 2, "2.5");
    pick(*w, 3, "1");
    w->close();
    ASSERT_EQ(livePicks(), 3) << "the title bar: all three";
    EXPECT_EQ(D::gLookupSelections[1].Quantity, 5);
    EXPECT_EQ(D::gLookupSelections[2].Quantity, 2.5);
    EXPECT_EQ(D::gLookupSelections[3].Quantity, 1);
    EXPECT_EQ(D::gLookupSelections[1].ItemCode, D::gLookupPage[1][G::giLookupSLCol]);
}

TEST_P(LookupWindow, TheEditorProposesAndRefusedQuantitiesKeepItOpen) {
    auto w = openItems();
    clickRow(*w, 1);
    ASSERT_TRUE(w->TxtText()->isVisible());
    EXPECT_EQ(w->TxtText()->text(), "1") << "MaxQ 0: the proposal is 1";
    EXPECT_EQ(w->TxtText()->selectedText(), "1");
    for (const char* bad : {"abc", "-2", "1,000"}) {
        w->TxtText()->setText(QString::fromLatin1(bad));
        QTest::keyClick(w->TxtText(), Qt::Key_Return);
        EXPECT_TRUE(w->TxtText()->isVisible()) << bad;
        EXPECT_EQ(boxes(), QStringList{G::kQtyRefusedText + "|"}) << bad;
    }
    // Accept while the editor holds a refused quantity stays in the window.
    w->cmdAction()->click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(boxes().size(), 1);
    EXPECT_EQ(livePicks(), 0);
    w->TxtText()->setText("4");
    w->cmdAction()->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(livePicks(), 1);
}

TEST_P(LookupWindow, AVendorIsPickedByEnter) {
    addVendor(1, "V300", "ZETA SUPPLY");
    addVendor(2, "V100", "ALPHA TRADING");
    addVendor(3, "V200", "MIDWAY GOODS");
    QString answer = "unset";
    G::gp_SetLookupOpener([&] {
        frm_Lookup w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
        EXPECT_EQ(w.windowTitle(), "Find Vendor");
        EXPECT_EQ(w.lblPad()->text(), "--Vendor");
        EXPECT_EQ(w.cmdAction()->text(), "F10 Accept");
        offersOnlyTheAccept(w);
        QTest::keyClick(w.txtEditValue(), Qt::Key_Down);
        EXPECT_EQ(w.grid().Row, 2);
        QTest::keyClick(w.txtEditValue(), Qt::Key_Return);
        EXPECT_FALSE(w.isVisible());
    });
    answer = G::gfs_SelectVendor();
    EXPECT_EQ(answer, "V200");
    // Esc answers nothing.
    G::gp_SetLookupOpener([&] {
        frm_Lookup w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
        QTest::keyClick(w.txtEditValue(), Qt::Key_Escape);
    });
    EXPECT_EQ(G::gfs_SelectVendor(), "");
    G::gp_SetLookupOpener({});
}

// What the vendor lookup highlights when Enter is pressed is what it answers, whatever was
// typed before: lower case, digits, a letter taken back, keys typed while the grid has the
// focus, the grid's own moves (Ctrl+Home, a drag of the mouse).
TEST_P(LookupWindow, EnterAnswersTheHighlightedVendor) {
    addVendor(1, "ACORN", "ACORN SUPPLY", "ADAMS");
    addVendor(2, "BOLT", "BOLT TRADING", "JONES");
    addVendor(3, "CRATE", "CRATE AND CO", "JORDAN");
    addVendor(4, "DELTA", "DELTA GOODS", "KING");
    addVendor(5, "ECHO", "ECHO 2 LTD", "J2ONES");
    struct Case {
        const char* name;
        std::function<void(frm_Lookup&)> keys;
        QString highlighted;  // the row's vendor code as the grid shows it; empty: any row
    };
    auto typed = [](const char* text) {
        return [text](frm_Lookup& w) { QTest::keyClicks(w.txtEditValue(), QString::fromLatin1(text)); };
    };
    const Case cases[] = {
        {"Jon", typed("Jon"), "BOLT"},
        {"JON", typed("JON"), "BOLT"},
        {"jones", typed("jones"), "BOLT"},
        {"jor", typed("jor"), "CRATE"},
        {"j2", typed("j2"), "ECHO"},
        {"jx taken back, then o",
         [](frm_Lookup& w) {
             QTest::keyClicks(w.txtEditValue(), "jx");
             QTest::keyClick(w.txtEditValue(), Qt::Key_Backspace);
             QTest::keyClicks(w.txtEditValue(), "or");
         },
         "CRATE"},
        {"typed in the grid",
         [](frm_Lookup& w) {
             w.fgrdItems()->setFocus();
             QTest::keyClicks(w.fgrdItems(), "jor");
         },
         "CRATE"},
        {"Ctrl+Home in the grid",
         [](frm_Lookup& w) {
             QTest::keyClicks(w.txtEditValue(), "jor");
             w.fgrdItems()->setFocus();
             QTest::keyClick(w.fgrdItems(), Qt::Key_Home, Qt::ControlModifier);
         },
         "ACORN"},
        {"dragged with the mouse",
         [](frm_Lookup& w) {
             QTest::keyClicks(w.txtEditValue(), "jon");
             QWidget* vp = w.fgrdItems()->viewport();
             const QPoint from = w.fgrdItems()->visualRect(w.grid().index(0, 0)).center();
             const QPoint to = w.fgrdItems()->visualRect(w.grid().index(2, 0)).center();
             QTest::mousePress(vp, Qt::LeftButton, {}, from);
             QMouseEvent drag(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
             QCoreApplication::sendEvent(vp, &drag);
             QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString highlighted = "none", answer = "unset";
        G::gp_SetLookupOpener([&] {
            frm_Lookup w;
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
            QTest::keyClick(w.txtEditValue(), Qt::Key_F6);
            ASSERT_EQ(w.lblPad()->text(), "--Last Name");
            c.keys(w);
            const QModelIndexList rows = w.fgrdItems()->selectionModel()->selectedRows();
            ASSERT_EQ(rows.size(), 1);
            highlighted = w.grid().TextMatrix(rows[0].row() + 1, G::giLookupVendorCodeCol).trimmed();
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : w.txtEditValue(), Qt::Key_Return);
            EXPECT_FALSE(w.isVisible());
        });
        answer = G::gfs_SelectVendor();
        if (!c.highlighted.isEmpty()) EXPECT_EQ(highlighted, c.highlighted);
        EXPECT_FALSE(highlighted.isEmpty());
        EXPECT_EQ(answer, highlighted);
    }
    G::gp_SetLookupOpener({});
}

// Browsing customers (not picking): the bottom row carries the customers' set-up's buttons
// as it gave them; Custom Lists answers the current row and leaves the window open; the two
// that have nothing to do in this program show but cannot be pressed.
TEST_P(LookupWindow, BrowsingCustomersShowsTheSetUpsButtons) {
    namesSite();
    auto w = openNamesLookup(false);
    EXPECT_EQ(w->windowTitle(), "Name Lookup");
    EXPECT_EQ(w->lblPad()->text(), "--Last Name");
    EXPECT_EQ(w->cmdExit()->text(), "Exit");
    struct Button {
        QPushButton* b;
        QString caption;
        bool visible, enabled;
    };
    const Button buttons[] = {
        {w->cmdAction(0), "View &Detail   F2", true, true}, {w->cmdAction(1), "Custom Lists", true, true},
        {w->cmdAction(2), "", false, true},                 {w->cmdAction(3), "Verify Balances", true, false},
        {w->cmdAction(4), "", false, true},                 {w->cmdAdd(), "&Add", true, false},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.b->objectName().toStdString());
        EXPECT_EQ(b.b->text(), b.caption);
        EXPECT_EQ(b.b->isVisible(), b.visible);
        EXPECT_EQ(b.b->isEnabled(), b.enabled);
    }
    EXPECT_EQ(QStringList({arCode(*w, 1), arCode(*w, 2), arCode(*w, 3), arCode(*w, 4)}),
              QStringList({"C100", "C200", "C300", ""}))
        << "last-name order, the deleted customer left out";
    key(*w, Qt::Key_Down);
    QTest::mouseClick(w->cmdAction(1), Qt::LeftButton);
    EXPECT_EQ(G::gsLookupResult, "C200");
    EXPECT_TRUE(w->isVisible()) << "Custom Lists answers the customer and stays";
    key(*w, Qt::Key_Down);
    QTest::mouseClick(w->cmdAction(3), Qt::LeftButton);
    QTest::mouseClick(w->cmdAdd(), Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(G::gsLookupResult, "C200");
    EXPECT_EQ(boxes(), QStringList());
    // Esc closes without an answer.
    key(*w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(G::gsLookupResult, "");
}

// Browsing, every way of accepting answers the row's AR code, stops the window taking input,
// ends a wildcard search and shows the customer window (modeless) before the lookup closes.
TEST_P(LookupWindow, BrowsingCustomersAcceptHandsOverToTheCustomerWindow) {
    namesSite();
    struct Way {
        const char* name;
        std::function<void(frm_Lookup&)> press;
        QString code;
        bool wildcard;
    };
    const Way ways[] = {
        {"View Detail button", [](frm_Lookup& w) { QTest::mouseClick(w.cmdAction(0), Qt::LeftButton); },
         "C200", false},
        {"F2", [](frm_Lookup& w) { key(w, Qt::Key_F2); }, "C200", true},
        {"F10", [](frm_Lookup& w) { key(w, Qt::Key_F10); }, "C200", false},
        {"Enter", [](frm_Lookup& w) { key(w, Qt::Key_Return); }, "C200", false},
        {"double click",
         [](frm_Lookup& w) {
             const QRect r = w.fgrdItems()->visualRect(w.grid().index(2, G::giLookupARCodeCol));
             QTest::mouseClick(w.fgrdItems()->viewport(), Qt::LeftButton, {}, r.center());
             QTest::mouseDClick(w.fgrdItems()->viewport(), Qt::LeftButton, {}, r.center());
         },
         "C300", false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        auto w = openNamesLookup(false);
        key(*w, Qt::Key_Down);
        if (way.wildcard) {
            key(*w, Qt::Key_F3);
            ASSERT_TRUE(D::gbLookupWildcard);
        }
        QWidget customer;
        QString seenCode;
        bool lookupEnabled = true, lookupReady = true;
        G::gp_SetCustomerWindow([&] {
            seenCode = G::gsLookupResult;
            lookupEnabled = w->isEnabled();
            lookupReady = w->mbFormReady;
            customer.show();
        });
        way.press(*w);
        G::gp_SetCustomerWindow({});
        EXPECT_EQ(seenCode, way.code);
        EXPECT_EQ(G::gsLookupResult, way.code);
        EXPECT_FALSE(lookupEnabled);
        EXPECT_FALSE(lookupReady);
        EXPECT_FALSE(D::gbLookupWildcard);
        EXPECT_TRUE(customer.isVisible());
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->result(), QDialog::Accepted);
    }
}

// Picking a customer: "Find Customer Name" offers the accept alone and answers the code,
// with no customer window.
TEST_P(LookupWindow, PickingACustomerOffersOnlyTheAccept) {
    namesSite();
    bool customerShown = false;
    G::gp_SetCustomerWindow([&] { customerShown = true; });
    auto w = openNamesLookup(true);
    EXPECT_EQ(w->windowTitle(), "Find Customer Name");
    EXPECT_EQ(w->cmdExit()->text(), "Esc Cancel");
    EXPECT_EQ(w->cmdAction(0)->text(), "F10 Accept");
    offersOnlyTheAccept(*w);
    EXPECT_EQ(arCode(*w, 1), "C100") << "business order";
    key(*w, Qt::Key_Down);
    key(*w, Qt::Key_F10);
    G::gp_SetCustomerWindow({});
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(G::gsLookupResult, "C200");
    EXPECT_FALSE(customerShown);
}

// The columns share the grid's width in the set-up's proportions, also after the window is
// only made wider (same page size), so no caption stays cut while room is left over.
TEST_P(LookupWindow, ColumnsFollowAWiderWindow) {
    auto w = openItems();
    QTableView* v = w->fgrdItems();
    auto used = [v] {
        int sum = 0;
        for (int c = 0; c < v->model()->columnCount(); ++c) sum += v->isColumnHidden(c) ? 0 : v->columnWidth(c);
        return sum;
    };
    const int rows = G::giLookupGridRows;
    const int firstWidth = v->columnWidth(1);
    w->resize(w->width() + 400, w->height());
    // The resize reaches the window through the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return v->columnWidth(1) > firstWidth; }, 30000));
    EXPECT_EQ(G::giLookupGridRows, rows);
    EXPECT_GT(v->columnWidth(1), firstWidth);
    EXPECT_GE(used(), v->viewport()->width() - 30) << "viewport " << v->viewport()->width();
    EXPECT_LE(used(), v->viewport()->width());
    EXPECT_EQ(G::gLookupColEdges.back() / 15, used());
}

// Every caption of the item and the vendor lookups reads whole (it names the column's
// function key), and so does a full stock number, though the set-up gives its column room
// for less.
TEST_P(LookupWindow, CaptionsAndStockNumbersReadWhole) {
    addItem({31, "12345678", "IT031", "00 WIDE", "S0", "ACME", "D1", false});
    auto w = openItems();
    QTableView* v = w->fgrdItems();
    EXPECT_EQ(w->grid().TextMatrix(1, 3), "1234567.8");
    EXPECT_EQ(zolGridText::cut(v, 3), QStringList{});
    for (int c = 0; c < v->model()->columnCount(); ++c)
        if (!v->isColumnHidden(c)) EXPECT_EQ(zolGridText::captionCut(v, c), QStringList{}) << c;
    w->close();
    addVendor(1, "V300", "ZETA SUPPLY");
    G::gfb_SetUpVendorLookup();
    auto vendors = show();
    v = vendors->fgrdItems();
    EXPECT_EQ(zolGridText::captions(v).value(1), "F5 Vendor Code");
    for (int c = 0; c < v->model()->columnCount(); ++c)
        if (!v->isColumnHidden(c)) EXPECT_EQ(zolGridText::captionCut(v, c), QStringList{}) << c;
}

TEST_P(LookupWindow, Pictures) {
    const QString dir = qEnvironmentVariable("ZOL_SCREENSHOTS");
    if (dir.isEmpty()) GTEST_SKIP() << "ZOL_SCREENSHOTS unset";
    {
        auto w = openItems();
        w->resize(1200, 800);
        pick(*w, 1, "5");
        pick(*w, 3, "2.5");
        QTest::qWait(50);
        EXPECT_TRUE(w->grab().save(dir + "/frm_Lookup_items.png"));
        w->close();
    }
    addVendor(1, "V300", "ZETA SUPPLY");
    addVendor(2, "V100", "ALPHA TRADING");
    G::gfb_SetUpVendorLookup();
    auto v = show();
    v->resize(1200, 800);
    QTest::qWait(50);
    EXPECT_TRUE(v->grab().save(dir + "/frm_Lookup_vendors.png"));
    v->close();
    namesSite();
    auto n = openNamesLookup(false);
    n->resize(1200, 800);
    QTest::qWait(50);
    EXPECT_TRUE(n->grab().save(dir + "/frm_Lookup_names.png"));
}

INSTANTIATE_TEST_SUITE_P(Engines, LookupWindow, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

}  // namespace
