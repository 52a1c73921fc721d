#pragma once
// The shared-folder transport's work, shared by the hub task PELLHSVR and the store task
// PELLSSVR: the copy list of a task (<task code>.<owner>.SND in the program folder), the copy of
// one store's zips from an export folder into an import folder that the other site
// reads, and the wait until a clock time.
//
// What the work needs of the running list (the cancel flag, the yield to the window
// system, the activity lines and the log) comes through Hooks, which the exchange
// engine installs; unset hooks never cancel, yield through the event loop and show
// nothing.
#include <QString>
#include <QTime>
#include <functional>

namespace pellServer_Poll_Ops {

struct Hooks {
    std::function<bool()> cancelled;
    std::function<void()> yield;
    // An activity line; `indent` puts a Tab in front of the shown line, `logged` also
    // writes it to the log under the running task code.
    std::function<void(const QString& text, bool indent, bool logged)> activity;
};
void SetHooks(Hooks hooks);

// The copy list's path: this run's own list (rk_WorkFiles::OwnListPath) of the program
// folder + taskCode + ".SND", so that the stations of one program folder never share one.
QString CopyListPath(const QString& taskCode);

// Rewrites the task's copy list with the names (no folder) of the files of `folder`
// matching prefix + "*" + store + ".ZIP" (without regard to case, in name order), one
// a line. Returns the list's path; "" (and no list left) when nothing matched or the
// list could not be written. The copy reads back only what this run wrote: a list
// changed by another writer copies nothing and counts as one failure.
QString BuildCopyList(const QString& taskCode, const QString& prefix, const QString& folder, const QString& store);

// Copies `source` to `target` through a temporary file beside the target, so the
// receiving site never sees half a zip; an existing target is never replaced. True when
// the target is complete; otherwise `error` (when given) says why. The task code is not
// used.
bool CopyFile(const QString& taskCode, const QString& source, const QString& target, QString* error = nullptr,
              bool replace = false);

// One side of the transport: the hub copies "HB" zips "To Store 0012", a store copies
// "ST" zips "To Hub ".
struct Side {
    QString taskCode;   // "PELLHSVR" / "PELLSSVR"
    QString prefix;     // "HB" / "ST"
    QString where;      // "Store " + store / "Hub "
    bool yields = false;  // the hub's loop yields before and after each file
    // A zip whose newer copy takes the place of an older one of its name that the other
    // site has not imported yet (a whole set); unset or false: the newer one waits.
    std::function<bool(const QString& name)> replacesUnimported;
};

struct CopyResult {
    int listed = 0;     // zips in the copy list
    int copied = 0;     // copied and cleared from the export folder
    int prior = 0;      // left waiting: the import folder holds one of that name and no next name is free
    int renamed = 0;    // copied under the next free name: the import folder still holds one of its own
    int replaced = 0;   // copied over an unimported older one of its name (a whole set)
    int failed = 0;     // could not be copied; left in the export folder
    bool canceled = false;
    bool folderFailed = false;  // a folder could not be reached or written, or both are one: nothing tried
};

// Copies every zip of the store (four digits) listed from `exportFolder` into
// `importFolder` (both ending with a separator), with the activity lines of each step.
// A zip whose very bytes wait there already is not copied again; one whose name the
// import folder holds (a package not imported yet) takes the next free name
// (pellExportFiles_Ops::FreeZipName), but for a whole set, which replaces it. After a
// good copy the zip itself and the .EXP of its base name are deleted from the export
// folder, and nothing else. A raised cancel flag stops before the next zip. A folder that
// cannot be reached or written, or one folder given for both, is told once, by the folder
// and the reason, and nothing is tried or removed (folderFailed); a zip that cannot be
// copied is told by the zip, the folder and the reason.
CopyResult CopyStoreFiles(const Side& side, const QString& exportFolder, const QString& importFolder,
                          const QString& store);

// Waits until the clock reaches `endTime` ("hh:mm", also "h:mm AM/PM" or with seconds),
// compared by "hh:mm" within the day, showing "Waiting for h:mm AM/PM..." when the time
// is ahead. A blank or unreadable end time, or one already reached, does not wait.
// False when the cancel flag ended the wait.
bool WaitUntilEndTime(const QString& endTime);

// A clock time as the task parameters carry it: "hh:mm", "h:mm AM/PM" (either with
// seconds) or four digits HHMM; invalid when the text is none of these.
QTime ReadClockTime(const QString& text);

// The wait of the transports until a clock time: when `time` reads as a time ahead of
// now (compared by "hh:mm" within the day), announces it as "h:mm AM/PM" and then
// sleeps in 100 ms slices, yielding, until the clock reaches it. A blank or unreadable
// time, or one already reached, does not wait. False when `cancelled` ended the wait.
struct ClockWait {
    std::function<QTime()> now;            // unset: the current time
    std::function<bool()> cancelled;       // unset: never
    std::function<void()> yield;           // unset: the Qt event loop is served
    std::function<void(const QString& hmAmPm)> announce;
};
bool WaitUntilClock(const QString& time, const ClockWait& wait);

// Tests: the clock the wait reads (unset: the current time), and a fresh module.
void SetClockForTests(std::function<QTime()> clock);
void reset();

}  // namespace pellServer_Poll_Ops
