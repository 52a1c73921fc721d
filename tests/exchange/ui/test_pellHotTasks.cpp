// The task-list chooser: the lists it offers and their order, the AutoTask lists kept in
// ZOL.INI (matched as whole names), the marks, the manual choice and the deletion of a
// list, on the offscreen platform.
#include "common/rk_Prompt.h"
#include "exchange/pellHotTasks.h"
#include "exchange/pellTaskList.h"
#include "exchange/ui/frmHotTasks.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Common.h"
#include "pellRunFixture.h"

#include <QComboBox>
#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QPushButton>
#include <QTableWidget>
#include <QDir>
#include <memory>

namespace H = pellHotTasks;

namespace {

// Each test uses the fixture's own folder as the task-list folder and a scripted prompter in place
// of real boxes. The choice itself (TaskType, Canceled, TaskList, Store) lives in namespace
// variables of pellHotTasks, so both ends of a test call H::reset(); without that, one test's
// choice would show in the next.
class HotTasks : public pellRunFixture {
protected:
    void SetUp() override {
        pellRunFixture::SetUp();
        H::reset();
        pellGlobal::gsTaskListPath = dir.path();
        gbHubSite = false;
        auto p = std::make_unique<rk_Prompt::ScriptedPrompter>();
        // The raw pointer has to be taken before the move: ownership goes to rk_Prompt, and the
        // tests keep reaching the scripted object through prompts.
        prompts = p.get();
        old = rk_Prompt::install(std::move(p));
    }
    void TearDown() override {
        rk_Prompt::install(std::move(old));
        H::reset();
        gbHubSite = false;
        pellRunFixture::TearDown();
    }
    // The first line of the file is what the chooser shows as the description. The file time is
    // set by hand because the order of the lists depends on it. A failed ASSERT leaves this
    // helper, not the calling test.
    void list(const QString& name, const QString& description, const QDateTime& written) {
        const QString path = dir.file(name);
        ASSERT_TRUE(zolTest::writeAll(path, (description + "\r\nHDEPTSND\r\n").toLatin1()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
    }
    QString ini() const { return QString::fromLatin1(zolTest::readAll(dir.file("ZOL.INI"))); }

    rk_Prompt::ScriptedPrompter* prompts = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> old;
    // The five seconds matter: 10:15:05 plus 40 seconds is still 10:15, while plus 60 seconds is
    // 10:16.
    const QDateTime t0{QDate(2026, 12, 16), QTime(10, 15, 5)};
};

// The saved value is cut at the semicolons and its pieces are compared without regard to case or
// outer blanks. "DATA.TSK" ends in "A.TSK" and "XDAILY.TSK" in "DAILY.TSK", which a plain
// substring search would mark. The last row has an empty piece after its semicolon, and an empty
// name still matches nothing.
TEST(HotTasksRules, AutoTaskListsAreWholeNames) {
    struct Case {
        const char* saved;
        const char* name;
        bool marked;
    } cases[] = {
        {"DAILY.TSK;WEEKLY.TSK", "DAILY.TSK", true}, {"DAILY.TSK;WEEKLY.TSK", "WEEKLY.TSK", true},
        {"DATA.TSK", "A.TSK", false},                {"XDAILY.TSK", "DAILY.TSK", false},
        {" daily.tsk ; B.TSK", "DAILY.TSK", true},   {"", "A.TSK", false},
        {"A.TSK;", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(H::IsAutoTaskList(c.saved, c.name), c.marked) << c.saved << " / " << c.name;
}

TEST(HotTasksRules, MarksCycleAndOnlyARowsAreChosen) {
    EXPECT_EQ(H::NextMark(""), "A");
    EXPECT_EQ(H::NextMark("A"), "M");
    EXPECT_EQ(H::NextMark("M"), "");
    EXPECT_EQ(H::NextMark("x"), "A");
    // Names and marks are paired by position; Y has "M" and drops out without leaving an empty
    // piece between the semicolons.
    EXPECT_EQ(H::JoinMarked({"X.TSK", "Y.TSK", "Z.TSK"}, {"A", "M", "A"}), "X.TSK;Z.TSK");
    EXPECT_EQ(H::JoinMarked({"X.TSK"}, {"M"}), "");
}

TEST_F(HotTasks, ListsComeNewestFirstByMinute) {
    // C at 10:16 leads, A (10:15:45) and B (10:15:05) share the minute 10:15, and OLD, three days
    // back, comes last.
    list("B.TSK", "bee", t0);
    list("A.TSK", "ay", t0.addSecs(40));  // the same clock minute as B: folder order
    list("C.TSK", "cee", t0.addSecs(60));
    list("OLD.TSK", "old", t0.addDays(-3));
    QStringList order;
    for (const auto& f : H::ListTaskLists(dir.path())) order << f.name + "=" + f.description;
    EXPECT_EQ(order, (QStringList{"C.TSK=cee", "A.TSK=ay", "B.TSK=bee", "OLD.TSK=old"}));
}

TEST_F(HotTasks, AutomaticChoiceMarksTheSavedListsAndWritesTheChoiceBack) {
    list("DAILY.TSK", "d", t0);
    list("WEEKLY.TSK", "w", t0);
    list("A.TSK", "a", t0);
    list("DATA.TSK", "da", t0);
    ASSERT_TRUE(zolTest::writeAll(dir.file("ZOL.INI"), "[ZOLPELL]\r\nAutoTask=DAILY.TSK;WEEKLY.TSK;DATA.TSK\r\n"));
    H::TaskType = 0;
    // The form reads TaskType, the folder and the saved AutoTask value while it is built, so they
    // must be in place before this line.
    frmHotTasks f;
    EXPECT_EQ(f.windowTitle(), "Select Auto Task List");
    ASSERT_EQ(f.listCount(), 4);
    QStringList marked;
    for (int r = 1; r <= 4; ++r)
        if (f.markAt(r) == "A") marked << f.nameAt(r);
    EXPECT_EQ(marked, (QStringList{"DAILY.TSK", "DATA.TSK", "WEEKLY.TSK"}));  // never A.TSK
    // poll() joins the marked names in row order, so the saved DAILY;WEEKLY;DATA goes back to
    // ZOL.INI as DAILY;DATA;WEEKLY.
    f.poll();
    EXPECT_FALSE(H::Canceled);
    EXPECT_EQ(H::TaskList, "DAILY.TSK;DATA.TSK;WEEKLY.TSK");
    EXPECT_TRUE(ini().contains("AutoTask=DAILY.TSK;DATA.TSK;WEEKLY.TSK\r\n")) << ini().toStdString();

    // One click on a mark cell leaves only that row marked; a second makes it "M".
    int rowOfA = 0;
    for (int r = 1; r <= 4; ++r)
        if (f.nameAt(r) == "A.TSK") rowOfA = r;
    f.clickCell(rowOfA, 0);
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(f.markAt(r), r == rowOfA ? "A" : "") << r;
    f.poll();
    EXPECT_EQ(H::TaskList, "A.TSK");
    f.clickCell(rowOfA, 0);  // "M" chooses nothing: AutoTask keeps its value
    f.poll();
    EXPECT_EQ(H::TaskList, "");
    EXPECT_TRUE(ini().contains("AutoTask=A.TSK\r\n")) << ini().toStdString();
}

// A settings file that cannot take the choice: the box says so and why, the window stays
// with the marks, and nothing runs from it.
TEST_F(HotTasks, AChoiceThatCannotBeSavedIsSaidAndTheWindowStays) {
    list("DAILY.TSK", "d", t0);
    // OTHER.TSK is not in the folder, so no row is marked on loading and the "A" on row 1 comes
    // from the click alone.
    const QByteArray before = "[ZOLPELL]\r\nAutoTask=OTHER.TSK\r\n";
    ASSERT_TRUE(zolTest::writeAll(dir.file("ZOL.INI"), before));
    ASSERT_TRUE(QFile::setPermissions(dir.file("ZOL.INI"), QFileDevice::ReadOwner));
    H::TaskType = 0;
    frmHotTasks f;
    // Without this, isVisible() would be false in any case and could not tell a window that stays
    // from one that closed.
    f.show();
    f.clickCell(1, 0);
    f.poll();
    EXPECT_EQ(prompts->texts(), QStringList{"The automatic task lists were not saved: " + dir.file("ZOL.INI") +
                                            " is read-only."});
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(H::Canceled);
    EXPECT_EQ(f.markAt(1), "A");
    EXPECT_EQ(zolTest::readAll(dir.file("ZOL.INI")), before);
}

TEST_F(HotTasks, ManualChoiceAtAStoreTakesItsOwnStore) {
    list("X.TSK", "x", t0);
    // Away from the hub, the store of a manual run is taken from this global record and handed
    // over as the text "12". The record outlives the test, so it is put back to 0 at the end.
    zolDBRK_Common::gCommonRec.StoreNumber = 12;
    H::TaskType = 1;
    frmHotTasks f;
    EXPECT_EQ(f.windowTitle(), "Select Manual Task List");
    EXPECT_TRUE(f.grid()->isColumnHidden(0));
    EXPECT_TRUE(f.grid()->isColumnHidden(3));  // not the hub
    f.clickCell(1, 1);
    f.poll();
    EXPECT_FALSE(H::Canceled);
    EXPECT_EQ(H::TaskList, "X.TSK");
    EXPECT_EQ(H::Store, "12");
    EXPECT_TRUE(H::IsManualRun());
    zolDBRK_Common::gCommonRec.StoreNumber = 0;
}

TEST_F(HotTasks, ManualChoiceAtTheHubReadsTheStoreBox) {
    list("X.TSK", "x", t0);
    gbHubSite = true;
    pellGlobal::goPoll_Parameter.Site = "HUB";
    H::TaskType = 1;
    frmHotTasks f;
    EXPECT_FALSE(f.grid()->isColumnHidden(3));
    QComboBox* box = f.stores();
    ASSERT_GE(box->count(), 2);
    EXPECT_EQ(box->itemText(0), " All Stores");
    EXPECT_EQ(box->itemText(box->count() - 1), "Task List Defined Store");
    f.clickCell(1, 1);
    box->setCurrentIndex(box->count() - 1);
    f.poll();
    // "-1" stands for the store named by the task list, the empty text for all stores. poll()
    // reads the box again on the second call, so one form gives both.
    EXPECT_EQ(H::Store, "-1");
    box->setCurrentIndex(0);
    f.poll();
    EXPECT_EQ(H::Store, "");
}

TEST_F(HotTasks, DeleteAsksAndDeletesOnlyOnYes) {
    list("X.TSK", "x", t0);
    H::TaskType = 1;
    frmHotTasks f;
    f.clickCell(1, 1);
    prompts->queueAnswer(rk_Prompt::Answer::No);
    f.deleteCurrent();
    EXPECT_TRUE(QFile::exists(dir.file("X.TSK")));
    EXPECT_EQ(prompts->shown.back().text, "Do you want to delete Task File X.TSK ?");
    EXPECT_EQ(prompts->shown.back().title, "Delete Task");
    f.clickCell(1, 1);
    prompts->queueAnswer(rk_Prompt::Answer::Yes);
    f.deleteCurrent();
    EXPECT_FALSE(QFile::exists(dir.file("X.TSK")));
    EXPECT_EQ(f.listCount(), 0);
    EXPECT_FALSE(f.editButton(2)->isEnabled());
}

// The plain letters A, C and D press Add, Change and Delete (as Alt+A/C/D do), also while the grid has the focus
// (whose type-to-search would otherwise take them), and the grid's row stays put.
TEST_F(HotTasks, PlainLettersOnTheGridPressAddChangeAndDelete) {
    // Two minutes lie between the files, which fixes the rows: ALPHA 1, CHARLIE 2, DELTA 3. The
    // names begin with the letters pressed, so a search for C from row 1 would jump to row 2.
    list("ALPHA.TSK", "a", t0);
    list("CHARLIE.TSK", "c", t0.addSecs(-120));
    list("DELTA.TSK", "d", t0.addSecs(-240));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString opened;  // gsEditTaskListFile as the editor saw it ("-": not opened)
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, ""},
        {Qt::Key_C, Qt::NoModifier, "ALPHA.TSK"},
        {Qt::Key_C, Qt::ControlModifier, "-"},  // Ctrl+C is no edit key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QTest::toString(QKeySequence(c.key | c.modifiers)));
        QString opened = QStringLiteral("-");
        // The editor is held outside the form, and this one refers to a variable of the loop pass.
        // It is therefore replaced on each pass and cleared after the loop.
        frmHotTasks::SetEditor([&] { opened = pellTaskList::gsEditTaskListFile; });
        H::TaskType = 1;
        frmHotTasks f;
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.grid()->setFocus();
        f.grid()->setCurrentCell(1, 1);
        QTest::keyClick(f.grid(), c.key, c.modifiers);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(f.grid()->currentRow(), 1) << "the letter did not search the grid";
    }
    frmHotTasks::SetEditor({});
    H::TaskType = 1;
    frmHotTasks f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.grid()->setFocus();
    f.grid()->setCurrentCell(2, 1);
    ASSERT_EQ(f.nameAt(2), "CHARLIE.TSK");
    prompts->queueAnswer(rk_Prompt::Answer::Yes);
    QTest::keyClick(f.grid(), Qt::Key_D);
    ASSERT_FALSE(prompts->shown.empty());
    EXPECT_EQ(prompts->shown.back().text, "Do you want to delete Task File CHARLIE.TSK ?");
    EXPECT_FALSE(QFile::exists(dir.file("CHARLIE.TSK")));
    EXPECT_EQ(f.listCount(), 2);
    if (const QString shots = qEnvironmentVariable("ZOL_SCREENSHOTS"); !shots.isEmpty())
        EXPECT_TRUE(f.grab().save(shots + "/frmHotTasks.png"));
}

TEST_F(HotTasks, AListGoneBeforeItsDeletionIsReported) {
    prompts->queueAnswer(rk_Prompt::Answer::Yes);
    EXPECT_FALSE(H::DeleteTaskList("GONE.TSK"));
    EXPECT_EQ(prompts->shown.back().text, "Unable to locate file " + dir.path() + QDir::separator() + "GONE.TSK");
    EXPECT_EQ(prompts->shown.back().title, "File Not Found");
    // A name that reaches out of the task-list folder deletes nothing.
    ASSERT_TRUE(zolTest::writeAll(dir.file("keep.TSK"), "k\r\n"));
    QDir(dir.path()).mkdir("sub");
    // From the folder "sub", ../keep.TSK names a file that does exist, so the refusal cannot be
    // put down to a missing file.
    pellGlobal::gsTaskListPath = dir.file("sub");
    prompts->queueAnswer(rk_Prompt::Answer::Yes);
    EXPECT_FALSE(H::DeleteTaskList("../keep.TSK"));
    EXPECT_TRUE(QFile::exists(dir.file("keep.TSK")));
}

TEST_F(HotTasks, TheInstalledChooserReturnsWhenPollHidesTheForm) {
    list("X.TSK", "x", t0);
    zolDBRK_Common::gCommonRec.StoreNumber = 7;
    frmHotTasks::gp_InstallChooser();
    bool pressed = false;
    // The timer is set before ChooseTaskList() because that call does not return until the form is
    // hidden; the shot fires from the event loop running inside it. The form is made within the
    // call too, so it has to be looked up among the visible top-level windows.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmHotTasks*>(w); f && f->isVisible()) {
                f->clickCell(1, 1);
                f->poll();
                pressed = true;
            }
    });
    const pellPollRun::TaskListChoice c = pellPollRun::ChooseTaskList(1);
    pellPollRun::SetTaskListChooser({});
    zolDBRK_Common::gCommonRec.StoreNumber = 0;
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(c.canceled);
    EXPECT_EQ(c.TaskList, "X.TSK");
    EXPECT_EQ(c.Store, "7");
    EXPECT_EQ(H::TaskType, 1);
}

}  // namespace
