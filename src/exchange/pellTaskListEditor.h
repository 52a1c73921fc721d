#pragma once
// The task-list editor without its window: the group tabs, the task tree built from the
// task definitions, the options panel with its per-task rules, the store paths that feed
// the folder options, the composing and describing of task lines, the list of lines with
// its commands, and the reading and writing of the list file (.TSK). The window
// (frmSelectTask) shows this state and hands every user action to it.
//
// A task line is the task code, a blank and KEY=value items separated by blanks; a
// reader takes a value up to the next blank, so the editor refuses a folder that holds
// one. Options 1 and 2 are folders from the store paths, 3 to 6 values typed into the
// store box or a text box, 7 to 12 yes/no boxes whose value is "Y" when ticked.
#include "exchange/pellTaskList.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace pellTaskListEditor {

// A text box of the options panel: its text, the key it is bound to (its Tag; a text
// reaches a task line only through that key), and whether it is shown.
struct TextBox {
    QString text;
    QString tag;
    bool visible = false;
};
struct Label {
    QString caption;
    bool visible = false;
};
struct CheckBox {
    QString caption;
    bool ticked = false;
    bool visible = false;
};

// The options panel: the store box, the first (option[0]) and second (option[1], in
// the store box's place) text boxes, their labels (label[0] captions the store box or
// the second text box, label[1] the first text box), check boxes 7 to 12.
struct Panel {
    TextBox store;
    TextBox option[2];
    Label label[2];
    CheckBox flag[13];  // 7..12 used
    bool editPathVisible = false;
};

// One line of the list.
struct Row {
    QString groupTitle;   // the definition's Group, a CR, its Title
    QString description;  // one line per described option, each ended by a CR
    QString taskLine;     // what is written to the file
    bool editable = true; // False: a line the editor cannot show, kept and written as read
};

struct Tab {
    QString caption;
    QString key;
};
struct TreeNode {
    QString key;   // the task code
    QString text;  // the title
};

enum class SaveResult {
    Written,  // the file holds the list
    NoName,   // no name given: nothing written
    Failed,   // "Unable To Save Task List": a refused name or a failed write
};

inline const QString kCreatedPrefix = QStringLiteral("Task List Created ");

// A copy of the first definition whose Module is exactly `code`; a blank record when none.
TaskDefinitionRecord FindTaskDefinition(const QString& code);
// Reads the options of `line` into def's OptionValue, sets def's Description (one line
// per described option, each ended by a CR) and TaskLine (the line without outer blanks);
// returns the description.
QString DescribeTaskLine(const QString& line, TaskDefinitionRecord& def);
// The name a new list is proposed under on `today`: "TASK" and MMDD, or with a letter a
// to z added when that list exists in `folder`; "" when all 27 exist.
QString ProposeTaskListName(const QDate& today, const QString& folder);
// True for a bare file name: no folder part, no "..", no drive or colon.
bool IsBareListName(const QString& name);
// The code of a list line: the text before its first blank, "" when the line holds no
// blank or begins with one.
QString LineTaskCode(const QString& line);

// The day the editor takes as today (new lists' descriptions, name proposals). Unset:
// the system's date. Tests set it.
void SetToday(std::function<QDate()> today);
QDate Today();

class TaskListEditor {
public:
    // Shows the dialog that edits goStorePath for "&Edit Path"; False when cancelled.
    std::function<bool()> pathEditor;

    // Opening: the tabs of the site, the grid, the path store, the first tab's tree, then
    // the list named by gsEditTaskListFile.
    void Open();

    // ---- Tabs, tree and options --------------------------------------------------------
    const QList<Tab>& tabs() const { return tabs_; }
    int selectedTab() const { return selectedTab_; }
    // A click on tab i (and the focus leaving the tab strip): the tree is rebuilt when its
    // caption differs from the group shown.
    void SelectTab(int i);
    const QList<TreeNode>& tree() const { return tree_; }
    QString selectedNode() const { return selectedNode_; }
    // A click on a node: selects it and chooses its task.
    void ClickNode(const QString& key);
    // A check box changes state (by the user or by the editor): the rules of the task run;
    // setting the state it already has changes nothing.
    void SetFlag(int n, bool ticked);
    void SetStoreText(const QString& text) { panel_.store.text = text; }
    void SetOptionText(int i, const QString& text) { panel_.option[i].text = text; }
    // The store box loses the focus.
    void ValidateStoreBox();
    const Panel& panel() const { return panel_; }
    const TaskDefinitionRecord& current() const { return current_; }

    // The folder options' store and its paths into goStorePath.
    void ResolvePathStore();
    // Composes the selected task with the panel's options into the current definition.
    // False, with a message where one is due, when it cannot go into the list.
    bool ValidateTask();
    QString ComposeTaskLine(TaskDefinitionRecord& def);
    // Puts a stored line's options back into the panel (after the task choice).
    void ShowLineOptions(const QString& line, const TaskDefinitionRecord& def);
    // "&Edit Path": the paths of the path store through pathEditor, saved at once.
    void EditPath();

    // ---- The lines ---------------------------------------------------------------------
    const QList<Row>& rows() const { return rows_; }
    int currentRow() const { return currentRow_; }
    void SetCurrentRow(int row) { currentRow_ = row; }
    bool saved() const { return saved_; }
    bool hasLines() const { return hasLines_; }
    QString description() const { return description_; }
    void SetDescription(const QString& text) { description_ = text; }
    // Button states: "Save &Change", "Delete", "Move Up" and "F10 Save" follow the lines.
    bool linesEnabled() const { return linesEnabled_; }

    void AddNew();
    void SaveChange();
    void Delete();
    void MoveUp();
    void MoveDown();
    // A click on a line: its task and options go back into the tabs, tree and panel.
    void EditLine(int row);
    void ReadTaskListFile();
    SaveResult WriteTaskListFile();
    // "Esc  Cancel": asks to save after a change to the lines; True when the window closes.
    bool Cancel();

private:
    void emptyPanel();
    void loadTaskTree(const QString& caption);
    void chooseTask(const QString& key);
    void applyRules(int n);
    void putRow(int row, const TaskDefinitionRecord& def);
    void swapMove(int row, int mode);
    void enableButtons();
    QString folderItem(const QString& key, const QString& folder);

    QList<Tab> tabs_;
    int selectedTab_ = 0;
    QString shownGroup_;
    QList<TreeNode> tree_;
    QString selectedNode_;
    Panel panel_;
    TaskDefinitionRecord current_;

    QList<Row> rows_;
    int currentRow_ = -1;
    bool saved_ = true;
    bool hasLines_ = false;
    bool linesEnabled_ = true;
    QString description_;
};

}  // namespace pellTaskListEditor
