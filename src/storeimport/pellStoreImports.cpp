#include "storeimport/pellStoreImports.h"

#include "exchange/pellTask.h"
#include "storeimport/pellStore_Rcv_Departments.h"
#include "storeimport/pellStore_Rcv_Inventory.h"

namespace pellStoreImports {

void gp_RegisterTasks() {
    // One line per import: its task code and its entry.
    pellTask::gp_RegisterTask(pellStore_Rcv_Departments::kind().taskCode, pellStore_Rcv_Departments::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_Inventory::kind().taskCode, pellStore_Rcv_Inventory::RunTask);
}

}  // namespace pellStoreImports
