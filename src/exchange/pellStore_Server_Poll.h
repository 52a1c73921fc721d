#pragma once
// PELLSSVR: a store copies its zips for the hub (ST*<store>.ZIP) from its export folder
// into the hub's import folder as the store reaches it, then waits until ENDTIME= when
// given. The steps are the hub task's (pellHub_Server_Poll) with FROMSTORE= for the
// store and the texts "To Hub ".
namespace pellStore_Server_Poll {

// Entry of PELLSSVR. False when a zip could not be copied or no store was given.
bool RunTask();

}  // namespace pellStore_Server_Poll
