#pragma once
// Table 24, POHistory<store>: one row per quantity of an item received or moved under a
// purchase-order number, with its cost, vendor, clerk and dates. Each store keeps its rows
// in a table named after its store number, and the hub holds one per store. A store sends
// its new rows to the hub as packed records in the file "STPB"; the transfer program
// writes rows for the quantities its transfers issue ("X") and receive ("R").
#include "records/zolDBRK_Frame.h"

// One POHistory row in column order. Packed: 110 bytes, the STPB record.
struct POHistoryRecord {
    QString DateReceived;  // text 8
    QString PONumber;      // text 10
    qint32 InvUID{};
    qint16 Spare{};
    float UnitQty{};
    qint64 UnitCost{};     // currency (ten-thousandths), stored to three decimals
    qint16 Pack{};
    QString VendorCode;    // text 15
    QString Status;        // text 1
    QString Poll;          // text 1: "Y" changed since the last export
    QString ARCode;        // text 15
    QString SalesCode;     // text 8
    qint32 UniqueID{};     // unique; given by the writer of the row
    QString DateOrdered;   // text 8
    QString SPARE2;        // text 20
};

namespace zolDBRK_POHistory {

extern POHistoryRecord gPOHistoryRec;

zolDBRK_Frame::TableModule& module();

}  // namespace zolDBRK_POHistory
