#pragma once
// Table 31, PriceLevel: price levels (a level code with an amount and a method) for one
// item (SL), a department (DeptCode), a vendor (Vendor) or all items (AllItems), each row
// with a number of its own (UniqueID). The hub sends the table whole to the stores as
// "[PRICE LEVEL]" sections (HBPL); the record is never packed.
//
// Older tables are brought up to date at start-up, one generation after the other:
// 7 columns (SL to AllItems) + Status (blanks), + UniqueID (rows numbered 2 to n+1),
// + ChangeDate (today), then the numbers repaired, Level widened to CHAR(3), the indexes
// made again with idx_4 unique, and + Updated. The repair and the widening each run in a
// transaction of their own; a step that fails rolls its transaction back and leaves the
// table at 10 columns, so the next start tries again.
#include "records/zolDBRK_Frame.h"

// One PriceLevel row, in column order.
struct PriceLevelsRecord {
    QString SL;          // text 8: the item code
    QString Level;       // text 3
    float Amount{};      // the column keeps two decimals
    qint16 Method{};
    QString DeptCode;    // text 11
    QString Vendor;      // text 15
    QString AllItems;    // text 1
    QString Status;      // text 1
    qint32 UniqueID{};
    QString ChangeDate;  // text 8: "yyyymmdd"
    QString Updated;     // text 1
};

namespace zolDBRK_PriceLevels {

extern ::PriceLevelsRecord gPriceLevelsRec;

zolDBRK_Frame::TableModule& module();

// Fills slot t ("PriceLevel"); creates the table when missing, else upgrades it.
void InitTable(int t, const QString& dataPath);
// The highest UniqueID of the table plus 1 (Null numbers left out, alike on every
// engine); 0 when no row holds a number. Moves the table's current row.
qint32 NextUniqueID();
// Gives every row without a number one above the highest, removes the second of two
// item rows of the same SL and Level, then gives each group of rows that shares a number
// with another group a fresh one. The numbering and removal run in one transaction
// (rolled back on an error). False when a step failed (reported, nothing half done).
bool RepairUniqueIDs();

}  // namespace zolDBRK_PriceLevels
