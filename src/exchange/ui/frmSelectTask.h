#pragma once
// The task-list editor ("Select Task"): group tabs and the task tree on the left with
// the options panel below them, the list's description and its lines on the right. The
// rules live in pellTaskListEditor; this window shows its state and hands it every user
// action. The window sees every key first: F10 saves, Esc cancels, Page Up and Page Down
// move the current line.
#include "exchange/pellTaskListEditor.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTreeWidget;

class frmSelectTask : public QDialog {
    Q_OBJECT
public:
    // Opens on pellTaskList::gsEditTaskListFile ("" for a new list).
    explicit frmSelectTask(QWidget* parent = nullptr);

    // Opens the editor modally on gsEditTaskListFile (the chooser's Add and Change).
    static void Edit(QWidget* parent = nullptr);
    // The store paths dialog of "&Edit Path": edits rk_Stores_Path::goStorePath and
    // returns False when cancelled. Unset, "&Edit Path" is not offered.
    static void SetPathEditor(std::function<bool(QWidget* parent)> editor);

    pellTaskListEditor::TaskListEditor& editor() { return ed_; }

    // The controls, for the program's own tests.
    QTabBar* tabs() const { return tabs_; }
    QTreeWidget* tree() const { return tree_; }
    QLineEdit* storeBox() const { return txtStore_; }
    QLineEdit* optionBox(int i) const { return txtOption_[i]; }
    QLabel* optionLabel(int i) const { return lblOption_[i]; }
    QCheckBox* flag(int n) const { return chkFlag_[n]; }
    QLineEdit* descriptionBox() const { return lblDesc_; }
    QTableWidget* grid() const { return grid_; }
    QPushButton* editButton(int i) const { return cmdEdit_[i]; }
    QPushButton* okCancelButton(int i) const { return cmdOkCancel_[i]; }

    // The commands behind the buttons.
    void command(int index);  // cmdEdit(0..5)
    void save();              // F10 Save
    void reject() override;   // Esc  Cancel

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void build();
    bool windowKey(QKeyEvent* e);
    void refresh();
    void refreshGrid();
    void showCurrentRow();
    void fitTaskColumn();

    pellTaskListEditor::TaskListEditor ed_;
    QTabBar* tabs_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QLabel* lblOption_[2] = {};
    QLineEdit* txtStore_ = nullptr;
    QLineEdit* txtOption_[2] = {};
    QCheckBox* chkFlag_[13] = {};
    QLineEdit* lblDesc_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QPushButton* cmdEdit_[6] = {};
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdOkCancel_[2] = {};
    bool closing_ = false;
};
