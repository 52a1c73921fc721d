/*
 * Runs the shared send-all walk with the store side selected.
 */
#include "exchange/pellStore_Snd_All.h"

#include "exchange/pellHub_Snd_All.h"

namespace pellStore_Snd_All {

bool RunTask() { return pellHub_Snd_All::RunTask(pellHub_Snd_All::Side::Store); }

}  // namespace pellStore_Snd_All
