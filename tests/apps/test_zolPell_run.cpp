// zolPell run as a program: the unattended automatic mode on a SQLite data folder, its
// exit status and log lines, and the refusal of a second copy. Needs the zolPell target
// built (ctest runs after the whole build).
#include "common/rk_Registry.h"
#include "common/rk_SingleInstance.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "exchange/pellTables.h"
#include "zolProcess.h"
#include "zolSmallMount.h"
#include "zolTest.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <memory>

#include <gtest/gtest.h>

namespace {

class zolPellRun : public testing::Test {
protected:
    void SetUp() override {
        zolTest::freshSettings();
        for (const char* d : {"data", "other", "prog"}) QDir(tmp.path()).mkpath(QLatin1String(d));
        data = tmp.file("data");
        prog = tmp.file("prog");
        auto set = [](const char* section, const char* key, const QString& v) {
            rk_Registry::SaveSetting(rk_Registry::kZolSettings, QLatin1String(section), QLatin1String(key), v);
        };
        set("DATABASE", "Engine", "SQLITE");
        set("DATABASE", "DBName", "zol.db");
        // The stored data folder is another one: the command line's names the folder of the run.
        set("DATABASE", "DATAPATH", tmp.file("other"));
        set("DATABASE", "STATION", "1");
        set("PATHS", "ProgramFolder", prog);
        set("PATHS", "SafeFolder", tmp.file("zolsafe"));

        // A store site, store 5, with its own Stores row and no interval: one pass.
        ASSERT_TRUE(zolTest::writeAll(data + "/zol.db", QByteArray()));
        ZolDBRK_MSDE::reset();
        goDataPath().setDataPath(data);
        goDataPath().setStation("1");
        pellTables::gp_RegisterAll();
        ASSERT_TRUE(pellDBRK_Interface::OpenAllTables());
        zolDBRK_Common::module().reset();
        zolDBRK_Common::gCommonRec.StoreNumber = 5;
        zolDBRK_Common::gCommonRec.MultiStore = "N";
        ASSERT_TRUE(ZolDBRK_MSDE::DBOperation(pellDBRK_Interface::tblCommon, opInsert, 0));
        zolDBRK_Store::module().reset();
        zolDBRK_Store::gStoreRec.StoreNumber = "   5";
        zolDBRK_Store::gStoreRec.Name = "Store five";
        zolDBRK_Store::gStoreRec.PollMethod = "T";
        ASSERT_TRUE(ZolDBRK_MSDE::DBOperation(pellDBRK_Interface::tblStore, opInsert, 0));
        ZolDBRK_MSDE::reset();
        resetGoDataPath();
    }

    // Runs zolPell with the arguments; returns its exit status (-1: it did not end normally).
    int run(const QStringList& args) { return zolTest::runProgram(zolTest::zolPellProgram(), args, output); }
    QStringList unattended(const QString& taskFile) {
        return {"/MODE=UA", "/TASKFILE=" + taskFile, "/DATAPATH=" + data, "/STATION=1"};
    }
    QString logText() const { return QString::fromLatin1(zolTest::readAll(data + "/PELLLOG.ZOL")); }
    // The single-copy lock a run at `station` of the data folder takes.
    QString stationLock(const QString& station) const {
        return rk_SingleInstance::StationLockPath(prog, "zolPell", data, station);
    }
    // The text of the log lines of one category, in order.
    QStringList logLines(const QString& category) const {
        QStringList out;
        for (const QString& l : logText().split("\r\n", Qt::SkipEmptyParts))
            if (l.mid(15, 8).trimmed() == category) out << l.mid(24);
        return out;
    }

    zolTest::TempDir tmp;
    QString data, prog, output;
};

TEST_F(zolPellRun, UnattendedAutoRunsTheListOnceAndExitsZero) {
    ASSERT_TRUE(zolTest::writeAll(data + "/T.TSK", "Nightly list\r\n"));
    EXPECT_EQ(run(unattended("T.TSK")), 0) << output.toStdString();
    EXPECT_EQ(logLines("PELLPOLL").join("|").toStdString(),
              "Pell for Windows|<-- Begin STORE Polling Tasks At Station #1 -->|Task List: T.TSK|"
              "Tasks Completed|End Uninterrupted Auto Mode");
    // Unattended: no trace file is started, and the lock is given back at the end.
    EXPECT_FALSE(QFileInfo::exists(prog + "/pellErr.txt"));
    QLockFile lock(stationLock("1"));
    EXPECT_TRUE(lock.tryLock(0));
    // Nothing was written into the stored data folder.
    EXPECT_TRUE(QDir(tmp.file("other")).entryList(QDir::Files).isEmpty());
}

TEST_F(zolPellRun, AFailingTaskMakesTheExitNonZero) {
    ASSERT_TRUE(zolTest::writeAll(data + "/FAIL.TSK", "Failing list\r\nBADTASK TOSTORE=12\r\n"));
    EXPECT_EQ(run(unattended("FAIL.TSK")), 1) << output.toStdString();
    const QStringList poll = logLines("PELLPOLL");
    ASSERT_EQ(poll.size(), 5) << logText().toStdString();
    EXPECT_EQ(poll[2], "Task List: FAIL.TSK");
    EXPECT_EQ(poll[3], "One or More Tasks Failed");
    EXPECT_EQ(poll[4], "End Uninterrupted Auto Mode");
    EXPECT_EQ(logLines("BADTASK").join("|").toStdString(), "Unable To Find Task Module [BADTASK]");
}

// A second copy at the same station is refused; the lock is the station's, so another
// station of the same program folder (a network install) runs while station 1's copy does.
TEST_F(zolPellRun, ASecondCopyIsRefused) {
    ASSERT_TRUE(zolTest::writeAll(data + "/T.TSK", "Nightly list\r\n"));
    QLockFile running(stationLock("1"));
    ASSERT_TRUE(running.tryLock(0));
    EXPECT_EQ(run(unattended("T.TSK")), 4) << output.toStdString();
    // Said plainly, in the log and to the scheduler, with the lock that is held: an open
    // window (even at its login box) holds the same lock as a running night.
    const QString said = "The run did not start: another copy of zolPell runs at this station (data folder " + data +
                         ", station 1; an open zolPell window counts, even at its login box), holding the lock " +
                         stationLock("1");
    EXPECT_EQ(logLines("PELLPOLL"), QStringList{said}) << logText().toStdString();
    EXPECT_TRUE(output.contains(said)) << output.toStdString();
    EXPECT_FALSE(logText().contains("OK")) << "nobody answered anything";
    EXPECT_FALSE(logText().contains("Pell for Windows"));
    QFile::remove(data + "/PELLLOG.ZOL");
    QStringList atStation2 = unattended("T.TSK");
    atStation2.last() = "/STATION=2";
    EXPECT_EQ(run(atStation2), 0) << output.toStdString();
    EXPECT_TRUE(logText().contains("<-- Begin STORE Polling Tasks At Station #2 -->")) << logText().toStdString();
    EXPECT_FALSE(logText().contains("did not start")) << logText().toStdString();
    running.unlock();
    EXPECT_EQ(run(unattended("T.TSK")), 0) << output.toStdString();
}

// Only a live copy's lock means "already running": a program folder that is missing (or
// cannot be written) says so and ends with the start-up failure's status.
TEST_F(zolPellRun, ALockThatCannotBeTakenSaysWhy) {
    ASSERT_TRUE(zolTest::writeAll(data + "/T.TSK", "Nightly list\r\n"));
    rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PATHS", "ProgramFolder", tmp.file("no-such-folder"));
    EXPECT_EQ(run(unattended("T.TSK")), 3) << output.toStdString();
    EXPECT_FALSE(logText().contains("Pell is already running")) << logText().toStdString();
    EXPECT_TRUE(logText().contains("Pell cannot start: the program folder does not exist")) << logText().toStdString();
}

// A stored data folder is kept whatever the stored station (blank, absent, "0", beyond
// the range); a start-up without any data folder ends with exit status 3 and says why
// on standard error, as no log can be written.
TEST_F(zolPellRun, StoredStationNeverThrowsTheDataFolderAway) {
    ASSERT_TRUE(zolTest::writeAll(data + "/T.TSK", "Nightly list\r\n"));
    const struct { const char* station; } cases[] = {{""}, {nullptr}, {"0"}, {"51"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.station ? c.station : "<absent>");
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "DATABASE", "DATAPATH", data);
        if (c.station) rk_Registry::SaveSetting(rk_Registry::kZolSettings, "DATABASE", "STATION", c.station);
        else rk_Registry::DeleteSetting(rk_Registry::kZolSettings, "DATABASE", "STATION");
        EXPECT_EQ(run({"/MODE=UA", "/TASKFILE=T.TSK"}), 0) << output.toStdString();
    }
    rk_Registry::DeleteSetting(rk_Registry::kZolSettings, "DATABASE", "DATAPATH");
    EXPECT_EQ(run({"/MODE=UA", "/TASKFILE=T.TSK", "/STATION=1"}), 3) << output.toStdString();
    EXPECT_TRUE(output.contains("A path to the ZOL Data Files has not been defined")) << output.toStdString();
    EXPECT_TRUE(output.contains("Start-up Ended: no usable data folder is set (/DATAPATH= on the command line, or "
                                "DATAPATH in section [DATABASE] of "))
        << output.toStdString();
}

// The command line's data folder wins over the settings file from the first check on:
// a settings file with no usable DATAPATH, or none at all, runs the night in the folder
// /DATAPATH= names, and nothing is asked of the stored one.
TEST_F(zolPellRun, TheCommandLinesDataFolderWinsOverTheSettingsFile) {
    ASSERT_TRUE(zolTest::writeAll(data + "/T.TSK", "Nightly list\r\n"));
    const QString settings = QSettings(QSettings::NativeFormat, QSettings::UserScope, "ZOL Settings").fileName();
    const struct {
        const char* what;
        const char* stored;  // nullptr: no DATAPATH
    } cases[] = {{"no DATAPATH", nullptr}, {"an empty DATAPATH", ""}, {"a DATAPATH that is not there", "/no/such/folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored) rk_Registry::SaveSetting(rk_Registry::kZolSettings, "DATABASE", "DATAPATH", c.stored);
        else rk_Registry::DeleteSetting(rk_Registry::kZolSettings, "DATABASE", "DATAPATH");
        QFile::remove(data + "/PELLLOG.ZOL");
        EXPECT_EQ(run(unattended("T.TSK")), 0) << output.toStdString();
        EXPECT_TRUE(logText().contains("Tasks Completed")) << logText().toStdString();
        EXPECT_FALSE((output + logText()).contains("has not been defined")) << (output + logText()).toStdString();
    }
    // No settings file at all: the folder is the command line's, and what is missing is
    // said as what it is (the database's name), not as a missing data folder.
    ASSERT_TRUE(QFile::remove(settings));
    EXPECT_EQ(run(unattended("T.TSK")), 3) << output.toStdString();
    const QString said = output + logText();
    EXPECT_FALSE(said.contains("no usable data folder")) << said.toStdString();
    EXPECT_TRUE(said.contains("No database is named.")) << said.toStdString();
}

// A data folder this run cannot write (a file where the folder must be, a read-only file
// system, a full disk) ends start-up with status 3 and the system's own reason on
// standard error, as its log cannot be written either; a second run says the same. The
// mounted cases need root (CI runs as root; root ignores permission bits).
TEST_F(zolPellRun, ADataFolderThatCannotBeWrittenEndsWithThreeAndSaysWhy) {
    ASSERT_TRUE(zolTest::writeAll(data + "/T.TSK", "Nightly list\r\n"));
    const qint64 dbBytes = QFileInfo(data + "/zol.db").size();
    const struct {
        const char* what;
        const char* reason;
        const char* mount;  // nullptr: no mount; "ro" read-only; "full"
    } cases[] = {
        {"a file where the folder must be", "Not a directory", nullptr},
        {"a read-only file system", "Read-only file system", "ro"},
        {"a full disk", "No space left on device", "full"},
    };
    QString skipped;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString folder = data + "/zol.db";
        std::unique_ptr<zolTest::SmallMount> mount;
        if (c.mount) {
            folder = tmp.file(c.mount);
            mount = std::make_unique<zolTest::SmallMount>(folder, int(dbBytes / 1024) + 256);
            if (!mount->missing().isEmpty()) {
                skipped = mount->missing();
                continue;
            }
            for (const char* f : {"zol.db", "T.TSK"}) ASSERT_TRUE(QFile::copy(data + "/" + f, folder + "/" + f));
            ASSERT_TRUE(QString(c.mount) == "ro" ? mount->makeReadOnly() : mount->fill());
        }
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            EXPECT_EQ(run({"/MODE=UA", "/TASKFILE=T.TSK", "/DATAPATH=" + folder, "/STATION=1"}), 3) << output.toStdString();
            EXPECT_TRUE(output.contains("Start-up Ended: the data folder " + folder + " cannot be written (" + c.reason +
                                        "). Name a folder this run can write: /DATAPATH= on the command line, or DATAPATH"))
                << output.toStdString();
            EXPECT_FALSE(output.contains("Database open failed")) << output.toStdString();
        }
        // No part of a line stays behind in a log that could not take it.
        if (c.mount) EXPECT_EQ(zolTest::readAll(folder + "/PELLLOG.ZOL"), QByteArray());
    }
    if (!skipped.isEmpty()) GTEST_SKIP() << "the mounted cases: " << skipped.toStdString();
}

// A log that cannot be written (a folder has its name) loses no line unseen: each goes to
// standard error with the system's reason, and the run does not end with 0.
TEST_F(zolPellRun, ALogThatCannotBeWrittenGoesToStandardErrorAndFailsTheRun) {
    ASSERT_TRUE(zolTest::writeAll(data + "/T.TSK", "Nightly list\r\n"));
    ASSERT_TRUE(QDir(data).mkdir("PELLLOG.ZOL"));
    EXPECT_EQ(run(unattended("T.TSK")), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(data + "/PELLLOG.ZOL cannot be written (Is a directory): Tasks Completed"))
        << output.toStdString();
    EXPECT_TRUE(output.contains("cannot be written (Is a directory): End Uninterrupted Auto Mode")) << output.toStdString();
}

}  // namespace
