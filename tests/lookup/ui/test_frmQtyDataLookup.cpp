// The quantity data lookup offscreen on a real database: the items of the criteria with
// both stores' quantities, typed quantities (refused, confirmed above the stock), F10
// handing each pick to the handler in grid order, a vendor with no items.
#include "lookupFixture.h"

#include "lookup/ui/frmQtyDataLookup.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

using namespace lookupTest;

class QtyDataLookup : public LookupSite {
protected:
    void SetUp() override {
        LookupSite::SetUp();
        if (IsSkipped()) return;
        G::reset();
        fwrGlobal::gsSourceStore = "1";  // this site
        fwrGlobal::gsDestinationStore = "2";
    }
    void TearDown() override {
        frmQtyDataLookup::gp_SetPickHandler({});
        frmQtyDataLookup::gp_SetShowQtyHandler({});
        LookupSite::TearDown();
    }
    static QString cell(const frmQtyDataLookup& w, int row, int col) {
        const QTableWidgetItem* i = w.fgrdItems()->item(row, col);
        return i ? i->text() : QString();
    }
    static QStringList column(const frmQtyDataLookup& w, int col) {
        QStringList out;
        for (int r = 0; r < w.fgrdItems()->rowCount(); ++r) out << cell(w, r, col);
        return out;
    }
    void clickQty(frmQtyDataLookup& w, int row) {
        const QRect r = w.fgrdItems()->visualItemRect(w.fgrdItems()->item(row, 0));
        QTest::mouseClick(w.fgrdItems()->viewport(), Qt::LeftButton, {}, r.center());
    }
    void type(frmQtyDataLookup& w, int row, const QString& qty) {
        clickQty(w, row);
        ASSERT_TRUE(w.txtText()->isVisible());
        w.txtText()->selectAll();
        QTest::keyClicks(w.txtText(), qty);
        QTest::keyClick(w.txtText(), Qt::Key_Return);
    }
};

TEST_P(QtyDataLookup, ListsTheVendorsItemsWithBothStoresAndHandsTwoPicksOver) {
    addQty(3, 2, 70000);  // 7 at store 2
    G::gsLookupVendor = "ACME";
    G::gbLookupSortBySL = true;
    QStringList handed;
    frmQtyDataLookup::gp_SetPickHandler([&](frmQtyDataLookup& w) {
        handed << G::gsPickSL.trimmed() + "=" + G::gsPickQty;
        w.RemovePickedRow();
    });
    frmQtyDataLookup w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    EXPECT_EQ(w.windowTitle(), "Data Lookup");
    EXPECT_EQ(w.fgrdItems()->horizontalHeaderItem(1)->text(), "QOH @ 1");
    EXPECT_EQ(w.fgrdItems()->horizontalHeaderItem(2)->text(), "QOH @ 2");
    EXPECT_EQ(w.lblPad()->text(), "SL");
    const auto want = expectedItems([](const Item& i) { return i.sl; });
    ASSERT_EQ(w.fgrdItems()->rowCount(), static_cast<int>(want.size()));
    QStringList ids;
    for (int r = 0; r < w.fgrdItems()->rowCount(); ++r) ids << cell(w, r, 4);
    QStringList wantIds;
    for (int rn : want) wantIds << items[rn - 1].itemId;
    EXPECT_EQ(ids, wantIds) << "the vendor's items in S/L order, deleted ones left out";
    EXPECT_EQ(cell(w, 1, 1), "3.5") << "this site's own figure";
    EXPECT_EQ(cell(w, 1, 2), "7") << "the other store's row";
    EXPECT_EQ(cell(w, 0, 2), "0");
    type(w, 0, "1");
    type(w, 2, "2.5");
    EXPECT_EQ(cell(w, 0, 0), "1");
    EXPECT_EQ(cell(w, 2, 0), "2.5");
    const QString sl0 = cell(w, 0, 3).trimmed(), sl2 = cell(w, 2, 3).trimmed();
    const int rows = w.fgrdItems()->rowCount();
    QTest::keyClick(w.fgrdItems(), Qt::Key_F10);
    EXPECT_EQ(handed, (QStringList{sl0 + "=1.00", sl2 + "=2.50"}));
    EXPECT_EQ(w.fgrdItems()->rowCount(), rows - 2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_P(QtyDataLookup, RefusedAndConfirmedQuantities) {
    G::gsLookupVendor = "BOLT";
    frmQtyDataLookup w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    ASSERT_GT(w.fgrdItems()->rowCount(), 2);
    clickQty(w, 0);
    for (const char* bad : {"abc", "-2", "1,000"}) {
        w.txtText()->setText(QString::fromLatin1(bad));
        QTest::keyClick(w.txtText(), Qt::Key_Return);
        EXPECT_TRUE(w.txtText()->isVisible()) << bad;
        EXPECT_EQ(boxes(), QStringList{G::kQtyRefusedText + "|"});
        EXPECT_EQ(cell(w, 0, 0), "");
    }
    w.txtText()->setText(".5");
    QTest::keyClick(w.txtText(), Qt::Key_Return);
    EXPECT_EQ(cell(w, 0, 0), "0.5") << "a typed .5 is kept";
    // Above the stock at the source: confirmed, or emptied by Cancel.
    const double onHand = cell(w, 1, 1).toDouble();
    prompter->queueAnswer(rk_Prompt::Answer::Cancel);
    type(w, 1, QString::number(onHand + 10));
    EXPECT_EQ(cell(w, 1, 0), "");
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_TRUE(prompter->shown[0].text.startsWith("Quantity to be transfered is more than quantity on hand."));
    boxes();
    prompter->queueAnswer(rk_Prompt::Answer::OK);
    type(w, 1, QString::number(onHand + 10));
    EXPECT_EQ(cell(w, 1, 0), QString::number(onHand + 10));
    type(w, 1, "0");
    EXPECT_EQ(cell(w, 1, 0), "") << "0 empties the cell";
    // No handler: the picks are dropped, the rows still go.
    QTest::keyClick(w.fgrdItems(), Qt::Key_F10);
    EXPECT_FALSE(w.isVisible());
}

// The all-stores button reads the current row's item before its window shows it.
TEST_P(QtyDataLookup, ShowButtonReadsTheCurrentRowsItem) {
    G::gsLookupVendor = "ACME";
    G::gbLookupSortBySL = true;
    frmQtyDataLookup w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    ASSERT_GT(w.fgrdItems()->rowCount(), 2);
    w.fgrdItems()->setCurrentCell(2, 3);
    QTest::mouseClick(w.cmdShow(), Qt::LeftButton);  // no handler: nothing, no failure
    QStringList shown;
    frmQtyDataLookup::gp_SetShowQtyHandler([&](QWidget* lookup) {
        EXPECT_EQ(lookup, &w);
        shown << zolDBRK_Inventory::gInventoryRec.ItemID.trimmed();
    });
    zolDBRK_Inventory::ReadByRecordNum(items.back().rn);  // some other item loaded
    for (int row : {2, 0}) {
        w.fgrdItems()->setCurrentCell(row, 3);
        QTest::mouseClick(w.cmdShow(), Qt::LeftButton);
    }
    EXPECT_EQ(shown, (QStringList{cell(w, 2, 4).trimmed(), cell(w, 0, 4).trimmed()}));
}

TEST_P(QtyDataLookup, AVendorWithoutItemsFindsNothing) {
    G::gsLookupVendor = "NOBODY";
    frmQtyDataLookup w;
    w.show();
    // The window closes itself on the turn of the event loop after its show.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 30000));
    EXPECT_EQ(boxes(), QStringList{"No matching items found|"});
    EXPECT_FALSE(w.isVisible());
}

TEST_P(QtyDataLookup, SearchAsYouTypeBySL) {
    G::gbLookupSortBySL = true;
    frmQtyDataLookup w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    QTest::keyClicks(w.Text1(), "15");
    // S/Ls 10, 20 ... shown as "1.0", "2.0": the first seven characters as numbers.
    int row = w.fgrdItems()->currentRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(cell(w, row, 3).trimmed(), "15.0");
    w.Text1()->clear();
    QTest::keyClicks(w.Text1(), "14");
    row = w.fgrdItems()->currentRow();
    EXPECT_EQ(cell(w, row, 3).trimmed(), "13.0") << "14.0 is deleted: the row before the first greater one";
    w.Text1()->clear();
    QTest::keyClicks(w.Text1(), "AB");
    EXPECT_GE(w.fgrdItems()->currentRow(), 0) << "a text search does not fail";
}

TEST_P(QtyDataLookup, Pictures) {
    const QString dir = qEnvironmentVariable("ZOL_SCREENSHOTS");
    if (dir.isEmpty()) GTEST_SKIP() << "ZOL_SCREENSHOTS unset";
    G::gsLookupVendor = "ACME";
    frmQtyDataLookup w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    w.resize(1200, 800);
    type(w, 0, "2");
    type(w, 2, "1.5");
    QTest::qWait(50);
    EXPECT_TRUE(w.grab().save(dir + "/frmQtyDataLookup.png"));
}

INSTANTIATE_TEST_SUITE_P(Engines, QtyDataLookup, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

}  // namespace
