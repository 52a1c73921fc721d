#pragma once
// zolFwr's table registry: 24 table slots, the table module that serves each (one module
// and its one record may serve several slots: this store's items and another store's),
// the engine's four callbacks routed by slot, and the start-up routines that open the
// database and describe the program's tables. A slot whose module is not built yet is
// skipped everywhere: its descriptor stays blank, which counts as opened.
#include "records/zolTableRegistry.h"

namespace fwrDBRK_Interface {

enum TableSlotFwr : qint16 {
    fwrCommon = 0, fwrInvtXfer = 1, fwrInvtQuantity = 2, fwrNotes = 3, fwrSalesCodes = 4, fwrInventory = 5,
    fwrUpc = 6, fwrVendors = 7, fwrInventoryVendors = 8, fwrSerial = 9, fwrPOHistory = 10, fwrStore = 11,
    fwrLoginSec = 12, fwrDept = 13, fwrPOHeader = 14, fwrPOLine = 15,
    fwrInventory16 = 16, fwrInventory17 = 17, fwrSourceInventory = 18, fwrDestInventory = 19, fwrInventory20 = 20,
    fwrDestInvtXfer = 21, fwrSourcePOHistory = 22, fwrDestPOHistory = 23,
};
inline constexpr qint16 kSlotCount = 24;
// The first slots, opened at start-up and again after a network-down switch.
inline constexpr qint16 kStartupSlots = 16;

zolTableRegistry& registry();
// Enters zolFwr's table modules under their slots. Calling it again changes nothing.
void gp_RegisterAll();

// Opens the database and describes slots 0 to 15 for this site's store (the COMMON row's
// StoreNumber); sets gsSourceStore, gsDestinationStore and gsViewStore to it. False when
// COMMON does not open, its row cannot be read, or the second database open fails: then
// no other table is described (never store 0's tables by default). A later slot that
// cannot be created does not stop it; its open mark shows it.
bool OpenAllTables();
// Opens slots 0 to 15 in order; False at the first that does not open (later ones are
// not tried). A slot with no SQL name counts as opened.
bool ReopenAllTables();
// Closes every slot marked open.
void CloseAllTables();

void LoadRecord(int t);
void StoreRecord(int t);
void SetKey(int t, int key);
QString InsertValues(int t);

}  // namespace fwrDBRK_Interface
