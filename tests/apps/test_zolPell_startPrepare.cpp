// A start that cannot open or prepare its database, on the real zolPell and either engine:
// it ends with exit 3 and the engine's reason, and a hub never goes on as a store; a start
// whose tables are current writes nothing to them, so a disk with a few kilobytes left
// still runs the hub's night. Needs the zolPell program built (ctest runs after the whole
// build).
#include "zolEngineFixture.h"
#include "zolSmallMount.h"
#include "zolTwoSitesFixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

class StartPrepare : public zolTwoSites, public testing::WithParamInterface<QString> {
protected:
    void SetUp() override { ZOL_REQUIRE_ENGINE(GetParam()); }
    bool onPg() const { return GetParam() == QLatin1String("PSQL"); }
    // The test's own connection to the hub's database, closed so that only zolPell holds it.
    void closeSite() {
        if (!QSqlDatabase::contains("road-hub")) return;
        QSqlDatabase::database("road-hub").close();
        QSqlDatabase::removeDatabase("road-hub");
    }
    QString pellLog(const Site& s) const { return QString::fromLatin1(zolTest::readAll(s.data + "/PELLLOG.ZOL")); }

    // A hub (store 1) whose role only its Common row's MultiStore "Y" gives (the site is the
    // hub only when its start reads that row), after its first and second starts.
    void makeHub() {
        makeSite(hub, "hub", onPg());
        if (HasFailure()) return;
        seed(hub, 1, "Y");
        ASSERT_TRUE(zolTest::writeAll(hub.data + "/HUB.TSK", "A list\r\n"));  // no task: a start alone
        // The second start makes the tables of store 1 (its item table): every start after
        // it finds its tables current.
        ASSERT_EQ(run(hub, "HUB.TSK"), 0) << pellLog(hub).toStdString();
        QFile::remove(hub.data + "/PELLLOG.ZOL");
    }
};

// The groups table left by an older start (empty, seven columns) must be made anew, and an
// index of another table holds the name the new table's index takes: the start cannot
// prepare the database. It says so with the engine's reason and ends; the old table is
// still there (the rebuild is whole or nothing), and a second start says the same.
TEST_P(StartPrepare, ADatabaseThatCannotBePreparedEndsTheStartWithThree) {
    makeHub();
    ASSERT_FALSE(HasFailure());
    exec(hub, "DROP TABLE MIXGROUPS");
    exec(hub, "CREATE TABLE MIXGROUPS (MixGroupUID INTEGER NOT NULL, Label CHAR (32), Code CHAR (3), "
              "Built SMALLINT NOT NULL, StartDate DATE, EndDate DATE, Spare CHAR (20))");
    exec(hub, "CREATE TABLE zz_in_the_way (a INTEGER)");
    exec(hub, "CREATE INDEX MIXGROUPS_Index1 ON zz_in_the_way (a)");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(hub.data + "/PELLLOG.ZOL");
        EXPECT_EQ(run(hub, "HUB.TSK"), 3) << output.toStdString();
        const QString said = pellLog(hub);
        EXPECT_TRUE(said.contains("Database open failed: ")) << said.toStdString();
        EXPECT_TRUE(said.contains("already exists", Qt::CaseInsensitive)) << said.toStdString();
        EXPECT_TRUE(said.contains("Start-up Ended")) << said.toStdString();
        EXPECT_FALSE(said.contains("Polling Tasks")) << "no list runs, least of all as a store: " << said.toStdString();
        EXPECT_FALSE(said.contains("Tasks Completed")) << said.toStdString();
        EXPECT_EQ(read(hub, "SELECT COUNT(*) FROM MIXGROUPS"), QStringList{"0"}) << "the old table stays";
    }
    // Out of the way, the next start makes the table anew and runs the hub's list.
    exec(hub, "DROP TABLE zz_in_the_way");
    QFile::remove(hub.data + "/PELLLOG.ZOL");
    EXPECT_EQ(run(hub, "HUB.TSK"), 0) << pellLog(hub).toStdString();
    EXPECT_TRUE(pellLog(hub).contains("<-- Begin HUB Polling Tasks At Station #1 -->")) << pellLog(hub).toStdString();
}

// A disk with a few kilobytes free: a start of current tables has nothing to write to
// them, so the hub runs its list as the hub; a start that cannot write what it must ends
// with exit 3 and the system's reason. Never the hub as a store, never a run that goes on
// after its database failed. SQLite only: the disk is the database's.
TEST_P(StartPrepare, ANearlyFullDiskRunsTheHubOrEndsWithThree) {
    if (onPg()) GTEST_SKIP() << "the database's own disk is SQLite's";
    makeHub();
    ASSERT_FALSE(HasFailure());
    closeSite();
    const QString original = hub.data;
    const qint64 dbBytes = QFileInfo(original + "/zol.db").size();
    int ran = 0;
    for (const int freeKb : {1, 8, 24}) {
        SCOPED_TRACE(std::to_string(freeKb) + " KB free");
        const QString folder = tmp.file("small" + QString::number(freeKb));
        zolTest::SmallMount mount(folder, int(dbBytes / 1024) + 256);
        if (!mount.missing().isEmpty()) GTEST_SKIP() << mount.missing().toStdString();
        for (const char* f : {"zol.db", "HUB.TSK"}) ASSERT_TRUE(QFile::copy(original + "/" + f, folder + "/" + f));
        ASSERT_TRUE(mount.fill());
        QFile filler(folder + "/FILLER");
        ASSERT_TRUE(filler.resize(filler.size() - freeKb * 1024));
        hub.data = folder;
        const int rc = run(hub, "HUB.TSK");
        const QString said = output + pellLog(hub);
        EXPECT_FALSE(said.contains("STORE Polling")) << said.toStdString();
        EXPECT_FALSE(said.contains("Database open failed") && rc != 3) << rc << ": " << said.toStdString();
        if (rc == 0) {
            ++ran;
            EXPECT_TRUE(said.contains("<-- Begin HUB Polling Tasks At Station #1 -->")) << said.toStdString();
            EXPECT_TRUE(said.contains("Tasks Completed")) << said.toStdString();
        } else {
            EXPECT_EQ(rc, 3) << said.toStdString();
            EXPECT_TRUE(said.contains("Start-up Ended")) << said.toStdString();
        }
        closeSite();
        hub.data = original;
    }
    EXPECT_GT(ran, 0) << "a start of current tables writes nothing to them";
}

INSTANTIATE_TEST_SUITE_P(Engines, StartPrepare, testing::Values(QString("SQLITE"), QString("PSQL")),
                         [](const auto& info) { return info.param.toStdString(); });

}  // namespace
