#pragma once
// zolPell's table registry: table numbers 0 to 42, the module that serves each number,
// the engine's callbacks routed by number, and the start-up routines that open the
// database and initialise every table in a fixed order. Table modules enter themselves
// with Register (zolPell's list of Register calls is pellTables); a number that
// no module serves yet is skipped everywhere.
#include "records/zolTableRegistry.h"

// True on the hub. OpenAllTables sets it when the Common row's MultiStore is "H" and
// never clears it; zolPell's start-up decides it again.
extern bool gbHubSite;

namespace pellDBRK_Interface {

enum TableNumber : qint16 {
    tblStation = 0, tblCommon = 1, tblNotes = 2, tblTenderTypes = 3, tblVendors = 4, tblInventory = 5,
    tblKits = 6, tblQPrice = 7, tblSalesHubHead = 8, tblSalesHubItem = 9, tblSalesHead = 10, tblSalesItem = 11,
    tblNames = 12, tblDept = 13, tblInvtXfer = 14, tblInvtQuantity = 15, tblUpc = 16,
    tblAdditionalInfoDefinitions = 18, tblNameAdditionalInfo = 19, tblVendorAdditionalInfo = 20,
    tblInventoryVendors = 21, tblStore = 23, tblPOHistory = 24, tblTimeClock = 25, tblSalesCodes = 26,
    tblMatrixGroups = 27, tblMtxGroupAxises = 28, tblMtxItem = 29, tblPromoPricing = 30, tblPriceLevels = 31,
    tblConsolidatedHistory = 33, tblLoginSec = 35, tblPOHeader = 36, tblPOLine = 37, tblException = 38,
    tblInvtHistory = 39, tblMixGroups = 40, tblMixGroupLevels = 41, tblMixItem = 42,
};
inline constexpr qint16 kTableCount = 43;

// The registry itself (the engine calls back into it once OpenAllTables installed it).
zolTableRegistry& registry();
// Enters a table module under its number (17, 22, 32, 34 and numbers outside 0..42 are
// refused). Call before OpenAllTables.
void Register(int t, zolDBRK_Frame::TableModule& module);

// Opens the database and initialises every registered table in the fixed order; the
// sales tables 8 to 11 by the Common row. False only when the database cannot be opened.
// An error raised by a table's creation (zolRuntimeError) ends it and reaches the caller.
bool OpenAllTables();
void CloseAllTables();
bool ReopenAllTables();

void LoadRecord(int t);
void StoreRecord(int t);
void SetKey(int t, int key);
QString InsertValues(int t);

// This workstation's Stations row (station number from the data-path object).
bool ReadStationRecord();
// The first COMMON row in the table's natural order.
bool ReadCommonRecord();
bool OpenTableByNumber(int t);

}  // namespace pellDBRK_Interface
