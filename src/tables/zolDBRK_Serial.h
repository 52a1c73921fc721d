#pragma once
// The serial numbers of serialized items (table "serial"): one row per serial number
// received for an item, with its receiving and selling references. zolFwr carries the
// module and touches the table at start-up only: a missing table is created, an existing
// one gets its unique index on (InvUID, SerialNum), after the sold rows that stand in
// its way have been removed.
#include "records/zolDBRK_Frame.h"

struct SerialRecord {
    qint32 InvUID{};
    QString RecDate;       // text 8
    QString SoldDate;      // text 8: blank while unsold
    QString SerialNum;     // text 25
    QString HasSold;       // text 1
    QString RecPO;         // text 8
    QString SoldInvoice;   // text 7
    QString Vendor;        // text 15
    qint16 LineNum{};
    QString Importer;      // text 25
    QString Country;       // text 25
    QString Manufacturer;  // text 30
};

namespace zolDBRK_Serial {

extern ::SerialRecord gSerialRec;

zolDBRK_Frame::TableModule& module();

// Describes the table in slot t; creates it with its seven indexes when missing, else
// makes sure of idx_6. Rows that break idx_6: one box "Duplicate Keys Found", the sold
// duplicates removed and one more attempt; a pair with no sold row keeps the index from
// being made, quietly. Any other failure is given up without a message.
void InitTable(int t, const QString& dataPath);
// Removes, of each pair of rows with one item and serial number (case aside), the sold
// row (the later one when both are sold); False when the rows cannot be read.
bool RemoveDuplicateSerials(int t);

}  // namespace zolDBRK_Serial
