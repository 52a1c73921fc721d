#include "hubexport/pellHubExports.h"

#include "exchange/pellTask.h"
#include "hubexport/pellHub_Snd_Departments.h"
#include "hubexport/pellHub_Snd_Inventory.h"
// Promotions, price levels and price changes.
#include "hubexport/pellHub_Snd_PriceChanges.h"
#include "hubexport/pellHub_Snd_PriceLevel.h"
#include "hubexport/pellHub_Snd_PromoPrice.h"

namespace pellHubExports {

void gp_RegisterTasks() {
    // One line per export: its task code and its entry.
    pellTask::gp_RegisterTask(pellHub_Snd_Departments::kind().taskCode, pellHub_Snd_Departments::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_Inventory::kind().taskCode, pellHub_Snd_Inventory::RunTask);
    // Promotions, price levels and price changes.
    pellTask::gp_RegisterTask(pellHub_Snd_PromoPrice::kind().taskCode, pellHub_Snd_PromoPrice::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_PriceLevel::kind().taskCode, pellHub_Snd_PriceLevel::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_PriceChanges::kind().taskCode, pellHub_Snd_PriceChanges::RunTask);
}

}  // namespace pellHubExports
