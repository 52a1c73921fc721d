// What a clerk keys into the real zolFwr never makes or loses stock, with the real programs:
// zolFwr on a virtual X display keyed from outside with xdotool, zolPell run unattended.
// - "S-Sent" chosen in F6 and the transfer saved with No is not sent: the line stays
//   Active, nothing left store 12, and the hub is offered nothing to receive.
// - At the receiving store the list's Delete of an incoming transfer is refused with a box
//   that says why; the lines still wait to be received.
// - F9 "Print Pick List" in a new transfer brings the editor back when the preview closes,
//   and what was typed is saved by F10.
// Screenshots of the steps land in the build's tests folder (zolFwr_clerkStock/*.png).
// Skipped when Xvfb or xdotool is missing.
#include "transfer/zolDBRK_InvtXfer_ops.h"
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

}  // namespace
