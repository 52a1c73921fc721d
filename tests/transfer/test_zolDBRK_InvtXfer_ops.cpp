// Transfer numbers, status texts, a transfer's overall status and the deletion of a
// transfer, on a real database: the counter in ZOL.INI stepped past numbers in use and
// shared by two processes, the stock a deletion gives back, and XferLog.log.
#include "xferFixture.h"

#include "common/clsINI_Services.h"
#include "transfer/zolDBRK_InvtXfer_ops.h"
#include "zolProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <cstdio>

namespace {

using namespace fwrTest;
namespace X = zolDBRK_InvtXfer_ops;

class XferOps : public XferSite {
protected:
    void TearDown() override {
        X::setClockForTests({});
        gp_ResetINI_Services();
        XferSite::TearDown();
    }
    QString ini() const { return data + QStringLiteral("/ZOL.INI"); }
    QString counter() {
        gp_ResetINI_Services();
        goINI_Services().File_Name(ini());
        return goINI_Services().GetValue(X::kIniSection, X::kIniKey, QStringLiteral("(none)"));
    }
    void setCounter(const QString& v) {
        goINI_Services().File_Name(ini());
        ASSERT_TRUE(goINI_Services().WriteData(X::kIniSection, X::kIniKey, v));
    }
};

TEST_P(XferOps, NumbersStepPastTheCounterAndNumbersInUse) {
    const struct {
        const char* stored;  // nullptr: no key
        std::vector<const char*> inUse;
        const char* counter;
    } cases[] = {
        {nullptr, {}, "00001"},
        {"7", {}, "00008"},
        {"99998", {}, "99999"},
        {"99999", {"00001X0012", "00002X0012"}, "00003"},
        {"4", {"00005X0012", "00006X0003"}, "00006"},  // another store's number is not ours
        {"12.5", {}, "00013"},                         // rounded half to even, then stepped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no key");
        M::ExecuteSQL(QStringLiteral("DELETE FROM INVTXFER"));
        QFile::remove(ini());
        if (c.stored) setCounter(QLatin1String(c.stored));
        for (const char* id : c.inUse) addLine(QLatin1String(id), 1, 1, "A");
        QString failure;
        EXPECT_EQ(X::NextTransferNumber(F::fwrInvtXfer, &failure), QLatin1String(c.counter));
        EXPECT_EQ(failure, QString());
        EXPECT_EQ(zolDBRK_InvtXfer::gInvtXferRec.XferID, QLatin1String(c.counter) + QStringLiteral("X0012"));
        EXPECT_EQ(X::MakeXferID(QLatin1String(c.counter)), QLatin1String(c.counter) + QStringLiteral("X0012"));
        EXPECT_EQ(counter(), QLatin1String(c.counter)) << "written back";
    }
}

TEST_P(XferOps, AnIniThatCannotBeWrittenHandsOutNoNumber) {
    ASSERT_TRUE(QDir(data).mkdir(QStringLiteral("ZOL.INI")));  // a folder where the file should be
    QString failure;
    EXPECT_EQ(X::NextTransferNumber(F::fwrInvtXfer, &failure), QString());
    EXPECT_EQ(failure, X::kNumberNotSaved);
}

TEST_P(XferOps, XferIDsAndPONumbers) {
    const struct {
        const char* text;
        const char* id;
    } cases[] = {
        {"1", "00001X0012"},    {"00077", "00077X0012"},  {"123456", "00001X0012"},
        {"00003X0005", "00003X0005"},  // ten characters: as it is
    };
    for (const auto& c : cases) EXPECT_EQ(X::MakeXferID(QLatin1String(c.text)), QLatin1String(c.id)) << c.text;
    EXPECT_EQ(zolDBRK_InvtXfer::TransferPO(QStringLiteral("00001X0012")), QStringLiteral("00001X12"));
    EXPECT_EQ(zolDBRK_InvtXfer::TransferPO(QStringLiteral("00012X0003")), QStringLiteral("00012X03"));
    zolDBRK_Common::gCommonRec.StoreNumber = 0;
    EXPECT_EQ(X::MakeXferID(QStringLiteral("1")), QStringLiteral("00001X000")) << "the hub's numbers have 9 characters";
}

TEST_P(XferOps, StatusTexts) {
    const struct {
        const char* letter;
        bool hub;
        const char* to;
        const char* text;
    } cases[] = {
        {"A", false, "3", "Active"},
        {"S", false, "3", "S - Polling Pending"},
        {"S", false, "12", "S - Polling Pending"},
        {"S", true, "12", "Sent (Transfer Request)"},
        {"S", true, "3", "S - Polling Pending"},
        {"T", false, "12", "Pending Transfer Out"},
        {"T", true, "12", "Sent (Transfer Request)"},
        {"D", false, "3", "Direct Transfer"},
        {"R", false, "3", "Pending Receive"},
        {"C", false, "3", "Completed"},
        {"E", false, "3", "Exception"},
        {"P", false, "3", "Pending"},
        {"W", false, "3", "Waiting for Response"},
        {"V", false, "3", ""},
        {"X", false, "3", ""},
        {"s", false, "3", ""},
        {"", false, "3", ""},
    };
    for (const auto& c : cases) {
        gbHubSite = c.hub;
        zolDBRK_InvtXfer::gInvtXferRec.ToStore = QLatin1String(c.to);
        EXPECT_EQ(X::gfs_StatusText(QLatin1String(c.letter)), QLatin1String(c.text)) << c.letter << " hub " << c.hub;
    }
    gbHubSite = false;
}

TEST_P(XferOps, OverallStatusIsTheFirstOfTSARCVP) {
    addLine("00001X0012", 1, 1, "C");
    addLine("00001X0012", 2, 1, "A");
    addLine("00002X0012", 1, 1, "D");
    addLine("00002X0012", 2, 1, "W");
    addLine("00003X0012", 1, 1, "R");
    addLine("00003X0012", 2, 1, "T");
    EXPECT_EQ(X::gfs_OverallStatus("00001X0012"), "A");
    EXPECT_EQ(X::gfs_OverallStatus("00002X0012"), "E");
    EXPECT_EQ(X::gfs_OverallStatus("00003X0012"), "T");
    EXPECT_EQ(X::gfs_OverallStatus("00009X0012"), "E") << "no lines";
}

TEST_P(XferOps, DeletingIssuedLinesGivesTheirStockBackAndLogsThem) {
    X::setClockForTests(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));
    addItem(1, "00000010", 10);
    addItem(2, "00000020", 8);
    addItem(3, "00000030", 0);
    // Issued: 4 of item 1, 2.5 (2 off the stock) of item 2, 5 then 2 more of item 3.
    addLine("00001X0012", 1, 4, "S");
    addLine("00001X0012", 2, 2.5f, "S");
    addLine("00001X0012", 3, 7, "S");
    addHistory("00001X12", 1, -4, "X");
    addHistory("00001X12", 2, -2.5f, "X");
    addHistory("00001X12", 3, -5, "X");
    addHistory("00001X12", 3, -2, "X");
    addHistory("00001X12", 1, 3, "R");    // not an issue row: stays
    addHistory("00002X12", 1, -9, "X");   // another transfer's: stays
    addLine("00002X0012", 1, 9, "S");

    EXPECT_TRUE(X::DeleteTransfer("00001X0012"));
    EXPECT_DOUBLE_EQ(qty(1), 14);
    EXPECT_DOUBLE_EQ(qty(2), 10);
    EXPECT_DOUBLE_EQ(qty(3), 7);
    for (const auto& [uid, l] : lines("00001X0012")) EXPECT_EQ(l.status, "X") << uid;
    EXPECT_EQ(lines("00002X0012").at(1).status, "S");
    const auto h = history();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].status, "R");
    EXPECT_EQ(h[1].po, "00002X12");
    EXPECT_EQ(zolTest::readAll(data + "/XferLog.log"),
              QByteArray("12/17/26\t00001X0012\t00000010\tCLERK1\tDeleted\r\n"
                         "12/17/26\t00001X0012\t00000020\tCLERK1\tDeleted\r\n"
                         "12/17/26\t00001X0012\t00000030\tCLERK1\tDeleted\r\n"));

    // A second delete finds only "X" lines: nothing is given back twice, nothing logged.
    EXPECT_FALSE(X::DeleteTransfer("00001X0012"));
    EXPECT_DOUBLE_EQ(qty(1), 14);
    EXPECT_EQ(zolTest::readAll(data + "/XferLog.log").count('\n'), 3);
}

TEST_P(XferOps, DeletingATransferNeverIssuedOrAddressedHereChangesNoStock) {
    X::setClockForTests(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
    addItem(1, "00000010", 10);
    addLine("00004X0012", 1, 4, "A");             // saved with No: never issued
    addLine("00006X0012", 77, 2, "A");            // its item is gone
    EXPECT_TRUE(X::DeleteTransfer("00004X0012"));
    EXPECT_TRUE(X::DeleteTransfer("00006X0012"));
    EXPECT_DOUBLE_EQ(qty(1), 10);
    EXPECT_EQ(lines("00006X0012").at(77).status, "X");
    EXPECT_EQ(zolTest::readAll(data + "/XferLog.log"),
              QByteArray("01/05/26\t00004X0012\t00000010\tCLERK1\tDeleted\r\n"
                         "01/05/26\t00006X0012\t\tCLERK1\tDeleted\r\n"));
    EXPECT_FALSE(X::DeleteTransfer("00099X0012")) << "no such transfer";
}

// What came here from another store left that store's stock: it is received (at 0 while
// nothing has arrived), never deleted here, whatever its item; a request this store saved
// and nobody issued yet ("A", "T") is deleted as any.
TEST_P(XferOps, TheReceivingStoreCannotDeleteWhatCameFromAnotherStore) {
    addItem(1, "00000010", 10);
    const struct {
        const char* id;
        qint32 uid;
        const char* status;
        bool deleted;
    } cases[] = {{"00005X0003", 1, "R", false}, {"00006X0003", 77, "R", false}, {"00007X0003", 1, "C", false},
                 {"00008X0012", 1, "A", true},  {"00009X0012", 1, "T", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        addLine(QLatin1String(c.id), c.uid, 6, QLatin1String(c.status), "3", "12");
        const QString refusal = c.deleted ? QString() : X::CannotDeleteIncomingText(QLatin1String(c.id), "3");
        EXPECT_EQ(X::DeleteRefusal(QLatin1String(c.id)), refusal);
        QString why;
        EXPECT_EQ(X::DeleteTransfer(QLatin1String(c.id), &why), c.deleted);
        EXPECT_EQ(why, refusal);
        EXPECT_EQ(lines(QLatin1String(c.id)).at(c.uid).status, c.deleted ? "X" : c.status);
        EXPECT_DOUBLE_EQ(qty(1), 10);
    }
    EXPECT_EQ(X::CannotDeleteIncomingText(QStringLiteral("00005X0003 "), QStringLiteral("   3")),
              "Can't delete this Transfer.\r\nTransfer 00005X0003 comes from Store 3, which has already given up its "
              "stock for it. Receive what has arrived (0 for what has not arrived yet): the rest stays to be received "
              "here.");
}

// A delete gives back only stock that left this store and that nobody can have received:
// a line carried to the receiving store (completed here, or sent again since) is given back
// nothing, and the transfer is refused whole, unless the receiving store's receipt rows,
// held here as a hub holds them (by the store's number, or under the name the hub's import
// of the store's PO history gives it, the four digits of its packages), show the line
// arrived whole. Each transfer also has a line of item 2 issued and never carried, given
// back only when the transfer is deleted.
TEST_P(XferOps, DeletingGivesBackOnlyStockNobodyCanHaveReceived) {
    X::setClockForTests(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));
    int n = 0;
    for (const char* held : {"3", "0003"}) {
        SCOPED_TRACE(std::string("store 3's PO history held as POHistory") + held);
        // Store 3's POHistory, as a hub holds it; store 4's is not held here.
        F::registry().Module(F::fwrDestPOHistory)->InitTable(F::fwrDestPOHistory, {data, held, {}, {}});
        ASSERT_TRUE(M::OpenTable(F::fwrDestPOHistory));
        const struct {
            const char* name;
            const char* status;
            bool sentBefore;      // Send Again has marked the line
            const char* to;       // "3": receipts held here; "4": not
            float issued;         // what the issue rows took (0: never issued)
            float receivedThere;  // the receipt rows at store 3
            bool deleted;
            float back;           // given back to item 1
        } cases[] = {
            {"issued, not carried yet", "D", false, "4", 4, 0, true, 4},
            {"never issued", "A", false, "4", 0, 0, true, 0},
            {"carried, completed here", "C", false, "4", 4, 0, false, 0},
            {"sent again, receipts not held here", "D", true, "4", 4, 0, false, 0},
            {"sent again to the hub", "S", true, "4", 4, 0, false, 0},
            {"sent again, received whole", "D", true, "3", 4, 4, true, 0},
            {"sent again, received in part", "D", true, "3", 4, 3, false, 0},
            {"sent again, nothing received yet", "D", true, "3", 4, 0, false, 0},
            {"received in part, never carried", "D", false, "3", 4, 1, false, 0},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const QString id = QStringLiteral("%1X0012").arg(++n, 5, 10, QLatin1Char('0'));
            const QString po = zolDBRK_InvtXfer::TransferPO(id);
            M::ExecuteSQL(QStringLiteral("DELETE FROM invt12"));
            addItem(1, "00000010", 10);
            addItem(2, "00000020", 10);
            addLine(id, 1, 4, c.status, "12", c.to);
            addLine(id, 2, 2, "D", "12", c.to);
            if (c.sentBefore)
                M::ExecuteSQL(QStringLiteral("UPDATE INVTXFER SET Spare3 = ? WHERE XferID = ? AND InvUID = 1"),
                              {QLatin1String(zolDBRK_InvtXfer::kSentBefore), id});
            if (c.issued != 0) addHistory(po, 1, -c.issued, "X");
            addHistory(po, 2, -2, "X");
            if (c.receivedThere != 0) {
                zolDBRK_POHistory::module().reset();
                auto& h = zolDBRK_POHistory::gPOHistoryRec;
                h.PONumber = po;
                h.InvUID = 1;
                h.UnitQty = c.receivedThere;
                h.Status = QStringLiteral("R");
                h.ARCode = id;
                h.UniqueID = ++historyCount;
                ASSERT_TRUE(M::DBOperation(F::fwrDestPOHistory, opInsert, 0)) << M::gsDBMessage.toStdString();
            }
            const size_t issueRows = history().size();

            const QString refusal = c.deleted ? QString() : X::CannotDeleteText(id, c.to);
            EXPECT_EQ(X::DeleteRefusal(id), refusal);
            QString why = QStringLiteral("(not set)");
            EXPECT_EQ(X::DeleteTransfer(id, &why), c.deleted);
            EXPECT_EQ(why, refusal);
            EXPECT_DOUBLE_EQ(qty(1), 10 + c.back);
            EXPECT_DOUBLE_EQ(qty(2), c.deleted ? 12 : 10) << "a transfer is deleted whole or not at all";
            const auto l = lines(id);
            EXPECT_EQ(l.at(1).status, c.deleted ? "X" : c.status);
            EXPECT_EQ(l.at(2).status, c.deleted ? "X" : "D");
            // The issue rows of what was given back go; those of stock that stays gone stay.
            EXPECT_EQ(history().size(), issueRows - (c.deleted ? 1 + (c.back != 0) : 0));
        }
        M::CloseTable(F::fwrDestPOHistory);
    }
    EXPECT_EQ(X::CannotDeleteText(QStringLiteral("00004X0012 "), QStringLiteral("   3")),
              QStringLiteral("Can't delete this Transfer.\r\nTransfer 00004X0012 has already been sent to Store 3, and "
                             "what Store 3 has received of it cannot be told here: the stock that left this store is "
                             "not given back, and the transfer stays as it is."));
}

// Two processes number transfers on one data folder and one database at once.
TEST_P(XferOps, TwoStationsNeverShareANumber) {
    setCounter(QStringLiteral("99800"));  // the run wraps round past 99999
    addLine("00002X0012", 1, 1, "A");
    M::reset();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZOL_XFERNUM_CHILD_DIR"), dir.path());
    env.insert(QStringLiteral("ZOL_XFERNUM_ENGINE"), engine);
    env.insert(QStringLiteral("ZOL_XFERNUM_DB"),
               rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("DATABASE"), QStringLiteral("DBName")));
    QProcess a, b;
    for (QProcess* p : {&a, &b}) {
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=XferNumberChild.Numbers")});
    }
    QSet<QString> seen;
    int total = 0;
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString out = QString::fromLocal8Bit(p->readAll());
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        for (const QString& line : out.split(u'\n')) {
            if (!line.startsWith(QLatin1String("NUMBER "))) continue;
            const QString n = line.mid(7).trimmed();
            ++total;
            EXPECT_FALSE(seen.contains(n)) << "handed out twice: " << n.toStdString();
            seen.insert(n);
        }
    }
    EXPECT_EQ(total, 600);
    EXPECT_FALSE(seen.contains(QStringLiteral("00002"))) << "in use";
    EXPECT_TRUE(seen.contains(QStringLiteral("99999")));
    EXPECT_TRUE(seen.contains(QStringLiteral("00001")));
}

INSTANTIATE_TEST_SUITE_P(Engines, XferOps, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

// The child of the two-station test: hands out 300 numbers and prints each.
TEST(XferNumberChild, Numbers) {
    if (qgetenv("ZOL_XFERNUM_CHILD_DIR").isEmpty()) GTEST_SKIP() << "run by the two-station test only";
    ASSERT_TRUE(openChildSite("ZOL_XFERNUM_CHILD_DIR", "ZOL_XFERNUM_ENGINE", "ZOL_XFERNUM_DB"));
    for (int i = 0; i < 300; ++i) {
        const QString n = X::NextTransferNumber(F::fwrInvtXfer);
        ASSERT_FALSE(n.isEmpty());
        std::printf("NUMBER %s\n", qPrintable(n));
        // A station does other work between two transfers: the other one gets its turn.
        QThread::msleep(2);
    }
    std::fflush(stdout);
}

}  // namespace
