// Accept of the transfer editor on a real database: the statuses and Poll flags a save
// leaves, the stock it issues once (and only what a line grew by), receiving with its
// purchase request, and a save killed half way through.
#include "xferFixture.h"

#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"
#include "transfer/fwrTransferLines.h"
#include "transfer/fwrTransferSave.h"
#include "transfer/zolDBRK_InvtXfer_ops.h"
#include "zolProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>

namespace {

using namespace fwrTest;
namespace S = fwrTransferSave;
using fwrTransferLines::gTransferLines;

struct LineIn {
    qint32 invUID;
    float qty;
    float received = 0;
    bool rcvChanged = false;
    float baseQty = 0;
};

// Sets the open transfer: its stores, number and lines.
void openTransfer(const QString& xferID, const QString& from, const QString& to, const std::vector<LineIn>& in,
                  const QString& status = QStringLiteral("A")) {
    fwrGlobal::gsXferID = xferID;
    fwrGlobal::gsSourceStore = from;
    fwrGlobal::gsDestinationStore = to;
    fwrTransferLines::gp_ResetLines();
    gTransferLines.resize(static_cast<int>(in.size()) + 1);
    for (size_t i = 0; i < in.size(); ++i) {
        TransferLine& l = gTransferLines[static_cast<int>(i) + 1];
        fwrTransferLines::gpXferItem_LineItem_clear(l);
        l.XferID = xferID;
        l.InvUID = in[i].invUID;
        l.SL = QStringLiteral("%1").arg(in[i].invUID * 10, 8, 10, QLatin1Char('0'));
        l.ItemID = QStringLiteral("ID%1").arg(in[i].invUID);
        l.QtyOnXfer = in[i].qty;
        l.QtyReceived = in[i].received;
        l.RcvChanged = in[i].rcvChanged;
        l.BaseQty = in[i].baseQty;
        l.Issued = QStringLiteral("20261201");
        l.SCode = QStringLiteral("CLERK1");
        l.Status = status;
    }
}

class TransferSave : public XferSite {
protected:
    void SetUp() override {
        XferSite::SetUp();
        if (IsSkipped()) return;
        fwrTransferLines::reset();
        fwrGlobal::gsHubStoreNumber = QStringLiteral("0");
        for (qint32 uid = 1; uid <= 3; ++uid) addItem(uid, QStringLiteral("%1").arg(uid * 10, 8, 10, QLatin1Char('0')), 10);
    }
    void TearDown() override {
        S::setLineWrittenHookForTests({});
        fwrTransferLines::reset();
        XferSite::TearDown();
    }
    // Saves the open transfer as Accept does, answering "Transfer Now?".
    void save(bool transferNow, qint16 mode = S::modeEdit, const QString& poRequest = {}) {
        prompter->queueAnswer(transferNow ? rk_Prompt::Answer::Yes : rk_Prompt::Answer::No);
        int asked = 0;
        S::Accept(mode, poRequest, [&] { ++asked; });
        EXPECT_EQ(asked, 1) << "the print-out is offered";
        EXPECT_EQ(prompter->shown.back().text, S::kTransferNowText);
    }
};

TEST_P(TransferSave, StatusesAndStockByAnswerAndSite) {
    struct Case {
        const char* what;
        bool hub;
        qint16 type;          // transfer method
        bool storeToStore;
        const char* xferID;
        const char* from;
        const char* to;
        bool yes;
        const char* status;
        const char* poll;
        double stockAfter;    // item 1 (10 before)
    };
    const Case cases[] = {
        {"No", false, 0, false, "00001X0012", "12", "0", false, "A", "Y", 10},
        {"Yes, through the hub", false, 0, false, "00002X0012", "12", "0", true, "S", "Y", 6},
        {"Yes, between two stores", false, 0, true, "00003X0012", "12", "3", true, "D", "Y", 6},
        {"Yes, asked for by the receiving store", false, 0, true, "00004X0003", "12", "3", true, "T", "Y", 6},
        {"Yes, a request saved at the receiving store", false, 0, false, "00005X0012", "3", "12", true, "S", "Y", 10},
        {"Yes at the hub", true, 0, false, "00006X0000", "12", "3", true, "S", "Y", 10},
        // Every method the hub offers is carried by polling: Direct-Editable too.
        {"Yes at the hub, Direct-Editable", true, 2, false, "00007X0000", "12", "3", true, "S", "Y", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        M::ExecuteSQL(QStringLiteral("UPDATE invt12 SET QtyOnHand = 10"));
        gbHubSite = c.hub;
        // The hub is store 0: a transfer between two stores moves none of its stock.
        zolDBRK_Common::gCommonRec.StoreNumber = c.hub ? 0 : 12;
        fwrGlobal::giTransferType = c.type;
        fwrGlobal::gbStoreToStore = c.storeToStore;
        openTransfer(QLatin1String(c.xferID), QLatin1String(c.from), QLatin1String(c.to), {{1, 4}, {2, 0}});
        save(c.yes);
        auto l = lines(QLatin1String(c.xferID));
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[1].status, QLatin1String(c.status));
        EXPECT_EQ(l[1].poll, QLatin1String(c.poll));
        EXPECT_EQ(l[2].status, "C") << "a quantity of 0 completes the line";
        EXPECT_EQ(l[2].poll, "Y");
        EXPECT_EQ(l[1].lineCount, 1);
        EXPECT_DOUBLE_EQ(qty(1), c.stockAfter);
        EXPECT_DOUBLE_EQ(qty(2), 10);
    }
    gbHubSite = false;
    zolDBRK_Common::gCommonRec.StoreNumber = 12;
}

TEST_P(TransferSave, AYesIssuesEachLineOnceAndOnlyWhatItGrewBy) {
    openTransfer("00001X0012", "12", "0", {{1, 5}, {2, 2.5f}});
    save(false, S::modeNew);
    EXPECT_TRUE(history().empty()) << "No issues nothing";
    save(true);
    EXPECT_DOUBLE_EQ(qty(1), 5);
    EXPECT_DOUBLE_EQ(qty(2), 8) << "2.5 takes 2 off the stock";
    gTransferLines[1].QtyOnXfer = 7;
    save(true);
    save(true);
    EXPECT_DOUBLE_EQ(qty(1), 3) << "5 then 7 issues 2 more, once";
    EXPECT_DOUBLE_EQ(qty(2), 8);
    const auto h = history();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0].po, "00001X12");
    EXPECT_EQ(h[0].status, "X");
    EXPECT_EQ(h[0].vendor, "12");
    EXPECT_EQ(h[0].arCode, "") << "an issue row carries no ARCode";
    EXPECT_DOUBLE_EQ(h[0].unitQty, -5);
    EXPECT_DOUBLE_EQ(h[1].unitQty, -2);
    EXPECT_DOUBLE_EQ(h[2].unitQty, -2.5);
    EXPECT_EQ(lines("00001X0012").size(), 2u) << "saved again, never doubled";
    // Deleting it gives back exactly what left: 5 + 2 and 2.
    EXPECT_TRUE(zolDBRK_InvtXfer_ops::DeleteTransfer("00001X0012"));
    EXPECT_DOUBLE_EQ(qty(1), 10);
    EXPECT_DOUBLE_EQ(qty(2), 10);
}

TEST_P(TransferSave, ReceivingCompletesTheLinesAndThePurchaseRequest) {
    struct Case {
        bool hub;
        const char* poll;
    } cases[] = {{false, "Y"}, {true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hub ? "at the hub" : "at a store");
        gbHubSite = c.hub;
        M::ExecuteSQL(QStringLiteral("DELETE FROM POHeader"));
        M::ExecuteSQL(QStringLiteral("DELETE FROM POLine"));
        M::ExecuteSQL(QStringLiteral("DELETE FROM INVTXFER"));
        M::ExecuteSQL(QStringLiteral("DELETE FROM POHistory12"));
        M::ExecuteSQL(QStringLiteral("UPDATE invt12 SET QtyOnHand = 10"));
        zolDBRK_POHeader::module().reset();
        zolDBRK_POHeader::gPOHeaderRec.PO = QStringLiteral("00077");
        ASSERT_TRUE(M::DBOperation(F::fwrPOHeader, opInsert, 0));
        for (int n : {1, 2}) {
            zolDBRK_POLine::module().reset();
            zolDBRK_POLine::gPOLineRec.PO = QStringLiteral("00077");
            zolDBRK_POLine::gPOLineRec.LineNum = static_cast<qint16>(n);
            zolDBRK_POLine::gPOLineRec.InvUID = n;
            ASSERT_TRUE(M::DBOperation(F::fwrPOLine, opInsert, 0));
        }
        addLine("00009X0003", 1, 5, "R", "3", "12");
        addLine("00009X0003", 2, 4, "R", "3", "12");
        fwrGlobal::gsStorePOReq = QStringLiteral("00077");
        openTransfer("00009X0003", "3", "12", {{1, 5, 3, true}, {2, 4}}, QStringLiteral("R"));
        int asked = 0;
        S::Accept(S::modeReceive, {}, [&] { ++asked; });
        EXPECT_EQ(asked, 1);
        auto l = lines("00009X0003");
        EXPECT_EQ(l[1].status, "R") << "received short: the rest is still to come";
        EXPECT_EQ(l[2].status + "/" + l[2].poll, "C/");
        EXPECT_DOUBLE_EQ(l[1].qtyReceived, 3);
        EXPECT_DOUBLE_EQ(l[2].qtyReceived, 4) << "left alone: all that was sent arrived";
        EXPECT_DOUBLE_EQ(qty(1), 13) << "3 of 5";
        EXPECT_DOUBLE_EQ(qty(2), 14);
        const auto h = history();
        ASSERT_EQ(h.size(), 2u);
        EXPECT_EQ(h[0].status, "R");
        EXPECT_EQ(h[0].arCode, "00009X0003");
        EXPECT_EQ(h[0].po, "00009X03");
        EXPECT_DOUBLE_EQ(h[0].unitQty, 3);
        EXPECT_EQ(column("SELECT Status || '/' || Poll FROM POLine ORDER BY LineNum"),
                  (QVariantList{QString("C/") + c.poll, QString("C/") + c.poll}));
        EXPECT_EQ(column("SELECT Received FROM POLine ORDER BY LineNum").value(0).toDouble(), 3);
        EXPECT_EQ(column("SELECT STATUS || '/' || POLL FROM POHeader"), (QVariantList{QString("C/") + c.poll}));
    }
    gbHubSite = false;
}

TEST_P(TransferSave, ASaveKilledHalfWayIssuesEachLineOnceWhenSavedAgain) {
    const int kLines = 200;
    for (qint32 uid = 4; uid <= kLines; ++uid) addItem(uid, QStringLiteral("%1").arg(uid * 10, 8, 10, QLatin1Char('0')), 10);
    M::reset();
    QProcessEnvironment env;
    env.insert(QStringLiteral("ZOL_XFERSAVE_CHILD_DIR"), dir.path());
    env.insert(QStringLiteral("ZOL_XFERSAVE_ENGINE"), engine);
    env.insert(QStringLiteral("ZOL_XFERSAVE_DB"),
               rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("DATABASE"), QStringLiteral("DBName")));
    QByteArray out;
    ASSERT_TRUE(zolTest::killChildAt(QStringLiteral("TransferSaveChild.SavesWithYes"), env, "ZOL-CHILD-HALFWAY", 0, out));

    ASSERT_TRUE(F::OpenAllTables());
    auto agree = [&] {
        // Each line's stock and history agree: what left is what its issue rows say.
        const auto l = lines("00001X0012");
        std::map<qint32, double> issued;
        for (const auto& h : history()) issued[h.invUID] += h.unitQty;
        for (qint32 uid = 1; uid <= kLines; ++uid) {
            const double q = 1 + uid % 7;
            EXPECT_DOUBLE_EQ(qty(uid), 10 + issued[uid]) << uid;
            if (issued[uid] != 0) {
                EXPECT_DOUBLE_EQ(issued[uid], -q) << uid;
                EXPECT_EQ(l.at(uid).status, "S") << uid;
            }
        }
        return l.size();
    };
    const size_t saved = agree();
    EXPECT_GT(saved, 0u);
    EXPECT_LT(saved, static_cast<size_t>(kLines)) << "killed half way";

    std::vector<LineIn> in;
    for (qint32 uid = 1; uid <= kLines; ++uid) in.push_back({uid, static_cast<float>(1 + uid % 7)});
    openTransfer("00001X0012", "12", "0", in);
    save(true, S::modeNew);
    EXPECT_EQ(agree(), static_cast<size_t>(kLines));
    for (qint32 uid = 1; uid <= kLines; ++uid) EXPECT_DOUBLE_EQ(qty(uid), 10 - (1 + uid % 7)) << uid;
}

// "S-Sent" chosen in F6 is kept by a save with No only for a line whose whole quantity has
// left this store: a line marked sent has had its stock issued.
TEST_P(TransferSave, ALineMarkedSentWithNoIsSentOnlyWhenItsStockLeft) {
    struct Case {
        const char* what;
        float issuedFirst;  // issued with Yes before (0: never)
        float qty;          // the quantity saved with No
        const char* chosen; // the status the window holds
        const char* status;
        double stockAfter;
    } cases[] = {
        {"never issued, S chosen", 0, 4, "S", "A", 10},
        {"never issued, D chosen", 0, 4, "D", "A", 10},
        {"issued whole, S kept", 4, 4, "S", "S", 6},
        {"issued 4, raised to 6", 4, 6, "S", "A", 6},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        M::ExecuteSQL(QStringLiteral("UPDATE invt12 SET QtyOnHand = 10"));
        const QString id = QStringLiteral("0001%1X0012").arg(++n);
        openTransfer(id, "12", "0", {{1, c.issuedFirst > 0 ? c.issuedFirst : c.qty}});
        if (c.issuedFirst > 0) save(true, S::modeNew);
        gTransferLines[1].QtyOnXfer = c.qty;
        gTransferLines[1].Status = QLatin1String(c.chosen);
        save(false);
        const auto l = lines(id);
        EXPECT_EQ(l.at(1).status, QLatin1String(c.status));
        EXPECT_EQ(l.at(1).poll, "Y");
        EXPECT_DOUBLE_EQ(qty(1), c.stockAfter);
    }
}

// A window opened before another station (or zolPell) moved a line on never moves it back:
// the line is left as it is now and the clerk is told; the other lines are saved.
TEST_P(TransferSave, AStaleWindowLeavesALineAnotherStationMovedOn) {
    struct Case {
        const char* now;  // what the line became meanwhile
        bool yes;
    } cases[] = {{"C", false}, {"C", true}, {"X", false}, {"D", false}, {"D", true}, {"V", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.now) + (c.yes ? ", Yes" : ", No"));
        M::ExecuteSQL(QStringLiteral("UPDATE invt12 SET QtyOnHand = 10"));
        const QString id = QStringLiteral("0002%1X0012").arg(++n);
        addLine(id, 1, 5, "A", "12", "3");
        addLine(id, 2, 3, "A", "12", "3");
        openTransfer(id, "12", "3", {{1, 5}, {2, 3}});
        for (int i = 1; i <= 2; ++i) gTransferLines[i].StoredStatus = QStringLiteral("A");
        fwrGlobal::gbStoreToStore = true;
        M::ExecuteSQL(QStringLiteral("UPDATE INVTXFER SET Status = ? WHERE XferID = ? AND InvUID = 1"),
                      {QLatin1String(c.now), id});
        prompter->shown.clear();
        prompter->queueAnswer(c.yes ? rk_Prompt::Answer::Yes : rk_Prompt::Answer::No);
        S::Accept(S::modeEdit, {}, {});
        const auto l = lines(id);
        EXPECT_EQ(l.at(1).status, QLatin1String(c.now)) << "left as the other station made it";
        EXPECT_EQ(l.at(2).status, c.yes ? "D" : "A");
        EXPECT_DOUBLE_EQ(qty(1), 10) << "the line left alone moves no stock here";
        EXPECT_DOUBLE_EQ(qty(2), c.yes ? 7 : 10);
        EXPECT_TRUE(prompter->texts().contains(S::ChangedElsewhereText(id, {QStringLiteral("ID1")})))
            << prompter->texts().join('\n').toStdString();
        M::ExecuteSQL(QStringLiteral("DELETE FROM POHistory12"));
    }
}

// A line received short, or at 0 ("not arrived yet"), stays waiting for its rest; the rest
// received later completes it and adds only what had not come.
TEST_P(TransferSave, ALineReceivedShortOrAtNothingWaitsForTheRest) {
    for (const float first : {0.0f, 2.0f}) {
        SCOPED_TRACE(first);
        M::ExecuteSQL(QStringLiteral("DELETE FROM INVTXFER"));
        M::ExecuteSQL(QStringLiteral("DELETE FROM POHistory12"));
        M::ExecuteSQL(QStringLiteral("UPDATE invt12 SET QtyOnHand = 10"));
        addLine("00009X0003", 1, 5, "R", "3", "12");
        openTransfer("00009X0003", "3", "12", {{1, 5, first, true}}, QStringLiteral("R"));
        S::Accept(S::modeReceive, {}, {});
        auto l = lines("00009X0003");
        EXPECT_EQ(l.at(1).status, "R");
        EXPECT_DOUBLE_EQ(l.at(1).qtyReceived, first);
        EXPECT_DOUBLE_EQ(qty(1), 10 + first);
        // The rest, as the window loads it again: what came before is its base.
        openTransfer("00009X0003", "3", "12", {{1, 5, 5, false, first}}, QStringLiteral("R"));
        prompter->shown.clear();
        S::Accept(S::modeReceive, {}, {});
        l = lines("00009X0003");
        EXPECT_EQ(l.at(1).status, "C");
        EXPECT_DOUBLE_EQ(qty(1), 15) << "5 received in all, once";
    }
}

// A count above what was sent adds only what was sent: nothing arrives under a transfer
// that did not leave its sending store. The clerk is told.
TEST_P(TransferSave, ACountAboveWhatWasSentReceivesWhatWasSent) {
    addLine("00009X0003", 1, 5, "R", "3", "12");
    openTransfer("00009X0003", "3", "12", {{1, 5, 7, true}}, QStringLiteral("R"));
    S::Accept(S::modeReceive, {}, {});
    const auto l = lines("00009X0003");
    EXPECT_EQ(l.at(1).status, "C");
    EXPECT_DOUBLE_EQ(l.at(1).qtyReceived, 5);
    EXPECT_DOUBLE_EQ(qty(1), 15);
    EXPECT_EQ(prompter->texts(), QStringList{S::BeyondSentText("00009X0003", {"ID1: 7 counted, 5 sent"})});
}

// Two stations of one store on one database: this test is one station, a copy of the test
// executable (TransferStation.Acts) the other, each with its own connection. Both opened
// the same transfer; whichever comes second finds it done and moves no stock again.
class TwoStations : public TransferSave {
protected:
    QProcessEnvironment stationEnv(const QString& action, const QString& xferID) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("ZOL_STATION_DIR"), dir.path());
        env.insert(QStringLiteral("ZOL_STATION_ENGINE"), engine);
        env.insert(QStringLiteral("ZOL_STATION_DB"), rk_Registry::GetSetting(rk_Registry::kZolSettings,
                                                                             QStringLiteral("DATABASE"), QStringLiteral("DBName")));
        env.insert(QStringLiteral("ZOL_STATION_ACTION"), action);
        env.insert(QStringLiteral("ZOL_STATION_XFER"), xferID);
        return env;
    }
    // Runs the other station to its end; what it was told, one box a line.
    QStringList otherStation(const QString& action, const QString& xferID) {
        QString out;
        const int rc = zolTest::runProgram(QCoreApplication::applicationFilePath(),
                                           {QStringLiteral("--gtest_filter=TransferStation.Acts")}, out,
                                           stationEnv(action, xferID));
        EXPECT_EQ(rc, 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QLatin1String("ZOL-STATION-DONE"))) << out.toStdString();
        return said(out);
    }
    static QStringList said(const QString& out) {
        QStringList boxes;
        for (const QString& l : out.split(QLatin1Char('\n')))
            if (l.startsWith(QLatin1String("ZOL-STATION-SAID:"))) boxes << l.mid(17).trimmed();
        return boxes;
    }
    // The transfer 00009X0003 as it arrived from store 3: two lines waiting, opened here.
    void arrived() {
        addLine("00009X0003", 1, 5, "R", "3", "12");
        addLine("00009X0003", 2, 4, "R", "3", "12");
        openTransfer("00009X0003", "3", "12", {{1, 5, 5}, {2, 4, 4}}, QStringLiteral("R"));
    }
    void receiveHere() {
        int asked = 0;
        S::Accept(S::modeReceive, {}, [&] { ++asked; });
        EXPECT_EQ(asked, 1);
    }
    void receivedOnce() {
        EXPECT_DOUBLE_EQ(qty(1), 15);
        EXPECT_DOUBLE_EQ(qty(2), 14);
        const auto h = history();
        ASSERT_EQ(h.size(), 2u) << "one \"R\" row per line";
        for (const auto& row : h) EXPECT_EQ(row.status, "R");
        auto l = lines("00009X0003");
        EXPECT_EQ(l[1].status + "/" + l[2].status, "C/C");
    }
    QStringList toldHere() const {
        QStringList out;
        for (const auto& b : prompter->shown) out << QString(b.text).replace(QLatin1String("\r\n"), QLatin1String(" "));
        return out;
    }
};

TEST_P(TwoStations, TheSecondStationToReceiveATransferIsToldAndAddsNothing) {
    arrived();
    const QStringList other = otherStation(QStringLiteral("receive"), QStringLiteral("00009X0003"));
    EXPECT_TRUE(other.isEmpty()) << other.join('\n').toStdString();
    receiveHere();  // this window still shows both lines waiting
    receivedOnce();
    const QString told = S::AlreadyReceivedText("00009X0003", {"ID1", "ID2"}).replace("\r\n", " ");
    EXPECT_EQ(toldHere(), QStringList{told});
}

// The other station starts its receipt while this one is inside its first line's
// transaction (the line written, its stock moved, not yet committed): it waits, then finds
// the transfer received. Whatever the order the two meet in, the stock is added once.
TEST_P(TwoStations, AReceiptThatMeetsAnotherStationsReceiptWaitsForIt) {
    arrived();
    QProcess station;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QProcessEnvironment own = stationEnv(QStringLiteral("receive"), QStringLiteral("00009X0003"));
    for (const QString& k : own.keys()) env.insert(k, own.value(k));
    const QString go = dir.file("go");
    env.insert(QStringLiteral("ZOL_STATION_GO"), go);
    station.setProcessEnvironment(env);
    station.setProcessChannelMode(QProcess::MergedChannels);
    station.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TransferStation.Acts")});
    QByteArray out;
    auto waitFor = [&](const QByteArray& marker) {
        while (!out.contains(marker) && station.state() != QProcess::NotRunning) {
            station.waitForReadyRead(1000);
            out += station.readAll();
        }
        out += station.readAll();
        return out.contains(marker);
    };
    ASSERT_TRUE(waitFor("ZOL-STATION-READY")) << out.toStdString();
    bool met = false;
    S::setLineWrittenHookForTests([&](int line) {
        if (line != 1 || met) return;
        met = true;
        ASSERT_TRUE(zolTest::writeAll(go, "go"));
        ASSERT_TRUE(waitFor("ZOL-STATION-STARTING")) << out.toStdString();
        if (isPg()) {
            // Until the other station's connection waits on this one's row.
            const auto pg = *zolTest::pgServer();
            QSqlDatabase watch = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("watch"));
            watch.setHostName(pg.host);
            watch.setPort(pg.port);
            watch.setUserName(pg.user);
            watch.setDatabaseName(own.value(QStringLiteral("ZOL_STATION_DB")));
            ASSERT_TRUE(watch.open());
            QElapsedTimer guard;
            guard.start();
            bool waiting = false;
            while (!waiting && guard.elapsed() < 60000 && station.state() != QProcess::NotRunning) {
                QSqlQuery q(watch);
                q.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND "
                                      "datname = current_database()"));
                waiting = q.next() && q.value(0).toInt() > 0;
                if (!waiting) QThread::msleep(20);
            }
            watch.close();
            watch = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("watch"));
            EXPECT_TRUE(waiting) << "the other station waits for this one's line";
        }
    });
    receiveHere();
    S::setLineWrittenHookForTests({});
    EXPECT_TRUE(met);
    ASSERT_TRUE(station.waitForFinished(120000));
    out += station.readAll();
    EXPECT_EQ(station.exitCode(), 0) << out.toStdString();
    receivedOnce();
    // Each line was received by one station and named to the other: line 1 always to the
    // other one (this station held it when the other began), line 2 to whichever came second.
    auto named = [](const QStringList& boxes) {
        QStringList items;
        for (const QString& b : boxes) {
            const qsizetype at = b.indexOf(QLatin1String("stock of: "));
            EXPECT_TRUE(b.startsWith("Transfer 00009X0003 has already been received") && at > 0) << b.toStdString();
            if (at > 0) items += b.mid(at + 10).split(QStringLiteral(", "));
        }
        return items;
    };
    const QStringList there = named(said(QString::fromLocal8Bit(out))), here = named(toldHere());
    EXPECT_TRUE(there.contains("ID1")) << out.toStdString();
    QStringList all = there + here;
    all.sort();
    EXPECT_EQ(all, (QStringList{"ID1", "ID2"}));
}

TEST_P(TwoStations, TheSecondStationToIssueOrDeleteATransferMovesNoStockAgain) {
    // Issued with Yes at one station, then at this one from the window opened before.
    addLine("00001X0012", 1, 5, "A", "12", "0");
    addLine("00001X0012", 2, 3, "A", "12", "0");
    openTransfer("00001X0012", "12", "0", {{1, 5}, {2, 3}});
    otherStation(QStringLiteral("issue"), QStringLiteral("00001X0012"));
    EXPECT_DOUBLE_EQ(qty(1), 5);
    save(true);
    EXPECT_DOUBLE_EQ(qty(1), 5) << "issued once";
    EXPECT_DOUBLE_EQ(qty(2), 7);
    ASSERT_EQ(history().size(), 2u);
    // Deleted at the other station, then here.
    otherStation(QStringLiteral("delete"), QStringLiteral("00001X0012"));
    EXPECT_DOUBLE_EQ(qty(1), 10);
    EXPECT_FALSE(zolDBRK_InvtXfer_ops::DeleteTransfer("00001X0012")) << "nothing left to delete";
    EXPECT_DOUBLE_EQ(qty(1), 10) << "given back once";
    EXPECT_DOUBLE_EQ(qty(2), 10);
    EXPECT_TRUE(history().empty());
    const QStringList log = QString::fromLatin1(zolTest::readAll(data + "/XferLog.log")).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(log.size(), 2) << "one log line per deleted line";
}

// A received line whose item is not in this store's inventory: the user is told which
// item, its stock and history are untouched, and the line stays waiting; once the item is
// there, receiving again adds it.
TEST_P(TransferSave, AReceivedLineWithoutItsItemIsNamedAndStaysWaiting) {
    addLine("00009X0003", 1, 5, "R", "3", "12");
    addLine("00009X0003", 7, 2, "R", "3", "12");  // item 7 is not in this store's inventory
    fwrGlobal::gsStorePOReq.clear();
    openTransfer("00009X0003", "3", "12", {{1, 5, 5}, {7, 2, 2}}, QStringLiteral("R"));
    gTransferLines[2].SL.clear();  // as the editor loads a line whose item it cannot read
    gTransferLines[2].ItemID = QStringLiteral("ID7");
    int asked = 0;
    S::Accept(S::modeReceive, {}, [&] { ++asked; });
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].text, S::NotInInventoryText("ID7"));
    EXPECT_TRUE(prompter->shown[0].text.startsWith("The stock of item ID7 was not updated"));
    auto l = lines("00009X0003");
    EXPECT_EQ(l[1].status, "C");
    EXPECT_EQ(l[7].status, "R") << "stays Pending Receive";
    EXPECT_DOUBLE_EQ(l[7].qtyReceived, 0);
    EXPECT_EQ(zolDBRK_InvtXfer_ops::gfs_OverallStatus("00009X0003"), "R");
    ASSERT_EQ(history().size(), 1u);
    EXPECT_DOUBLE_EQ(qty(1), 15);
    // The item arrives; the waiting line is received like any other.
    addItem(7, QStringLiteral("00000070"), 1);
    prompter->shown.clear();
    openTransfer("00009X0003", "3", "12", {{7, 2, 2}}, QStringLiteral("R"));
    S::Accept(S::modeReceive, {}, [&] { ++asked; });
    EXPECT_TRUE(prompter->shown.empty());
    EXPECT_DOUBLE_EQ(qty(7), 3);
    EXPECT_EQ(lines("00009X0003")[7].status, "C");
    EXPECT_EQ(history().size(), 2u);
}

// A transfer sent again after this store received it (all or part) is never received
// twice: each line adds only what its earlier receipt rows (status "R", the transfer's PO
// number, its XferID in ARCode) have not added yet, and the clerk is told which lines.
TEST_P(TransferSave, ALineReceivedBeforeAddsOnlyWhatWasNotReceivedYet) {
    for (qint32 uid : {1, 2, 3}) addLine("00009X0003", uid, uid == 3 ? 5 : 7, "R", "3", "12");
    addHistory("00009X03", 1, 7, "R", "00009X0003");  // received whole before
    addHistory("00009X03", 2, 3, "R", "00009X0003");  // 3 of 7 before
    // Another store's transfer with the same PO number at this store: not this line's.
    addHistory("00009X03", 3, 5, "R", "00009X0103");
    fwrGlobal::gsStorePOReq.clear();
    openTransfer("00009X0003", "3", "12", {{1, 7}, {2, 7}, {3, 5}}, QStringLiteral("R"));
    int asked = 0;
    S::Accept(S::modeReceive, {}, [&] { ++asked; });
    EXPECT_EQ(asked, 1);
    EXPECT_DOUBLE_EQ(qty(1), 10) << "nothing added again";
    EXPECT_DOUBLE_EQ(qty(2), 14) << "only the 4 not received yet";
    EXPECT_DOUBLE_EQ(qty(3), 15);
    auto l = lines("00009X0003");
    for (qint32 uid : {1, 2, 3}) {
        EXPECT_EQ(l[uid].status + "/" + l[uid].poll, "C/") << uid;
        EXPECT_DOUBLE_EQ(l[uid].qtyReceived, l[uid].qtyOnXfer) << uid;
    }
    std::vector<std::pair<qint32, double>> receipts;
    for (const StoredHistory& h : history())
        if (h.arCode == "00009X0003") receipts.emplace_back(h.invUID, h.unitQty);
    EXPECT_EQ(receipts, (std::vector<std::pair<qint32, double>>{{1, 7}, {2, 3}, {2, 4}, {3, 5}}));
    ASSERT_EQ(prompter->shown.size(), 1u) << prompter->texts().join('|').toStdString();
    EXPECT_EQ(prompter->shown[0].text, "Transfer 00009X0003 had been received here before.\r\n"
                                       "Only what was not received yet was added to the stock:\r\n"
                                       "ID1: 7 received before, 0 now\r\n"
                                       "ID2: 3 received before, 4 now");
    // Received again as it stands: every line is "C" now, nothing is waiting.
    prompter->shown.clear();
    openTransfer("00009X0003", "3", "12", {{1, 7}, {2, 7}, {3, 5}}, QStringLiteral("R"));
    S::Accept(S::modeReceive, {}, [&] { ++asked; });
    EXPECT_DOUBLE_EQ(qty(2), 14);
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].text, S::AlreadyReceivedText("00009X0003", {"ID1", "ID2", "ID3"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, TwoStations, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

INSTANTIATE_TEST_SUITE_P(Engines, TransferSave, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

// The child of the kill test: saves a 200-line transfer with Yes and stops dead inside the
// 100th line's transaction, its row written and its stock moved, its history row not yet.
TEST(TransferSaveChild, SavesWithYes) {
    if (qgetenv("ZOL_XFERSAVE_CHILD_DIR").isEmpty()) GTEST_SKIP() << "run by the kill test only";
    ASSERT_TRUE(openChildSite("ZOL_XFERSAVE_CHILD_DIR", "ZOL_XFERSAVE_ENGINE", "ZOL_XFERSAVE_DB"));
    auto* prompter = new rk_Prompt::ScriptedPrompter;
    rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
    prompter->queueAnswer(rk_Prompt::Answer::Yes);
    fwrGlobal::gsHubStoreNumber = QStringLiteral("0");
    std::vector<LineIn> in;
    for (qint32 uid = 1; uid <= 200; ++uid) in.push_back({uid, static_cast<float>(1 + uid % 7)});
    openTransfer("00001X0012", "12", "0", in);
    S::setLineWrittenHookForTests([](int line) {
        if (line < 100) return;
        std::printf("ZOL-CHILD-HALFWAY\n");
        std::fflush(stdout);
        for (;;) QThread::sleep(1);
    });
    S::Accept(S::modeNew, {});
}

// The other station of TwoStations: opens the site, opens the transfer as its window
// would and acts on it ("receive", "issue" with Yes, or "delete"), printing every box it
// was shown. With ZOL_STATION_GO it waits for that file before acting.
TEST(TransferStation, Acts) {
    if (qgetenv("ZOL_STATION_DIR").isEmpty()) GTEST_SKIP() << "run by the two-station tests only";
    ASSERT_TRUE(openChildSite("ZOL_STATION_DIR", "ZOL_STATION_ENGINE", "ZOL_STATION_DB"));
    auto* prompter = new rk_Prompt::ScriptedPrompter;
    rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
    fwrGlobal::gsHubStoreNumber = QStringLiteral("0");
    const QString action = QString::fromLocal8Bit(qgetenv("ZOL_STATION_ACTION"));
    const QString xferID = QString::fromLocal8Bit(qgetenv("ZOL_STATION_XFER"));
    if (action == QLatin1String("receive")) openTransfer(xferID, "3", "12", {{1, 5, 5}, {2, 4, 4}}, QStringLiteral("R"));
    else if (action == QLatin1String("issue")) openTransfer(xferID, "12", "0", {{1, 5}, {2, 3}});
    std::printf("ZOL-STATION-READY\n");
    std::fflush(stdout);
    if (const QString go = QString::fromLocal8Bit(qgetenv("ZOL_STATION_GO")); !go.isEmpty())
        while (!QFile::exists(go)) QThread::msleep(10);
    std::printf("ZOL-STATION-STARTING\n");
    std::fflush(stdout);
    if (action == QLatin1String("receive")) {
        S::Accept(S::modeReceive, {});
    } else if (action == QLatin1String("issue")) {
        prompter->queueAnswer(rk_Prompt::Answer::Yes);
        S::Accept(S::modeEdit, {});
    } else {
        EXPECT_TRUE(zolDBRK_InvtXfer_ops::DeleteTransfer(xferID));
    }
    for (const auto& b : prompter->shown) {
        if (b.text == S::kTransferNowText) continue;
        std::printf("ZOL-STATION-SAID:%s\n", qPrintable(QString(b.text).replace(QLatin1String("\r\n"), QLatin1String(" "))));
    }
    std::printf("ZOL-STATION-DONE\n");
    std::fflush(stdout);
}

}  // namespace
