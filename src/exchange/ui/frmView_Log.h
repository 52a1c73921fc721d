#pragma once
// The log viewer ("View Pell Log"): PELLLOG.ZOL as a table of date, time and event, by
// default only one day's lines; the day can be stepped back and forth, the table
// reloaded with View and printed through the print preview. The loading is
// pellLog::LoadLogGrid's; the window never writes the log.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;

class frmView_Log : public QDialog {
    Q_OBJECT
public:
    // Opens on today's lines.
    explicit frmView_Log(QWidget* parent = nullptr);

    // Opens the viewer modally (the main window's "Pell &Log").
    static void ShowViewer(QWidget* parent = nullptr);

    // ShowLog: reloads the table with the window's controls held meanwhile.
    void ShowLog();
    // The date box moved by `days` (the scroll bar's arrows); nothing reloads.
    void StepDate(int days);
    void Print();
    bool busy() const { return busy_; }
    bool hasRows() const { return hasRows_; }

    // The controls, for the program's own tests.
    QLineEdit* dateBox() const { return txtDate_; }
    QCheckBox* applyFilter() const { return chkApplyFilter_; }
    QTableWidget* grid() const { return grid_; }
    QPushButton* viewButton() const { return cmdView_; }
    QPushButton* printButton() const { return cmdPrint_; }
    QPushButton* exitButton() const { return cmdExit_; }
    QWidget* filterBar() const { return filterBar_; }
    // The first data row shown at the top of the table (0-based), -1 when none.
    int topRow() const;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void build();
    void EnableButtons(bool enabled);
    bool windowKey(QKeyEvent* e);

    QWidget* filterBar_ = nullptr;
    QLineEdit* txtDate_ = nullptr;
    QToolButton* stepButtons_[2] = {};
    QCheckBox* chkApplyFilter_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QProgressBar* pbarLog_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdPrint_ = nullptr;
    QPushButton* cmdView_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
    bool busy_ = false;
    bool hasRows_ = false;
    int wantedTopRow_ = -1;
};
