#pragma once
// Table 21, the item vendors of one store ("InvtVendors" + store number): the vendors an
// item can be bought from besides its main vendor, one row per item and vendor, with the
// vendor's catalogue number and the cost. The hub sends an item's first vendor row to
// the stores as an "[ALT VENDOR]" text section (HBAV).
#include "records/zolDBRK_Frame.h"

// One item-vendor row, in column order. Packed: 77 bytes (no exchange file carries it).
struct InventoryVendorsRecord {
    qint32 RecordNum{};  // the item's record number
    QString APCode;      // text 15: the vendor code
    QString ItemID;      // text 25: the item code
    QString CatalogID;   // text 25: the vendor's catalogue number
    qint64 Cost{};       // currency; above 999,999,999 loads as 0
};

namespace zolDBRK_Inventory_Vendors {

inline constexpr int kPackedSize = 77;

extern ::InventoryVendorsRecord gInventoryVendorsRec;

zolDBRK_Frame::TableModule& module();

// Points slot t at InvtVendors<store> (store: 1-4 digits; anything else names no table).
// A missing table is created with its three indexes; an existing one whose ItemID is
// still 15 wide is widened (ItemID and CatalogID to 25, idx_2 made again). A failing
// create raises.
void InitTable(int t, const QString& dataPath, const QString& store);
void ClearRecord();

}  // namespace zolDBRK_Inventory_Vendors
