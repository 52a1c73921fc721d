#include "storeupload/pellStoreUploads.h"

#include "exchange/pellTask.h"
#include "storeupload/pellHub_Rcv_Inventory.h"
#include "storeupload/pellHub_Rcv_POHistory.h"
#include "storeupload/pellHub_Rcv_Sales.h"
#include "storeupload/pellHub_Rcv_TimeClock.h"
#include "storeupload/pellHub_Rcv_Upc.h"
#include "storeupload/pellStore_Snd_Inventory.h"
#include "storeupload/pellStore_Snd_PO_History.h"
#include "storeupload/pellStore_Snd_Sales.h"
#include "storeupload/pellStore_Snd_TimeClock.h"
#include "storeupload/pellStore_Snd_Upc.h"

namespace pellStoreUploads {

void gp_RegisterTasks() {
    // One line per upload or import: its task code and its entry.
    pellTask::gp_RegisterTask(pellStore_Snd_TimeClock::kind().kind.taskCode, pellStore_Snd_TimeClock::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_TimeClock::kind().kind.taskCode, pellHub_Rcv_TimeClock::RunTask);
    pellTask::gp_RegisterTask(pellStore_Snd_Inventory::kind().kind.taskCode, pellStore_Snd_Inventory::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_Inventory::kind().kind.taskCode, pellHub_Rcv_Inventory::RunTask);
    pellTask::gp_RegisterTask(pellStore_Snd_Upc::kind().kind.taskCode, pellStore_Snd_Upc::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_Upc::kind().kind.taskCode, pellHub_Rcv_Upc::RunTask);
    pellTask::gp_RegisterTask(pellStore_Snd_PO_History::kind().kind.taskCode, pellStore_Snd_PO_History::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_POHistory::kind().kind.taskCode, pellHub_Rcv_POHistory::RunTask);
    pellTask::gp_RegisterTask(pellStore_Snd_Sales::kind().kind.taskCode, pellStore_Snd_Sales::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_Sales::kind().kind.taskCode, pellHub_Rcv_Sales::RunTask);
}

}  // namespace pellStoreUploads
