/*
 * Exercises clsINI_Services, and in a few places the IniProfile calls directly, against real files
 * in temporary folders. A test names a file with File_Name, may ask FileOpen whether the name is
 * accepted, then reads and writes through the same object. Results are checked both through the
 * reading methods and as raw bytes on disk, since line ends, encoding and untouched lines are part
 * of what is tested. The fixture tests start from one Windows-written file; the others build their
 * own. The last two tests work as a pair, one starting the other in a child process through
 * environment variables.
 */
#include "common/clsINI_Services.h"

#include "zolTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// A settings file as Windows writes it: CR LF, Windows-1252 (E9 is "é"), blanks around
// the equals sign, a comment, a quoted value.
const QByteArray kWindowsFile =
    "; written by the suite\r\n"
    "[MISCELLANEOUS]\r\n"
    "Datapath=C:\\TV\r\n"
    "Server = Caf\xE9 Central \r\n"
    "Empty=\r\n"
    "Quoted=\"  two blanks\"\r\n"
    "\r\n"
    "[Site]\r\n"
    "Role=HUB\r\n"
    "Stations=4\r\n";

// Googletest builds a new fixture for each test, so each one gets its own folder and the same
// starting bytes, whatever another test wrote. A failed ASSERT in SetUp keeps the test body from
// running.
struct IniFixture : ::testing::Test {
    zolTest::TempDir dir;
    // Members are initialised in the order they are declared, so dir must stay above path.
    QString path = dir.file("ZOL.INI");
    clsINI_Services ini;
    void SetUp() override {
        ASSERT_TRUE(zolTest::writeAll(path, kWindowsFile));
        ini.File_Name(path);
        ASSERT_TRUE(ini.FileOpen());
    }
};

TEST_F(IniFixture, ReadsAWindowsWrittenFile) {
    // Each row gives the section and key as asked for, the default, and the expected answer; the
    // rows run against the unchanged fixture file.
    struct Case { const char* section; const char* key; const char* def; QString expected; } cases[] = {
        {"MISCELLANEOUS", "Datapath", "", "C:\\TV"},
        {"miscellaneous", "DATAPATH", "", "C:\\TV"},          // without regard to case
        {"Miscellaneous", "server", "", QString::fromUtf8("Café Central")},  // E9, blanks trimmed
        {"MISCELLANEOUS", "Empty", "4", ""},                   // an empty value is not the default
        {"MISCELLANEOUS", "Missing", "4", "4"},
        {"MISCELLANEOUS", "Missing", "4  ", "4"},              // the default loses trailing blanks
        {"MISCELLANEOUS", "Missing", "", ""},
        {"NOSECTION", "Datapath", "x", "x"},
        {"MISCELLANEOUS", "Quoted", "", "  two blanks"},       // the quotes are dropped
        {"SITE", "role", "", "HUB"},
        {"MISCELLANEOUS", "Role", "", ""},                     // keys belong to their section
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.GetValue(c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;
}

TEST_F(IniFixture, WritesKeepTheRestOfTheFileByteForByte) {
    EXPECT_TRUE(ini.WriteData("miscellaneous", "DATAPATH", "/srv/zol"));  // stored spelling kept
    // A new key goes after the last key of its section, here below Stations, and é is stored as
    // the single byte E9.
    EXPECT_TRUE(ini.WriteData("Site", "Counter", QString::fromUtf8("né")));
    // An unknown section is appended at the end of the file, its header directly after the last
    // line with no blank line between.
    EXPECT_TRUE(ini.WriteData("PASSWORD", "MinLength", "8"));
    // Written once [PASSWORD] already follows, so finding Note above that header shows that keys
    // are inserted into their section and not appended to the file. An empty string stores
    // "Note=", while std::nullopt would remove the key.
    EXPECT_TRUE(ini.WriteData("Site", "Note", ""));
    EXPECT_EQ(zolTest::readAll(path),
              QByteArray("; written by the suite\r\n"
                         "[MISCELLANEOUS]\r\n"
                         "Datapath=/srv/zol\r\n"
                         "Server = Caf\xE9 Central \r\n"
                         "Empty=\r\n"
                         "Quoted=\"  two blanks\"\r\n"
                         "\r\n"
                         "[Site]\r\n"
                         "Role=HUB\r\n"
                         "Stations=4\r\n"
                         "Counter=n\xE9\r\n"
                         "Note=\r\n"
                         "[PASSWORD]\r\n"
                         "MinLength=8\r\n"));
    // No escaping: a value is stored as given.
    EXPECT_TRUE(ini.WriteData("Site", "Path", "a=b;c\\d \"e\""));
    // The value itself holds an equals sign and a semicolon, so the line must be split at its
    // first equals sign and not cut at the semicolon. It ends in a quote but does not begin with
    // one, so its quotes stay.
    EXPECT_EQ(ini.GetValue("Site", "Path"), "a=b;c\\d \"e\"");
}

TEST_F(IniFixture, AbsentKeyOrValueRemoves) {
    EXPECT_TRUE(ini.DeleteData("MISCELLANEOUS", "server"));                // one key
    EXPECT_EQ(ini.GetValue("MISCELLANEOUS", "Server", "gone"), "gone");
    EXPECT_TRUE(ini.DeleteData("site", std::nullopt));                     // the whole section
    EXPECT_EQ(*ini.GetAllSections(), QStringList{"MISCELLANEOUS"});
    EXPECT_TRUE(ini.DeleteData("NOSECTION", "x"));                         // nothing to remove
    EXPECT_TRUE(ini.WriteData("MISCELLANEOUS", "Datapath", std::nullopt)); // WriteData removes too
    // Server went by DeleteData and Datapath by WriteData with no value, which leaves these two in
    // file order.
    EXPECT_EQ(*ini.GetAllKeysInSection("MISCELLANEOUS"), (QStringList{"Empty", "Quoted"}));
    EXPECT_TRUE(ini.DeleteData("MISCELLANEOUS", "Empty", QString("back")));  // with a value it writes
    EXPECT_EQ(ini.GetValue("MISCELLANEOUS", "Empty"), "back");
}

TEST_F(IniFixture, ReadOnlyFileIsNotRewritten) {
    // The permission is taken from the file and not from its folder. On Unix a new file could
    // still be renamed over this one, so the byte comparison below matters as well as the false
    // results.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    EXPECT_FALSE(ini.WriteData("Site", "Role", "STORE"));
    EXPECT_FALSE(ini.RenameKey("Site", "Role", "Kind"));
    EXPECT_EQ(zolTest::readAll(path), kWindowsFile);
    EXPECT_EQ(ini.GetValue("Site", "Role"), "HUB");
}

TEST_F(IniFixture, ListsAndSearches) {
    EXPECT_EQ(*ini.GetAllSections(), (QStringList{"MISCELLANEOUS", "Site"}));
    EXPECT_EQ(*ini.GetAllKeysInSection("site"), (QStringList{"Role", "Stations"}));
    // When nothing is found the list holds one empty string. It is neither an empty list nor an
    // absent result; the absent result belongs to a refused file, as RefusedFileDoesNothing shows.
    EXPECT_EQ(*ini.GetAllKeysInSection("NOSECTION"), QStringList{""});
    const IniTable kv = *ini.GetAllKeysValuesInSection("MISCELLANEOUS");
    // A fatal check, because the next lines index into the table.
    ASSERT_EQ(kv.size(), 4);
    EXPECT_EQ(kv[1], (QPair<QString, QString>{"Server", QString::fromUtf8("Café Central")}));
    EXPECT_EQ(kv[2], (QPair<QString, QString>{"Empty", ""}));
    EXPECT_EQ(*ini.GetAllKeysValuesInSection("NOSECTION"), (IniTable{{"", ""}}));

    EXPECT_TRUE(ini.FindKeyInSection("MISCELLANEOUS", "datapath"));
    EXPECT_FALSE(ini.FindKeyInSection("Site", "datapath"));
    ASSERT_TRUE(ini.WriteData("Other", "ROLE", "hub"));
    // Searches answer in file order and in the stored spelling. Key and value are both compared
    // without regard to case, so "HUB" further down also finds the "hub" written here.
    EXPECT_EQ(*ini.FindKeyInFile("role"), (QStringList{"Site", "Other"}));
    EXPECT_EQ(*ini.FindKeyInFile("nokey"), QStringList{""});
    EXPECT_EQ(*ini.FindValueInSection("Site", "hub"), QStringList{"Role"});
    EXPECT_EQ(*ini.FindValueInSection("Site", "none"), QStringList{""});
    EXPECT_EQ(*ini.FindValueInFile("HUB"), (IniTable{{"Site", "Role"}, {"Other", "ROLE"}}));
    EXPECT_EQ(*ini.FindValueInFile("none"), (IniTable{{"", ""}}));
}

TEST(clsINI_Services, ReadsAreCutToTheBuffer) {
    zolTest::TempDir dir;
    clsINI_Services ini;
    ini.File_Name(dir.file("SITE.INI"));
    ASSERT_TRUE(ini.FileOpen());
    EXPECT_EQ(*ini.GetAllSections(), QStringList{""});  // no file yet: nothing to list
    EXPECT_FALSE(QFileInfo::exists(dir.file("SITE.INI")));  // the probe created nothing
    // The replacement swaps three characters for three, so the length stays 300. The distinct
    // start shows that a cut keeps the head of the value: 254 characters, which with a terminator
    // fill 255.
    const QString longValue = QString(300, QLatin1Char('v')).replace(0, 3, "abc");
    ASSERT_TRUE(ini.WriteData("S", "Long", longValue));
    EXPECT_EQ(ini.GetValue("S", "Long"), longValue.left(254));
    // "STO" and 30 sections of 9 characters (each + NUL) do not fit 255: the list stops
    // short, its last name cut.
    ASSERT_TRUE(ini.WriteData("STO", "K", "1"));
    // Padding the number to two digits keeps each name at 9 characters, which the expected counts
    // below depend on.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(ini.WriteData(QStringLiteral("SECTION%1").arg(i, 2, 10, QChar('0')), "K", "1"));
    const QStringList sections = *ini.GetAllSections();
    // With their NULs, "S" and "STO" take 2 + 4 = 6 of the 253 characters, leaving 247. That holds
    // 24 whole names of 10, SECTION00 to SECTION23, and 7 characters of the next. So 2 + 24 + 1 =
    // 27 entries, with SECTION23 at index 25.
    ASSERT_EQ(sections.size(), 27);
    EXPECT_EQ(sections.at(0), "S");
    EXPECT_EQ(sections.at(1), "STO");
    EXPECT_EQ(sections.at(25), "SECTION23");
    EXPECT_EQ(sections.last(), "SECTIO");  // 253 characters copied, the last one not walked
    // The profile call itself: the count is the size less two when the list was cut.
    QString buffer;
    // No section and no key asks for the list of section names.
    EXPECT_EQ(IniProfile::GetString(std::nullopt, std::nullopt, std::nullopt, buffer, 255, dir.file("SITE.INI")), 253);
    // A single value that is cut counts the size less one, 10 - 1 = 9, unlike the list above,
    // where two are taken off.
    EXPECT_EQ(IniProfile::GetString(QString("S"), QString("Long"), std::nullopt, buffer, 10, dir.file("SITE.INI")), 9);
    EXPECT_EQ(buffer, QString("abcvvvvvv") + QChar(0));
}

TEST(clsINI_Services, RefusedFileDoesNothing) {
    zolTest::TempDir dir;
    clsINI_Services ini;
    // Three kinds of refused name: a file in a folder that does not exist, a folder itself, and an
    // empty name. One object goes through all three, and the good file afterwards shows that a
    // refusal does not stick.
    for (const QString& bad : {dir.file("NOFOLDER/ZOL.INI"), dir.path(), QString()}) {
        ini.File_Name(bad);
        EXPECT_FALSE(ini.FileOpen()) << bad.toStdString();
        EXPECT_EQ(ini.File(), "");
        EXPECT_FALSE(ini.WriteData("S", "K", "V"));
        EXPECT_FALSE(ini.DeleteData("S", std::nullopt));
        EXPECT_FALSE(ini.GetAllSections());
        EXPECT_FALSE(ini.GetAllKeysInSection("S"));
        EXPECT_FALSE(ini.GetAllKeysValuesInSection("S"));
        EXPECT_FALSE(ini.FindKeyInFile("K"));
        EXPECT_FALSE(ini.FindKeyInSection("S", "K"));
        EXPECT_FALSE(ini.FindValueInSection("S", "V"));
        EXPECT_FALSE(ini.FindValueInFile("V"));
        EXPECT_FALSE(ini.RenameSection("S", "T"));
        EXPECT_FALSE(ini.RenameKey("S", "K", "L"));
        EXPECT_EQ(ini.GetValue("S", "K", "4"), "4");  // still reads, with the empty name
    }
    // The refused writes and renames must not have created the missing folder either.
    EXPECT_FALSE(QFileInfo::exists(dir.file("NOFOLDER")));
    // A good file after a refused one.
    ini.File_Name(dir.file("zol.ini"));
    EXPECT_TRUE(ini.FileOpen());
    EXPECT_EQ(ini.File(), dir.file("zol.ini"));
}

TEST(clsINI_Services, LineFeedOnlyFileReadsAndIsWrittenBackWithCRLF) {
    zolTest::TempDir dir;
    ASSERT_TRUE(zolTest::writeAll(dir.file("SITE.INI"), "[Site]\nRole=STORE\n\tStations = 2\n[Other]\nA=1"));
    clsINI_Services ini;
    ini.File_Name(dir.file("SITE.INI"));
    // Reading works straight after File_Name, without a FileOpen. The tab before the key and the
    // blanks around the equals sign are not part of the key or value.
    EXPECT_EQ(ini.GetValue("site", "stations"), "2");
    EXPECT_EQ(ini.GetValue("OTHER", "a"), "1");  // the last line needs no line end
    ASSERT_TRUE(ini.WriteData("Site", "Role", "HUB"));
    // One changed value rewrites the line ends of the whole file and gives the last line the end
    // it lacked, while the tab and the blanks in the Stations line stay.
    EXPECT_EQ(zolTest::readAll(dir.file("SITE.INI")), "[Site]\r\nRole=HUB\r\n\tStations = 2\r\n[Other]\r\nA=1\r\n");
}

TEST(clsINI_Services, FileNameMatchesWithoutRegardToCase) {
    zolTest::TempDir dir;
    ASSERT_TRUE(zolTest::writeAll(dir.file("zol.ini"), "[Database]\r\nServer=HQ\r\n"));
    clsINI_Services ini;
    ini.File_Name(dir.file("ZOL.INI"));
    EXPECT_EQ(ini.GetValue("DATABASE", "server"), "HQ");
    EXPECT_TRUE(ini.WriteData("DATABASE", "Name", "zol"));
    EXPECT_EQ(zolTest::readAll(dir.file("zol.ini")), "[Database]\r\nServer=HQ\r\nName=zol\r\n");
    // QDir::Hidden makes names with a leading dot count too, so a leftover working file would also
    // show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"zol.ini"});  // no second file
}

TEST_F(IniFixture, RenameSectionCarriesWholeValues) {
    // 403 characters, well over the 254 that GetValue returns. A rename that copied its values
    // through GetValue would lose the END.
    const QString longValue = QString(400, QLatin1Char('x')) + "END";
    ASSERT_TRUE(ini.WriteData("Site", "Long", longValue));
    EXPECT_TRUE(ini.RenameSection("site", "Store"));
    EXPECT_EQ(*ini.GetAllSections(), (QStringList{"MISCELLANEOUS", "Store"}));
    EXPECT_EQ(*ini.GetAllKeysInSection("Store"), (QStringList{"Role", "Stations", "Long"}));
    // SectionEntries is used for the comparison because it returns values uncut.
    EXPECT_EQ(*IniProfile::SectionEntries("Store", path),
              (IniTable{{"Role", "HUB"}, {"Stations", "4"}, {"Long", longValue}}));
    // Quotes and blanks of a stored value travel as stored.
    EXPECT_TRUE(ini.RenameSection("MISCELLANEOUS", "Misc"));
    EXPECT_EQ(ini.GetValue("Misc", "Quoted"), "  two blanks");
    EXPECT_EQ(ini.GetValue("Misc", "Server"), QString::fromUtf8("Café Central"));
    // Into an existing section: the keys are added to it.
    ASSERT_TRUE(ini.WriteData("Target", "Role", "STORE"));
    ASSERT_TRUE(ini.WriteData("Target", "Own", "1"));
    // When both sections hold a key, the moved value wins and takes the existing place: Role turns
    // from STORE to HUB and stays first. Own is kept, Stations and Long are added behind it, and
    // the header keeps its stored spelling "Target".
    EXPECT_TRUE(ini.RenameSection("Store", "target"));
    EXPECT_EQ(*ini.GetAllSections(), (QStringList{"Misc", "Target"}));
    EXPECT_EQ(*IniProfile::SectionEntries("Target", path),
              (IniTable{{"Role", "HUB"}, {"Own", "1"}, {"Stations", "4"}, {"Long", longValue}}));
    // A missing or empty section leaves an empty section of the new name.
    EXPECT_TRUE(ini.RenameSection("Nothing", "Fresh"));
    EXPECT_EQ(*ini.GetAllSections(), (QStringList{"Misc", "Target", "Fresh"}));
    EXPECT_EQ(*ini.GetAllKeysInSection("Fresh"), QStringList{""});
    EXPECT_TRUE(ini.RenameSection("Fresh", "Fresher"));
    EXPECT_EQ(*ini.GetAllSections(), (QStringList{"Misc", "Target", "Fresher"}));
    // To its own name: nothing is lost.
    EXPECT_TRUE(ini.RenameSection("Misc", "MISC"));
    EXPECT_EQ(ini.GetValue("Misc", "Datapath"), "C:\\TV");
}

TEST_F(IniFixture, RenameKeyCarriesTheWholeValue) {
    const QString longValue = QString(300, QLatin1Char('y')) + "END";
    ASSERT_TRUE(ini.WriteData("Site", "Long", longValue));
    EXPECT_TRUE(ini.RenameKey("SITE", "long", "Longer"));
    EXPECT_EQ(*IniProfile::SectionEntries("Site", path), (IniTable{{"Role", "HUB"}, {"Stations", "4"}, {"Longer", longValue}}));
    EXPECT_TRUE(ini.RenameKey("Site", "Missing", "Made"));  // a missing key gives an empty one
    EXPECT_TRUE(ini.FindKeyInSection("Site", "Made"));
    // The default "d" tells an empty key from a missing one: a missing key would give "d".
    EXPECT_EQ(ini.GetValue("Site", "Made", "d"), "");
    EXPECT_TRUE(ini.RenameKey("Site", "Role", "ROLE"));  // its own name: kept
    EXPECT_EQ(ini.GetValue("Site", "Role"), "HUB");
}

#ifdef Q_OS_UNIX
// A file-size limit makes every rewrite of the file fail, also for root.
struct FileSizeLimit {
    rlimit old{};
    void (*oldHandler)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old);
        // The default action of SIGXFSZ ends the process. Ignored, it lets the oversized write
        // fail with an error that the tested code can report, so this must come before the limit
        // is lowered.
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old;
        // Just the soft limit changes. A lowered hard limit could not be raised again without
        // privileges, and the destructor could not restore it.
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        // The limit goes back up before the signal handler returns, so no write can meet the low
        // limit with the default action in force.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
};

TEST_F(IniFixture, FailedRenameLeavesTheOldSectionAndSaysSo) {
    const QByteArray before = zolTest::readAll(path);
    {
        // The fixture file passes 64 bytes within its Server line (the three lines before it take
        // 24 + 17 + 16 = 57), so a full rewrite cannot fit.
        FileSizeLimit limit(64);
        EXPECT_FALSE(ini.WriteData("Site", "Role", "STORE"));
        EXPECT_FALSE(ini.RenameSection("Site", "Store"));
        EXPECT_FALSE(ini.RenameSection("Nothing", "Fresh"));
        EXPECT_FALSE(ini.RenameKey("Site", "Role", "Kind"));
    }
    EXPECT_EQ(zolTest::readAll(path), before);
    // The failed attempts must not leave a partial or temporary file beside the original.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ZOL.INI"});
    EXPECT_EQ(ini.GetValue("Site", "Role"), "HUB");
}
#endif

TEST(clsINI_Services, SharedInstanceKeepsTheLastFile) {
    zolTest::TempDir dir;
    // The shared object outlives a single test, so it is reset here to drop a file name set
    // earlier, and again at the end so that this one is not passed on.
    gp_ResetINI_Services();
    EXPECT_FALSE(goINI_Services().FileOpen());
    goINI_Services().File_Name(dir.file("ZOL.INI"));
    ASSERT_TRUE(goINI_Services().WriteData("MISCELLANEOUS", "Datapath", "/srv/zol"));
    EXPECT_EQ(&goINI_Services(), &goINI_Services());
    EXPECT_EQ(goINI_Services().File(), dir.file("ZOL.INI"));
    EXPECT_EQ(goINI_Services().GetValue("MISCELLANEOUS", "Datapath"), "/srv/zol");
    gp_ResetINI_Services();
}

// Run by ReadBackInAnotherProcess in a child process: reads the file it is given and
// writes what it read (UTF-8) to the output file, then adds a key of its own.
TEST(clsINI_ServicesChild, ReadBack) {
    const QString file = qEnvironmentVariable("ZOL_INI_CHILD_FILE");
    // An ordinary run of the suite picks this test up as well; without the variable there is no
    // file to read, so it skips.
    if (file.isEmpty()) GTEST_SKIP() << "runs only as the child of ReadBackInAnotherProcess";
    clsINI_Services ini;
    ini.File_Name(file);
    ASSERT_TRUE(ini.FileOpen());
    QString out;
    const QStringList sections = ini.GetAllSections().value();
    for (const QString& s : sections) {
        // The section is looked up in lower case but written out as listed, so the parent checks
        // the case-blind lookup and the stored spelling together.
        const IniTable rows = ini.GetAllKeysValuesInSection(s.toLower()).value();
        for (const auto& [k, v] : rows) out += s + "|" + k + "|" + v + "\n";
    }
    // The output is written before the child changes the file, which is why the parent expects
    // "nothing yet" in it and "Noël" in the file.
    ASSERT_TRUE(zolTest::writeAll(qEnvironmentVariable("ZOL_INI_CHILD_OUT"), out.toUtf8()));
    ASSERT_TRUE(ini.WriteData("child", "Said", QString::fromUtf8("Noël")));
}

TEST(clsINI_Services, ReadBackInAnotherProcess) {
    zolTest::TempDir dir;
    clsINI_Services ini;
    ini.File_Name(dir.file("ZOL.INI"));
    ASSERT_TRUE(ini.WriteData("MISCELLANEOUS", "Datapath", "/srv/zol data"));
    // The euro sign and the curly quotes exist in Windows-1252 but not in Latin-1, so this value
    // tells the two encodings apart.
    ASSERT_TRUE(ini.WriteData("MISCELLANEOUS", "Company", QString::fromUtf8("Café € ‘Nord’")));
    ASSERT_TRUE(ini.WriteData("Child", "Said", "nothing yet"));
    ASSERT_TRUE(ini.WriteData("Tasks", "Auto1", "NIGHT.TSK"));

    QProcess child;
    // setProcessEnvironment replaces the whole environment, so the child's two variables are added
    // to a copy of the current one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZOL_INI_CHILD_FILE", dir.file("zol.ini"));  // another spelling of the name
    env.insert("ZOL_INI_CHILD_OUT", dir.file("out.txt"));
    child.setProcessEnvironment(env);
    // The filter names one test. Without it the child would run this test too and start a child of
    // its own.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=clsINI_ServicesChild.ReadBack"});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    // Exit code 0 alone proves little, since a skipped test also gives 0; the output file shows
    // that the child really read the data.
    EXPECT_EQ(QString::fromUtf8(zolTest::readAll(dir.file("out.txt"))),
              QString::fromUtf8("MISCELLANEOUS|Datapath|/srv/zol data\n"
                                "MISCELLANEOUS|Company|Café € ‘Nord’\n"
                                "Child|Said|nothing yet\n"
                                "Tasks|Auto1|NIGHT.TSK\n"));
    // The same object, not reopened, must see what the other process wrote, so a value kept in
    // memory from before would fail here.
    EXPECT_EQ(ini.GetValue("CHILD", "said"), QString::fromUtf8("Noël"));
    EXPECT_TRUE(zolTest::readAll(dir.file("ZOL.INI")).contains("Said=No\xEBl\r\n"));
}

}  // namespace
