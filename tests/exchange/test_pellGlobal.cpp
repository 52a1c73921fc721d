/*
 * Checks the run state that an exchange run shares and the small helpers around it: mode names,
 * cancelling, the choice of task file, file names, poll days, note purging, zip lists and the
 * station count. Most tests set the globals in goPoll_Parameter, install callbacks through
 * SetRunHooks, call one function and then compare its result, the display or the log. The three
 * hooks stand in a fixed order: ask for a login, give the user's name, tell whether the run is
 * inside its window. An empty hook counts as not installed. The fixture supplies the temporary
 * folder, the display and the log.
 */
#include "common/rk_Registry.h"
#include "pellRunFixture.h"

#include <QDir>
#include <QFileInfo>

using namespace pellGlobal;

class pellGlobalTest : public pellRunFixture {};

TEST_F(pellGlobalTest, RunModeNames) {
    // For P, H, S, C and M the name depends on the number at the start of Manual: "0012" and
    // "12abc" give a positive one and so Manual Mode, while "", "0", "abc" and "-3" give Auto
    // Mode. Mode letters are case sensitive, so "u" falls through to the same name as the unknown
    // "X".
    const struct {
        const char* mode;
        const char* manual;
        const char* name;
    } cases[] = {
        {"UA", "", "Uninterrupted Auto Mode"}, {"U", "", "Uninterrupted Manual Mode"},
        {"B", "", "Batch Mode"},               {"P", "0012", "Manual Mode"},
        {"P", "", "Auto Mode"},                {"H", "0", "Auto Mode"},
        {"S", "12abc", "Manual Mode"},         {"C", "abc", "Auto Mode"},
        {"M", "-3", "Auto Mode"},              {"X", "", "Applicatiuon Shell Mode"},
        {"u", "", "Applicatiuon Shell Mode"},  {"E", "", "Applicatiuon Shell Mode"},
    };
    for (const auto& c : cases) {
        goPoll_Parameter.Mode = c.mode;
        goPoll_Parameter.Manual = c.manual;
        EXPECT_EQ(RunModeName(), c.name) << c.mode << " " << c.manual;
        // A blank argument means the mode in goPoll_Parameter, so both calls must agree.
        EXPECT_EQ(RunModeName("  "), c.name) << c.mode;
    }
    goPoll_Parameter.Mode = "UA";
    // A mode passed in wins over the global one, which is still "UA" here.
    EXPECT_EQ(RunModeName("B"), "Batch Mode");
}

TEST_F(pellGlobalTest, MayCancelAsksForALoginOnlyWhenUnattended) {
    int asked = 0;
    bool answer = false;
    // The hook captures by reference, so the test can change the answer and count the calls
    // without installing it again.
    SetRunHooks({[&] {
                     ++asked;
                     return answer;
                 },
                 {},
                 {}});
    goPoll_Parameter.Mode = "B";
    EXPECT_TRUE(MayCancel());
    EXPECT_EQ(asked, 0);
    goPoll_Parameter.Mode = "U";
    EXPECT_FALSE(MayCancel());
    answer = true;
    goPoll_Parameter.Mode = "UA";
    EXPECT_TRUE(MayCancel());
    // One question for "U" and one for "UA"; batch mode allowed the cancel without asking.
    EXPECT_EQ(asked, 2);
    SetRunHooks({});
    EXPECT_FALSE(MayCancel());  // no login to ask: no stop
}

TEST_F(pellGlobalTest, LogUserCancel) {
    // The name is padded with blanks, and the expected texts keep them inside the brackets.
    SetRunHooks({{}, [] { return QStringLiteral("JOE     "); }, {}});
    gsTaskCode = "PELLPOLL";
    // gbCancel is not set yet, so this call must leave both the display and the log empty.
    LogUserCancel("Export");
    EXPECT_TRUE(display.activity.isEmpty());
    EXPECT_TRUE(log().isEmpty());
    gbCancel = true;
    LogUserCancel("Export");
    // A blank place drops the " at ..." ending instead of leaving it dangling.
    LogUserCancel("  ");
    EXPECT_EQ(display.activity, (QStringList{"User [JOE     ] Canceled at Export", "User [JOE     ] Canceled"}));
    EXPECT_EQ(log(), QByteArray("20260307 09:05 PELLPOLL User [JOE     ] Canceled at Export\r\n"
                                "20260307 09:05 PELLPOLL User [JOE     ] Canceled\r\n"));
}

// "UA" takes TaskFile even outside the window. "B" and "U" take WaitFile outside it, and "U" goes
// back to TaskFile once the window opens.
TEST_F(pellGlobalTest, TaskFileForRun) {
    bool inWindow = false;
    SetRunHooks({{}, {}, [&] { return inWindow; }});
    goPoll_Parameter.TaskFile = "AUTOSTR.TSK";
    goPoll_Parameter.WaitFile = "NIGHT.TSK";
    goPoll_Parameter.Mode = "UA";
    EXPECT_EQ(TaskFileForRun(), "AUTOSTR.TSK");
    goPoll_Parameter.Mode = "B";
    EXPECT_EQ(TaskFileForRun(), "NIGHT.TSK");
    goPoll_Parameter.Mode = "U";
    EXPECT_EQ(TaskFileForRun(), "NIGHT.TSK");
    inWindow = true;
    EXPECT_EQ(TaskFileForRun(), "AUTOSTR.TSK");
    inWindow = false;
    // A WaitFile of blanks counts as none, so TaskFile is used although the window is closed.
    goPoll_Parameter.WaitFile = "   ";
    EXPECT_EQ(TaskFileForRun(), "AUTOSTR.TSK");
}

TEST_F(pellGlobalTest, RequestStopAndClearCancel) {
    // A stop request raises both flags, and ClearCancel has to lower both, or the next run would
    // start out already stopped.
    RequestStop();
    EXPECT_TRUE(gbCancel);
    EXPECT_TRUE(gbStopRequested);
    ClearCancel();
    EXPECT_FALSE(gbCancel);
    EXPECT_FALSE(gbStopRequested);
}

// The folder is removed first and the rest is cut at its first dot: "X.Y.ZIP" gives "X", while the
// dots in "A.B" and "zol.d" do no harm. Both slash styles are accepted.
TEST(pellGlobalHelpers, FileBaseName) {
    EXPECT_EQ(pellGlobal::FileBaseName("C:\\DATA\\HBDP0012.EXP"), "HBDP0012");
    EXPECT_EQ(pellGlobal::FileBaseName("C:\\A.B\\FILE"), "FILE");
    EXPECT_EQ(pellGlobal::FileBaseName("X.Y.ZIP"), "X");
    EXPECT_EQ(pellGlobal::FileBaseName("/srv/zol.d/import/STSA0012.ZIP"), "STSA0012");
    EXPECT_EQ(pellGlobal::FileBaseName(""), "");
}

TEST(pellGlobalHelpers, IsPollDayAndIsYes) {
    // 17 March 2026 is a Tuesday.
    EXPECT_FALSE(pellGlobal::IsPollDay("20260317", "Mo We                "));
    // Days are two-letter names matched with their case, and the padding after them is ignored.
    EXPECT_TRUE(pellGlobal::IsPollDay("20260317", "Mo Tu We            "));
    EXPECT_TRUE(pellGlobal::IsPollDay("20260315", "Su                  "));  // Sunday
    EXPECT_TRUE(pellGlobal::IsPollDay("20260321", "Fr Sa"));                 // Saturday
    EXPECT_FALSE(pellGlobal::IsPollDay("20260317", "mo tu we"));
    // Month 13 does not exist, so the answer is no even though every weekday is listed.
    EXPECT_FALSE(pellGlobal::IsPollDay("20261345", "Su Mo Tu We Th Fr Sa"));
    EXPECT_TRUE(pellGlobal::IsYes("Y"));
    EXPECT_FALSE(pellGlobal::IsYes("y"));
    EXPECT_FALSE(pellGlobal::IsYes("Y "));
}

TEST_F(pellGlobalTest, SiteLetter) {
    goPoll_Parameter.Site = "HUB";
    EXPECT_EQ(SiteLetter(), "H");
    goPoll_Parameter.Site = "STORE";
    EXPECT_EQ(SiteLetter(), "S");
}

// --- PurgeDuplicateNotes ----------------------------------------------------

namespace {

// Builds a whole section of six lines; the code on the line after the marker decides whether the
// purge drops it.
QByteArray noteSection(const char* code, const char* key) {
    return QByteArray("[NOTE]\r\n") + code + "\r\n" + key + "\r\n1\r\nNote text\r\n20260101\r\n";
}

}  // namespace

TEST_F(pellGlobalTest, PurgeDuplicateNotesDropsTheSectionsOfOneCode) {
    const QString base = dir.file("HBNN0012");
    const QByteArray n = noteSection("N", "CUST1"), i = noteSection("I", "ITEM1"), v = noteSection("V", "VEND1");
    // The two "I" sections are kept apart, so the purge must go on after its first hit and keep
    // the others in order.
    ASSERT_TRUE(zolTest::writeAll(base + ".EXP", n + i + v + i));
    // An older zip would still hold the purged notes, so it must be gone afterwards.
    ASSERT_TRUE(zolTest::writeAll(base + ".ZIP", "stale"));
    PurgeDuplicateNotes(base, "I");
    EXPECT_EQ(zolTest::readAll(base + ".EXP"), n + v);
    EXPECT_FALSE(QFileInfo::exists(base + ".ZIP"));
    EXPECT_FALSE(QFileInfo::exists(base + ".TMP"));
    EXPECT_EQ(display.activity, QStringList{"\tPurging Duplicate Exported Notes..."});
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(pellGlobalTest, PurgeDuplicateNotesEdges) {
    const QString base = dir.file("HBNN0007");
    // Only sections of the code: an empty file.
    ASSERT_TRUE(zolTest::writeAll(base + ".EXP", noteSection("I", "A") + noteSection("I", "B")));
    PurgeDuplicateNotes(base, "I");
    EXPECT_TRUE(QFileInfo::exists(base + ".EXP"));
    // With every section dropped the file stays, with no bytes in it.
    EXPECT_EQ(zolTest::readAll(base + ".EXP"), QByteArray());
    // A first line that is not a marker: unchanged.
    const QByteArray odd = "HEADER\r\n" + noteSection("I", "A");
    ASSERT_TRUE(zolTest::writeAll(base + ".EXP", odd));
    PurgeDuplicateNotes(base, "I");
    EXPECT_EQ(zolTest::readAll(base + ".EXP"), odd);
    // A section cut short: unchanged, nothing lost.
    const QByteArray cut = noteSection("N", "A") + "[NOTE]\r\nI\r\nB\r\n";
    // The last section has three of its six lines. It carries the very code being purged, yet the
    // file is left as it was.
    ASSERT_TRUE(zolTest::writeAll(base + ".EXP", cut));
    PurgeDuplicateNotes(base, "I");
    EXPECT_EQ(zolTest::readAll(base + ".EXP"), cut);
    // No notes file: nothing happens.
    PurgeDuplicateNotes(dir.file("NONE"), "I");
    EXPECT_FALSE(QFileInfo::exists(dir.file("NONE.TMP")));
}

TEST_F(pellGlobalTest, WriteZipBaseListListsUpperCaseZipsOnly) {
    const QString program = dir.file("program");
    const QString import = dir.file("import");
    ASSERT_TRUE(QDir().mkpath(program) && QDir().mkpath(import));
    // A list name without a folder is placed in this program folder.
    ASSERT_TRUE(rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PATHS", "ProgramFolder", program));
    for (const char* name : {"HBDP0012.ZIP", "hbdp0013.zip", "HBDP0014.EXP", "STSA0012.ZIP", "HBDP0015.ZIP"})
        ASSERT_TRUE(zolTest::writeAll(import + "/" + name, "x"));
    // The old line must vanish: the list is written anew, not appended to.
    ASSERT_TRUE(zolTest::writeAll(program + "/ZIPLIST.LST", "old contents\r\n"));
    // A variable, because the call replaces the bare name with the full path.
    QString list = "ZIPLIST.LST";
    EXPECT_TRUE(WriteZipBaseList(list, import + "/HBDP*"));
    EXPECT_EQ(list, program + "/ZIPLIST.LST");
    // Of the five files, the lower-case one, the .EXP and the STSA one drop out.
    EXPECT_EQ(zolTest::readAll(list), QByteArray("HBDP0012\r\nHBDP0015\r\n"));
    // Nothing matches: an empty list.
    QString none = "NONE.LST";
    EXPECT_TRUE(WriteZipBaseList(none, import + "/XX*"));
    EXPECT_EQ(zolTest::readAll(none), QByteArray());
    EXPECT_TRUE(QFileInfo::exists(none));
}

TEST_F(pellGlobalTest, StationCountSetting) {
    EXPECT_EQ(StationCountSetting(), "4");  // no file yet
    // Section and key are found whatever their case, and the file is read again at each call, as
    // the next change shows.
    ASSERT_TRUE(zolTest::writeAll(dir.file("ZOL.INI"), "[MISCELLANEOUS]\r\nDatapath=x\r\n[zolpell]\r\nstations=9\r\n"));
    EXPECT_EQ(StationCountSetting(), "9");
    ASSERT_TRUE(zolTest::writeAll(dir.file("ZOL.INI"), "[ZOLPELL]\r\nMultiStore=H\r\n"));
    EXPECT_EQ(StationCountSetting(), "4");
    // A data folder that does not exist gives the default too.
    goDataPath().setDataPath(dir.file("missing"));
    EXPECT_EQ(StationCountSetting(), "4");
}
