// TCP polling between two real zolPell processes on loopback: a hub (store 1) and store
// 12, each with its own data folder, SQLite database, settings and program folder, run
// unattended (/MODE=UA). A relay in this test sits between them, records what each side
// sends and can slow the stream down; scripted peers play a caller from another address.
// Needs the zolPell target built (ctest runs after the whole build).
#include "transport/TcpPollProtocol.h"
#include "zolPellTcpSites.h"
#include "zolTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

namespace {

namespace P = TcpPollProtocol;

// The sites, the free ports and the relay are the TCP road tests' own (zolPellTcpSites.h).
using zolTcpSites::freePort;
using zolTcpSites::listenForStoreRow;
using zolTcpSites::Relay;
using TcpSite = zolTcpSites::Site;

// The bytes of one direction as lines, each file's payload written as its size.
QString transcript(const QByteArray& bytes) {
    P::Reader r;
    r.append(bytes);
    QString out;
    while (auto line = r.takeLine()) {
        out += QString::fromLatin1(*line) + "\n";
        if (line->startsWith("{BYTESEND=")) {
            r.beginFile(line->mid(10).toLongLong());
            out += "<" + QString::number(r.takeFileBytes().size()) + " bytes>\n";
        }
    }
    if (r.buffered() > 0) out += "<" + QString::number(r.buffered()) + " bytes without a line end>\n";
    return out;
}

QByteArray randomBytes(qint64 n, quint32 seed) {
    QRandomGenerator g(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i) b[i] = char(g.generate() & 0xFF);
    return b;
}

class zolPellTcp : public testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo(zolTest::binaryDir() + "/bin/zolPell").isExecutable()) GTEST_SKIP() << "zolPell is not built";
        hub.make(tmp.path(), "hub");
        store.make(tmp.path(), "store");
        hubPort = freePort();
        storePort = freePort();
        for (TcpSite* s : {&hub, &store}) zolTcpSites::firstStart(*s);
        const QString stores = zolTcpSites::storesRows(2);
        zolTcpSites::commonRowsOfHubAndStore12(hub, store);
        if (HasFatalFailure()) return;
        hubStores = stores;
        storeStores = stores;
    }
    // The Stores rows: at the hub store 12 is called at `storeAt`; at the store its own
    // row's port is where it listens. The hub's own row gives the port the hub listens on.
    void rows(quint16 storeAt) {
        ASSERT_TRUE(hub.sql(hubStores.arg(hubPort).arg(storeAt)));
        ASSERT_TRUE(store.sql(storeStores.arg(hubPort).arg(storePort)));
    }
    // Runs the processes to their end while the relay pumps; `each` is called on every
    // turn. Anything still running after the deadline is killed (and fails the test).
    void runAll(const std::vector<QProcess*>& procs, Relay* relay, const std::function<void()>& each = {}) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            if (relay) relay->pump();
            if (each) each();
            QCoreApplication::processEvents();
            bool running = false;
            for (QProcess* p : procs) running = running || p->state() != QProcess::NotRunning;
            if (!running) break;
            if (t.elapsed() > 400000) {
                ADD_FAILURE() << "zolPell did not end";
                for (QProcess* p : procs) p->kill();
            }
            for (QProcess* p : procs) p->waitForFinished(relay ? 5 : 50);
        }
        for (int i = 0; relay && i < 20; ++i) relay->pump();
    }
    static int exitOf(QProcess& p) { return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1; }
    QString golden(const QString& name) const {
        return QString::fromLatin1(zolTest::readAll(zolTest::sourceDir() + "/tests/apps/golden/" + name));
    }
    // The zips of the exchange: the sizes that matter at the edges of a piece, a large one,
    // a set-aside one; at the store also HBXD zips of another store and of its own. The
    // time stamps of two HBXD zips hold the sender's own number ("0001" at the hub, "0012"
    // at the store): only a name's store digits count, so both travel.
    void putZips() {
        const QList<qint64> sizes = {0, 1, P::kPieceBytes, P::kPieceBytes + 1, 3000000};
        const char* letters = "ABCDE";
        for (int i = 0; i < sizes.size(); ++i) {
            hubZips.insert(QString("HB%1SND0012.ZIP").arg(letters[i]), randomBytes(sizes[i], 100 + i));
            storeZips.insert(QString("ST%1UPL0012.ZIP").arg(letters[i]), randomBytes(sizes[i], 200 + i));
        }
        hubZips.insert("HBINV0012.ZIP12140930OLD", randomBytes(777, 7));
        storeZips.insert("STSA0012.ZIP12140930OLD", randomBytes(778, 8));
        storeZips.insert("HBXD20261214.0013.ZIP", randomBytes(4321, 13));
        hubZips.insert("HBXD121409300012.ZIP", randomBytes(999, 9));
        storeZips.insert("HBXD121400120013.ZIP", randomBytes(998, 10));
        for (auto it = hubZips.begin(); it != hubZips.end(); ++it) zolTest::writeAll(hub.out + "/" + it.key(), it.value());
        for (auto it = storeZips.begin(); it != storeZips.end(); ++it) zolTest::writeAll(store.out + "/" + it.key(), it.value());
        zolTest::writeAll(store.out + "/HBXD20261214.0012.ZIP", "own");
    }
    void expectArrived(const QMap<QString, QByteArray>& zips, const TcpSite& at) {
        EXPECT_EQ(at.files(at.in), QStringList(zips.keys())) << at.name.toStdString();
        for (auto it = zips.begin(); it != zips.end(); ++it)
            EXPECT_TRUE(zolTest::readAll(at.in + "/" + it.key()) == it.value()) << it.key().toStdString();
    }
    // Runs hub and store to their end through the relay: both exit 0 and every zip
    // arrives byte for byte (the store's own-number HBXD zip stays where it is).
    void runBothWays(QProcess& hb, QProcess& st, Relay& relay) {
        runAll({&st, &hb}, &relay);
        EXPECT_EQ(exitOf(hb), 0) << hub.log().toStdString() << hb.readAll().toStdString();
        EXPECT_EQ(exitOf(st), 0) << store.log().toStdString() << st.readAll().toStdString();
        expectArrived(hubZips, store);
        storeZips.remove("HBXD20261214.0012.ZIP");
        expectArrived(storeZips, hub);
        EXPECT_EQ(store.files(store.out), QStringList{"HBXD20261214.0012.ZIP"});
    }
    QString folders(const TcpSite& s) const { return " EXPORTPATH=" + s.out + " IMPORTPATH=" + s.in; }

    zolTest::TempDir tmp;
    TcpSite hub, store;
    quint16 hubPort = 0, storePort = 0;
    QString hubStores, storeStores;
    QMap<QString, QByteArray> hubZips, storeZips;
};

// Compares a direction's transcript with its golden file (written beside the build when
// they differ, to look at).
void expectGolden(const QString& actual, const QString& expected, const QString& name) {
    if (actual != expected) zolTest::writeAll(zolTest::binaryDir() + "/tests/" + name + ".actual", actual.toLatin1());
    EXPECT_EQ(actual.toStdString(), expected.toStdString()) << name.toStdString();
}

TEST_F(zolPellTcp, TheHubCallsStore12AndTheZipsCrossBothWays) {
    Relay relay(storePort);
    rows(relay.port());
    putZips();
    auto st = store.start("PELLSTCP" + folders(store));
    auto hb = hub.start("PELLHTCP MANUAL=12" + folders(hub));
    runBothWays(*hb, *st, relay);
    EXPECT_EQ(hub.files(hub.out), QStringList{});
    // The manual connection writes its mark into the store's row.
    EXPECT_EQ(hub.value("SELECT Comment FROM Stores WHERE StoreNumber = '  12'").trimmed(),
              "Manual: " + QDate::currentDate().toString("MM/dd/yyyy"));
    expectGolden(transcript(relay.up), golden("hub-calls.hub-to-store.txt"), "hub-calls.hub-to-store");
    expectGolden(transcript(relay.down), golden("hub-calls.store-to-hub.txt"), "hub-calls.store-to-hub");
}

// A bundle sent on a second night while the first, of the same name, still waits at the
// store unimported: the first keeps its place and the second takes the next free name of
// its kind and store (it replaced the first in place); a copy the store holds already, byte
// for byte (its sender was stopped before it heard), is placed once.
TEST_F(zolPellTcp, AZipOfANameWaitingUnimportedAtTheStoreTakesTheNextFreeName) {
    Relay relay(storePort);
    rows(relay.port());
    ASSERT_TRUE(zolTest::writeAll(store.in + "/HBUF0012.ZIP", "the first night's bundle"));
    ASSERT_TRUE(zolTest::writeAll(store.in + "/HBDP121714300012.ZIP", "sent before"));
    ASSERT_TRUE(zolTest::writeAll(hub.out + "/HBUF0012.ZIP", "the second night's bundle"));
    ASSERT_TRUE(zolTest::writeAll(hub.out + "/HBDP121714300012.ZIP", "sent before"));
    auto st = store.start("PELLSTCP" + folders(store));
    auto hb = hub.start("PELLHTCP MANUAL=12" + folders(hub));
    runAll({st.get(), hb.get()}, &relay);
    EXPECT_EQ(exitOf(*hb), 0) << hub.log().toStdString();
    EXPECT_EQ(exitOf(*st), 0) << store.log().toStdString();
    const QStringList in = store.files(store.in);
    ASSERT_EQ(in.size(), 3) << in.join(' ').toStdString() << store.log().toStdString();
    EXPECT_EQ(zolTest::readAll(store.in + "/HBUF0012.ZIP"), "the first night's bundle");
    EXPECT_EQ(zolTest::readAll(store.in + "/HBDP121714300012.ZIP"), "sent before");
    const QStringList second = in.filter(QRegularExpression("^HBUF\\d{8}0012\\.ZIP$"));
    ASSERT_EQ(second.size(), 1) << in.join(' ').toStdString();
    EXPECT_EQ(zolTest::readAll(store.in + "/" + second[0]), "the second night's bundle");
    EXPECT_TRUE(store.log().contains("HBUF0012.ZIP As " + second[0])) << store.log().toStdString();
    EXPECT_EQ(hub.files(hub.out), QStringList{});
}

TEST_F(zolPellTcp, Store12CallsTheListeningHubAndTheZipsCrossBothWays) {
    Relay relay(hubPort);
    rows(storePort);
    putZips();
    // Another store's zip stays: the hub knows its caller by address and sends it its own only.
    zolTest::writeAll(hub.out + "/HBSND0013.ZIP", "for 13");
    auto hb = hub.start("PELLHTCP CALLIN=Y" + folders(hub));
    auto st = store.start("PELLSTCP CALLHUB=Y HUBPHONE=127.0.0.1 PORTNUM=" + QString::number(relay.port()) + folders(store));
    runBothWays(*hb, *st, relay);
    EXPECT_EQ(hub.files(hub.out), QStringList{"HBSND0013.ZIP"});
    expectGolden(transcript(relay.up), golden("store-calls.store-to-hub.txt"), "store-calls.store-to-hub");
    expectGolden(transcript(relay.down), golden("store-calls.hub-to-store.txt"), "store-calls.hub-to-store");
}

TEST_F(zolPellTcp, KillingTheReceiverMidFileLeavesTheSendersZipAndFailsTheSender) {
    Relay relay(storePort);
    relay.holdUpAt(500000);
    rows(relay.port());
    const QByteArray big = randomBytes(3000000, 1);
    zolTest::writeAll(hub.out + "/HBBIG0012.ZIP", big);
    auto st = store.start("PELLSTCP" + folders(store));
    auto hb = hub.start("PELLHTCP MANUAL=12" + folders(hub));
    bool killed = false;
    runAll({st.get(), hb.get()}, &relay, [&] {
        if (!killed && relay.holding()) {
            st->kill();
            killed = true;
        }
    });
    ASSERT_TRUE(killed);
    EXPECT_NE(exitOf(*hb), 0) << hub.log().toStdString();
    EXPECT_EQ(hub.files(hub.out), QStringList{"HBBIG0012.ZIP"});
    EXPECT_TRUE(zolTest::readAll(hub.out + "/HBBIG0012.ZIP") == big);
    EXPECT_TRUE(hub.log().contains("Unable To Send File: ")) << hub.log().toStdString();
}

TEST_F(zolPellTcp, KillingTheSenderMidFileLeavesNoPartialFileAndTheStoreAnswersTheNextCall) {
    Relay relay(storePort);
    relay.holdUpAt(500000);
    rows(relay.port());
    const QByteArray big = randomBytes(3000000, 2);
    zolTest::writeAll(hub.out + "/HBBIG0012.ZIP", big);
    auto st = store.start("PELLSTCP" + folders(store));
    auto hb = hub.start("PELLHTCP MANUAL=12" + folders(hub));
    std::unique_ptr<QProcess> again;
    bool killed = false, checked = false;
    runAll({st.get(), hb.get()}, &relay, [&] {
        if (!killed && relay.holding()) {
            hb->kill();
            hb->waitForFinished(5000);
            relay.cut();
            relay.release();
            killed = true;
        }
        // The store has dropped the half file and listens again: the hub calls once more.
        if (killed && !checked && store.log().contains("Session Failed - Waiting For The Next Call")) {
            checked = true;
            EXPECT_EQ(QDir(store.in).entryList(QDir::Files | QDir::Hidden), QStringList{});
            again = hub.start("PELLHTCP MANUAL=12" + folders(hub));
        }
    });
    ASSERT_TRUE(killed);
    ASSERT_TRUE(checked) << store.log().toStdString();
    runAll({st.get(), again.get()}, &relay);
    EXPECT_EQ(exitOf(*again), 0) << hub.log().toStdString();
    EXPECT_EQ(exitOf(*st), 0) << store.log().toStdString();
    EXPECT_EQ(relay.connections(), 2);
    EXPECT_EQ(store.files(store.in), QStringList{"HBBIG0012.ZIP"});
    EXPECT_TRUE(zolTest::readAll(store.in + "/HBBIG0012.ZIP") == big);
}

TEST_F(zolPellTcp, ALinkCutMidFileIsCalledAgainAndTheRetryIsAnswered) {
    Relay relay(storePort);
    relay.holdUpAt(500000);
    rows(relay.port());
    // The automatic call: store 12 has two tries and no polling window (always inside).
    putZips();
    auto st = store.start("PELLSTCP" + folders(store));
    auto hb = hub.start("PELLHTCP" + folders(hub));
    bool cut = false;
    runAll({st.get(), hb.get()}, &relay, [&] {
        if (!cut && relay.holding()) {
            relay.cut();
            relay.release();
            cut = true;
        }
    });
    ASSERT_TRUE(cut);
    EXPECT_EQ(relay.connections(), 2);
    EXPECT_TRUE(store.log().contains("Session Failed - Waiting For The Next Call")) << store.log().toStdString();
    EXPECT_TRUE(hub.log().contains("Connection 2 of 2 to Store #12")) << hub.log().toStdString();
    EXPECT_EQ(exitOf(*hb), 0) << hub.log().toStdString();
    EXPECT_EQ(exitOf(*st), 0) << store.log().toStdString();
    expectArrived(hubZips, store);
    storeZips.remove("HBXD20261214.0012.ZIP");
    expectArrived(storeZips, hub);
    EXPECT_EQ(hub.files(hub.out), QStringList{});
}

// The program under test listens only once it has started, which on a loaded machine
// takes a while: keep calling for up to about three minutes, from `from` when given.
bool connectWithin(QTcpSocket& s, quint16 port, const QString& from = {}) {
    for (int i = 0; i < 900; ++i) {
        if (!from.isEmpty() && !s.bind(QHostAddress(from))) return false;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(1000)) return true;
        s.abort();
        QThread::msleep(100);
    }
    return false;
}

// What a scripted store calling the hub says and leaves: the number it names itself by
// ("STORE=", as our own store programs do; older ones give none), before its files or
// after them, and the files it uploads (name and bytes).
struct Caller {
    QByteArray claim;
    bool claimsAfterFiles = false;
    QList<QPair<QByteArray, QByteArray>> uploads;
};

// A scripted store calling the hub from `from` as `c` says: it sends its files without
// waiting for the hub's word on each, takes what the hub sends (returning the names) and
// ends the session. "<refused>" when it was turned away.
QStringList scriptedCall(const QString& from, quint16 port, const Caller& c = {}) {
    QTcpSocket s;
    if (!connectWithin(s, port, from)) return {"<no connection>"};
    P::Reader r;
    auto line = [&]() -> std::optional<QByteArray> {
        for (;;) {
            if (auto l = r.takeLine()) return l;
            if (!s.waitForReadyRead(60000)) return std::nullopt;  // a close ends it at once
            r.append(s.readAll());
        }
    };
    auto send = [&](const QByteArray& b) {
        s.write(b);
        s.waitForBytesWritten(30000);
    };
    // Turned away: the hub closes without a word.
    const auto first = line();
    if (!first) return {"<refused>"};
    QStringList names;
    const QByteArray claim = c.claim.isEmpty() ? QByteArray() : "STORE=" + c.claim + "\r\n";
    QByteArray batch = "CONNECT\r\n" + (c.claimsAfterFiles ? QByteArray() : claim) + "{START RECEIVE\r\n";
    for (const auto& [name, bytes] : c.uploads)
        batch += "{FILE=" + name + "\r\n{BYTESEND=" + QByteArray::number(bytes.size()) + "\r\n" + bytes;
    send(batch);
    QThread::msleep(300);
    send("{END TASK\r\n" + (c.claimsAfterFiles ? claim : QByteArray()));
    QThread::msleep(300);
    send("{START SEND\r\n");
    for (auto l = line(); l && !l->startsWith("{END TASK"); l = line()) {
        if (l->startsWith("{FILE=")) names << QString::fromLatin1(l->mid(6));
        if (l->startsWith("{BYTESEND=")) {
            r.beginFile(l->mid(10).toLongLong());
            while (r.inFile()) {
                r.takeFileBytes();
                if (r.inFile() && s.waitForReadyRead(60000)) r.append(s.readAll());
                else if (r.inFile()) return names << "<cut short>";
            }
            send("END TRANSFER\r\n");
        }
    }
    send("{END SESSION\r\n");
    s.waitForDisconnected(10000);
    return names;
}

TEST_F(zolPellTcp, ACallFromAnUnknownAddressIsRefusedUnlessAnyCallerIsAccepted) {
    rows(storePort);
    zolTest::writeAll(hub.out + "/HBSND0012.ZIP", "twelve");
    {
        auto hb = hub.start("PELLHTCP CALLIN=Y" + folders(hub));
        QStringList refused, served;
        std::thread caller([&] {
            QThread::msleep(3000);
            refused = scriptedCall("127.0.0.2", hubPort);
            served = scriptedCall("127.0.0.1", hubPort);
        });
        runAll({hb.get()}, nullptr);
        caller.join();
        EXPECT_EQ(exitOf(*hb), 0) << hub.log().toStdString();
        EXPECT_EQ(refused, QStringList{"<refused>"});
        EXPECT_EQ(served, QStringList{"HBSND0012.ZIP"});
        EXPECT_TRUE(hub.log().contains("Call Refused From 127.0.0.2")) << hub.log().toStdString();
    }
    zolTest::writeAll(hub.out + "/HBSND0012.ZIP", "twelve");
    hub.pell.insert("AcceptAnyCaller", "Y");
    hub.writeSettings();
    QFile::remove(hub.data + "/PELLLOG.ZOL");
    auto hb = hub.start("PELLHTCP CALLIN=Y" + folders(hub));
    QStringList served;
    std::thread caller([&] {
        QThread::msleep(3000);
        served = scriptedCall("127.0.0.2", hubPort);
    });
    runAll({hb.get()}, nullptr);
    caller.join();
    EXPECT_EQ(exitOf(*hb), 0) << hub.log().toStdString();
    // Served, but an unknown caller is sent nothing.
    EXPECT_EQ(served, QStringList{});
    EXPECT_FALSE(hub.log().contains("Call Refused")) << hub.log().toStdString();
    EXPECT_TRUE(hub.log().contains("No Files Found To Send")) << hub.log().toStdString();
    EXPECT_EQ(hub.files(hub.out), QStringList{"HBSND0012.ZIP"});
}

TEST_F(zolPellTcp, TwoStoresAtOneAddressEachReceiveOnlyTheirOwnZips) {
    rows(storePort);
    // Stores 11 and 12 call from behind one address.
    ASSERT_TRUE(hub.sql("INSERT INTO Stores (StoreNumber, Name, PollDays, MaxTrys, Attempts, Hub, Port, PollMethod, "
                        "IPAddress) VALUES ('  11', 'Store eleven', 'Su Mo Tu We Th Fr Sa', 1, 0, 0, 0, 'T', '127.0.0.1')"));
    zolTest::writeAll(hub.out + "/HBSND0011.ZIP", "for 11");
    zolTest::writeAll(hub.out + "/HBSND0012.ZIP", "for 12");
    {
        // The relay takes the store's call at once and hands it on once the hub listens.
        Relay relay(hubPort);
        auto hb = hub.start("PELLHTCP CALLIN=Y" + folders(hub));
        auto st = store.start("PELLSTCP CALLHUB=Y HUBPHONE=127.0.0.1 PORTNUM=" + QString::number(relay.port()) + folders(store));
        runAll({hb.get(), st.get()}, &relay);
        EXPECT_EQ(exitOf(*hb), 0) << hub.log().toStdString();
        EXPECT_EQ(exitOf(*st), 0) << store.log().toStdString();
        EXPECT_EQ(store.files(store.in), QStringList{"HBSND0012.ZIP"});
        EXPECT_EQ(hub.files(hub.out), QStringList{"HBSND0011.ZIP"});
        EXPECT_TRUE(hub.log().contains("Store #12 Called")) << hub.log().toStdString();
    }
    zolTest::writeAll(hub.out + "/HBSND0012.ZIP", "for 12");
    // A caller that gives no number, or one that is not at its address, gets nothing and
    // the hub's task fails, saying why.
    const struct {
        QByteArray claim;
        QString why;
    } refused[] = {
        {{}, "Caller Not Identified: 127.0.0.1 Is The Address Of Stores #11, #12"},
        {"13", "Caller Refused: Store #13 Does Not Call From 127.0.0.1"},
    };
    for (const auto& c : refused) {
        QFile::remove(hub.data + "/PELLLOG.ZOL");
        auto hb = hub.start("PELLHTCP CALLIN=Y" + folders(hub));
        QStringList got;
        std::thread caller([&] { got = scriptedCall("127.0.0.1", hubPort, {c.claim}); });
        runAll({hb.get()}, nullptr);
        caller.join();
        EXPECT_NE(exitOf(*hb), 0) << hub.log().toStdString();
        EXPECT_EQ(got, QStringList{}) << c.why.toStdString();
        EXPECT_TRUE(hub.log().contains(c.why)) << hub.log().toStdString();
        EXPECT_EQ(hub.files(hub.out), (QStringList{"HBSND0011.ZIP", "HBSND0012.ZIP"}));
    }
}

TEST_F(zolPellTcp, ACallerLeavesOnlyItsOwnStoresFilesAndALyingOneLeavesNothing) {
    rows(storePort);
    const QByteArray zip11 = randomBytes(1000, 11), zip12 = randomBytes(3000, 12), zip13 = randomBytes(2000, 13),
                     waiting = randomBytes(1500, 7);
    const struct {
        const char* what;
        Caller caller;
        QStringList kept;
        QStringList said;
    } cases[] = {
        {"store 13 calling from store 12's address",
         {"13", false, {{"STSA0012.ZIP", zip12}, {"STSA0013.ZIP", zip13}}},
         {"STSA0012.ZIP"},
         {"Caller Refused: Store #13 Does Not Call From 127.0.0.1"}},
        // What it sent before it was found out never replaced the package that was waiting.
        {"store 13 naming itself only after its files",
         {"13", true, {{"STSA0012.ZIP", zip12}, {"STSA0013.ZIP", zip13}}},
         {"STSA0012.ZIP"},
         {"Refused File: STSA0013.ZIP - Not A File Of Store #12", "Caller Refused: Store #13 Does Not Call From 127.0.0.1",
          "Discarded File: " + hub.in + "/STSA0012.ZIP - The Caller Was Refused"}},
        // A direct transfer names the store it is for, not its sender: it travels through the hub.
        {"store 12 leaving other stores' files",
         {"12", false, {{"STSA0013.ZIP", zip13}, {"STSA0012.ZIP", zip12}, {"STCO0011.ZIP", zip11}, {"HBXD121400120013.ZIP", zip13}}},
         {"HBXD121400120013.ZIP", "STSA0012.ZIP"},
         {"Refused File: STSA0013.ZIP - Not A File Of Store #12", "Refused File: STCO0011.ZIP - Not A File Of Store #12"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(hub.in).removeRecursively();
        QDir().mkpath(hub.in);
        // An earlier, legitimate package of store 12 waits for the import.
        zolTest::writeAll(hub.in + "/STSA0012.ZIP", waiting);
        QFile::remove(hub.data + "/PELLLOG.ZOL");
        auto hb = hub.start("PELLHTCP CALLIN=Y" + folders(hub));
        std::thread caller([&] { scriptedCall("127.0.0.1", hubPort, c.caller); });
        runAll({hb.get()}, nullptr);
        caller.join();
        const QString log = hub.log();
        // The task fails, and nothing the hub may not keep waits where HALLRCV takes its files.
        EXPECT_NE(exitOf(*hb), 0) << log.toStdString();
        QStringList in = QDir(hub.in).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // Only the store itself leaves a package of its own, and the one waiting keeps its
        // place: the new one takes the next free name (a stamp of the clock's minute).
        const bool storeItself = c.caller.claim == "12";
        const QStringList beside = in.filter(QRegularExpression("^STSA\\d{8}0012\\.ZIP$"));
        EXPECT_EQ(beside.size(), storeItself ? 1 : 0) << in.join(' ').toStdString();
        for (const QString& b : beside) {
            EXPECT_TRUE(zolTest::readAll(hub.in + "/" + b) == zip12) << b.toStdString();
            in.removeAll(b);
        }
        EXPECT_EQ(in, c.kept) << log.toStdString();
        for (const QString& name : c.kept)
            EXPECT_TRUE(zolTest::readAll(hub.in + "/" + name) == (!name.startsWith("ST") ? zip13 : waiting))
                << name.toStdString();
        for (const QString& said : c.said) EXPECT_TRUE(log.contains(said)) << said.toStdString() << "\n" << log.toStdString();
        EXPECT_FALSE(log.contains("Received " + hub.in + "/STSA0013.ZIP")) << log.toStdString();
    }
}

// A scripted store 12 answering one call of the hub's on `server`: it names itself, takes
// the hub's batch and, asked for its files, sends `uploads`.
void scriptedStore(QTcpServer& server, const QList<QPair<QByteArray, QByteArray>>& uploads) {
    if (!server.waitForNewConnection(180000)) return;
    std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
    s->write("CONNECT\r\n");
    P::Reader r;
    for (;;) {
        while (const auto l = r.takeLine()) {
            if (*l == "{SEND STORE") s->write("STORE=12\r\n");
            if (*l == "{START SEND") {
                QByteArray batch;
                for (const auto& [name, bytes] : uploads)
                    batch += "{FILE=" + name + "\r\n{BYTESEND=" + QByteArray::number(bytes.size()) + "\r\n" + bytes;
                s->write(batch + "{END TASK\r\n");
            }
            if (*l == "{END SESSION") return;
        }
        s->flush();
        if (!s->waitForReadyRead(60000)) return;
        r.append(s->readAll());
    }
}

TEST_F(zolPellTcp, AStoreTheHubCallsLeavesOnlyItsOwnFiles) {
    rows(storePort);
    const QByteArray zip12 = randomBytes(3000, 12);
    std::atomic<int> listening{0};
    std::thread st([&] {
        QTcpServer server;
        const bool ok = server.listen(QHostAddress::LocalHost, storePort);
        listening = ok ? 1 : -1;
        if (ok) scriptedStore(server, {{"STSA0013.ZIP", randomBytes(2000, 13)}, {"STSA0012.ZIP", zip12}});
    });
    while (listening == 0) QThread::msleep(5);
    ASSERT_EQ(listening, 1);
    auto hb = hub.start("PELLHTCP MANUAL=12" + folders(hub));
    runAll({hb.get()}, nullptr);
    st.join();
    const QString log = hub.log();
    EXPECT_NE(exitOf(*hb), 0) << log.toStdString();
    EXPECT_EQ(QDir(hub.in).entryList(QDir::Files | QDir::Hidden), QStringList{"STSA0012.ZIP"}) << log.toStdString();
    EXPECT_TRUE(zolTest::readAll(hub.in + "/STSA0012.ZIP") == zip12);
    EXPECT_TRUE(log.contains("Refused File: STSA0013.ZIP - Not A File Of Store #12")) << log.toStdString();
}

TEST_F(zolPellTcp, AListenOnATakenPortIsTriedAtItsOwnPaceAndTheLogStaysSmall) {
    rows(storePort);
    // The hub's own row gives no polling window: unattended, it waits 23 hours for a call.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::Any, hubPort));
    const QString failed = "Unable To Listen On Port " + QString::number(hubPort) + " - port in use";
    const QDateTime started = QDateTime::currentDateTime();
    QElapsedTimer ran, held;
    ran.start();
    auto hb = hub.start("PELLHTCP CALLIN=Y" + folders(hub));
    std::thread caller;
    // The port stays taken a few seconds after the hub first found it so (time for a
    // retry that does not wait to write the log full); then store 12 calls.
    runAll({hb.get()}, nullptr, [&] {
        if (!held.isValid() && hub.log().contains(failed)) held.start();
        if (held.isValid() && squatter.isListening() && held.elapsed() > 3000) {
            squatter.close();
            caller = std::thread([&] { scriptedCall("127.0.0.1", hubPort, {"12"}); });
        }
    });
    if (caller.joinable()) caller.join();
    const QDateTime ended = QDateTime::currentDateTime();
    const qint64 minutes = ran.elapsed() / 60000;
    const QString log = hub.log();
    const std::string shown = log.left(3000).toStdString();
    EXPECT_EQ(exitOf(*hb), 0) << shown;
    // The first failure, then at most one line a minute, and the count still untold.
    EXPECT_GE(log.count(failed), 1) << shown;
    EXPECT_LE(log.count(failed), 2 + minutes) << log.size() << " bytes of log:\n" << shown;
    EXPECT_LE(log.count("\r\n"), 40 + 2 * minutes) << shown;
    EXPECT_FALSE(log.contains("TCP Session Canceled")) << shown;
    // The wait's end is in the log: 23 hours on.
    const qsizetype at = log.indexOf("Waiting For A Call Until ");
    ASSERT_GE(at, 0) << shown;
    const qsizetype from = at + qsizetype(strlen("Waiting For A Call Until "));
    const QDateTime until = QDateTime::fromString(log.mid(from, log.indexOf("\r\n", at) - from), "M/d/yyyy h:mm AP");
    ASSERT_TRUE(until.isValid()) << shown;
    EXPECT_GE(until, started.addSecs(23 * 3600 - 60)) << until.toString().toStdString();
    EXPECT_LE(until, ended.addSecs(23 * 3600)) << until.toString().toStdString();
}

// A scripted hub calling store 12's port: hostile names and bad sizes, each with bytes
// behind it, then one good file; returns what the store sent back.
QByteArray hostileCall(quint16 port, const QByteArray& good) {
    QTcpSocket s;
    if (!connectWithin(s, port)) return "<no connection>";
    QByteArray all = "CONNECT\r\n{START RECEIVE\r\n";
    for (const char* name : {"..\\ZOL.INI", "/etc/x.ZIP", "C:A.ZIP", "A/B.ZIP", "A\rB.ZIP"})
        all += QByteArray("{FILE=") + name + "\r\n{BYTESEND=4\r\nEVIL";
    for (const char* size : {"-1", "4294967296", "1e3"}) all += QByteArray("{FILE=HBBAD0012.ZIP\r\n{BYTESEND=") + size + "\r\n";
    all += "{FILE=HBGOOD0012.ZIP\r\n{BYTESEND=" + QByteArray::number(good.size()) + "\r\n" + good + "{END TASK\r\n{START SEND\r\n";
    s.write(all);
    s.waitForBytesWritten(30000);
    QByteArray back;
    while (!back.contains("{END TASK") && s.waitForReadyRead(60000)) back += s.readAll();
    s.write("{END SESSION\r\n");
    s.waitForBytesWritten(30000);
    s.waitForDisconnected(10000);
    return back;
}

TEST_F(zolPellTcp, HostileNamesAndSizesWriteNothingAndTheGoodFileAfterThemArrives) {
    rows(0);
    const QByteArray good = randomBytes(5000, 5);
    auto st = store.start("PELLSTCP" + folders(store));
    QByteArray back;
    std::thread hubPeer([&] { back = hostileCall(storePort, good); });
    runAll({st.get()}, nullptr);
    hubPeer.join();
    EXPECT_EQ(exitOf(*st), 0) << store.log().toStdString();
    EXPECT_EQ(store.files(store.in), QStringList{"HBGOOD0012.ZIP"});
    EXPECT_TRUE(zolTest::readAll(store.in + "/HBGOOD0012.ZIP") == good);
    EXPECT_EQ(QDir(store.data).entryList({"*.INI", "*.ZIP", "~*"}, QDir::Files | QDir::Hidden), QStringList{});
    EXPECT_EQ(back.count("END TRANSFER"), 1) << back.toStdString();
    for (const char* refused : {"Refused File: ..\\ZOL.INI", "Refused File: /etc/x.ZIP", "Refused File: C:A.ZIP",
                                "Refused File: A/B.ZIP", "Refused File Size: 4294967296"})
        EXPECT_TRUE(store.log().contains(refused)) << refused << "\n" << store.log().toStdString();
}

// A scripted hub calling store 12's port with one file, as an older program ("CONNECT":
// it deletes what "END TRANSFER" confirms) or as one that waits to be told what was placed
// ("CONNECT", then "PLACES AT END"). Once the store has confirmed the file, `confirmed` is set and the
// link stays open (the session not over) until `over`.
void callWithOneFile(quint16 port, const QByteArray& connect, const QByteArray& bytes, std::atomic<bool>& confirmed,
                     const std::atomic<bool>& over) {
    QTcpSocket s;
    if (!connectWithin(s, port)) return;
    s.write(connect + "\r\n{START RECEIVE\r\n{FILE=HBONE0012.ZIP\r\n{BYTESEND=" + QByteArray::number(bytes.size()) +
            "\r\n" + bytes);
    s.waitForBytesWritten(30000);
    QByteArray back;
    while (!back.contains("END TRANSFER") && s.waitForReadyRead(60000)) back += s.readAll();
    confirmed = back.contains("END TRANSFER");
    while (!over) QThread::msleep(5);
}

TEST_F(zolPellTcp, AReceiverKilledBeforeTheSessionsEndPlacesAtItsNextStartWhatItsSenderLetGoAndDropsTheRest) {
    struct Case {
        QByteArray connect;
        bool placed;  // the sender let it go on "END TRANSFER"
    };
    for (const Case& c : {Case{"CONNECT", true}, Case{"CONNECT\r\nPLACES AT END", false}}) {
        SCOPED_TRACE(c.connect.toStdString());
        for (const QString& d : {store.in, store.prog}) {
            QDir(d).removeRecursively();
            QDir().mkpath(d);
        }
        QFile::remove(store.data + "/PELLLOG.ZOL");
        rows(0);
        const QByteArray bytes = randomBytes(5000, 55);
        auto st = store.start("PELLSTCP" + folders(store));
        std::atomic<bool> confirmed{false}, over{false};
        std::thread hubPeer([&] { callWithOneFile(storePort, c.connect, bytes, confirmed, over); });
        while (!confirmed && st->state() != QProcess::NotRunning) st->waitForFinished(5);
        // The store has written the file and said so; it dies before the session ends.
        st->kill();
        st->waitForFinished(10000);
        over = true;
        hubPeer.join();
        ASSERT_TRUE(confirmed) << store.log().toStdString();
        // Held, not placed, and not said to be received.
        ASSERT_EQ(store.files(store.in).size(), 1);
        EXPECT_TRUE(store.files(store.in).first().startsWith("~HBONE0012.ZIP.")) << store.files(store.in).first().toStdString();
        EXPECT_FALSE(store.log().contains("Received ")) << store.log().toStdString();
        EXPECT_EQ(QDir(store.prog).entryList({"*.TCPHELD.LST"}).size(), 1);
        // The next start, whatever it runs, settles what the killed session held.
        auto next = store.start("");
        next->waitForFinished(120000);
        const QString target = QDir::toNativeSeparators(store.in + "/HBONE0012.ZIP");
        EXPECT_EQ(QDir(store.in).entryList(QDir::Files | QDir::Hidden), c.placed ? QStringList{"HBONE0012.ZIP"} : QStringList{});
        if (c.placed) {
            EXPECT_TRUE(zolTest::readAll(target) == bytes);
            EXPECT_TRUE(store.log().contains("Received " + target)) << store.log().toStdString();
        } else {
            EXPECT_TRUE(store.log().contains("Dropped File: " + target + " - Its Sender Keeps It")) << store.log().toStdString();
        }
        EXPECT_EQ(QDir(store.prog).entryList({"*.TCPHELD.LST"}), QStringList{});
    }
}

}  // namespace
