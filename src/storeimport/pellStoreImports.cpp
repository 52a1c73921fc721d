/*
 * Ties the task code of each store import to the function that runs it, so that the dispatcher in
 * pellTask can start an import by its code alone. No import runs here and no data is touched.
 * Apart from two literals, the codes are read from the import's own Kind, which keeps the code
 * used for dispatching equal to the one the import itself carries.
 */
#include "storeimport/pellStoreImports.h"

#include "exchange/pellTask.h"
#include "storeimport/pellStore_Rcv_ConsolidatedSales.h"
#include "storeimport/pellStore_Rcv_Departments.h"
#include "storeimport/pellStore_Rcv_Inventory.h"
#include "storeimport/pellStore_Rcv_Kits.h"
#include "storeimport/pellStore_Rcv_Matrix.h"
#include "storeimport/pellStore_Rcv_MixMatch.h"
#include "storeimport/pellStore_Rcv_PO.h"
#include "storeimport/pellStore_Rcv_PriceChanges.h"
#include "storeimport/pellStore_Rcv_PriceLevel.h"
#include "storeimport/pellStore_Rcv_PromoPrices.h"
#include "storeimport/pellStore_Rcv_QtyOnHand.h"
#include "storeimport/pellStore_Rcv_QtyPricing.h"
#include "storeimport/pellStore_Rcv_TransferDirect.h"
#include "storeimport/pellStore_Rcv_Transfers.h"
#include "storeimport/pellStore_Rcv_UPC.h"
#include "storeimport/pellStore_Rcv_Vendors.h"
#include "storeimport/pellStore_Rcv_AdditionalInfo.h"
#include "storeimport/pellStore_Rcv_AdditionalInfo_Defs.h"
#include "storeimport/pellStore_Rcv_Files.h"
#include "storeimport/pellStore_Rcv_HotKey.h"
#include "storeimport/pellStore_Rcv_InternalUseCodes.h"
#include "storeimport/pellStore_Rcv_Names.h"
#include "storeimport/pellStore_Rcv_Notes.h"
#include "storeimport/pellStore_Rcv_SalesCodes.h"
#include "storeimport/pellStore_rcv_Pictures.h"

namespace pellStoreImports {

// A new import needs its include above and a line here; without the line it still compiles and
// links, but this function does not make its task code known to the dispatcher.
void gp_RegisterTasks() {
    // One line per import: its task code and its entry.
    pellTask::gp_RegisterTask(pellStore_Rcv_Departments::kind().taskCode, pellStore_Rcv_Departments::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_Inventory::kind().taskCode, pellStore_Rcv_Inventory::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_Vendors::kind().taskCode, pellStore_Rcv_Vendors::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_UPC::kind().taskCode, pellStore_Rcv_UPC::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_QtyOnHand::kind().taskCode, pellStore_Rcv_QtyOnHand::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_QtyPricing::kind().taskCode, pellStore_Rcv_QtyPricing::RunTask);
    // Mix and match arrives as three separate tasks, groups, levels and items, each with its own
    // Kind and entry, so each can be dispatched without the others.
    pellTask::gp_RegisterTask(pellStore_Rcv_MixMatch::groupsKind().taskCode, pellStore_Rcv_MixMatch::RunGroupsTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_MixMatch::levelsKind().taskCode, pellStore_Rcv_MixMatch::RunLevelsTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_MixMatch::itemsKind().taskCode, pellStore_Rcv_MixMatch::RunItemsTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_ConsolidatedSales::kind().taskCode,
                              pellStore_Rcv_ConsolidatedSales::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_PriceChanges::kind().taskCode, pellStore_Rcv_PriceChanges::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_Kits::kind().taskCode, pellStore_Rcv_Kits::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_PriceLevel::kind().taskCode, pellStore_Rcv_PriceLevel::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_PromoPrices::kind().taskCode, pellStore_Rcv_PromoPrices::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_PO::kind().taskCode, pellStore_Rcv_PO::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_Transfers::kind().taskCode, pellStore_Rcv_Transfers::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_TransferDirect::kind().taskCode, pellStore_Rcv_TransferDirect::RunTask);
    // The matrix import has a single entry here, registered under the code of its group Kind.
    pellTask::gp_RegisterTask(pellStore_Rcv_Matrix::groupKind().taskCode, pellStore_Rcv_Matrix::RunTask);
    // This code is written out instead of being read from a Kind, so a change of the code has to
    // be made here as well.
    pellTask::gp_RegisterTask(QStringLiteral("SNOTERCV"), pellStore_Rcv_Notes::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_AdditionalInfo_Defs::kind().taskCode, pellStore_Rcv_AdditionalInfo_Defs::RunTask);
    // The names and vendors Kinds of this import share one task code, set in infoKind, so one
    // registration covers both and RunTask runs them in turn. The literal must stay equal to the
    // one in infoKind.
    pellTask::gp_RegisterTask(QStringLiteral("SAIRCV"), pellStore_Rcv_AdditionalInfo::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_SalesCodes::kind().taskCode, pellStore_Rcv_SalesCodes::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_Names::kind().taskCode, pellStore_Rcv_Names::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_HotKey::kind().taskCode, pellStore_Rcv_HotKey::RunTask);
    // This namespace is spelled with a small "rcv", unlike its neighbours, and C++ tells the two
    // apart.
    pellTask::gp_RegisterTask(pellStore_rcv_Pictures::kind().taskCode, pellStore_rcv_Pictures::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_InternalUseCodes::kind().taskCode, pellStore_Rcv_InternalUseCodes::RunTask);
    pellTask::gp_RegisterTask(pellStore_Rcv_Files::kind().taskCode, pellStore_Rcv_Files::RunTask);
}

}  // namespace pellStoreImports
