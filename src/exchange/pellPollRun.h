#pragma once
// The main loop of the exchange engine: a task list run once (RunTaskList), the
// automatic run on this store's polling interval (RunAutoPoll) and the Manual button's
// run (RunManualPoll), with the minute timer that paces the automatic run. The runners
// are logic: they report through pellDisplay and reach the main window, when there is
// one, through pellMainWindow, so the unattended modes run them with no window at all.
#include <QString>
#include <functional>

// What the runners need of the main window (frmMain implements it).
class pellMainWindow {
public:
    virtual ~pellMainWindow() = default;
    // Idle: Auto, Manual, Exit, Log and Settings enabled and Stop hidden; busy: the opposite.
    virtual void SetPollingButtons(bool idle) = 0;
    // lblTaskList: the current task-list name.
    virtual void SetTaskListName(const QString& name) = 0;
    virtual void HideWindow() = 0;
    virtual void ShowWindow() = 0;
    // The Exit button (cmdQuit) pressed by the program.
    virtual void PressQuit() = 0;
};

namespace pellPollRun {

// The main window in use (nullptr: none). Not owned.
void install(pellMainWindow* window);
pellMainWindow* window();

// The task-list chooser (frmHotTasks): taskType 0 automatic, 1 manual.
struct TaskListChoice {
    bool canceled = true;
    QString TaskList;  // chosen names joined by ";"
    QString Store;     // the polling store chosen for a manual run
};
using TaskListChooser = std::function<TaskListChoice(int taskType)>;
// Installs the chooser; unset, Auto and Manual say in the log that none is installed.
void SetTaskListChooser(TaskListChooser chooser);
bool HasTaskListChooser();
TaskListChoice ChooseTaskList(int taskType);

// The closing line of a list run.
enum class Outcome { Completed, Failed, Canceled };

// Runs the loaded list (gsTaskListFile) once: three start lines in the log (category
// PELLPOLL), each task through the dispatcher with a one-second pause after it, then the
// closing line ("Tasks Completed" only when the run decision held and every task that ran
// succeeded; "User Canceled" after a Stop; else "One or More Tasks Failed") and "End " +
// the mode's name. A list that could not be loaded is logged and counts as failed for
// the exit status. Returns the outcome.
Outcome RunTaskList();
// The automatic run: the lists due now, then a wait of this store's interval, repeated
// until a Stop or an interval of 0; then a store site (and wherever AutoEnd is "Y") ends
// the program (pellMain::EndProgram with ExitStatus()).
void RunAutoPoll();
// The Manual button: the chooser picks a list (and a store), which runs once.
void RunManualPoll();

// The Auto (0) and Manual (1) buttons: this site's Stores row must exist ("No Store Has
// Been Setup to Poll" otherwise). Auto does nothing while task-list names are set in the
// run parameters; else the chooser's lists become them and the automatic run starts.
void PollButton(int index);

// Loads gsTaskListFile; on success shows its name, description and "Ready".
bool ShowTaskList();
// Deletes the "*.SND" work lists of the program folder that are this run's own or carry no
// owner; another run's stay. One that cannot be deleted is skipped.
void DeleteSendFiles();
// The interval in minutes of a Stores row's Duration: digits read as a number when it
// holds an upper-case "M", that number times 60 when it holds an upper-case "H", else 0.
int IntervalMinutes(const QString& duration);

// The minute timer of the automatic run.
void gp_AutoRun_Timer_start(int minutes);
void gp_AutoRun_Timer_stop();
int MinuteCount();

// 0 when every list run of this program run completed; 1 when one failed (or could not
// be loaded), or the log refused a line (pellLog::LinesLost); 5 when the system asked the
// run to stop (StopAsked); 2 when one was stopped by the user.
int ExitStatus();

// The system asked the run to stop (`signal`, rk_StopSignals): the cancel flag is raised,
// so the list run under way ends as a Stop ends it (its current file whole or not at all),
// its closing line "Stopped by SIGTERM" (or the signal's name), and the program then ends;
// no list run starts after it.
void StopAsked(int signal);
// The signal of StopAsked; 0 when none.
int StopSignal();
// True while a list run is under way.
bool ListRunning();

// Tests: the pause after each task (1000 ms) and the length of a timer minute.
void SetTaskPauseForTests(int ms);
void SetMinuteForTests(int ms);
void reset();

}  // namespace pellPollRun
