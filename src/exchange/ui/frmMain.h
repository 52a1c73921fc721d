#pragma once
// The main window of zolPell: the status bar (header, site, result line, task number,
// clock), the running task's parameters, the activity list, the current task list, the
// transfer progress bar, and the Auto, Manual, Stop, Log, Settings, Help and Exit
// buttons. It is the display of the status layer (pellDisplay) and the window of the
// runners (pellMainWindow); the runs themselves are pellPollRun's.
#include "exchange/pellDisplay.h"
#include "exchange/pellPollRun.h"

#include <QMainWindow>
#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

class frmMain : public QMainWindow, public pellDisplay, public pellMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The windows of other parts of the program, installed by the program: the log viewer
    // (frmView_Log) and the store definitions editor (frmStoreDefine). A button whose
    // window is not installed stays disabled.
    static void SetLogViewer(std::function<void(QWidget* parent)> viewer);
    static void SetStoreEditor(std::function<void(QWidget* parent)> editor);

    // pellDisplay
    bool showsWindow() const override { return isVisible(); }
    void setStatus(int index, const QString& text) override;
    void setProcess(const QString& text) override;
    void setTaskParameters(const QString& text) override;
    void addActivity(const QString& line) override;
    void clearActivity() override;
    int activityCount() const override;
    void setProgress(int percent) override;
    void hideProgress() override;

    // pellMainWindow
    void SetPollingButtons(bool idle) override;
    void SetTaskListName(const QString& name) override;
    void HideWindow() override { hide(); }
    void ShowWindow() override { show(); }
    void PressQuit() override { cmdQuit_Click(); }

    // The controls, for the program's own tests.
    QPushButton* button(const QString& name) const;
    QString statusText(int index) const;
    QString processText() const;
    QString taskParametersText() const;
    QString taskListText() const;
    QStringList activityLines() const;

    // The buttons' actions.
    void cmdPoll_Click(int index);
    void cmdCancel_Click();
    void cmdQuit_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void build();
    void load();
    void mnuDataPath_Click();
    void updateClock();

    QLabel* lblStatus_[3] = {};
    QLabel* lblProcess_ = nullptr;
    QLabel* lblClock_ = nullptr;
    QLabel* lblTaskParameters_ = nullptr;
    QLabel* lblTaskList_ = nullptr;
    QListWidget* lstActivity_ = nullptr;
    QProgressBar* pbFileTransfer_ = nullptr;
    QPushButton* cmdPoll_[2] = {};
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdQuit_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdView_ = nullptr;
    QPushButton* cmdSettings_ = nullptr;
    QTimer* clockTimer_ = nullptr;
    bool firstActivation_ = true;
    bool closingByProgram_ = false;
    pellDisplay* previousDisplay_ = nullptr;
};
