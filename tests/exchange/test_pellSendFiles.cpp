// The exchange file a store's export appends to: what a run killed before its zip leaves
// beside it, and what the next run makes of it.
#include "exchange/pellSendFiles.h"

#include "zolTest.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class AppendingFile : public testing::Test {
protected:
    // Appends `part` as a run does and leaves the file as a kill before its zip leaves it:
    // moved into place, with the run's note beside it.
    void appendAndDie(const QByteArray& part) {
        QByteArray note;
        {
            pellSendFiles::ExchangeFile f(path, true);
            ASSERT_TRUE(f.write(part.constData(), part.size()));
            ASSERT_TRUE(f.finish());
            note = zolTest::readAll(notePath);
            ASSERT_FALSE(note.isEmpty()) << "no note while the run is alive";
        }
        EXPECT_FALSE(QFile::exists(notePath)) << "a run that goes on drops its note";
        ASSERT_TRUE(zolTest::writeAll(notePath, note));  // as the killed run left it
    }
    zolTest::TempDir dir;
    const QString path = dir.file("HBAV0012.EXP");
    const QString notePath = dir.file("~HBAV0012.EXP.kept");
};

TEST_F(AppendingFile, TheNextRunTakesAKilledRunsPartBackOutAndKeepsWhatAFailedZipLeft) {
    ASSERT_TRUE(zolTest::writeAll(path, "[LEFT BY A FAILED ZIP]\r\n"));
    appendAndDie("[KILLED RUN]\r\n");
    EXPECT_EQ(zolTest::readAll(path), QByteArray("[LEFT BY A FAILED ZIP]\r\n[KILLED RUN]\r\n"));
    {
        pellSendFiles::ExchangeFile rerun(path, true);
        EXPECT_EQ(zolTest::readAll(path), QByteArray("[LEFT BY A FAILED ZIP]\r\n"));
        EXPECT_FALSE(QFile::exists(notePath));
        ASSERT_TRUE(rerun.write("[RERUN]\r\n", 9));
        ASSERT_TRUE(rerun.finish());
    }
    EXPECT_EQ(zolTest::readAll(path), QByteArray("[LEFT BY A FAILED ZIP]\r\n[RERUN]\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"HBAV0012.EXP"});
}

TEST_F(AppendingFile, AKilledRunsPartOnItsOwnGoesWithTheFile) {
    appendAndDie("[KILLED RUN]\r\n");
    pellSendFiles::ExchangeFile::RestoreInterrupted(path);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(notePath));
}

// The file changed after the kill (its zip took it, someone replaced it): it is left alone.
TEST_F(AppendingFile, AFileThatChangedSinceTheKillIsLeftAlone) {
    appendAndDie("[KILLED RUN]\r\n");
    ASSERT_TRUE(zolTest::writeAll(path, "[SOMETHING ELSE]\r\n"));
    pellSendFiles::ExchangeFile::RestoreInterrupted(path);
    EXPECT_EQ(zolTest::readAll(path), QByteArray("[SOMETHING ELSE]\r\n"));
    EXPECT_FALSE(QFile::exists(notePath));

    // A run that drops its note early (its selection moved on) leaves its part to be sent.
    {
        pellSendFiles::ExchangeFile f(path, true);
        ASSERT_TRUE(f.write("[SENT DATE MOVED]\r\n", 19));
        ASSERT_TRUE(f.finish());
        f.Settle();
        EXPECT_FALSE(QFile::exists(notePath));
    }
    pellSendFiles::ExchangeFile::RestoreInterrupted(path);
    EXPECT_EQ(zolTest::readAll(path), QByteArray("[SOMETHING ELSE]\r\n[SENT DATE MOVED]\r\n"));
}

}  // namespace
