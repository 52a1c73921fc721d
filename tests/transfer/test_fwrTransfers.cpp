// The direct store-to-store transfer on real databases: SQLite with the other store's
// own database file in its folder, PostgreSQL with its tables in this database. Stock,
// history rows, completed lines, the hub's quantity rows and FWRLOG.ZOL; a line whose
// item is missing at the destination changes nothing; a store without a database gets
// none; a second run applies nothing twice.
#include "fwrFixture.h"

#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtQuantity.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "tables/zolDBRK_POHistory.h"
#include "transfer/fwrTransferLines.h"
#include "transfer/fwrTransferList.h"
#include "transfer/fwrTransfers.h"

#include "zolProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

using namespace fwrTest;
namespace I = zolDBRK_Inventory;
namespace T = fwrTransfers;

const char* kXfer = "00001X0012";

// Each test starts from the same stock: store 12 holds 10 of items 101 to 103, store 3 holds 1 of
// each, and three open lines of kXfer move 2, 3 and 4 of them from 12 to 3. The expected figures
// in the tests follow from these numbers, so changing a quantity here changes nearly every
// assertion below.
class FwrTransfers : public FwrStore12 {
protected:
    void SetUp() override {
        FwrStore12::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this override has to
        // check for it before touching the tables.
        if (IsSkipped()) return;
        // Store 3's item and history tables: on PostgreSQL here, on SQLite in store 3's
        // own database in its own folder (made from this one, then taken out of it).
        zolDBRK_Inventory::InitTable(F::fwrDestInventory, data, "3");
        F::registry().Module(F::fwrDestPOHistory)->InitTable(F::fwrDestPOHistory, {data, "3", {}, {}});
        // These rows go in before the file is copied, because on SQLite the copy is where store
        // 3's stock comes from.
        for (int r : {101, 102, 103}) item(F::fwrDestInventory, r, 1);
        if (!isPg()) {
            M::reset();
            QDir(dir.path()).mkpath("store3");
            store3 = dir.file("store3");
            ASSERT_TRUE(QFile::copy(data + "/zol.db", store3 + "/zol.db"));
            ASSERT_TRUE(zolTest::writeAll(data + "/STORES.PTH", ("[STORE]3 [DATAPATH]" + store3 + " \r\n").toUtf8()));
            ASSERT_TRUE(F::OpenAllTables());
            // With the local tables gone, store 3's rows exist only in its own file, so a transfer
            // that wrote to this database instead could not pass unnoticed.
            M::Execute("DROP TABLE invt3");
            M::Execute("DROP TABLE POHistory3");
        }
        // Store 12's stock is added after the copy, so store 3's file holds none of these rows.
        for (int r : {101, 102, 103}) item(F::fwrInventory, r, 10);
        for (int i = 1; i <= 3; ++i) line(100 + i, float(i + 1), i);
        // The negative line count marks the line as skipped. If it were applied, item 101 would
        // end at 3 instead of 8 at store 12.
        line(101, 5, -1);  // not to be applied
        fwrGlobal::gsSourceStore = "12";
        fwrGlobal::gsDestinationStore = "3";
        goUserLogin().setUserID("CLERK7");
        fwrTransferLines::reset();
        fwrTransferLines::gp_ResetLines();
        // Four entries make indexes 1 to 3 valid; the tests read the Transferred flag by line
        // count, and index 0 stands for no line.
        fwrTransferLines::gTransferLines.resize(4);
        // The fixed clock makes the log stamps and the DateReceived values exact, so they can be
        // compared as whole strings.
        T::setClock([] { return QDateTime(QDate(2024, 3, 3), QTime(14, 5)); });
    }
    void TearDown() override {
        // The clock and the hub switches are shared by the whole process and would carry over into
        // the next test.
        T::setClock({});
        gbHubSite = false;
        fwrGlobal::gbUpdateHubQOH = false;
        FwrSite::TearDown();
    }
    // Fills the shared inventory record and inserts it through the given slot, which decides the
    // store. The record is cleared first so that nothing remains from the previous insert. A
    // failed ASSERT here leaves only this helper; the calling test goes on with the failure
    // recorded.
    void item(int slot, qint32 recordNum, float qty) {
        I::ClearRecord();
        auto& r = I::gInventoryRec;
        r.RecordNum = recordNum;
        // The number is padded to seven places, which is why the log expects four spaces before
        // 103.
        r.SL = QString::number(recordNum).rightJustified(7, ' ') + " ";
        r.ItemID = QString("ITEM%1").arg(recordNum);
        r.QtyOnHand = qty;
        r.Cost = 15000;
        ASSERT_TRUE(M::DBOperation(slot, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    void line(qint32 invUID, float qty, int lineCount) {
        zolDBRK_InvtXfer::module().reset();
        auto& x = zolDBRK_InvtXfer::gInvtXferRec;
        x.XferID = kXfer;
        x.FromStore = "0012";
        x.ToStore = "0003";
        x.InvUID = invUID;
        x.ItemID = QString("ITEM%1").arg(invUID);
        x.QtyOnXfer = qty;
        x.Issued = "20240301";
        x.SCode = "CLERK7";
        x.Status = "A";
        x.Poll = "Y";
        x.LineCount = static_cast<qint16>(lineCount);
        ASSERT_TRUE(M::DBOperation(F::fwrInvtXfer, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    // SELECT on this connection: store 3's tables through the schema the engine attached.
    QStringList rows(const QString& sql) {
        QStringList out;
        M::ReadRows(sql, {}, [&](const zolSqlStatement& q) {
            QStringList r;
            // Null and blank columns both come out as empty text, so a completed line with its
            // Poll cleared reads as "1|C||2".
            for (int c = 0; c < q.columnCount(); ++c) r << q.value(c).toString().trimmed();
            out << r.join('|');
            return true;
        });
        return out;
    }
    // On SQLite the name is qualified, as in zolstore3.invt3, and resolves only once store 3's
    // file is attached; on PostgreSQL it is plain invt3.
    QString store3Table(const char* base) const { return (isPg() ? QString() : QString("zolstore3.")) + base + "3"; }
    QStringList quantities(const QString& table) {
        return rows("SELECT RecordNum, QtyOnHand FROM " + table + " ORDER BY RecordNum");
    }
    QByteArray log() const { return zolTest::readAll(T::LogFile()); }
    // The stamp repeats the fixed clock and kXfer, so this fits only log lines written for that
    // transfer.
    static QByteArray logLine(const char* text) { return QByteArray("20240303 14:05 00001X0012 ") + text + "\r\n"; }

    QString store3;
};

// Checks a full run at both ends: 10 less 2, 3 and 4 leaves 8, 7 and 6 at store 12, and 1 plus the
// same amounts gives 3, 4 and 5 at store 3. The history rows carry the quantity as negative at the
// source and positive at the destination.
TEST_P(FwrTransfers, LinesMoveStockWriteHistoryAndComplete) {
    gbHubSite = true;
    fwrGlobal::gbUpdateHubQOH = true;
    for (int r : {101, 102}) {  // the hub's rows of the source store (103 has none)
        zolDBRK_InvtQuantity::module().reset();
        zolDBRK_InvtQuantity::gInvtQuantityRec.InvUID = r;
        zolDBRK_InvtQuantity::gInvtQuantityRec.Store = 12;
        ASSERT_TRUE(M::DBOperation(F::fwrInvtQuantity, opInsert, 0));
    }
    EXPECT_TRUE(T::RunDirectTransfer(kXfer));
    EXPECT_EQ(prompter->texts(), QStringList());
    EXPECT_EQ(quantities("invt12"), (QStringList{"101|8", "102|7", "103|6"}));
    EXPECT_EQ(quantities(store3Table("invt")), (QStringList{"101|3", "102|4", "103|5"}));
    EXPECT_EQ(rows("SELECT PONumber, InvUID, UnitQty, UniqueID, Status, VendorCode, ARCode, SPARE2, DateReceived, "
                   "DateOrdered, SalesCode FROM POHistory12 ORDER BY UniqueID"),
              (QStringList{"00001X12|101|-2|1|X|0012|0003|12 to 3|20240303|20240301|CLERK7",
                           "00001X12|102|-3|2|X|0012|0003|12 to 3|20240303|20240301|CLERK7",
                           "00001X12|103|-4|3|X|0012|0003|12 to 3|20240303|20240301|CLERK7"}));
    EXPECT_EQ(rows("SELECT InvUID, UnitQty, UniqueID FROM " + store3Table("POHistory") + " ORDER BY UniqueID"),
              (QStringList{"101|2|1", "102|3|2", "103|4|3"}));
    // A completed line gets status C, loses its Poll mark and records the full quantity as
    // received, while the skipped line keeps its status, its mark and zero.
    EXPECT_EQ(rows("SELECT LineCount, Status, Poll, QtyReceived FROM INVTXFER ORDER BY LineCount"),
              (QStringList{"-1|A|Y|0", "1|C||2", "2|C||3", "3|C||4"}));
    EXPECT_EQ(rows("SELECT InvUID, Store, Quantity FROM InvtQuantity ORDER BY InvUID"),
              (QStringList{"101|12|8", "102|12|7"})) << "the source's rows take the source item's quantity";
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(fwrTransferLines::gTransferLines[i].Transferred) << i;
    // The whole log is compared, so an extra line fails too. The missing hub row for item 103 is
    // logged but does not count as an error: the run still returns true.
    EXPECT_EQ(log(), logLine("<-- Begin Transfer ------------------------------>") + logLine("By CLERK7") +
                         logLine("STORE=12 S/L=    103.  Not Found In Qty On Hand") +
                         logLine("Transfer Completed - No Errors") +
                         logLine("<-- End Transfer   ------------------------------>"));
    // Run again: completed lines are not applied twice, nor once they are sent again.
    EXPECT_TRUE(T::RunDirectTransfer(kXfer));
    ASSERT_TRUE(fwrTransferList::SendAgain(kXfer, "1"));
    EXPECT_TRUE(T::RunDirectTransfer(kXfer));
    EXPECT_EQ(quantities("invt12"), (QStringList{"101|8", "102|7", "103|6"}));
    EXPECT_EQ(quantities(store3Table("invt")), (QStringList{"101|3", "102|4", "103|5"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM POHistory12"), QStringList{"3"});
}

TEST_P(FwrTransfers, ItemMissingAtTheDestinationLeavesThatLineUntouched) {
    ASSERT_TRUE(T::OpenDestinationTables());  // store 3's tables within reach of this connection
    M::Execute("DELETE FROM " + store3Table("invt") + " WHERE RecordNum = 102");
    EXPECT_FALSE(T::RunDirectTransfer(kXfer));
    EXPECT_EQ(quantities("invt12"), (QStringList{"101|8", "102|10", "103|6"}));
    EXPECT_EQ(quantities(store3Table("invt")), (QStringList{"101|3", "103|5"}));
    EXPECT_EQ(rows("SELECT InvUID FROM POHistory12 ORDER BY UniqueID"), (QStringList{"101", "103"}));
    EXPECT_EQ(rows("SELECT LineCount, Status FROM INVTXFER ORDER BY LineCount"),
              (QStringList{"-1|A", "1|C", "2|A", "3|C"}));
    EXPECT_EQ(prompter->texts(), (QStringList{"Error: Item ITEM102 not found in Inventory.\r\nItem not Added",
                                              "Ferrow Failed\r\rUnable To Update Transfer, Destination"}));
    EXPECT_FALSE(log().contains("Completed"));
    EXPECT_FALSE(fwrTransferLines::gTransferLines[2].Transferred);
    EXPECT_TRUE(fwrTransferLines::gTransferLines[3].Transferred);
}

TEST_P(FwrTransfers, AStoreWithoutADatabaseGetsNoneAndNothingMoves) {
    fwrGlobal::gsDestinationStore = "5";
    QDir(dir.path()).mkpath("store5");
    // Writing the file anew replaces the entry for store 3, so store 5 is the one store listed.
    // Its folder exists but holds no database.
    if (!isPg())
        ASSERT_TRUE(zolTest::writeAll(data + "/STORES.PTH", ("[STORE]5 [DATAPATH]" + dir.file("store5") + " \r\n").toUtf8()));
    EXPECT_FALSE(T::RunDirectTransfer(kXfer));
    // SQLite by default creates a missing file when it is opened, so a plain attempt to open store
    // 5 would leave an empty database behind.
    EXPECT_FALSE(QFile::exists(dir.file("store5") + "/zol.db"));
    EXPECT_FALSE(tables().contains("invt5"));
    EXPECT_FALSE(tables().contains("pohistory5"));
    EXPECT_EQ(quantities("invt12"), (QStringList{"101|10", "102|10", "103|10"}));
    EXPECT_EQ(log(), logLine("<-- Begin Transfer ------------------------------>") + logLine("By CLERK7") +
                         logLine("STORE=5 Unable To Open Table at Store Site") +
                         logLine("<-- End Transfer   ------------------------------>"));
}

// The two stores are compared by number, not by text: "12" and "0012" are the same store, and the
// run is refused before any stock or history changes.
TEST_P(FwrTransfers, OneStoreOnBothSidesIsRefused) {
    fwrGlobal::gsDestinationStore = "0012";
    EXPECT_FALSE(T::RunDirectTransfer(kXfer));
    EXPECT_EQ(quantities("invt12"), (QStringList{"101|10", "102|10", "103|10"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM POHistory12"), QStringList{"0"});
    EXPECT_EQ(prompter->texts(), QStringList{"Ferrow Failed\r\rUnable To Update Transfer"});
}

// Having no line to apply is not a failure; the run returns true and logs its completion.
TEST_P(FwrTransfers, LinesAllSkippedStillCompleteTheRun) {
    M::Execute("UPDATE INVTXFER SET LineCount = -1");
    EXPECT_TRUE(T::RunDirectTransfer(kXfer));
    EXPECT_EQ(quantities("invt12"), (QStringList{"101|10", "102|10", "103|10"}));
    EXPECT_TRUE(log().contains(logLine("Transfer Completed - No Errors")));
}

TEST_P(FwrTransfers, SingleItemServicesOfThisStore) {
    M::Execute("UPDATE invt12 SET AvgCost = 2 WHERE RecordNum = 101");
    // Costs and prices are passed in ten-thousandths, so 30000 is stored as 3 and 55000 as 5.5.
    // Stock goes from 10 to 5, and the expected average equals (10 x 2 + 5 x 3) / 15 = 2.3333,
    // with the five weighted as a positive amount.
    EXPECT_TRUE(T::UpdateInventoryQty(101, -5, 30000, 55000));
    EXPECT_EQ(rows("SELECT QtyOnHand, AvgCost, Cost, Price, Poll FROM invt12 WHERE RecordNum = 101"),
              QStringList{"5|2.3333|3|5.5|Y"});
    // With nothing on hand and nothing added there is no quantity to divide by, so the old average
    // must stay.
    M::Execute("UPDATE invt12 SET QtyOnHand = 0, AvgCost = 1.25 WHERE RecordNum = 102");
    EXPECT_TRUE(T::UpdateInventoryQty(102, 0, 30000, 55000));
    EXPECT_EQ(rows("SELECT AvgCost FROM invt12 WHERE RecordNum = 102"), QStringList{"1.25"}) << "nothing to average";
    EXPECT_FALSE(T::UpdateInventoryQty(999, 1, 0, 0));
    EXPECT_EQ(prompter->shown.back().title, "Error getting record");
    // A quantity of zero is refused and writes no history row.
    EXPECT_FALSE(T::AddPOHistoryRow(101, 0, 10000, "00001X12", "V", "R", "20240301"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM POHistory12"), QStringList{"0"});
    EXPECT_TRUE(T::AddPOHistoryRow(101, 2, 10000, "00001X12", "V", "R", "20240301"));
    EXPECT_TRUE(T::AddPOHistoryRow(102, 1, 10000, "00001X12", "V", "R", "20240301"));
    // UniqueID counts up from 1 within the store's table, and DateReceived comes from the clock
    // rather than from the date passed in.
    EXPECT_EQ(rows("SELECT InvUID, UniqueID, Status, DateReceived FROM POHistory12 ORDER BY UniqueID"),
              (QStringList{"101|1|R|20240303", "102|2|R|20240303"}));
    // The store part loses its leading zeros and the trailing blank is dropped, giving the PO
    // number the history rows carry.
    EXPECT_EQ(zolDBRK_InvtXfer::TransferPO("00001X0012 "), "00001X12");
}

TEST_P(FwrTransfers, AKilledRunLeavesEachLineAtBothStoresOrNeitherAndTheNextRunAppliesTheRest) {
    const char* kBig = "00002X0012";
    const int kLines = 1000;
    // One transaction around the thousand inserts avoids a separate commit for each.
    ASSERT_TRUE(M::BeginTrans());
    for (int i = 1; i <= kLines; ++i) {
        zolDBRK_InvtXfer::module().reset();
        auto& x = zolDBRK_InvtXfer::gInvtXferRec;
        x.XferID = kBig;
        x.FromStore = "0012";
        x.ToStore = "0003";
        // The lines rotate over the three items: 333 for item 101, 334 for 102 and 333 for 103.
        // Stock at store 12 therefore goes below zero, with item 101 ending at 10 - 333 = -323.
        x.InvUID = 101 + i % 3;
        x.ItemID = QString("ITEM%1").arg(x.InvUID);
        x.QtyOnXfer = 1;
        x.Status = "A";
        x.Poll = "Y";
        x.LineCount = static_cast<qint16>(i);
        ASSERT_TRUE(M::DBOperation(F::fwrInvtXfer, opInsert, 0));
    }
    ASSERT_TRUE(M::EndTrans());
    const QString dbName = rk_Registry::GetSetting(rk_Registry::kZolSettings, "DATABASE", "DBName");
    // Each line applied at both stores or at neither: the lines completed, the history
    // rows at each store and the stock moved all tell the same number, item by item.
    auto check = [&](const char* when) -> int {
        const QStringList done = rows("SELECT InvUID, COUNT(*) FROM INVTXFER WHERE XferID = '00002X0012' AND "
                                      "Status = 'C' GROUP BY InvUID ORDER BY InvUID");
        int total = 0;
        QStringList moved12, moved3;
        for (int r : {101, 102, 103}) {
            // An item without completed lines is absent from the grouped result and keeps zero.
            int n = 0;
            for (const QString& d : done)
                if (d.startsWith(QString::number(r) + "|")) n = d.section('|', 1).toInt();
            total += n;
            moved12 << QString("%1|%2").arg(r).arg(10 - n);
            moved3 << QString("%1|%2").arg(r).arg(1 + n);
        }
        EXPECT_EQ(quantities("invt12"), moved12) << when;
        EXPECT_EQ(quantities(store3Table("invt")), moved3) << when;
        EXPECT_EQ(rows("SELECT COUNT(*) FROM POHistory12"), QStringList{QString::number(total)}) << when;
        EXPECT_EQ(rows("SELECT COUNT(*) FROM " + store3Table("POHistory")), QStringList{QString::number(total)}) << when;
        return total;
    };
    int applied = 0;
    // Killed by progress, never by a clock: as soon as the child has completed that many
    // lines more than were complete before it started (counted over this process's own
    // connection), so a fast machine cannot finish the transfer before the kill.
    auto completed = [&] {
        const QStringList n = rows("SELECT COUNT(*) FROM INVTXFER WHERE XferID = '00002X0012' AND Status = 'C'");
        return n.isEmpty() ? 0 : n.front().toInt();
    };
    // The thresholds add up to 551 of the 1000 lines, which leaves work for each child and for the
    // final run.
    for (int more : {1, 150, 400}) {
        QProcessEnvironment env;
        env.insert("ZOL_FWRXFER_CHILD_DIR", dir.path());
        env.insert("ZOL_FWRXFER_ENGINE", GetParam());
        env.insert("ZOL_FWRXFER_DB", dbName);
        // Counted anew each round, since the children before this one have already completed some
        // lines.
        const int before = completed();
        QString out;
        const zolTest::KillOutcome outcome = zolTest::killProgramWhen(
            QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=FwrTransfersChild.RunsTheBigTransfer")},
            env, [&] { return completed() >= before + more; }, out);
        // A child that ended by itself would prove nothing about an interrupted run, so any other
        // outcome stops the test.
        ASSERT_EQ(outcome, zolTest::KillOutcome::Killed) << out.toStdString();
        EXPECT_FALSE(out.contains("ZOL-CHILD-DONE")) << out.toStdString();
        M::reset();
        ASSERT_TRUE(F::OpenAllTables());
        fwrGlobal::gsSourceStore = "12";  // the start-up took this store for both
        fwrGlobal::gsDestinationStore = "3";
        // The check reads store 3's tables, which on SQLite are out of reach after the reopening
        // until they are attached again.
        ASSERT_TRUE(T::OpenDestinationTables());
        const int now = check("after a kill");
        // Lines completed before an earlier kill must stay completed.
        EXPECT_GE(now, applied);
        applied = now;
    }
    EXPECT_TRUE(T::RunDirectTransfer(kBig));
    ASSERT_TRUE(T::OpenDestinationTables());
    // Exactly 1000 lines with matching stock and history means that no line was lost or applied
    // twice across the three kills and the last run.
    EXPECT_EQ(check("after the next run"), kLines);
}

INSTANTIATE_TEST_SUITE_P(Engines, FwrTransfers, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

// The child of the kill test: runs the big transfer in the parent's site. Skipped unless
// the parent started it.
TEST(FwrTransfersChild, RunsTheBigTransfer) {
    const QString base = qEnvironmentVariable("ZOL_FWRXFER_CHILD_DIR");
    if (base.isEmpty()) GTEST_SKIP() << "run by the kill test only";
    const QString engine = qEnvironmentVariable("ZOL_FWRXFER_ENGINE");
    zolTest::freshSettings();
    // The settings have to be in place before the tables are opened, because they lead this
    // process to the parent's folders and database.
    Site::set("PATHS", "ProgramFolder", base + "/prog");
    Site::set("DATABASE", "DATAPATH", base + "/data");
    Site::set("DATABASE", "STATION", "2");
    zolEngineTest::configureDatabase(engine, base + "/data", "zolfwr", qEnvironmentVariable("ZOL_FWRXFER_DB"));
    M::reset();
    resetGoDataPath();
    goDataPath().setDataPath(base + "/data");
    // Prompts go to a scripted prompter, so no message can leave the child waiting for a person.
    rk_Prompt::install(std::make_unique<rk_Prompt::ScriptedPrompter>());
    F::gp_RegisterAll();
    ASSERT_TRUE(F::OpenAllTables());
    // Set after the tables are opened, since the start-up assigns this store to both sides.
    fwrGlobal::gsSourceStore = "12";
    fwrGlobal::gsDestinationStore = "3";
    std::printf("ZOL-CHILD-RUNNING\n");
    std::fflush(stdout);
    T::RunDirectTransfer("00002X0012");
    std::printf("ZOL-CHILD-DONE\n");
    // Flushed at once, because text still in the buffer is lost when the process is killed; the
    // parent takes this marker as proof that the run reached its end.
    std::fflush(stdout);
}

}  // namespace
