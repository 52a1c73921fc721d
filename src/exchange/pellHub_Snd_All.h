#pragma once
// HALLSND: the hub runs its ten send tasks (pellTask::HubSendAllTasks) in one step, each
// with a line built from the runner's own: STATION=, MAXSTATIONS=, DATAPATH=,
// EXPORTPATH=, MANUAL=, TOSTORE=, SENDNOTES=, SENDAI=, SENDALL=. The store's runner
// SALLSND (pellStore_Snd_All) is the same walk with its own keys and texts, so the walk
// lives here once, driven by the side.
#include <QString>

namespace pellHub_Snd_All {

enum class Side { Hub, Store };

// The runner's values, read from its own line by ReadParameters.
struct Parameters {
    QString station, maxStations;
    QString toStore, manual;      // hub
    QString store, fromStore;     // store
    QString dataPath, exportPath;
    QString sendNotes, sendAi, sendAll;
};
extern Parameters gParameters;

// Entry of HALLSND: header, parameters, the walk, "Hub Send All New/Updated Records
// Completed". False when a sub-task failed (the result line still says "Completed").
bool RunTask();

// The shared steps (the store runner calls them with Side::Store).
bool RunTask(Side side);
// Reads gParameters from gsTaskParameters. Hub, on a manual run (the chooser's TaskType
// 1) with neither MANUAL= nor TOSTORE= at a site that is not the hub: the box "No Store
// to send, Please run again with Valid store." and gbCancel raised.
void ReadParameters(Side side);
// The sub-task's line from gParameters, made the running one. Returns the line.
QString BuildTaskLine(Side side, const QString& code);
// Dispatches every code of the side's list in order; stops on gbCancel. The result is
// the last sub-task's (False after a Stop). The runner's code and line are put back.
bool RunSendTasks(Side side);

}  // namespace pellHub_Snd_All
