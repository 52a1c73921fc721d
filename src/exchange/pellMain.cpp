#include "exchange/pellMain.h"

#include "common/clsINI_Services.h"
#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "common/rk_Shell.h"
#include "common/rk_SingleInstance.h"
#include "common/rk_StopSignals.h"
#include "common/rk_WorkFiles.h"
#include "common/zolError.h"
#include "exchange/pellAutoPoll.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellPell_Ops.h"
#include "exchange/pellPollRun.h"
#include "exchange/pellTaskList.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "station/clsUserLogin.h"
#include "station/zolDataPath_Ops.h"
#include "station/zolUserLogin_Ops.h"
#include "station/zolSiteSettings.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "transport/TcpPollSession.h"
#include "transport/rk_Stores_Path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

namespace pellMain {

QString gsMultiStoreSetting = QStringLiteral(" ");
QString gsHubStoreNumber;
QString gsLoginUserId;

namespace {

const QString kPoll = QStringLiteral("PELLPOLL");

Hooks gHooks;
bool gEnding = false;
int gStatus = 0;
bool gLoopRunning = false;
rk_SingleInstance gLock;
std::unique_ptr<QFile> gTrace;

QString programFile(const QString& name) { return rk_Files::gfs_AddBackslash(rk_Files::gfs_ProgramFolder()) + name; }

bool isUnattended(const QString& mode) { return mode == QLatin1String("U") || mode == QLatin1String("UA"); }

QString option(const char* keyword) {
    try {
        return rk_Shell::gfs_OptionValue(rk_Shell::gfs_CommandLine(), QString::fromLatin1(keyword));
    } catch (const zolRuntimeError&) {
        return {};
    }
}

// A step of start-up that raises an unexpected error is skipped.
template <class F>
void step(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        if (!goDataPath().DataPath().trimmed().isEmpty())
            pellLog::WriteLog(kPoll, QStringLiteral("Start-up step skipped: ") + QString::fromLocal8Bit(e.what()));
    }
}

void openTrace() {
    gTrace = std::make_unique<QFile>(programFile(kTraceFile));
    if (!gTrace->open(QIODevice::WriteOnly | QIODevice::Truncate)) gTrace.reset();
}

void closeTrace() { gTrace.reset(); }

// The log when the data folder is known; else standard error, so an unattended start-up
// that ends early still says why.
void logIfPossible(const QString& text) { pellLog::WriteLogOrStandardError(kPoll, text); }

QString userId() { return goUserLogin().UserID(); }

void showWait(pellAutoPoll& wait) {
    if (gHooks.showWait) gHooks.showWait(wait);
    else wait.Run(nullptr);
}

bool mainWindowVisible() { return gHooks.mainWindowVisible && gHooks.mainWindowVisible(); }

// The automatic run of one pass of an unattended loop: the main window's first
// activation runs it when there is a window; with no display it runs here.
void runMainWindowPass() {
    if (gHooks.showMainWindowModal) {
        gHooks.showMainWindowModal();
        return;
    }
    // What the main window's load would set up.
    pellGlobal::gsTaskListPath = goDataPath().DataPath();
    pellGlobal::gbUnattended = isUnattended(pellGlobal::goPoll_Parameter.Mode);
    pellPollRun::RunAutoPoll();
}

}  // namespace

void SetHooks(Hooks hooks) { gHooks = std::move(hooks); }

bool IsUnattendedCommandLine(const QString& commandLine) {
    if (commandLine.trimmed().isEmpty()) return false;
    QString mode;
    try {
        mode = rk_Shell::gfs_OptionValue(commandLine, QStringLiteral("/MODE="));
    } catch (const zolRuntimeError&) {
        return false;
    }
    return isUnattended(mode);
}

void Trace(const QString& line) {
    if (!gTrace) return;
    gTrace->write(line.toLocal8Bit() + "\r\n");
    gTrace->flush();
}

void AppendTrace(const QString& line) {
    QFile f(programFile(kTraceFile));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write(line.toLocal8Bit() + "\r\n");
}

bool AcquireSingleInstance(QString* failure) {
    if (gLock.Acquire(zolDataPath_Ops::gfs_StationLockFile(kProgramName), failure)) return true;
    if (failure && !failure->isEmpty()) *failure = QStringLiteral("Pell cannot start: ") + *failure;
    return false;
}

void ReleaseSingleInstance() { gLock.Release(); }

void FinishLeftWork() {
    const QString data = goDataPath().DataPath();
    const rk_WorkFiles::Swept s = rk_WorkFiles::FinishLeftWork(data);
    rk_WorkFiles::SetJournalFolder(data);
    if (s.placementsFinished == 0 && s.removed == 0 && s.notRemoved.isEmpty()) return;
    QString text = QStringLiteral("Work left by an interrupted run: ") + QString::number(s.placementsFinished) +
                   QStringLiteral(" placement(s) finished, ") + QString::number(s.removed) +
                   QStringLiteral(" work file(s) removed");
    if (!s.notRemoved.isEmpty())
        text += QStringLiteral("; not removed: ") + s.notRemoved.join(QStringLiteral(", "));
    pellLog::WriteLog(kPoll, text);
}

void EndProgram(int status) {
    if (!gEnding) {
        gEnding = true;
        gStatus = status;
    }
    closeTrace();
    // A run that ends has finished or removed its own work.
    rk_WorkFiles::DropJournal();
    ReleaseSingleInstance();
    // Only the program's own event loop is told to end: before it runs, the road out of
    // start-up returns the status instead.
    if (gLoopRunning) QCoreApplication::exit(gStatus);
}

int RunEventLoop() {
    if (gEnding) return gStatus;
    gLoopRunning = true;
    const int status = QCoreApplication::exec();
    gLoopRunning = false;
    return gEnding ? gStatus : status;
}

bool ProgramEnding() { return gEnding; }

int ExitStatus() { return gEnding ? gStatus : pellPollRun::ExitStatus(); }

int GetManualPriors() {
    const QString v = rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("PRIORS"), QStringLiteral("MANUAL"),
                                              QStringLiteral("2"));
    try {
        const double d = rk_Conv::Val(v);
        return (d >= -32768 && d <= 32767) ? rk_Conv::CInt(d) : 2;
    } catch (const zolRuntimeError&) {
        return 2;
    }
}

bool ParseCommandLine() {
    auto& p = pellGlobal::goPoll_Parameter;
    p.Mode = option("/MODE=");
    if (isUnattended(p.Mode)) {
        if (gHooks.showSplash) gHooks.showSplash();
        QCoreApplication::processEvents();
        p.AutoEnd = QStringLiteral("Y");
        p.TaskFile = option("/TASKFILE=");
        p.WaitFile = option("/WAITFILE=");
        return true;
    }
    if (p.Mode == QLatin1String("P") || p.Mode == QLatin1String("H")) {
        goDataPath().setStation(option("/STATION="));
        goDataPath().setStationPath(option("/STATIONPATH="));
        goDataPath().setDataPath(option("/DATAPATH="));
        gsLoginUserId = option("/TVSC=");
        goUserLogin().setUserID(gsLoginUserId);
        p.AutoEnd = option("/AUTOEND=");
        p.Manual = option("/MANUAL=");
        return false;
    }
    p.TaskFile = option("/TASKFILE=");
    return true;
}

void ReadMultiStoreSetting() { gsMultiStoreSetting = zolSiteSettings::gfs_MultiStoreSetting(gsMultiStoreSetting); }

bool OpenDatabase() {
    auto& common = zolDBRK_Common::gCommonRec;
    // A database that cannot be opened or prepared ends the start with the engine's reason:
    // a site that goes on with half its tables may not even know it is the hub.
    try {
        if (!pellDBRK_Interface::OpenAllTables()) {
            logIfPossible(QStringLiteral("Database open failed: the database cannot be opened"));
            return false;
        }
        // The site's role is the settings' and the Common row's, whether or not this
        // station has its row.
        pellDBRK_Interface::ReadStationRecord();
        ReadMultiStoreSetting();
        common.MultiStore = common.MultiStore.toUpper();
        const QString multi = common.MultiStore;
        gbHubSite = gsMultiStoreSetting == QLatin1String("H") || common.StoreNumber == 0 || multi == QLatin1String("Y") ||
                    multi == QLatin1String("H");
    } catch (const zolRuntimeError& e) {
        logIfPossible(QStringLiteral("Database open failed: ") + e.description());
        return false;
    }
    bool result = false;
    for (int t : {pellDBRK_Interface::tblNotes, pellDBRK_Interface::tblSalesCodes, pellDBRK_Interface::tblTenderTypes,
                  pellDBRK_Interface::tblLoginSec}) {
        try {
            result = pellDBRK_Interface::OpenTableByNumber(t);
        } catch (const zolRuntimeError& e) {
            logIfPossible(QStringLiteral("Database open failed: ") + e.description());
            return false;
        }
    }
    return result;
}

QString AdjustRunMode(const QString& mode) {
    if (mode != QLatin1String("U")) return mode;
    auto& common = zolDBRK_Common::gCommonRec;
    common.MultiStore = common.MultiStore.toUpper();
    return common.MultiStore == QLatin1String("H") ? QStringLiteral("UA") : QStringLiteral("U");
}

void InitRunParameters() {
    auto& p = pellGlobal::goPoll_Parameter;
    auto& common = zolDBRK_Common::gCommonRec;
    if (common.MultiStore == QLatin1String(" ")) pellDBRK_Interface::ReadCommonRecord();
    p.Mode = AdjustRunMode(p.Mode);
    p.DataPath = goDataPath().DataPath();
    p.Station = goDataPath().Station();
    p.MaxStations = pellGlobal::StationCountSetting();
    p.Store = QString::number(common.StoreNumber);
    p.Site = gbHubSite ? QStringLiteral("HUB") : QStringLiteral("STORE");
    if (common.StoreNumber == 0) {
        p.Site = QStringLiteral("HUB");
        gbHubSite = true;
    }
}

void ShutDown() {
    closeTrace();
    QCoreApplication::processEvents();
    try {
        pellDBRK_Interface::CloseAllTables();
    } catch (const std::exception&) {
    }
    QCoreApplication::processEvents();
    const int status = pellPollRun::ExitStatus();
    if (!gEnding) {
        gEnding = true;
        gStatus = status;
    }
    if (gHooks.unloadForms) gHooks.unloadForms();
    QCoreApplication::processEvents();
    EndProgram(gStatus);
}

void ConfirmRestartAfterCancel() {
    auto& p = pellGlobal::goPoll_Parameter;
    const QString remembered = p.Mode;
    const QString title = pellGlobal::RunModeName() + QStringLiteral(" Canceled");
    pellLog::WriteLog(kPoll, title + QStringLiteral(" by ") + userId());
    const bool yes = rk_Prompt::show(QStringLiteral("Do you want to restart Pell in its ") +
                                         pellGlobal::RunModeName(QStringLiteral("B")) +
                                         QStringLiteral("\rusing the current Station and Data Path settings?"),
                                     title, rk_Prompt::Icon::Question, rk_Prompt::Buttons::YesNo, 1) == rk_Prompt::Answer::Yes;
    if (!yes) {
        ShutDown();
        return;
    }
    p.AutoEnd = QStringLiteral("N");
    p.Mode = QStringLiteral("B");
    pellLog::WriteLog(kPoll, QStringLiteral("Restarted In ") + pellGlobal::RunModeName() + QStringLiteral(" by ") + userId());
    if (!mainWindowVisible() && gHooks.showMainWindowModal) gHooks.showMainWindowModal();
    if (ProgramEnding()) return;
    p.Mode = remembered;
    pellLog::WriteLog(kPoll, QStringLiteral("Restarted In ") + pellGlobal::RunModeName(remembered) + QStringLiteral(" by ") +
                                 userId());
    if (remembered == QLatin1String("UA")) RunUninterruptedAuto();
    else RunUninterruptedManual();
}

void RunUninterruptedManual() {
    if (gHooks.unloadSplash) gHooks.unloadSplash();
    for (;;) {
        pellAutoPoll wait;
        wait.WaitMode = pellAutoPoll::CountDown;
        wait.Duration = 60;
        showWait(wait);
        QCoreApplication::processEvents();
        if (ProgramEnding()) return;
        if (wait.Canceled) break;
        runMainWindowPass();
        if (ProgramEnding()) return;
    }
    ConfirmRestartAfterCancel();
}

void RunUninterruptedAuto() {
    if (gHooks.unloadSplash) gHooks.unloadSplash();
    for (;;) {
        pellAutoPoll start;
        start.WaitMode = pellAutoPoll::WaitForStart;
        showWait(start);
        if (ProgramEnding()) return;
        if (start.Canceled) break;
        if (!mainWindowVisible()) runMainWindowPass();
        if (ProgramEnding()) return;
        if (pellGlobal::goPoll_Parameter.Mode == QLatin1String("E")) {
            EndProgram(pellPollRun::ExitStatus());
            return;
        }
        pellAutoPoll end;
        end.WaitMode = pellAutoPoll::WaitForEnd;
        showWait(end);
        if (ProgramEnding()) return;
        if (end.Canceled) break;
    }
    ConfirmRestartAfterCancel();
}

bool AcceptNamedUser() {
    auto& common = zolDBRK_Common::gCommonRec;
    if (common.MultiStore == QLatin1String(" ") || common.StoreNumber == 0)
        step([] { pellDBRK_Interface::ReadCommonRecord(); });
    const bool in = zolUserLogin_Ops::gfb_AcceptNamedUser(goUserLogin().UserID(),
                                                          [](const QString& why) { pellLog::WriteLog(kPoll, why); });
    gsLoginUserId = in ? goUserLogin().UserID() : QString();
    return in;
}

// The system asked the run to stop: a list run under way ends as a Stop ends it and then
// the program; a program that waits in its event loop with no list running ends at once.
void stopAskedBySystem(int signal) {
    const bool first = pellPollRun::StopSignal() == 0;
    pellPollRun::StopAsked(signal);
    // A list run says it in its closing line.
    if (gEnding || pellPollRun::ListRunning()) return;
    if (first) logIfPossible(QStringLiteral("Stopped by ") + rk_StopSignals::Name(signal));
    if (gLoopRunning) EndProgram(pellPollRun::ExitStatus());
}

int Main() {
    auto& p = pellGlobal::goPoll_Parameter;
    rk_StopSignals::Install(stopAskedBySystem);
    pellGlobal::RunHooks runHooks;
    runHooks.login = [] { return gHooks.login ? gHooks.login() : false; };
    runHooks.userId = [] { return userId(); };
    runHooks.inPollingWindow = [] { return pellPell_Ops::IsInStorePollingWindow(); };
    pellGlobal::SetRunHooks(runHooks);
    // A site whose database cannot be had (no server named, no database found) ends as
    // any start-up that cannot open its site does.
    ZolDBRK_MSDE::setEndProgram([] {
        EndProgram(kExitStartupFailed);
        return ExitStatus();
    });
    ZolDBRK_MSDE::setNoticeLog([](const QString& line) { logIfPossible(line); });

    // Steps 1-4: the data folder and station. The modes that read the command line's
    // folders have its data folder tested in place of the stored one, so the command line
    // wins over the settings file from the first check on.
    const QString mode = option("/MODE=");
    const bool readsFolders = isUnattended(mode) || mode == QLatin1String("P") || mode == QLatin1String("H");
    zolDataPath_Ops::gp_SetCommandLineDataPath(readsFolders ? option("/DATAPATH=") : QString());
    bool settled = false;
    step([&] { zolDataPath_Ops::gfb_DataPathStartup(4); });
    step([&] {
        const int stations = static_cast<int>(rk_Conv::Val(pellGlobal::StationCountSetting()));
        settled = zolDataPath_Ops::gfb_DataPathStartup(stations);
    });
    if (!settled) {
        logIfPossible(QStringLiteral("Start-up Ended: no usable data folder is set (") +
                      zolDataPath_Ops::gfs_DataFolderSettingsText() + QLatin1Char(')'));
        EndProgram(kExitStartupFailed);
        return ExitStatus();
    }

    // Steps 5-6: the command line, or the splash of batch mode.
    bool settleAgain = false;
    if (!rk_Shell::gfs_CommandLine().trimmed().isEmpty()) {
        settleAgain = ParseCommandLine();
    } else {
        if (gHooks.showSplash) gHooks.showSplash();
        QCoreApplication::processEvents();
        p.AutoEnd = QStringLiteral("N");
        p.Mode = QStringLiteral("B");
        settleAgain = true;
    }
    if (settleAgain) step([] { zolDataPath_Ops::gfb_DataPathStartup(0); });
    // A scheduled unattended run names its station and folders on its command line too.
    if (isUnattended(p.Mode)) {
        const QString station = option("/STATION="), stationPath = option("/STATIONPATH="), dataPath = option("/DATAPATH=");
        if (!station.isEmpty()) goDataPath().setStation(station);
        if (!stationPath.isEmpty()) goDataPath().setStationPath(stationPath);
        if (!dataPath.isEmpty()) goDataPath().setDataPath(dataPath);
    }
    pellGlobal::gbUnattended = isUnattended(p.Mode);

    // A site whose data folder cannot be written can keep neither its log nor its data:
    // it is not opened, whatever the database would say of it.
    if (const QString why = zolDataPath_Ops::gfs_DataFolderWriteRefusal(); !why.isEmpty()) {
        const QString text = QStringLiteral("Start-up Ended: ") + why.left(1).toLower() + why.mid(1);
        logIfPossible(text);
        if (!pellGlobal::gbUnattended) rk_Prompt::show(text, QString(), rk_Prompt::Icon::Critical);
        EndProgram(kExitStartupFailed);
        return ExitStatus();
    }

    // Step 7: one copy at a time.
    QString lockFailure;
    if (!AcquireSingleInstance(&lockFailure)) {
        // Only a live copy's lock means another copy; any other failure says what it is.
        const bool another = lockFailure.isEmpty();
        if (another && pellGlobal::gbUnattended) {
            // Nobody reads a box here: the night's log and the scheduler's mail say plainly
            // that this run did nothing.
            const QString text = QStringLiteral("The run did not start: another copy of zolPell runs at this station "
                                                "(data folder ") +
                                 QDir::toNativeSeparators(goDataPath().DataPath()) + QStringLiteral(", station ") +
                                 goDataPath().Station() + QStringLiteral("; an open zolPell window counts, even at its "
                                                                         "login box), holding the lock ") +
                                 QDir::toNativeSeparators(zolDataPath_Ops::gfs_StationLockFile(kProgramName));
            pellLog::WriteLogAndStandardError(kPoll, text);
        } else if (pellGlobal::gbUnattended) {
            // A lock that cannot be taken at all (a program folder that cannot be written)
            // is said with the system's reason, to the log and the scheduler alike.
            pellLog::WriteLogAndStandardError(kPoll, lockFailure);
        } else {
            rk_Prompt::show(another ? kAlreadyRunning : lockFailure, QString(),
                            another ? rk_Prompt::Icon::None : rk_Prompt::Icon::Critical, rk_Prompt::Buttons::OK);
        }
        EndProgram(another ? kExitAlreadyRunning : kExitStartupFailed);
        return ExitStatus();
    }
    // What a TCP session killed before its end held is placed or dropped before any task
    // looks at an import folder.
    TcpPollSession::FinishKilledSession(logIfPossible);

    // What a run of this site that was killed left is put right before any other work: a
    // placement under way is finished, its other work files go.
    FinishLeftWork();

    // Steps 8-9: the database and the login.
    bool result = OpenDatabase();
    if (result && !isUnattended(p.Mode) && !goUserLogin().UserID().trimmed().isEmpty()) {
        result = AcceptNamedUser();
    } else if (result && !isUnattended(p.Mode)) {
        auto& common = zolDBRK_Common::gCommonRec;
        if (common.MultiStore == QLatin1String(" ") || common.StoreNumber == 0)
            step([] { pellDBRK_Interface::ReadCommonRecord(); });
        if (gHooks.login) {
            result = gHooks.login();
            openTrace();
            Trace(QStringLiteral("Logged in ") + (result ? QStringLiteral("True") : QStringLiteral("False")));
        } else {
            pellLog::WriteLog(kPoll, QStringLiteral("No login module is installed: Pell started without a login"));
        }
    }
    if (!result) logIfPossible(QStringLiteral("Start-up Ended: the database could not be opened or the login failed"));

    // Step 10: the run parameters, this site's row, the definitions and the paths.
    if (result) {
        Trace(QStringLiteral("Initialize Param"));
        step([] { InitRunParameters(); });
        step([] {
            rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("PATHS"), QStringLiteral("StoreNumber"),
                                     QString::number(zolDBRK_Common::gCommonRec.StoreNumber));
        });
        Trace(QStringLiteral("Open task table"));
        step([] { zolDBRK_Store::OpenStoreTable(pellGlobal::kStoresTable); });
        step([] {
            const QString number = QString::number(zolDBRK_Common::gCommonRec.StoreNumber);
            zolDBRK_Store::gStoreRec.StoreNumber = number.rightJustified(4, QLatin1Char(' '));
            Trace(QStringLiteral("store NUMBER = ") + number);
            ZolDBRK_MSDE::DBOperation(pellGlobal::kStoresTable, opGetEqual, 0);
        });
        step([] {
            if (zolDBRK_Store::gStoreRec.PollMethod == QLatin1String("F")) {
                QFile err(programFile(QStringLiteral("ErrSFTP.txt")));
                err.open(QIODevice::WriteOnly | QIODevice::Truncate);
            }
        });
        step([] { gsHubStoreNumber = zolDBRK_Store::HubStoreNumber(pellGlobal::kStoresTable); });
        Trace(QStringLiteral("taskModuleRef_populate"));
        step([] { pellTaskList::taskModuleRef_populate(); });
        Trace(QStringLiteral("StoreDefautls_wFile_populate"));
        step([] { rk_Stores_Path::StoreDefautls_wFile_populate(); });
        if (gHooks.unloadSplash) gHooks.unloadSplash();
        Trace(QStringLiteral("Unload frmSplash"));
        if (p.Mode == QLatin1String("UA")) {
            closeTrace();
            RunUninterruptedAuto();
        } else if (p.Mode == QLatin1String("U")) {
            closeTrace();
            RunUninterruptedManual();
        } else {
            Trace(QStringLiteral("Show Main"));
            closeTrace();
            if (gHooks.showMainWindow) gHooks.showMainWindow();
        }
    }
    closeTrace();
    if (!result) {
        if (gHooks.unloadSplash) gHooks.unloadSplash();
        if (!ProgramEnding()) {
            gEnding = true;
            gStatus = kExitStartupFailed;
        }
        ShutDown();
    }
    if (p.Mode == QLatin1String("E") && !ProgramEnding()) EndProgram(pellPollRun::ExitStatus());
    if (ProgramEnding()) return ExitStatus();
    // The unattended loops end the program on every road; the interactive modes go on
    // with the main window and the event loop.
    if (isUnattended(p.Mode) && !gHooks.showMainWindow) {
        EndProgram(pellPollRun::ExitStatus());
        return ExitStatus();
    }
    return -1;
}

void UnattendedPromptLine(const QString& line) {
    pellLog::WriteLogOrStandardError(pellGlobal::gsTaskCode.isEmpty() ? kPoll : pellGlobal::gsTaskCode, line);
}

void reset() {
    rk_StopSignals::reset();
    pellLog::DropHeldLines();
    zolDataPath_Ops::gp_SetCommandLineDataPath({});
    ZolDBRK_MSDE::setEndProgram({});
    ZolDBRK_MSDE::setNoticeLog({});
    gHooks = Hooks{};
    gEnding = false;
    gStatus = 0;
    gLoopRunning = false;
    closeTrace();
    // A run that ends has finished or removed its own work.
    rk_WorkFiles::DropJournal();
    ReleaseSingleInstance();
    gsMultiStoreSetting = QStringLiteral(" ");
    gsHubStoreNumber.clear();
    gsLoginUserId.clear();
    goUserLogin().setUserID(QString());
}

}  // namespace pellMain
