// Every TCP road between two real zolPell processes (a hub, store 1, and store 12; SQLite,
// run unattended), with zips going both ways, killed with SIGKILL at random moments: one
// end or the other, at a moment drawn evenly from the road's measured length (from the
// caller's connection to the end of both programs, as a run never killed took it). Then
// both run again without a kill, and the export and import folders of both sites must be
// what the run never killed left: no zip lost, none twice, no work file. The seed is
// printed; ZOL_RANDOM_KILL_SEED replays a run, ZOL_RANDOM_KILLS sets the kills per road
// and end.
#include "zolPellTcpSites.h"
#include "zolRandomKill.h"
#include "zolTest.h"
#include "zolTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// What the exchange leaves at a site that counts: both folders, every file (hidden ones
// too) with its bytes, and the program folder's lists of held files.
std::map<QString, QByteArray> exchangeState(const zolTcpSites::Site& site) {
    std::map<QString, QByteArray> s;
    for (const auto& [path, bytes] : treeOf(site.out)) s["out/" + path] = bytes;
    for (const auto& [path, bytes] : treeOf(site.in)) s["in/" + path] = bytes;
    for (const QString& list : QDir(site.prog).entryList({"*.TCPHELD.LST"}))
        s["program/" + list] = zolTest::readAll(site.prog + "/" + list);
    return s;
}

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
        hubPort = zolTcpSites::freePort();
        storePort = zolTcpSites::freePort();
        toHub = std::make_unique<zolTcpSites::Relay>(hubPort);
        toStore = std::make_unique<zolTcpSites::Relay>(storePort);
        // One first start per site makes its tables; every run starts from a copy.
        hubTemplate.make(tmp.path() + "/template", "hub");
        storeTemplate.make(tmp.path() + "/template", "store");
        for (zolTcpSites::Site* s : {&hubTemplate, &storeTemplate}) zolTcpSites::firstStart(*s);
        const QString stores = zolTcpSites::storesRows(1);
        zolTcpSites::commonRowsOfHubAndStore12(hubTemplate, storeTemplate);
        if (HasFatalFailure()) return;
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
    QString folders(const zolTcpSites::Site& s) const { return " EXPORTPATH=" + s.out + " IMPORTPATH=" + s.in; }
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
    zolTcpSites::Relay& relayOf(const KillRoad& road) { return road.hubAnswers ? *toHub : *toStore; }
    std::map<QString, QByteArray> stateOfBoth() const {
        std::map<QString, QByteArray> s;
        for (const auto& [path, bytes] : exchangeState(hub)) s["hub/" + path] = bytes;
        for (const auto& [path, bytes] : exchangeState(store)) s["store/" + path] = bytes;
        return s;
    }
    std::string logs() const { return ("--- hub\n" + hub.log() + "--- store\n" + store.log()).toStdString(); }

    zolTest::TempDir tmp;
    zolTcpSites::Site hubTemplate, storeTemplate, hub, store;
    quint16 hubPort = 0, storePort = 0;
    std::unique_ptr<zolTcpSites::Relay> toHub, toStore;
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
