// A transfer received at store 3 and then sent again by store 12 ("Send Again") is never
// received twice, with the real programs on each engine: zolFwr on a virtual X display keyed
// from outside with xdotool, zolPell run unattended. Store 12 issues two items to store 3
// (7 and 4), zolPell carries the lines, store 3 receives them (all, or 3 of the 7); store 12
// sends the transfer again and zolPell carries it again. A line received whole stays
// completed and adds nothing; a line received in part waits for the rest only, and
// receiving it adds the 4 not received yet, the clerk told so. Screenshots of the steps
// land in the build's tests folder (zolFwr_resend/*.png). The same holds for a transfer
// to the hub, carried up as a completed transfer. Store 12 cannot delete a transfer it has
// sent again: what store 3 has received of it cannot be told at store 12, so nothing is
// given back twice; the chain's stock of each item (on hand and on the road) is the same
// after every step. Skipped when Xvfb or xdotool is missing, or on PostgreSQL when the run
// has no cluster.
#include "transfer/fwrTransferList.h"
#include "transfer/fwrTransferSave.h"
#include "transfer/zolDBRK_InvtXfer_ops.h"
#include "zolFwrRoadFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace zolFwrRoadTest;

struct ResendCase {
    const char* name;
    int firstA100;  // what store 3 takes in of A100's 7 at the first receipt (all, or 3)
};
const ResendCase kCases[] = {{"FullReceipt", 7}, {"PartReceipt", 3}};

class zolFwrResend : public testing::TestWithParam<std::tuple<QString, ResendCase>>, protected Stores {
protected:
    void SetUp() override { setUpStores(std::get<0>(GetParam()), "zolFwr_resend"); }
    QString shot(const char* step) const {
        return QString("%1-%2-%3").arg(std::get<0>(GetParam()), QLatin1String(std::get<1>(GetParam()).name), step);
    }
};

TEST_P(zolFwrResend, EachQuantityIsReceivedOnceWhateverIsSentAgain) {
    const int firstA100 = std::get<1>(GetParam()).firstA100;
    const bool part = firstA100 < kItems[0].moved;

    // Stock only moves: no step makes or loses any.
    const auto chain = chainStock();
    const auto chainKept = [&](const char* step) { EXPECT_EQ(chainStock(), chain) << "after " << step; };

    // ---- Store 12 issues the transfer; zolPell carries it; store 3 receives it ----
    const QString xferID = issuedAt12(shot("12"));
    ASSERT_FALSE(xferID.isEmpty());
    chainKept("the issue");
    carryTo3();
    ASSERT_FALSE(HasFailure());
    chainKept("the carriage");
    // A part receipt: A100's line (the first, current) adjusted to what arrived.
    receiveAt3(shot("3"), part ? receiveOnly(firstA100, shot("3-adjust")) : nullptr);
    ASSERT_FALSE(HasFailure());
    chainKept("the receipt");
    // A line received short waits for the rest.
    expectLines(lines(s3), xferID, {firstA100, kItems[1].moved}, {part ? "R" : "C", "C"});
    {
        const auto at = stock(s3);
        EXPECT_EQ(at.at(kItems[0].uid), kItems[0].at3 + firstA100);
        EXPECT_EQ(at.at(kItems[1].uid), kItems[1].at3 + kItems[1].moved);
    }

    // ---- Store 12 sends it again: the list's Accept in select mode on the row marked "Send" ----
    s12.open();
    ASSERT_TRUE(fwrTransferList::SendAgain(xferID, "1"));
    s12.close();
    expectLines(lines(s12), xferID, {0, 0}, {"D", "D"});
    chainKept("Send Again");

    // ---- Store 12's list offers Delete of the "D" transfer: refused, nothing given back ----
    s12.open();
    QString why;
    EXPECT_FALSE(zolDBRK_InvtXfer_ops::DeleteTransfer(xferID, &why));
    s12.close();
    EXPECT_EQ(why, zolDBRK_InvtXfer_ops::CannotDeleteText(xferID, "3"));
    expectLines(lines(s12), xferID, {0, 0}, {"D", "D"});
    {
        const auto at12 = stock(s12);
        for (const Item& i : kItems) EXPECT_EQ(at12.at(i.uid), i.at12 - i.moved) << i.itemID << ": nothing given back";
    }
    chainKept("the refused delete");

    carryTo3();
    ASSERT_FALSE(HasFailure());
    chainKept("the second carriage");

    // Store 3 is not offered again what it has received: a line received whole stays
    // completed; one received in part waits for the rest, what came in kept on it.
    const QString pellLog = QString::fromLatin1(zolTest::readAll(s3.data + "/PELLLOG.ZOL"));
    const QString line = "Transfer InvtXfer[" + xferID + "] ";
    EXPECT_TRUE(pellLog.contains(line + "B200 Already Received Here: Not Received Again")) << pellLog.toStdString();
    if (part) {
        EXPECT_TRUE(pellLog.contains(line + "A100 Received Here 3 of 7: Only The Rest Pending Receive")) << pellLog.toStdString();
        expectLines(lines(s3), xferID, {3, kItems[1].moved}, {"R", "C"});
    } else {
        EXPECT_TRUE(pellLog.contains(line + "A100 Already Received Here: Not Received Again")) << pellLog.toStdString();
        expectLines(lines(s3), xferID, {kItems[0].moved, kItems[1].moved}, {"C", "C"});
    }

    if (part) {
        // Receiving the rest: only the 4 not received yet are added, and the clerk is told.
        receiveAt3(shot("3-again"), {}, 1);
        ASSERT_FALSE(HasFailure());
        expectLines(lines(s3), xferID, {kItems[0].moved, kItems[1].moved}, {"C", "C"});
        chainKept("the receipt of the rest");
    }
    const auto at = stock(s3);
    for (const Item& i : kItems) EXPECT_EQ(at.at(i.uid), i.at3 + i.moved) << i.itemID << ": each quantity received once";
    // The receipt rows: A100's 7 (all, or 3 then 4), B200's 4; never a quantity twice.
    const QStringList receipts =
        rows(s3, "SELECT InvUID, CAST(UnitQty AS FLOAT) FROM %HISTORY WHERE Status = 'R' ORDER BY InvUID, UniqueID");
    const QStringList want = part ? QStringList{"21|3", "21|4", "22|4"} : QStringList{"21|7", "22|4"};
    EXPECT_EQ(receipts, want);
    EXPECT_EQ(rows(s3, "SELECT COUNT(*) FROM %XFER WHERE Status = 'R'"), QStringList{"0"}) << "nothing left to receive";
    // Store 12 is as the issue left it.
    const auto at12 = stock(s12);
    for (const Item& i : kItems) EXPECT_EQ(at12.at(i.uid), i.at12 - i.moved) << i.itemID;
}

// The same road to the hub: store 12 issues the two items to the hub, zolPell carries the
// completed transfer up (SXFRSND, then HXFRRCV at the hub), the hub receives 3 of A100's 7
// and all of B200's 4; store 12 sends it again and zolPell carries it again. The hub is not
// offered again what it has received: B200's line stays completed, A100's waits for the 4
// still to come, and receiving it adds only those.
class zolFwrHubResend : public HubRoad {
protected:
    void SetUp() override { setUpRoad("zolFwr_resend", "hub-"); }
};

TEST_P(zolFwrHubResend, TheHubReceivesEachQuantityOnceWhateverTheStoreSendsAgain) {
    constexpr int firstA100 = 3;
    const QString xferID = issuedAt12(shot("12"), 1);
    ASSERT_FALSE(xferID.isEmpty());
    expectLines(lines(s12), xferID, {0, 0}, {"S", "S"}, 1);
    carryToHub();
    ASSERT_FALSE(HasFailure());
    expectLines(lines(hub), xferID, {0, 0}, {"R", "R"}, 1);
    receiveAt(hub, shot("1"), receiveOnly(firstA100, shot("1-adjust")));
    ASSERT_FALSE(HasFailure());
    expectLines(lines(hub), xferID, {firstA100, kItems[1].moved}, {"R", "C"}, 1);

    // Store 12 sends it again; its lines go back to "S" for the upload.
    s12.open();
    ASSERT_TRUE(fwrTransferList::SendAgain(xferID, "1"));
    s12.close();
    expectLines(lines(s12), xferID, {0, 0}, {"S", "S"}, 1);
    // Deleting it now would give back stock the hub has: refused.
    s12.open();
    QString why;
    EXPECT_FALSE(zolDBRK_InvtXfer_ops::DeleteTransfer(xferID, &why));
    s12.close();
    EXPECT_EQ(why, zolDBRK_InvtXfer_ops::CannotDeleteText(xferID, "1"));
    expectLines(lines(s12), xferID, {0, 0}, {"S", "S"}, 1);
    carryToHub();
    ASSERT_FALSE(HasFailure());
    const QString pellLog = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
    const QString line = "Transfer InvtXfer[" + xferID + "] ";
    EXPECT_TRUE(pellLog.contains(line + "B200 Already Received Here: Not Received Again")) << pellLog.toStdString();
    EXPECT_TRUE(pellLog.contains(line + "A100 Received Here 3 of 7: Only The Rest Pending Receive")) << pellLog.toStdString();
    expectLines(lines(hub), xferID, {firstA100, kItems[1].moved}, {"R", "C"}, 1);

    // Receiving the rest adds only the 4 not received yet, the clerk told so.
    receiveAt(hub, shot("1-again"), {}, 1);
    ASSERT_FALSE(HasFailure());
    expectLines(lines(hub), xferID, {kItems[0].moved, kItems[1].moved}, {"C", "C"}, 1);
    const auto at = stock(hub);
    for (const Item& i : kItems) EXPECT_EQ(at.at(i.uid), i.at3 + i.moved) << i.itemID << ": each quantity received once";
    const auto at12 = stock(s12);
    for (const Item& i : kItems) EXPECT_EQ(at12.at(i.uid), i.at12 - i.moved) << i.itemID << ": nothing given back";
    EXPECT_EQ(rows(hub, "SELECT InvUID, CAST(UnitQty AS FLOAT) FROM %HISTORY WHERE Status = 'R' ORDER BY InvUID, UniqueID"),
              (QStringList{"21|3", "21|4", "22|4"}));
    EXPECT_EQ(rows(hub, "SELECT COUNT(*) FROM %XFER WHERE Status = 'R'"), QStringList{"0"}) << "nothing left to receive";
}

INSTANTIATE_TEST_SUITE_P(Engines, zolFwrHubResend, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         [](const testing::TestParamInfo<QString>& info) {
                             return std::string(info.param == "PSQL" ? "PostgreSQL" : "SQLite");
                         });

std::string resendName(const testing::TestParamInfo<std::tuple<QString, ResendCase>>& info) {
    return std::string(std::get<1>(info.param).name) + (std::get<0>(info.param) == "PSQL" ? "PostgreSQL" : "SQLite");
}

INSTANTIATE_TEST_SUITE_P(Engines, zolFwrResend,
                         testing::Combine(testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                                          testing::ValuesIn(kCases)),
                         resendName);

}  // namespace
