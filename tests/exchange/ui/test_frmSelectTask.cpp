// The task-list editor driven as a user drives it, on the offscreen platform, with the
// shipped task definitions: a hub list and a store list saved under the proposed name
// equal their golden files byte for byte, and reopened they show the same rows and save
// unchanged. The chooser's Change opens the editor on its list. ZOL_SCREENSHOT_DIR=<dir>
// saves pictures of the window.
#include "exchange/ui/frmHotTasks.h"
#include "exchange/ui/frmSelectTask.h"
#include "exchange/pellHotTasks.h"
#include "taskEditorFixture.h"

#include "../../common/ui/printPreview_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Drives the task-list editor with mouse clicks and key presses and compares the .TSK bytes it
// writes with files under this folder. The fixture's helpers find tabs by caption and tasks by
// code, and the results are read back from the grid, the option boxes and the scripted prompter.
// The list's name travels in the static pellTaskList::gsEditTaskListFile, so a test that opens an
// existing list sets it before making the window. Both save tests end by opening a second window
// on the file just written.
QString goldenDir() { return zolTest::sourceDir() + QStringLiteral("/tests/exchange/fixtures/editor/"); }

class SelectTaskWindow : public TaskEditorFixture {
protected:
    // Both hooks are static and outlive a test. One test installs a lambda that captures a local
    // counter by reference, so a hook left in place would refer to a variable that is gone.
    void TearDown() override {
        frmHotTasks::SetEditor({});
        frmSelectTask::SetPathEditor({});
        TaskEditorFixture::TearDown();
    }
    // Clicks the centre of the first tab whose caption matches exactly. A missing caption is
    // recorded as a failure but doesn't end the calling test, so later checks may fail as a
    // consequence.
    static void clickTab(frmSelectTask& w, const QString& caption) {
        for (int i = 0; i < w.tabs()->count(); ++i)
            if (w.tabs()->tabText(i) == caption) {
                QTest::mouseClick(w.tabs(), Qt::LeftButton, {}, w.tabs()->tabRect(i).center());
                return;
            }
        ADD_FAILURE() << "no tab " << caption.toStdString();
    }
    // Searches the top-level items for the code kept in column 0's user data, not for the text
    // shown. The ASSERT leaves this helper alone; the calling test goes on after it.
    static void clickTask(frmSelectTask& w, const QString& code) {
        QTreeWidget* t = w.tree();
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = t->topLevelItem(i);
            if (item->data(0, Qt::UserRole).toString() != code) continue;
            // visualItemRect is in viewport coordinates, so an item scrolled out of view would put
            // the click outside the viewport.
            t->scrollToItem(item);
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(item).center());
            ASSERT_EQ(w.editor().current().Module, code);
            return;
        }
        ADD_FAILURE() << "no task " << code.toStdString();
    }
    // Joins columns 1 to 3 of a row with '|': the tab and task name, the options in words, and the
    // line as written to the file. Column 0 is left out. The items are used without a null check,
    // so each row must have all three cells.
    static QStringList rowTexts(const frmSelectTask& w) {
        QStringList out;
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            out << w.grid()->item(r, 1)->text() + '|' + w.grid()->item(r, 2)->text() + '|' + w.grid()->item(r, 3)->text();
        return out;
    }
    void screenshot(QWidget& w, const char* name) {
        const QByteArray folder = qgetenv("ZOL_SCREENSHOT_DIR");
        if (!folder.isEmpty()) w.grab().save(QString::fromLocal8Bit(folder) + '/' + QLatin1String(name));
    }
    // Reopens the saved list: the same rows, and F10 writes the same bytes.
    void reopenAndSaveUnchanged(const QStringList& rowsBefore) {
        // Read before the file is removed below, as these bytes are what the second save is
        // measured against.
        const QByteArray before = list("TASK1214.TSK");
        pellTaskList::gsEditTaskListFile = "TASK1214";
        frmSelectTask w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
        EXPECT_EQ(rowTexts(w), rowsBefore);
        EXPECT_TRUE(w.editor().saved());
        // With the old file gone, the comparison can pass only if F10 really writes the list
        // again; otherwise the bytes from the first save would still be there.
        QFile::remove(dir.file("TASK1214.TSK"));
        QTest::keyClick(w.grid(), Qt::Key_F10);
        EXPECT_EQ(list("TASK1214.TSK"), before);
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    }
};

// Composes three hub tasks by hand, saves them and hands the rows to reopenAndSaveUnchanged. The
// proposed name TASK1214 has the month and day of the date in the proposed description, December
// 14.
TEST_F(SelectTaskWindow, HubListSavedUnderTheProposedNameEqualsItsGoldenFile) {
    atHub(1);
    openDatabase("1", "10.0.0.1", 5001, "Y");
    writePaths("[STORE]0012 [DATAPATH]/srv/zol/store12 [EXPORTPATH]/srv/zol/store12/out "
               "[IMPORTPATH]/srv/zol/store12/in \r\n");
    frmSelectTask w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    EXPECT_EQ(w.windowTitle(), "Select Task");
    ASSERT_EQ(w.tabs()->count(), 4);
    EXPECT_EQ(w.descriptionBox()->text(), "Task List Created Monday, December 14, 2026");
    EXPECT_FALSE(w.editButton(5)->isVisible()) << "no store paths dialog installed: no Edit Path";

    // Selecting the proposed description first makes the typed text replace it instead of adding
    // to it.
    w.descriptionBox()->selectAll();
    QTest::keyClicks(w.descriptionBox(), "Hub night ");
    // keyClicks works on Latin-1 characters, and the en dash, U+2013, lies outside them. The key
    // event is built by hand and carries the dash as its text.
    QKeyEvent dash(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u2013"));
    QApplication::sendEvent(w.descriptionBox(), &dash);
    QTest::keyClicks(w.descriptionBox(), " store 12");
    clickTab(w, "Hub Send");
    clickTask(w, "HDEPTSND");
    EXPECT_TRUE(w.storeBox()->isVisible());
    EXPECT_EQ(w.optionLabel(0)->text(), "To Store");
    QTest::keyClicks(w.storeBox(), "12");
    ASSERT_TRUE(w.flag(7)->isVisible());
    EXPECT_EQ(w.flag(7)->text(), "Send All Records");
    w.flag(7)->click();
    // Button 0 adds the composed task to the grid: the row count goes from none to 1 here and
    // reaches 3 after the third task.
    w.editButton(0)->click();
    ASSERT_EQ(w.grid()->rowCount(), 1);

    clickTask(w, "HINVTSND");
    EXPECT_EQ(w.storeBox()->text(), "12") << "the store stays for the next task";
    // The store number is carried over to the next task, but its check boxes have to start
    // cleared, or options would slip from one task into another.
    EXPECT_FALSE(w.flag(8)->isChecked());
    w.flag(8)->click();
    w.flag(9)->click();
    w.editButton(0)->click();

    clickTask(w, "PELLHSVR");
    EXPECT_TRUE(w.optionBox(0)->isVisible());
    EXPECT_EQ(w.optionLabel(1)->text(), "End Time (HHMM)");
    w.editButton(0)->click();
    ASSERT_EQ(w.grid()->rowCount(), 3);
    EXPECT_EQ(w.grid()->item(1, 1)->text(), "Hub Send\nInventory");
    // The hub's export path is store 12's IMPORTPATH from the paths row, not its EXPORTPATH: what
    // the hub sends goes where the store picks it up. The row is written as 0012 and the box holds
    // 12, so the two have to match as numbers.
    EXPECT_EQ(w.grid()->item(1, 2)->text(),
              "Export Path /srv/zol/store12/in\nTo Store 12\nSend Item Notes\nSend Alternate Vendors");
    screenshot(w, "frmSelectTask.png");

    // F10 goes to the tree here, to the grid when the list is reopened and to the window itself in
    // the store test: saving must work wherever the focus is.
    QTest::keyClick(w.tree(), Qt::Key_F10);
    EXPECT_EQ(prompter->prompts, QStringList{"Enter Task File to Save"});
    EXPECT_EQ(list("TASK1214.TSK"), zolTest::readAll(goldenDir() + "HUB-TASK1214.TSK"));
    EXPECT_TRUE(w.editor().saved());
    EXPECT_EQ(pellTaskList::gsEditTaskListFile, "TASK1214.TSK");
    // Taken while the list is still as saved; the reopened window has to show the same texts.
    const QStringList rows = rowTexts(w);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join('/').toStdString();
    reopenAndSaveUnchanged(rows);
}

// The store's side of the same round trip, with two tabs instead of four. It also covers moving a
// line with the keyboard and loading a line back into the boxes.
TEST_F(SelectTaskWindow, StoreListSavedUnderTheProposedNameEqualsItsGoldenFile) {
    atStore(12);
    openDatabase("12", "10.1.1.5", 5001, "Y");
    writePaths("[STORE]12 [DATAPATH]/srv/zol/store12 [IMPORTPATH]/srv/zol/store12/in \r\n");
    frmSelectTask w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    ASSERT_EQ(w.tabs()->count(), 2);
    EXPECT_EQ(w.tabs()->tabText(0), "Store Send");

    clickTab(w, "Store Receive");
    clickTask(w, "SALLRCV");
    w.flag(9)->click();
    w.flag(10)->click();
    // Ticking flag 10 must leave flag 9 ticked; the two don't exclude each other.
    EXPECT_TRUE(w.flag(9)->isChecked());
    w.editButton(0)->click();

    clickTab(w, "Store Send");
    clickTask(w, "PELLSTCP");
    EXPECT_FALSE(w.optionBox(0)->isVisible());
    w.flag(7)->click();
    screenshot(w, "frmSelectTask-store.png");
    ASSERT_TRUE(w.optionBox(1)->isVisible());
    // Labels and boxes don't pair by index: label 0 names the address, which stands in box 1,
    // while box 0 holds the port.
    EXPECT_EQ(w.optionLabel(0)->text(), "Hub Address");
    EXPECT_EQ(w.optionBox(1)->text().trimmed(), "10.1.1.5");
    EXPECT_EQ(w.optionBox(0)->text(), "5001");
    w.editButton(0)->click();
    ASSERT_EQ(w.grid()->rowCount(), 2);
    EXPECT_EQ(w.grid()->item(1, 2)->text(),
              "Export Path /srv/zol/store12/in\nImport Path /srv/zol/store12/in\nHub Address 10.1.1.5\nPort 5001\n"
              "Call the Hub");

    // Page Up moves the current line; moved back, the list is as composed.
    w.grid()->setCurrentCell(1, 1);
    // Page Down below is sent without choosing a cell again, so the current cell has to follow the
    // moved line from row 1 to row 0 for the line to come back.
    QTest::keyClick(w.grid(), Qt::Key_PageUp);
    EXPECT_TRUE(w.grid()->item(0, 3)->text().startsWith("PELLSTCP"));
    QTest::keyClick(w.grid(), Qt::Key_PageDown);
    EXPECT_TRUE(w.grid()->item(1, 3)->text().startsWith("PELLSTCP"));

    QTest::keyClick(&w, Qt::Key_F10);
    EXPECT_EQ(list("TASK1214.TSK"), zolTest::readAll(goldenDir() + "STORE-TASK1214.TSK"));
    // Taken before the click on the first line, so the reopened list is compared with the rows as
    // they were saved.
    const QStringList rows = rowTexts(w);
    // A click on the first line puts SALLRCV and its boxes back, on its own tab.
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {},
                      w.grid()->visualItemRect(w.grid()->item(0, 1)).center());
    EXPECT_EQ(w.tabs()->currentIndex(), 1);
    EXPECT_EQ(w.editor().selectedNode(), "SALLRCV");
    EXPECT_TRUE(w.flag(9)->isChecked());
    EXPECT_TRUE(w.flag(10)->isChecked());
    // Flag 7 was last ticked for PELLSTCP; loading the SALLRCV line has to clear it as well as
    // tick 9 and 10.
    EXPECT_FALSE(w.flag(7)->isChecked());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible()) << "no change since the save: Esc closes without asking";
    EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join('/').toStdString();
    reopenAndSaveUnchanged(rows);
}

// Deletes the one line of a saved list, then tries to leave twice: Yes leads to a save that fails,
// No drops the change.
TEST_F(SelectTaskWindow, CancelAfterAChangeAsksAndAFailedSaveKeepsTheWindowOpen) {
    atHub(1);
    zolTest::writeAll(dir.file("NIGHT.TSK"), "Night\r\nHDEPTSND TOSTORE=12\r\n");
    pellTaskList::gsEditTaskListFile = "NIGHT";
    frmSelectTask w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    ASSERT_EQ(w.grid()->rowCount(), 1);
    // Delete works on the current row, so one is chosen first.
    w.grid()->setCurrentCell(0, 1);
    w.editButton(2)->click();  // Delete
    EXPECT_EQ(w.grid()->rowCount(), 0);
    // With no lines left there is nothing to save, and OK is disabled; the save is reached through
    // the question that Esc asks.
    EXPECT_FALSE(w.okCancelButton(0)->isEnabled());
    // The folder is gone: the save fails, the window stays, and says so.
    pellGlobal::gsTaskListPath = dir.file("gone");
    // One answer is queued and two texts are expected: the question, which takes the Yes, and then
    // the report of the failed save.
    prompter->queueAnswer(rk_Prompt::Answer::Yes);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(prompter->texts().size(), 2);
    EXPECT_EQ(prompter->texts().at(0), "Do you want to save changes to task list?");
    EXPECT_TRUE(prompter->texts().at(1).startsWith("Unable To Save Task List NIGHT.TSK\r")) << prompter->texts().at(1).toStdString();
    EXPECT_TRUE(prompter->texts().at(1).contains("No such file or directory")) << prompter->texts().at(1).toStdString();
    // Answered No, it closes and the file is as it was.
    prompter->queueAnswer(rk_Prompt::Answer::No);
    // The failed save left the change unsaved, so Cancel has to ask again and take the queued No.
    w.okCancelButton(1)->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(list("NIGHT.TSK"), "Night\r\nHDEPTSND TOSTORE=12\r\n");
}

TEST_F(SelectTaskWindow, EditPathComesWithTheStoreBoxOnceAPathsDialogIsInstalled) {
    atStore(12);
    int shown = 0;
    // Takes the place of the paths dialog: it changes the shared goStorePath record and returns
    // true, after which STORES.PTH is expected to hold the new data path.
    frmSelectTask::SetPathEditor([&](QWidget* parent) {
        ++shown;
        EXPECT_EQ(parent->objectName(), "frmSelectTask");
        rk_Stores_Path::goStorePath.DataPath = "/srv/new";
        return true;
    });
    frmSelectTask w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    clickTask(w, "SINVTSND");
    ASSERT_TRUE(w.editButton(5)->isVisible());
    w.editButton(5)->click();
    EXPECT_EQ(shown, 1);
    // This test writes no paths row of its own. The expected row has the new data path and leaves
    // the export and import paths empty.
    EXPECT_EQ(list("STORES.PTH"), "[STORE]12 [DATAPATH]/srv/new [EXPORTPATH] [IMPORTPATH] \r\n");
    EXPECT_TRUE(w.editor().saved()) << "the paths are saved at once; the list is unchanged";
    clickTask(w, "PELLSTCP");
    EXPECT_FALSE(w.editButton(5)->isVisible()) << "no store box, no Edit Path";
}

TEST_F(SelectTaskWindow, TheChoosersChangeOpensTheEditorOnItsList) {
    atHub(1);
    pellGlobal::goPoll_Parameter.Site = "HUB";
    zolTest::writeAll(dir.file("NIGHT.TSK"), "Night run\r\nHDEPTSND TOSTORE=12 SENDALL=Y\r\n");
    frmHotTasks::SetEditor([] { frmSelectTask::Edit(); });
    pellHotTasks::TaskType = 1;
    frmHotTasks chooser;
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser, 30000));
    ASSERT_TRUE(chooser.editButton(0)->isVisibleTo(&chooser));
    ASSERT_TRUE(chooser.editButton(1)->isVisibleTo(&chooser));
    ASSERT_EQ(chooser.listCount(), 1);
    // The single list stands in grid row 1, not row 0.
    chooser.grid()->setCurrentCell(1, 1);
    QString description, line;
    // Set up before the click, because the click doesn't return until the modal editor closes. The
    // handler copies the texts out while the window exists, then rejects it to let the click
    // return.
    whenModal<frmSelectTask>([&](frmSelectTask* w) {
        description = w->descriptionBox()->text();
        // A wrong row count gives an empty string, which fails the check below instead of reading
        // a cell that isn't there.
        line = w->grid()->rowCount() == 1 ? w->grid()->item(0, 3)->text() : QString();
        w->reject();
    });
    chooser.editButton(1)->click();
    EXPECT_EQ(description, "Night run");
    EXPECT_EQ(line, "HDEPTSND TOSTORE=12 SENDALL=Y");
    EXPECT_EQ(pellTaskList::gsEditTaskListFile, "NIGHT.TSK");
}

}  // namespace
