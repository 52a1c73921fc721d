/*
 * Runs task lists through the dispatcher, once or repeatedly, and turns the results into a closing
 * line and an exit status. ShowTaskList loads the list named in the shared globals and records
 * whether that worked; RunTaskList reads that record, so it is called second. The automatic run
 * loops over its lists with a timed wait between passes, while the manual run does one list. Stops
 * travel through a shared cancel flag, which the runners test between tasks, between lists and
 * during the wait. The failure and cancel flags outlive a single list, so the exit status covers
 * the whole program run.
 */
#include "exchange/pellPollRun.h"

#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
#include "common/rk_Messages.h"
#include "common/rk_Prompt.h"
#include "common/rk_StopSignals.h"
#include "common/zolError.h"
#include "exchange/pellAutoPoll.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMain.h"
#include "exchange/pellMessage.h"
#include "exchange/pellPolling_Status_ops.h"
#include "exchange/pellStores.h"
#include "exchange/pellTask.h"
#include "exchange/pellTaskList.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

namespace pellPollRun {

namespace {

const QString kPoll = QStringLiteral("PELLPOLL");

pellMainWindow* gWindow = nullptr;
TaskListChooser gChooser;
int gTaskPauseMs = 1000;
int gMinuteMs = 60000;
// Timer ticks since the last start or stop of the timer; the automatic run's wait compares it with
// the interval.
int gMinutes = 0;
QTimer* gTimer = nullptr;
// Result of the last ShowTaskList. It starts true, so a list run that no load came before is not
// reported as unloaded.
bool gListLoaded = true;
// Once set, this and the cancel flag below stay set until reset(), so a later good list does not
// hide an earlier failure.
bool gAnyFailed = false;
bool gAnyCanceled = false;
// The first signal received, 0 for none. No list run clears it, which is why a later run finds it
// and does no task.
int gStopSignal = 0;
bool gListRunning = false;

// With no display installed the text is dropped, which lets the runners work without a screen.
void setStatus(int index, const QString& text) {
    if (pellDisplay* d = pellDisplay::current()) d->setStatus(index, text);
}
void setProcess(const QString& text) {
    if (pellDisplay* d = pellDisplay::current()) d->setProcess(text);
}

// Made on first use and then reused, so the tick is connected once and a minute is not counted
// twice.
QTimer& minuteTimer() {
    if (!gTimer) {
        gTimer = new QTimer(QCoreApplication::instance());
        QObject::connect(gTimer, &QTimer::timeout, [] { ++gMinutes; });
    }
    return *gTimer;
}

bool isUnattendedMode() {
    const QString& m = pellGlobal::goPoll_Parameter.Mode;
    return m == QLatin1String("U") || m == QLatin1String("UA");
}

}  // namespace

void install(pellMainWindow* w) { gWindow = w; }
pellMainWindow* window() { return gWindow; }

void SetTaskListChooser(TaskListChooser chooser) { gChooser = std::move(chooser); }
bool HasTaskListChooser() { return static_cast<bool>(gChooser); }
// Without a chooser the default choice comes back, and its canceled member is true, so callers
// leave without running a list.
TaskListChoice ChooseTaskList(int taskType) {
    if (!gChooser) {
        pellLog::WriteLog(kPoll, QStringLiteral("No task-list chooser is installed; no list was chosen"));
        return {};
    }
    return gChooser(taskType);
}

// "15M" gives 15 and "2H" gives 120. M is tested first, so a text holding both letters is read as
// minutes. Lower-case letters match neither test and give 0, which ends the automatic run after
// one pass.
int IntervalMinutes(const QString& duration) {
    const QString d = duration.trimmed();
    if (d.isEmpty()) return 0;
    QString digits;
    for (QChar c : d)
        if (c.isDigit()) digits += c;
    const int n = digits.isEmpty() ? 0 : static_cast<int>(std::min(rk_Conv::ValOrZero(digits), 1e9));
    if (d.contains(QLatin1Char('M'))) return n;
    if (d.contains(QLatin1Char('H'))) return n * 60;
    return 0;
}

void DeleteSendFiles() {
    const QString folder = rk_Files::gfs_AddBackslash(rk_Files::gfs_ProgramFolder());
    // This run's own work lists, and plain ones an older version left; another station's,
    // whose run may be exporting now, are its own (a dead one's go with the start's sweep).
    const QString own = QLatin1Char('.') + rk_WorkFiles::OwnerTag() + QLatin1Char('.');
    for (const QString& name : rk_FileSearch::gfa_FindFiles(folder + QStringLiteral("*.SND")))
        if (!rk_WorkFiles::IsOwnListName(name) || name.contains(own)) QFile::remove(folder + name);
}

// The callers here ignore the result: RunTaskList picks it up from gListLoaded and logs the
// failure. On a failed load the window and status keep their earlier texts.
bool ShowTaskList() {
    gListLoaded = pellTaskList::LoadTaskList();
    if (!gListLoaded) return false;
    if (gWindow) gWindow->SetTaskListName(pellGlobal::gsTaskListFile);
    const QString description = pellTaskList::TaskListDescription();
    setStatus(0, description.isEmpty() ? pellGlobal::gsTaskListFile : description);
    setStatus(2, QStringLiteral("Ready"));
    return true;
}

// Works in stages: log the start, decide whether the list may run, run its tasks, choose the
// closing line, then record the outcome and release the window. A refusal clears `running` instead
// of returning, so the closing lines and the button reset still happen.
Outcome RunTaskList() {
    using namespace pellGlobal;
    if (gWindow) gWindow->SetPollingButtons(false);
    pellLog::PurgeLog(false);
    pellLog::WriteLog(kPoll, QStringLiteral("Pell for Windows"));
    pellLog::WriteLog(kPoll, QStringLiteral("<-- Begin ") + goPoll_Parameter.Site + QStringLiteral(" Polling Tasks At Station #") +
                                 goDataPath().Station() + QStringLiteral(" -->"));
    pellLog::WriteLog(kPoll, QStringLiteral("Task List: ") + gsTaskListFile);
    const bool loaded = gListLoaded;
    if (!loaded) {
        const QString why = pellTaskList::LoadFailure();
        pellLog::WriteLog(kPoll, QStringLiteral("Unable To Load Task List [") + gsTaskListFile + QStringLiteral("]") +
                                     (why.isEmpty() ? QString() : QStringLiteral(" - ") + why));
    }

    bool running = true;
    gListRunning = true;
    // Asked to stop before the list began: no task of it runs.
    if (gStopSignal != 0) {
        // Raising the flag makes the outcome below Canceled; with `running` false alone it would
        // be Failed.
        gbCancel = true;
        running = false;
    }
    // The manual store of the command line (/MANUAL=) is a store text from outside: one
    // that is no store number runs nothing, rather than every store or a file pattern.
    const QString manual = goPoll_Parameter.Manual;
    if (!manual.trimmed().isEmpty() && pellMessage::StoreNumberOf(manual).isEmpty()) {
        pellMessage::ShowInvalidStore(manual, kPoll);
        running = false;
    }
    // A folder a line's blank cut would be another folder: nothing of the list runs.
    for (int i = 1; running && i <= giTaskCount; ++i) {
        if (const QString why = pellTaskList::CutNameOfLine(i); !why.isEmpty()) {
            pellLog::WriteLog(kPoll, QStringLiteral("Task ") + QString::number(i) + QStringLiteral(" [") +
                                         pellTaskList::TaskCode(i) + QStringLiteral("] Not Run: ") + why);
            running = false;
        }
    }
    // The hub needs its store list before any task. The send files are deleted once that list is
    // ready, so a failed preparation leaves them in place.
    if (running && goPoll_Parameter.Site == QLatin1String("HUB")) {
        try {
            running = pellStores::PrepareStoreList();
        } catch (const std::exception& e) {
            // The log says why the run did no task, rather than stopping at its list's name.
            pellLog::WriteLog(kPoll, QStringLiteral("Store List Not Prepared: ") + QString::fromLocal8Bit(e.what()));
            running = false;
        }
        if (running) DeleteSendFiles();
    }
    // A run refused above starts out as failed, since no task will follow to report it.
    bool anyFailed = !running;
    bool canceled = false;
    if (running) {
        // The count is taken once, so a task that changes the global count does not alter how far
        // this loop goes.
        const int count = giTaskCount;
        for (int i = 1; i <= count; ++i) {
            giTaskIndex = i;
            gsTaskCode = pellTaskList::TaskCode(i);
            // Cleared before the read, which may throw: otherwise the failed task would be left
            // with the previous task's parameters.
            gsTaskParameters.clear();
            bool ok = false;
            try {
                // A line too long to read fails its own task; the list goes on.
                gsTaskParameters = pellTaskList::TaskParameters(i);
                pellTask::ShowTaskParameters();
                pellDisplay::yieldOnce();
                setStatus(0, pellTaskList::TaskListDescription());
                setStatus(2, QStringLiteral("Task ") + QString::number(i));
                setProcess(QString());
                ok = pellTask::DispatchTask(gsTaskCode);
            } catch (const std::exception& e) {
                pellLog::ShowActivity(QStringLiteral("Task [") + gsTaskCode + QStringLiteral("] Failed: ") +
                                          QString::fromLocal8Bit(e.what()),
                                      true);
                ok = false;
            }
            // One failure marks the list but does not end it; the remaining tasks still run.
            if (!ok) anyFailed = true;
            pellDisplay::servedPause(gTaskPauseMs);
            pellMessage::ClearResultLine();
            pellDisplay::yieldOnce();
            // Tested after the task and its pause, so a stop during either is seen before the next
            // task starts.
            if (gbCancel) {
                canceled = true;
                break;
            }
            // Leaves `canceled` false: a program end without a stop closes the list by how its
            // tasks went so far.
            if (pellMain::ProgramEnding()) break;
        }
    }

    giTaskIndex = 0;
    // The last task's lines stay in the activity list, followed by the closing line: a
    // person who ran the list by hand reads there how it went.
    pellMessage::ShowTaskHeader(rk_Messages::gfs_ProductName(), goPoll_Parameter.Site);

    Outcome outcome = Outcome::Completed;
    QString closing = QStringLiteral("Tasks Completed");
    // The order decides which line wins. A stop comes before a failed load, and a failed load
    // before failed tasks, so a list with one failed task that is then stopped closes as canceled.
    if (canceled || (!running && gbCancel)) {
        outcome = Outcome::Canceled;
        closing = gStopSignal != 0 ? QStringLiteral("Stopped by ") + rk_StopSignals::Name(gStopSignal)
                                   : QStringLiteral("User Canceled");
    } else if (!loaded) {
        // Nothing of the list ran: the closing line says so rather than that it completed.
        outcome = Outcome::Failed;
        closing = QStringLiteral("Task List Not Loaded - No Tasks Run");
    } else if (anyFailed) {
        outcome = Outcome::Failed;
        closing = QStringLiteral("One or More Tasks Failed");
    }
    setProcess(closing);
    pellLog::AddActivityLine(closing);
    pellLog::WriteLog(kPoll, closing);
    pellLog::WriteLog(kPoll, QStringLiteral("End ") + RunModeName());

    setStatus(1, goPoll_Parameter.Site);
    setStatus(2, QStringLiteral("Ready"));
    if (pellDisplay* d = pellDisplay::current()) d->setTaskParameters(QString());

    // The test of `loaded` matters when a list that did not load was also canceled: its outcome is
    // Canceled, yet the exit status must still show the failure.
    if (outcome == Outcome::Failed || !loaded) gAnyFailed = true;
    if (outcome == Outcome::Canceled) gAnyCanceled = true;

    // The flag is lowered once the closing line is chosen, because that choice reads it. In modes
    // U and UA a stop also presses Exit, if there is a window.
    if (gbCancel) {
        ClearCancel();
        if (isUnattendedMode() && gWindow) gWindow->PressQuit();
    }
    if (gWindow) gWindow->SetPollingButtons(true);
    gListRunning = false;
    // A run the system stopped goes no further: no other list, no wait for the next one.
    if (gStopSignal != 0 && !pellMain::ProgramEnding()) pellMain::EndProgram(ExitStatus());
    return outcome;
}

// The argument serves the displayed start time only; the timer keeps ticking until stopped, and
// the caller compares the count with the interval.
void gp_AutoRun_Timer_start(int minutes) {
    gMinutes = 0;
    minuteTimer().start(gMinuteMs);
    const QDateTime next = rk_DateTime::gfd_Now().addSecs(qint64(minutes) * 60);
    setProcess(QStringLiteral("Auto Scheduler will start again at ") + rk_Conv::DateText(rk_Conv::DateTimeToOle(next)));
}

// Also raises the cancel flag, which ends both the wait and the loop of RunAutoPoll.
void gp_AutoRun_Timer_stop() {
    if (gTimer) gTimer->stop();
    gMinutes = 0;
    pellGlobal::gbCancel = true;
}

int MinuteCount() { return gMinutes; }

// Each pass asks again for the list names, runs those lists in turn and then waits. The interval
// is read once before the loop, so a change to the store's row takes effect at the next call.
void RunAutoPoll() {
    using namespace pellGlobal;
    QString lastStore;
    const bool read = pellPolling_Status_ops::LoadStorePolling(QString(), goPoll_Parameter.Store, lastStore);
    // A row that could not be read counts as interval 0: the lists run once and there is no wait.
    const int interval = read ? IntervalMinutes(zolDBRK_Store::gStoreRec.Duration) : 0;
    do {
        goPoll_Parameter.Manual.clear();
        const QString names = TaskFileForRun();
        QStringList lists = names.split(QLatin1Char(';'));
        // With no names there is still one round, whose blank name becomes the site's default list
        // below.
        if (names.isEmpty()) lists = QStringList{QString()};
        for (const QString& name : lists) {
            gsTaskListFile = name.trimmed();
            if (gsTaskListFile.isEmpty()) {
                if (goPoll_Parameter.Site == QLatin1String("HUB")) gsTaskListFile = QStringLiteral("AUTOHUB.TSK");
                else if (goPoll_Parameter.Site == QLatin1String("STORE")) gsTaskListFile = QStringLiteral("AUTOSTR.TSK");
            }
            DeleteSendFiles();
            ShowTaskList();
            RunTaskList();
            if (gbCancel || pellMain::ProgramEnding()) break;
        }
        // A program already ending returns here, past the shutdown at the bottom.
        if (pellMain::ProgramEnding()) return;
        if (interval <= 0) break;
        gp_AutoRun_Timer_start(interval);
        // The timer's minutes pace the wait; a minute over the interval ends it regardless.
        QElapsedTimer guard;
        guard.start();
        // An interval of 30 gives 31 minutes, or 1,860,000 ms at the normal minute length. The
        // 64-bit product keeps long intervals from overflowing.
        const qint64 limit = qint64(interval + 1) * gMinuteMs;
        // Sleeps until an event arrives, so the wait does not spin. The timer's ticks are such
        // events and bring the loop back to its tests.
        while (gMinutes < interval && !gbCancel && !pellMain::ProgramEnding() && guard.elapsed() < limit)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (pellMain::ProgramEnding()) return;
    } while (!gbCancel);

    // A store site ends after its automatic run whatever AutoEnd held before.
    if (goPoll_Parameter.Site == QLatin1String("STORE")) goPoll_Parameter.AutoEnd = QStringLiteral("Y");
    if (goPoll_Parameter.AutoEnd == QLatin1String("Y")) {
        pellAutoPoll::gbEnd = true;
        goPoll_Parameter.Mode = QStringLiteral("E");
        pellMain::ShutDown();
    }
}

// The window is hidden while the chooser is open and shown again before the cancel test, so
// backing out does not leave it hidden.
void RunManualPoll() {
    using namespace pellGlobal;
    pellAutoPoll::ReadOwnStoreRow();
    if (gWindow) gWindow->HideWindow();
    const TaskListChoice choice = ChooseTaskList(1);
    if (gWindow) gWindow->ShowWindow();
    if (choice.canceled) return;
    DeleteSendFiles();
    // A choice without a positive number becomes blank, which RunTaskList takes as no manual store
    // and does not check.
    goPoll_Parameter.Manual = rk_Conv::ValOrZero(choice.Store) > 0 ? choice.Store : QString();
    gsTaskListFile = choice.TaskList;
    ShowTaskList();
    RunTaskList();
    pellDisplay::yieldOnce();
}

void PollButton(int index) {
    using namespace pellGlobal;
    if (!pellAutoPoll::ReadOwnStoreRow()) {
        rk_Prompt::show(QStringLiteral("No Store Has Been Setup to Poll\rPlease ADD Store to Polling Schedule."),
                        QStringLiteral("Stores File"), rk_Prompt::Icon::None, rk_Prompt::Buttons::OK);
        return;
    }
    if (index == 0) {
        if (!goPoll_Parameter.TaskFile.isEmpty()) return;
        const TaskListChoice choice = ChooseTaskList(0);
        if (choice.canceled) return;
        // Kept in the run parameters after the run, so while the names stay set another press of
        // Auto returns at the test above.
        goPoll_Parameter.TaskFile = choice.TaskList;
        RunAutoPoll();
    } else if (index == 1) {
        RunManualPoll();
    }
}

// A run whose log refused lines has not left the record it was asked for.
int ExitStatus() {
    if (gAnyFailed || pellLog::LinesLost() > 0) return 1;
    if (gStopSignal != 0) return pellMain::kExitStoppedBySignal;
    return gAnyCanceled ? 2 : 0;
}

void StopAsked(int signal) {
    // A second signal does not replace the first, so the closing line names the one that began the
    // stop.
    if (gStopSignal == 0) gStopSignal = signal;
    // As the Stop button: raised until the list run it ends.
    pellGlobal::RequestStop();
}

int StopSignal() { return gStopSignal; }

bool ListRunning() { return gListRunning; }

void SetTaskPauseForTests(int ms) { gTaskPauseMs = ms; }
// Zero or less restores the normal minute, since the timer and the wait's limit both need a
// positive length.
void SetMinuteForTests(int ms) { gMinuteMs = ms > 0 ? ms : 60000; }

void reset() {
    gWindow = nullptr;
    gChooser = {};
    gTaskPauseMs = 1000;
    gMinuteMs = 60000;
    gMinutes = 0;
    // The timer is stopped but kept, along with its connection, for the next start.
    if (gTimer) gTimer->stop();
    gListLoaded = true;
    gAnyFailed = false;
    gAnyCanceled = false;
    gStopSignal = 0;
    gListRunning = false;
}

}  // namespace pellPollRun
