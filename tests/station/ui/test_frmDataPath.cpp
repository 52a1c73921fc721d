// The Path Browser and the Set Data Path dialog, driven by keys and clicks offscreen.
#include "stationWindowTest.h"
#include "stationTest.h"

#include "common/rk_Registry.h"
#include "station/ui/frmRKFILE_PATH.h"
#include "station/ui/frmRK_DATAPATH2.h"
#include "station/zolDataPath_Ops.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

using rk_Prompt::Answer;

namespace {

using stationWindowTest::screenshot;
using stationWindowTest::whenModal;

// Works the folder browser and the data path dialog through their widgets, then checks the public
// members, the stored settings and ZOL.INI. Widgets are found by object name through child(),
// which fails the test with the name when there is no such widget. Both fixtures build small
// folder trees under the temporary folder; the dialog's fixture also fills the global data path
// object that the dialog reads and writes. Message boxes are recorded by prompt, and answers are
// queued before the key that raises the question. A browser opened from the dialog blocks its
// caller, so whenModal must be armed before the click.
template <typename T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

}  // namespace

// Gives the browser two folders to tell apart: "tasks" with two task files, whose extensions
// differ in case, and a text file, and "empty" with nothing in it.
class BrowserTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        QDir(tmp.path()).mkpath("tasks");
        QDir(tmp.path()).mkpath("empty");
        ASSERT_TRUE(zolTest::writeAll(tmp.file("tasks/NIGHT.TSK"), "x"));
        ASSERT_TRUE(zolTest::writeAll(tmp.file("tasks/day.tsk"), "x"));
        ASSERT_TRUE(zolTest::writeAll(tmp.file("tasks/notes.txt"), "x"));
    }
    QString native(const QString& p) { return QDir::toNativeSeparators(p); }
    // Moves the folder tree to `path`, as a click on it would.
    void chooseFolder(frmRKFILE_PATH& b, const QString& path) {
        auto* tree = child<QTreeView>(&b, "Dir1");
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        // Changing the current index is enough for the dialog to follow, so no mouse event is
        // needed. The model resolves a path to its index directly, without the parent folders
        // being expanded first.
        tree->setCurrentIndex(model->index(path));
    }
};

TEST_F(BrowserTest, F10AcceptsTheFolder) {
    frmRKFILE_PATH b;
    b.Path = tmp.file("tasks");
    b.show();
    EXPECT_EQ(b.windowTitle(), "Path Browser");
    // Canceled is true from the start, so a window that closes without an accept counts as
    // cancelled.
    EXPECT_TRUE(b.Canceled);
    EXPECT_EQ(child<QLabel>(&b, "lblPath")->text(), native(tmp.file("tasks")));
    screenshot(&b, "path_browser");
    // The key goes to the tree and not to the dialog: F10 has to work from whichever control has
    // the focus.
    QTest::keyClick(child<QTreeView>(&b, "Dir1"), Qt::Key_F10);
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(b.result(), QDialog::Accepted);
    EXPECT_FALSE(b.Canceled);
    // The accepted path comes back with the platform's separators, whatever form it was given in.
    EXPECT_EQ(b.Path, native(tmp.file("tasks")));
    // Drive was not set before the window opened, so this value is filled in by accepting.
    EXPECT_EQ(b.Drive, frmRKFILE_PATH::gfs_DriveOf(tmp.file("tasks")));
    // Without this check the comparison above would also pass if both sides were empty.
    EXPECT_FALSE(b.Drive.isEmpty());
    EXPECT_EQ(b.File, "");
}

TEST_F(BrowserTest, EscCancelsAndKeepsTheMembers) {
    frmRKFILE_PATH b;
    b.Path = tmp.file("tasks");
    b.Drive = "Q:";
    b.show();
    // Moves away first, so that the unchanged Path below proves the choice was dropped and not
    // that none was made.
    chooseFolder(b, tmp.file("empty"));
    QTest::keyClick(child<QTreeView>(&b, "Dir1"), Qt::Key_Escape);
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(b.result(), QDialog::Rejected);
    EXPECT_TRUE(b.Canceled);
    // Path keeps the very text it was given, not the form with native separators, and Drive stays
    // "Q:" although the folder is not on it.
    EXPECT_EQ(b.Path, tmp.file("tasks"));
    EXPECT_EQ(b.Drive, "Q:");
}

TEST_F(BrowserTest, ClearGivesTheMarker) {
    frmRKFILE_PATH b;
    b.Path = tmp.file("tasks");
    b.File = "*.TSK";
    b.show();
    QTest::mouseClick(child<QPushButton>(&b, "cmdClear"), Qt::LeftButton);
    EXPECT_FALSE(b.isVisible());
    // Clear counts as an answer, not a cancel, so a caller has to test Path for the marker before
    // using it as a folder. The file pattern set above is emptied along with the drive.
    EXPECT_FALSE(b.Canceled);
    EXPECT_EQ(b.Path, "#clear#");
    EXPECT_EQ(b.Drive, "");
    EXPECT_EQ(b.File, "");
    // The marker is recognised without regard to case, and an ordinary folder is not taken for it.
    EXPECT_TRUE(frmRKFILE_PATH::gfb_IsClearMarker("#CLear#"));
    EXPECT_FALSE(frmRKFILE_PATH::gfb_IsClearMarker(tmp.path()));

    // The second constructor argument decides whether Clear is offered; the button still exists
    // without it, but hidden.
    frmRKFILE_PATH noClear(nullptr, false);
    noClear.show();
    EXPECT_FALSE(child<QPushButton>(&noClear, "cmdClear")->isVisible());
}

TEST_F(BrowserTest, UnusableDriveAndFolderFallBackToTheSystemRoot) {
    frmRKFILE_PATH b;
    b.Drive = "Q:";
    b.Path = tmp.file("nowhere");
    b.show();
    // Accepts without touching the tree, so the result is the place the window fell back to when
    // it opened.
    QTest::keyClick(&b, Qt::Key_F10);
    EXPECT_FALSE(b.Canceled);
    EXPECT_EQ(b.Path, native(QDir::rootPath()));
    EXPECT_EQ(b.Drive, frmRKFILE_PATH::gfs_DriveOf(QDir::rootPath()));
}

TEST_F(BrowserTest, TaskListsNeededBeforeAccept) {
    frmRKFILE_PATH b;
    // With ShowFile the accept button depends on the folder's content: it stays disabled while
    // nothing matches the pattern in File.
    b.ShowFile = true;
    b.File = "*.TSK";
    b.Path = tmp.file("empty");
    b.show();
    auto* accept = child<QPushButton>(&b, "cmdAccept");
    auto* files = child<QListWidget>(&b, "File1");
    EXPECT_TRUE(files->isVisible());
    // The pattern is shown for information and cannot be edited here.
    EXPECT_FALSE(child<QLineEdit>(&b, "txtPattern")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(&b, "txtPattern")->text(), "*.TSK");
    EXPECT_FALSE(accept->isEnabled());
    QTest::keyClick(&b, Qt::Key_F10);  // a disabled accept button is not pressed
    EXPECT_TRUE(b.isVisible());

    chooseFolder(b, tmp.file("tasks"));
    EXPECT_EQ(files->count(), 2);  // matched without regard to case; notes.txt is not one
    EXPECT_TRUE(accept->isEnabled());
    screenshot(&b, "path_browser_files");
    // Goes back to the empty folder to show that the button is also switched off again, not just
    // on.
    chooseFolder(b, tmp.file("empty"));
    EXPECT_FALSE(accept->isEnabled());
    chooseFolder(b, tmp.file("tasks"));
    QTest::keyClick(files, Qt::Key_F10);
    EXPECT_FALSE(b.Canceled);
    EXPECT_EQ(b.Path, native(tmp.file("tasks")));
    EXPECT_EQ(b.File, "");  // no file was to be chosen
}

TEST_F(BrowserTest, IgnoreMissingFileEnablesOnTheFirstChange) {
    frmRKFILE_PATH b;
    b.ShowFile = true;
    b.IgnoreMissingFile = true;
    b.Path = tmp.file("tasks");
    b.show();
    auto* accept = child<QPushButton>(&b, "cmdAccept");
    // No file is required here, and still the button starts disabled, even though "tasks" holds
    // files. It is the change of folder that enables it, and a folder without files will do.
    EXPECT_FALSE(accept->isEnabled());
    chooseFolder(b, tmp.file("empty"));
    EXPECT_TRUE(accept->isEnabled());
}

TEST_F(BrowserTest, SelectFileHandsBackTheChosenFile) {
    frmRKFILE_PATH b;
    b.ShowFile = true;
    b.SelectFile = true;
    b.File = "*.tsk";
    b.Path = tmp.file("tasks");
    b.show();
    auto* files = child<QListWidget>(&b, "File1");
    EXPECT_TRUE(files->isEnabled());
    ASSERT_EQ(files->count(), 2);
    // The first row is already chosen when the list opens, so the test moves to the second to tell
    // a real choice from the default.
    EXPECT_EQ(files->currentRow(), 0);
    files->setCurrentRow(1);
    // Item views take mouse events on their viewport, and visualItemRect is given in the
    // viewport's coordinates, so the click must be sent there.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(1)).center());
    EXPECT_TRUE(child<QPushButton>(&b, "cmdAccept")->isEnabled());
    QTest::keyClick(files, Qt::Key_F10);
    // With SelectFile, File changes its meaning: it goes in as the pattern and comes out as the
    // name of the chosen file.
    EXPECT_EQ(b.File, files->item(1)->text());

    // A file that went away meanwhile: "File Not Found", the button left as it was.
    frmRKFILE_PATH c;
    c.ShowFile = c.SelectFile = true;
    c.Path = tmp.file("tasks");
    c.show();
    auto* cfiles = child<QListWidget>(&c, "File1");
    // Removed after the list was filled, so the row is still there but the file behind it is not.
    QFile::remove(tmp.file("tasks/notes.txt"));
    const int row = cfiles->row(cfiles->findItems("notes.txt", Qt::MatchExactly).value(0));
    // If the list no longer held the name, there would be no row to click and the rest would mean
    // nothing.
    ASSERT_GE(row, 0);
    cfiles->setCurrentRow(row);
    QTest::mouseClick(cfiles->viewport(), Qt::LeftButton, {}, cfiles->visualItemRect(cfiles->item(row)).center());
    // Exactly one box, although the row was first set by code and then clicked.
    EXPECT_EQ(prompt->texts(), QStringList{"File Not Found"});
    EXPECT_FALSE(child<QPushButton>(&c, "cmdAccept")->isEnabled());
}

TEST_F(BrowserTest, F1ShowsTheHelp) {
    frmRKFILE_PATH b;
    b.Path = tmp.path();
    b.show();
    QTest::keyClick(child<QTreeView>(&b, "Dir1"), Qt::Key_F1);
    // Asserted and not just expected, since the next lines index the list of boxes.
    ASSERT_EQ(prompt->shown.size(), 1u);
    EXPECT_EQ(prompt->shown[0].title, "Path Browser Help");
    EXPECT_TRUE(prompt->shown[0].text.startsWith("A path is sometimes refered to as a folder or a directory.\r"
                                                 "Only a folder that contains the required data files can be\r"
                                                 "set as your path.\r\r"));
    EXPECT_TRUE(prompt->shown[0].text.endsWith("CANCEL - Discards changes and exits.\r\r"));
    EXPECT_TRUE(b.isVisible());
}

// Starts the dialog from a data path object with no folder and no station, so what it shows comes
// from the defaults: the DefaultDataFolder setting and station 1 of 4.
class DataPathDialogTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        // The remembered path is static and outlives a dialog, so one test's path would otherwise
        // show up in the next.
        frmRK_DATAPATH2::gp_ResetRememberedPath();
        QDir(tmp.path()).mkpath("TV");
        QDir(tmp.path()).mkpath("other");
        rk_Registry::SaveSetting(kApp, "PATHS", "DefaultDataFolder", tmp.file("TV"));
        clsDataPath& dp = goDataPath();
        dp.setAppLabel(kApp);
        dp.setMaxStations(4);
        dp.setDefaultStation("1");
        dp.setStationNumberEnabled(true);
        dp.setStation("");
        dp.setDataPath("");
    }
    QLineEdit* dataBox(QWidget* d) { return child<QLineEdit>(d, "txtDataPath"); }
    QLineEdit* importBox(QWidget* d) { return child<QLineEdit>(d, "txtImportExport"); }
};

TEST_F(DataPathDialogTest, F10AcceptsAndSaves) {
    frmRK_DATAPATH2 d;
    d.show();
    EXPECT_EQ(d.windowTitle(), "Set Data Path");
    // DataPath is empty at this point, so both boxes take the default folder. The import box is
    // filled although its row is hidden.
    EXPECT_EQ(dataBox(&d)->text(), tmp.file("TV"));
    EXPECT_EQ(importBox(&d)->text(), tmp.file("TV"));
    EXPECT_FALSE(importBox(&d)->isVisible());
    EXPECT_TRUE(child<QPushButton>(&d, "cmdAccept")->isEnabled());
    auto* station = child<QComboBox>(&d, "cboStation");
    EXPECT_TRUE(station->isVisible());
    EXPECT_EQ(station->count(), 4);
    EXPECT_EQ(station->currentText(), "1");
    // The list starts at station 1, so index 2 is station 3, the value found in the settings
    // below.
    station->setCurrentIndex(2);
    child<QCheckBox>(&d, "chkNetwork")->setChecked(true);
    child<QCheckBox>(&d, "chkTraining")->setChecked(true);
    screenshot(&d, "set_data_path");
    QTest::keyClick(station, Qt::Key_F10);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(goDataPath().Cancelled());
    EXPECT_EQ(stored("STATION"), "3");
    EXPECT_EQ(stored("DATAPATH"), tmp.file("TV"));
    EXPECT_EQ(stored("STATIONPATH"), tmp.file("TV"));
    // The two check boxes are stored in different forms: "True" for the network, "Y" for training.
    EXPECT_EQ(stored("NETWORK"), "True");
    EXPECT_EQ(stored("TESTDATA"), "Y");
    // The set-up made no ZOL.INI, so accepting creates it inside the chosen folder, with the
    // folder in the local 8-bit encoding.
    EXPECT_EQ(zolTest::readAll(tmp.file("TV/ZOL.INI")),
              "[MISCELLANEOUS]\r\nDatapath=" + tmp.file("TV").toLocal8Bit() + "\r\n");
    // The remembered path is the text of the import box, here the default it held while hidden.
    EXPECT_EQ(frmRK_DATAPATH2::gs_RememberedPath(), tmp.file("TV"));
}

// A ZOL.INI that cannot take the data folder: F10 says so and the dialog stays, as typed.
TEST_F(DataPathDialogTest, ASaveThatFailsIsSaidAndTheDialogStays) {
    // Names another folder, so accepting has something to change in the file and must try to write
    // it.
    const QByteArray before = "[MISCELLANEOUS]\r\nDatapath=/elsewhere\r\n";
    ASSERT_TRUE(zolTest::writeAll(tmp.file("TV/ZOL.INI"), before));
    // Readable but not writable, so the content can still be compared at the end.
    ASSERT_TRUE(QFile::setPermissions(tmp.file("TV/ZOL.INI"), QFileDevice::ReadOwner));
    frmRK_DATAPATH2 d;
    d.show();
    QTest::keyClick(dataBox(&d), Qt::Key_F10);
    ASSERT_EQ(prompt->shown.size(), 1u);
    // Just the start and end of the message are compared, because the settings file named between
    // them depends on the machine.
    EXPECT_TRUE(prompt->shown[0].text.startsWith("The data path settings were not saved: the settings file ("))
        << prompt->shown[0].text.toStdString();
    EXPECT_TRUE(prompt->shown[0].text.endsWith(") or " + tmp.file("TV/ZOL.INI") + " cannot be written."))
        << prompt->shown[0].text.toStdString();
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(dataBox(&d)->text(), tmp.file("TV"));
    EXPECT_EQ(zolTest::readAll(tmp.file("TV/ZOL.INI")), before);
}

TEST_F(DataPathDialogTest, EscCancelsAndLeavesEverything) {
    goDataPath().setStation("2");
    frmRK_DATAPATH2 d;
    d.show();
    dataBox(&d)->setText(tmp.file("other"));
    QTest::keyClick(dataBox(&d), Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(goDataPath().Cancelled());
    EXPECT_EQ(goDataPath().DataPath(), "");
    EXPECT_EQ(goDataPath().Station(), "2");
    // The folder was typed into the box but not accepted, so neither the object nor the settings
    // have it, and no question is asked on the way out.
    EXPECT_EQ(stored("DATAPATH"), "<missing>");
    EXPECT_TRUE(prompt->shown.empty());
}

TEST_F(DataPathDialogTest, StoredFolderShowsAnEmptyImportRowYetF10Accepts) {
    // A folder set beforehand changes the dialog: the import row becomes visible, starts empty,
    // and holds the OK button disabled until something is typed there.
    goDataPath().setDataPath(tmp.file("other"));
    goDataPath().setStation("2");
    frmRK_DATAPATH2 d;
    d.show();
    EXPECT_TRUE(importBox(&d)->isVisible());
    EXPECT_EQ(importBox(&d)->text(), "");
    EXPECT_TRUE(child<QLabel>(&d, "lblImportExport")->isVisible());
    EXPECT_FALSE(child<QPushButton>(&d, "cmdAccept")->isEnabled());
    screenshot(&d, "set_data_path_import");
    // Changing the data folder does not enable the button; the import box alone decides that.
    dataBox(&d)->setText(tmp.file("TV"));
    EXPECT_FALSE(child<QPushButton>(&d, "cmdAccept")->isEnabled());
    // F10 accepts although the button is disabled. This differs from the browser, where F10 does
    // nothing while its accept button is disabled.
    QTest::keyClick(dataBox(&d), Qt::Key_F10);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(stored("DATAPATH"), tmp.file("TV"));
    EXPECT_EQ(stored("STATION"), "2");
    // The import box was left empty, so an empty path is what is remembered.
    EXPECT_EQ(frmRK_DATAPATH2::gs_RememberedPath(), "");

    // Typing an import/export path enables the button, and the path is remembered.
    frmRK_DATAPATH2 again;
    again.show();
    QTest::keyClicks(importBox(&again), "x");
    EXPECT_TRUE(child<QPushButton>(&again, "cmdAccept")->isEnabled());
    QTest::keyClick(importBox(&again), Qt::Key_F10);
    EXPECT_EQ(frmRK_DATAPATH2::gs_RememberedPath(), "x");
}

TEST_F(DataPathDialogTest, StationChoiceAtLoad) {
    goDataPath().setDefaultStation("2");
    // Out of range goes to the nearest use: 9 exceeds the 4 stations and becomes 4, 0 and an empty
    // station take the default 2, and a valid 3 is kept.
    const struct { const char* station; const char* shown; } cases[] = {
        {"9", "4"}, {"0", "2"}, {"", "2"}, {"3", "3"},
    };
    for (const auto& c : cases) {
        // The station is set before the dialog is built, because the constructor reads it; the
        // dialog is not even shown here.
        goDataPath().setStation(c.station);
        frmRK_DATAPATH2 d;
        EXPECT_EQ(child<QComboBox>(&d, "cboStation")->currentText(), c.shown) << c.station;
    }
    goDataPath().setStationNumberEnabled(false);
    frmRK_DATAPATH2 d;
    d.show();
    EXPECT_FALSE(child<QComboBox>(&d, "cboStation")->isVisible());
    EXPECT_FALSE(child<QLabel>(&d, "lblStation")->isVisible());
}

TEST_F(DataPathDialogTest, MissingFolderKeepsTheDialogOpenAndSavesNothing) {
    goDataPath().setStation("1");
    goDataPath().setDataPath(tmp.file("TV"));
    frmRK_DATAPATH2 d;
    d.show();
    // Index 3 is station 4. Both the station and the folder are changed, so the checks below show
    // that a refused folder holds back the station too.
    child<QComboBox>(&d, "cboStation")->setCurrentIndex(3);
    dataBox(&d)->setText(tmp.file("nowhere"));
    QTest::keyClick(child<QComboBox>(&d, "cboStation"), Qt::Key_F10);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(prompt->texts(), QStringList{"Data Path Not Found.\r\rUse the Browse method to find a valid path."});
    EXPECT_EQ(prompt->shown[0].title, "Validation");
    // The key was pressed in the station list, but the focus ends in the box that has to be
    // corrected.
    EXPECT_EQ(d.focusWidget(), dataBox(&d));
    EXPECT_EQ(stored("DATAPATH"), "<missing>");
    // The object still holds what it held before the refused choice.
    EXPECT_EQ(goDataPath().DataPath(), tmp.file("TV"));
    EXPECT_EQ(goDataPath().Station(), "1");
    QTest::keyClick(dataBox(&d), Qt::Key_Escape);
    EXPECT_TRUE(goDataPath().Cancelled());
    // Cancelling after a refusal still leaves the folder that was set before the dialog opened.
    EXPECT_EQ(goDataPath().DataPath(), tmp.file("TV"));
}

TEST_F(DataPathDialogTest, CreatePathOffersToMakeTheFolder) {
    goDataPath().setCreatePath(true);
    frmRK_DATAPATH2 d;
    d.show();
    dataBox(&d)->setText(tmp.file("TV/NEW"));
    // Queued before F10, since the question is asked and answered while the key press is being
    // handled. With setCreatePath on, a missing folder leads to this question instead of the
    // refusal.
    prompt->queueAnswer(Answer::Yes);
    QTest::keyClick(dataBox(&d), Qt::Key_F10);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(QFileInfo(tmp.file("TV/NEW")).isDir());
    EXPECT_EQ(stored("DATAPATH"), tmp.file("TV/NEW"));
}

TEST_F(DataPathDialogTest, BrowseTakesTheFolderAndClearEmptiesTheBox) {
    frmRK_DATAPATH2 d;
    d.show();
    // Armed before the click, because the click does not return until the browser has closed; the
    // timer acts from inside the browser's own event loop. That is also why the lambda may capture
    // locals by reference.
    whenModal<frmRKFILE_PATH>([&](frmRKFILE_PATH* b) {
        EXPECT_EQ(b->Path, tmp.file("TV"));
        EXPECT_EQ(b->Drive, frmRKFILE_PATH::gfs_DriveOf(tmp.file("TV")));
        auto* tree = b->findChild<QTreeView*>("Dir1");
        tree->setCurrentIndex(qobject_cast<QFileSystemModel*>(tree->model())->index(tmp.file("other")));
        QTest::keyClick(tree, Qt::Key_F10);
    });
    QTest::mouseClick(child<QPushButton>(&d, "cmdBrowse1"), Qt::LeftButton);
    EXPECT_EQ(dataBox(&d)->text(), tmp.file("other"));

    whenModal<frmRKFILE_PATH>([](frmRKFILE_PATH* b) { QTest::keyClick(b, Qt::Key_Escape); });
    QTest::mouseClick(child<QPushButton>(&d, "cmdBrowse1"), Qt::LeftButton);
    // Esc in the browser leaves the box with the folder from the first round.
    EXPECT_EQ(dataBox(&d)->text(), tmp.file("other"));

    whenModal<frmRKFILE_PATH>([](frmRKFILE_PATH* b) {
        QTest::mouseClick(b->findChild<QPushButton*>("cmdClear"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(&d, "cmdBrowse1"), Qt::LeftButton);
    // The clear marker is turned into an empty box and is not shown as text.
    EXPECT_EQ(dataBox(&d)->text(), "");
    // An empty box is no data folder: Accept refuses it.
    QTest::keyClick(dataBox(&d), Qt::Key_F10);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(prompt->texts().value(0), "Data Path Not Found.\r\rUse the Browse method to find a valid path.");
}

TEST_F(DataPathDialogTest, HelpAndTrainingBoxes) {
    frmRK_DATAPATH2 d;
    d.show();
    QTest::keyClick(dataBox(&d), Qt::Key_F1);
    ASSERT_EQ(prompt->shown.size(), 1u);
    EXPECT_EQ(prompt->shown[0].title, "Station and Data Path Help");
    EXPECT_TRUE(prompt->shown[0].text.startsWith(
        "A valid data path is necessary before an application can run.\r"
        "A path is also sometimes refered to as a folder or a directory.\r\r"
        "DATA PATH - The location of the ZOL database files, usually C:\\TV.\r"));
    EXPECT_TRUE(prompt->shown[0].text.endsWith("OK - Saves changes and exits.\r\rCANCEL - Discards changes and exits.\r\r"));
    // A real click, so that the caution comes up as it does for a user; the dialog stays open
    // behind it.
    QTest::mouseClick(child<QCheckBox>(&d, "chkTraining"), Qt::LeftButton);
    ASSERT_EQ(prompt->shown.size(), 2u);
    EXPECT_EQ(prompt->shown[1].title, "Caution");
    EXPECT_EQ(prompt->shown[1].text,
              "Checking this box does not set up a traning directory or change your data path \r\n"
              "It is a manual switch that turns on or off the training flag on the main screen ");
    EXPECT_TRUE(d.isVisible());
}

// The whole road: empty settings, the start-up asks, the user defines the folder.
TEST_F(DataPathDialogTest, StartupDefinesTheFolderThroughTheDialog) {
    // Drops what the fixture put into the object, to begin as a first start does. The stored
    // settings are not touched by this.
    resetGoDataPath();
    // The dialog hook is a global. Passing an empty one returns the hook in place, which is kept
    // to be put back at the end, and gp_Install then sets the real dialog.
    auto previous = zolDataPath_Ops::gp_SetDataPathDialog({});
    frmRK_DATAPATH2::gp_Install();
    rk_Registry::SaveSetting(kApp, "PATHS", "SafeFolder", tmp.file("zolsafe"));
    // Answers the question whether to define a path now; with a Yes the dialog opens.
    prompt->queueAnswer(Answer::Yes);
    whenModal<frmRK_DATAPATH2>([&](frmRK_DATAPATH2* d) {
        // Index 6 is station 7, more than the fixture's limit of 4, which the reset has removed.
        d->findChild<QComboBox*>("cboStation")->setCurrentIndex(6);
        d->findChild<QLineEdit*>("txtDataPath")->setText(tmp.file("other"));
        QTest::keyClick(d->findChild<QLineEdit*>("txtDataPath"), Qt::Key_F10);
    });
    EXPECT_TRUE(zolDataPath_Ops::gfb_DataPathStartup(4));
    // Asks for at least one box, since the first is the one that matters here.
    ASSERT_GE(prompt->shown.size(), 1u);
    EXPECT_EQ(prompt->shown[0].text,
              "A path to the ZOL Data Files has not been defined\r\nDo you want to define it now?");
    EXPECT_EQ(goDataPath().DataPath(), tmp.file("other"));
    EXPECT_EQ(stored("STATION"), "7");
    EXPECT_EQ(stored("DATAPATH"), tmp.file("other"));
    EXPECT_EQ(zolTest::readAll(tmp.file("other/ZOL.INI")),
              "[MISCELLANEOUS]\r\nDatapath=" + tmp.file("other").toLocal8Bit() + "\r\n");
    // Puts the earlier hook back, so later tests do not open the real dialog.
    zolDataPath_Ops::gp_SetDataPathDialog(std::move(previous));
}

namespace {
// The names of the controls Tab visits from `first`, in order, until it comes back.
QStringList tabOrder(QWidget* first, int count) {
    QStringList names;
    QWidget* w = first;
    // Ends after count names and not on returning to the first control, so a count larger than the
    // number of stops would repeat names.
    for (int i = 0; i < count; ++i) {
        names << w->objectName();
        // The focus chain is a ring of widgets that also holds labels and inner parts, so those
        // without the Tab bit are passed over. The test against first ends the walk when no other
        // widget takes Tab. Visibility is not looked at.
        do w = w->nextInFocusChain();
        while (w != first && (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus);
    }
    return names;
}
}  // namespace

TEST_F(DataPathDialogTest, TabOrderFollowsTheForm) {
    frmRK_DATAPATH2 d;
    // The dialog is not shown, and txtImportExport and cmdBrowse0 are listed even where their row
    // would be hidden.
    EXPECT_EQ(tabOrder(child<QComboBox>(&d, "cboStation"), 10),
              (QStringList{"cboStation", "chkTraining", "txtDataPath", "cmdBrowse1", "txtImportExport", "cmdBrowse0",
                           "chkNetwork", "cmdHelp", "cmdAccept", "cmdCancel"}));
    frmRKFILE_PATH b;
    EXPECT_EQ(tabOrder(child<QComboBox>(&b, "Drive1"), 8),
              (QStringList{"Drive1", "Dir1", "txtPattern", "File1", "cmdHelp", "cmdClear", "cmdAccept", "cmdCancel"}));
}

TEST_F(DataPathDialogTest, EscInAnOpenStationListClosesOnlyTheList) {
    frmRK_DATAPATH2 d;
    d.show();
    auto* station = child<QComboBox>(&d, "cboStation");
    station->showPopup();
    // The key must go to the list's view, which has the open popup; sent to the dialog, Esc would
    // cancel it.
    QWidget* popup = station->view();
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(d.isVisible());
    // The dialog is still undecided: Esc was used up by the list and did not count as a cancel.
    EXPECT_FALSE(goDataPath().Cancelled());
}
