#pragma once
// SALLSND: a store runs its nine send tasks (pellTask::StoreSendAllTasks) in one step,
// each with STATION=, MAXSTATIONS=, DATAPATH=, EXPORTPATH=, STORE=, FROMSTORE= (the
// STORE= value when blank), SENDNOTES=, SENDAI=, SENDALL=. The walk is the hub runner's
// (pellHub_Snd_All) with the store's keys and texts.
namespace pellStore_Snd_All {

// Entry of SALLSND: header, parameters, the walk, "Store Send All New/Updated Records
// Completed". False when a sub-task failed (the result line still says "Completed").
bool RunTask();

}  // namespace pellStore_Snd_All
