// Every TCP road between two real zolPell processes (a hub, store 1, and store 12; SQLite,
// run unattended), with zips going both ways, killed with SIGKILL at random moments: one
// end or the other, at a moment drawn evenly from the road's measured length (from the
// caller's connection to the end of both programs, as a run never killed took it). Then
// both run again without a kill, and the export and import folders of both sites must be
// what the run never killed left: no zip lost, none twice, no work file. The seed is
// printed; ZOL_RANDOM_KILL_SEED replays a run, ZOL_RANDOM_KILLS sets the kills per road
// and end.
#include "zolRandomKill.h"
#include "zolTest.h"
#include "zolTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// A loopback port a Stores row can hold (the row keeps it in a SMALLINT).
bool listenForKillRow(QTcpServer& s) {
    const int span = 32767 - 20000;
    static int next = static_cast<int>(QCoreApplication::applicationPid() * 4001 % span);
    const int first = next;
    next = (next + 89) % span;
    for (int n = 0; n < span; ++n)
        if (s.listen(QHostAddress::LocalHost, static_cast<quint16>(20000 + (first + n) % span))) return true;
    return false;
}

quint16 freeKillPort() {
    QTcpServer s;
    return listenForKillRow(s) ? s.serverPort() : 0;
}

// One site of one run: data folder (zol.db, export and import folders), settings and
// program folder.
struct KillSite {
    QString name, data, config, prog, out, in;

    void make(const QString& root, const QString& siteName) {
        name = siteName;
        data = root + "/" + name;
        config = data + "-config";
        prog = data + "-program";
        out = data + "/out";
        in = data + "/in";
        for (const QString& d : {data, config, prog, out, in}) QDir().mkpath(d);
        zolTest::writeAll(data + "/zol.db", {});
        // The wire's fixed pauses are skipped: a session lasts as long as its bytes.
        const QByteArray ini = "[DATABASE]\nEngine=SQLITE\nDBName=zol.db\nDATAPATH=" + data.toUtf8() +
                               "\nSTATION=1\n\n[PATHS]\nProgramFolder=" + prog.toUtf8() + "\nSafeFolder=" + data.toUtf8() +
                               "-safe\n\n[PELL]\nTcpPauses=N\n";
        zolTest::writeAll(config + "/ZOL Settings.conf", ini);
    }
    std::unique_ptr<QProcess> start(const QString& task) const {
        zolTest::writeAll(data + "/T.TSK", "TCP run\r\n" + task.toUtf8() + "\r\n");
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setProgram(zolTest::binaryDir() + "/bin/zolPell");
        p->setArguments({"/MODE=UA", "/TASKFILE=T.TSK", "/DATAPATH=" + data, "/STATION=1"});
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start();
        return p;
    }
    QString log() const { return QString::fromLatin1(zolTest::readAll(data + "/PELLLOG.ZOL")); }
    bool sql(const QString& statement) const {
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tcpkill-" + name);
            db.setDatabaseName(data + "/zol.db");
            if (db.open()) {
                QSqlQuery q(db);
                ok = q.exec(statement);
                if (!ok) ADD_FAILURE() << q.lastError().text().toStdString() << " in " << statement.toStdString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("tcpkill-" + name);
        return ok;
    }
    // What the exchange leaves that counts: both folders, every file (hidden ones too) with
    // its bytes, and the program folder's lists of held files.
    std::map<QString, QByteArray> state() const {
        std::map<QString, QByteArray> s;
        for (const auto& [path, bytes] : treeOf(out)) s["out/" + path] = bytes;
        for (const auto& [path, bytes] : treeOf(in)) s["in/" + path] = bytes;
        for (const QString& list : QDir(prog).entryList({"*.TCPHELD.LST"})) s["program/" + list] = zolTest::readAll(prog + "/" + list);
        return s;
    }
};

// Hands one caller's connection after another on to `target` (trying until it listens),
// both ways, unchanged; a side that ends its connection ends the other's.
class KillRelay {
public:
    explicit KillRelay(quint16 target) : target_(target) { listenForKillRow(server_); }
    quint16 port() const { return server_.serverPort(); }
    int connections() const { return connections_; }
    void pump() {
        if (!a_ && server_.hasPendingConnections()) {
            a_.reset(server_.nextPendingConnection());
            a_->setParent(nullptr);
            b_.reset();
            up_.clear();
            down_.clear();
            ++connections_;
            since_.start();
        }
        if (!a_) return;
        if (!b_) {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QHostAddress::LocalHost, target_);
            if (s->waitForConnected(200)) b_ = std::move(s);
            else if (since_.elapsed() > 60000) close();
            if (!b_) return;
        }
        up_ += a_->readAll();
        down_ += b_->readAll();
        forward(up_, *b_);
        forward(down_, *a_);
        const bool aGone = a_->state() != QAbstractSocket::ConnectedState && a_->bytesAvailable() == 0;
        const bool bGone = b_->state() != QAbstractSocket::ConnectedState && b_->bytesAvailable() == 0;
        if ((aGone && up_.isEmpty()) || (bGone && down_.isEmpty())) close();
    }

    // The answerer died before it took the call on: the caller's connection ends, as a
    // call to a port nobody listens on would.
    void answererGone() {
        if (a_ && !b_) close();
    }

private:
    static void forward(QByteArray& pending, QTcpSocket& to) {
        if (pending.isEmpty() || to.state() != QAbstractSocket::ConnectedState) return;
        to.write(pending);
        to.flush();
        pending.clear();
    }
    void close() {
        for (auto* s : {a_.get(), b_.get()})
            if (s) {
                s->flush();
                s->disconnectFromHost();
            }
        if (a_) closing_.push_back(std::move(a_));
        if (b_) closing_.push_back(std::move(b_));
    }

    QTcpServer server_;
    quint16 target_;
    int connections_ = 0;
    std::unique_ptr<QTcpSocket> a_, b_;
    std::vector<std::unique_ptr<QTcpSocket>> closing_;
    QByteArray up_, down_;
    QElapsedTimer since_;
};

QByteArray killBytes(qint64 n, quint32 seed) {
    QRandomGenerator g(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i) b[i] = char(g.generate() & 0xFF);
    return b;
}

// A road: who answers, who calls, with which task lines.
struct KillRoad {
    const char* name;
    bool hubAnswers;  // the store calls the listening hub; else the hub calls the answering store
};

class zolPellTcpRandomKills : public testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo(zolTest::binaryDir() + "/bin/zolPell").isExecutable()) GTEST_SKIP() << "zolPell is not built";
        hubPort = freeKillPort();
        storePort = freeKillPort();
        toHub = std::make_unique<KillRelay>(hubPort);
        toStore = std::make_unique<KillRelay>(storePort);
        // One first start per site makes its tables; every run starts from a copy.
        hubTemplate.make(tmp.path() + "/template", "hub");
        storeTemplate.make(tmp.path() + "/template", "store");
        for (KillSite* s : {&hubTemplate, &storeTemplate}) {
            auto p = s->start("");
            p->waitForFinished(120000);
        }
        const QString stores =
            "INSERT INTO Stores (StoreNumber, Name, PollDays, MaxTrys, Attempts, Hub, Port, PollMethod, IPAddress) VALUES "
            "('   1', 'Head office', 'Su Mo Tu We Th Fr Sa', 1, 0, 1, %1, 'T', '127.0.0.1'), "
            "('  12', 'Store twelve', 'Su Mo Tu We Th Fr Sa', 1, 0, 0, %2, 'T', '127.0.0.1')";
        ASSERT_TRUE(hubTemplate.sql("DELETE FROM COMMON"));
        ASSERT_TRUE(hubTemplate.sql(
            "INSERT INTO COMMON (DupID, Cname, StoreNumber, MultiStore, MaxStations) VALUES ('1', 'Hub', 1, 'H', 0)"));
        ASSERT_TRUE(storeTemplate.sql("DELETE FROM COMMON"));
        ASSERT_TRUE(storeTemplate.sql(
            "INSERT INTO COMMON (DupID, Cname, StoreNumber, MultiStore, MaxStations) VALUES ('1', 'Store 12', 12, 'N', 0)"));
        // The hub calls store 12 through its relay; the store listens on its own row's port.
        ASSERT_TRUE(hubTemplate.sql(stores.arg(hubPort).arg(toStore->port())));
        ASSERT_TRUE(storeTemplate.sql(stores.arg(hubPort).arg(storePort)));
    }

    // A run's two sites, fresh from the templates, with the zips of the exchange.
    void freshRun(const QString& root) {
        hub.make(root, "hub");
        store.make(root, "store");
        for (const auto& [from, to] : {std::pair{&hubTemplate, &hub}, std::pair{&storeTemplate, &store}}) {
            QFile::remove(to->data + "/zol.db");
            ASSERT_TRUE(QFile::copy(from->data + "/zol.db", to->data + "/zol.db"));
        }
        const QList<qint64> sizes = {1, 4000, 150000};
        const char* letters = "ABC";
        for (int i = 0; i < sizes.size(); ++i) {
            zolTest::writeAll(hub.out + QString("/HB%1SND0012.ZIP").arg(letters[i]), killBytes(sizes[i], 300 + i));
            zolTest::writeAll(store.out + QString("/ST%1UPL0012.ZIP").arg(letters[i]), killBytes(sizes[i], 400 + i));
        }
    }
    QString folders(const KillSite& s) const { return " EXPORTPATH=" + s.out + " IMPORTPATH=" + s.in; }
    std::unique_ptr<QProcess> startAnswerer(const KillRoad& road) {
        return road.hubAnswers ? hub.start("PELLHTCP CALLIN=Y" + folders(hub)) : store.start("PELLSTCP" + folders(store));
    }
    std::unique_ptr<QProcess> startCaller(const KillRoad& road) {
        return road.hubAnswers ? store.start("PELLSTCP CALLHUB=Y HUBPHONE=127.0.0.1 PORTNUM=" +
                                             QString::number(toHub->port()) + folders(store))
                               : hub.start("PELLHTCP MANUAL=12" + folders(hub));
    }
    // Pumps both relays and events until `done` holds or the guard passes (a failure).
    bool pumpUntil(const std::function<bool()>& done, int guardMs = 60000) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > guardMs) return false;
            toHub->pump();
            toStore->pump();
            QCoreApplication::processEvents();
            QThread::usleep(500);
        }
        return true;
    }
    static bool running(const std::unique_ptr<QProcess>& p) { return p && p->state() != QProcess::NotRunning; }
    static int exitOf(const std::unique_ptr<QProcess>& p) {
        return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    }
    KillRelay& relayOf(const KillRoad& road) { return road.hubAnswers ? *toHub : *toStore; }
    std::map<QString, QByteArray> stateOfBoth() const {
        std::map<QString, QByteArray> s;
        for (const auto& [path, bytes] : hub.state()) s["hub/" + path] = bytes;
        for (const auto& [path, bytes] : store.state()) s["store/" + path] = bytes;
        return s;
    }
    std::string logs() const { return ("--- hub\n" + hub.log() + "--- store\n" + store.log()).toStdString(); }

    zolTest::TempDir tmp;
    KillSite hubTemplate, storeTemplate, hub, store;
    quint16 hubPort = 0, storePort = 0;
    std::unique_ptr<KillRelay> toHub, toStore;
};

TEST_F(zolPellTcpRandomKills, EveryTcpRoadKilledAtRandomLosesNothingDoublesNothingAndLeavesNoWorkFile) {
    QRandomGenerator draw(zolRandomKill::seed("TCP random kills"));
    const int kills = zolRandomKill::killsPerRoad(3);
    const KillRoad roads[] = {{"the store calls the listening hub", true}, {"the hub calls the answering store", false}};
    int run = 0;
    QStringList figures;
    bool allSurvived = true;
    for (const KillRoad& road : roads) {
        // The run never killed: what every killed run must end as, and the road's length.
        freshRun(tmp.path() + "/run" + QString::number(++run));
        const int before = relayOf(road).connections();
        auto answerer = startAnswerer(road);
        auto caller = startCaller(road);
        QElapsedTimer since;
        ASSERT_TRUE(pumpUntil([&] {
            if (!since.isValid() && relayOf(road).connections() > before) since.start();
            return !running(answerer) && !running(caller);
        })) << logs();
        ASSERT_TRUE(since.isValid()) << logs();
        const qint64 length = since.elapsed();
        ASSERT_EQ(exitOf(answerer), 0) << logs();
        ASSERT_EQ(exitOf(caller), 0) << logs();
        const std::map<QString, QByteArray> twin = stateOfBoth();
        ASSERT_FALSE(twin.empty());

        for (const bool killHub : {true, false}) {
            zolRandomKill::Tally tally;
            const QString what = QString(road.name) + (killHub ? ", the hub killed" : ", the store killed");
            for (int k = 0; k < kills; ++k) {
                freshRun(tmp.path() + "/run" + QString::number(++run));
                const qint64 moment = zolRandomKill::momentIn(draw, length);
                const int first = relayOf(road).connections();
                answerer = startAnswerer(road);
                caller = startCaller(road);
                std::unique_ptr<QProcess>& victim = killHub == road.hubAnswers ? answerer : caller;
                std::unique_ptr<QProcess>& survivor = killHub == road.hubAnswers ? caller : answerer;
                const bool survivorAnswers = &survivor == &answerer;
                QElapsedTimer at;
                bool killed = false;
                // The survivor ends, or (an answerer) waits for the next call.
                auto settled = [&] {
                    return !running(survivor) ||
                           (survivorAnswers && killed &&
                            (road.hubAnswers ? hub : store).log().contains("Session Failed - Waiting For The Next Call"));
                };
                ASSERT_TRUE(pumpUntil([&] {
                    if (!at.isValid() && relayOf(road).connections() > first) at.start();
                    if (!killed && at.isValid() && at.elapsed() >= moment && running(victim)) {
                        victim->kill();
                        victim->waitForFinished(10000);
                        killed = true;
                        if (!survivorAnswers) relayOf(road).answererGone();
                    }
                    return !running(victim) && settled();
                })) << what.toStdString() << " at " << moment << " ms\n" << logs();
                if (killed) ++tally.kills;
                else ++tally.missed;
                // The rerun, never killed: whoever is not running starts again.
                if (!running(answerer)) answerer = startAnswerer(road);
                caller = startCaller(road);
                ASSERT_TRUE(pumpUntil([&] { return !running(answerer) && !running(caller); }))
                    << what.toStdString() << " (rerun)\n" << logs();
                const std::map<QString, QByteArray> after = stateOfBoth();
                const bool same = after == twin && exitOf(answerer) == 0 && exitOf(caller) == 0;
                if (killed && same) ++tally.survived;
                if (!same) {
                    allSurvived = false;
                    QStringList differ;
                    for (const auto& [path, bytes] : twin)
                        if (!after.count(path)) differ << "lost " + path;
                        else if (after.at(path) != bytes) differ << "changed " + path;
                    for (const auto& [path, bytes] : after)
                        if (!twin.count(path)) differ << "left " + path;
                    ADD_FAILURE() << what.toStdString() << ", killed at " << moment << " of " << length << " ms"
                                  << (killed ? "" : " (after the end)") << ": " << differ.join(", ").toStdString()
                                  << "; exits " << exitOf(answerer) << "/" << exitOf(caller) << "\n"
                                  << logs();
                }
            }
            figures << tally.line(what);
        }
    }
    std::printf("%s\n", figures.join("\n").toLocal8Bit().constData());
    EXPECT_TRUE(allSurvived) << figures.join("\n").toStdString();
}

}  // namespace
