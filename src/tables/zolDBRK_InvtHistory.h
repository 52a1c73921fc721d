#pragma once
// Table 39, InvtHistory: a change log of items, one row per recorded change, with the
// item's identity, prices, costs, quantity and flags as they stood then, the date, time,
// operation, change type, store and user. Rows are numbered by the database (UniqueID,
// the primary key PK_Invthistory). zolPell's only writer is the price-change import,
// which logs each item before ("Us") and after ("Uf") a change from the hub.
#include "records/zolDBRK_Frame.h"

#include <QDateTime>

// The store chosen in zolFwr's item lookup, as text; zolPell leaves it empty.
extern QString gsStore;

// One history row in column order. SCode is 8 characters of a CHAR(15) column; TaxCode is
// a text of variable length (the only one); UniqueID is the database's number of the row.
struct InvtHistoryRecord {
    QString SL;            // text 8
    QString Operation;     // text 6: "Us" before a price change, "Uf" after it
    QString SCode;         // text 8: the user's sales code
    QString DateChange;    // text 8, yyyymmdd
    qint16 Time{};         // hours * 100 + minutes
    qint64 LastCost{};     // currency
    qint64 AvgCost{};
    qint64 Price{};
    float QtyOnHand{};
    QString TaxCode;       // variable length
    QString DeptCode;      // text 11
    qint16 Store{};
    QString ItemID;        // text 25
    QString ChangeType;    // text 1: "H" from the hub, "M" the default
    QString AllowDiscount; // text 1
    QString NonDecrement;  // text 1
    qint32 InvUID{};       // the item's RecordNum
    QString PriceCode;     // text 1
    QString Spare2;        // text 19: the item's price factor, blank-filled
    qint32 UniqueID{};     // the row's number; never written to a table
};

namespace zolDBRK_InvtHistory {

extern InvtHistoryRecord gInvtHistoryRec;

zolDBRK_Frame::TableModule& module();

// Points t at InvtHistory (legacy file dataPath\InvtHistory.ZOL). A missing table is
// created with UniqueID and its primary key; an older one without UniqueID gets both (its
// rows kept and numbered); one whose rows hold a 15-wide ItemID has it widened to 25.
void InitTable(int t, const QString& dataPath);

// Logs the current item (gInventoryRec) as a history row of table 39: `operation` ("Us",
// "Uf"), `changeType` ("" becomes "M", in the caller's variable too), today's date and the
// time, the store of gsStore when that is a number (else this site's store number), the
// first 8 characters of gsUserID, the item's RecordNum as InvUID and a blank price code.
// Never fails its caller: a refused insert is reported by the record engine.
void AddFromInventory(const QString& operation, QString& changeType);

// Tests: the moment AddFromInventory takes as now (invalid: the clock).
void setClockForTests(const QDateTime& now);

}  // namespace zolDBRK_InvtHistory
