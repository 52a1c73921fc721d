/*
 * Checks how the program settles on its data folder at startup: from the command line, from the
 * stored settings, or by asking the user to define one. The tests write settings, queue answers
 * for the scripted prompter and then call gfb_DataPathStartup; the boxes it recorded show what was
 * asked and in what order. The dialog is replaced by a function that fills goDataPath(), an object
 * that keeps its state from one call to the next. Answers and dialog must therefore be in place
 * before the call.
 */
#include "stationTest.h"

#include "common/rk_Files.h"
#include "common/rk_Registry.h"
#include "common/zolError.h"
#include "station/rk_SafeStub.h"
#include "station/zolDataPath_Ops.h"

#include <QDir>
#include <QFileInfo>

using rk_Prompt::Answer;
using zolDataPath_Ops::gfb_DataPathStartup;

namespace {

// Compared character by character, line ends included; the Fwr program words its question with
// \r\r instead.
const QString kDefine = "A path to the ZOL Data Files has not been defined\r\nDo you want to define it now?";
const QString kRetry = "Server not found. Check Server and Network Connections.\r\n Retry?";

void store(const QString& key, const QString& value) { rk_Registry::SaveSetting(kApp, "DATABASE", key, value); }

// A dialog that picks station 2 and the given folder, as a user accepting would.
zolDataPath_Ops::DataPathDialog acceptingDialog(const QString& folder, int* shown) {
    // The folder is copied into the function but the counter is held by pointer, so the caller's
    // variable must live as long as the dialog is installed.
    return [folder, shown] {
        ++*shown;
        clsDataPath& dp = goDataPath();
        dp.setStation("2");
        dp.setDataPath(folder);
        dp.setStationPath(folder);
        // The values must be set before this call, since its verdict decides between saving and
        // cancelling. The startup code gets no return value from the dialog and learns the outcome
        // from goDataPath().
        dp.Validate(false);
        if (dp.Valid()) {
            dp.Save();
            dp.setCancelled(false);
        } else {
            dp.setCancelled(true);
        }
    };
}

}  // namespace

class StartupTest : public StationTest {
protected:
    void SetUp() override {
        // The base class goes first: the lines below use its temporary folder.
        StationTest::SetUp();
        // Installing an empty dialog returns the one in place, which TearDown puts back. A test
        // that sets no dialog of its own thus runs without one.
        previousDialog = zolDataPath_Ops::gp_SetDataPathDialog({});
        // No safe folder unless a test makes one; no upper.alt unless a test ships one.
        rk_Registry::SaveSetting(kApp, "PATHS", "SafeFolder", tmp.file("zolsafe"));
        // The program folder exists but is empty, whereas the safe folder above is only named and
        // not made.
        QDir(tmp.path()).mkdir("program");
        rk_Registry::SaveSetting(kApp, "PATHS", "ProgramFolder", tmp.file("program"));
        QDir(tmp.path()).mkdir("data");
        data = tmp.file("data");
    }
    void TearDown() override {
        zolDataPath_Ops::gp_SetDataPathDialog(std::move(previousDialog));
        StationTest::TearDown();
    }
    zolDataPath_Ops::DataPathDialog previousDialog;
    QString data;
};

TEST_F(StartupTest, EmptySettingsAskToDefineAndNoGivesFalse) {
    int shown = 0;
    zolDataPath_Ops::gp_SetDataPathDialog(acceptingDialog(data, &shown));
    prompt->queueAnswer(Answer::No);
    EXPECT_FALSE(gfb_DataPathStartup(4));
    EXPECT_EQ(shown, 0);
    // The refusal comes before the dialog, so its counter stays at 0 and this question is the only
    // box.
    ASSERT_EQ(prompt->texts(), QStringList{kDefine});
    EXPECT_EQ(prompt->shown[0].buttons, rk_Prompt::Buttons::YesNo);
    EXPECT_EQ(prompt->shown[0].icon, rk_Prompt::Icon::None);
    EXPECT_EQ(goDataPath().AppLabel(), kApp);
    // The call passes 4, yet the maximum is 50; a later test passes 60 and gets 60.
    EXPECT_EQ(goDataPath().MaxStations(), 50);
    EXPECT_TRUE(goDataPath().StationNumberEnabled());
}

TEST_F(StartupTest, YesShowsTheDialogAndItsChoiceIsStored) {
    int shown = 0;
    zolDataPath_Ops::gp_SetDataPathDialog(acceptingDialog(data, &shown));
    prompt->queueAnswer(Answer::Yes);
    EXPECT_TRUE(gfb_DataPathStartup(4));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(goDataPath().CreatePath());
    EXPECT_EQ(stored("STATION"), "2");
    EXPECT_EQ(stored("DATAPATH"), data);
    // Defining a path also leaves ZOL.INI in the data folder, with CRLF line ends and the path in
    // the local 8-bit encoding.
    EXPECT_EQ(zolTest::readAll(data + "/ZOL.INI"), "[MISCELLANEOUS]\r\nDatapath=" + data.toLocal8Bit() + "\r\n");
}

// The command line's data folder is tested in place of the stored one, so nothing is
// asked of a stored folder that is missing or gone; one that cannot be reached is kept
// for the database's opening to say so. Cleared, the stored folder counts again.
TEST_F(StartupTest, TheCommandLinesDataFolderTakesThePlaceOfTheStoredOne) {
    // In the last case the named folder does not exist, and startup still returns true and keeps
    // it.
    const struct {
        const char* what;
        const char* stored;  // nullptr: none
        QString named;
    } cases[] = {
        {"none stored", nullptr, data + "/"},
        {"a stored folder that is gone", "/no/such/folder", data},
        {"a named folder that is gone", nullptr, tmp.file("gone")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The stored value is set or removed on each pass, so that no case sees the folder of the
        // one before.
        if (c.stored) store("DATAPATH", c.stored);
        else rk_Registry::DeleteSetting(kApp, "DATABASE", "DATAPATH");
        zolDataPath_Ops::gp_SetCommandLineDataPath(c.named);
        EXPECT_TRUE(gfb_DataPathStartup(4));
        // The first case names the folder with a trailing slash, which must be gone from the
        // result.
        EXPECT_EQ(goDataPath().DataPath(), rk_Files::gfs_RemoveBackslash(c.named));
        EXPECT_EQ(prompt->texts(), QStringList{});
    }
    // The setter returns the value it replaces, here that of the last case. That case also removed
    // the stored folder, so with the name cleared nothing is left and the question comes up again.
    EXPECT_EQ(zolDataPath_Ops::gp_SetCommandLineDataPath({}), tmp.file("gone"));
    prompt->queueAnswer(Answer::No);
    EXPECT_FALSE(gfb_DataPathStartup(4));
    EXPECT_EQ(prompt->texts(), QStringList{kDefine});
}

TEST_F(StartupTest, WithoutADialogYesGivesFalse) {
    prompt->queueAnswer(Answer::Yes);
    EXPECT_FALSE(gfb_DataPathStartup(4));
    // With no dialog to show, a Yes ends like a cancelled dialog, and nothing is stored.
    EXPECT_TRUE(goDataPath().Cancelled());
    EXPECT_EQ(stored("DATAPATH"), "<missing>");
}

TEST_F(StartupTest, StoredFolderIsTakenWithoutItsTrailingSeparatorAndNotWrittenBack) {
    store("DATAPATH", data + "/");
    store("STATION", "3");
    EXPECT_TRUE(gfb_DataPathStartup(60));
    EXPECT_EQ(goDataPath().DataPath(), data);
    EXPECT_EQ(goDataPath().Station(), "3");
    EXPECT_EQ(goDataPath().MaxStations(), 60);
    // The slash is removed only in memory. The setting keeps it, and no ZOL.INI appears, because a
    // folder that was merely read is not saved again.
    EXPECT_EQ(stored("DATAPATH"), data + "/");
    EXPECT_TRUE(prompt->shown.empty());
    EXPECT_FALSE(QFileInfo::exists(data + "/ZOL.INI"));
}

TEST_F(StartupTest, UnreachableFolderWithoutSafeFolderIsForgottenQuietly) {
    store("DATAPATH", tmp.file("gone"));
    store("STATION", "1");
    prompt->queueAnswer(Answer::No);
    EXPECT_FALSE(gfb_DataPathStartup(4));
    EXPECT_EQ(prompt->texts(), QStringList{kDefine});
    EXPECT_EQ(goDataPath().DataPath(), "");
    // Only the object in memory forgets the folder. The setting stays, so a later start can try it
    // again.
    EXPECT_EQ(stored("DATAPATH"), tmp.file("gone"));
}

TEST_F(StartupTest, NetworkFlagWithoutAFolderSaysNetworkNotFound) {
    store("DATAPATH", tmp.file("gone"));
    store("STATION", "1");
    store("NETWORK", "True");
    // No answer is queued, as the box has just an OK button. SetUp made no safe folder, and
    // without one the user is not asked to retry.
    EXPECT_FALSE(gfb_DataPathStartup(4));
    ASSERT_EQ(prompt->shown.size(), 1u);
    EXPECT_EQ(prompt->shown[0].title, "Network Not Found");
    EXPECT_EQ(prompt->shown[0].text, "The network is currently down or is not set up properly. "
                                     "Please contact your network administrator for help.");
    EXPECT_EQ(prompt->shown[0].buttons, rk_Prompt::Buttons::OK);
}

TEST_F(StartupTest, MissingNetworkFolderAsksToRetryAndGivesUpWhenTold) {
    // The safe folder's presence is what brings up the retry question here, unlike in the test
    // before.
    QDir(tmp.path()).mkdir("zolsafe");
    store("DATAPATH", tmp.file("gone"));
    store("STATION", "1");
    store("NETWORK", "True");
    prompt->queueAnswer(Answer::Yes);
    prompt->queueAnswer(Answer::Yes);
    prompt->queueAnswer(Answer::No);
    EXPECT_FALSE(gfb_DataPathStartup(4));
    // Yes, Yes and No answer three retry questions; the fourth box is the closing message.
    ASSERT_EQ(prompt->shown.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(prompt->shown[i].text, kRetry);
        EXPECT_EQ(prompt->shown[i].title, "Network Error");
        EXPECT_EQ(prompt->shown[i].icon, rk_Prompt::Icon::Question);
        // The default is No, so a user who just presses Enter does not go round again.
        EXPECT_EQ(rk_Prompt::defaultAnswer(prompt->shown[i]), Answer::No);
    }
    EXPECT_EQ(prompt->shown[3].title, "Network Not Found");
    EXPECT_EQ(goDataPath().DataPath(), "");
}

// A prompter that brings the network folder back while the user is asked to retry.
class ReconnectingPrompter : public rk_Prompt::ScriptedPrompter {
public:
    QString folder;
    Answer ask(const rk_Prompt::Box& box) override {
        // One box has been recorded by the time the second question comes, so the folder returns
        // before the second Yes. The first retry still fails and the second finds it, which makes
        // two boxes.
        if (shown.size() == 1) QDir().mkdir(folder);
        return ScriptedPrompter::ask(box);
    }
};

TEST_F(StartupTest, RetryFindsTheFolderOnceItIsBack) {
    QDir(tmp.path()).mkdir("zolsafe");
    // The raw pointer is kept to read the recorded boxes after ownership has gone to install().
    auto* p = new ReconnectingPrompter;
    p->folder = tmp.file("share");
    p->queueAnswer(Answer::Yes);
    p->queueAnswer(Answer::Yes);
    auto scripted = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(p));
    store("DATAPATH", tmp.file("share"));
    store("STATION", "1");
    EXPECT_TRUE(gfb_DataPathStartup(4));
    EXPECT_EQ(p->shown.size(), 2u);
    EXPECT_EQ(goDataPath().DataPath(), tmp.file("share"));
    // This must stay the last step: putting the old prompter back hands out ours, and the dropped
    // pointer deletes it, so p may not be used afterwards.
    rk_Prompt::install(std::move(scripted));
}

TEST_F(StartupTest, SafeFolderDefaultsUnderTheHomeFolder) {
    // SetUp stored a folder of its own; without that setting the default shows.
    rk_Registry::DeleteSetting(kApp, "PATHS", "SafeFolder");
    EXPECT_EQ(rk_SafeStub::gfs_SafeFolder(), QDir::homePath() + "/zolsafe");
    EXPECT_EQ(zolDataPath_Ops::gfs_DefaultDataFolder(), QDir::homePath() + "/TV");
    EXPECT_FALSE(rk_SafeStub::gfb_StubFalse());
}

TEST_F(StartupTest, UpperAltIsCopiedOnlyWhenMissing) {
    ASSERT_TRUE(zolTest::writeAll(tmp.file("program/upper.alt"), "NEW"));
    store("DATAPATH", data);
    store("STATION", "1");
    EXPECT_TRUE(gfb_DataPathStartup(4));
    // The first run finds no copy in the data folder and brings the program's file over.
    EXPECT_EQ(zolTest::readAll(data + "/upper.alt"), "NEW");

    // Different contents show whether the second run leaves the existing file alone.
    ASSERT_TRUE(zolTest::writeAll(data + "/upper.alt", "OLD"));
    EXPECT_TRUE(gfb_DataPathStartup(4));
    EXPECT_EQ(zolTest::readAll(data + "/upper.alt"), "OLD");

    // Another case of the same name counts as present.
    QFile::remove(data + "/upper.alt");
    ASSERT_TRUE(zolTest::writeAll(data + "/UPPER.ALT", "OLD"));
    EXPECT_TRUE(gfb_DataPathStartup(4));
    // This holds only on a file system that tells upper from lower case; elsewhere the lower-case
    // name would find UPPER.ALT.
    EXPECT_FALSE(QFileInfo::exists(data + "/upper.alt"));
}

TEST_F(StartupTest, UpperAltThatCannotBeCopiedRaises) {
    // A folder of that name in the program's folder cannot be read as the file.
    QDir(tmp.path()).mkpath("program/upper.alt");
    store("DATAPATH", data);
    store("STATION", "1");
    // The failure arrives as an exception and not as false, so a caller that looks only at the
    // result does not see it.
    EXPECT_THROW(gfb_DataPathStartup(4), zolRuntimeError);
    EXPECT_FALSE(QFileInfo::exists(data + "/upper.alt"));
}

// A stored data folder is taken whatever the stored station: blank, absent or "0" select
// the default station, one beyond the range station 1; nothing is asked.
TEST_F(StartupTest, StoredFolderIsTakenWhateverTheStoredStation) {
    // With 4 passed the range ends at 50, so "50" is kept and "51" falls back to station 1.
    const struct { const char* station; const char* settled; } cases[] = {
        {"", "1"}, {nullptr, "1"}, {"0", "1"}, {"51", "1"}, {"50", "50"}, {"7", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.station ? c.station : "<absent>");
        // The object would otherwise still hold the station of the previous case, and a fallback
        // could not be told from a leftover.
        resetGoDataPath();
        prompt->shown.clear();
        store("DATAPATH", data);
        if (c.station) store("STATION", c.station);
        else rk_Registry::DeleteSetting(kApp, "DATABASE", "STATION");
        EXPECT_TRUE(gfb_DataPathStartup(4));
        EXPECT_EQ(goDataPath().DataPath(), data);
        EXPECT_EQ(goDataPath().Station(), c.settled);
        EXPECT_TRUE(prompt->shown.empty()) << prompt->texts().join("|").toStdString();
    }
}

// A second check must not report a folder on the strength of an earlier one.
TEST_F(StartupTest, RepeatedCheckDoesNotLeanOnAnEarlierResult) {
    store("DATAPATH", data);
    store("STATION", "1");
    EXPECT_TRUE(gfb_DataPathStartup(4));
    EXPECT_TRUE(goDataPath().Valid());
    // The object still says valid from the first check. The second has to clear its folder and
    // ask, or the program would go on with a path that is no longer stored.
    rk_Registry::DeleteSetting(kApp, "DATABASE", "DATAPATH");
    prompt->queueAnswer(Answer::No);
    EXPECT_FALSE(gfb_DataPathStartup(4));
    EXPECT_EQ(goDataPath().DataPath(), "");
}

TEST_F(StartupTest, FwrAsksWithTheQuestionBox) {
    prompt->queueAnswer(Answer::No);
    EXPECT_FALSE(gfb_DataPathStartup(4, false, {}, false, zolDataPath_Ops::Program::Fwr));
    ASSERT_EQ(prompt->shown.size(), 1u);
    EXPECT_EQ(prompt->shown[0].text,
              "A path to the ZOL Data Files has not been defined\r\rDo you want to define it now?");
    // The same question shows no icon for the default program.
    EXPECT_EQ(prompt->shown[0].icon, rk_Prompt::Icon::Question);
}

TEST_F(StartupTest, ChangeReportsWhetherStationOrFolderChanged) {
    store("DATAPATH", data);
    store("STATION", "1");
    // Sets the starting point, station 1 and this folder, against which the changes below are
    // measured.
    ASSERT_TRUE(gfb_DataPathStartup(4));
    int shown = 0;
    // A cancelled dialog counts as no change, whatever was set before.
    zolDataPath_Ops::gp_SetDataPathDialog([&shown] { ++shown; goDataPath().setCancelled(true); });
    EXPECT_FALSE(zolDataPath_Ops::gfb_DataPathChange(false));
    EXPECT_FALSE(goDataPath().CreatePath());
    zolDataPath_Ops::gp_SetDataPathDialog(acceptingDialog(data, &shown));
    EXPECT_TRUE(zolDataPath_Ops::gfb_DataPathChange(true));  // station 1 -> 2
    EXPECT_TRUE(goDataPath().CreatePath());
    EXPECT_EQ(shown, 2);
    // The dialog is accepted again with station 2 and the same folder. The result is false because
    // nothing differs, not because it was cancelled.
    EXPECT_FALSE(zolDataPath_Ops::gfb_DataPathChange(true));
}
