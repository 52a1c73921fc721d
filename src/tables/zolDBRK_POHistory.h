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

// Points slot t at POHistory<suffix> (the store number, 1 to 4 digits; POHistory when the
// suffix is blank) and creates the table with its eight indexes when missing; an existing
// table is left as it is. Any other suffix leaves the slot without a table name and
// creates nothing. The data path is not used.
void InitTable(int t, const QString& dataPath, const QString& suffix);
void BuildCreateSQL(int t);
void LoadRecord(int t);
void StoreRecord(int t);
// Keys: 0 Status, DateReceived, PONumber, InvUID; 1 Status, InvUID, DateReceived;
// 2 PONumber, InvUID; 3 ARCode, DateReceived, InvUID; 4 UniqueID; 5 VendorCode, UniqueID;
// 6 Poll, UniqueID; 7 Status, VendorCode, DateReceived, UniqueID. Any other number
// defines nothing.
void SetKey(int t, int key);
// The literal value list of an insert (a lone quote becomes a blank).
QString InsertValues();
// Turns each lone quote of the texts into a blank, in place.
void EscapeRecord();
// Every text blank, every number 0.
void ClearRecord();

// Clears gPOHistoryRec (tests, a new run).
void reset();

}  // namespace zolDBRK_POHistory
