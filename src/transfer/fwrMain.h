#pragma once
// The start-up of zolFwr and its end: the command line, the data folder, the table
// registry, the login, the rights check (right 105 runs the program), the program-wide
// flags, the printer assignment and the main window.
//
// The login is the dialog, or for a user named by /TVSC= the rule zolPell keeps for it
// (zolUserLogin_Ops::gfb_AcceptNamedUser): only an unlocked user of this store is let in,
// and the entry or its refusal is audited.
//
// Start-up is logic: what it needs of windows (splash, login dialog, main window) comes
// through hooks the program installs. The program ends through ShutDown, which closes
// the tables, records the exit status and ends the event loop.
#include <QString>
#include <QVariant>
#include <functional>

class QObject;

namespace fwrMain {

// The program's name in its single-copy lock (zolDataPath_Ops::gfs_StationLockFile).
inline const QString kProgramName = QStringLiteral("zolFwr");
inline const QString kNotAuthorizedTitle = QStringLiteral("Not Authorized");
inline const QString kNotAuthorizedText = QStringLiteral(" is not authorized to run this module.");

// Rights of a sales code that zolFwr tests (positions in its permission text, from 1).
enum UserRight { rightEditTransfers = 82, rightReceive = 83, rightRunProgram = 105 };

// Exit statuses: 0 after the user closed the main window.
enum ExitCode {
    kExitOk = 0,
    kExitTablesFailed = 3,     // the company row or the database could not be opened, or the
                               // lock could not be taken for a reason other than a live copy
    kExitAlreadyRunning = 4,   // another copy holds the lock
    kExitNoLogin = 5,          // no data folder (or one that cannot be written), the login
                               // was cancelled, or the user named by /TVSC= was refused
                               // (unknown here, or locked)
    kExitNotAuthorized = 6,    // the user lacks right 105
};

struct Hooks {
    // The interactive login (zolUserLogin_Ops::gfb_UserLogin): True after a good login,
    // goUserLogin().UserID() then holds the sales code. Unset: no login (refused).
    std::function<bool()> login;
    std::function<void()> showSplash;
    std::function<void()> unloadSplash;
    // Shows the main window modeless.
    std::function<void()> showMainWindow;
    // Closes every window.
    std::function<void()> unloadForms;
    // Brings the main window to the front (a later copy asked for it).
    std::function<void()> raiseMainWindow;
};
void SetHooks(Hooks hooks);

// The start-up. Returns -1 when the main window is shown and the event loop must run;
// otherwise the program has ended and this is its exit status.
int Main();

// "--self-check": what a start needs, checked without a window, a login or the station's
// lock: the program folder (reachable, writable: the transfer log and the lock live there)
// and its DefaultSalesCodes.txt, the data folder (reachable, writable), the database and
// every table zolFwr opens at start-up, and the company row. 0 with a line on standard
// output naming what was checked; otherwise the start-up's exit status (kExitNoLogin for
// a folder, kExitTablesFailed for the database) with the reason on standard error.
int SelfCheck();

// A screen nobody sees (Qt's "offscreen" or "minimal" platform): `why` says so. Start-up
// then ends before the login, which no one could answer, with kExitNoLogin and `why` on
// standard error; "" (the default) means there is a screen.
void SetNoScreen(const QString& why);

// Reads /STATION=, /STATIONPATH=, /DATAPATH= (kept for after the data-path start-up, over
// the stored settings) and /TVSC= (the user: goUserLogin's UserID and gsUserID). True
// when the data folder taken from it is not blank.
bool ParseCommandLine();
// The command line's /QRT= value is "Y" (the line upper-cased first), or the site's
// switch is set in ZOL.INI.
bool ReadSiteSwitch();
// Store 0, the COMMON row's MultiStore "H", or the site role "Y".
bool IsHubSite();
// Closes every table and the windows and ends the program with `status`.
void ShutDown(int status = kExitOk);
// Called by the print module in one of its modes; nothing to do in this program.
void PrintHook(QObject* printer, const QVariant& value);
// The names lookup's balance check at the hub: nothing to check here; False.
bool VerifyHubBalances();

bool ProgramEnding();
// Runs the event loop (after Main returned -1) until the program ends; the exit status.
int RunEventLoop();
int ExitStatus();

// The single-copy lock of this station (its data folder and station number), in the
// program folder: stations sharing one program folder each run a copy. False when
// another copy of this station holds it (`failure` blank), or the lock cannot be taken
// for another reason (`failure` says which).
bool AcquireSingleInstance(QString* failure = nullptr);
// The lock's file for the data folder and station in goDataPath().
QString LockFile();
void ReleaseSingleInstance();
// A copy refused by the lock asks the running one to come to the front: True when it did.
bool ActivateFirstInstance();

// Tests: forgets every state of the module (hooks, flags, lock, command-line values).
void reset();

}  // namespace fwrMain
