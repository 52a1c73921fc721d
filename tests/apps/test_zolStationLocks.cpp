// The one-copy-per-station lock of the real zolPell and zolFwr, as a kill or a power cut
// leaves it: a lock file that is empty (its maker died before writing it), garbage, or
// naming a process that is gone blocks no later start, and the start takes it over. Only
// a live holder refuses a start (exit 4), and it does so whatever spelling of the data
// folder the second run is given (a symbolic link is the same folder). A lock that cannot
// be taken at all (the program folder on a read-only file system, where root meets it
// too) is no other copy: the run ends with exit 3 and the system's reason. The zolFwr
// cases run on a virtual X display (skipped when Xvfb or xdotool is missing); the
// read-only ones need root to mount a small file system (skipped otherwise).
#include "common/rk_SingleInstance.h"
#include "zolFwrStore.h"
#include "zolProcess.h"
#include "zolSmallMount.h"
#include "zolTest.h"
#include "zolTwoSitesFixture.h"
#include "zolXvfb.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

// A lock file a killed copy may leave, by what it holds.
struct LeftLock {
    const char* name;
    QByteArray (*text)();
};

const LeftLock kLeftLocks[] = {
    {"Empty", [] { return QByteArray(); }},
    {"Garbage",
     [] {
         static const char bytes[] = "\x01\xff not a lock \x00\x7f\r\n";
         return QByteArray(bytes, sizeof bytes - 1);
     }},
    {"DeadProcess",
     [] {
         return QByteArray::number(zolTest::deadProcessId()) + "\nzolPell\n" + QSysInfo::machineHostName().toUtf8() + "\n";
     }},
};

std::string leftLockName(const testing::TestParamInfo<LeftLock>& info) { return info.param.name; }

class zolPellStationLock : public zolTwoSites {
protected:
    void SetUp() override {
        makeSite(hub, "hub", false);
        ASSERT_FALSE(HasFailure());
        seed(hub, 12, "N");
        ASSERT_TRUE(zolTest::writeAll(hub.data + "/T.TSK", "Nightly list\r\n"));
    }
    QString lockOf(const QString& dataFolder) const {
        return rk_SingleInstance::StationLockPath(hub.program, "zolPell", dataFolder, "1");
    }
    int runAt(const QString& dataFolder) {
        ::Site s = hub;
        s.data = dataFolder;
        return run(s, "T.TSK");
    }
};

class zolPellLeftLock : public zolPellStationLock, public testing::WithParamInterface<LeftLock> {};

TEST_P(zolPellLeftLock, IsTakenOverAndGivenBack) {
    const QString lock = lockOf(hub.data);
    ASSERT_TRUE(zolTest::writeAll(lock, GetParam().text()));
    EXPECT_EQ(runAt(hub.data), 0) << output.toStdString() << zolTest::readAll(hub.data + "/PELLLOG.ZOL").toStdString();
    EXPECT_FALSE(output.contains("another copy")) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(lock)) << "the lock is given back";
    // Twice: the start that took it over left nothing in the next one's way.
    EXPECT_EQ(runAt(hub.data), 0) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Left, zolPellLeftLock, testing::ValuesIn(kLeftLocks), leftLockName);

// A live holder (this process, through the data folder's real path) refuses a run given the
// folder through a symbolic link, and one given the real path; once it lets go, both run.
TEST_F(zolPellStationLock, ALiveHolderRefusesTheFolderUnderAnySpelling) {
    const QString link = tmp.file("hub-link");
    ASSERT_TRUE(QFile::link(hub.data, link));
    ASSERT_EQ(lockOf(link), lockOf(hub.data)) << "one folder, one lock";
    rk_SingleInstance holder;
    QString failure;
    ASSERT_TRUE(holder.Acquire(lockOf(hub.data), &failure)) << failure.toStdString();
    for (const QString& folder : {link, hub.data, hub.data + "/./"}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(runAt(folder), 4) << output.toStdString();
        EXPECT_TRUE(output.contains("another copy of zolPell runs")) << output.toStdString();
    }
    holder.Release();
    EXPECT_EQ(runAt(link), 0) << output.toStdString();
    EXPECT_EQ(runAt(hub.data), 0) << output.toStdString();
}

// The program folder read-only with a lock a killed copy left in it: no other copy runs,
// so the run says what stops it, and ends as a start that failed.
TEST_F(zolPellStationLock, AReadOnlyProgramFolderIsToldAsSuchNotAsAnotherCopy) {
    const QString lock = lockOf(hub.data);
    zolTest::SmallMount mount(hub.program, 256);
    if (!mount.missing().isEmpty()) GTEST_SKIP() << mount.missing().toStdString();
    ASSERT_TRUE(zolTest::writeAll(lock, QByteArray()));
    ASSERT_TRUE(mount.makeReadOnly());
    EXPECT_EQ(runAt(hub.data), 3) << output.toStdString();
    EXPECT_FALSE(output.contains("another copy")) << output.toStdString();
    EXPECT_TRUE(output.contains("cannot be written")) << output.toStdString();
    EXPECT_TRUE(output.contains("Read-only file system")) << output.toStdString();
}

// ---- zolFwr ----------------------------------------------------------------------------

class zolFwrStationLock : public testing::Test {
protected:
    void SetUp() override {
        QString why;
        program = zolFwrOnDisplay(why);
        if (program.isEmpty()) GTEST_SKIP() << why.toStdString();
        store.make(tmp, "store12", 12);
        store.open();
        ASSERT_FALSE(HasFailure());
        store.addUser(101, "MGR", true, "Secret12");
        store.close();
        lock = rk_SingleInstance::StationLockPath(store.program, "zolFwr", store.data, "1");
    }
    void start(zolXvfb& x) {
        x.start(zolTest::binaryDir() + "/tests/zolFwr_locks");
        if (HasFailure()) return;
        x.env().insert("XDG_CONFIG_HOME", store.config);
        x.startProgram(program, {"/TVSC=MGR"});
    }

    zolTest::TempDir tmp;
    zolFwrStore store;
    QString program, lock;
};

class zolFwrLeftLock : public zolFwrStationLock, public testing::WithParamInterface<LeftLock> {};

TEST_P(zolFwrLeftLock, IsTakenOverAndGivenBack) {
    ASSERT_TRUE(zolTest::writeAll(lock, GetParam().text()));
    zolXvfb x;
    start(x);
    ASSERT_FALSE(HasFailure());
    const QString main = x.waitForWindowPast("Transfer", "Printer Error", {"Return"});
    ASSERT_FALSE(main.isEmpty()) << "no transfer list (" << x.shownWindows().toStdString() << "): " << x.output().toStdString();
    x.key(main, {"Escape"});
    EXPECT_EQ(x.finish(), 0) << x.output().toStdString();
    EXPECT_FALSE(QFileInfo::exists(lock))
        << "the lock is given back: " << QDir(store.program).entryList(QDir::Files).join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Left, zolFwrLeftLock, testing::ValuesIn(kLeftLocks), leftLockName);

TEST_F(zolFwrStationLock, AReadOnlyProgramFolderIsToldAsSuchNotAsAnotherCopy) {
    zolTest::SmallMount mount(store.program, 256);
    if (!mount.missing().isEmpty()) GTEST_SKIP() << mount.missing().toStdString();
    ASSERT_TRUE(zolTest::writeAll(lock, QByteArray()));
    ASSERT_TRUE(mount.makeReadOnly());
    zolXvfb x;
    start(x);
    ASSERT_FALSE(HasFailure());
    const auto [name, box] = x.waitForAnyWindow({"Ferrow", "Transfer"});
    ASSERT_EQ(name, "Ferrow") << x.shownWindows().toStdString() << ": " << x.output().toStdString();
    x.key(box, {"Return"});
    EXPECT_EQ(x.finish(), 3) << x.output().toStdString();
    EXPECT_TRUE(x.output().contains("Read-only file system")) << x.output().toStdString();
}

}  // namespace
