#pragma once
// The start-up of zolPell and every road out of it: the command line, the refusal of a
// second running copy, the database open with the hub decision, the run parameters, the
// unattended loops ("U" and "UA"), the restart question after such a loop was cancelled,
// the shutdown, and the start-up trace file pellErr.txt in the program folder.
//
// Start-up is logic: what it needs of windows (splash, login dialog, main window, wait
// window) comes through hooks that the program installs; the unattended modes install
// none and run with no display. The program ends through EndProgram, which records the
// exit status and ends the event loop; the loops and waits watch ProgramEnding().
#include <QString>
#include <functional>

class pellAutoPoll;

namespace pellMain {

extern QString gsMultiStoreSetting;  // the site role of the site-settings file (" " when missing)
extern QString gsHubStoreNumber;     // the hub's store number; empty when no row is flagged
extern QString gsLoginUserId;        // the user named by /TVSC= (also the login object's UserID)

inline const QString kTraceFile = QStringLiteral("pellErr.txt");
// The program's name in its single-copy lock (zolDataPath_Ops::gfs_StationLockFile).
inline const QString kProgramName = QStringLiteral("zolPell");
inline const QString kAlreadyRunning = QStringLiteral("Pell is already running");

// Exit statuses besides pellPollRun::ExitStatus (0 all done, 1 a task failed, 2 stopped):
// 3 start-up could not open its site (no usable data folder or program folder, the
// database not found or not opened, the login refused); 4 another copy is running;
// 5 the system asked the run to stop (SIGTERM, SIGINT, SIGHUP) and it did.
enum ExitCode { kExitStartupFailed = 3, kExitAlreadyRunning = 4, kExitStoppedBySignal = 5 };

struct Hooks {
    // The interactive login (zolUserLogin_Ops::gfb_UserLogin); True after a good login.
    // Unset: no login is installed, which is logged, and start-up goes on without one.
    std::function<bool()> login;
    std::function<void()> showSplash;
    std::function<void()> unloadSplash;
    // Shows the main window modeless (interactive modes).
    std::function<void()> showMainWindow;
    // Shows the main window modally and returns when it closes; unset in the unattended
    // modes, whose loops then run the automatic run themselves.
    std::function<void()> showMainWindowModal;
    std::function<bool()> mainWindowVisible;
    // Shows a wait modally (frmAutoPoll) and returns when it ends; unset: it runs unseen.
    std::function<void(pellAutoPoll&)> showWait;
    // Closes every window.
    std::function<void()> unloadForms;
};
void SetHooks(Hooks hooks);

// True when the command line names an unattended mode (exactly "U" or "UA"), so the
// program starts with no display.
bool IsUnattendedCommandLine(const QString& commandLine);
// Where an unattended run's boxes go (its prompter's sink, "title: text -> answer"): the
// log of the data folder under the running task's code (PELLPOLL before any task); while
// that log cannot be written, standard error, and the log of the folder the run goes on
// with (pellLog::WriteLogOrStandardError).
void UnattendedPromptLine(const QString& line);

// The start-up. Returns -1 when the main window is shown and the event loop must run;
// otherwise the program has ended and this is its exit status.
int Main();

bool ParseCommandLine();
// The user /TVSC= names, in place of the login: True when that user is a user of this
// store and not locked (the login audit records the entry); otherwise the refusal is
// logged and shown, and start-up ends.
bool AcceptNamedUser();
bool OpenDatabase();
void ReadMultiStoreSetting();
void InitRunParameters();
QString AdjustRunMode(const QString& mode);
void ConfirmRestartAfterCancel();
// Closes the tables and the windows and ends the program with the run's exit status.
void ShutDown();
int GetManualPriors();

void RunUninterruptedManual();
void RunUninterruptedAuto();

// Ends the program: records the status (the first one given holds), releases the
// single-copy lock and ends the event loop.
void EndProgram(int status);
bool ProgramEnding();
// Runs the program's event loop (after Main returned -1) until the program ends;
// returns the exit status.
int RunEventLoop();
int ExitStatus();

// The single-copy lock of this station (its data folder and station number), in the
// program folder. False when it is not taken: `failure`
// (when given) is then empty when another live copy holds it, else says what failed
// (a missing or read-only program folder).
bool AcquireSingleInstance(QString* failure = nullptr);
void ReleaseSingleInstance();
// Puts right what a killed run of this site left (rk_WorkFiles::FinishLeftWork on the data
// folder, said in the log when anything was found) and starts this run's journal of work.
void FinishLeftWork();

// A line of the start-up trace (written only while start-up holds the file open).
void Trace(const QString& line);
// A line appended to pellErr.txt (opened for appending and closed again).
void AppendTrace(const QString& line);

// Tests: forgets every state of the module (hooks, flags, lock).
void reset();

}  // namespace pellMain
