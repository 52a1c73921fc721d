// The real zolPell killed (SIGKILL) at random moments of its own measured length, on the
// roads where a kill used to leave something behind: a site's first start (on either
// engine), a bundle placed over many files (SFILERCV UNZIP=Y) and the hot-key sets
// (SHOTKRCV), and one night of the exchange (the hub sends, the store takes in and sends,
// the hub takes in) through the shared folder and over the SFTP site (a real sshd) and the
// FTP site (a real vsftpd) on loopback. After each kill the next start of the site (a list
// with no task) must find nothing half: a placement is the old set whole or the new one, and no work
// file of the killed run is left anywhere; then the road is run again without a kill and
// every table and every file of the sites must be what a twin run never killed left.
// The moments come from a seed printed at the start (ZOL_RANDOM_KILL_SEED=<n> repeats a
// run; ZOL_RANDOM_KILLS=<n> sets the kills per road, 3 unless told). Beside them, a kill
// between making a table and filling it with its default rows, chosen by what the run has
// done. Needs the zolPell program built (ctest runs after the whole build).
#include "../transport/zolFtpServer.h"
#include "../transport/zolSshServer.h"
#include "zolEngineFixture.h"
#include "zolInfoZip.h"
#include "zolTree.h"
#include "zolTwoSitesFixture.h"
#include "zolWebLogons.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <random>

namespace {

// The run's seed: from ZOL_RANDOM_KILL_SEED, else drawn; printed once.
quint64 rkSeed() {
    static const quint64 seed = [] {
        const QByteArray given = qgetenv("ZOL_RANDOM_KILL_SEED");
        bool ok = false;
        quint64 s = given.toULongLong(&ok);
        if (!ok) s = (quint64(std::random_device{}()) << 32) ^ std::random_device{}();
        std::printf("[ seed     ] ZOL_RANDOM_KILL_SEED=%llu\n", static_cast<unsigned long long>(s));
        return s;
    }();
    return seed;
}
int rkKillsPerRoad() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZOL_RANDOM_KILLS", &ok);
    return ok && n > 0 ? n : 3;
}
// A road's own draw: the same seed gives each road the same moments, whichever runs.
std::mt19937_64 rkDraw(const std::string& road) {
    return std::mt19937_64(rkSeed() ^ std::hash<std::string>{}(road));
}

// The names a run gives its work files and folders: none may be left once a start has run.
// (An export's note of what its file held before a run appended to it, "~<name>.kept", is
// no work file: it is the next export's of that file to finish.)
bool rkIsWorkName(const QString& name) {
    if (name.startsWith(QLatin1Char('~')) && name.endsWith(QLatin1String(".kept"))) return false;
    return name.startsWith(QLatin1Char('~')) || name.startsWith(QLatin1String(".zol"));
}
QStringList rkWorkFilesIn(const QString& root) {
    QStringList out;
    for (const auto& [path, bytes] : treeOf(root))
        for (const QString& part : path.split(QLatin1Char('/')))
            if (rkIsWorkName(part)) {
                out << root + "/" + path;
                break;
            }
    return out;
}

// Kills, and those after which every check held, of one road.
struct RkCount {
    int kills = 0, survived = 0, ended = 0;
};

class RandomKills : public zolTwoSites, public testing::WithParamInterface<QString> {
protected:
    // The engine: the parameter, or its first part ("PSQL/SFTP").
    bool onPg() const { return GetParam().section('/', 0, 0) == QLatin1String("PSQL"); }

    // Takes a site's folders away, for the site to be made anew.
    void wipe(const QString& name) {
        for (const QString& part : {name, name + "-config", name + "-program", name + "-safe"})
            QDir(tmp.file(part)).removeRecursively();
    }
    // Forgets the test's own connection to a site (its database may be made anew).
    static void forget(const ::Site& s) {
        const QString name = "road-" + s.name;
        if (!QSqlDatabase::contains(name)) return;
        QSqlDatabase::database(name).close();
        QSqlDatabase::removeDatabase(name);
    }

    // Every table of a site: each row's values as text (columns named in `varying` left
    // out: what a run writes of its own clock), the rows sorted, by table.
    std::map<QString, QStringList> tablesOf(const ::Site& s, const QStringList& varying = {}) {
        std::map<QString, QStringList> out;
        QSqlQuery names(db(s));
        const QString list = s.pg ? "SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                    "current_schema() AND table_type = 'BASE TABLE'"
                                  : "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'";
        EXPECT_TRUE(names.exec(list));
        QStringList tables;
        while (names.next()) tables << names.value(0).toString();
        for (const QString& t : tables) {
            QSqlQuery q(db(s));
            EXPECT_TRUE(q.exec("SELECT * FROM " + t)) << t.toStdString();
            QStringList rows;
            while (q.next()) {
                QStringList v;
                for (int i = 0; i < q.record().count(); ++i) {
                    if (varying.contains(q.record().fieldName(i), Qt::CaseInsensitive)) continue;
                    QString text = q.value(i).toString();
                    while (text.endsWith(' ')) text.chop(1);
                    v << text;
                }
                rows << v.join('|');
            }
            rows.sort();
            out[t.toLower()] = rows;
        }
        return out;
    }
    // A folder's files with their bytes, but for those named in `leave` (the log, the
    // database's own files: their bytes are the engine's). The stamps a site gave are the
    // clock's, and a send the kill cut gave one the night never killed did not: that file
    // is there or not, its bytes aside.
    static std::map<QString, QByteArray> filesOf(const QString& root, const QStringList& leave = {}) {
        auto tree = treeOf(root);
        for (auto it = tree.begin(); it != tree.end();) {
            const QString top = it->first.section('/', 0, 0);
            bool drop = top == "PELLLOG.ZOL" || top.startsWith("zol.db");
            for (const QString& l : leave) drop = drop || top == l;
            if (!drop && top == "ZIPSTAMP.ZOL") it->second.clear();
            // The kinds of packages taken in: a stamp is never given twice, so a rerun's
            // packages go a minute later than the killed run's, with other digests, and a
            // killed export's zip may go beside the rerun's.
            if (!drop && top.startsWith("ZIPTAKEN")) {
                std::set<QByteArray> kinds;
                for (const QByteArray& line : it->second.split('\n'))
                    if (!line.trimmed().isEmpty()) kinds.insert(line.trimmed().split(' ').first());
                it->second.clear();
                for (const QByteArray& k : kinds) it->second += k + '\n';
            }
            // The makers' orders taken in: their epochs are random, and a killed export's
            // number may go beside the rerun's; what is compared is which makers and kinds.
            if (!drop && top.startsWith("ZIPSEQ")) {
                std::set<QByteArray> kinds;
                for (const QByteArray& line : it->second.split('\n'))
                    if (const QList<QByteArray> f = line.trimmed().split('\t'); f.size() >= 3) kinds.insert(f[0] + ' ' + f[1] + ' ' + f[2]);
                it->second.clear();
                for (const QByteArray& k : kinds) it->second += k + '\n';
            }
            it = drop ? tree.erase(it) : std::next(it);
        }
        return tree;
    }

    // The run of `task` at `site`, killed `ms` after it started (or let end first).
    zolTest::KillOutcome killAfter(const ::Site& site, const QString& task, qint64 ms) {
        QElapsedTimer clock;
        return killRunWhen(site, task, [&] {
            if (!clock.isValid()) clock.start();
            return clock.elapsed() >= ms;
        });
    }
    // A start of the site that runs no task: it must put right what a kill left.
    void startAgain(const ::Site& site) {
        list(site, "NOTHING.TSK", {});
        run(site, "NOTHING.TSK");
        QFile::remove(site.data + "/NOTHING.TSK");
    }
    // The folders a road's runs write, for the work-file check.
    QStringList folders(const ::Site& s) const { return {s.data, s.program}; }

    // The tables that differ, with their first row that differs either way.
    static std::string differing(const std::map<QString, QStringList>& got, const std::map<QString, QStringList>& twin) {
        QStringList out;
        for (const auto& [table, rows] : twin) {
            const QStringList mine = got.count(table) ? got.at(table) : QStringList{};
            if (mine == rows) continue;
            QString first;
            for (const QString& r : rows)
                if (!mine.contains(r)) {
                    first = " missing " + r.left(200);
                    break;
                }
            for (const QString& r : mine)
                if (!rows.contains(r)) {
                    first += " extra " + r.left(200);
                    break;
                }
            out << table + " (" + QString::number(mine.size()) + " rows, the twin " + QString::number(rows.size()) + ")" + first;
        }
        return out.join("; ").toStdString();
    }
    void report(const char* road, const RkCount& c, qint64 lengthMs) {
        std::printf("[ measure  ] %s (%s): %d kills (%d before the end), %d survived; a run takes %lld ms\n", road,
                    qPrintable(GetParam()), c.kills, c.kills - c.ended, c.survived, static_cast<long long>(lengthMs));
    }
};

// ---- A first start ---------------------------------------------------------------------

class FirstStartKills : public RandomKills {
protected:
    void SetUp() override { ZOL_REQUIRE_ENGINE(GetParam()); }
    // A new site as the main job makes it: an empty database, the users to seed beside the
    // program; `users` more than the installation's own before ADMIN.
    void freshSite(int users = 0) {
        forget(hub);
        wipe("hub");
        makeSite(hub, "hub", onPg(), false);
        ASSERT_FALSE(HasFailure());
        QByteArray lines;
        for (int i = 1; i <= users; ++i)
            lines += QString("U%1|0|S%1|User %1|0|0|%2\r\n").arg(i, 5, 10, QLatin1Char('0')).arg(QString(250, 'N')).toLatin1();
        lines += zolTest::readAll(zolTest::sourceDir() + "/share/DefaultSalesCodes.txt");
        ASSERT_TRUE(zolTest::writeAll(hub.program + "/DefaultSalesCodes.txt", lines));
    }
};

TEST_P(FirstStartKills, AKilledFirstStartIsFinishedByTheNextAsIfNeverKilled) {
    freshSite();
    ASSERT_FALSE(HasFailure());
    QElapsedTimer took;
    took.start();
    // (A site without its company record yet ends its first start non-zero: the twin says.)
    const int status = run(hub, "NEW.TSK");
    const qint64 length = took.elapsed();
    const auto twinTables = tablesOf(hub);
    const auto twinFiles = filesOf(hub.data);
    ASSERT_FALSE(twinTables.at("salescode").isEmpty());

    auto draw = rkDraw("FirstStart" + GetParam().toStdString());
    RkCount count;
    for (int k = 0; k < rkKillsPerRoad(); ++k) {
        const qint64 at = std::uniform_int_distribution<qint64>(0, length)(draw);
        SCOPED_TRACE("killed at " + std::to_string(at) + " ms");
        freshSite();
        ASSERT_FALSE(HasFailure());
        const zolTest::KillOutcome outcome = killAfter(hub, "NEW.TSK", at);
        ASSERT_NE(outcome, zolTest::KillOutcome::Stuck);
        ++count.kills;
        if (outcome == zolTest::KillOutcome::Ended) ++count.ended;
        const int failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        EXPECT_EQ(run(hub, "NEW.TSK"), status) << output.toStdString();
        forget(hub);
        EXPECT_EQ(tablesOf(hub), twinTables);
        EXPECT_EQ(filesOf(hub.data), twinFiles);
        for (const QString& f : folders(hub)) EXPECT_EQ(rkWorkFilesIn(f), QStringList{}) << f.toStdString();
        if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() == failuresBefore)
            ++count.survived;
    }
    report("first start", count, length);
}

// Killed while the users are being seeded (many of them, ADMIN last, so the seeding takes
// a while): the table is not there yet, or stands with every user; the next start leaves
// every user there once, ADMIN among them.
TEST_P(FirstStartKills, ATableStandsWithItsDefaultRowsOrNotAtAll) {
    constexpr int kUsers = 1500;
    freshSite(kUsers);
    ASSERT_FALSE(HasFailure());
    const QString find = onPg() ? "SELECT COUNT(*) FROM information_schema.tables WHERE lower(table_name) = 'salescode' "
                                  "AND table_schema = current_schema()"
                                : "SELECT COUNT(*) FROM sqlite_master WHERE name = 'SalesCode'";
    const auto outcome = killRunWhen(hub, "NEW.TSK", [&] {
        const QStringList found = read(hub, find);
        return !found.isEmpty() && found.first() != "0";
    });
    ASSERT_NE(outcome, zolTest::KillOutcome::Stuck);
    forget(hub);
    if (read(hub, find).value(0) != "0") {
        EXPECT_EQ(read(hub, "SELECT COUNT(*) FROM SalesCode"), QStringList{QString::number(kUsers + 1)})
            << "a table without all of its default rows";
    }
    forget(hub);
    run(hub, "NEW.TSK");
    forget(hub);
    EXPECT_EQ(read(hub, "SELECT COUNT(*), COUNT(DISTINCT SalesCode) FROM SalesCode"),
              QStringList{QString("%1|%1").arg(kUsers + 1)});
    EXPECT_EQ(read(hub, "SELECT COUNT(*) FROM SalesCode WHERE SalesCode = 'ADMIN'"), QStringList{"1"});
    EXPECT_EQ(read(hub, "SELECT COUNT(*) FROM TenderTypes"), QStringList{"10"});
    EXPECT_EQ(read(hub, "SELECT COUNT(*) FROM Departments"), QStringList{"1"});
    forget(hub);
}

INSTANTIATE_TEST_SUITE_P(Engines, FirstStartKills, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         [](const auto& info) { return info.param.toStdString(); });

// ---- Placements over many files --------------------------------------------------------

// A store whose received folder holds an old set of files, and a bundle from the hub that
// replaces them (the same names with new bytes, and names of its own).
class PlacementKills : public RandomKills {
protected:
    static constexpr int kFiles = 1500;

    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        for (const char* tool : {"zip", "unzip"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) GTEST_SKIP() << tool << " missing";
        makeSite(store, "store", onPg());
        ASSERT_FALSE(HasFailure());
        seed(store, 12, "N");
        received = tmp.file("store-received");
        forget(store);
    }
    // The set named `prefix`NNNN`suffix` of `count` files, each saying `what`.
    static std::vector<std::pair<QString, QByteArray>> set(const QString& prefix, const QString& suffix, int count,
                                                           const QByteArray& what) {
        std::vector<std::pair<QString, QByteArray>> out;
        for (int i = 0; i < count; ++i)
            out.emplace_back(prefix + QString("%1").arg(i, 4, 10, QLatin1Char('0')) + suffix,
                             what + " " + QByteArray::number(i) + "\r\n");
        return out;
    }
    static void lay(const QString& folder, const std::vector<std::pair<QString, QByteArray>>& files) {
        QDir().mkpath(folder);
        for (const auto& [name, bytes] : files) ASSERT_TRUE(zolTest::writeAll(folder + "/" + name, bytes));
    }
    // Removes every file of `folder` matching `pattern` (hidden ones too).
    static void clear(const QString& folder, const QString& pattern) {
        for (const QString& f : QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(folder + "/" + f);
    }

    // One road: `prepare` lays the old set and the bundle; `oldOrNew` says whether what a
    // start after a kill finds is one set whole (the old or the new).
    void road(const char* name, const QString& task, const std::function<void()>& prepare,
              const std::function<std::map<QString, QByteArray>()>& placed,
              const std::map<QString, QByteArray>& oldSet, const std::map<QString, QByteArray>& newSet) {
        list(store, "PLACE.TSK", {task});
        prepare();
        QElapsedTimer took;
        took.start();
        run(store, "PLACE.TSK");
        const qint64 length = took.elapsed();
        ASSERT_TRUE(placed() == newSet) << zolTest::readAll(store.data + "/PELLLOG.ZOL").toStdString();
        const auto twinTables = tablesOf(store, {"LastPolled", "DateTime", "LogDate", "LogTime"});
        forget(store);
        const auto twinFiles = filesOf(store.data, {"PLACE.TSK"});
        const auto twinReceived = filesOf(received);

        auto draw = rkDraw(std::string(name) + GetParam().toStdString());
        RkCount count;
        for (int k = 0; k < rkKillsPerRoad(); ++k) {
            const qint64 at = std::uniform_int_distribution<qint64>(0, length)(draw);
            SCOPED_TRACE(std::string(name) + " killed at " + std::to_string(at) + " ms");
            prepare();
            const auto outcome = killAfter(store, "PLACE.TSK", at);
            ASSERT_NE(outcome, zolTest::KillOutcome::Stuck);
            ++count.kills;
            if (outcome == zolTest::KillOutcome::Ended) ++count.ended;
            const int before = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
            startAgain(store);
            const auto found = placed();
            EXPECT_TRUE(found == oldSet || found == newSet)
                << found.size() << " files, neither the old set (" << oldSet.size() << ") nor the new (" << newSet.size()
                << ")";
            QStringList written = folders(store);
            written << received;
            for (const QString& f : written) EXPECT_EQ(rkWorkFilesIn(f), QStringList{}) << f.toStdString();
            run(store, "PLACE.TSK");
            EXPECT_TRUE(placed() == newSet) << "the rerun did not place the new set whole";
            EXPECT_EQ(tablesOf(store, {"LastPolled", "DateTime", "LogDate", "LogTime"}), twinTables);
            forget(store);
            EXPECT_EQ(filesOf(store.data, {"PLACE.TSK"}), twinFiles);
            EXPECT_EQ(filesOf(received), twinReceived);
            if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() == before)
                ++count.survived;
        }
        report(name, count, length);
    }

    QString received;
};

TEST_P(PlacementKills, ABundleOverManyFilesIsPlacedWholeOrNotAtAll) {
    const auto oldFiles = set("f", ".txt", kFiles, "old");
    auto newFiles = set("f", ".txt", kFiles, "new");
    for (const auto& extra : set("g", ".txt", kFiles / 10, "added")) newFiles.push_back(extra);
    const QString zip = tmp.file("HBUF0012.ZIP");
    infoZipNamed(zip, tmp.file("zipwork"), newFiles);
    std::map<QString, QByteArray> oldSet, newSet;
    for (const auto& [n, b] : oldFiles) oldSet[n] = b;
    for (const auto& [n, b] : newFiles) newSet[n] = b;
    road(
        "bundle placement", "SFILERCV UNZIP=Y UNZIPPATH=" + received,
        [&] {
            QDir(received).removeRecursively();
            lay(received, oldFiles);
            QFile::remove(store.data + "/HBUF0012.ZIP");
            ASSERT_TRUE(QFile::copy(zip, store.data + "/HBUF0012.ZIP"));
        },
        [&] {
            // The bundle itself is kept beside what it placed.
            auto tree = treeOf(received);
            tree.erase("HBUF0012.ZIP");
            return tree;
        },
        oldSet, newSet);
}

TEST_P(PlacementKills, TheHotKeySetsAreReplacedWholeOrNotAtAll) {
    const auto oldFiles = set("HKSET", ".SDF", kFiles, "old keys");
    const auto newFiles = set("HKSET", ".SDF", kFiles + kFiles / 10, "new keys");
    const QString zip = tmp.file("HBHK0012.ZIP");
    infoZipNamed(zip, tmp.file("zipwork"), newFiles);
    std::map<QString, QByteArray> oldSet, newSet;
    for (const auto& [n, b] : oldFiles) oldSet[n] = b;
    for (const auto& [n, b] : newFiles) newSet[n] = b;
    const auto sets = [&] {
        std::map<QString, QByteArray> out;
        for (const QString& n : QDir(store.data).entryList({"HKSET*.SDF"}, QDir::Files | QDir::Hidden))
            out[n] = zolTest::readAll(store.data + "/" + n);
        return out;
    };
    road(
        "hot-key sets", "SHOTKRCV",
        [&] {
            clear(store.data, "HKSET*.SDF");
            lay(store.data, oldFiles);
            QFile::remove(store.data + "/HBHK0012.ZIP");
            ASSERT_TRUE(QFile::copy(zip, store.data + "/HBHK0012.ZIP"));
        },
        sets, oldSet, newSet);
}

INSTANTIATE_TEST_SUITE_P(Engines, PlacementKills, testing::Values(QStringLiteral("SQLITE")),
                         [](const auto& info) { return info.param.toStdString(); });

// ---- One night of the exchange ---------------------------------------------------------

class NightKills : public RandomKills {
protected:
    void SetUp() override { ZOL_REQUIRE_ENGINE(GetParam()); }

    // Both sites as a night finds them: a customer and items of the hub's, a customer of
    // the store's, the night's lists (`road`, when given, sets the sites on another road
    // before the hub's first send).
    void makeSites(const std::function<void()>& road = {}) {
        forget(hub);
        forget(store);
        wipe("hub");
        wipe("store");
        makeNightSites(onPg());
        if (HasFailure()) return;
        if (road) road();
        if (HasFailure()) return;
        // The hub's first send makes its table of items.
        run(hub, "HUB.TSK");
        exec(hub, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                  "INSERT INTO invt1 (SL, ItemID, Description, RecordNum, Price, QtyOnHand, QTYINPACK, Poll) "
                  "SELECT CAST(100000 + i AS TEXT), 'N' || CAST(i AS TEXT), 'Item ' || CAST(i AS TEXT), i, 1 + i / 100.0, "
                  "0, 1, 'Y' FROM n");
        exec(hub, "INSERT INTO Names (NameID, ARCode, ADDRESS, PHONE, NOTES, BALANCE, STORENUM, POLL) VALUES "
                  "(3, 'HUBCUST', '3 Hub Road', '555-0300', 'N', 0, 1, 'Y')");
        exec(store, "INSERT INTO Names (NameID, ARCode, ADDRESS, PHONE, NOTES, BALANCE, STORENUM, POLL) VALUES "
                    "(7, 'STORECUST', '1 Old Road', '555-0100', 'N', 0, 12, 'Y')");
        forget(hub);
        forget(store);
    }
    struct Step {
        ::Site* site;
        const char* list;
    };
    std::vector<Step> steps() { return {{&hub, "HUB.TSK"}, {&store, "STORE.TSK"}, {&hub, "RECEIVE.TSK"}}; }
    // What both sites hold after the night (their clocks' columns aside).
    struct State {
        std::map<QString, QStringList> hubTables, storeTables;
        std::map<QString, QByteArray> hubFiles, storeFiles;
        bool operator==(const State&) const = default;
    };
    State state() {
        static const QStringList varying = {"LastPolled", "DateTime", "LogDate", "LogTime", "SentDate", "DateSent",
                                            "LastUpdate", "TimeStamp", "PollDate"};
        State s{tablesOf(hub, varying), tablesOf(store, varying), filesOf(hub.data), filesOf(store.data)};
        forget(hub);
        forget(store);
        return s;
    }


    // The night run through once never killed (the twin, and the night's length), then
    // `kills` times made anew by `make` and killed at a moment drawn from the whole night
    // (`eachRunInTurn`: from each run of the night in turn, so that a short one is killed
    // as often as a long one); after each, both sites must be the twin's and `alsoAfter`
    // (when given) hold.
    void killNights(const char* road, const std::string& drawName, const std::function<void()>& make,
                    const std::function<void(const State& twin)>& alsoAfter, int kills, bool eachRunInTurn = false) {
        make();
        ASSERT_FALSE(HasFailure());
        std::vector<qint64> lengths;
        for (const Step& s : steps()) {
            QElapsedTimer took;
            took.start();
            run(*s.site, s.list);
            lengths.push_back(took.elapsed());
        }
        const State twin = state();
        if (alsoAfter) alsoAfter(twin);
        ASSERT_FALSE(HasFailure());
        qint64 total = 0;
        for (qint64 l : lengths) total += l;

        auto draw = rkDraw(drawName + GetParam().toStdString());
        RkCount count;
        for (int k = 0; k < kills; ++k) {
            // A moment of the whole night: the run it falls in is killed there.
            qint64 at = std::uniform_int_distribution<qint64>(0, total)(draw);
            size_t killed = 0;
            while (killed + 1 < lengths.size() && at > lengths[killed]) at -= lengths[killed++];
            if (eachRunInTurn) {
                killed = size_t(k) % lengths.size();
                at = std::uniform_int_distribution<qint64>(0, lengths[killed])(draw);
            }
            SCOPED_TRACE(std::string(steps()[killed].list) + " killed at " + std::to_string(at) + " ms");
            make();
            ASSERT_FALSE(HasFailure());
            const int before = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
            for (size_t i = 0; i < steps().size(); ++i) {
                const Step s = steps()[i];
                if (i == killed) {
                    const auto outcome = killAfter(*s.site, s.list, at);
                    ASSERT_NE(outcome, zolTest::KillOutcome::Stuck);
                    ++count.kills;
                    if (outcome == zolTest::KillOutcome::Ended) ++count.ended;
                    startAgain(*s.site);
                    for (const QString& f : folders(*s.site)) EXPECT_EQ(rkWorkFilesIn(f), QStringList{}) << f.toStdString();
                }
                run(*s.site, s.list);
            }
            const State after = state();
            EXPECT_TRUE(after.hubTables == twin.hubTables) << "the hub's tables: " << differing(after.hubTables, twin.hubTables);
            EXPECT_TRUE(after.storeTables == twin.storeTables)
                << "the store's tables: " << differing(after.storeTables, twin.storeTables);
            EXPECT_EQ(after.hubFiles, twin.hubFiles);
            EXPECT_EQ(after.storeFiles, twin.storeFiles);
            if (alsoAfter) alsoAfter(twin);
            if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() == before)
                ++count.survived;
        }
        report(road, count, total);
    }
};

TEST_P(NightKills, ANightKilledAnywhereEndsAsANightNeverKilled) {
    killNights("one night", "Night", [this] { makeSites(); }, {}, rkKillsPerRoad());
}

// (On SQLite: a night's sites made anew for every kill on PostgreSQL take longer than the
// whole of this file may.)
INSTANTIATE_TEST_SUITE_P(Engines, NightKills, testing::Values(QStringLiteral("SQLITE")),
                         [](const auto& info) { return info.param.toStdString(); });


// The night of NightKills over a web road: the hub's sends go up to the site and the
// store's come down, the store's receive-all (which fetches an SFTP site's files itself)
// taking every kind the hub sent; a kill anywhere in the night, then the night run on
// without one, must end as the night never killed: both sites' tables and files, and the
// site's folder empty. Temporary files of the transfers are work files like any other.
class WebNightKills : public NightKills {
protected:
    bool sftp() const { return GetParam().section('/', 1) == "SFTP"; }
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam().section('/', 0, 0));
        if (sftp() && !zolSshServer::available()) GTEST_SKIP() << "OpenSSH sshd is not installed; skipped";
        if (!sftp() && !zolFtpServer::available()) GTEST_SKIP() << "vsftpd is not installed; skipped";
        if (sftp()) {
            ssh = std::make_unique<zolSshServer>();
            ASSERT_TRUE(ssh->start()) << ssh->output().toStdString();
        } else {
            ftp = std::make_unique<zolFtpServer>();
            ASSERT_TRUE(ftp->start());
        }
    }
    QString serverFolder() const { return sftp() ? ssh->root() : ftp->file("IN"); }
    QStringList serverFiles() const { return QDir(serverFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    void makeWebSites() {
        QDir(serverFolder()).removeRecursively();
        QDir().mkpath(serverFolder());
        makeSites([this] { onTheWebSite(); });
    }
    // Both sites' Stores rows, logons and night lists for the site.
    void onTheWebSite() {
        const QString method = sftp() ? "F" : "I";
        for (::Site* s : {&hub, &store}) {
            exec(*s, "UPDATE Stores SET PollMethod = '" + method + "', PollAfter = '0000', PollBefore = '2359'");
            if (sftp()) ASSERT_TRUE(zolWebLogons::sftpSettings(s->config, ssh->port(), ssh->user(), ssh->userKey()));
            else ASSERT_TRUE(zolWebLogons::ftpLogonFile(s->data, ftp->port()));
        }
        list(hub, "HUB.TSK", {"HNAMESND TOSTORE=12 SENDNOTES=Y", "HINVTSND TOSTORE=12 FROMSTORE=1", "PELLHWEB MANUAL=12"});
        QStringList storeNight;
        if (!sftp()) storeNight << "PELLSWEB";  // an FTP store fetches in its web poll
        storeNight << "SALLRCV STORE=12 HUBSALES=Y ORGSTORE=Y HUBPRICE=Y HUBCOST=Y HUBTAX=Y"
                   << "SNAMESND FROMSTORE=12 SENDNOTES=Y" << "SINVTSND FROMSTORE=12" << "PELLSWEB";
        list(store, "STORE.TSK", storeNight);
        list(hub, "RECEIVE.TSK", {"PELLHWEB MANUAL=12", "HALLRCV"});
    }

    std::unique_ptr<zolSshServer> ssh;
    std::unique_ptr<zolFtpServer> ftp;
};

TEST_P(WebNightKills, ANightOverTheWebSiteKilledAnywhereEndsAsANightNeverKilled) {
    // A send the kill cut short leaves its temporary file on the site for the next send of
    // that machine to remove; by the night's end the site is empty. Each run of the night is
    // killed in turn: the store's receive-all, which fetches an SFTP site's files itself, is
    // short beside the hub's sends.
    killNights(
        sftp() ? "one night over the SFTP site" : "one night over the FTP site", "WebNight", [this] { makeWebSites(); },
        [this](const State& twin) {
            EXPECT_TRUE(serverFiles().isEmpty()) << serverFiles().join(' ').toStdString();
            size_t items = 0;
            for (const auto& [table, rows] : twin.storeTables)
                if (table.startsWith("invt")) items += rows.size();
            EXPECT_GE(items, 3000u) << "the hub's items reached the store";
        },
        rkKillsPerRoad(), true);
}

INSTANTIATE_TEST_SUITE_P(Roads, WebNightKills,
                         testing::Values(QStringLiteral("SQLITE/SFTP"), QStringLiteral("SQLITE/FTP"), QStringLiteral("PSQL/SFTP"),
                                         QStringLiteral("PSQL/FTP")),
                         [](const auto& info) { return QString(info.param).replace('/', '_').toStdString(); });


// ---- The store's receive-all of a whole night ------------------------------------------

// The hub (on SQLite) makes one night of every kind it sends store 12 once; each store
// run is given the very same zips. The store's SALLRCV is killed at random moments of its
// measured length, or at points of its progress around the book of packages taken (a
// package's note written, its zip removed); the next start and a rerun must leave every
// table and file as the store never killed.
class NightReceiveKills : public RandomKills {
protected:
    static constexpr int kItems = 1500;  // the item package is the long one
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        makeSite(hub, "hub", false);
        ASSERT_FALSE(HasFailure());
        seed(hub, 1, "H");
        list(hub, "FIRST.TSK", {"HUPCSND TOSTORE=12 FROMSTORE=1", "HINVTSND TOSTORE=12 FROMSTORE=1", "HPOSND TOSTORE=12"});
        run(hub, "FIRST.TSK");
        seedEveryKind();
        ASSERT_FALSE(HasFailure());
        list(hub, "HUB.TSK",
             {"HDEPTSND TOSTORE=12", "HINVTSND TOSTORE=12 FROMSTORE=1 SENDNOTES=Y SENDVEND=Y", "HQTYSND TOSTORE=12",
              "HQPRCSND TOSTORE=12", "HUPCSND TOSTORE=12 FROMSTORE=1", "HCOSSND TOSTORE=12", "HMIXMSND TOSTORE=12",
              "HPRLCSND TOSTORE=12", "HPPRCSND TOSTORE=12", "HKITSND TOSTORE=12", "HPOSND TOSTORE=12", "HXFRSND TOSTORE=12",
              "HMTRXSND TOSTORE=12", "HNAMESND TOSTORE=12 SENDNOTES=Y", "HAISND TOSTORE=12",
              "HVENDSND TOSTORE=12 SENDNOTES=Y SENDAI=Y", "HAIDSND TOSTORE=12", "HCODESND TOSTORE=12", "HIUCSND TOSTORE=12",
              "HHOTKSND TOSTORE=12", "HFILESND TOSTORE=12"});
        ASSERT_EQ(run(hub, "HUB.TSK"), 0) << zolTest::readAll(hub.data + "/PELLLOG.ZOL").toStdString();
        QDir().mkpath(tmp.file("night"));
        for (const QString& z : QDir(hub.data).entryList({"*0012.ZIP"}, QDir::Files))
            ASSERT_TRUE(QFile::rename(hub.data + "/" + z, tmp.file("night/" + z)));
        zips = QDir(tmp.file("night")).entryList(QDir::Files, QDir::Name);
        ASSERT_GE(zips.size(), 20) << zips.join(' ').toStdString();
    }
    void seedEveryKind() {
        const QString numbers = QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(kItems);
        exec(hub, numbers + "INSERT INTO invt1 (SL, ItemID, Description, RecordNum, Price, QtyOnHand, QTYINPACK, Poll) "
                            "SELECT CAST(10000000 + i AS TEXT), 'B' || CAST(i AS TEXT), 'Item ' || CAST(i AS TEXT), i, "
                            "1 + i / 100.0, i % 50, 1, 'Y' FROM n");
        exec(hub, numbers + "INSERT INTO InvtVendors1 (RecordNum, APCode, ItemID, CatalogID, Cost) "
                            "SELECT i, 'ACME', 'B' || CAST(i AS TEXT), 'C' || CAST(i AS TEXT), 1.25 FROM n");
        exec(hub, numbers + "INSERT INTO UPC1 (SL, UPC, LABEL, POLL, InvUID) "
                            "SELECT CAST(10000000 + i AS TEXT), CAST(700000 + i AS TEXT), 'L', 'Y', i FROM n");
        exec(hub, "INSERT INTO Departments (DeptCode, Department, Poll) VALUES ('100.000.000', 'Wear', 'Y'), "
                  "('200.000.000', 'Cafe', 'Y')");
        exec(hub, "INSERT INTO InvtQuantity (InvUID, Store, Quantity, Poll, Spare) VALUES (7, 12, 5.5, 'Y', ''), (8, 3, 2, 'Y', '')");
        exec(hub, "INSERT INTO qprice (SL, QTY, PRICE, QPTYPE, InvUID) VALUES ('10000005', 2, 9, 'A', 5), "
                  "('10000005', 6, 8, 'A', 5)");
        exec(hub, "INSERT INTO ConsolidatedSales (Store, Invoice, InvDate, Amount, PaymentDesc, ARCode, Poll, Spare) "
                  "VALUES (3, '0000101', '20261215', 25, 'Sale', 'C1', 'Y', 'N')");
        exec(hub, "INSERT INTO MIXGROUPS (MixGroupUID, Label, Code, Built, Spare, Loyalty, AddlInfo) VALUES "
                  "(3, 'Three', 'H3', 0, '', 'N', '')");
        exec(hub, "INSERT INTO MIXGRPLV (MixGroupLevelUID, MixGroupUID, QtyLevel, DiscountLevel, ChangeBy) VALUES (1, 3, 2, 0.5, 'P')");
        exec(hub, "INSERT INTO MIXItems (MixItemUID, GroupLabel, Code, MixGroupUID, InvUID) VALUES (1, 'Three', 'H3', 3, 10)");
        exec(hub, "INSERT INTO PriceLevel (SL, Level, Amount, Method, DeptCode, Vendor, AllItems, Status, UniqueID, "
                  "ChangeDate, Updated) VALUES ('10000001', 'A', 1.5, 1, '100.000.000', '', 'N', ' ', 7, '20261201', 'Y')");
        exec(hub, "INSERT INTO PromoPrices (Store, SL, Dept, StartDate, EndDate, ChangeDate, PriceChange, ChangeType, Poll, "
                  "GroupID, Invuid, UniqueID) VALUES (12, '10000002', '', '2026-12-01 00:00:00', '2099-12-31 00:00:00', "
                  "'2026-12-01 00:00:00', 1.5, 1, 'Y', 0, 2, 31)");
        exec(hub, "INSERT INTO kit (KitSL, SL, Qty) VALUES ('10000030', '10000011', 2), ('10000030', '10000012', 1)");
        ASSERT_TRUE(zolTest::writeAll(hub.data + "/INVHIST.ZOL", "20261215       K 1000003.0 kit changed\r\n"));
        exec(hub, "INSERT INTO POHeader12 (PO, VendorPONum, SENTOUT, VENDORCODE, WHO, ETADATE, REMARKS, SCODE, ORDERDATE, "
                  "TOTAL, CHANGEDATE, STATUS, POTYPE, Store, SHIPDATE, CANCELDATE, CostCenter, ApprovedBy, BillTo, "
                  "ShippingMethod, ShipUID, POLL, Spare1) VALUES ('P0000001', 'V-1', 'Y', 'ACME', 'Anne', '20261220', 'N', "
                  "'ANNE', '20261215', 10, '20261215', 'P', 'R', 12, '20261218', '20261231', 'CC', 'BOSS', 'Head', 'Truck', 7, "
                  "'Y', '')");
        exec(hub, "INSERT INTO POLine12 (PO, LineNum, ARCode, SCode, OrderDate, Quantity2Order, Cost, LineTotal, Tags, "
                  "ChangeDate, Status, Store, InvUID, Spare, OnOrder, Received, Poll, Spare1) VALUES "
                  "('P0000001', 1, 'ACME', 'ANNE', '20261215', 4, 2.5, 10, 0, '20261215', 'P', 12, 21, 0, 4, 0, 'Y', '')");
        exec(hub, "INSERT INTO INVTXFER (XferID, FromStore, InvUID, Spare1, ItemID, QtyReceived, QtyOnXfer, ToStore, PO, "
                  "Issued, Updated, SCode, Status, LineCount, Poll, Spare2, Spare3) VALUES ('0000100001', '   1', 21, 0, "
                  "'B21', 0, 3, '  12', 'P0000001', '20261215', '20261216', 'ANNE', 'S', 1, 'Y', '', '')");
        exec(hub, "INSERT INTO MTXGRPS (GroupUID, GroupName, xAxisLabel, yAxisLabel, zAxisLabel, InvUID, ItemID, Cost, Price, "
                  "MatrixExists, MatrixBuilt) VALUES (5, 'Shirt', 'Size', 'Colour', '', 21, 'B21', 4.5, 9.75, -1, -1)");
        exec(hub, "INSERT INTO MTXGRPAXIS (GroupAxisUID, GroupUID, AxisID, Position, AxisValue) VALUES "
                  "(51, 5, 'X', 1, 'Small'), (52, 5, 'X', 2, 'Large'), (53, 5, 'Y', 1, 'Red')");
        exec(hub, "INSERT INTO MtxItem (InvUID, MatrixGroupUID, xAxisValue, yAxisValue, zAxisValue, xpos, Ypos, Zpos) VALUES "
                  "(31, 5, 'Small', 'Red', '', 1, 1, 0), (32, 5, 'Large', 'Red', '', 2, 1, 0)");
        exec(hub, "INSERT INTO Names (NameID, ARCode, BUSINESS, DISCOUNT, TOTALSALES, BALANCE, STORENUM, POLL, "
                  "ConsolidatedBalance) VALUES (500, 'C1', 'First', 5, 100, 20, 1, 'Y', 30)");
        exec(hub, "INSERT INTO VENDOR (VendorID, VENDCODE, BUSINESS, POLL) VALUES (7, 'ACME', 'Acme', 'Y')");
        exec(hub, "INSERT INTO Notes (FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT) VALUES "
                  "('N', 'C1', '0001', 60, 'Pays on Fridays'), ('V', 'ACME', '0001', 60, 'Supplier')");
        exec(hub, "INSERT INTO AIDEF (DefinitionID, Description, Spare) VALUES (1, 'Colour', ' '), (2, 'Size', ' ')");
        exec(hub, "INSERT INTO NameAdditionalInfo (ARCode, DefinitionID, Info, UID) VALUES ('C1', 1, 'Blue', 11)");
        exec(hub, "INSERT INTO VENDORAI (APCode, DefinitionID, Info, UID) VALUES ('ACME', 2, 'Large', 21)");
        exec(hub, "INSERT INTO SalesCode (UserID, SalesCode, StoreNumber, ShortCut, FullName, Password, Status, ResetQ1, "
                  "ResetQ2, ResetQ3) VALUES (5, 'ANNE', 12, 'AN', 'Anne', '0A1B2C3D', 'A', 0, 0, 0)");
        ASSERT_TRUE(zolTest::writeAll(hub.data + "/INTUSE.ZOL", "A1 Office\r\n"));
        ASSERT_TRUE(zolTest::writeAll(hub.data + "/HKSET1.SDF", "hot keys"));
        ASSERT_TRUE(zolTest::writeAll(tmp.file("PRICES.TXT"), "prices"));
        ASSERT_TRUE(zolTest::writeAll(hub.data + "/UFILES.UFL", (tmp.file("PRICES.TXT") + "\r\n").toLatin1()));
        forget(hub);
    }
    // The store as the night finds it, the night's zips in its folder.
    void freshStore() {
        forget(store);
        wipe("store");
        makeSite(store, "store", onPg());
        if (HasFatalFailure()) return;  // (a kill before may have failed a check: this store is new)
        seed(store, 12, "N");
        list(store, "RECEIVE.TSK", {"SALLRCV STORE=12"});
        for (const QString& z : zips) ASSERT_TRUE(QFile::copy(tmp.file("night/" + z), store.data + "/" + z));
        forget(store);
    }
    struct Twin {
        std::map<QString, QStringList> tables;
        std::map<QString, QByteArray> files;
        qint64 length = 0;
    };
    std::map<QString, QStringList> storeTables() {
        QStringList varying{"LastPolled", "DateTime", "LogDate", "LogTime", "LastUpdate", "TimeStamp", "PollDate"};
        // PostgreSQL gives no number of an identity column back when a transaction is cut:
        // a killed import's items are numbered anew past the numbers it took, and the rows
        // that point at an item (by InvUID) follow. Those numbers are the engine's.
        if (store.pg) varying << read(store, "SELECT DISTINCT column_name FROM information_schema.columns WHERE "
                                             "table_schema = current_schema() AND is_identity = 'YES'")
                              << "InvUID";
        auto t = tablesOf(store, varying);
        forget(store);
        return t;
    }
    Twin twin() {
        Twin t;
        freshStore();
        if (HasFailure()) return t;
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(run(store, "RECEIVE.TSK"), 0) << zolTest::readAll(store.data + "/PELLLOG.ZOL").toStdString();
        t.length = took.elapsed();
        t.tables = storeTables();
        t.files = filesOf(store.data);
        // Every package was taken in: none is left, none was kept as failed.
        EXPECT_EQ(QDir(store.data).entryList({"*.ZIP", "*.ERROR"}, QDir::Files), QStringList{});
        EXPECT_GE(t.tables["invt12"].size(), size_t(kItems));
        return t;
    }
    // After a kill: the next start leaves no work file, each zip gone is in the book of
    // packages taken, and the rerun ends as the twin.
    bool afterKill(const Twin& t) {
        const int before = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        const QByteArray book = zolTest::readAll(store.data + "/ZIPTAKEN0012.ZOL");
        for (const QString& z : stamped())
            if (!QFileInfo::exists(store.data + "/" + z))
                EXPECT_TRUE(book.contains(z.left(4).toLatin1() + "0012 ")) << z.toStdString() << " went unnoted; the folder holds "
                    << QDir(store.data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString();
        startAgain(store);
        for (const QString& f : folders(store)) EXPECT_EQ(rkWorkFilesIn(f), QStringList{}) << f.toStdString();
        EXPECT_EQ(run(store, "RECEIVE.TSK"), 0) << zolTest::readAll(store.data + "/PELLLOG.ZOL").toStdString();
        const auto tables = storeTables();
        EXPECT_TRUE(tables == t.tables) << "the store's tables: " << differing(tables, t.tables);
        const auto files = filesOf(store.data);
        for (const auto& [name, bytes] : t.files)
            EXPECT_EQ(files.count(name) ? files.at(name) : QByteArray("<none>"), bytes) << name.toStdString();
        for (const auto& [name, bytes] : files) EXPECT_TRUE(t.files.count(name)) << name.toStdString() << " is extra";
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() == before;
    }
    int lines(const QString& file) { return zolTest::readAll(store.data + "/" + file).count('\n'); }
    // The zips named with their stamp: the kinds noted in the books of packages taken (a
    // kind named without one is taken again whole, and applied twice ends as once).
    QStringList stamped() const {
        QStringList out;
        for (const QString& z : zips)
            if (z.size() > 12) out << z;
        return out;
    }
    int stampedLeft() {
        int left = 0;
        for (const QString& z : stamped()) left += QFileInfo::exists(store.data + "/" + z);
        return left;
    }
    bool expanding() {
        return !QDir(store.data).entryList({".zolimport-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty();
    }

    QStringList zips;
};

TEST_P(NightReceiveKills, AReceiveAllOfEveryKindKilledAnywhereEndsAsOneNeverKilled) {
    const Twin t = twin();
    ASSERT_FALSE(HasFailure());
    auto draw = rkDraw("NightReceive" + GetParam().toStdString());
    RkCount count;
    for (int k = 0; k < rkKillsPerRoad(); ++k) {
        const qint64 at = std::uniform_int_distribution<qint64>(0, t.length)(draw);
        SCOPED_TRACE("SALLRCV killed at " + std::to_string(at) + " ms");
        freshStore();
        ASSERT_FALSE(HasFatalFailure());
        const auto outcome = killAfter(store, "RECEIVE.TSK", at);
        ASSERT_NE(outcome, zolTest::KillOutcome::Stuck);
        ++count.kills;
        if (outcome == zolTest::KillOutcome::Ended) ++count.ended;
        if (afterKill(t)) ++count.survived;
    }
    report("the store's receive-all of every kind", count, t.length);
}

// Kills chosen by what the run has done around the book of packages taken: a package being
// imported before its notes, just after its note in ZIPSEQ (before ZIPTAKEN's), just after
// its note in ZIPTAKEN (its zip not yet removed), and just after its zip is removed (the
// next package's notes not yet written); at packages the seed draws.
TEST_P(NightReceiveKills, AKillAroundTheBookOfPackagesTakenLosesNothingAndAppliesNothingTwice) {
    const Twin t = twin();
    ASSERT_FALSE(HasFailure());
    const int n = int(stamped().size());
    struct Point {
        std::string name;
        std::function<bool()> reached;
    };
    // A package's note goes in ZIPSEQ (its maker's order: a head and an applied line),
    // then in ZIPTAKEN, then its zip is removed.
    // Each window at packages drawn from the seed: one each unless told more (a third of
    // ZOL_RANDOM_KILLS, rounded up), so that a replay meets the same packages.
    std::vector<Point> points;
    auto draw = rkDraw("TakenBook" + GetParam().toStdString());
    const int per = (rkKillsPerRoad() + 2) / 3;
    std::vector<int> at;
    if (per >= 3) at = {1, n};  // with kills enough, the first package and the last among them
    while (int(at.size()) < per) at.push_back(std::uniform_int_distribution<int>(1, n)(draw));
    for (int m : at) {
        const std::string which = std::to_string(m);
        points.push_back({"package " + which + " being imported, before its notes",
                          [this, n, m] { return stampedLeft() <= n - m + 1 && expanding(); }});
        points.push_back({"note " + which + " in ZIPSEQ written", [this, m] { return lines("ZIPSEQ0012.ZOL") >= 2 * m; }});
        points.push_back({"note " + which + " in ZIPTAKEN written", [this, m] { return lines("ZIPTAKEN0012.ZOL") >= m; }});
        points.push_back({"zip " + which + " removed", [this, n, m] { return stampedLeft() <= n - m; }});
    }
    RkCount count;
    for (const Point& p : points) {
        SCOPED_TRACE("SALLRCV killed when " + p.name);
        freshStore();
        ASSERT_FALSE(HasFatalFailure());
        const auto outcome = killRunWhen(store, "RECEIVE.TSK", p.reached);
        ASSERT_NE(outcome, zolTest::KillOutcome::Stuck);
        ++count.kills;
        if (outcome == zolTest::KillOutcome::Ended) ++count.ended;
        if (afterKill(t)) ++count.survived;
    }
    report("the book of packages taken", count, t.length);
}

INSTANTIATE_TEST_SUITE_P(Engines, NightReceiveKills, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         [](const auto& info) { return info.param.toStdString(); });

}  // namespace
