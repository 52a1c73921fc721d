// The transfer list and the store selection offscreen, on a real database: the buttons by
// rights 82 and 83, the double-click rules, Send Again and its Accept, the transfer-type
// message, the hub's view store; "Select Stores" with F10, Esc, the same store twice and
// the hub known by its number.
#include "xferFixture.h"

#include "../../common/ui/printPreview_helpers.h"
#include "tables/zolDBRK_Store.h"
#include "transfer/fwrOptions.h"
#include "transfer/ui/frmStores.h"
#include "transfer/ui/frmTransfer.h"
#include "transfer/zolDBRK_InvtXfer_ops.h"
#include "zolGridText.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

using namespace fwrTest;

// Each test runs on a real database with four stores, seen from store 12. The transfer editor is
// replaced by a recorder, so a test can check which mode and transfer the list asked for without a
// second window.
class TransferWindows : public XferSite {
protected:
    void SetUp() override {
        XferSite::SetUp();
        // A skip raised in the base SetUp returns only from that function. Without this check the
        // lines below would go on to use a site that was not set up.
        if (IsSkipped()) return;
        // Store numbers are given right-aligned in four characters. Store 1 is the one added with
        // a 1 as its last argument, and the tests below expect it to be treated as the hub.
        addStore("   3", "North Quay", 0);
        addStore("  12", "Harbour Street", 0);
        addStore("   1", "Head Office", 1);
        addStore("   7", "Hubbard Road", 0);  // a store whose name holds "Hub"
        // Both globals name store 12, so by default the list shows what store 12 issues and
        // receives.
        fwrGlobal::gsSourceStore = fwrGlobal::gsViewStore = QStringLiteral("12");
        // Each request is recorded as "mode id", for instance "2 00001X0012". The lambda holds
        // `this`, so it must be removed before the fixture is destroyed.
        frmTransfer::gp_SetTransferEditor([this](const frmTransfer::EditorRequest& r) {
            requests << QStringLiteral("%1 %2").arg(r.mode).arg(r.xferID.trimmed());
            return editorCancels;
        });
    }
    void TearDown() override {
        // The recorder is taken out first, while the fixture it points to still exists.
        frmTransfer::gp_SetTransferEditor({});
        XferSite::TearDown();
    }
    static QStringList column(const QTableWidget* g, int col) {
        QStringList out;
        // Texts come in row order, so comparing with a list checks the order as well as the
        // contents. A cell without an item gives an empty string and does not shorten the list.
        for (int r = 0; r < g->rowCount(); ++r) out << (g->item(r, col) ? g->item(r, col)->text() : QString());
        return out;
    }
    static void selectRow(frmTransfer& w, const QString& xferID) {
        // Column 3 holds the transfer ID. When no row matches, the current cell stays where it
        // was.
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            if (w.grid()->item(r, 3)->text().trimmed() == xferID) w.grid()->setCurrentCell(r, 3);
    }
    // Every line issued today, so that Send Again's 30 days hold them; the hub is store 1.
    static void issuedTodayHub1() {
        // The update has no condition, so it dates every line in the table; call it after the
        // lines have been added.
        M::ExecuteSQL(QStringLiteral("UPDATE INVTXFER SET Issued = ?"), {QDate::currentDate().toString("yyyyMMdd")});
        fwrGlobal::gsHubStoreNumber = QStringLiteral("1");
    }
    static bool shown(frmTransfer& w, const char* name) {
        // isVisible() is true only when the window itself is shown, so w.show() must come before
        // this. A button counts as shown only if it can also be pressed.
        QPushButton* b = w.button(QLatin1String(name));
        return b && b->isVisible() && b->isEnabled();
    }
    QStringList requests;
    // This is the recorder's reply to the list for each request; false stands for an editor that
    // was not cancelled.
    bool editorCancels = false;
};

// The two lines give one row of each direction: 00005X0003 comes from store 3 to this store,
// 00001X0012 goes out from here. Each pair of rights gets a new window, built after the flags are
// set.
TEST_P(TransferWindows, ButtonsFollowRights82And83) {
    addLine("00005X0003", 1, 2, "R", "3", "12");
    addLine("00001X0012", 1, 1, "A", "12", "3");
    const struct {
        bool edit, receive;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("82 %1, 83 %2").arg(c.edit).arg(c.receive).toStdString());
        fwrGlobal::gbMayEditTransfers = c.edit;
        fwrGlobal::gbMayReceive = c.receive;
        frmTransfer w;
        w.show();
        EXPECT_EQ(w.windowTitle(), "Transfer");
        // The incoming row is listed above the active one although its number is higher.
        EXPECT_EQ(column(w.grid(), 3), (QStringList{"00005X0003", "00001X0012"}));
        // Column 0 carries no caption, only a colour: red for the incoming "R" row and green for
        // the active "A" row.
        EXPECT_EQ(w.grid()->item(0, 0)->background().color(), QColor(0xFF, 0, 0));
        EXPECT_EQ(w.grid()->item(1, 0)->background().color(), QColor(0, 0xC0, 0));
        // Right 82 governs New, both Change buttons and Delete, and right 83 governs Receive
        // alone. With {true, false}, four buttons show and Receive does not.
        EXPECT_EQ(shown(w, "cmdAdd"), c.edit);
        EXPECT_EQ(shown(w, "cmdChange0"), c.edit);
        EXPECT_EQ(shown(w, "cmdChange1"), c.edit);
        EXPECT_EQ(shown(w, "cmdDelete"), c.edit);
        EXPECT_EQ(shown(w, "cmdReceivePO"), c.receive);
        EXPECT_FALSE(w.viewStoreList()->isVisible()) << "only a hub chooses the view store";
        w.hide();
    }
    // An empty list: New with right 82, the rest hidden.
    M::ExecuteSQL(QStringLiteral("DELETE FROM INVTXFER"));
    fwrGlobal::gbMayEditTransfers = fwrGlobal::gbMayReceive = true;
    frmTransfer w;
    w.show();
    // An empty list has no rows at all, so even with both rights the buttons that act on a row
    // stay away.
    EXPECT_EQ(w.grid()->rowCount(), 0);
    EXPECT_TRUE(shown(w, "cmdAdd"));
    for (const char* b : {"cmdChange0", "cmdChange1", "cmdDelete", "cmdReceivePO"}) EXPECT_FALSE(shown(w, b)) << b;
}

// Three rows cover the three outcomes: "R" asks for mode 4, "A" for mode 2, and "S" asks for
// nothing. Both rights are on, so only the status decides.
TEST_P(TransferWindows, DoubleClickReceivesIncomingAndEditsActive) {
    fwrGlobal::gbMayEditTransfers = fwrGlobal::gbMayReceive = true;
    addLine("00005X0003", 1, 2, "R", "3", "12");
    addLine("00001X0012", 1, 1, "A", "12", "3");
    addLine("00002X0012", 1, 1, "S", "12", "3");
    frmTransfer w;
    w.show();
    for (const char* id : {"00005X0003", "00001X0012", "00002X0012"}) {
        selectRow(w, QLatin1String(id));
        // visualItemRect() gives viewport coordinates, which is why the mouse events go to the
        // viewport and not to the grid.
        const QRect r = w.grid()->visualItemRect(w.grid()->item(w.grid()->currentRow(), 3));
        // A plain click comes before the double click, as it does with a real mouse.
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, r.center());
    }
    EXPECT_EQ(requests, (QStringList{"4 00005X0003", "2 00001X0012"})) << "an \"S - Polling Pending\" row opens nothing";
    // The globals describe the last transfer that was opened, 00001X0012 from 12 to 3; the "S" row
    // after it opened nothing and left them alone.
    EXPECT_EQ(fwrGlobal::gsSourceStore, "12");
    EXPECT_EQ(fwrGlobal::gsDestinationStore, "3");
    EXPECT_TRUE(fwrGlobal::gbStoreToStore) << "no hub on either side";
}

// This goes through three cases: a flagged transfer refused without a question, an active one
// deleted after Yes, and one sent before that is refused.
TEST_P(TransferWindows, DeleteAsksAndRefuses) {
    fwrGlobal::gbMayEditTransfers = true;
    addLine("00001X0012", 1, 1, "A", "12", "3");
    addLine("00002X0012", 1, 1, "S", "12", "3");
    frmTransfer w;
    w.show();
    selectRow(w, "00002X0012");
    w.button("cmdDelete")->click();
    EXPECT_EQ(prompter->texts().last(), "This transfer has been flagged for Transfer Out.");
    selectRow(w, "00001X0012");
    // The answer is queued before the click, because the question is asked and answered while
    // click() is running.
    prompter->queueAnswer(rk_Prompt::Answer::Yes);
    w.button("cmdDelete")->click();
    EXPECT_EQ(prompter->shown.back().title, "Delete Transfer");
    // A deleted transfer is not removed from the table: its line gets status "X" and drops out of
    // the list.
    EXPECT_EQ(lines("00001X0012").at(1).status, "X");
    EXPECT_EQ(lines("00002X0012").at(1).status, "S");
    EXPECT_EQ(column(w.grid(), 3), QStringList{"00002X0012"});

    // A transfer sent again after it was carried to store 3: its stock may be there, so
    // Delete says why it refuses, before asking, and changes nothing.
    addLine("00003X0012", 1, 1, "D", "12", "3");
    // The mark in Spare3 and the history entry below together set up a transfer that was already
    // carried once, though its line has status "D".
    M::ExecuteSQL(QStringLiteral("UPDATE INVTXFER SET Spare3 = ? WHERE XferID = '00003X0012'"),
                  {QLatin1String(zolDBRK_InvtXfer::kSentBefore)});
    addHistory(zolDBRK_InvtXfer::TransferPO("00003X0012"), 1, -1, "X");
    // The line was added straight to the database, so the open window has to fill its grid again
    // before the row can be selected.
    w.setup_grid();
    selectRow(w, "00003X0012");
    // Earlier messages are dropped so that the count below covers this click alone. A count of one
    // means that no question came along with the refusal.
    prompter->shown.clear();
    w.button("cmdDelete")->click();
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown.back().text, zolDBRK_InvtXfer_ops::CannotDeleteText("00003X0012", "3"));
    EXPECT_EQ(prompter->shown.back().title, "Validation");
    EXPECT_EQ(lines("00003X0012").at(1).status, "D");
}

// Every value of the list and every caption reads whole in the grid's font, the columns
// in their own order, at the window's size and in a wider window.
TEST_P(TransferWindows, ValuesAndCaptionsReadWhole) {
    addLine("00001X0012", 1, 1, "A", "12", "3");
    addLine("00005X0003", 1, 2, "R", "3", "12");
    // A fixed date makes the Date column predictable: '20261224' must read 12/24/2026.
    M::ExecuteSQL(QStringLiteral("UPDATE INVTXFER SET Issued = '20261224'"));
    frmTransfer w;
    w.show();
    // The window must be on screen before widths are measured, since its layout decides them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    EXPECT_EQ(zolGridText::captions(w.grid()),
              (QStringList{"", "Clerk", "Date", "Transfer ID", "From Store", "To Store", "Status"}));
    EXPECT_EQ(column(w.grid(), 2), (QStringList{"12/24/2026", "12/24/2026"}));
    // cut() is expected to find no shortened text in a column. Column 0 is left out; its caption
    // is empty and it serves as the colour mark.
    auto whole = [&w] {
        for (int c = 1; c < w.grid()->columnCount(); ++c) EXPECT_EQ(zolGridText::cut(w.grid(), c), QStringList{}) << c;
    };
    whole();
    const int before = w.grid()->columnWidth(6);
    w.resize(w.width() + 300, w.height());
    // The grid may take up its new width later than resize() returns, so the test waits until the
    // Status column has grown before measuring again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.grid()->columnWidth(6) > before; }, 30000)) << "no resize";
    whole();
}

// Of two transfers that qualify, only the first is marked. It also has a second line with status
// "V", to show that Accept works line by line and does not change the whole transfer.
TEST_P(TransferWindows, SendAgainSelectsAndAccepts) {
    fwrGlobal::gbMayEditTransfers = true;
    addLine("00001X0012", 1, 1, "C", "12", "3");
    addLine("00001X0012", 2, 1, "V", "12", "3");
    addLine("00002X0012", 1, 1, "C", "12", "3");
    issuedTodayHub1();
    frmTransfer w;
    w.show();
    w.button("CmdReDoXfr0")->click();
    EXPECT_EQ(prompter->texts().last(), "Select Transfers to Send");
    ASSERT_TRUE(w.selectMode());
    // Select mode adds an eighth column, index 7, for the "Send" mark; leaving the mode brings the
    // grid back to seven.
    EXPECT_EQ(w.grid()->columnCount(), 8);
    EXPECT_EQ(w.button("cmdExit")->text(), "Esc Return");
    EXPECT_TRUE(shown(w, "CmdReDoXfr1"));
    // There are two rows for three lines, because a transfer takes one row however many lines it
    // has. The trailing blank belongs to the expected text.
    EXPECT_EQ(column(w.grid(), 6), (QStringList{"Direct Transfer ", "Direct Transfer "}));
    const QRect r = w.grid()->visualItemRect(w.grid()->item(0, 7));
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(w.grid()->item(0, 7)->text(), "Send");
    w.button("CmdReDoXfr1")->click();
    EXPECT_FALSE(w.selectMode());
    EXPECT_EQ(w.grid()->columnCount(), 7);
    auto l = lines("00001X0012");
    // Status and poll flag are joined for one comparison: "D" and "Y" make "DY", the state in
    // which the line goes out again.
    EXPECT_EQ(l[1].status + l[1].poll, "DY");
    EXPECT_EQ(l[2].status, "V") << "a removed line is never sent again";
    EXPECT_EQ(lines("00002X0012")[1].status, "C") << "not selected";

    // With the table empty, the same button gives a message and select mode is not entered.
    M::ExecuteSQL(QStringLiteral("DELETE FROM INVTXFER"));
    w.button("CmdReDoXfr0")->click();
    EXPECT_EQ(prompter->texts().last(), "No Transfers Found in last 30 days");
    EXPECT_FALSE(w.selectMode());
}

// Send Again by keys alone (F9, Space on a row, F10) offers only what this store issued:
// a transfer it received is not its to send again, even when its last Receive left that
// transfer's sending store as the source store. Every button of the list has its key.
TEST_P(TransferWindows, SendAgainByKeysOffersOnlyWhatThisStoreIssued) {
    // Only 00001X0012 may be offered: 00004X0003 was issued by store 3, and 00005X0012 is still
    // active with status "A".
    fwrGlobal::gbMayEditTransfers = fwrGlobal::gbMayReceive = true;
    addLine("00001X0012", 1, 1, "C", "12", "3");
    addLine("00004X0003", 1, 1, "C", "3", "12");
    addLine("00005X0012", 1, 1, "A", "12", "3");
    issuedTodayHub1();
    // The source store now says 3 while the view store from SetUp is still 12. Going by the source
    // store would offer the received transfer.
    fwrGlobal::gsSourceStore = QStringLiteral("3");  // as a Receive of 00004X0003 left it
    frmTransfer w;
    w.show();
    // Keys and focus need an active window, so being exposed is not enough here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 30000));
    EXPECT_EQ(w.button("CmdReDoXfr0")->text(), "F9 &Send Again");
    for (const char* name : {"cmdAdd", "cmdChange0", "cmdChange1", "cmdDelete", "cmdReceivePO", "CmdReDoXfr1"})
        EXPECT_TRUE(w.button(QLatin1String(name))->text().startsWith('F')) << name << ": its key is on the button";
    EXPECT_FALSE(w.button("cmdChange0")->text().contains('&')) << "Alt+E is the Receive menu's";
    EXPECT_FALSE(w.button("cmdChange1")->text().contains('&')) << "Alt+T is the Transfer menu's";
    selectRow(w, "00005X0012");
    // F6 and F8 belong to the two Change buttons; on an active row both ask the editor for mode 2.
    QTest::keyClick(w.grid(), Qt::Key_F6);
    QTest::keyClick(w.grid(), Qt::Key_F8);
    EXPECT_EQ(requests, (QStringList{"2 00005X0012", "2 00005X0012"}));

    QTest::keyClick(w.grid(), Qt::Key_F9);
    EXPECT_EQ(prompter->texts().last(), "Select Transfers to Send");
    ASSERT_TRUE(w.selectMode());
    EXPECT_EQ(column(w.grid(), 3), QStringList{"00001X0012"}) << "the transfer received here is not offered";
    // Space marks the current row, so the grid needs both the focus and a current cell first. F10
    // then accepts the marked rows.
    w.grid()->setFocus();
    w.grid()->setCurrentCell(0, 3);
    QTest::keyClick(w.grid(), Qt::Key_Space);
    EXPECT_EQ(w.grid()->item(0, 7)->text(), "Send");
    QTest::keyClick(w.grid(), Qt::Key_F10);
    EXPECT_FALSE(w.selectMode());
    EXPECT_EQ(lines("00001X0012")[1].status + lines("00001X0012")[1].poll, "DY");
    EXPECT_EQ(lines("00004X0003")[1].status, "C") << "never sent again by its receiver";
    // Nor by the routine behind Accept.
    EXPECT_FALSE(fwrTransferList::SendAgain(QStringLiteral("00004X0003"), QStringLiteral("1")));
    EXPECT_EQ(lines("00004X0003")[1].status, "C");
}

TEST_P(TransferWindows, DirectMethodsNeedStorePaths) {
    frmTransfer w;
    w.show();
    // Item 0 is checked when the window opens, and item 1 is not offered here at all.
    EXPECT_TRUE(w.transferTypeItem(0)->isChecked());
    EXPECT_FALSE(w.transferTypeItem(1)->isVisible());
    w.transferTypeItem(2)->trigger();
    EXPECT_EQ(prompter->texts().last(), "Store Data paths should be defined before doing direct transfer.");
    // After the refusal no item is checked, not even item 0, which was checked before, while
    // giTransferType is 0.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(w.transferTypeItem(i)->isChecked()) << i;
    EXPECT_EQ(fwrGlobal::giTransferType, 0);
    // The menu item changes the global at once and also stores the option, as the text "True".
    w.autoUpdateItem()->trigger();
    EXPECT_TRUE(fwrGlobal::gbUpdateHubQOH);
    EXPECT_EQ(fwrOptions::GetOption("UpdateHubQOH"), "True");
}

TEST_P(TransferWindows, TheHubChoosesItsViewStore) {
    // The site is turned into the hub before the window is built, because the view store list is
    // expected to be there as soon as the window is shown.
    zolDBRK_Common::gCommonRec.StoreNumber = 1;
    gbHubSite = true;
    addLine("00001X0003", 1, 1, "A", "3", "12");
    addLine("00002X0012", 1, 1, "S", "12", "3");
    frmTransfer w;
    w.show();
    ASSERT_TRUE(w.viewStoreList()->isVisible());
    EXPECT_EQ(w.viewStoreList()->itemText(0), "*All");
    // Opening the window replaces the 12 from SetUp by store 1. Neither transfer involves store 1,
    // so the list starts empty.
    EXPECT_EQ(fwrGlobal::gsViewStore, "1") << "the first store after *All";
    EXPECT_EQ(column(w.grid(), 3), QStringList{});
    // Entries carry the store number as their data, so they are found by number and not by
    // position or name.
    w.viewStoreList()->setCurrentIndex(w.viewStoreList()->findData(3));
    EXPECT_EQ(fwrGlobal::gsViewStore, "3");
    // Store 3 sees the transfer it issues. The "S" transfer from 12 to 3 is not listed for it and
    // appears only under *All, which is kept as "-1".
    EXPECT_EQ(column(w.grid(), 3), QStringList{"00001X0003"});
    w.viewStoreList()->setCurrentIndex(0);
    EXPECT_EQ(fwrGlobal::gsViewStore, "-1");
    EXPECT_EQ(column(w.grid(), 3), (QStringList{"00001X0003", "00002X0012"}));
    // The flag is a global, so it is put back for the tests that follow.
    gbHubSite = false;
}

TEST_P(TransferWindows, SelectStoresAtAStore) {
    frmStores d;
    // Source is set before Load(), which selects the matching entry. At a store the source list is
    // disabled, so the site can issue only for itself.
    d.Source = "12";
    d.Load();
    d.show();
    EXPECT_EQ(d.windowTitle(), "Select Stores");
    EXPECT_FALSE(d.storeList(0)->isEnabled());
    EXPECT_EQ(d.storeList(0)->currentData().toInt(), 12);
    d.storeList(1)->setCurrentIndex(d.storeList(1)->findData(12));
    // F10 is sent to the dialog here and to a list further down; it must work from both places.
    QTest::keyClick(&d, Qt::Key_F10);
    EXPECT_EQ(prompter->texts().last(), "Source and Destination cannot be the same store\rSelect a different Source or Destination.");
    EXPECT_EQ(prompter->shown.back().icon, rk_Prompt::Icon::Critical);
    EXPECT_TRUE(d.isVisible()) << "stays open";
    d.storeList(1)->setCurrentIndex(d.storeList(1)->findData(7));
    QTest::keyClick(d.storeList(1), Qt::Key_F10);
    EXPECT_FALSE(d.Canceled);
    EXPECT_EQ(d.Source, "12");
    EXPECT_EQ(d.Destination, "7");
    EXPECT_TRUE(fwrGlobal::gbStoreToStore) << "\"Hubbard Road\" is a store";
    // The same dialog is shown again after it was accepted, this time with store 1 as destination,
    // so gbStoreToStore has to turn from true to false.
    d.storeList(1)->setCurrentIndex(d.storeList(1)->findData(1));
    d.show();
    d.acceptButton()->click();
    EXPECT_FALSE(fwrGlobal::gbStoreToStore) << "store 1 is the hub";

    frmStores e;
    e.Source = "12";
    e.Destination = "3";
    e.Load();
    e.show();
    EXPECT_EQ(e.storeList(1)->currentData().toInt(), 3);
    // Escape is sent to the destination list, which must let it through to the dialog; Destination
    // keeps the value set before Load().
    QTest::keyClick(e.storeList(1), Qt::Key_Escape);
    EXPECT_TRUE(e.Canceled);
    EXPECT_EQ(e.Destination, "3") << "Cancel changes nothing";
}

TEST_P(TransferWindows, SelectStoresAtTheHub) {
    gbHubSite = true;
    frmStores d;
    // At the hub the source list is enabled, and Source only preselects an entry. Neither dialog
    // is shown, since Load() alone fills the lists.
    d.Source = "7";
    d.Load();
    EXPECT_TRUE(d.storeList(0)->isEnabled());
    EXPECT_EQ(d.storeList(0)->currentData().toInt(), 7);
    frmStores e;
    e.Source = "99";  // matches no entry: the first stays
    e.Load();
    EXPECT_EQ(e.storeList(0)->currentIndex(), 0);
    gbHubSite = false;
}

TEST_P(TransferWindows, NewNumbersTheTransferAndOpensTheEditor) {
    fwrGlobal::gbMayEditTransfers = true;
    frmTransfer w;
    w.show();
    // The handler is set up before the click, because New first opens the store selection and
    // waits there for a destination.
    whenModal<frmStores>([](frmStores* d) {
        d->storeList(1)->setCurrentIndex(d->storeList(1)->findData(3));
        d->acceptButton()->click();
    });
    w.button("cmdAdd")->click();
    // The table holds no transfers, so the number starts at 00001; after the X comes source store
    // 12 padded to four digits. Mode 1 is the request for a new transfer.
    EXPECT_EQ(requests, QStringList{"1 00001X0012"});
    EXPECT_EQ(fwrGlobal::gsDestinationStore, "3");
}

// Every test above runs once for each engine, and engineName supplies the suffix that tells the
// two runs apart.
INSTANTIATE_TEST_SUITE_P(Engines, TransferWindows, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

}  // namespace
