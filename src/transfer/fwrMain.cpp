/*
 * Runs the program from command line to exit status, with windows reached through hooks. Main
 * settles the data folder, takes the station's lock, opens the tables, lets the user in, checks
 * the rights and shows the main window; each step relies on what the earlier ones loaded.
 * RunEventLoop takes over when Main returns -1, and ShutDown closes tables and windows, recording
 * the status in gEnding and gStatus, which the other methods consult. SelfCheck goes through the
 * folder and database steps without lock, login or window.
 */
#include "transfer/fwrMain.h"

#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "common/rk_InstalledPrinters.h"
#include "common/rk_Prompt.h"
#include "common/rk_Shell.h"
#include "common/rk_SingleInstance.h"
#include "common/rk_WorkFiles.h"
#include "common/zolError.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "station/clsUserLogin.h"
#include "station/zolDataPath_Ops.h"
#include "station/zolSiteSettings.h"
#include "station/zolUserLogin_Ops.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_SalesCodes.h"
#include "transfer/fwrDBRK_Interface.h"
#include "transfer/fwrGlobal.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <memory>

namespace fwrMain {

namespace {

// Any hook may be unset, so each is tested before it is called.
Hooks gHooks;
// Once this is true the program is ending and ShutDown no longer changes gStatus.
bool gEnding = false;
int gStatus = 0;
bool gLoopRunning = false;
rk_SingleInstance gLock;
// The folders named on the command line; they take precedence over the stored settings.
QString gStation, gStationPath, gDataPath;
// A text here, set before Main runs, makes Main stop short of the login.
QString gNoScreen;

void toStandardError(const QString& text) {
    std::fprintf(stderr, "zolFwr: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// A command line the option reader rejects with zolRuntimeError counts as one without the option.
QString option(const QString& commandLine, const char* keyword) {
    try {
        return rk_Shell::gfs_OptionValue(commandLine, QString::fromLatin1(keyword));
    } catch (const zolRuntimeError&) {
        return {};
    }
}

QString programFile(const QString& name) { return rk_Files::gfs_AddBackslash(rk_Files::gfs_ProgramFolder()) + name; }

// If the folder search throws, the marker counts as absent, so the settings that hang on it stay
// off.
bool markerFileExists(const QString& name) {
    try {
        return !rk_Files::gfs_FindNameInFolder(rk_Files::gfs_ProgramFolder(), name).isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

// Main loads the user's rights with LoadUserRights before the first call here; keep that order.
bool hasRight(int right) {
    QString user;
    return zolDBRK_SalesCodes::HasRight(right, user);
}

// The data-path start-up, then the command line's folders over what it read.
bool settleDataPath() {
    bool settled = false;
    // The folder from the command line is handed over before the start-up routine runs, and set
    // again below because that routine may have put stored settings in goDataPath.
    zolDataPath_Ops::gp_SetCommandLineDataPath(gDataPath);
    try {
        settled = zolDataPath_Ops::gfb_DataPathStartup(0, false, QString(), false, zolDataPath_Ops::Program::Fwr);
    } catch (const zolRuntimeError&) {
        settled = false;
    }
    clsDataPath& dp = goDataPath();
    if (!gStation.isEmpty()) dp.setStation(gStation);
    if (!gStationPath.isEmpty()) dp.setStationPath(gStationPath);
    if (!gDataPath.isEmpty()) {
        dp.setDataPath(rk_Files::gfs_RemoveBackslash(gDataPath));
        // A data folder named on the command line decides the result alone: if it exists, a failed
        // start-up is overruled, and if it does not, a successful one is.
        settled = QDir(dp.DataPath()).exists();
    }
    return settled;
}

}  // namespace

void SetHooks(Hooks hooks) { gHooks = std::move(hooks); }

bool ParseCommandLine() {
    const QString line = rk_Shell::gfs_CommandLine();
    gStation = option(line, "/STATION=");
    gStationPath = option(line, "/STATIONPATH=");
    gDataPath = option(line, "/DATAPATH=");
    goDataPath().setStation(gStation);
    goDataPath().setStationPath(gStationPath);
    goDataPath().setDataPath(gDataPath);
    goUserLogin().setUserID(option(line, "/TVSC="));
    // The user is read back from goUserLogin, so both places hold the same text. If it is not
    // empty, Main skips the login dialog.
    gsUserID = goUserLogin().UserID();
    return !goDataPath().DataPath().trimmed().isEmpty();
}

bool ReadSiteSwitch() {
    const QString line = rk_Shell::gfs_CommandLine().trimmed();
    if (!line.isEmpty() && option(line.toUpper(), "/QRT=") == QLatin1String("Y")) return true;
    return zolSiteSettings::gfb_SiteSwitch();
}

// Needs the COMMON row and gsMultiStoreSetting loaded beforehand: a store number still at 0 would
// make any site a hub. Case does not matter, so "h" and "y" count too.
bool IsHubSite() {
    const auto& common = zolDBRK_Common::gCommonRec;
    return common.StoreNumber == 0 || common.MultiStore.toUpper() == QLatin1String("H") ||
           fwrGlobal::gsMultiStoreSetting.toUpper() == QLatin1String("Y");
}

void PrintHook(QObject*, const QVariant&) {}

bool VerifyHubBalances() { return false; }

bool AcquireSingleInstance(QString* failure) {
    if (!gLock.Acquire(LockFile(), failure)) return false;
    // Listening starts once the lock is held. The hook is looked up when a request arrives, so one
    // installed or replaced later is the one that runs.
    gLock.Listen([] {
        if (gHooks.raiseMainWindow) gHooks.raiseMainWindow();
    });
    return true;
}

bool ActivateFirstInstance() { return rk_SingleInstance::AskToRaise(LockFile()); }

QString LockFile() { return zolDataPath_Ops::gfs_StationLockFile(kProgramName); }

void ReleaseSingleInstance() { gLock.Release(); }

// Closes the tables first and releases the lock after the windows are gone, so that another copy
// of this station cannot start while this one is still closing.
void ShutDown(int status) {
    // Closing the windows closes the main window, whose close comes back here.
    static bool inShutDown = false;
    if (inShutDown) return;
    inShutDown = true;
    // A table that fails to close must not keep the windows, the journal and the lock from being
    // dealt with.
    try {
        fwrDBRK_Interface::CloseAllTables();
    } catch (const std::exception&) {
    }
    // The first status wins: after ShutDown(5), a window that closes and calls ShutDown(0) leaves
    // the exit status at 5.
    if (!gEnding) {
        gEnding = true;
        gStatus = status;
    }
    if (gHooks.unloadForms) gHooks.unloadForms();
    rk_WorkFiles::DropJournal();
    ReleaseSingleInstance();
    // Before the event loop runs, the road out of start-up returns the status instead.
    if (gLoopRunning) QCoreApplication::exit(gStatus);
    // Cleared again so that a later call, such as one after reset, does its work.
    inShutDown = false;
}

bool ProgramEnding() { return gEnding; }

int ExitStatus() { return gStatus; }

int RunEventLoop() {
    // An end requested before the loop starts is caught here, since QCoreApplication::exit has no
    // effect on a loop that is not yet running.
    if (gEnding) return gStatus;
    gLoopRunning = true;
    const int status = QCoreApplication::exec();
    gLoopRunning = false;
    // If the loop was ended by something other than ShutDown, gEnding is still false and Qt's own
    // status is returned.
    return gEnding ? gStatus : status;
}

// Exits before the tables are open set gEnding and gStatus by hand; later ones go through endWith,
// whose ShutDown also closes the tables.
int Main() {
    auto unloadSplash = [] {
        if (gHooks.unloadSplash) gHooks.unloadSplash();
    };
    // Returns ExitStatus() and not its argument, because a status recorded earlier takes
    // precedence.
    auto endWith = [&](int status) {
        unloadSplash();
        ShutDown(status);
        return ExitStatus();
    };

    fwrGlobal::gsHelpFile = programFile(QStringLiteral("Transfer.hlp"));
    if (gHooks.showSplash) gHooks.showSplash();
    // Lets the splash paint before the blocking work that follows.
    QCoreApplication::processEvents();
    ParseCommandLine();
    // A false result does not end the start here; it is carried past the login and tested there.
    bool result = settleDataPath();
    // A data folder that cannot be written keeps no transfer, log or login audit.
    if (const QString why = zolDataPath_Ops::gfs_DataFolderWriteRefusal(); !why.isEmpty()) {
        unloadSplash();
        rk_Prompt::show(why, QString(), rk_Prompt::Icon::Critical);
        gEnding = true;
        gStatus = kExitNoLogin;
        return gStatus;
    }

    // One copy at a time, decided before any table opens.
    QString lockFailure;
    // The lock's name depends on the data folder and station, so this cannot move ahead of
    // settleDataPath.
    if (!AcquireSingleInstance(&lockFailure)) {
        unloadSplash();
        // Only a live copy's lock means another copy; a lock that cannot be taken at all
        // (a program folder that cannot be written) says why, and no copy is asked.
        if (!lockFailure.isEmpty()) {
            const QString text = QStringLiteral("Transfers cannot start: ") + lockFailure;
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            rk_Prompt::show(text, QString(), rk_Prompt::Icon::Critical);
            gEnding = true;
            gStatus = kExitTablesFailed;
            return gStatus;
        }
        ActivateFirstInstance();
        gEnding = true;
        gStatus = kExitAlreadyRunning;
        return gStatus;
    }

    // What a killed run of this site left is put right before any other work.
    rk_WorkFiles::FinishLeftWork(goDataPath().DataPath());
    rk_WorkFiles::SetJournalFolder(goDataPath().DataPath());

    bool opened = false;
    try {
        opened = fwrDBRK_Interface::OpenAllTables();
    } catch (const zolRuntimeError&) {
        opened = false;
    }
    if (!opened) {
        // The record engine has said why; nothing is open to close.
        unloadSplash();
        gEnding = true;
        gStatus = kExitTablesFailed;
        // ShutDown is not called on this path, so the lock has to be released here.
        ReleaseSingleInstance();
        return gStatus;
    }

    // When this is false, the login dialog and the reading of the site role are both left out
    // further down.
    const bool reopened = fwrDBRK_Interface::ReopenAllTables();
    if (!gNoScreen.isEmpty()) {
        // Nobody could answer the login or a box, nor see the transfer list: the start ends
        // now rather than wait for ever.
        toStandardError(gNoScreen);
        return endWith(kExitNoLogin);
    }
    if (!gsUserID.isEmpty()) {
        // A user named on the command line skips the dialog, but is let in by zolPell's
        // rule: a user of this store, not locked, the entry audited.
        if (!zolUserLogin_Ops::gfb_AcceptNamedUser(gsUserID)) return endWith(kExitNoLogin);
        gsUserID = rk_Conv::RTrim(goUserLogin().UserID());
    } else if (reopened) {
        const bool loggedIn = gHooks.login && gHooks.login();
        if (!loggedIn) return endWith(kExitNoLogin);
        gsUserID = goUserLogin().UserID();
        // A data folder that failed its start-up stays a failure after a good login.
        result = result && loggedIn;
    }
    if (reopened) fwrGlobal::gsMultiStoreSetting = zolSiteSettings::gfs_MultiStoreSetting();
    if (!result) return endWith(kExitNoLogin);

    const auto& common = zolDBRK_Common::gCommonRec;
    // gsUserID must be final by now, as the rights loaded here are the ones the hasRight calls
    // below test.
    zolDBRK_SalesCodes::LoadUserRights(fwrDBRK_Interface::fwrSalesCodes, gsUserID, QString::number(common.StoreNumber));
    fwrGlobal::gbVrbMarker = markerFileExists(QStringLiteral("VRB.SET"));
    if (!hasRight(rightRunProgram)) {
        // The text starts with a blank, so user "AB" gives "AB is not authorized to run this
        // module."
        rk_Prompt::show(gsUserID + kNotAuthorizedText, kNotAuthorizedTitle, rk_Prompt::Icon::None, rk_Prompt::Buttons::OK);
        return endWith(kExitNotAuthorized);
    }
    // Has to follow the reading of gsMultiStoreSetting above, or a site marked as hub by its role
    // alone would be missed.
    gbHubSite = IsHubSite();
    fwrGlobal::gbSiteSwitch = ReadSiteSwitch();
    fwrGlobal::gbAlphaItemCodes = markerFileExists(QStringLiteral("VRB.SET")) || fwrGlobal::gbSiteSwitch;
    // Cleared before the main window is shown, because the transfer list sets it afterwards.
    fwrGlobal::gbStorePathsDefined = false;
    fwrGlobal::gbMayReceive = hasRight(rightReceive);
    fwrGlobal::gbMayEditTransfers = hasRight(rightEditTransfers);
    rk_InstalledPrinters::gp_LoadPrinters();

    if (gHooks.showMainWindow) gHooks.showMainWindow();
    // Events handled here can already close the main window and run ShutDown. The loop is not
    // running yet, so the ProgramEnding test below is what turns that into an exit.
    QCoreApplication::processEvents();
    unloadSplash();
    if (ProgramEnding()) return ExitStatus();
    return -1;
}

void SetNoScreen(const QString& why) { gNoScreen = why; }

// Stops at the first failure with its status and reason. It takes no lock, so it can run beside a
// working copy of the program.
int SelfCheck() {
    const auto fail = [](int status, const QString& why) {
        toStandardError(QStringLiteral("self-check failed: ") + why);
        return status;
    };
    ParseCommandLine();
    const QString program = rk_Files::gfs_ProgramFolder();
    if (const QString why = rk_Files::gfs_FolderWriteFailure(program); !why.isEmpty())
        return fail(kExitNoLogin, QStringLiteral("the program folder ") + QDir::toNativeSeparators(program) +
                                      QStringLiteral(" cannot be written (") + why + QLatin1Char(')'));
    if (!rk_Files::gfb_FileExistsFso(programFile(QStringLiteral("DefaultSalesCodes.txt"))))
        return fail(kExitNoLogin, QStringLiteral("the program folder ") + QDir::toNativeSeparators(program) +
                                      QStringLiteral(" has no DefaultSalesCodes.txt"));
    if (!settleDataPath()) return fail(kExitNoLogin, QStringLiteral("no data folder (name one with /DATAPATH=)"));
    if (const QString why = zolDataPath_Ops::gfs_DataFolderWriteRefusal(); !why.isEmpty()) return fail(kExitNoLogin, why);
    bool opened = false;
    try {
        // Both passes must succeed here, whereas Main carries on after a failed reopen.
        opened = fwrDBRK_Interface::OpenAllTables() && fwrDBRK_Interface::ReopenAllTables();
    } catch (const std::exception& e) {
        return fail(kExitTablesFailed, QStringLiteral("the database: ") + QString::fromLocal8Bit(e.what()));
    }
    if (!opened) return fail(kExitTablesFailed, QStringLiteral("the database or its tables could not be opened"));
    // Copied before ShutDown closes the table it was read from.
    const int store = zolDBRK_Common::gCommonRec.StoreNumber;
    ShutDown(kExitOk);
    std::printf("zolFwr: self-check: program folder %s, data folder %s, station %s, database and tables open, store %d\n",
                QDir::toNativeSeparators(program).toLocal8Bit().constData(),
                QDir::toNativeSeparators(goDataPath().DataPath()).toLocal8Bit().constData(),
                goDataPath().Station().toLocal8Bit().constData(), store);
    std::fflush(stdout);
    return kExitOk;
}

// ShutDown's own re-entry mark is not touched, as it is cleared at the end of each run.
void reset() {
    gNoScreen.clear();
    gHooks = Hooks{};
    gEnding = false;
    gStatus = 0;
    gLoopRunning = false;
    ReleaseSingleInstance();
    gStation.clear();
    gStationPath.clear();
    gDataPath.clear();
    // settleDataPath also gave the folder to zolDataPath_Ops, so clearing gDataPath alone would
    // leave the old one in force there.
    zolDataPath_Ops::gp_SetCommandLineDataPath({});
    gsUserID.clear();
    goUserLogin().setUserID(QString());
    fwrGlobal::reset();
}

}  // namespace fwrMain
