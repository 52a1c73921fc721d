// The task-list editor's rules without its window: name proposals, the check-box rules,
// the path store, composing and describing, the commands on the lines, the Cancel
// question, lines the editor cannot show, and the writing of the list.
#include "common/rk_Text.h"
#include "exchange/pellHub_Web.h"
#include "exchange/pellRunAll_Frame.h"
#include "exchange/pellText.h"
#include "taskEditorFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace pellTaskListEditor;

namespace {

class TaskEditor : public TaskEditorFixture {
protected:
    // Opens the editor on `name` ("" for a new list) and chooses `code` on tab `tab`.
    void open(const QString& name = {}) {
        pellTaskList::gsEditTaskListFile = name;
        ed = TaskListEditor{};
        ed.Open();
    }
    void choose(const QString& tabCaption, const QString& code) {
        for (int i = 0; i < ed.tabs().size(); ++i)
            if (ed.tabs().at(i).caption == tabCaption) ed.SelectTab(i);
        ed.ClickNode(code);
        ASSERT_EQ(ed.current().Module, code);
    }
    QStringList lines() const {
        QStringList out;
        for (const Row& r : ed.rows()) out << r.taskLine;
        return out;
    }
    TaskListEditor ed;
};

TEST_F(TaskEditor, NameProposalsAndDefaultExtension) {
    EXPECT_EQ(ProposeTaskListName(today, dir.path()), "TASK1214");
    zolTest::writeAll(dir.file("task1214.tsk"), "x\r\n");  // found without regard to case
    EXPECT_EQ(ProposeTaskListName(today, dir.path()), "TASK1214a");
    for (char c = 'a'; c <= 'y'; ++c) zolTest::writeAll(dir.file(QStringLiteral("TASK1214%1.TSK").arg(QLatin1Char(c))), "x\r\n");
    EXPECT_EQ(ProposeTaskListName(today, dir.path()), "TASK1214z");
    zolTest::writeAll(dir.file("TASK1214z.TSK"), "x\r\n");
    EXPECT_EQ(ProposeTaskListName(today, dir.path()), "");

    struct Case { QString typed, file; } cases[] = {
        {"DAILY", "DAILY.TSK"}, {"DAILY.LST", "DAILY.LST"}, {"MY.LIST", "MY.LIST.TSK"}};
    for (const auto& c : cases) {
        open();
        prompter->queueInput(c.typed);
        EXPECT_EQ(ed.WriteTaskListFile(), SaveResult::Written) << c.typed.toStdString();
        EXPECT_TRUE(QFileInfo::exists(dir.file(c.file))) << c.typed.toStdString();
        EXPECT_EQ(pellTaskList::gsEditTaskListFile, c.file);
        EXPECT_EQ(list(c.file), "Task List Created Monday, December 14, 2026\r\n");
    }
    // The question carried the proposal; a cancelled question writes nothing.
    EXPECT_EQ(prompter->prompts.size(), 3);
    open();
    prompter->queueInput("");
    EXPECT_EQ(ed.WriteTaskListFile(), SaveResult::NoName);
}

TEST_F(TaskEditor, CheckBoxRules) {
    atStore(12);
    open();
    // SINVTRCV: box 10 excludes 7, 8, 9, 11 and 12.
    choose("Store Receive", "SINVTRCV");
    ed.SetFlag(8, true);
    ed.SetFlag(12, true);
    ed.SetFlag(10, true);
    for (int n : {7, 8, 9, 11, 12}) EXPECT_FALSE(ed.panel().flag[n].ticked) << n;
    ed.SetFlag(8, true);
    EXPECT_FALSE(ed.panel().flag[8].ticked);
    EXPECT_TRUE(ed.panel().flag[10].ticked);
    // SALLRCV: box 12 excludes 9, 10 and 11; 7 and 8 stay.
    choose("Store Receive", "SALLRCV");
    for (int n = 7; n <= 11; ++n) ed.SetFlag(n, true);
    ed.SetFlag(12, true);
    EXPECT_TRUE(ed.panel().flag[7].ticked);
    EXPECT_TRUE(ed.panel().flag[8].ticked);
    for (int n : {9, 10, 11}) EXPECT_FALSE(ed.panel().flag[n].ticked) << n;
    ed.SetFlag(11, true);
    EXPECT_FALSE(ed.panel().flag[11].ticked);
    // SSALESND: the first text box (Sales Date) is hidden while box 8 is ticked.
    choose("Store Send", "SSALESND");
    EXPECT_TRUE(ed.panel().option[0].visible);
    EXPECT_EQ(ed.panel().label[1].caption, "Sales Date");
    ed.SetFlag(8, true);
    EXPECT_FALSE(ed.panel().option[0].visible);
    EXPECT_FALSE(ed.panel().label[1].visible);
    ed.SetFlag(8, false);
    EXPECT_TRUE(ed.panel().option[0].visible);
    // A stored SSALESND line with SENDALL=y: clicking it ticks box 8 and hides the box.
    ed.SetCurrentRow(-1);
    TaskDefinitionRecord d = FindTaskDefinition("SSALESND");
    ed.ShowLineOptions("SSALESND FROMSTORE=12 SENDALL=y", d);
    EXPECT_TRUE(ed.panel().flag[8].ticked);
    EXPECT_FALSE(ed.panel().option[0].visible);
    // PELLSTCP: box 7 shows the Stores record's address and port; an emptied address is refused.
    zolDBRK_Store::gStoreRec.IPAddress = QStringLiteral("10.1.1.5").leftJustified(30);
    zolDBRK_Store::gStoreRec.Port = 5001;
    choose("Store Send", "PELLSTCP");
    EXPECT_FALSE(ed.panel().option[0].visible);
    EXPECT_FALSE(ed.panel().option[1].visible);
    ed.SetFlag(7, true);
    EXPECT_TRUE(ed.panel().option[1].visible);
    EXPECT_EQ(ed.panel().label[0].caption, "Hub Address");
    EXPECT_EQ(ed.panel().label[1].caption, "Port");
    EXPECT_EQ(ed.panel().option[1].text, QStringLiteral("10.1.1.5").leftJustified(30));
    EXPECT_EQ(ed.panel().option[0].text, "5001");
    ed.SetOptionText(1, "");
    ed.AddNew();
    EXPECT_EQ(prompter->texts(), QStringList{"Enter Phone / Ip #"});
    EXPECT_TRUE(ed.rows().isEmpty());
    ed.SetFlag(7, false);
    EXPECT_FALSE(ed.panel().option[1].visible);
    EXPECT_FALSE(ed.panel().label[0].visible);
}

TEST_F(TaskEditor, PathStoreAtTheHub) {
    writePaths("[STORE]0001 [DATAPATH]/srv/hub [EXPORTPATH]/srv/hub/out [IMPORTPATH]/srv/hub/in \r\n"
               "[STORE]0012 [DATAPATH]/srv/s12 [EXPORTPATH]/srv/s12/out [IMPORTPATH]/srv/s12/in \r\n");
    open();
    EXPECT_EQ(rk_Stores_Path::goStorePath.Store, "0001") << "opening resolves this site's own paths";
    EXPECT_EQ(rk_Stores_Path::goStorePath.DataPath, "/srv/hub");
    // A store's own receive task prepared at the hub takes that store's folders.
    choose("Store Receive", "SINVTRCV");
    ed.SetStoreText(" 12 ");
    TaskDefinitionRecord d = ed.current();
    EXPECT_EQ(ed.ComposeTaskLine(d),
              "SINVTRCV DATAPATH=/srv/s12 IMPORTPATH=/srv/s12/in TOSTORE=12");
    // The hub's own store number, or no store, keeps the hub's folders.
    ed.SetStoreText("0001");
    ed.ResolvePathStore();
    EXPECT_EQ(rk_Stores_Path::goStorePath.DataPath, "/srv/hub");
    // A store's send task bound to FROMSTORE= also takes the store's folders.
    choose("Store Send", "SINVTSND");
    ed.SetStoreText("12");
    ed.ResolvePathStore();
    EXPECT_EQ(rk_Stores_Path::goStorePath.Store, "0012");
    EXPECT_EQ(rk_Stores_Path::goStorePath.ExportPath, "/srv/s12/out");
    // A hub task for store 12 keeps the hub's row, whatever the store box holds.
    choose("Hub Send", "HDEPTSND");
    ed.SetStoreText("12");
    ed.ResolvePathStore();
    EXPECT_EQ(rk_Stores_Path::goStorePath.Store, "0001");
    EXPECT_EQ(rk_Stores_Path::goStorePath.ExportPath, "/srv/hub/out");
    // At a store the site's own row is the path store.
    atStore(12);
    choose("Store Receive", "SINVTRCV");
    ed.SetStoreText("1");
    ed.ResolvePathStore();
    EXPECT_EQ(rk_Stores_Path::goStorePath.Store, "0012");
}

TEST_F(TaskEditor, ComposeAndDescribe) {
    atStore(12);
    writePaths("[STORE]12 [DATAPATH]/srv/s12 \r\n");
    open();
    // FROMSTORE= with an empty store box: a send task gets this site's number.
    choose("Store Send", "SINVTSND");
    ed.SetFlag(7, true);
    ASSERT_TRUE(ed.ValidateTask());
    EXPECT_EQ(ed.current().TaskLine,
              "SINVTSND DATAPATH=/srv/s12 EXPORTPATH=/srv/s12 FROMSTORE=12 SENDALL=Y");
    EXPECT_EQ(ed.current().Description, "Data Path /srv/s12\rExport Path /srv/s12\rStore 12\rSend All Records\r");
    // A value typed with a blank loses it.
    choose("Store Send", "SSALESND");
    ed.SetOptionText(0, "12 34");
    ASSERT_TRUE(ed.ValidateTask());
    EXPECT_TRUE(ed.current().TaskLine.contains(" DATE=1234")) << ed.current().TaskLine.toStdString();
    // A key that is the tail of another key reads that key's value.
    TaskDefinitionRecord d;
    d.OptionKey[3] = "STORE=";
    d.OptionLabel[3] = "Store";
    EXPECT_EQ(DescribeTaskLine("X FROMSTORE=12 STORE=7", d), "Store 12\r");
    // Nothing described: refused without a message.
    choose("Store Receive", "SDEPTRCV");
    rk_Stores_Path::reset();
    QFile::remove(dir.file("STORES.PTH"));
    goDataPath().setDataPath("");
    EXPECT_FALSE(ed.ValidateTask());
    EXPECT_TRUE(prompter->shown.empty());
}

TEST_F(TaskEditor, AnEmptyFolderAddsNoItemSoTheRunsOwnDefaultHolds) {
    // At the hub, STORES.PTH lists the stores, not the hub: the hub's tasks for store 12
    // take its import folder as their export folder and have no data folder of their own.
    writePaths("[STORE]12 [DATAPATH]/srv/s12 [IMPORTPATH]/srv/s12/in \r\n");
    open();
    choose("Hub Send", "HDEPTSND");
    ed.SetStoreText("12");
    ed.AddNew();
    ASSERT_EQ(lines(), QStringList{"HDEPTSND EXPORTPATH=/srv/s12/in TOSTORE=12"});
    // The runner then adds the run's data folder, and the task reads it (an empty
    // "DATAPATH=" item in the line would have been read first, as an empty folder).
    pellGlobal::goPoll_Parameter.DataPath = "/srv/hub";
    const QString run = pellText::AddDefaultParameters(lines().first());
    EXPECT_EQ(rk_Text::gfv_ValueAfterKey(run, "DATAPATH="), "/srv/hub");
    EXPECT_EQ(rk_Text::gfv_ValueAfterKey(run, "EXPORTPATH="), "/srv/s12/in");
}

TEST_F(TaskEditor, AFolderWithABlankIsQuotedAndReadBackWhole) {
    atStore(12);
    // STORES.PTH is Windows-1252.
    writePaths("[STORE]12 [DATAPATH]/srv/my store [EXPORTPATH]/srv/D\xe9p\xf4t \xfc/out \r\n");
    open();
    choose("Store Send", "SINVTSND");
    ed.AddNew();
    EXPECT_TRUE(prompter->shown.empty());
    ASSERT_EQ(lines().size(), 1);
    const QString line = lines().first();
    EXPECT_TRUE(line.contains("DATAPATH=\"/srv/my store\"")) << line.toStdString();
    EXPECT_EQ(rk_Text::gfv_ValueAfterKey(line, "DATAPATH="), "/srv/my store");
    EXPECT_EQ(rk_Text::gfv_ValueAfterKey(line, "EXPORTPATH="), "/srv/Dépôt ü/out");
    EXPECT_EQ(rk_Text::gfv_ValueAfterKey(line, "FROMSTORE="), "12");
}

// A folder with letters a Windows-1252 file cannot keep reaches neither STORES.PTH nor a
// task line: each refuses it, saying why, and nothing is saved with a "?" for a letter.
TEST_F(TaskEditor, AFolderTheFilesCannotKeepIsRefusedWithTheReason) {
    atStore(12);
    writePaths("[STORE]12 [DATAPATH]/old \r\n");
    open();
    choose("Store Send", "SINVTSND");
    const QString folder = QString::fromUtf8("/srv/Магазин 12");
    ed.pathEditor = [&] {
        rk_Stores_Path::goStorePath.DataPath = folder;
        return true;
    };
    ed.EditPath();
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_TRUE(prompter->shown[0].text.contains(QString::fromUtf8("cannot keep (Магзин)"))) << prompter->shown[0].text.toStdString();
    EXPECT_EQ(list("STORES.PTH"), "[STORE]12 [DATAPATH]/old \r\n");
    // A folder typed in the task's own box: the unzip folder of the user files.
    choose("Store Receive", "SFILERCV");
    ASSERT_EQ(ed.panel().label[1].caption, "Unzip To");
    const QString unzip = QString::fromUtf8("/srv/Склад/in");
    ed.SetOptionText(0, unzip);
    prompter->shown.clear();
    ed.AddNew();
    EXPECT_TRUE(lines().isEmpty()) << lines().join("|").toStdString();
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].icon, rk_Prompt::Icon::Critical);
    EXPECT_TRUE(prompter->shown[0].text.startsWith("The Unzip To \"" + unzip + "\" holds letters"))
        << prompter->shown[0].text.toStdString();
    EXPECT_TRUE(prompter->shown[0].text.contains("Windows-1252"));
}

TEST_F(TaskEditor, AddNewPlaceMovesAndTheCancelQuestion) {
    writePaths("[STORE]1 [DATAPATH]/d \r\n");
    zolTest::writeAll(dir.file("FIVE.TSK"), "Five\r\nHARCSND DATAPATH=/d TOSTORE=1\r\nHARCSND DATAPATH=/d TOSTORE=2\r\n"
                                            "HARCSND DATAPATH=/d TOSTORE=3\r\nHARCSND DATAPATH=/d TOSTORE=4\r\n"
                                            "HARCSND DATAPATH=/d TOSTORE=5\r\n");
    const QString added = "HDEPTSND DATAPATH=/d EXPORTPATH=/d TOSTORE=9";
    struct Case { int current; int placed; } cases[] = {{2, 2}, {0, 5}, {4, 5}};
    for (const auto& c : cases) {
        open("FIVE");
        ASSERT_EQ(ed.rows().size(), 5);
        EXPECT_TRUE(ed.linesEnabled());
        choose("Hub Send", "HDEPTSND");
        ed.SetStoreText("9");
        ed.SetCurrentRow(c.current);
        ed.AddNew();
        ASSERT_EQ(ed.rows().size(), 6);
        EXPECT_EQ(ed.rows().at(c.placed).taskLine, added) << c.current;
        EXPECT_EQ(ed.currentRow(), c.current) << "the new line takes the current place or leaves it";
        if (c.current == 2) EXPECT_TRUE(ed.rows().at(3).taskLine.endsWith("TOSTORE=3"));
        EXPECT_FALSE(ed.saved());
    }
    // Move Up on the first line moves nothing, yet Cancel asks.
    open("FIVE");
    const QStringList before = lines();
    ed.SetDescription("A new description only");
    prompter->shown.clear();
    EXPECT_TRUE(ed.Cancel());
    EXPECT_TRUE(prompter->shown.empty()) << "a description change alone asks nothing";
    ed.SetCurrentRow(0);
    ed.MoveUp();
    EXPECT_EQ(lines(), before);
    prompter->queueAnswer(rk_Prompt::Answer::No);
    EXPECT_TRUE(ed.Cancel());
    ASSERT_EQ(prompter->texts(), QStringList{"Do you want to save changes to task list?"});
    EXPECT_EQ(prompter->shown[0].title, "Save Task List");
    EXPECT_EQ(list("FIVE.TSK").left(6), "Five\r\n") << "answered No: the file is as it was";
    // Move Down follows the line; Delete of the only line empties the grid.
    ed.SetCurrentRow(3);
    ed.MoveDown();
    EXPECT_EQ(ed.currentRow(), 4);
    EXPECT_TRUE(lines().at(4).endsWith("TOSTORE=4"));
    for (int i = 0; i < 4; ++i) ed.Delete();
    ASSERT_EQ(ed.rows().size(), 1);
    ed.Delete();
    EXPECT_TRUE(ed.rows().isEmpty());
    EXPECT_FALSE(ed.linesEnabled());
    EXPECT_EQ(ed.WriteTaskListFile(), SaveResult::Written);
    EXPECT_EQ(list("FIVE.TSK"), "A new description only\r\n");
}

TEST_F(TaskEditor, LinesItCannotShowRoundTripInTheirPlaces) {
    const QByteArray text = "Mixed list\r\n"
                            "HDEPTSND DATAPATH=/d TOSTORE=12 MAXSTATIONS=4\r\n"
                            "ZZZNOTASK TOSTORE=12\r\n"
                            "HINVTSND\r\n"
                            "\r\n"
                            "[STORE]0012 HDEPTSND TOSTORE=12\r\n"
                            " HDEPTSND TOSTORE=12\r\n"
                            "HQTYSND TOSTORE=12 SENDALL=Y\r\n";
    zolTest::writeAll(dir.file("MIXED.TSK"), text);
    open("MIXED");
    ASSERT_EQ(ed.rows().size(), 6) << "only the empty line goes";
    EXPECT_TRUE(ed.rows().at(0).editable);
    EXPECT_EQ(ed.rows().at(0).description, "Data Path /d\rTo Store 12\r");
    for (int r = 1; r <= 4; ++r) EXPECT_FALSE(ed.rows().at(r).editable) << r;
    EXPECT_EQ(ed.rows().at(4).taskLine, " HDEPTSND TOSTORE=12");
    // A kept line cannot be changed and a click on it changes nothing.
    choose("Hub Send", "HDEPTSND");
    ed.SetStoreText("7");
    ed.SetCurrentRow(2);
    ed.SaveChange();
    EXPECT_EQ(ed.rows().at(2).taskLine, "HINVTSND");
    ed.EditLine(3);
    EXPECT_EQ(ed.panel().store.text, "7");
    // Clicking a showable line puts its options back.
    ed.EditLine(5);
    EXPECT_EQ(ed.selectedNode(), "HQTYSND");
    EXPECT_EQ(ed.panel().store.text, "12");
    EXPECT_TRUE(ed.panel().flag[7].ticked);
    ed.SetCurrentRow(0);
    ed.MoveDown();
    ed.MoveUp();
    ASSERT_EQ(ed.WriteTaskListFile(), SaveResult::Written);
    QByteArray expected = text;
    expected.replace("\r\n\r\n", "\r\n");
    EXPECT_EQ(list("MIXED.TSK"), expected);
}

TEST_F(TaskEditor, ReadingAndWritingFailures) {
    zolTest::writeAll(dir.file("EMPTY.TSK"), "");
    open("EMPTY");
    EXPECT_EQ(prompter->texts(), QStringList{"Error reading Task File. Error: Input past end of file"});
    EXPECT_EQ(prompter->shown[0].title, "Input File Error");
    EXPECT_TRUE(ed.rows().isEmpty());
    // A missing list opens empty under its name.
    open("NEWONE");
    EXPECT_EQ(ed.description(), "Task List Created Monday, December 14, 2026");
    EXPECT_EQ(pellTaskList::gsEditTaskListFile, "NEWONE.TSK");
    // Names that are no bare file name are refused; the window stays open unsaved.
    writePaths("[STORE]1 [DATAPATH]/d \r\n");
    for (const QString& bad : {QStringLiteral("../ESCAPE"), QStringLiteral("sub/LIST"), QStringLiteral("C:LIST"),
                               QStringLiteral("..\\UP")}) {
        open();
        choose("Hub Send", "HDEPTSND");
        ed.SetStoreText("3");
        ed.AddNew();
        ASSERT_FALSE(ed.saved());
        prompter->shown.clear();
        prompter->queueAnswer(rk_Prompt::Answer::Yes);
        prompter->queueInput(bad);
        EXPECT_FALSE(ed.Cancel()) << bad.toStdString();
        ASSERT_EQ(prompter->texts().size(), 2) << bad.toStdString();
        EXPECT_TRUE(prompter->texts().at(1).startsWith("Unable To Save Task List ")) << bad.toStdString();
        EXPECT_FALSE(ed.saved());
        EXPECT_EQ(pellTaskList::gsEditTaskListFile, "") << "asked again at the next save";
    }
    EXPECT_EQ(QDir(dir.path()).entryList({"*.TSK"}), (QStringList{"EMPTY.TSK"}));
    // A write that fails keeps the name and the lines.
    pellGlobal::gsTaskListPath = dir.file("missing-folder");
    open("LIST");
    choose("Hub Send", "HDEPTSND");
    ed.SetStoreText("3");
    ed.AddNew();
    prompter->shown.clear();
    EXPECT_EQ(ed.WriteTaskListFile(), SaveResult::Failed);
    // The box says why, in the system's words.
    ASSERT_EQ(prompter->texts().size(), 1);
    EXPECT_TRUE(prompter->texts().at(0).startsWith("Unable To Save Task List LIST.TSK\r")) << prompter->texts().at(0).toStdString();
    EXPECT_TRUE(prompter->texts().at(0).contains("No such file or directory")) << prompter->texts().at(0).toStdString();
    EXPECT_EQ(pellTaskList::gsEditTaskListFile, "LIST.TSK");
    EXPECT_EQ(ed.rows().size(), 1);
}

TEST_F(TaskEditor, AStoreSeesOnlyTheStoreTabs) {
    atStore(12);
    open();
    ASSERT_EQ(ed.tabs().size(), 2);
    EXPECT_EQ(ed.tabs().at(0).caption, "Store Send");
    EXPECT_EQ(ed.tabs().at(1).caption, "Store Receive");
    EXPECT_EQ(ed.tree().first().key, "SALLSND");
    EXPECT_TRUE(ed.panel().flag[7].caption.isEmpty()) << "no task is chosen until a node is clicked";
    atHub(1);
    open();
    ASSERT_EQ(ed.tabs().size(), 4);
    EXPECT_EQ(ed.tabs().at(0).key, "HSND");
    EXPECT_EQ(ed.tree().first().key, "HALLSND");
}

TEST_F(TaskEditor, EditPathSavesThePathStoresRowAtOnce) {
    atStore(12);
    writePaths("[STORE]0012 [DATAPATH]/old \r\n");
    open();
    choose("Store Send", "SINVTSND");
    ed.SetStoreText("40");
    int shown = 0;
    ed.pathEditor = [&] {
        ++shown;
        EXPECT_EQ(rk_Stores_Path::goStorePath.Store, "12") << "Store Send at a store edits the site's own paths";
        rk_Stores_Path::goStorePath.DataPath = "/new";
        rk_Stores_Path::goStorePath.ExportPath = "/new/out";
        rk_Stores_Path::goStorePath.ImportPath = "/new/in";
        return true;
    };
    ed.EditPath();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(list("STORES.PTH"), "[STORE]12 [DATAPATH]/new [EXPORTPATH]/new/out [IMPORTPATH]/new/in \r\n");
    EXPECT_TRUE(ed.saved());
    // Cancelled: nothing is written.
    ed.pathEditor = [] { return false; };
    rk_Stores_Path::goStorePath.DataPath = "/other";
    ed.EditPath();
    EXPECT_EQ(list("STORES.PTH"), "[STORE]12 [DATAPATH]/new [EXPORTPATH]/new/out [IMPORTPATH]/new/in \r\n");
    // A file that cannot be written is said, with the reason; the session keeps the edit.
    ASSERT_TRUE(QFile::setPermissions(dir.file("STORES.PTH"), QFileDevice::ReadOwner));
    prompter->shown.clear();
    ed.pathEditor = [] {
        rk_Stores_Path::goStorePath.DataPath = "/third";
        return true;
    };
    ed.EditPath();
    EXPECT_EQ(prompter->texts(), QStringList{"The data paths for stores were not saved: The file is read-only: " +
                                             dir.file("STORES.PTH") + ".\rYour changes are still in the window."});
    EXPECT_EQ(list("STORES.PTH"), "[STORE]12 [DATAPATH]/new [EXPORTPATH]/new/out [IMPORTPATH]/new/in \r\n");
    EXPECT_EQ(rk_Stores_Path::gaStorePaths.value(1).DataPath, "/third");
}

// Every yes/no box of the shipped task definitions, composed in the editor and read as
// its task reads it: ticked reads "Y", unticked reads anything else. The web tasks read
// their upload and download through their own parameter reader (a missing key is "Y"
// there); every other task takes only an exact "Y".
TEST_F(TaskEditor, EveryYesNoBoxMeansWhatItSaysToItsTask) {
    const auto readByTask = [](const QString& line, const QString& key) {
        pellGlobal::gsTaskParameters = line;
        if (key == "UPLOAD=" || key == "DNLOAD=") {
            pellHub_Web::ReadParameters();
            return key == "UPLOAD=" ? pellHub_Web::gParameters.upload : pellHub_Web::gParameters.dnload;
        }
        return pellRunAll_Frame::Param(key);
    };
    int checked = 0;
    QStringList seen;
    for (const bool hub : {true, false}) {
        hub ? atHub(1) : atStore(12);
        open();
        const QList<Tab> tabs = ed.tabs();
        for (int t = 0; t < tabs.size(); ++t) {
            ed.SelectTab(t);
            const QList<TreeNode> nodes = ed.tree();
            for (const TreeNode& node : nodes) {
                const TaskDefinitionRecord def = FindTaskDefinition(node.key);
                for (int n = 7; n <= 12; ++n) {
                    const QString key = def.OptionKey[n];
                    if (key.trimmed().isEmpty()) continue;
                    for (const bool ticked : {true, false}) {
                        SCOPED_TRACE((node.key + " " + key + (ticked ? " ticked" : " unticked")).toStdString());
                        ed.ClickNode(node.key);
                        // The other boxes the other way, so that the line says something.
                        for (int m = 7; m <= 12; ++m)
                            if (m != n) ed.SetFlag(m, !ticked);
                        ed.SetFlag(n, ticked);
                        if (ed.panel().flag[n].ticked != ticked) continue;  // the task's rules refuse it
                        ed.SetStoreText("3");
                        ed.SetOptionText(0, "X");
                        ed.SetOptionText(1, "10.0.0.1");
                        const qsizetype before = ed.rows().size();
                        ed.AddNew();
                        if (ed.rows().size() == before) continue;  // a line that says nothing is not taken
                        const QString line = ed.rows().last().taskLine;
                        seen << node.key + " " + key + (ticked ? " ticked" : " unticked");
                        const QString read = readByTask(line, key);
                        if (ticked) EXPECT_EQ(read, "Y") << line.toStdString();
                        else EXPECT_NE(read, "Y") << line.toStdString();
                        ++checked;
                    }
                }
            }
        }
    }
    pellGlobal::gsTaskParameters.clear();
    pellHub_Web::reset();
    EXPECT_GT(checked, 100) << "every yes/no box of the shipped definitions, both ways";
    for (const char* web : {"PELLHWEB", "PELLSWEB"})
        for (const char* key : {"UPLOAD=", "DNLOAD="})
            for (const char* way : {" ticked", " unticked"})
                EXPECT_TRUE(seen.contains(QString(web) + " " + key + way)) << web << " " << key << way;
}

}  // namespace
