#include "storeupload/pellStoreUploads.h"

#include "exchange/pellTask.h"
#include "storeupload/pellHub_Rcv_Inventory.h"
#include "storeupload/pellHub_Rcv_POHistory.h"
#include "storeupload/pellHub_Rcv_TimeClock.h"
#include "storeupload/pellHub_Rcv_Upc.h"
#include "storeupload/pellStore_Snd_Inventory.h"
#include "storeupload/pellStore_Snd_PO_History.h"
#include "storeupload/pellStore_Snd_TimeClock.h"
#include "storeupload/pellStore_Snd_Upc.h"
#include "storeupload/pellHub_Rcv_PO.h"
#include "storeupload/pellHub_Rcv_PurchaseRequests.h"
#include "storeupload/pellHub_Rcv_Transfers.h"
#include "storeupload/pellStore_Snd_PO.h"
#include "storeupload/pellStore_Snd_PurchaseRequests.h"
#include "storeupload/pellStore_Snd_TransferDirect.h"
#include "storeupload/pellStore_Snd_Transfers.h"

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
    pellTask::gp_RegisterTask(pellStore_Snd_PO::kind().kind.taskCode, pellStore_Snd_PO::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_PO::kind().kind.taskCode, pellHub_Rcv_PO::RunTask);
    pellTask::gp_RegisterTask(pellStore_Snd_PurchaseRequests::kind().kind.taskCode, pellStore_Snd_PurchaseRequests::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_PurchaseRequests::kind().kind.taskCode, pellHub_Rcv_PurchaseRequests::RunTask);
    pellTask::gp_RegisterTask(pellStore_Snd_Transfers::kind().kind.taskCode, pellStore_Snd_Transfers::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_Transfers::kind().kind.taskCode, pellHub_Rcv_Transfers::RunTask);
    pellTask::gp_RegisterTask(pellStore_Snd_TransferDirect::kind().kind.taskCode, pellStore_Snd_TransferDirect::RunTask);
}

}  // namespace pellStoreUploads
