#pragma once
// The task-list chooser: for automatic polling the user marks ("A") the lists to run on
// every polling turn, which are kept in ZOL.INI (AutoTask); for a manual run the user
// picks one list and, on the hub, the store to poll. The choice is handed back through
// pellHotTasks (TaskType, Canceled, TaskList, Store); the rules live there.
#include "exchange/pellPollRun.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QPushButton;
class QTableWidget;

class frmHotTasks : public QDialog {
    Q_OBJECT
public:
    // Opens for pellHotTasks::TaskType (set by the caller): 0 automatic, 1 manual.
    explicit frmHotTasks(QWidget* parent = nullptr);

    // Sets TaskType, shows the chooser modally and returns its choice.
    static pellPollRun::TaskListChoice Choose(int taskType, QWidget* parent = nullptr);
    // Installs Choose as the main loop's task-list chooser.
    static void gp_InstallChooser();
    // The task-list editor (frmSelectTask), opened modally by Add and Change with
    // pellTaskList::gsEditTaskListFile set. Unset: Add and Change are not offered.
    static void SetEditor(std::function<void()> editor);

    // The grid's rows as shown (row 0 the header): mark and list name of data row i.
    int listCount() const;
    QString markAt(int dataRow) const;
    QString nameAt(int dataRow) const;

    void clickCell(int row, int col);  // a click in the grid
    void poll();                       // F10 Poll
    void deleteCurrent();              // Delete

    QTableWidget* grid() const { return grid_; }
    QComboBox* stores() const { return cboStores_; }
    QPushButton* editButton(int i) const { return cmdEdit_[i]; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void setUpGrid();
    void listTaskLists();
    void markSavedLists();
    void edit(int index);
    // The window's own keys (F10, F1, Esc and the letters A, C, D); True when one acted.
    bool ownKey(const QKeyEvent* e);

    QTableWidget* grid_ = nullptr;
    QComboBox* cboStores_ = nullptr;
    QPushButton* cmdTask_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdEdit_[3] = {};
    QPushButton* cmdHelp_ = nullptr;
};
