/*
 * Runs the shared server poll with the store side selected.
 */
#include "exchange/pellStore_Server_Poll.h"

#include "exchange/pellHub_Server_Poll.h"

namespace pellStore_Server_Poll {

bool RunTask() { return pellHub_Server_Poll::RunTask(pellHub_Server_Poll::Side::Store); }

}  // namespace pellStore_Server_Poll
