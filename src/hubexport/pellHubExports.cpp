/*
 * Ties the task codes of the hub exports to the functions that run them. Code and entry on each
 * line come from the same export namespace, so a code is changed in that export's kind and not
 * here. Registration only hands over function addresses: no export runs, and its work begins when
 * the dispatcher calls the entry. An export that is not entered here is not made known to pellTask
 * by this function.
 */
#include "hubexport/pellHubExports.h"

#include "exchange/pellTask.h"
#include "hubexport/pellHub_Snd_ConsolidatedSales.h"
#include "hubexport/pellHub_Snd_Departments.h"
#include "hubexport/pellHub_Snd_Inventory.h"
// Customers, vendors, additional info, definitions, sales codes, purchase orders.
#include "hubexport/pellHub_Snd_AdditionalInfo.h"
#include "hubexport/pellHub_Snd_AdditionalInfo_Def.h"
#include "hubexport/pellHub_Snd_Names.h"
#include "hubexport/pellHub_Snd_PO.h"
#include "hubexport/pellHub_Snd_SalesCodes.h"
#include "hubexport/pellHub_Snd_Vendors.h"
// Promotions, price levels and price changes.
#include "hubexport/pellHub_Snd_PriceChanges.h"
#include "hubexport/pellHub_Snd_PriceLevel.h"
#include "hubexport/pellHub_Snd_PromoPrice.h"
#include "hubexport/pellHub_Snd_Kits.h"
#include "hubexport/pellHub_Snd_MixMatch.h"
#include "hubexport/pellHub_Snd_QtyPrices.h"
#include "hubexport/pellHub_Snd_QtyOnHand.h"
#include "hubexport/pellHub_Snd_Transfers.h"
#include "hubexport/pellHub_Snd_UPC.h"
// Matrix groups, AR codes, internal use codes, hot keys, pictures and user files.
#include "hubexport/pellHub_Snd_ArCodes.h"
#include "hubexport/pellHub_Snd_Files.h"
#include "hubexport/pellHub_Snd_HotKey.h"
#include "hubexport/pellHub_Snd_InternalUseCodes.h"
#include "hubexport/pellHub_Snd_Matrix.h"
#include "hubexport/pellHub_Snd_Pictures.h"

namespace pellHubExports {

// Calling kind() here builds each export's description, where it is a function-local static,
// during start-up. The exporter object comes later: pellHub_Snd_ArCodes, for example, creates its
// own at the first RunTask. A new export needs its header included above and one more line in this
// function.
void gp_RegisterTasks() {
    // One line per export: its task code and its entry.
    pellTask::gp_RegisterTask(pellHub_Snd_Departments::kind().taskCode, pellHub_Snd_Departments::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_Inventory::kind().taskCode, pellHub_Snd_Inventory::RunTask);
    // Customers, vendors, additional info, definitions, sales codes, purchase orders.
    pellTask::gp_RegisterTask(pellHub_Snd_AdditionalInfo_Def::kind().taskCode, pellHub_Snd_AdditionalInfo_Def::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_SalesCodes::kind().taskCode, pellHub_Snd_SalesCodes::RunTask);
    // One registration serves both customers and vendors: the two kinds carry the same task code,
    // HAISND, so namesKind() merely supplies it. RunTask then picks the table from the request
    // flags or the mode, which means vendorsKind() needs no line of its own.
    pellTask::gp_RegisterTask(pellHub_Snd_AdditionalInfo::namesKind().taskCode, pellHub_Snd_AdditionalInfo::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_Names::kind().taskCode, pellHub_Snd_Names::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_Vendors::kind().taskCode, pellHub_Snd_Vendors::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_PO::kind().taskCode, pellHub_Snd_PO::RunTask);
    // Promotions, price levels and price changes.
    pellTask::gp_RegisterTask(pellHub_Snd_PromoPrice::kind().taskCode, pellHub_Snd_PromoPrice::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_PriceLevel::kind().taskCode, pellHub_Snd_PriceLevel::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_PriceChanges::kind().taskCode, pellHub_Snd_PriceChanges::RunTask);
    // Quantity prices, kits and mix-and-match.
    pellTask::gp_RegisterTask(pellHub_Snd_QtyPrices::kind().taskCode, pellHub_Snd_QtyPrices::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_Kits::kind().taskCode, pellHub_Snd_Kits::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_MixMatch::kind().taskCode, pellHub_Snd_MixMatch::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_UPC::kind().taskCode, pellHub_Snd_UPC::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_QtyOnHand::kind().taskCode, pellHub_Snd_QtyOnHand::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_ConsolidatedSales::kind().taskCode, pellHub_Snd_ConsolidatedSales::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_Transfers::kind().taskCode, pellHub_Snd_Transfers::RunTask);
    // Matrix groups, AR codes, internal use codes, hot keys, pictures and user files.
    pellTask::gp_RegisterTask(pellHub_Snd_Matrix::kind().taskCode, pellHub_Snd_Matrix::RunTask);
    // The code registered is HARCSND. This entry leads to a class derived from HubExport that
    // overrides the store step, yet it is registered like the others, because the dispatcher sees
    // only the function.
    pellTask::gp_RegisterTask(pellHub_Snd_ArCodes::kind().taskCode, pellHub_Snd_ArCodes::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_InternalUseCodes::kind().taskCode, pellHub_Snd_InternalUseCodes::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_HotKey::kind().taskCode, pellHub_Snd_HotKey::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_Pictures::kind().taskCode, pellHub_Snd_Pictures::RunTask);
    pellTask::gp_RegisterTask(pellHub_Snd_Files::kind().taskCode, pellHub_Snd_Files::RunTask);
}

}  // namespace pellHubExports
