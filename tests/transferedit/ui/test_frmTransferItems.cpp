// The transfer editor offscreen on a real database: typed codes and quantities, "Default
// Order Quantity to 1", an unknown code, the same item twice, F6, F4, the sorts, Modes 2
// and 4, Esc and Canceled, the "Issue To" box; Select Criteria, Adjust Transfer Quantity
// and Quantities on Hand.
#include "../editFixture.h"

#include "lookup/GridSetUpBackOffice.h"
#include "tables/zolDBRK_Inventory.h"
#include "transferedit/fwrRanges.h"
#include "transferedit/ui/FrmRanges.h"
#include "transferedit/ui/FrmShowQty.h"
#include "transferedit/ui/frmQty_Adjust.h"
#include "transferedit/ui/frmTransferItems.h"
#include "transferedit/ui/fwrSound.h"
#include "transferedit/ui/fwrTransferSelectedItem.h"
#include "zolGridText.h"
#include "lookup/ui/frmQtyDataLookup.h"

#include <QAudioDevice>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMediaDevices>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

using namespace fwrTest;
namespace T = fwrTransferItems;
namespace G = GridSetUpBackOffice;

// Acts on the next modal window of type W once it is up (polled, so it also finds a
// window opened from inside another handler); fails the test when none comes.
template <class W>
void whenShown(std::function<void(W&)> act) {
    // The function returns before the first poll runs, so the timer and the polling function live
    // in shared pointers that the lambda holds by value. Call it before the action that opens the
    // window: that action stays inside the modal loop, and the poll runs from there.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, timer, poll] {
        // Another modal window that is up is passed over, and the polling goes on until one of
        // type W is visible.
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            act(*w);
            return;
        }
        if (timer->elapsed() > 30000) {  // a guard: a loaded machine may take seconds
            ADD_FAILURE() << "no " << W::staticMetaObject.className() << " came up";
            // Closes whatever dialog is up instead, since otherwise the call that opened it would
            // not return and the test would hang rather than fail.
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(0);
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

// Drives the real editor window with keys and reads the result from its widgets and from the line
// globals behind it. Messages do not stop a test: they go to the prompter, which records them and
// gives the answers queued beforehand.
class EditorWindow : public EditSite {
protected:
    void SetUp() override {
        EditSite::SetUp();
        if (IsSkipped()) return;
        fwrGlobal::gbMayEditTransfers = true;
        fwrGlobal::giTransferType = 0;
    }
    void TearDown() override {
        // Tests may install a lookup opener of their own; it is taken out here so that it does not
        // reach the next test.
        G::gp_SetLookupOpener({});
        EditSite::TearDown();
    }
    // The transfer number goes both into the global and to the window, and the transfer is set up
    // before the window is shown. The caller owns the window, so it is gone before TearDown clears
    // the lines it displays.
    std::unique_ptr<frmTransferItems> open(qint16 mode, const QString& xferID = QStringLiteral("00001X0012")) {
        fwrGlobal::gsXferID = xferID;
        auto w = std::make_unique<frmTransferItems>(mode, xferID);
        w->setup_XferItem();
        w->show();
        return w;
    }
    static void type(frmTransferItems& w, const char* code, const char* qty) {
        QTest::keyClicks(w.itemBox(), QLatin1String(code));
        QTest::keyClick(w.itemBox(), Qt::Key_Return);
        // setText replaces what the box holds, such as the "1" of the default quantity; typed keys
        // would be added to it.
        w.qtyBox()->setText(QLatin1String(qty));
        QTest::keyClick(w.qtyBox(), Qt::Key_Return);
    }
    // A missing cell reads as an empty string, so an empty row still counts. This name hides the
    // fixture's SQL column(), which a test here would have to call as XferSite::column.
    static QStringList column(const QTableWidget* g, int col) {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r) out << (g->item(r, col) ? g->item(r, col)->text() : QString());
        return out;
    }
    // A button that does not exist counts as not shown. The window must be up, because a widget in
    // a hidden window is not visible either.
    static bool shown(frmTransferItems& w, const char* name) {
        const QPushButton* b = w.button(QLatin1String(name));
        return b && b->isVisible() && b->isEnabled();
    }
};

TEST_P(EditorWindow, TypedCodeAndQuantityAddALine) {
    auto w = open(1);
    EXPECT_EQ(w->windowTitle(), "Polling Transfer");
    EXPECT_EQ(w->titleLabel(0)->text(), "Transfer Order");
    // The row stands for the empty line the editor keeps, so the grid does not drop to zero rows.
    EXPECT_EQ(w->grid()->rowCount(), 1) << "a new transfer shows one empty row";
    EXPECT_TRUE(shown(*w, "cmdPrint"));
    type(*w, "101", "5");
    // Columns are addressed by number in these tests: 1 is the line, 2 the stock number, 6 the
    // quantity sent, 7 the quantity received and 10 the status.
    EXPECT_EQ(column(w->grid(), 1), QStringList{"1"});
    // The stock number is stored as "    101 " and shown with a point after its last digit before
    // the blank.
    EXPECT_EQ(column(w->grid(), 2), QStringList{"    101. "});
    EXPECT_EQ(column(w->grid(), 6), QStringList{"5"});
    EXPECT_EQ(column(w->grid(), 10), QStringList{"Active"});
    EXPECT_EQ(w->grid()->item(0, 10)->background().color(), QColor(0xFF, 0xFF, 0x00));
    // 5 at 2.00; the text is compared exactly, with its leading blank.
    EXPECT_EQ(w->totalLabel()->text(), " $10.00");
    EXPECT_EQ(w->itemBox()->text(), "");
    EXPECT_EQ(w->qtyBox()->text(), "");
    // The same item again adds to its line; its BaseQty is what it held.
    type(*w, "101", "3");
    EXPECT_EQ(column(w->grid(), 6), QStringList{"8"});
    EXPECT_EQ(fwrTransferLines::gTransferLines[1].BaseQty, 5);
    // Adding to an existing line asks nothing and gives no message.
    EXPECT_TRUE(prompter->texts().isEmpty());
}

// A line's stock number, item ID, quantities and status read whole in the grid's font, and
// so does every caption, the columns in their own order; the description gives up room.
TEST_P(EditorWindow, KeyValuesAndCaptionsReadWhole) {
    // All eight places are digits, so this number is wider on screen than the blank-padded ones
    // and puts the column width to the test.
    addItem(201, "10000011", 8, 20000);
    auto w = open(1);
    // Cut text depends on the real column widths, so the window has to be on screen before
    // anything is measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get(), 30000));
    T::gp_SetSinglePick(QStringLiteral("10000011"), 12.5);
    w->gpXferItem_wNewItems_populate();
    type(*w, "101", "5");
    EXPECT_EQ(column(w->grid(), 2), (QStringList{"1000001.1", "    101. "}));
    EXPECT_EQ(zolGridText::captions(w->grid()), (QStringList{"", "Line", "S/L", "ItemID", "Description", "Sub-Desc",
                                                             "On Xfer", "Received", "Unit/Pack", "", "Status"}));
    // These columns must show their values whole. In 4 and 5, the two descriptions, only the
    // caption has to fit.
    for (int c : {1, 2, 3, 6, 7, 8, 10}) EXPECT_EQ(zolGridText::cut(w->grid(), c), QStringList{}) << c;
    for (int c : {4, 5}) EXPECT_EQ(zolGridText::captionCut(w->grid(), c), QStringList{}) << c;
}

TEST_P(EditorWindow, EnterMovesTheFocusAsAUserTypes) {
    auto w = open(1);
    w->activateWindow();
    // A window that is not active has no focus widget, so the checks below would fail without this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get(), 30000));
    ASSERT_EQ(QApplication::focusWidget(), w->itemBox());
    for (const auto& [code, qty] : {std::pair{"101", "5"}, {"102", "3"}}) {
        // Keys go to whichever widget holds the focus and not to a named box, so a focus that
        // moved wrongly would send the next text to the wrong place.
        QTest::keyClicks(QApplication::focusWidget(), QLatin1String(code));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), w->qtyBox()) << code;
        QTest::keyClicks(QApplication::focusWidget(), QLatin1String(qty));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), w->itemBox()) << code;
    }
    EXPECT_EQ(column(w->grid(), 6), (QStringList{"5", "3"}));
    EXPECT_TRUE(prompter->texts().isEmpty()) << prompter->texts().join("|").toStdString();
}

TEST_P(EditorWindow, DefaultQuantityOneAddsOnEnterAndKeepsOne) {
    auto w = open(1);
    // Ticking the box puts "1" into the quantity at once. After that, Enter on the code alone adds
    // the line, and the quantity stays at 1 for the next code.
    w->defaultQtyOne()->click();
    EXPECT_TRUE(T::gbDefaultQtyOne);
    EXPECT_EQ(w->qtyBox()->text(), "1");
    QTest::keyClicks(w->itemBox(), "102");
    QTest::keyClick(w->itemBox(), Qt::Key_Return);
    EXPECT_EQ(column(w->grid(), 6), QStringList{"1"});
    EXPECT_EQ(w->qtyBox()->text(), "1");
    // The choice is kept in gbDefaultQtyOne and not in the window, which is why another editor for
    // another transfer starts with it.
    w->hide();
    // The next editor opens with the box ticked again.
    auto next = open(1, "00002X0012");
    EXPECT_TRUE(next->defaultQtyOne()->isChecked());
    next->defaultQtyOne()->click();
    EXPECT_FALSE(T::gbDefaultQtyOne);
    // Unticking leaves one blank in the quantity box, not an empty text.
    EXPECT_EQ(next->qtyBox()->text(), " ");
}

TEST_P(EditorWindow, UnknownCodeWarnsAndAddsNothing) {
    auto w = open(1);
    type(*w, "NOSUCH", "2");
    // Ends the test here if no message came, because front() on an empty list is undefined. The
    // first message is the one checked, since type() goes on to the quantity after it.
    ASSERT_FALSE(prompter->shown.empty());
    EXPECT_EQ(prompter->shown.front().text, "Inventory Item not found.  Press Add to find Item");
    EXPECT_EQ(prompter->shown.front().title, "Item Not Found");
    EXPECT_EQ(w->itemBox()->text(), "");
    EXPECT_EQ(T::miLineCount, 0);
    // The single row left is the empty one, so the unknown code left no trace in the grid.
    EXPECT_EQ(column(w->grid(), 2), QStringList{""});
}

TEST_P(EditorWindow, EditFiveToThreeLowersTheTotalByFour) {
    auto w = open(1);
    type(*w, "101", "5");
    type(*w, "102", "2");
    ASSERT_EQ(w->totalLabel()->text(), " $13.00");
    w->grid()->setCurrentCell(0, 1);
    // Armed before F6 is pressed, because the key press does not return until the adjust window
    // has closed.
    whenShown<frmQty_Adjust>([](frmQty_Adjust& a) {
        EXPECT_EQ(a.windowTitle(), "Adjust Transfer Quantity");
        EXPECT_EQ(a.edit(0)->text(), "5");
        EXPECT_EQ(a.edit(1)->text(), "8") << "on hand at this store";
        EXPECT_EQ(a.statusList()->currentText(), "A-Active");
        a.edit(0)->setText("3");
        QTest::keyClick(&a, Qt::Key_F10);
    });
    QTest::keyClick(w->grid(), Qt::Key_F6);
    // 3 at 2.00 and 2 at 1.50 make 9.00, down from 13.00.
    EXPECT_EQ(w->totalLabel()->text(), "$9.00");
    EXPECT_EQ(column(w->grid(), 6), (QStringList{"3", "2"}));
    // Esc leaves the line as it was.
    w->grid()->setCurrentCell(0, 1);
    whenShown<frmQty_Adjust>([](frmQty_Adjust& a) {
        a.edit(0)->setText("7");
        QTest::keyClick(&a, Qt::Key_Escape);
    });
    QTest::keyClick(w->grid(), Qt::Key_F6);
    EXPECT_EQ(column(w->grid(), 6), (QStringList{"3", "2"}));
}

TEST_P(EditorWindow, DeleteLineTwoOfThreeRenumbers) {
    auto w = open(1);
    type(*w, "101", "1");
    type(*w, "102", "2");
    type(*w, "103", "1");
    w->grid()->setCurrentCell(1, 1);
    // The answer is queued before the key, as the question is asked while F4 is being handled.
    prompter->queueAnswer(rk_Prompt::Answer::No);
    QTest::keyClick(w->grid(), Qt::Key_F4);
    EXPECT_EQ(column(w->grid(), 1), (QStringList{"1", "2", "3"})) << "No changes nothing";
    // The cell is chosen again so that the second F4 does not depend on where the first one left
    // the cursor.
    w->grid()->setCurrentCell(1, 1);
    prompter->queueAnswer(rk_Prompt::Answer::Yes);
    QTest::keyClick(w->grid(), Qt::Key_F4);
    EXPECT_EQ(prompter->shown.back().title, "Delete Xfer Order Item");
    // The question names the line number, which is the grid row plus one: row 1 is item 2.
    EXPECT_EQ(prompter->shown.back().text, "Are you sure you want to delete\rItem 2 from the Xfer order?");
    EXPECT_EQ(column(w->grid(), 1), (QStringList{"1", "2"}));
    EXPECT_EQ(column(w->grid(), 2), (QStringList{"    101. ", "    103. "}));
    // 101 at 2.00 and 103 at 3.00 remain, one of each.
    EXPECT_EQ(w->totalLabel()->text(), " $5.00");
}

TEST_P(EditorWindow, SortByStatusRenumbers) {
    addLine("00003X0012", 103, 1, "A");
    addLine("00003X0012", 101, 1, "A");
    addLine("00003X0012", 102, 1, "A");
    auto w = open(2, "00003X0012");
    // The table returns the lines in an order of its own: the statuses go by item.
    for (int i = 1; i <= 3; ++i) {
        // The statuses are changed in memory after loading, because mode 2 loads only lines with
        // status A.
        TransferLine& l = fwrTransferLines::gTransferLines[i];
        l.Status = l.InvUID == 103 ? "S" : l.InvUID == 102 ? "C" : "A";
    }
    // Brings the changed statuses into the grid before the sort is triggered.
    w->gpXferItem_toGrid_display();
    w->sortItem(2)->trigger();
    EXPECT_EQ(w->sortItem(2)->text(), "Sort List by Status");
    EXPECT_EQ(column(w->grid(), 1), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(w->grid(), 10), (QStringList{"Active", "Completed", "S - Polling Pending"}));
    EXPECT_EQ(column(w->grid(), 2), (QStringList{"    101. ", "    102. ", "    103. "}));
    // The sort has to reorder the lines in memory as well. Later keys address a line by its row,
    // so a grid sorted alone would edit or delete the wrong one.
    EXPECT_EQ(fwrTransferLines::gTransferLines[1].InvUID, 101) << "the lines follow the grid";
}

TEST_P(EditorWindow, Mode2OpensOnlyTheActiveLines) {
    addLine("00004X0012", 101, 5, "A");
    addLine("00004X0012", 102, 2, "C");
    addLine("00004X0012", 103, 1, "A");
    auto w = open(2, "00004X0012");
    // Item 102 has status C and is not loaded, so the second row is 103.
    EXPECT_EQ(column(w->grid(), 2), (QStringList{"    101. ", "    103. "}));
    EXPECT_TRUE(w->grid()->isEnabled());
    EXPECT_TRUE(w->entryBar()->isVisible());
    // The colour of the button bar tells the modes apart: green for this one, red when receiving.
    EXPECT_EQ(w->buttonBar()->palette().color(QPalette::Window), QColor(0x00, 0x40, 0x00));
}

TEST_P(EditorWindow, Mode4StartsReceivedAtOnXferWithoutPrint) {
    addLine("00007X0003", 101, 6, "R", "3", "12");
    // The roles are turned round: this site is store 12, and here it is the destination.
    fwrGlobal::gsSourceStore = "3";
    fwrGlobal::gsDestinationStore = "12";
    auto w = open(4, "00007X0003");
    EXPECT_EQ(w->windowTitle(), "RECEIVING Transfer Order");
    EXPECT_EQ(column(w->grid(), 6), QStringList{"6"});
    // The received quantity starts at what was sent, so a complete delivery needs no typing.
    EXPECT_EQ(column(w->grid(), 7), QStringList{"6"});
    EXPECT_FALSE(shown(*w, "cmdPrint"));
    EXPECT_TRUE(shown(*w, "cmdChangeRcvd"));
    EXPECT_FALSE(shown(*w, "cmdAdd"));
    EXPECT_FALSE(w->entryBar()->isVisible()) << "no typed entry while receiving";
    EXPECT_EQ(w->button("cmdAccept")->toolTip(), "Complete Receiving Transfer Order");
    EXPECT_EQ(w->buttonBar()->palette().color(QPalette::Window), QColor(0x80, 0x00, 0x00));
    // Change: 4 of the 6 arrive.
    w->grid()->setCurrentCell(0, 1);
    whenShown<frmQty_Adjust>([](frmQty_Adjust& a) {
        // Box 2 holds the quantity arriving now and box 3 what was received before.
        EXPECT_EQ(a.edit(2)->text(), "6");
        EXPECT_EQ(a.edit(3)->text(), "0");
        a.edit(2)->setText("4");
        QTest::keyClick(&a, Qt::Key_F10);
    });
    QTest::keyClick(w->grid(), Qt::Key_F3);
    EXPECT_EQ(column(w->grid(), 7), QStringList{"4"});
    // 4 of 6 leaves the line partly received, which is status P.
    EXPECT_EQ(fwrTransferLines::gTransferLines[1].Status, "P");
    EXPECT_TRUE(T::mbChanged);
}

TEST_P(EditorWindow, EscNoGivesCanceledOnlyAfterADeletion) {
    {
        // In a block of its own, so that the first window is gone before the next transfer is
        // opened over the same globals.
        auto w = open(1);
        type(*w, "101", "1");
        prompter->queueAnswer(rk_Prompt::Answer::No);
        QTest::keyClick(w->itemBox(), Qt::Key_Escape);
        EXPECT_EQ(prompter->shown.back().text, "Do you want to save Transfer 00001X0012 before exiting?");
        EXPECT_EQ(prompter->shown.back().title, "Save Transfer");
        // The line lost here was never stored, so leaving without saving changes no table and
        // Canceled stays false.
        EXPECT_FALSE(w->Canceled);
        EXPECT_FALSE(w->isVisible());
    }
    {
        addLine("00005X0012", 101, 5, "A");
        addLine("00005X0012", 102, 5, "A");
        auto w = open(2, "00005X0012");
        w->grid()->setCurrentCell(0, 1);
        // This answers the question about deleting; the later answers go to the one about saving.
        prompter->queueAnswer(rk_Prompt::Answer::Yes);
        QTest::keyClick(w->grid(), Qt::Key_F4);
        prompter->queueAnswer(rk_Prompt::Answer::Cancel);
        QTest::keyClick(w->grid(), Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible()) << "Cancel keeps the window";
        prompter->queueAnswer(rk_Prompt::Answer::No);
        QTest::keyClick(w->grid(), Qt::Key_Escape);
        // The deletion had already reached the table, and Canceled tells the caller that leaving
        // without saving did not undo it.
        EXPECT_TRUE(w->Canceled);
        EXPECT_FALSE(w->isVisible());
        // The row keeps its V although the answer was No.
        EXPECT_EQ(lines("00005X0012").at(101).status, "V");
    }
}

// "Issue To" typed and the save started at once, its box still holding the focus: the
// text typed is taken before anything is written, whichever road starts the save (F10,
// Esc answered Yes); a text the box refuses saves nothing and leaves the window open.
TEST_P(EditorWindow, IssueToTypedIsTakenBeforeEverySave) {
    struct Road {
        const char* name;
        Qt::Key key;
    };
    for (const Road& road : {Road{"F10", Qt::Key_F10}, Road{"Esc, Yes", Qt::Key_Escape}}) {
        SCOPED_TRACE(road.name);
        // Each road saves under its own number, so the single row found afterwards can only come
        // from that road.
        const QString id = road.key == Qt::Key_F10 ? QStringLiteral("00007X0012") : QStringLiteral("00008X0012");
        // The round before left the destination at 1, so it is put back to 3 for the typing to
        // make a difference.
        fwrGlobal::gsDestinationStore = QStringLiteral("3");
        auto w = open(1, id);
        type(*w, "101", "5");
        w->storeBox(0)->setFocus();
        w->storeBox(0)->selectAll();
        // Typed over the selected text and not confirmed with Enter, so the box still holds an
        // entry that has not been taken when the save starts.
        QTest::keyClicks(w->storeBox(0), "1");
        // Answers are used up in the order they are queued. Esc asks one question more than F10,
        // and its Yes has to come first.
        if (road.key == Qt::Key_Escape) prompter->queueAnswer(rk_Prompt::Answer::Yes);  // save before exiting
        prompter->queueAnswer(rk_Prompt::Answer::No);                                  // Transfer Now?
        prompter->queueAnswer(rk_Prompt::Answer::No);                                  // the print-out
        QTest::keyClick(w->storeBox(0), road.key);
        EXPECT_FALSE(w->isVisible());
        const auto saved = lines(id);
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved.at(101).to.trimmed(), "1") << "the destination typed is the one saved";
        EXPECT_EQ(fwrGlobal::gsDestinationStore, "1");
    }
    // The sending store typed: refused with its box, nothing saved, the window stays.
    fwrGlobal::gsDestinationStore = QStringLiteral("3");
    auto w = open(1, QStringLiteral("00009X0012"));
    type(*w, "101", "5");
    w->storeBox(0)->setFocus();
    w->storeBox(0)->selectAll();
    QTest::keyClicks(w->storeBox(0), "12");
    QTest::keyClick(w->storeBox(0), Qt::Key_F10);
    EXPECT_EQ(prompter->shown.back().text, T::kSameStore);
    EXPECT_TRUE(w->isVisible());
    // The refused text is replaced by the destination still in force.
    EXPECT_EQ(w->storeBox(0)->text(), "3");
    EXPECT_TRUE(lines(QStringLiteral("00009X0012")).empty());
}

// Tab leaves the grid for the next box or button; the arrows still move in it.
TEST_P(EditorWindow, TabLeavesTheGrid) {
    auto w = open(1);
    // Tab moves the focus only in an active window, so the test waits for that first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get(), 30000));
    type(*w, "101", "1");
    type(*w, "102", "2");
    w->grid()->setFocus();
    // From column 1 there are more cells to the right, so a grid that kept Tab for itself would
    // hold the focus.
    w->grid()->setCurrentCell(0, 1);
    QTest::keyClick(w->grid(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), w->grid()) << "Tab stayed in the grid";
    w->grid()->setFocus();
    // Shift+Tab arrives as a key of its own, Backtab, so it needs its own check.
    QTest::keyClick(w->grid(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), w->grid()) << "Shift+Tab stayed in the grid";
    EXPECT_EQ(w->button(QStringLiteral("cmdChangeRcvd"))->text(), "F3 Change");
}

TEST_P(EditorWindow, IssueToTakesOnlyAnOfferedOtherStore) {
    auto w = open(1);
    // Box 1 is shown for information and cannot be typed in; box 0 takes the destination.
    EXPECT_TRUE(w->storeBox(1)->isReadOnly());
    EXPECT_TRUE(w->poRequestBox()->isReadOnly()) << "a store cannot type the request number";
    w->storeBox(0)->setText("44");
    QTest::keyClick(w->storeBox(0), Qt::Key_Return);
    EXPECT_EQ(prompter->shown.back().text, "Please enter a valid number.");
    // After a refusal the box shows the old destination again, which is still the one in the
    // global.
    EXPECT_EQ(w->storeBox(0)->text(), "3");
    w->storeBox(0)->setText("12");
    QTest::keyClick(w->storeBox(0), Qt::Key_Return);
    EXPECT_EQ(prompter->shown.back().text, T::kSameStore);
    w->storeBox(0)->setText("1");
    QTest::keyClick(w->storeBox(0), Qt::Key_Return);
    EXPECT_EQ(fwrGlobal::gsDestinationStore, "1");
    // Store 1 is the hub, so the transfer no longer runs from store to store.
    EXPECT_FALSE(fwrGlobal::gbStoreToStore);
    w->hide();
    // Set before the second editor is opened, where the request number can then be typed.
    gbHubSite = true;
    auto hub = open(1, "00002X0012");
    EXPECT_FALSE(hub->poRequestBox()->isReadOnly());
}

TEST_P(EditorWindow, SelectCriteria) {
    {
        FrmRanges r;
        r.show();
        EXPECT_EQ(r.windowTitle(), "Select Criteria");
        // Items without stock are included unless the user takes the tick away.
        EXPECT_TRUE(r.zeroQtyBox()->isChecked());
        // An unknown vendor: the message, then the vendor lookup; the user picks ACME there.
        G::gp_SetLookupOpener([] { G::gsLookupResult = "ACME"; });
        // The opener set above stands in for the lookup window: it puts a code into gsLookupResult
        // as if the user had picked it.
        r.vendorBox()->setText("NOPE");
        QTest::keyClick(r.vendorBox(), Qt::Key_F10);
        EXPECT_EQ(prompter->shown.back().text, "Invalid Vendor. Please Select");
        EXPECT_EQ(G::gsLookupVendor, "ACME");
        EXPECT_FALSE(r.Cancel);
        EXPECT_FALSE(r.isVisible()) << "a picked vendor closes the window";
        // The code fills 15 columns before the name begins.
        EXPECT_TRUE(r.vendorBox()->text().startsWith("ACME           Acme Supplies"));
    }
    {
        // With no opener set, the lower-case code has to be accepted without the help of a lookup.
        G::gp_SetLookupOpener({});
        FrmRanges r;
        r.show();
        r.vendorBox()->setText("acme");
        QTest::keyClick(r.vendorBox(), Qt::Key_F10);
        EXPECT_EQ(G::gsLookupVendor, "ACME") << "a known code in lower case";
    }
    {
        FrmRanges r;
        r.show();
        r.vendorBox()->setText("acme");
        QTest::keyClick(r.vendorBox(), Qt::Key_Escape);
        // Esc reports Cancel and also clears the vendor typed, so the next lookup is not narrowed
        // by it.
        EXPECT_TRUE(r.Cancel);
        EXPECT_TRUE(fwrRanges::NoFilter());
        EXPECT_FALSE(fwrRanges::gbLookupSortBySL);
    }
    // F7 Add stops at Esc: no lookup, no line.
    auto w = open(1);
    // F7 opens the criteria modally, so the handler that presses Esc has to be waiting before the
    // key is sent.
    whenShown<FrmRanges>([](FrmRanges& r) { QTest::keyClick(&r, Qt::Key_Escape); });
    QTest::keyClick(w->itemBox(), Qt::Key_F7);
    EXPECT_EQ(T::miLineCount, 0);
}

TEST_P(EditorWindow, AdjustWindowChecks) {
    TransferLine& l = fwrTransferLines::gTransferLineEdit;
    // The adjust window has no line of its own: it reads and writes this global, so the test fills
    // it first and checks it afterwards.
    l = TransferLine{};
    l.SL = "    101 ";
    l.FromStore = "12";
    l.ToStore = "3";
    l.ItemID = "ID    101 ";
    l.Description = "Item     101 ";
    l.QtyOnXfer = 10;
    l.QtyReceived = 4;
    l.Status = "A";
    {
        // The argument chooses the side: 0 adjusts the quantity sent, 1 the quantity received.
        frmQty_Adjust a(0);
        a.show();
        // The heading shows the stock number with its point but without the padding blanks.
        EXPECT_EQ(a.header(2)->text(), "101.");
        a.edit(0)->setText("3");
        QTest::keyClick(&a, Qt::Key_F10);
        EXPECT_TRUE(a.isVisible()) << "3 with 4 received is refused";
        // The refusal appears as a message inside the window, which stays open for another try.
        EXPECT_TRUE(a.message(0)->isVisible());
        a.edit(0)->setText("12");
        QTest::keyClick(&a, Qt::Key_F10);
        EXPECT_FALSE(a.Cancel) << "12 over 8 on hand is taken";
        EXPECT_EQ(l.QtyOnXfer, 12);
    }
    {
        // Put back to A, the status for which the list offers both Active and Sent.
        l.Status = "A";
        frmQty_Adjust a(0);
        a.show();
        EXPECT_EQ(a.statusList()->count(), 2);
        a.statusList()->setCurrentIndex(1);
        // Setting the index from code does not send activated(), which Qt keeps for a choice made
        // by the user, so the test sends it itself.
        emit a.statusList()->activated(1);
        EXPECT_EQ(l.Status, "S");
    }
    l.QtyOnXfer = 10;
    l.QtyReceived = 0;
    for (const auto& [typed, status] : {std::pair{"7", "P"}, {"10", "C"}, {"12", "E"}}) {
        // A new window and status R in each round. The window proposes 10 every time, although
        // QtyReceived still holds the number of the round before, because BaseQty is 0 and the
        // whole 10 are still to come.
        l.Status = "R";
        frmQty_Adjust a(1);
        a.show();
        EXPECT_EQ(a.edit(2)->text(), "10");
        EXPECT_EQ(a.edit(3)->text(), "0");
        a.edit(2)->setText(QLatin1String(typed));
        QTest::keyClick(&a, Qt::Key_F10);
        EXPECT_EQ(l.Status, status) << typed;
        // With nothing received before, the quantity stored is exactly the one typed, even above
        // the 10 sent.
        EXPECT_EQ(l.QtyReceived, QString(typed).toFloat());
    }
}

TEST_P(EditorWindow, ShowQtyListsEveryStoreByNumber) {
    addStore("0005", "Quayside", 0);
    addQty(101, 5, 2.25);
    addQty(101, 1, 3);
    addQty(101, 2, 1);
    addQty(102, 3, 9);
    // The window is given no item: it shows the one in the global inventory record, so that record
    // has to be read before the window is made.
    ASSERT_TRUE(zolDBRK_Inventory::ReadByRecordNum(101));
    FrmShowQty s;
    s.show();
    EXPECT_EQ(s.windowTitle(), "Quantities on Hand ");
    EXPECT_EQ(s.description()->text(), "Item     101");
    // The rows follow the store number and not the order of entry. Store 2 has no Stores row and
    // shows its number alone, and the 9 of item 102 must not appear.
    EXPECT_EQ(column(s.grid(), 0), (QStringList{"1  Head Office", "2", "5  Quayside"}));
    EXPECT_EQ(column(s.grid(), 1), (QStringList{"3", "1", "2.25"}));
    EXPECT_EQ(s.grid()->horizontalHeaderItem(1)->text(), "Qty on Hand");
    QTest::mouseClick(s.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(s.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Engines, EditorWindow, testing::Values(QString("SQLITE"), QString("PSQL")));

}  // namespace

namespace {

using namespace fwrTest;

// Checks the way from the quantity lookup into an editor that is already open, apart from the
// editor's own keys.
class PickedItem : public EditSite {};

TEST_P(PickedItem, QuantityLookupPickJoinsTheOpenTransfer) {
    fwrGlobal::gbMayEditTransfers = true;
    frmTransferItems editor(1, "00001X0012");
    // Opens the transfer the pick is to join; the window need not be shown for its grid to be
    // filled.
    editor.setup_XferItem();
    frmQtyDataLookup form;
    // The lookup is not loaded from a table. Two rows are made by hand, and the current one plays
    // the picked item.
    form.fgrdItems()->setColumnCount(4);
    form.fgrdItems()->setRowCount(2);
    form.fgrdItems()->setCurrentCell(0, 0);
    // The pick travels in these two globals, the stock number as it is shown and the quantity as
    // text with its sign.
    GridSetUpBackOffice::gsPickSL = "    101. ";
    GridSetUpBackOffice::gsPickQty = "-2.5";
    fwrGlobal::TransferSelectedItem(form);
    EXPECT_EQ(form.fgrdItems()->rowCount(), 1) << "the picked row leaves the lookup";
    // The pick took the empty first line and did not add a second one. ASSERT is needed because
    // the next checks read that element.
    ASSERT_EQ(fwrTransferLines::UBound(), 1);
    EXPECT_EQ(fwrTransferLines::gTransferLines[1].InvUID, 101);
    EXPECT_EQ(fwrTransferLines::gTransferLines[1].QtyOnXfer, 2.5f) << "the absolute value";
    EXPECT_EQ(editor.grid()->item(0, 6)->text(), "2.5") << "the editor shows it";
}

INSTANTIATE_TEST_SUITE_P(Engines, PickedItem, testing::Values(QString("SQLITE"), QString("PSQL")));

// The warning sound: nothing to play costs no time.
TEST(NotFoundSound, MissingFileOrDevicePlaysNothingAtOnce) {
    zolTest::TempDir dir;
    QElapsedTimer t;
    // One clock covers both calls, so the limit at the end also holds for the missing file.
    t.start();
    EXPECT_FALSE(fwrSound::gp_PlayAndWait(dir.file("log.wav")));
    // A real wave file: one second of silence, 8 kHz mono 8-bit.
    QFile f(dir.file("log.wav"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // In 8-bit wave data silence is the middle value 0x80, not 0. At 8000 samples a second, 8000
    // bytes last one second.
    QByteArray data(8000, char(0x80));
    QDataStream s(&f);
    // Wave files are little-endian, while QDataStream writes big-endian unless told otherwise.
    s.setByteOrder(QDataStream::LittleEndian);
    // writeRawData adds nothing of its own; streaming a QByteArray with << would put its length in
    // front and break the header.
    s.writeRawData("RIFF", 4);
    // The size counts everything after this field: 4 bytes for "WAVE", 24 for the format chunk and
    // 8 for the data chunk's header make 36, plus the 8000 samples.
    s << quint32(36 + data.size());
    s.writeRawData("WAVEfmt ", 8);
    // The format chunk has 16 bytes: PCM, one channel, 8000 samples a second, 8000 bytes a second,
    // 1 byte per sample frame and 8 bits per sample.
    s << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(8000) << quint16(1) << quint16(8);
    s.writeRawData("data", 4);
    s << quint32(data.size());
    s.writeRawData(data.constData(), data.size());
    // Closed before playing, so that the buffered bytes are in the file when the player opens it.
    f.close();
    // Without a device the time-out is a minute, so a wait that ran to it shows past the
    // guard; with one, the wait ends with the sound or on its time-out, well within it.
    const bool device = !QMediaDevices::audioOutputs().isEmpty();
    const bool played = fwrSound::gp_PlayAndWait(dir.file("log.wav"), device ? 3000 : 60000);
    if (!device) EXPECT_FALSE(played) << "no sound output";
    EXPECT_LT(t.elapsed(), 30000) << "the wait ends";
}

}  // namespace

namespace {

using namespace fwrTest;

// Pictures of the four windows on a small transfer, for a look by eye: written to the
// build's tests folder (transferedit_shots/*.png); run under Xvfb they show the real look.
class WindowPictures : public EditSite {};

TEST_P(WindowPictures, FourWindows) {
    const QString dir = zolTest::binaryDir() + "/tests/transferedit_shots";
    QDir().mkpath(dir);
    fwrGlobal::gbMayEditTransfers = true;
    fwrGlobal::gsXferID = "00001X0012";
    frmTransferItems editor(1, "00001X0012");
    editor.setup_XferItem();
    editor.show();
    // Three lines give the picture a filled grid and a total.
    for (const auto& [code, qty] : {std::pair{"101", "5"}, {"102", "2"}, {"103", "1"}}) {
        QTest::keyClicks(editor.itemBox(), QLatin1String(code));
        QTest::keyClick(editor.itemBox(), Qt::Key_Return);
        editor.qtyBox()->setText(QLatin1String(qty));
        QTest::keyClick(editor.qtyBox(), Qt::Key_Return);
    }
    // Lets the event loop lay out and paint the window before it is grabbed.
    QTest::qWait(100);
    EXPECT_TRUE(editor.grab().save(dir + "/frmTransferItems.png"));
    fwrTransferLines::gTransferLineEdit = fwrTransferLines::gTransferLines[1];
    // Changed in the copy only, so the editor's own line keeps its 5. With 12 the adjust window
    // shows more than the 8 on hand.
    fwrTransferLines::gTransferLineEdit.QtyOnXfer = 12;
    frmQty_Adjust adjust(0, &editor);
    adjust.show();
    QTest::qWait(100);
    EXPECT_TRUE(adjust.grab().save(dir + "/frmQty_Adjust.png"));
    adjust.hide();
    FrmRanges ranges(&editor);
    ranges.show();
    QTest::qWait(100);
    EXPECT_TRUE(ranges.grab().save(dir + "/FrmRanges.png"));
    ranges.hide();
    addStore("0005", "Quayside", 0);
    addQty(101, 1, 3);
    addQty(101, 5, 2.25);
    addQty(101, 12, 8);
    // The quantity window takes its item from the global inventory record, which the addStore and
    // addQty calls do not fill.
    ASSERT_TRUE(zolDBRK_Inventory::ReadByRecordNum(101));
    FrmShowQty qty(&editor);
    qty.show();
    QTest::qWait(100);
    EXPECT_TRUE(qty.grab().save(dir + "/FrmShowQty.png"));
}

// One engine is enough: the file names do not carry the engine, so a second run would write over
// the first one's pictures.
INSTANTIATE_TEST_SUITE_P(Engines, WindowPictures, testing::Values(QString("SQLITE")));

}  // namespace
