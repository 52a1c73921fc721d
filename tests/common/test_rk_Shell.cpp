/*
 * Checks how program options are read from a command line and how they are built for starting
 * another program. Reading cuts one option's value out of a line, either one passed in or the one
 * set for the process. Building goes from a RunOptions record to a single text or to an argument
 * list, and the Unix test starts a real script with that list. The line set for the process is
 * shared state, so a test that replaces it must put it back.
 */
#include "common/rk_Shell.h"
#include "common/zolError.h"

#include "zolTest.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct ResetLine {
    // Working from the destructor, it restores the real command line even when a test leaves
    // early, so later tests do not read this one's options.
    ~ResetLine() { rk_Shell::gp_ResetCommandLine(); }
};

TEST(rk_Shell, OptionValueRunsToTheNextOption) {
    // A slash ends a value only when a name and an equals sign follow it. In
    // "/DATAPATH=/srv/zol/data /STATION=2" the "/data" has a blank before any equals sign and
    // stays, while "/STATION=" ends the value. As the keyword includes its equals sign,
    // "/STATION=" does not match inside "/STATIONPATH=".
    struct Case { const char* line; const char* keyword; const char* expected; } cases[] = {
        {"/DATAPATH=/srv/zol /STATION=2", "/DATAPATH=", "/srv/zol"},
        {"/DATAPATH=/srv/zol/data /STATION=2", "/DATAPATH=", "/srv/zol/data"},
        {"/STATION=2 /DATAPATH=/srv/zol/data", "/DATAPATH=", "/srv/zol/data"},
        {"/DATAPATH=\\\\SRV\\DATA\\TV /STATION=3", "/DATAPATH=", "\\\\SRV\\DATA\\TV"},
        {"/STATIONPATH=C:\\TV /STATION=2", "/STATION=", "2"},
        {"/STATIONPATH=/home/a b/st /STATION=2", "/STATIONPATH=", "/home/a b/st"},
        {"/DATAPATH= C:\\TV /STATION=2", "/DATAPATH=", " C:\\TV"},  // leading blank stays
        {"/datapath=/srv/Zol   ", "/DATAPATH=", "/srv/Zol"},        // any case; trailing blanks go
        {"/DATAPATH=/STATION=2", "/DATAPATH=", ""},
        {"/STATION=2 /DATAPATH=", "/DATAPATH=", ""},
        {"/STATION=2", "/DATAPATH=", ""},
        {"/MODE=UA /TASKFILE=/srv/zol/tasks/NIGHT.TSK /AUTOEND=Y", "/TASKFILE=", "/srv/zol/tasks/NIGHT.TSK"},
        {"/STATION=2/DATAPATH=C:\\TV", "/STATION=", "2"},            // no blank needed before an option
        {"/DATAPATH=/srv/a=b/c /X=1", "/DATAPATH=", "/srv"},           // "/a=" looks like an option
    };
    for (const auto& c : cases)
        EXPECT_EQ(rk_Shell::gfs_OptionValue(QString::fromLatin1(c.line), QString::fromLatin1(c.keyword)),
                  QString::fromLatin1(c.expected))
            << c.line;
}

TEST(rk_Shell, CommandOptionReadsTheRunningProgramsLine) {
    ResetLine reset;
    rk_Shell::gp_SetCommandLine("/APP=FWR /STATION=3 /STATIONPATH=/srv/zol/st3 /DATAPATH=/srv/zol /TVSC=17 /SL=1234567.8");
    // The position here is the option's index. Indexes 1 and 2 are not on the line and read as
    // empty, and the station is at 3.
    const char* expected[] = {"FWR", "", "", "3", "/srv/zol/st3", "/srv/zol", "17", "1234567.8"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(rk_Shell::gfs_CommandOption(i), QString::fromLatin1(expected[i])) << i;
    // An index outside 0 to 7 gives an empty text, not an error.
    EXPECT_EQ(rk_Shell::gfs_CommandOption(8), "");
    EXPECT_EQ(rk_Shell::gfs_CommandOption(-1), "");
    EXPECT_EQ(rk_Shell::gfs_OptionName(rk_Shell::soDataPath), "/DATAPATH=");

    // The option starts after 32768 blanks, past 32767, the largest signed 16-bit number, so
    // finding it overflows.
    rk_Shell::gp_SetCommandLine(QString(32768, QLatin1Char(' ')) + "/STATION=2");
    EXPECT_THROW(rk_Shell::gfs_CommandOption(rk_Shell::soStation), zolRuntimeError);
    EXPECT_EQ(rk_Shell::gfs_CommandOption(rk_Shell::soDataPath), "");  // not found: no overflow

    rk_Shell::gp_ResetCommandLine();
    // The first argument is the program's own name, which the option line leaves out.
    EXPECT_EQ(rk_Shell::gfs_CommandLine(), QCoreApplication::arguments().mid(1).join(' '));
}

TEST(rk_Shell, OptionText) {
    rk_Shell::RunOptions o;
    o.station = "2";
    o.dataPath = "C:\\TV";
    o.maxStations = "4";
    EXPECT_EQ(rk_Shell::gfs_OptionText(o), "/STATION=2 /DATAPATH=C:\\TV /MAXSTATIONS=4");
    EXPECT_EQ(rk_Shell::gfs_OptionArguments(o), (QStringList{"/STATION=2", "/DATAPATH=C:\\TV", "/MAXSTATIONS=4"}));
    EXPECT_EQ(rk_Shell::gfs_OptionText({}), "");

    // Filled by position, so the values must follow the order of the record's fields. The last one
    // is free text added after the named options.
    rk_Shell::RunOptions all{"A", "1", "SP", "DP", "D", "V", "99", "Y", " ", "  /X=1 \"a b\""};
    EXPECT_EQ(rk_Shell::gfs_OptionText(all),
              "/APP=A /STATION=1 /STATIONPATH=SP /DATAPATH=DP /APPDESC=D /APPVER=V /TVSC=99 /NETWORK=Y    /X=1 \"a b\"");
    // The text keeps the quotes and blanks of the free part, but the list splits it at blanks
    // outside quotes and drops the quotes, so "a b" arrives as one argument.
    EXPECT_EQ(rk_Shell::gfs_OptionArguments(all),
              (QStringList{"/APP=A", "/STATION=1", "/STATIONPATH=SP", "/DATAPATH=DP", "/APPDESC=D", "/APPVER=V",
                           "/TVSC=99", "/NETWORK=Y", "/X=1", "a b"}));
    rk_Shell::RunOptions blanks;
    blanks.app = " ";       // a lone blank is left out
    blanks.station = "  ";  // two blanks sort after one
    blanks.extra = "   ";
    EXPECT_EQ(rk_Shell::gfs_OptionText(blanks), "/STATION=   ");
}

#ifdef Q_OS_UNIX
TEST(rk_Shell, RunWithOptionsStartsAndWaits) {
    zolTest::TempDir dir;
    const QString out = dir.file("args.txt");
    const QString script = dir.file("echoargs.sh");
    // The script sleeps before it writes, so a call that returned early would find no output. The
    // brackets show where each argument begins and ends.
    ASSERT_TRUE(zolTest::writeAll(script, QStringLiteral("#!/bin/sh\nsleep 0.2\nfor a in \"$@\"; do echo \"[$a]\"; done > '%1'\n")
                                              .arg(out)
                                              .toUtf8()));
    // The script is started directly by its name, which on Unix needs the execute bit.
    ASSERT_TRUE(QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner));
    rk_Shell::RunOptions o;
    o.station = "2";
    o.dataPath = "/srv/zol data; rm -rf /";  // one argument, never read by a shell
    o.maxStations = "4";
    ASSERT_TRUE(rk_Shell::gp_RunWithOptions(dir.path(), "echoargs.sh", o));
    // It waited for the program to end.
    EXPECT_EQ(zolTest::readAll(out), "[/STATION=2]\n[/DATAPATH=/srv/zol data; rm -rf /]\n[/MAXSTATIONS=4]\n");
    // A program that cannot be started is reported by the return value.
    EXPECT_FALSE(rk_Shell::gp_RunWithOptions(dir.path(), "missing.sh", o));
}
#endif

}  // namespace
