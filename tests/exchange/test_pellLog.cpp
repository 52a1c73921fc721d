#include "exchange/pellMessage.h"
#include "pellRunFixture.h"
#include "exchange/pellPollRun.h"
#include "zolSmallMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

using namespace pellLog;

namespace {

struct LineCase {
    const char* category;
    QString text;
    QByteArray expected;
};

}  // namespace

TEST(pellLogLine, GoldenLines) {
    const QDateTime t(QDate(2026, 3, 7), QTime(21, 5, 59));
    const LineCase cases[] = {
        {"HDEPTSND", QStringLiteral("Departments Exported"), "20260307 21:05 HDEPTSND Departments Exported\r\n"},
        {"HAIRCV", QStringLiteral("x"), "20260307 21:05 HAIRCV   x\r\n"},
        {"", QStringLiteral("Empty category"), "20260307 21:05          Empty category\r\n"},
        {"HPICTURESND", QStringLiteral("Long"), "20260307 21:05 HPICTURESND Long\r\n"},
        {"PELLPOLL", QString(), "20260307 21:05 PELLPOLL \r\n"},
        // The log's code page: one byte per character.
        {"SNAMERCV", QStringLiteral("Caf\u00e9 \u20ac"), "20260307 21:05 SNAMERCV Caf\xe9 \x80\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogLine(t, QString::fromLatin1(c.category), c.text), c.expected) << c.category;
    // The hour is on the 24-hour clock with two digits.
    EXPECT_EQ(LogLine(QDateTime(QDate(2026, 12, 1), QTime(7, 3)), "X", "y"), QByteArray("20261201 07:03 X        y\r\n"));
}

class pellLogTest : public pellRunFixture {};

TEST_F(pellLogTest, WriteLogCreatesAndAppends) {
    WriteLog("PELLPOLL", "Pell for Windows");
    clock = clock.addSecs(60);
    WriteLog("HDEPTSND", "Departments Exported");
    EXPECT_EQ(log(), QByteArray("20260307 09:05 PELLPOLL Pell for Windows\r\n"
                                "20260307 09:06 HDEPTSND Departments Exported\r\n"));
}

TEST_F(pellLogTest, WriteLogIntoAMissingFolderIsLostSilently) {
    goDataPath().setDataPath(dir.file("no-such-folder"));
    WriteLog("PELLPOLL", "lost");
    EXPECT_FALSE(QFileInfo::exists(dir.file("no-such-folder")));
    EXPECT_TRUE(display.activity.isEmpty());
}

TEST_F(pellLogTest, ALineThatCannotBeLoggedGoesToStandardErrorAndToTheNextFolderThatCanBe) {
    DropHeldLines();
    goDataPath().setDataPath(dir.file("unreachable"));
    testing::internal::CaptureStderr();
    WriteLogOrStandardError("PELLPOLL", "Network Error: Server not found. -> No");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Network Error: Server not found. -> No"), std::string::npos) << err;
    EXPECT_FALSE(QFileInfo::exists(dir.file("unreachable"))) << "nothing is made in the folder that could not be reached";
    // The folder the run goes on with gets the held line first, at the time it happened.
    goDataPath().setDataPath(dir.path());
    clock = clock.addSecs(120);
    testing::internal::CaptureStderr();
    WriteLogOrStandardError("PELLPOLL", "Started");
    WriteLog("PELLPOLL", "Next");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(log(), QByteArray("20260307 09:05 PELLPOLL Network Error: Server not found. -> No\r\n"
                                "20260307 09:07 PELLPOLL Started\r\n"
                                "20260307 09:07 PELLPOLL Next\r\n"));
}

// A log on a disk that fills up keeps no part of a line it could not take: the line goes
// to standard error with the system's reason, and it counts as lost, so the run cannot
// end as if all were well. Mounting the small disk needs root (CI runs as root).
TEST_F(pellLogTest, ALineAFullDiskCannotTakeLeavesNoPartOfItBehind) {
    zolTest::SmallMount disk(dir.file("small"), 64);
    if (!disk.missing().isEmpty()) GTEST_SKIP() << disk.missing().toStdString();
    DropHeldLines();
    goDataPath().setDataPath(dir.file("small"));
    ASSERT_TRUE(WriteLog("PELLPOLL", "Before"));
    const QByteArray before = zolTest::readAll(dir.file("small/PELLLOG.ZOL"));
    ASSERT_TRUE(disk.fill());
    testing::internal::CaptureStderr();
    // Longer than the room left in the log's last block: the system takes a part of it.
    EXPECT_FALSE(WriteLog("HDEPTSND", QString(6000, QLatin1Char('x'))));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find((dir.file("small/PELLLOG.ZOL") + " cannot be written (No space left on device): xxx").toStdString()),
              std::string::npos)
        << err;
    EXPECT_EQ(zolTest::readAll(dir.file("small/PELLLOG.ZOL")), before);
    EXPECT_EQ(LinesLost(), 1);
    EXPECT_EQ(pellPollRun::ExitStatus(), 1);
    DropHeldLines();
    EXPECT_EQ(LinesLost(), 0);
}

TEST_F(pellLogTest, ActivityAlsoLogUsesTheRunningTaskCode) {
    pellGlobal::gsTaskCode = "SXFRRCV";
    ShowActivity("Shown only", false);
    ShowActivity("Shown and logged", true);
    EXPECT_EQ(display.activity, (QStringList{"Shown only", "Shown and logged"}));
    EXPECT_EQ(log(), QByteArray("20260307 09:05 SXFRRCV  Shown and logged\r\n"));
}

TEST_F(pellLogTest, ActivityListRestartsAtItsLimit) {
    for (int i = 0; i < kActivityLimit - 1; ++i) display.activity << QString();
    ShowActivity("last before the limit", false);
    EXPECT_EQ(display.activityCount(), kActivityLimit);
    ShowActivity("next", false);
    EXPECT_EQ(display.activity, (QStringList{"Continued...", "next"}));
    // Pushed past the limit by another writer: the same restart.
    for (int i = 0; i < kActivityLimit + 5; ++i) display.activity << QString();
    pellMessage::ShowActivityIndented("indented", false);
    EXPECT_EQ(display.activity, (QStringList{"Continued...", "\tindented"}));
}

TEST_F(pellLogTest, IndentedLineLogsWithoutTheTab) {
    pellGlobal::gsTaskCode = "HINVTSND";
    pellMessage::ShowActivityIndented("Purging", true);
    EXPECT_EQ(display.activity, QStringList{"\tPurging"});
    EXPECT_EQ(log(), QByteArray("20260307 09:05 HINVTSND Purging\r\n"));
}

TEST_F(pellLogTest, FormStatusLogsFirstThenIndents) {
    pellMemoryStatusList form;
    pellGlobal::gsTaskCode = "PELLSTCP";
    ShowFormStatus(&form, "Connected", true, true);
    ShowFormStatus(&form, "Quiet", false, false);
    ShowFormStatus(nullptr, "No form", false, true);
    EXPECT_EQ(form.lines, (QStringList{"\tConnected", "Quiet"}));
    EXPECT_EQ(log(), QByteArray("20260307 09:05 PELLSTCP Connected\r\n"
                                "20260307 09:05 PELLSTCP No form\r\n"));
}

TEST_F(pellLogTest, LookingForSetsTheResultLineAndLogsNothing) {
    ShowLookingFor("HBDP0012.ZIP");
    EXPECT_EQ(display.process, "Looking For HBDP0012.ZIP...");
    EXPECT_TRUE(log().isEmpty());
}

// --- PurgeLog ---------------------------------------------------------------

namespace {

// A log of exactly `size` bytes made of numbered CR LF lines.
QByteArray logOfSize(qsizetype size) {
    QByteArray out;
    int n = 0;
    while (out.size() < size) out += "20260101 00:00 PELLPOLL line " + QByteArray::number(n++) + "\r\n";
    out.truncate(size);
    return out;
}

}  // namespace

TEST_F(pellLogTest, PurgeLeavesALogBelowTheLimit) {
    const QByteArray before = logOfSize(kPurgeAtBytes - 1);
    ASSERT_TRUE(zolTest::writeAll(dir.file("PELLLOG.ZOL"), before));
    PurgeLog(false);
    EXPECT_EQ(log(), before);
    EXPECT_TRUE(display.activity.isEmpty());
}

TEST_F(pellLogTest, PurgeAtTheLimitKeepsTheWholeLinesOfTheTail) {
    const QByteArray before = logOfSize(kPurgeAtBytes);
    ASSERT_TRUE(zolTest::writeAll(dir.file("PELLLOG.ZOL"), before));
    PurgeLog(false);

    const QByteArray tail = before.right(kKeepChars);
    const QByteArray kept = tail.mid(tail.indexOf("\r\n") + 2);
    ASSERT_TRUE(kept.startsWith("20260101 00:00 PELLPOLL line "));
    EXPECT_EQ(log(), QByteArray("20260307 09:05 PELLPOLL Purged Log\r\n") + kept);
    EXPECT_TRUE(before.endsWith(kept));
    EXPECT_EQ(display.activity, QStringList{"Purging Log File..."});
    // No temporary file left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"PELLLOG.ZOL"});
}

TEST_F(pellLogTest, PurgeCutsAtTheFirstCarriageReturnOfTheWindow) {
    // The window of the last 8,000 characters begins with the LF of a CR LF pair:
    // the CR lies outside, so the cut goes to the next line end.
    QByteArray body = QByteArray(kKeepChars - 20, 'a') + "\r\nsecond line\r\nthird\r\n";
    body = QByteArray(kPurgeAtBytes, 'x') + "\r" + QByteArray("\n") + body.right(kKeepChars - 1);
    ASSERT_TRUE(zolTest::writeAll(dir.file("PELLLOG.ZOL"), body));
    PurgeLog(false);
    EXPECT_EQ(log(), QByteArray("20260307 09:05 PELLPOLL Purged Log\r\nsecond line\r\nthird\r\n"));
}

TEST_F(pellLogTest, PurgeKeepsAWindowWithoutALineEndWhole) {
    const QByteArray body = QByteArray(kPurgeAtBytes + 10, 'z');
    ASSERT_TRUE(zolTest::writeAll(dir.file("PELLLOG.ZOL"), body));
    PurgeLog(false);
    EXPECT_EQ(log(), QByteArray("20260307 09:05 PELLPOLL Purged Log\r\n") + QByteArray(kKeepChars, 'z'));
}

TEST_F(pellLogTest, ForcedPurgeOfASmallLog) {
    ASSERT_TRUE(zolTest::writeAll(dir.file("PELLLOG.ZOL"), "first\r\nsecond\r\n"));
    PurgeLog(true);
    // The whole file lies within the window: its first line is dropped as a part line.
    EXPECT_EQ(log(), QByteArray("20260307 09:05 PELLPOLL Purged Log\r\nsecond\r\n"));
}

TEST_F(pellLogTest, PurgeOfAMissingLogDoesNothing) {
    PurgeLog(true);
    EXPECT_FALSE(QFileInfo::exists(dir.file("PELLLOG.ZOL")));
    EXPECT_TRUE(display.activity.isEmpty());
}

TEST_F(pellLogTest, UnwritableFolderLeavesTheOldLogWhole) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: folder permissions do not apply";
    const QByteArray before = logOfSize(kPurgeAtBytes);
    ASSERT_TRUE(zolTest::writeAll(dir.file("PELLLOG.ZOL"), before));
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    PurgeLog(false);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(log(), before);
}

// The same rule where folder rights do not stop the writer (root): the rewrite is stopped
// by the file-size limit, as a full disk would stop it, and never replaces the old log.
TEST_F(pellLogTest, ARewriteThatCannotBeWrittenWholeLeavesTheOldLogWhole) {
    const QByteArray before = logOfSize(kPurgeAtBytes);
    ASSERT_TRUE(zolTest::writeAll(dir.file("PELLLOG.ZOL"), before));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 512;  // below the 8,000 characters kept
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    PurgeLog(false);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(log(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"PELLLOG.ZOL"}) << "no half file left";
}

TEST_F(pellLogTest, ALogNamedInAnotherCaseIsTheLog) {
    ASSERT_TRUE(zolTest::writeAll(dir.file("PellLog.zol"), "old line\r\n"));
    WriteLog("PELLPOLL", "new line");
    EXPECT_EQ(zolTest::readAll(dir.file("PellLog.zol")), QByteArray("old line\r\n20260307 09:05 PELLPOLL new line\r\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.file("PELLLOG.ZOL")));
}
