#pragma once
// Table 30, PromoPrices: promotional price changes for one item (SL, and its record
// number Invuid) or a department (Dept), each with its store, start, end and change
// dates, the amount and its type, the send flag Poll, a group and a number of its own
// (UniqueID, by which the stores take each promotion in). The hub sends the rows as
// "[PROMO]" sections (HBPP); the record is never packed. An existing table is used as it
// is: there is no upgrade.
#include "records/zolDBRK_Frame.h"

// One PromoPrices row, in column order.
struct PromoPricingRecord {
    qint16 Store{};
    QString SL;          // text 8: the item code
    QString Dept;        // text 11
    double StartDate{};  // dates (OLE days)
    double EndDate{};
    double ChangeDate{};
    qint64 PriceChange{};  // Currency: ten-thousandths
    qint16 ChangeType{};
    QString Poll;        // text 1: "Y" to be sent
    qint32 GroupID{};    // the column is SMALLINT: a value beyond it is refused by the database
    qint32 Invuid{};     // the item's record number; the column refuses Null
    qint32 UniqueID{};
};

namespace zolDBRK_PromoPricing {

extern ::PromoPricingRecord gPromoPricingRec;

zolDBRK_Frame::TableModule& module();

// Fills slot t ("PromoPrices"); creates the table with its ten indexes when missing.
void InitTable(int t, const QString& dataPath);

}  // namespace zolDBRK_PromoPricing
