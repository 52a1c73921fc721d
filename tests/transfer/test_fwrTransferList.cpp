// The transfer list's rows and rules on a real database: incoming rows first, one row per
// transfer from its first line, the view store, Send Again's choice and its update, and
// the refusals of Edit, Receive and Delete.
#include "xferFixture.h"

#include "transfer/fwrTransferList.h"

namespace {

using namespace fwrTest;
namespace L = fwrTransferList;

class TransferList : public XferSite {
protected:
    // The list reads the shared transfer table only: the site's role is its company row.
    void openHub() {
        zolDBRK_Common::gCommonRec.StoreNumber = 0;
        gbHubSite = true;
    }
    // The status text keeps its own trailing blank, which is why the expected strings end in one,
    // or have it before "(grey)".
    static QStringList shown(const std::vector<L::Row>& rows) {
        QStringList out;
        for (const auto& r : rows)
            out << QStringLiteral("%1 %2 %3>%4 %5%6")
                       .arg(r.incoming ? "in" : "out", r.xferID.trimmed(), r.fromStore.trimmed(), r.toStore.trimmed(),
                            r.status, r.grey ? "(grey)" : "");
        return out;
    }
};

TEST_P(TransferList, IncomingFirstThenOneRowPerOutgoingTransfer) {
    addLine("00005X0003", 1, 2, "R", "3", "12");
    addLine("00005X0003", 2, 2, "C", "3", "12");
    addLine("00006X0003", 1, 2, "W", "3", "0012");
    addLine("00007X0003", 1, 2, "R", "3", "4");     // to another store
    addLine("00001X0012", 1, 1, "A");
    addLine("00001X0012", 2, 1, "S");               // the row shows the first line's status
    addLine("00002X0012", 1, 1, "C");
    addLine("00003X0012", 1, 1, "X");
    addLine("00004X0007", 1, 1, "T", "7", "12");    // another store's outgoing line
    // Left out are 00007X0003, bound for store 4, the outgoing 00002X0012 and 00003X0012 with
    // status C and X, and 00004X0007, sent by store 7. "0012" still counts as store 12, as the
    // numbers are compared by value.
    const QStringList rows = shown(L::ReadTransfers("12", "12", "0"));
    EXPECT_EQ(rows, (QStringList{"in 00005X0003 3>12 Pending Receive (grey)", "in 00006X0003 3>0012 Waiting for Response ",
                                 "out 00001X0012 12>3 Active "}))
        << rows.join('\n').toStdString();
    EXPECT_EQ(L::ReadTransfers("12", "12", "0").front().date, "12/01/2026");
}

// The first argument picks the view: "-1" is all stores, "1" is store 1 alone. 00003X0001 waits to
// be received at store 1, so it shows only when that store is viewed. 00002X0003 was sent by store
// 3, so it drops out of that view.
TEST_P(TransferList, TheHubsViewStore) {
    openHub();
    addLine("00001X0001", 1, 1, "A", "1", "3");
    addLine("00002X0003", 1, 1, "S", "3", "1");
    addLine("00003X0001", 1, 1, "R", "3", "1");
    EXPECT_EQ(shown(L::ReadTransfers("-1", "0", "0")),
              (QStringList{"out 00001X0001 1>3 Active ", "out 00002X0003 3>1 S - Polling Pending "}))
        << "all stores: no incoming rows, every outgoing one";
    EXPECT_EQ(shown(L::ReadTransfers("1", "0", "0")),
              (QStringList{"in 00003X0001 3>1 Pending Receive (grey)", "out 00001X0001 1>3 Active "}))
        << "store 1 does not mean all stores";
}

TEST_P(TransferList, SendAgainListsRecentCompletedAndWaitingTransfers) {
    // A fixed day, passed in, keeps the 30-day limit independent of the clock.
    const QDate today(2026, 12, 31);
    // Updates rows already stored, so it has to run after addLine.
    auto issued = [&](const char* id, int daysAgo) {
        M::ExecuteSQL(QStringLiteral("UPDATE INVTXFER SET Issued = ? WHERE XferID = ?"),
                      {today.addDays(-daysAgo).toString("yyyyMMdd"), QLatin1String(id)});
    };
    addLine("00001X0012", 1, 1, "C", "12", "3");
    addLine("00002X0012", 1, 1, "C", "12", "3");
    // A completed transfer is listed only when this store sent it, yet the waiting one from store
    // 7 is listed as well.
    addLine("00003X0007", 1, 1, "C", "7", "3");   // sent by another store
    addLine("00004X0007", 1, 1, "W", "7", "0");
    addLine("00005X0012", 1, 1, "C", "12", "0");  // through the hub
    // 30 days back is 20261201 and still listed; 31 days back is 20261130 and dropped.
    issued("00001X0012", 30);
    issued("00002X0012", 31);
    issued("00003X0007", 1);
    issued("00004X0007", 2);
    issued("00005X0012", 0);
    // For a completed transfer the text depends on the route: from 12 to 3 it reads "Direct
    // Transfer", from 12 to the hub, store 0, "Completed".
    EXPECT_EQ(shown(L::ReadOutgoingTransfers(true, "12", "12", "0", today)),
              (QStringList{"out 00001X0012 12>3 Direct Transfer ", "out 00004X0007 7>0 Waiting for Response ",
                           "out 00005X0012 12>0 Completed "}));
}

TEST_P(TransferList, SendAgainSetsOnlyCompletedAndWaitingLines) {
    addLine("00001X0012", 1, 1, "C", "12", "3");
    addLine("00001X0012", 2, 1, "V", "12", "3");
    addLine("00001X0012", 3, 1, "X", "12", "3");
    addLine("00001X0012", 4, 1, "W", "12", "3");
    addLine("00002X0012", 1, 1, "C", "12", "0");
    // The second argument is the hub's number: a line sent again becomes D when neither end is the
    // hub and S when one is.
    EXPECT_TRUE(L::SendAgain("00001X0012", "0"));
    EXPECT_TRUE(L::SendAgain("00002X0012", "0"));
    EXPECT_FALSE(L::SendAgain("00009X0012", "0"));
    auto l = lines("00001X0012");
    EXPECT_EQ(l[1].status + l[1].poll, "DY") << "store to store";
    EXPECT_EQ(l[2].status + l[2].poll, "V");
    EXPECT_EQ(l[3].status + l[3].poll, "X");
    EXPECT_EQ(l[4].status + l[4].poll, "DY");
    EXPECT_EQ(lines("00002X0012")[1].status, "S") << "through the hub";
}

TEST(TransferListRules, Refusals) {
    // Only the status text and the two stores are set, so the refusals below must follow from
    // these and this store's number alone.
    auto row = [](const char* status, const char* from, const char* to) {
        L::Row r;
        r.status = QLatin1String(status);
        r.fromStore = QLatin1String(from);
        r.toStore = QLatin1String(to);
        return r;
    };
    // An empty text means the action is allowed. The edit and out columns come from the same
    // check, its flag telling whether Edit or Transfer out was asked for.
    const struct {
        L::Row r;
        const char *edit, *out, *receive, *del;
        L::DoubleClick dbl;
    } cases[] = {
        {row("Active ", "12", "3"), "", "", "Can't Receive this this item", "", L::DoubleClick::Edit},
        {row("S - Polling Pending ", "12", "3"), "Can't edit this Transfer", "Can't edit this Transfer",
         "Can't edit this Transfer", "This transfer has been flagged for Transfer Out.", L::DoubleClick::Nothing},
        {row("Completed ", "12", "3"), "Can't edit this Transfer", "Can't edit this Transfer", "Can't edit this Transfer",
         "Can't delete this Transfer", L::DoubleClick::Nothing},
        // The letter is the text's first: "Pending Receive" reads as P.
        {row("Pending Receive ", "3", "12"), "Can't Edit this item", "Can't Transfer out this item", "", "",
         L::DoubleClick::Receive},
        {row("Pending Transfer Out ", "3", "0012"), "Can't Edit this item", "Can't Transfer out this item", "", "",
         L::DoubleClick::Receive},
        {row("Pending Receive ", "3", "4"), "", "", "Can't Receive this this item", "", L::DoubleClick::Nothing},
        {row("Direct Transfer ", "12", "3"), "Can't edit this Transfer", "Can't edit this Transfer",
         "Can't Receive this this item", "", L::DoubleClick::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r.status.toStdString());
        EXPECT_EQ(L::EditRefusal(c.r, 12, false), QLatin1String(c.edit));
        EXPECT_EQ(L::EditRefusal(c.r, 12, true), QLatin1String(c.out));
        EXPECT_EQ(L::ReceiveRefusal(c.r, 12), QLatin1String(c.receive));
        EXPECT_EQ(L::DeleteRefusal(c.r), QLatin1String(c.del));
        // A double click does not simply follow the refusals: "Pending Receive" from 3 to 4 has an
        // empty edit refusal, yet at store 12 it opens nothing.
        EXPECT_EQ(L::DoubleClickAction(c.r, 12), c.dbl);
    }
    // The hub is known by its number, never by a name holding "Hub".
    EXPECT_FALSE(L::IsStoreToStore("0", "3", "0"));
    // "0000" is hub 0 by value, and below "0012" is hub 12, so leading zeros must not turn a hub
    // transfer into a store-to-store one.
    EXPECT_FALSE(L::IsStoreToStore("12", "0000", "0"));
    EXPECT_TRUE(L::IsStoreToStore("12", "3", "0"));
    EXPECT_FALSE(L::IsStoreToStore("0012", "3", "12"));
    EXPECT_TRUE(L::IsStoreToStore("12", "3", "")) << "no hub";
    EXPECT_EQ(L::DeleteQuestion("00001X0012"), "Are you sure you want to delete the transfer\rnumber 00001X0012?");
}

// Each TEST_P of the fixture runs once for either engine; Refusals is a plain TEST and runs once,
// as it needs no database.
INSTANTIATE_TEST_SUITE_P(Engines, TransferList, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

}  // namespace
