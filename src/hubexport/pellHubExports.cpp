#include "hubexport/pellHubExports.h"

#include "exchange/pellTask.h"
#include "hubexport/pellHub_Snd_ConsolidatedSales.h"
#include "hubexport/pellHub_Snd_Departments.h"
#include "hubexport/pellHub_Snd_Inventory.h"
#include "hubexport/pellHub_Snd_QtyOnHand.h"
#include "hubexport/pellHub_Snd_Transfers.h"
#include "hubexport/pellHub_Snd_UPC.h"

namespace pellHubExports {

void gp_RegisterTasks() {
    // One line per export: its task code and its entry.
    pellTask::gp_RegisterTask(pellHub_Snd_Departments::kind().taskCode, pellHub_Snd_Departments::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_Inventory::kind().taskCode, pellHub_Snd_Inventory::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_UPC::kind().taskCode, pellHub_Snd_UPC::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_QtyOnHand::kind().taskCode, pellHub_Snd_QtyOnHand::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_ConsolidatedSales::kind().taskCode, pellHub_Snd_ConsolidatedSales::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_Transfers::kind().taskCode, pellHub_Snd_Transfers::RunTask);
}

}  // namespace pellHubExports
