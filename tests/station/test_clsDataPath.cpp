/*
 * Drives the data-path object through its settings, its validation and the INI file it writes into
 * the data folder. Values come in from the registry-style settings or the setters, Validate
 * settles or rejects them and names the field concerned in FieldKey, and Save writes them to the
 * settings and to the folder's INI. The fixture supplies empty settings, a reset shared object, a
 * temporary folder and a prompter that records each box and gives queued answers. Tests that call
 * Validate mostly use a local object, so that nothing carries over between cases.
 */
#include "stationTest.h"

#include "common/clsINI_Services.h"
#include "common/rk_Registry.h"
#include "common/rk_Files.h"

#include <QDir>
#include <QFile>

using rk_Prompt::Answer;

using DataPathTest = StationTest;

TEST_F(DataPathTest, CreationValues) {
    clsDataPath& dp = goDataPath();
    EXPECT_EQ(dp.Title(), "Station and Data Path");
    EXPECT_EQ(dp.Station(), "1");
    EXPECT_EQ(dp.DefaultStation(), "1");
    EXPECT_EQ(dp.MaxStations(), 4);
    EXPECT_EQ(dp.StationLabel(), "Station 1 of 4");
    EXPECT_FALSE(dp.Network());
    EXPECT_FALSE(dp.Valid());
    EXPECT_TRUE(dp.DataPath().isEmpty());
    EXPECT_TRUE(dp.AppLabel().isEmpty());
    EXPECT_EQ(&dp, &goDataPath());
    dp.setStation("3");
    // The reset must discard the station set above. The new state is read through a fresh
    // goDataPath() call, since dp was bound before the reset.
    resetGoDataPath();
    EXPECT_EQ(goDataPath().Station(), "1");
}

// With the first argument true, Read ignores the defaults, so a missing setting blanks the field:
// the initial station "1" becomes "". Network is set to true beforehand so that the False seen
// afterwards must come from Read.
TEST_F(DataPathTest, ReadFromEmptySettingsGivesBlanks) {
    clsDataPath& dp = goDataPath();
    dp.setNetwork(true);
    dp.Read(true, kApp);
    EXPECT_EQ(dp.AppLabel(), kApp);
    EXPECT_FALSE(dp.Network());
    EXPECT_EQ(dp.Station(), "");
    EXPECT_EQ(dp.StationPath(), "");
    EXPECT_EQ(dp.DataPath(), "");
    EXPECT_EQ(dp.TestPath(), "");
    EXPECT_EQ(dp.StationLabel(), "Station  of 4");
}

TEST_F(DataPathTest, ReadTrimsTheDataPathAndUsesDefaultsWhenAsked) {
    rk_Registry::SaveSetting(kApp, "DATABASE", "DATAPATH", "  /srv/zol  ");
    rk_Registry::SaveSetting(kApp, "DATABASE", "STATION", "3");
    rk_Registry::SaveSetting(kApp, "DATABASE", "TESTDATA", "Y");
    clsDataPath& dp = goDataPath();
    dp.Read(true, kApp);
    EXPECT_EQ(dp.DataPath(), "/srv/zol");
    EXPECT_EQ(dp.Station(), "3");
    EXPECT_EQ(dp.TestPath(), "Y");
    EXPECT_EQ(dp.StationLabel(), "Station 3 of 4");

    // Removing the stored values leaves gaps for the defaults to fill in the second Read, which
    // passes false. The station then becomes "2" from its default and no longer the stored "3".
    rk_Registry::DeleteSetting(kApp, "DATABASE", "STATION");
    rk_Registry::DeleteSetting(kApp, "DATABASE", "TESTDATA");
    dp.setDefaultStation("2");
    dp.setDefaultNetwork(true);
    dp.setDefaultStationPath("/st");
    dp.Read(false);
    EXPECT_EQ(dp.Station(), "2");
    EXPECT_TRUE(dp.Network());
    EXPECT_EQ(dp.StationPath(), "/st");
    EXPECT_EQ(dp.TestPath(), "Y");  // not read without defaults suppressed
}

// A damaged NETWORK value must not stop the start-up: it reads as False.
TEST_F(DataPathTest, NetworkValueReadsAsAFlag) {
    // Only "True" in either spelling tried and "-1" count as set. "yes" does not.
    const struct { const char* stored; bool network; } cases[] = {
        {"", false}, {"   ", false}, {"True", true}, {"true", true}, {"False", false},
        {"FALSE", false}, {"-1", true}, {"0", false}, {"yes", false}, {"garbage", false},
    };
    for (const auto& c : cases) {
        rk_Registry::SaveSetting(kApp, "DATABASE", "NETWORK", c.stored);
        clsDataPath dp;
        // Starts from the opposite of the expected value, so a Read that leaves the flag alone
        // fails the case.
        dp.setNetwork(!c.network);
        dp.Read(true, kApp);
        EXPECT_EQ(dp.Network(), c.network) << "NETWORK=" << c.stored;
    }
}

TEST_F(DataPathTest, SaveWritesTheSettingsAndTheDataFoldersIni) {
    clsDataPath& dp = goDataPath();
    // Save needs the application name to know where the settings belong; without one it returns
    // false, as a later test shows.
    dp.setAppLabel(kApp);
    dp.setStation("2");
    dp.setDataPath(tmp.path());
    dp.setStationPath(tmp.path());
    dp.setNetwork(true);
    dp.setTestPath("Y");
    ASSERT_TRUE(dp.Save());
    EXPECT_EQ(stored("NETWORK"), "True");
    EXPECT_EQ(stored("STATION"), "2");
    EXPECT_EQ(stored("STATIONPATH"), tmp.path());
    EXPECT_EQ(stored("DATAPATH"), tmp.path());
    EXPECT_EQ(stored("TESTDATA"), "Y");
    EXPECT_EQ(dp.StationLabel(), "Station 2 of 4");
    // Compared byte for byte: CRLF line ends, the path in the local 8-bit encoding, and nothing
    // else in a newly made file.
    EXPECT_EQ(zolTest::readAll(tmp.file("ZOL.INI")),
              QByteArray("[MISCELLANEOUS]\r\nDatapath=") + tmp.path().toLocal8Bit() + "\r\n");

    // A second object proves that the values come from the settings and not from what dp still
    // holds in memory.
    clsDataPath back;
    back.Read(true, kApp);
    EXPECT_TRUE(back.Network());
    EXPECT_EQ(back.Station(), "2");
    EXPECT_EQ(back.DataPath(), tmp.path());

    ASSERT_TRUE(dp.Delete());
    // "<missing>" is the fallback that stored() passes, so it shows that the key is gone and not
    // merely blank.
    for (const char* key : {"NETWORK", "STATION", "STATIONPATH", "DATAPATH", "TESTDATA"})
        EXPECT_EQ(stored(key), "<missing>") << key;
}

TEST_F(DataPathTest, SaveKeepsTheOtherKeysOfAnExistingIni) {
    // File name, section and key are all in a different case from what Save writes into a new
    // file, so matching must ignore case to find the old entry.
    ASSERT_TRUE(zolTest::writeAll(tmp.file("zol.ini"),
                                  "[SERVER]\r\nName=HQ\r\n[Miscellaneous]\r\nDATAPATH=old\r\nOther=1\r\n"));
    clsDataPath& dp = goDataPath();
    dp.setAppLabel(kApp);
    dp.setDataPath(tmp.path());
    ASSERT_TRUE(dp.Save());
    // Where file names are case-sensitive, a Save that looked only for "ZOL.INI" would leave two
    // files here.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"zol.ini"});  // no second INI beside it
    const QByteArray ini = zolTest::readAll(tmp.file("zol.ini"));
    EXPECT_TRUE(ini.contains("Name=HQ")) << ini.constData();
    EXPECT_TRUE(ini.contains("Other=1")) << ini.constData();
    // Checks from the equals sign on, which leaves open whether the key keeps its old spelling.
    EXPECT_TRUE(ini.contains("=" + tmp.path().toLocal8Bit() + "\r\n")) << ini.constData();
    EXPECT_FALSE(ini.contains("=old")) << ini.constData();
}

// The settings and the INI are both checked, so a Save that fails halfway, after writing one of
// them, would be caught.
TEST_F(DataPathTest, SaveWithoutAnApplicationNameWritesNothing) {
    clsDataPath& dp = goDataPath();
    dp.setDataPath(tmp.path());
    EXPECT_FALSE(dp.Save());
    EXPECT_FALSE(QFile::exists(tmp.file("ZOL.INI")));
    EXPECT_EQ(stored("DATAPATH"), "<missing>");
}

// Station range never fails: beyond MaxStations the station becomes 1, one that is not a
// positive number takes the default station; a stored data folder is never thrown away
// for it. A typed station outside the range is the dialog's to refuse.
TEST_F(DataPathTest, StationOutsideTheRangeIsSettledAndNeverFails) {
    // The default is "3" so that the two corrections can be told apart: "5" and "7" exceed the
    // maximum of 4 and give "1", while "0", "-2", "x" and blanks give the default.
    const struct { const char* station; const char* settled; bool changed; } cases[] = {
        {"1", "1", false}, {"4", "4", false}, {"7", "1", true}, {"5", "1", true},
        {"0", "3", true},  {"", "3", true},   {" ", "3", true}, {"-2", "3", true}, {"x", "3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.station);
        // The prompter is shared by all cases, so its record is emptied to make the counts below
        // belong to this case.
        prompt->shown.clear();
        clsDataPath dp;
        dp.setDefaultStation("3");
        dp.setStation(c.station);
        dp.setDataPath(tmp.path());
        dp.Validate(false);
        EXPECT_TRUE(dp.Valid());
        EXPECT_EQ(dp.Station(), c.settled);
        // FieldKey names the station when it was changed, even though the object is valid. A
        // caller cannot take a non-empty key as a sign of failure.
        EXPECT_EQ(dp.FieldKey(), c.changed ? "STATION" : "");
        // Validate ran with false, which lets boxes appear, so the empty record shows that the
        // station is settled silently.
        EXPECT_TRUE(prompt->shown.empty());
        // The dialog's own test refuses what is out of range, with the box.
        EXPECT_EQ(dp.StationChoiceValid(c.station, false), !c.changed);
        if (c.changed) {
            ASSERT_EQ(prompt->shown.size(), 1u);
            EXPECT_EQ(prompt->shown[0].title, "Validation");
            EXPECT_EQ(prompt->shown[0].icon, rk_Prompt::Icon::Information);
            // The number is shown trimmed, so the case " " leaves nothing between the two blanks
            // in the text.
            EXPECT_EQ(prompt->shown[0].text, QString("Station %1 Not Valid.\r\rSelect a Station from 1 to 4.")
                                                 .arg(QString(c.station).trimmed()));
        }
    }
    // A failure further on puts the station back as it was.
    clsDataPath dp;
    // "7" would be settled to "1", but the data folder is missing, so the whole validation fails
    // and the typed "7" must come back. FieldKey then names the folder and not the station.
    dp.setStation("7");
    dp.setDataPath(tmp.file("nowhere"));
    dp.Validate(true);
    EXPECT_FALSE(dp.Valid());
    EXPECT_EQ(dp.Station(), "7");
    EXPECT_EQ(dp.FieldKey(), "DATAPATH");
}

TEST_F(DataPathTest, MissingDataFolderRestoresTheTestedValues) {
    clsDataPath dp;
    dp.setStation("3");
    dp.setNetwork(true);
    dp.setDataPath(tmp.file("nowhere"));
    dp.setStationPath("/st");
    dp.Validate(false);
    EXPECT_FALSE(dp.Valid());
    EXPECT_EQ(dp.FieldKey(), "DATAPATH");
    EXPECT_EQ(dp.Station(), "3");
    EXPECT_TRUE(dp.Network());
    EXPECT_EQ(dp.DataPath(), tmp.file("nowhere"));
    // Exactly one box: validation stops at the data folder and reports nothing about the later
    // checks.
    EXPECT_EQ(prompt->texts(), QStringList{"Data Path Not Found.\r\rUse the Browse method to find a valid path."});

    // Quiet: same outcome, no box.
    prompt->shown.clear();
    // With true, Validate reaches the same verdict without showing the box, so callers must look
    // at Valid().
    dp.Validate(true);
    EXPECT_FALSE(dp.Valid());
    EXPECT_TRUE(prompt->shown.empty());
}

TEST_F(DataPathTest, DataFolderMustBeAFolder) {
    ASSERT_TRUE(zolTest::writeAll(tmp.file("afile"), "x"));
    // A plain file, an empty path and a path of blanks all count as no data folder. The empty one
    // must not pass as the current directory.
    for (const QString& p : {tmp.file("afile"), QString(), QString("   ")}) {
        clsDataPath dp;
        dp.setDataPath(p);
        dp.Validate(true);
        EXPECT_FALSE(dp.Valid()) << p.toStdString();
        EXPECT_EQ(dp.FieldKey(), "DATAPATH");
    }
    clsDataPath dp;
    // A trailing slash on an existing folder is accepted.
    dp.setDataPath(tmp.path() + "/");
    dp.Validate(true);
    EXPECT_TRUE(dp.Valid());
}

TEST_F(DataPathTest, CreateOfferMakesOneLevel) {
    clsDataPath dp;
    dp.setCreatePath(true);
    dp.setDataPath(tmp.file("NEW") + "/");
    // The answer is queued before the call because Validate asks and goes on within that one call.
    prompt->queueAnswer(Answer::Yes);
    dp.Validate(false);
    EXPECT_TRUE(dp.Valid());
    EXPECT_TRUE(QFileInfo(tmp.file("NEW")).isDir());
    ASSERT_EQ(prompt->shown.size(), 1u);
    // The question shows the path as it was typed, with its trailing slash, although the folder is
    // made without trouble.
    EXPECT_EQ(prompt->shown[0].text, tmp.file("NEW") + "/\rData Path Does Not Exist\rDo you want to create it?");
    EXPECT_EQ(prompt->shown[0].buttons, rk_Prompt::Buttons::YesNo);
    EXPECT_EQ(prompt->shown[0].icon, rk_Prompt::Icon::None);

    // Parent missing: reported, and the folder counts as not found.
    prompt->shown.clear();
    // Both A and B are missing and only one level is ever made, so the attempt fails and A must
    // not appear either.
    dp.setDataPath(tmp.file("A/B"));
    prompt->queueAnswer(Answer::Yes);
    dp.Validate(false);
    EXPECT_FALSE(dp.Valid());
    EXPECT_FALSE(QFileInfo(tmp.file("A")).exists());
    // Three boxes in order: the question, the failure to create, then the usual message that the
    // data folder was not found.
    ASSERT_EQ(prompt->shown.size(), 3u);
    EXPECT_EQ(prompt->shown[1].text, "Unable To Create Path\rPath not found");
    EXPECT_EQ(prompt->shown[1].icon, rk_Prompt::Icon::Critical);
    EXPECT_EQ(prompt->shown[2].title, "Validation");

    // No: nothing created.
    prompt->shown.clear();
    dp.setDataPath(tmp.file("C"));
    prompt->queueAnswer(Answer::No);
    dp.Validate(true);
    EXPECT_FALSE(dp.Valid());
    // After a No the path stays missing, so validation fails just as it does without the offer.
    EXPECT_FALSE(QFileInfo(tmp.file("C")).exists());
}

TEST_F(DataPathTest, StationFolderAndFilesWhenEnabled) {
    // The station folder exists but is still empty, so the first failure is about the station's
    // file and not about the folder.
    QDir(tmp.path()).mkdir("st");
    clsDataPath dp;
    dp.setStation("2");
    dp.setDataPath(tmp.path());
    dp.setStationPath(tmp.file("st"));
    // Turns on the checks of the station folder and of the station's file in it. For station 2
    // that file is sta2.zol.
    dp.setStationPathEnabled(true);
    dp.Validate(false);
    EXPECT_FALSE(dp.Valid());
    EXPECT_EQ(dp.FieldKey(), "STATIONPATH");
    EXPECT_EQ(prompt->texts().last(), "Station 2 not in Station Path.\r\rSelect another Station or change the Station Path.");

    ASSERT_TRUE(zolTest::writeAll(tmp.file("st/sta2.zol"), "x"));  // found without regard to case
    dp.Validate(true);
    EXPECT_TRUE(dp.Valid());

    // Asks for a named file in the data folder as well. When it is missing, FieldKey points to the
    // data path, because that is what the user has to change.
    dp.setCheckFile("ITEMS.DAT");
    dp.Validate(false);
    EXPECT_FALSE(dp.Valid());
    EXPECT_EQ(dp.FieldKey(), "DATAPATH");
    EXPECT_EQ(prompt->texts().last(),
              "Primary Data File Not Found.\r\rThere is no 'ITEMS.DAT' file in the specified data path.");
    // ITEMS.DAT is still missing; only the check is switched off, and the same values now pass.
    dp.setSupressFileCheck(true);
    dp.Validate(true);
    EXPECT_TRUE(dp.Valid());

    // The station folder is still checked while the file check is suppressed.
    dp.setStationPath(tmp.file("gone"));
    dp.Validate(false);
    EXPECT_FALSE(dp.Valid());
    EXPECT_EQ(dp.FieldKey(), "STATIONPATH");
    EXPECT_EQ(prompt->texts().last(), "Station Path Not Found.\r\rUse the Browse method to find a valid path.");
}

TEST_F(DataPathTest, FileExistsCountsFilesOnly) {
    ASSERT_TRUE(zolTest::writeAll(tmp.file("f"), "x"));
    clsDataPath dp;
    EXPECT_TRUE(dp.gfb_FileExists(tmp.file("f")));
    // An existing folder must give false, so this cannot be used to test for a data folder.
    EXPECT_FALSE(dp.gfb_FileExists(tmp.path()));
    EXPECT_FALSE(dp.gfb_FileExists(tmp.file("g")));
}

// The data folder's own ZOL.INI, whatever file the shared INI object served last.
TEST_F(DataPathTest, SaveLeavesTheSharedIniObjectAlone) {
    QDir(tmp.path()).mkdir("data");
    ASSERT_TRUE(zolTest::writeAll(tmp.file("SITE.INI"), "[MISCELLANEOUS]\r\nDatapath=elsewhere\r\n"));
    // Points the shared INI object at another file that has the same section and key, so a Save
    // going through that object would overwrite "elsewhere".
    goINI_Services().File_Name(tmp.file("SITE.INI"));
    ASSERT_TRUE(goINI_Services().FileOpen());
    clsDataPath& dp = goDataPath();
    dp.setAppLabel(kApp);
    dp.setDataPath(tmp.file("data"));
    ASSERT_TRUE(dp.Save());
    EXPECT_EQ(zolTest::readAll(tmp.file("SITE.INI")), "[MISCELLANEOUS]\r\nDatapath=elsewhere\r\n");
    // The shared object must also still name its own file, since other code goes on reading
    // through it.
    EXPECT_EQ(goINI_Services().File(), tmp.file("SITE.INI"));
    EXPECT_EQ(zolTest::readAll(tmp.file("data/ZOL.INI")),
              "[MISCELLANEOUS]\r\nDatapath=" + tmp.file("data").toLocal8Bit() + "\r\n");
    // The shared object outlives the test, so it is reset here to keep the next one from starting
    // on SITE.INI.
    gp_ResetINI_Services();
}

// The common windows (the print preview) find the data folder through the common library,
// in every program that has a data-path object.
TEST_F(DataPathTest, TheDataFolderIsKnownToTheCommonLibrary) {
    // Starts from a new data-path object, so the link to the common library has to be there
    // without Read or Validate having been called.
    resetGoDataPath();
    goDataPath().setDataPath(tmp.path());
    EXPECT_EQ(rk_Files::gfs_DataFolder(), tmp.path());
    // A second change shows that the folder is looked up on each call and not remembered from the
    // first. The path need not exist.
    goDataPath().setDataPath(tmp.file("other"));
    EXPECT_EQ(rk_Files::gfs_DataFolder(), tmp.file("other"));
}
