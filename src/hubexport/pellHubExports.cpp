#include "hubexport/pellHubExports.h"

#include "exchange/pellTask.h"
#include "hubexport/pellHub_Snd_Departments.h"
#include "hubexport/pellHub_Snd_Inventory.h"
#include "hubexport/pellHub_Snd_Kits.h"
#include "hubexport/pellHub_Snd_MixMatch.h"
#include "hubexport/pellHub_Snd_QtyPrices.h"

namespace pellHubExports {

void gp_RegisterTasks() {
    // One line per export: its task code and its entry.
    pellTask::gp_RegisterTask(pellHub_Snd_Departments::kind().taskCode, pellHub_Snd_Departments::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_Inventory::kind().taskCode, pellHub_Snd_Inventory::RunTask);
    // Quantity prices, kits and mix-and-match.
    pellTask::gp_RegisterTask(pellHub_Snd_QtyPrices::kind().taskCode, pellHub_Snd_QtyPrices::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_Kits::kind().taskCode, pellHub_Snd_Kits::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_MixMatch::kind().taskCode, pellHub_Snd_MixMatch::RunTask);
}

}  // namespace pellHubExports
