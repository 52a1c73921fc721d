#pragma once
// The run state of zolPell that the runners, the transports and the exchange modules
// share for the whole run (one thread, plain data), and the small helpers they call.
#include <QString>
#include <QStringList>
#include <functional>

// The run parameters. Every member is text.
struct PollParameterRecord {
    QString StartTime;    // polling window start (HHMM); nothing assigns it
    QString EndTime;      // polling window end (HHMM); nothing assigns it
    QString AutoEnd;      // "Y": the program ends after an automatic run
    QString Site;         // "HUB" or "STORE"
    QString Manual;       // store number of a manual run; empty otherwise
    QString Station;      // this workstation's station number
    QString MaxStations;  // the station-count setting
    QString DataPath;     // the data folder at start-up
    QString Store;        // this site's store number, no leading blanks or zeros
    QString Mode;         // run mode: "B", "U", "UA", "S", "M", "P", "C", "H", "E"
    QString TaskFile;     // ";"-separated task-list names
    QString WaitFile;     // lists to run outside the polling window ("B", "U")
};

namespace pellGlobal {

extern PollParameterRecord goPoll_Parameter;

// The run's cancel flag: raised by Stop, by the minute timer's stop and by work that
// stops itself; every wait and record loop polls it.
extern bool gbCancel;
// The per-task abort flag; the dispatcher copies it into gbCancel after every task.
extern bool gbTaskAbort;
// Raised with gbCancel by the user's Stop (RequestStop): a Stop ends the running list,
// so the dispatcher keeps gbCancel raised after the task while this is set.
extern bool gbStopRequested;

extern QString gsTaskCode;        // the running task's code; category of its log lines
extern QString gsTaskParameters;  // the running task's KEY=value items, blank-separated
extern QString gsTaskTitle;       // title of the running exchange task
extern QString gsTaskListPath;    // folder of the task lists
extern QString gsTaskListFile;    // name of the current task list
extern int giTaskCount;           // last task line of the loaded list (1..giTaskCount)
extern int giTaskIndex;           // the running task's number; 0 when no list runs
extern QString gsConnectionType;  // "TCP" once the TCP session form has loaded
extern bool gbUnattended;         // modes "U" and "UA"
extern QStringList gaOtherStores; // slot 0 unused; filled by LoadOtherStoreNumbers

// The additional-info export's requests and mode. A customer export raises the customers'
// request after its store loop, the vendor export the vendors' before it runs the
// additional-info export, which takes one (the customers' first), clears it and keeps the
// mode ("N" customers, "V" vendors, blank before the first) for the rest of the program run.
extern bool gbNamesInfoRequest;
extern bool gbVendorsInfoRequest;
extern QString gsInfoMode;

// Empties the run state (flags False, texts empty) and drops the run hooks. For tests.
void Reset();

// The user's Stop: raises gbCancel and gbStopRequested.
void RequestStop();
// The end of a list run: lowers gbCancel and gbStopRequested.
void ClearCancel();

// What the run state needs of the login and the polling window, supplied at start-up
// by the modules that own them. An unset hook answers as stated.
struct RunHooks {
    std::function<bool()> login;            // the login dialog; True after a good login (unset: False)
    std::function<QString()> userId;        // the logged-in user ID (unset: empty)
    std::function<bool()> inPollingWindow;  // this store's row lies in its polling window (unset: True)
};
void SetRunHooks(RunHooks hooks);

// Display name of a run mode; a blank mode means the current one.
QString RunModeName(const QString& mode = {});
// Whether the user may stop: in "UA" and "U" only after a good login; True otherwise.
bool MayCancel();
// "User [" + the user ID + "] Canceled".
QString UserCanceledText();
// When gbCancel is raised: the cancel text (" at " and the place when not blank) goes to
// the activity list and the log. Nothing otherwise.
void LogUserCancel(const QString& place = {});
// The task-list names to run now: TaskFile, or in "B" and "U" outside the polling
// window the WaitFile when it is not blank.
QString TaskFileForRun();

// The Stores table's number in zolPell.
inline constexpr int kStoresTable = 23;
// Fills gaOtherStores (slots 1..count) with the StoreNumber, as stored (four characters,
// right-justified), of every Stores row whose number is not blank and differs in value
// from this site's store (the Common row's StoreNumber); returns the count. Each row read
// passes through the store record (gStoreRec holds the last). 0 when the table cannot
// be read.
int LoadOtherStoreNumbers();

// Writes, in the program folder, a list of the base names of the zips matching the
// pattern (a folder and a file pattern with * and ?, matched without regard to case);
// only names ending in exactly ".ZIP" are listed. `listName` comes back as the full
// path of the list. False when the list cannot be written.
bool WriteZipBaseList(QString& listName, const QString& pattern);
// Drops from base.EXP every [NOTE] section whose file code equals `fileCode`; the
// other sections stay in their order. A file not made of whole sections stays as it was.
void PurgeDuplicateNotes(const QString& base, const QString& fileCode);

// The site-settings file: ZOL.INI in the data folder, section [ZOLPELL], with the site
// role (MultiStore, "H" = hub) and the station count (Stations).
inline const QString kSiteSettingsFile = QStringLiteral("ZOL.INI");
inline const QString kSiteSettingsSection = QStringLiteral("ZOLPELL");
// The site-settings file's Stations value; "4" when it is missing or the file cannot
// be opened.
QString StationCountSetting();

QString SiteLetter();   // first character of Site
QString VersionText();  // major.minor.revision of the program
// True when the weekday of "yyyymmdd" has its two-letter code ("Su".."Sa") in pollDays.
bool IsPollDay(const QString& date, const QString& pollDays);
// The same for the PollDays of the store record (the Stores row last read into it).
bool IsPollDay(const QString& date);
bool IsYes(const QString& text);  // True exactly for "Y"
// The file name of a path without its extension (the part before its first ".").
QString FileBaseName(const QString& path);
void SetPollTimes();  // does nothing

}  // namespace pellGlobal
