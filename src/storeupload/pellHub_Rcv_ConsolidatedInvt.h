#pragma once
// Task HCONIRCV: the hub copies every store's quantity on hand of each stocked item
// (status below "B", NonDecrement and FlgMatrix below "Y") from its copy of the store's
// item table (invt<store>, filled by HINVTRCV) into the chain's quantity table
// (InvtQuantity, one row per item and store, Poll "Y" for HQTYSND). It reads no exchange
// file; the hub's receive-all run starts it after the imports with CONSINVT=Y.
//
// - The item tables are the database's tables named INVT and 1 to 4 digits (any case);
//   a name of INVT and more digits is no store's and is passed over with a logged line.
//   FROMSTORE= (MANUAL= before it) names one store: the item tables whose digits have
//   that value (2 and 0002 both take invt0002); no table is made for it.
// - Per store, in one transaction: the quantity rows of its stocked items are set to the
//   item's QtyOnHand (rounded to the column's two decimals), rows are added for stocked
//   items with a record number above 10, then every item's flag is cleared, except in the
//   hub's own store's table. A store that fails is rolled back whole and logged, and the
//   next store follows. A quantity the column cannot hold (a million or more) leaves the
//   item's row as it was, with a logged line.
// - Result line "Store Inventory Consolidated", with "No " in front when no stocked item
//   was found. The task fails only when a store or the quantity table failed.
#include <QString>

namespace pellHub_Rcv_ConsolidatedInvt {

struct Parameters {
    QString fromStore;  // FROMSTORE=, replaced by MANUAL= when that is not blank
    QString dataPath;   // DATAPATH= without a trailing separator; blank: the data folder
};

bool RunTask();
// Fills params() from gsTaskParameters.
void ReadParameters();
// Consolidates the stores' tables; True when at least one stocked item was found.
// `failed` tells that a store or the quantity table could not be done.
bool ConsolidateInventory(bool& failed);
const Parameters& params();

}  // namespace pellHub_Rcv_ConsolidatedInvt
