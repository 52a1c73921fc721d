#include "storeimport/pellStoreImports.h"

#include "exchange/pellTask.h"
#include "storeimport/pellStore_Rcv_Departments.h"
#include "storeimport/pellStore_Rcv_Inventory.h"
#include "storeimport/pellStore_Rcv_Kits.h"
#include "storeimport/pellStore_Rcv_Matrix.h"
#include "storeimport/pellStore_Rcv_PO.h"
#include "storeimport/pellStore_Rcv_PriceLevel.h"
#include "storeimport/pellStore_Rcv_PromoPrices.h"
#include "storeimport/pellStore_Rcv_TransferDirect.h"
#include "storeimport/pellStore_Rcv_Transfers.h"

namespace pellStoreImports {

void gp_RegisterTasks() {
    // One line per import: its task code and its entry.
    pellTask::gp_RegisterTask(pellStore_Rcv_Departments::kind().taskCode, pellStore_Rcv_Departments::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_Inventory::kind().taskCode, pellStore_Rcv_Inventory::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_Kits::kind().taskCode, pellStore_Rcv_Kits::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_PriceLevel::kind().taskCode, pellStore_Rcv_PriceLevel::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_PromoPrices::kind().taskCode, pellStore_Rcv_PromoPrices::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_PO::kind().taskCode, pellStore_Rcv_PO::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_Transfers::kind().taskCode, pellStore_Rcv_Transfers::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_TransferDirect::kind().taskCode, pellStore_Rcv_TransferDirect::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_Matrix::groupKind().taskCode, pellStore_Rcv_Matrix::RunTask);
}

}  // namespace pellStoreImports
