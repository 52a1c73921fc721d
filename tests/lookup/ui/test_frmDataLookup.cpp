// The data lookup offscreen on a real database: the item list with quantities and its
// picks, in manual mode, the vendor list with marks, the single vendor pick, the
// departments, an item's vendors and a vendor's items.
#include "lookupFixture.h"

#include "common/ui/rk_FGrid.h"
#include "lookup/ui/frmDataLookup.h"
#include "tables/zolDBRK_Dept.h"
#include "tables/zolDBRK_Inventory_Vendors.h"
#include "tables/zolDBRK_Vendors.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

using namespace lookupTest;

// Each test runs against the engine named by its parameter. The vendors below are inserted with
// IDs 1, 2, 3 out of business-name order (ZETA, ALPHA, MIDWAY), and by last name they would come
// out ZETA, MIDWAY, ALPHA, so a list sorted by the wrong key fails the tests.
class DataLookup : public LookupSite {
protected:
    void SetUp() override {
        LookupSite::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // inserts below would still run on a site that was not set up.
        if (IsSkipped()) return;
        G::reset();
        addVendor(1, "V300", "ZETA SUPPLY", "ADAMS");
        addVendor(2, "V100", "ALPHA TRADING", "CRUZ");
        addVendor(3, "V200", "MIDWAY GOODS", "BAKER");
    }
    // The insert takes its values from the shared record gVendorsRec, which has to be filled
    // before DBOperation. A failed ASSERT leaves only this helper: the failure is recorded, but
    // the caller goes on.
    void addVendor(int id, const QString& code, const QString& business, const QString& last) {
        zolDBRK_Vendors::ClearRecord();
        auto& v = zolDBRK_Vendors::gVendorsRec;
        v.VendorID = id;
        v.VENDCODE = code;
        v.BUSINESS = business;
        v.LASTNAME = last;
        ASSERT_TRUE(M::DBOperation(F::fwrVendors, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    // rn is the item's record number, while theirId is the vendor's own ID for it. The cost counts
    // ten-thousandths, so 99000 is listed as 9.90 and 12345 as 1.23.
    void addItemVendor(int rn, const QString& code, const QString& theirId, qint64 cost) {
        zolDBRK_Inventory_Vendors::ClearRecord();
        auto& r = zolDBRK_Inventory_Vendors::gInventoryVendorsRec;
        r.RecordNum = rn;
        r.APCode = code;
        r.ItemID = theirId;
        r.Cost = cost;
        ASSERT_TRUE(M::DBOperation(F::fwrInventoryVendors, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    // A cell without an item reads as an empty string, the same as an item with empty text.
    static QString cell(const frmDataLookup& w, int row, int col) {
        const QTableWidgetItem* i = w.fgrdItems()->item(row, col);
        return i ? i->text() : QString();
    }
    static QStringList column(const frmDataLookup& w, int col) {
        QStringList out;
        for (int r = 0; r < w.fgrdItems()->rowCount(); ++r) out << cell(w, r, col);
        return out;
    }
    // Uses show(), which returns at once, so the test can send keys and clicks while the dialog is
    // up and read result() afterwards.
    void open(frmDataLookup& w) {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    }
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the table itself. The cell needs an item and must be scrolled into view for the click to
    // reach it.
    void click(frmDataLookup& w, int row, int col) {
        const QRect r = w.fgrdItems()->visualItemRect(w.fgrdItems()->item(row, col));
        QTest::mouseClick(w.fgrdItems()->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Clicking column 0 brings up the edit box, setText replaces whatever it holds, and Return
    // enters the quantity.
    void type(frmDataLookup& w, int row, const QString& qty) {
        click(w, row, 0);
        ASSERT_TRUE(w.txtText()->isVisible());
        w.txtText()->setText(qty);
        QTest::keyClick(w.txtText(), Qt::Key_Return);
    }
    // Record numbers start at 1 and items at 0. Gives the first of several rows for an item with
    // more than one UPC, and -1 if the item is not listed.
    int rowOfItem(const frmDataLookup& w, int rn) const {
        return static_cast<int>(column(w, 4).indexOf(items[rn - 1].itemId));
    }
};

TEST_P(DataLookup, ItemListWithQuantitiesGivesPicks) {
    G::gsLookupVendor = "open";
    frmDataLookup w;
    w.miTableSearch = 5;
    open(w);
    EXPECT_EQ(w.windowTitle(), "Data Lookup");
    EXPECT_EQ(w.fgrdItems()->horizontalHeaderItem(8)->text(), "Vendor") << "shown for OPEN in any case";
    EXPECT_FALSE(w.fgrdItems()->isColumnHidden(8));
    // Every item not deleted, in Item ID order; the "D" UPC leaves its cell empty.
    QStringList want;
    for (const Item& it : items)
        if (!it.deleted) want << it.itemId;
    want.sort();
    QStringList shownIds = column(w, 4);
    shownIds.removeDuplicates();  // an item with two UPC codes shows twice
    EXPECT_EQ(shownIds, want);
    QStringList upcsOf5;
    for (int r = 0; r < w.fgrdItems()->rowCount(); ++r)
        if (cell(w, r, 4) == items[4].itemId) upcsOf5 << cell(w, r, 7);
    // Sorted so that the check does not depend on the order in which the item's two UPC rows come.
    upcsOf5.sort();
    EXPECT_EQ(upcsOf5, (QStringList{"", " 700078"})) << "a code beginning with D shows empty";
    const int a = rowOfItem(w, 1), b = rowOfItem(w, 3);
    type(w, a, "abc");
    EXPECT_EQ(boxes(), QStringList{G::kQtyRefusedText + "|"});
    EXPECT_TRUE(w.txtText()->isVisible());
    // A refused quantity leaves the edit box open on the same cell, so the new text goes straight
    // in without another click.
    w.txtText()->setText("2.5");
    QTest::keyClick(w.txtText(), Qt::Key_Return);
    type(w, b, "4");
    EXPECT_EQ(cell(w, a, 0), "2.5");
    QTest::keyClick(w.Text1(), Qt::Key_F10);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Two picks make a size of 3, because picks start at index 1. Code holds the item's record
    // number, not its Item ID.
    ASSERT_EQ(rk_FGrid::gDataLookupPicks.size(), 3u);
    EXPECT_EQ(rk_FGrid::gDataLookupPicks[1].Code.toInt(), 1);
    EXPECT_EQ(rk_FGrid::gDataLookupPicks[1].Quantity.toDouble(), 2.5);
    EXPECT_EQ(rk_FGrid::gDataLookupPicks[2].Code.toInt(), 3);
    EXPECT_EQ(rk_FGrid::gDataLookupPicks[2].Quantity.toDouble(), 4);
}

TEST_P(DataLookup, ItemListOfOneVendorAndWithoutPicks) {
    G::gsLookupVendor = "O'BRIEN";  // a quote reaches the statement as a value
    {
        frmDataLookup w;
        w.miTableSearch = 5;
        open(w);
        EXPECT_EQ(column(w, 4), QStringList{""}) << "no such vendor: one blank row";
        EXPECT_TRUE(w.fgrdItems()->isColumnHidden(8)) << "the vendor column only for all vendors";
    }
    // The lookup leaves the vendor it was given unchanged.
    EXPECT_EQ(G::gsLookupVendor, "O'BRIEN");
    G::gsLookupVendor = "BOLT";
    frmDataLookup w;
    w.miTableSearch = 5;
    open(w);
    // The digits after the first two characters of an Item ID are its record number, so a number 3
    // leads to items[2].
    for (const QString& id : column(w, 4)) EXPECT_EQ(items[id.mid(2).toInt() - 1].vendor, "BOLT");
    w.CmdAcceptCancel(1)->click();
    EXPECT_EQ(w.result(), QDialog::Rejected) << "nothing picked";
    // Only the element at index 0, which is no pick, is left.
    EXPECT_EQ(rk_FGrid::gDataLookupPicks.size(), 1u);
}

TEST_P(DataLookup, ManualModeAnswersTheRowByEnter) {
    frmDataLookup w;
    w.miTableSearch = 5;
    w.bManualMode = true;
    open(w);
    EXPECT_TRUE(w.fgrdItems()->isColumnHidden(0));
    const int row = rowOfItem(w, 4);
    w.fgrdItems()->selectRow(row);
    QTest::keyClick(w.fgrdItems(), Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The answer is the item's record number as text, not the Item ID by which the row was found.
    EXPECT_EQ(G::gsLookupResult, "4");
}

TEST_P(DataLookup, VendorListWithMarks) {
    frmDataLookup w;
    w.miTableSearch = 3;
    w.Multiselect = true;
    open(w);
    EXPECT_EQ(w.fgrdItems()->horizontalHeaderItem(0)->text(), "Sel");
    EXPECT_EQ(column(w, 1), (QStringList{"ALPHA TRADING", "MIDWAY GOODS", "ZETA SUPPLY"}));
    EXPECT_EQ(w.lblPad()->text(), "Vendor");
    EXPECT_FALSE(w.CmdAltVendor()->isVisible());
    click(w, 1, 0);
    click(w, 2, 0);
    // A second click on the same row takes its mark away again, so only row 1 keeps its X.
    click(w, 2, 0);
    EXPECT_EQ(column(w, 0), (QStringList{"", "X", ""}));
    w.CmdAcceptCancel(1)->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(column(w, 0), (QStringList{"", "X", ""})) << "the marks stay for the caller";
}

TEST_P(DataLookup, OneVendorDepartmentsAndCancel) {
    {
        frmDataLookup w;
        w.miTableSearch = 3;
        open(w);
        // Row 2 is ZETA SUPPLY in business-name order, hence V300 below.
        w.fgrdItems()->selectRow(2);
        QTest::keyClick(w.fgrdItems(), Qt::Key_Return);
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(G::gsLookupResult, "V300");
        EXPECT_EQ(w.sRetVal.toString(), "V300");
    }
    zolDBRK_Dept::ClearRecord();
    zolDBRK_Dept::gDeptRec.DeptCode = "D20";
    zolDBRK_Dept::gDeptRec.Department = "GARDEN";
    ASSERT_TRUE(M::DBOperation(F::fwrDept, opInsert, 0)) << M::gsDBMessage.toStdString();
    zolDBRK_Dept::ClearRecord();
    zolDBRK_Dept::gDeptRec.DeptCode = "D10";
    zolDBRK_Dept::gDeptRec.Department = "BAKERY";
    ASSERT_TRUE(M::DBOperation(F::fwrDept, opInsert, 0)) << M::gsDBMessage.toStdString();
    {
        frmDataLookup w;
        w.miTableSearch = 0;
        open(w);
        // Only the first two rows are compared, so further rows in the list do no harm.
        EXPECT_EQ(column(w, 1).mid(0, 2), (QStringList{"BAKERY", "GARDEN"}));
        // Typing the start of a name moves the current row to the match, and the accept button
        // then answers that row.
        QTest::keyClicks(w.Text1(), "GA");
        EXPECT_EQ(w.fgrdItems()->currentRow(), 1);
        w.CmdAcceptCancel(1)->click();
        EXPECT_EQ(G::gsLookupResult, "D20") << "the department list answers its code";
    }
    frmDataLookup w;
    w.miTableSearch = 0;
    open(w);
    QTest::keyClick(w.Text1(), Qt::Key_Escape);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    // The "D20" answered by the previous dialog must not survive a cancel, or the caller would
    // take it for a new choice.
    EXPECT_EQ(G::gsLookupResult, "");
}

TEST_P(DataLookup, AnItemsVendorsAndAVendorsItems) {
    addItemVendor(3, "V200", "M-77", 12345);
    addItemVendor(3, "V100", "A-11", 99000);
    addItemVendor(5, "V100", "A-55", 10000);
    {
        // Here gsLookupResult is an input as well: it carries the record number of the item whose
        // vendors are listed.
        G::gsLookupResult = "3";
        frmDataLookup w;
        w.miTableSearch = 1;
        open(w);
        EXPECT_FALSE(w.CmdAcceptCancel(1)->isVisible());
        EXPECT_EQ(column(w, 1), (QStringList{"V100", "V200"}));
        EXPECT_EQ(column(w, 3), (QStringList{"9.90", "1.23"}));
        w.fgrdItems()->selectRow(1);
        // Row 1 is V200. The button hands over its code and sets bAltItems, the flag the vendor's
        // item list below is opened with.
        w.CmdAltitems()->click();
        EXPECT_EQ(w.sRetVal.toString(), "V200");
        EXPECT_TRUE(w.bAltItems);
    }
    G::gsLookupVendor = "V100";
    frmDataLookup w;
    w.miTableSearch = 2;
    w.bAltItems = true;
    open(w);
    EXPECT_EQ(column(w, 3), (QStringList{"A-11", "A-55"}));
    // Column 3 shows the vendor's own IDs, and column 8 the record numbers that the picks return,
    // so the quantity typed in row 1 is picked for item 5.
    EXPECT_EQ(column(w, 8), (QStringList{"3", "5"}));
    type(w, 1, "3");
    QTest::keyClick(w.Text1(), Qt::Key_F10);
    ASSERT_EQ(rk_FGrid::gDataLookupPicks.size(), 2u);
    EXPECT_EQ(rk_FGrid::gDataLookupPicks[1].Code.toInt(), 5);
    EXPECT_EQ(rk_FGrid::gDataLookupPicks[1].Quantity.toDouble(), 3);
    // A vendor that supplies nothing.
    G::gsLookupVendor = "V300";
    frmDataLookup none;
    none.miTableSearch = 2;
    open(none);
    EXPECT_EQ(boxes(), QStringList{"No matching Items found|"});
}

// Runs only when the variable names a folder, which must exist already, since save() does not
// create it.
TEST_P(DataLookup, Pictures) {
    const QString dir = qEnvironmentVariable("ZOL_SCREENSHOTS");
    if (dir.isEmpty()) GTEST_SKIP() << "ZOL_SCREENSHOTS unset";
    frmDataLookup w;
    w.miTableSearch = 5;
    open(w);
    w.resize(1200, 800);
    type(w, 0, "3");
    type(w, 2, "1.5");
    // Lets the event loop handle pending resize and paint events before the picture is taken.
    QTest::qWait(50);
    EXPECT_TRUE(w.grab().save(dir + "/frmDataLookup_items.png"));
    frmDataLookup v;
    v.miTableSearch = 3;
    v.Multiselect = true;
    open(v);
    click(v, 1, 0);
    QTest::qWait(50);
    EXPECT_TRUE(v.grab().save(dir + "/frmDataLookup_vendors.png"));
}

// Runs every test above once for each engine, with engineName supplying the suffix that tells the
// runs apart.
INSTANTIATE_TEST_SUITE_P(Engines, DataLookup, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

}  // namespace
