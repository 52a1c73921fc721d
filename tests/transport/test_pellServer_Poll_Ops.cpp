// The shared-folder transport's copy: which zips go, what is left behind in each
// folder, the lines shown and logged, and the wait until an end time. Real folders.
#include "common/rk_Registry.h"
#include "transport/pellServer_Poll_Ops.h"
#include "zolTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace PollOps = pellServer_Poll_Ops;

namespace {

class ServerPollOps : public ::testing::Test {
protected:
    void SetUp() override {
        zolTest::freshSettings();
        for (const char* d : {"prog", "export", "import"}) QDir(tmp.path()).mkpath(QLatin1String(d));
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PATHS", "ProgramFolder", tmp.file("prog"));
        exportDir = tmp.file("export") + "/";
        importDir = tmp.file("import") + "/";
        PollOps::reset();
        PollOps::Hooks h;
        h.cancelled = [this] { return cancel; };
        h.yield = [this] { ++yields; };
        h.activity = [this](const QString& text, bool indent, bool logged) {
            lines << (indent ? "\t" : "") + text + (logged ? " [log]" : "");
        };
        PollOps::SetHooks(h);
    }
    void TearDown() override { PollOps::reset(); }

    void put(const QString& folder, const QString& name, const QByteArray& bytes = {}) {
        ASSERT_TRUE(zolTest::writeAll(folder + name, bytes.isEmpty() ? ("zip of " + name).toLatin1() : bytes));
    }
    QStringList files(const QString& folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    PollOps::Side hub() const { return {"PELLHSVR", "HB", "Store 0012", true}; }

    zolTest::TempDir tmp;
    QString exportDir, importDir;
    QStringList lines;
    bool cancel = false;
    int yields = 0;
};

TEST_F(ServerPollOps, CopiesTheStoresZipsAndClearsExactlyWhatWasSent) {
    put(exportDir, "HBDP121714300012.ZIP");
    put(exportDir, "HBDP0012.EXP");  // not the base of a stamped zip: stays
    put(exportDir, "HBIV121714300012.ZIP");
    put(exportDir, "HBIV121714300012.EXP");
    put(exportDir, "HBNA0012.ZIP");
    put(exportDir, "HBNA0012.EXP");
    put(exportDir, "HBNA0012.ZIP12171430OLD");  // put aside, never sent
    put(exportDir, "HBDP121714300007.ZIP");     // another store's
    put(exportDir, "STDP121714300012.ZIP");     // the other direction's
    // The second zip cannot be placed: the store's folder holds a folder of that name.
    ASSERT_TRUE(QDir(importDir).mkdir("HBIV121714300012.ZIP"));

    const PollOps::CopyResult r = PollOps::CopyStoreFiles(hub(), exportDir, importDir, "0012");
    EXPECT_EQ(r.listed, 3);
    EXPECT_EQ(r.copied, 2);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.prior, 0);
    EXPECT_FALSE(r.canceled);

    EXPECT_EQ(files(importDir), (QStringList{"HBDP121714300012.ZIP", "HBNA0012.ZIP"}));
    EXPECT_EQ(zolTest::readAll(importDir + "HBNA0012.ZIP"), QByteArray("zip of HBNA0012.ZIP"));
    EXPECT_EQ(files(exportDir), (QStringList{"HBDP0012.EXP", "HBDP121714300007.ZIP", "HBIV121714300012.EXP",
                                             "HBIV121714300012.ZIP", "HBNA0012.ZIP12171430OLD", "STDP121714300012.ZIP"}));
    EXPECT_EQ(lines, (QStringList{
                         "Copying HBDP121714300012.ZIP To Store 0012",
                         "\tCopied HBDP121714300012.ZIP To Store 0012 [log]",
                         "Copying HBIV121714300012.ZIP To Store 0012",
                         "\tUnable To Copy: " + exportDir + "HBIV121714300012.ZIP To " + importDir +
                             " (the folder holds one of that name) [log]",
                         "Copying HBNA0012.ZIP To Store 0012",
                         "\tCopied HBNA0012.ZIP To Store 0012 [log]",
                     }));
    // The copy list stays in the program folder with the names in order.
    EXPECT_EQ(zolTest::readAll(PollOps::CopyListPath("PELLHSVR")),
              QByteArray("HBDP121714300012.ZIP\r\nHBIV121714300012.ZIP\r\nHBNA0012.ZIP\r\n"));
    EXPECT_GE(yields, 5);
}

// A zip whose name the other site still holds unimported keeps its place there: the new
// one takes the next free name of its kind and store, and both are taken in; the very
// bytes already there (under either name) are not copied again.
TEST_F(ServerPollOps, AZipWhoseNameTheOtherSiteHasNotImportedTakesTheNextFreeName) {
    put(exportDir, "STSA121714300012.ZIP", "new");
    put(exportDir, "STSA121714300012.EXP", "new exp");
    put(exportDir, "STDP121714300012.ZIP", "dp new");
    put(importDir, "stsa121714300012.zip", "old");
    put(importDir, "STDP121714300012.ZIP", "dp old");
    put(importDir, "STDP121714310012.ZIP", "dp another");
    const PollOps::CopyResult r = PollOps::CopyStoreFiles({"PELLSSVR", "ST", "Hub ", false}, exportDir, importDir, "0012");
    EXPECT_EQ(r.prior, 0);
    EXPECT_EQ(r.renamed, 2);
    EXPECT_EQ(r.copied, 2);
    EXPECT_EQ(zolTest::readAll(importDir + "stsa121714300012.zip"), QByteArray("old"));
    EXPECT_EQ(zolTest::readAll(importDir + "STSA121714310012.ZIP"), QByteArray("new"));
    EXPECT_EQ(zolTest::readAll(importDir + "STDP121714300012.ZIP"), QByteArray("dp old"));
    EXPECT_EQ(zolTest::readAll(importDir + "STDP121714310012.ZIP"), QByteArray("dp another"));
    EXPECT_EQ(zolTest::readAll(importDir + "STDP121714320012.ZIP"), QByteArray("dp new"));
    EXPECT_TRUE(files(exportDir).isEmpty());
    EXPECT_EQ(lines, (QStringList{"Copying STDP121714300012.ZIP To Hub ",
                                  "\tPrior Export [STDP121714300012.ZIP] Not Imported At Hub  - Copied As [STDP121714320012.ZIP] [log]",
                                  "\tCopied STDP121714300012.ZIP To Hub  [log]", "Copying STSA121714300012.ZIP To Hub ",
                                  "\tPrior Export [STSA121714300012.ZIP] Not Imported At Hub  - Copied As [STSA121714310012.ZIP] [log]",
                                  "\tCopied STSA121714300012.ZIP To Hub  [log]"}));
    EXPECT_EQ(yields, 0);  // the store's loop does not yield
    // A run stopped after the copy, before it removed its own: the very zip waits there
    // under the name it took, and goes no second time.
    put(exportDir, "STSA121714300012.ZIP", "new");
    lines.clear();
    const PollOps::CopyResult again = PollOps::CopyStoreFiles({"PELLSSVR", "ST", "Hub ", false}, exportDir, importDir, "0012");
    EXPECT_EQ(again.copied, 1);
    EXPECT_EQ(again.renamed, 0);
    EXPECT_EQ(files(importDir).size(), 5);
    EXPECT_TRUE(files(exportDir).isEmpty());
    EXPECT_TRUE(lines.contains("\tCopied STSA121714300012.ZIP To Hub  Before - The Copy Here Removed [log]")) << lines.join('\n').toStdString();
}

TEST_F(ServerPollOps, NothingToCopyLeavesNoCopyList) {
    put(exportDir, "HBDP0012.ZIP");
    ASSERT_EQ(PollOps::CopyStoreFiles(hub(), exportDir, importDir, "0012").copied, 1);
    ASSERT_TRUE(QFile::exists(PollOps::CopyListPath("PELLHSVR")));
    put(exportDir, "HBDP0007.ZIP");
    lines.clear();
    const PollOps::CopyResult r = PollOps::CopyStoreFiles(hub(), exportDir, importDir, "0012");
    EXPECT_EQ(r.listed, 0);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(QFile::exists(PollOps::CopyListPath("PELLHSVR")));
    EXPECT_EQ(files(importDir), QStringList{"HBDP0012.ZIP"});
}

// Two stations of one program folder: station 2's copy for store 3 is under way while this
// one copies for store 12. Its copy list is its own: this run neither takes a name from it
// nor rewrites it, and store 12's folder gets store 12's zips alone.
TEST_F(ServerPollOps, AnotherStationsCopyListIsNeitherReadNorRewritten) {
    put(exportDir, "HBDP121714300003.ZIP");
    put(exportDir, "HBIV121714300012.ZIP");
    const QByteArray theirs = "HBDP121714300003.ZIP\r\n";
    put(tmp.file("prog/"), "PELLHSVR.SND", theirs);
    EXPECT_NE(QFileInfo(PollOps::CopyListPath("PELLHSVR")).fileName(), QString("PELLHSVR.SND"));
    const PollOps::CopyResult r = PollOps::CopyStoreFiles(hub(), exportDir, importDir, "0012");
    EXPECT_EQ(r.copied, 1);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(files(importDir), QStringList{"HBIV121714300012.ZIP"});
    EXPECT_EQ(files(exportDir).filter("0003"), QStringList{"HBDP121714300003.ZIP"});
    EXPECT_EQ(zolTest::readAll(tmp.file("prog/PELLHSVR.SND")), theirs);
}

// A folder the task cannot use fails it, said once with the folder named, and nothing is
// copied or removed: a missing export or import folder, and one folder given for both
// (what the task-list editor writes when the export path is copied from the import path),
// where the copy would be the very file and "copied before" would remove it.
TEST_F(ServerPollOps, AFolderThatCannotServeFailsTheTaskAndLeavesEveryZipInPlace) {
    struct Case {
        const char* what;
        QString exportFolder, importFolder;
        QString line;
    };
    QDir().mkpath(tmp.file("link"));
    QFile::link(exportDir, tmp.file("link/export"));
    const QList<Case> cases = {
        {"a missing import folder", exportDir, tmp.file("gone/import/"),
         "\tUnable To Copy To Store 0012: Folder [" + tmp.file("gone/import/") + "] Cannot Be Reached (No such file or directory) [log]"},
        {"a missing export folder", tmp.file("gone/export/"), importDir,
         "\tUnable To Copy To Store 0012: Export Folder [" + tmp.file("gone/export/") +
             "] Cannot Be Reached (No such file or directory) [log]"},
        {"one folder for both", exportDir, exportDir,
         "\tUnable To Copy To Store 0012: Export Folder [" + exportDir + "] Is Also The Import Folder of Store 0012 - Nothing Copied, "
         "Nothing Removed [log]"},
        {"one folder under two names", exportDir, tmp.file("link/export/"),
         "\tUnable To Copy To Store 0012: Export Folder [" + exportDir + "] Is Also The Import Folder of Store 0012 - Nothing Copied, "
         "Nothing Removed [log]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        put(exportDir, "HBDP121714300012.ZIP");
        put(exportDir, "HBDP121714300012.EXP");
        const PollOps::CopyResult r = PollOps::CopyStoreFiles(hub(), c.exportFolder, c.importFolder, "0012");
        EXPECT_TRUE(r.folderFailed);
        EXPECT_EQ(r.copied, 0);
        EXPECT_EQ(files(exportDir), (QStringList{"HBDP121714300012.EXP", "HBDP121714300012.ZIP"}));
        EXPECT_EQ(lines, QStringList{c.line});
        EXPECT_FALSE(QDir(tmp.file("gone")).exists());
    }
}

TEST_F(ServerPollOps, ACancelStopsBeforeTheNextZip) {
    put(exportDir, "HBDP0012.ZIP");
    put(exportDir, "HBIV0012.ZIP");
    int seen = 0;
    PollOps::Hooks h;
    h.cancelled = [&] { return ++seen > 1; };  // raised while the first one is copied
    PollOps::SetHooks(h);
    const PollOps::CopyResult r = PollOps::CopyStoreFiles(hub(), exportDir, importDir, "0012");
    EXPECT_TRUE(r.canceled);
    EXPECT_EQ(r.copied, 1);
    EXPECT_EQ(files(importDir), QStringList{"HBDP0012.ZIP"});
    EXPECT_EQ(files(exportDir), QStringList{"HBIV0012.ZIP"});
}

TEST_F(ServerPollOps, CopyFileNeverReplacesAndLeavesNoTemporaryFile) {
    put(exportDir, "A.ZIP", "new");
    put(importDir, "A.ZIP", "old");
    EXPECT_FALSE(PollOps::CopyFile("PELLHSVR", exportDir + "A.ZIP", importDir + "A.ZIP"));
    EXPECT_EQ(zolTest::readAll(importDir + "A.ZIP"), QByteArray("old"));
    EXPECT_TRUE(PollOps::CopyFile("PELLHSVR", exportDir + "A.ZIP", importDir + "B.ZIP"));
    EXPECT_EQ(zolTest::readAll(importDir + "B.ZIP"), QByteArray("new"));
    EXPECT_EQ(QDir(importDir).entryList(QDir::Files | QDir::Hidden), (QStringList{"A.ZIP", "B.ZIP"}));
    EXPECT_FALSE(PollOps::CopyFile("PELLHSVR", exportDir + "MISSING.ZIP", importDir + "C.ZIP"));
}

TEST_F(ServerPollOps, WaitEndsAtOnceForABlankOrPastEndTime) {
    PollOps::SetClockForTests([] { return QTime(14, 30, 10); });
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(PollOps::WaitUntilEndTime("   "));
    EXPECT_TRUE(PollOps::WaitUntilEndTime("14:30"));  // this minute: already reached
    EXPECT_TRUE(PollOps::WaitUntilEndTime("09:00"));
    EXPECT_TRUE(PollOps::WaitUntilEndTime("not a time"));
    // A guard: on the clock the test holds still, a wait that began would never end.
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(ServerPollOps, WaitShowsTheEndTimeAndEndsWhenTheClockReachesIt) {
    // Each reading of the clock moves it on ten minutes.
    QTime clock(13, 40);
    PollOps::SetClockForTests([&] {
        const QTime now = clock;
        clock = clock.addSecs(600);
        return now;
    });
    EXPECT_TRUE(PollOps::WaitUntilEndTime("14:05"));
    EXPECT_EQ(lines, QStringList{"Waiting for 2:05 PM..."});
    EXPECT_EQ(clock, QTime(14, 20));  // read at 13:40 (line), 13:50, 14:00, 14:10: ended
}

TEST_F(ServerPollOps, WaitEndsOnCancel) {
    PollOps::SetClockForTests([] { return QTime(8, 0); });
    int checks = 0;
    PollOps::Hooks h;
    h.cancelled = [&] { return ++checks > 3; };
    h.activity = [this](const QString& text, bool, bool) { lines << text; };
    PollOps::SetHooks(h);
    EXPECT_FALSE(PollOps::WaitUntilEndTime("9:30 AM"));
    EXPECT_EQ(lines, QStringList{"Waiting for 9:30 AM..."});
    EXPECT_EQ(checks, 4);
}

}  // namespace
