// What a clerk keys into the real zolFwr never makes or loses stock, with the real programs:
// zolFwr on a virtual X display keyed from outside with xdotool, zolPell run unattended.
// - "S-Sent" chosen in F6 and the transfer saved with No is not sent: the line stays
//   Active, nothing left store 12, and the hub is offered nothing to receive.
// - At the receiving store the list's Delete of an incoming transfer is refused with a box
//   that says why; the lines still wait to be received.
// - F9 "Print Pick List" in a new transfer brings the editor back when the preview closes,
//   and what was typed is saved by F10.
// - The hub, having received store 12's transfer, is offered nothing to send again: the
//   transfer is store 12's, and store 12's completed lines stay completed however the hub's
//   lines stand when zolPell carries them (both engines).
// - F4 in an edit window opened before another station issued the same transfer leaves the
//   issued line as it is and says so; the stock that left is still on the road.
// - "Issue To" typed and F10 pressed at once saves the store typed (Tab reaches the box from
//   the grid).
// Screenshots of the steps land in the build's tests folder (zolFwr_clerkStock/*.png).
// Skipped when Xvfb or xdotool is missing.
#include "common/rk_Prompt.h"
#include "records/pellDBRK_Interface.h"
#include "transfer/fwrGlobal.h"
#include "transfer/fwrTransferLines.h"
#include "transfer/fwrTransferSave.h"
#include "transfer/zolDBRK_InvtXfer_ops.h"
#include "transferedit/fwrTransferItems.h"
#include "zolFwrRoadFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace zolFwrRoadTest;

class zolFwrClerkStock : public testing::Test, protected Stores {
protected:
    void SetUp() override { setUpStores("SQLITE", "zolFwr_clerkStock"); }
    // Store 12's zolFwr started and, in its list, New, the store chosen (`down` presses
    // Down in the destination list: 0 the hub, 1 store 3), A100 x7 typed; the editor's
    // window ("" after a failure).
    QString newWithA100(zolXvfb& x, const QString& shotPrefix, int down) {
        const QString main = startAt(x, s12, shotPrefix);
        if (main.isEmpty()) return {};
        x.key(main, {"alt+n"});
        QStringList keys(down, "Down");
        keys << "F10";
        if (!answer(x, "Select Stores", keys)) return {};
        const QString editor = x.waitForWindow("Polling Transfer");
        EXPECT_FALSE(editor.isEmpty()) << "no transfer editor: " << x.output().toStdString();
        if (editor.isEmpty()) return {};
        x.type(editor, kItems[0].itemID);
        x.key(editor, {"Return"});
        x.type(editor, QString::number(kItems[0].moved));
        x.key(editor, {"Return"});
        return editor;
    }
};

TEST_F(zolFwrClerkStock, SentChosenInTheStatusListAndSavedWithNoIsNotSent) {
    setUpHub("SQLITE");
    ASSERT_FALSE(HasFailure());
    {
        zolXvfb x;
        const QString editor = newWithA100(x, "sent", 0);
        ASSERT_FALSE(editor.isEmpty());
        // F6 on the line: the status list's second entry, "S-Sent".
        x.key(editor, {"F6"});
        const QString adjust = x.waitForWindow("Adjust Transfer Quantity");
        ASSERT_FALSE(adjust.isEmpty()) << "no quantity adjustment: " << x.output().toStdString();
        x.key(adjust, {"Tab", "Down"});
        x.shot("sent-1-status-list", adjust);
        x.key(adjust, {"F10"});
        ASSERT_TRUE(x.waitForNoWindow("Adjust Transfer Quantity"));
        x.shot("sent-2-editor");
        x.key(editor, {"F10"});
        ASSERT_TRUE(answer(x, "Save Order and Transfer", {"n"}, "sent-3-transfer-now"));
        ASSERT_TRUE(answer(x, "Ferrow", {"n"}));
        exitAfter(x, "Polling Transfer", "sent-4-list-after");
    }
    ASSERT_FALSE(HasFailure());
    const QStringList saved = lines(s12);
    ASSERT_EQ(saved.size(), 1);
    const QString xferID = saved[0].section('|', 0, 0);
    EXPECT_EQ(saved[0].toStdString(), QString("%1|12|1|21|7|0|A").arg(xferID).toStdString()) << "not sent: still Active";
    EXPECT_EQ(stock(s12).at(kItems[0].uid), kItems[0].at12) << "nothing left store 12";
    EXPECT_EQ(rows(s12, "SELECT COUNT(*) FROM %HISTORY"), QStringList{"0"}) << "no issue row";

    // zolPell carries what store 12 uploads; the hub has nothing to receive.
    QString out;
    ASSERT_EQ(pell(s12, {"SXFRSND STORE=12", "PELLSSVR FROMSTORE=12 IMPORTPATH=" + hub.data}, out), 0) << out.toStdString();
    ASSERT_EQ(pell(hub, {"HXFRRCV"}, out), 0) << out.toStdString();
    EXPECT_EQ(rows(hub, "SELECT COUNT(*) FROM %XFER WHERE Status = 'R'"), QStringList{"0"})
        << lines(hub).join('\n').toStdString();
    EXPECT_EQ(stock(hub).at(kItems[0].uid), kItems[0].at3);
}

TEST_F(zolFwrClerkStock, TheReceivingStoreCannotDeleteWhatIsOnItsWay) {
    const QString xferID = issuedAt12("delete-12");
    ASSERT_FALSE(xferID.isEmpty());
    carryTo3();
    ASSERT_FALSE(HasFailure());
    expectLines(lines(s3), xferID, {0, 0}, {"R", "R"});
    {
        zolXvfb x;
        const QString main = startAt(x, s3, "delete-3");
        ASSERT_FALSE(main.isEmpty());
        // The list's only row, the incoming transfer, is the current one.
        x.key(main, {"alt+d"});
        const auto [name, id] = x.waitForAnyWindow({"Validation", "Delete Transfer"});
        ASSERT_EQ(name.toStdString(), "Validation") << "Delete asked instead of refusing";
        EXPECT_GT(x.waitForPainted(id), 1);
        x.shot("delete-3-refused", id);
        x.key(id, {"Return"});
        EXPECT_TRUE(x.waitForNoWindow("Validation"));
        x.key(main, {"Escape"});
        EXPECT_EQ(x.finish(), 0) << x.output().toStdString();
    }
    expectLines(lines(s3), xferID, {0, 0}, {"R", "R"});
    // Still receivable: received in full, store 3 has what left store 12.
    receiveAt3("delete-3-receive");
    ASSERT_FALSE(HasFailure());
    const auto at = stock(s3);
    for (const Item& i : kItems) EXPECT_EQ(at.at(i.uid), i.at3 + i.moved) << i.itemID;
}

TEST_F(zolFwrClerkStock, PrintPickListBringsTheEditorBackWithItsLines) {
    {
        zolXvfb x;
        const QString editor = newWithA100(x, "print", 1);
        ASSERT_FALSE(editor.isEmpty());
        x.key(editor, {"F9"});
        const QString preview = x.waitForWindow("Print Preview");
        ASSERT_FALSE(preview.isEmpty()) << "no print preview: " << x.output().toStdString();
        x.shot("print-1-preview");
        x.key(preview, {"Escape"});
        EXPECT_TRUE(x.waitForNoWindow("Print Preview")) << "Esc left the preview open";
        // The editor is there again, with its line, and takes keys.
        const QString back = x.waitForWindow("Polling Transfer", 5000);
        ASSERT_FALSE(back.isEmpty()) << "the editor did not come back after the preview; shown: "
                                     << x.shownWindows().toStdString();
        x.shot("print-2-editor-back");
        x.key(back, {"F10"});
        ASSERT_TRUE(answer(x, "Save Order and Transfer", {"n"}));
        exitAfter(x, "Polling Transfer", "print-3-list-after");
    }
    const QStringList saved = lines(s12);
    ASSERT_EQ(saved.size(), 1) << "nothing was saved";
    EXPECT_TRUE(saved[0].endsWith("|12|3|21|7|0|A")) << saved[0].toStdString();
}

// The hub receives store 12's transfer in its window, then asks to send again with every
// store in view: nothing is offered (the box, then Esc ends the program at once). Even with
// the hub's lines marked to go again, as a request sent again after its issue would be,
// zolPell's carriage leaves store 12's completed lines completed: they are store 12's.
class zolFwrClerkStockAt : public HubRoad {
protected:
    void SetUp() override { setUpRoad("zolFwr_clerkStock", ""); }
};

TEST_P(zolFwrClerkStockAt, TheHubSendsAgainNothingItReceived) {
    const QString xferID = issuedAt12(shot("again-12"), 1);
    ASSERT_FALSE(xferID.isEmpty());
    carryToHub();
    ASSERT_FALSE(HasFailure());
    {
        zolXvfb x;
        const QString main = startAt(x, hub, shot("again-hub"));
        ASSERT_FALSE(main.isEmpty());
        x.key(main, {"alt+r"});
        const QString editor = x.waitForWindow("RECEIVING Transfer Order");
        ASSERT_FALSE(editor.isEmpty()) << "no receiving editor: " << x.output().toStdString();
        x.key(editor, {"F10"});
        ASSERT_TRUE(answer(x, "Ferrow", {"n"}));
        ASSERT_TRUE(x.waitForNoWindow("RECEIVING Transfer Order"));
        const QString list = x.waitForWindow("Transfer");
        ASSERT_FALSE(list.isEmpty());
        // The view store "*All" (the list above the grid, its first entry), then Send Again.
        x.key(list, {"shift+Tab", "Home"});
        x.shot(shot("again-hub-all"));
        x.key(list, {"alt+s"});
        ASSERT_TRUE(answer(x, "Ferrow", {"Return"}, shot("again-hub-none")));
        x.key(list, {"Escape"});
        EXPECT_EQ(x.finish(), 0) << "Esc did not end the program: Send Again offered what the hub received";
    }
    ASSERT_FALSE(HasFailure());
    expectLines(lines(hub), xferID, {kItems[0].moved, kItems[1].moved}, {"C", "C"}, 1);
    hub.open();
    M::ExecuteSQL("UPDATE " + tableOf.at(1).first + " SET Status = 'S', Poll = 'Y'", {});
    hub.close();
    QString out;
    ASSERT_EQ(pell(hub, {"HXFRSND TOSTORE=12", "PELLHSVR TOSTORE=12 IMPORTPATH=" + s12.data}, out), 0) << out.toStdString();
    ASSERT_EQ(pell(s12, {"SXFRRCV"}, out), 0) << out.toStdString();
    expectLines(lines(s12), xferID, {0, 0}, {"C", "C"}, 1);
    const QString log = QString::fromLatin1(zolTest::readAll(s12.data + "/PELLLOG.ZOL"));
    EXPECT_TRUE(log.contains("Transfer InvtXfer[" + xferID + "] A100 Issued Here: Left As It Is")) << log.toStdString();
    // Store 12 cannot take back what the hub has.
    s12.open();
    QString why;
    EXPECT_FALSE(zolDBRK_InvtXfer_ops::DeleteTransfer(xferID, &why));
    s12.close();
    const auto at12 = stock(s12), atHub = stock(hub);
    for (const Item& i : kItems) {
        EXPECT_EQ(at12.at(i.uid), i.at12 - i.moved) << i.itemID;
        EXPECT_EQ(atHub.at(i.uid), i.at3 + i.moved) << i.itemID;
    }
}

// Station 1 has the Active transfer open in Edit; station 2 issues it with Yes (the
// engine's routines at the same store); station 1 presses F4 on its line: the line stays
// issued ("S"), a box names it, and the stock that left is still on the road.
TEST_P(zolFwrClerkStockAt, F4InAStaleEditorLeavesAnIssuedLine) {
    zolXvfb x;
    const QString main = startAt(x, s12, shot("stale"));
    ASSERT_FALSE(main.isEmpty());
    x.key(main, {"F7"});
    ASSERT_TRUE(answer(x, "Select Stores", {"Down", "F10"}));
    const QString editor = x.waitForWindow("Polling Transfer");
    ASSERT_FALSE(editor.isEmpty()) << x.output().toStdString();
    x.type(editor, kItems[0].itemID);
    x.key(editor, {"Return"});
    x.type(editor, QString::number(kItems[0].moved));
    x.key(editor, {"Return", "F10"});
    ASSERT_TRUE(answer(x, "Save Order and Transfer", {"n"}));
    ASSERT_TRUE(answer(x, "Ferrow", {"n"}));
    ASSERT_TRUE(x.waitForNoWindow("Polling Transfer"));
    const QStringList saved = lines(s12);
    ASSERT_EQ(saved.size(), 1);
    const QString xferID = saved[0].section('|', 0, 0);
    // Station 1: F6 Edit on the list's row.
    x.key(main, {"F6"});
    const QString stale = x.waitForWindow("Polling Transfer");
    ASSERT_FALSE(stale.isEmpty()) << "F6 opened no editor: " << x.output().toStdString();
    x.shot(shot("stale-1-open"));
    {
        // Station 2 issues the same transfer.
        auto* prompter = new rk_Prompt::ScriptedPrompter;
        auto before = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
        s12.open();
        gbHubSite = false;
        fwrGlobal::gsHubStoreNumber = "1";
        fwrGlobal::gsXferID = xferID;
        fwrGlobal::gsSourceStore = "12";
        fwrGlobal::gsDestinationStore = "3";
        fwrGlobal::gbStoreToStore = true;
        fwrTransferItems::gp_Open(fwrTransferSave::modeEdit);
        ASSERT_TRUE(fwrTransferItems::LoadTransferLines(xferID, "A"));
        prompter->queueAnswer(rk_Prompt::Answer::Yes);
        fwrTransferSave::Accept(fwrTransferSave::modeEdit, {}, {});
        s12.close();
        fwrTransferLines::reset();
        fwrGlobal::reset();
        rk_Prompt::install(std::move(before));
    }
    const QString issued = lines(s12).at(0);
    ASSERT_TRUE(issued.endsWith("|D")) << "a transfer between two stores, issued: " << issued.toStdString();
    x.key(stale, {"F4"});
    ASSERT_TRUE(answer(x, "Delete Xfer Order Item", {"y"}));
    ASSERT_TRUE(answer(x, "Ferrow", {"Return"}, shot("stale-2-told")));
    // The window still has its line; Esc without saving.
    x.key(stale, {"Escape"});
    ASSERT_TRUE(answer(x, "Save Transfer", {"n"}));
    exitAfter(x, "Polling Transfer", shot("stale-3-list"));
    EXPECT_EQ(lines(s12).at(0).toStdString(), issued.toStdString()) << "the issued line is left as station 2 left it";
    EXPECT_EQ(stock(s12).at(kItems[0].uid), kItems[0].at12 - kItems[0].moved);
    EXPECT_EQ(rows(s12, "SELECT COUNT(*) FROM %HISTORY WHERE Status = 'X'"), QStringList{"1"});
}

// "Issue To" reached with Tab from the grid, store 3 typed over the hub, F10 at once: the
// line is saved to store 3 and the box shows 3.
TEST_P(zolFwrClerkStockAt, IssueToTypedAndF10AtOnceIsSaved) {
    zolXvfb x;
    const QString main = startAt(x, s12, shot("issueto"));
    ASSERT_FALSE(main.isEmpty());
    x.key(main, {"alt+n"});
    ASSERT_TRUE(answer(x, "Select Stores", {"F10"}));  // the hub, the list's first store
    const QString editor = x.waitForWindow("Polling Transfer");
    ASSERT_FALSE(editor.isEmpty()) << x.output().toStdString();
    x.type(editor, kItems[0].itemID);
    x.key(editor, {"Return"});
    x.type(editor, QString::number(kItems[0].moved));
    x.key(editor, {"Return"});
    // From the item box back: the grid, the check box, the request box, "Issue To".
    x.key(editor, {"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "ctrl+a"});
    x.type(editor, "3");
    x.shot(shot("issueto-1-typed"));
    x.key(editor, {"F10"});
    ASSERT_TRUE(answer(x, "Save Order and Transfer", {"n"}));
    ASSERT_TRUE(answer(x, "Ferrow", {"n"}));
    exitAfter(x, "Polling Transfer", shot("issueto-2-list"));
    const QStringList saved = lines(s12);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved[0].endsWith("|12|3|21|7|0|A")) << "the store typed is the one saved: " << saved[0].toStdString();
    EXPECT_EQ(stock(s12).at(kItems[0].uid), kItems[0].at12) << "saved with No: nothing left";
}

INSTANTIATE_TEST_SUITE_P(Engines, zolFwrClerkStockAt, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         [](const testing::TestParamInfo<QString>& info) {
                             return std::string(info.param == "PSQL" ? "PostgreSQL" : "SQLite");
                         });

}  // namespace
