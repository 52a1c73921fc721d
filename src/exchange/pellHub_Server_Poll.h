#pragma once
// PELLHSVR: the hub copies its zips for one store (HB*<store>.ZIP) from its export
// folder into the store's import folder as the hub reaches it (a shared folder), then
// waits until ENDTIME= when given. The store's task PELLSSVR (pellStore_Server_Poll)
// is the same task from the other side, so the task's steps live here once; the copy
// itself is the transport's (pellServer_Poll_Ops).
#include <QString>

namespace pellHub_Server_Poll {

enum class Side { Hub, Store };

struct Parameters {
    QString station, maxStations;
    QString store;       // hub: MANUAL= or TOSTORE=; store: MANUAL= or FROMSTORE=
    QString dataPath;    // read, not used
    QString exportPath;  // source folder, with a trailing separator
    QString importPath;  // target folder, with a trailing separator
    QString endTime;     // ENDTIME=; blank: no wait
};
extern Parameters gParameters;

// Entry of PELLHSVR. False when a zip could not be copied or no store was given, so the
// list run ends as failed and the zips wait in the export folder for the next run.
bool RunTask();

// The shared steps.
bool RunTask(Side side);
// Reads gParameters from gsTaskParameters. Hub, on a manual run without a store at a
// site that is not the hub: the box "No Store to send, ..." and gbCancel raised.
void ReadParameters(Side side);

// Installs the transport's hooks (cancel flag, yield, activity lines and log).
void InstallTransportHooks();

}  // namespace pellHub_Server_Poll
