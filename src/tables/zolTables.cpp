/*
 * Connects the table modules with their numbers, so that other code can reach a table by number
 * without knowing its module. gp_RegisterAll has to run before such a lookup. HasColumn is
 * separate from this and only asks the catalog about one column.
 */
#include "zolTables.h"

#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "zolDBRK_AdditionalInfo_Defintions.h"
#include "zolDBRK_Common.h"
#include "zolDBRK_Dept.h"
#include "zolDBRK_Inventory.h"
#include "zolDBRK_Inventory_Vendors.h"
#include "zolDBRK_LoginSec.h"
#include "zolDBRK_Name_AdditionallInfo.h"
#include "zolDBRK_Names.h"
#include "zolDBRK_Notes.h"
#include "zolDBRK_POHeader.h"
#include "zolDBRK_POHistory.h"
#include "zolDBRK_POLine.h"
#include "zolDBRK_SalesCodes.h"
#include "zolDBRK_Station.h"
#include "zolDBRK_Store.h"
#include "ZolDBRK_TenderTypes.h"
#include "zolDBRK_TimeClock.h"
#include "zolDBRK_Upc.h"
#include "zolDBRK_Vendor_AdditionallInfo.h"
#include "zolDBRK_Vendors.h"

namespace zolTables {

// Each module() call builds its table if this is the first use. The tables are function-local
// statics, so what is registered here stays valid until the program ends. A new module needs its
// header above and its own line here, with its own number: a wrong pairing would put one table's
// layout under another's number.
void gp_RegisterAll() {
    using namespace pellDBRK_Interface;
    // One line per table module, by its number in zolPell.
    Register(tblStation, zolDBRK_Station::module());
    Register(tblCommon, zolDBRK_Common::module());
    Register(tblStore, zolDBRK_Store::module());
    Register(tblSalesCodes, zolDBRK_SalesCodes::module());
    Register(tblLoginSec, zolDBRK_LoginSec::module());
    Register(tblTenderTypes, ZolDBRK_TenderTypes::module());
    Register(tblTimeClock, zolDBRK_TimeClock::module());
    Register(tblNotes, zolDBRK_Notes::module());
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
}

// Case is ignored because an engine may list a name in other letters than the code uses, such as
// vendcode for VENDCODE.
bool HasColumn(const QString& table, const QString& column) {
    for (const zolColumnInfo& c : ZolDBRK_MSDE::Columns(table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace zolTables
