/*
 * Fills zolPell's table registry, pairing each table number with the object that the table's own
 * module() returns. All the work is one run of Register calls, with no branch and no state kept
 * here. Most tables have a module to themselves, but sales heads and sales items each serve two
 * table numbers from one module.
 */
#include "pellTables.h"

#include "records/pellDBRK_Interface.h"
#include "tables/ZolDBRK_TenderTypes.h"
#include "tables/zolDBRK_AdditionalInfo_Defintions.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_ConsolidatedHistory.h"
#include "tables/zolDBRK_Dept.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_Inventory_Vendors.h"
#include "tables/zolDBRK_Kits.h"
#include "tables/zolDBRK_InvtQuantity.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "tables/zolDBRK_LoginSec.h"
#include "tables/zolDBRK_MIXGroupLevels.h"
#include "tables/zolDBRK_MixGroups.h"
#include "tables/zolDBRK_MixItem.h"
#include "tables/zolDBRK_Name_AdditionallInfo.h"
#include "tables/zolDBRK_Names.h"
#include "tables/zolDBRK_Notes.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POHistory.h"
#include "tables/zolDBRK_POLine.h"
#include "tables/zolDBRK_QPrice.h"
#include "tables/zolDBRK_SalesCodes.h"
#include "tables/zolDBRK_Station.h"
#include "tables/zolDBRK_Store.h"
#include "tables/zolDBRK_TimeClock.h"
#include "tables/zolDBRK_Upc.h"
#include "tables/zolDBRK_Vendor_AdditionallInfo.h"
#include "tables/zolDBRK_Vendors.h"
#include "tables/zolDBRK_SalesHead.h"
#include "tables/zolDBRK_SalesItem.h"
#include "tables/zolDBRK_Exception.h"
#include "tables/zolDBRK_InvtHistory.h"
// Price levels and promotions.
#include "tables/zolDBRK_PriceLevels.h"
#include "tables/zolDBRK_PromoPricing.h"
// Matrix groups.
#include "tables/zolDBRK_MtxItem.h"
#include "tables/zolDBRK_matrixGroups.h"
#include "tables/zolDBRK_mtxGroupAxises.h"

namespace pellTables {

// A Register call that throws ends the function at that line, and the tables listed below it are
// not entered. A new table needs its header above and a line here: a forgotten header stops the
// build, but a forgotten line compiles and leaves the table out of the registry.
void gp_RegisterAll() {
    using namespace pellDBRK_Interface;
    // One line per table module, by its number in zolPell.
    Register(tblStation, zolDBRK_Station::module());
    Register(tblCommon, zolDBRK_Common::module());
    Register(tblStore, zolDBRK_Store::module());
    Register(tblSalesCodes, zolDBRK_SalesCodes::module());
    Register(tblLoginSec, zolDBRK_LoginSec::module());
    // This namespace starts with a capital Z, unlike its neighbours; C++ tells the two apart.
    Register(tblTenderTypes, ZolDBRK_TenderTypes::module());
    Register(tblTimeClock, zolDBRK_TimeClock::module());
    Register(tblNotes, zolDBRK_Notes::module());
    // Here and in the next two lines the module names are spelled differently from the table
    // constants. They must match the names their headers declare, so correcting the spelling in
    // this place alone breaks the build.
    Register(tblAdditionalInfoDefinitions, zolDBRK_AdditionalInfo_Defintions::module());
    Register(tblNameAdditionalInfo, zolDBRK_Name_AdditionallInfo::module());
    Register(tblVendorAdditionalInfo, zolDBRK_Vendor_AdditionallInfo::module());
    Register(tblNames, zolDBRK_Names::module());
    Register(tblVendors, zolDBRK_Vendors::module());
    Register(tblDept, zolDBRK_Dept::module());
    Register(tblPOHistory, zolDBRK_POHistory::module());
    Register(tblPOHeader, zolDBRK_POHeader::module());
    Register(tblPOLine, zolDBRK_POLine::module());
    Register(tblInventory, zolDBRK_Inventory::module());
    Register(tblInventoryVendors, zolDBRK_Inventory_Vendors::module());
    Register(tblUpc, zolDBRK_Upc::module());
    // One module serves both sales head tables. The number goes in twice, to Register and to
    // module(), and the two must agree, or one table would be entered with the other's module.
    Register(tblSalesHubHead, zolDBRK_SalesHead::module(tblSalesHubHead));
    Register(tblSalesHead, zolDBRK_SalesHead::module(tblSalesHead));
    // Sales items follow the same pattern, and again the number in module() has to be the one
    // being registered.
    Register(tblSalesHubItem, zolDBRK_SalesItem::module(tblSalesHubItem));
    Register(tblSalesItem, zolDBRK_SalesItem::module(tblSalesItem));
    Register(tblException, zolDBRK_Exception::module());
    Register(tblInvtHistory, zolDBRK_InvtHistory::module());
    // Price levels and promotions.
    Register(tblPriceLevels, zolDBRK_PriceLevels::module());
    Register(tblPromoPricing, zolDBRK_PromoPricing::module());
    // Quantity prices, kits and mix-and-match.
    Register(tblQPrice, zolDBRK_QPrice::module());
    Register(tblKits, zolDBRK_Kits::module());
    Register(tblMixGroups, zolDBRK_MixGroups::module());
    // The capitals in MIXGroupLevels differ from MixGroups above; the include name has them too,
    // which matters on a case-sensitive file system.
    Register(tblMixGroupLevels, zolDBRK_MIXGroupLevels::module());
    Register(tblMixItem, zolDBRK_MixItem::module());
    Register(tblInvtQuantity, zolDBRK_InvtQuantity::module());
    Register(tblInvtXfer, zolDBRK_InvtXfer::module());
    Register(tblConsolidatedHistory, zolDBRK_ConsolidatedHistory::module());
    // Matrix groups.
    Register(tblMatrixGroups, zolDBRK_matrixGroups::module());
    Register(tblMtxGroupAxises, zolDBRK_mtxGroupAxises::module());
    Register(tblMtxItem, zolDBRK_MtxItem::module());
}

}  // namespace pellTables
