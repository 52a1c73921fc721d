#pragma once
// Tables 11 and 9, the sales lines: one row per line of a sale. Table 11 is one store's
// table ("SALESITEM" + store), table 9 the hub's consolidated one ("SALEHUBITEM"), each
// with its own keys and indexes. The packed record (231 bytes) is the line record of the
// store's sales upload, read back by the hub's sales import: every packed header is
// followed by its lines.
#include "records/zolDBRK_Frame.h"

// One sales line in column order (also the packed order). LineNum (a NUMERIC column) and
// DiscountType (an INTEGER column) are 16-bit in the record; the currency fields keep four
// decimals where the columns keep three.
struct SalesItemRecord {
    qint32 SaleID{};        // the sale's number, the header's SALEID
    qint16 StoreNum{};
    QString Invoice;        // text 7
    qint16 LineNum{};       // 1, 2, 3 ... within the sale, without gaps
    QString SCode;          // text 8
    qint32 InvUID{};        // the item's RecordNum; 2 to 10 mark lines that are no items
    QString Dept;           // text 11
    QString Vendor;         // text 15
    float Ordered{};
    float Shipped{};
    qint64 Cost{};          // currency
    qint64 ListPrice{};
    qint64 ItemPrice{};
    qint64 LineTotal{};
    QString Taxed;          // text 1
    float DiscountPC{};
    qint64 DiscountAmt{};
    qint16 DiscountType{};
    QString Description;    // text 30
    QString Kit;            // text 1
    qint64 KitPrice{};
    qint64 ListCost{};
    float TaxRate{};
    qint64 Linetax{};
    QString Poll;           // text 1: "Y" not yet sent to the hub
    QString Status;         // text 1
    QString SaleDate;       // text 8
    qint64 Spare1{};
    QString Exception;      // text 2
    QString Reference;      // text 20
    QString SL;             // text 8: the item code
    QString Spare2;         // text 12
    qint32 HubUID{};        // the hub-wide number of the line's sale (table 9)
};

namespace zolDBRK_SalesItem {

inline constexpr int kPackedSize = 231;

extern SalesItemRecord gSalesItemRec;

// The module serving table t: the hub's (9) or, for any other number, a store's (11). Both
// share gSalesItemRec. A load clears the record first: a Null, missing or out-of-range
// column leaves 0 or blanks.
zolDBRK_Frame::TableModule& module(int t);

// Points t at its table and creates it when missing (an existing table is left alone).
// `store` (t = 11): 1-4 digits; `name`: a plain identifier that replaces the table's name.
// Anything else names no table: the refusal is logged and nothing runs.
void InitTable(int t, const QString& dataPath, const QString& store, const QString& name = {});

// The record to blanks and zeros.
void ClearRecord();

// Reads line `line` of sale `sale` into gSalesItemRec. A line of 0 becomes 1 and a table of
// 0 becomes 11, in the caller's variables. Table 11: by SaleID and LineNum (key 0). Other
// tables: by HubUID and LineNum (key 4) when `hubUID` is above 0, else by the Store of
// gSalesHeadRec, SaleID and LineNum (key 0). False when there is no such line.
bool ReadSaleLine(qint32 sale, qint16& line, qint16& table, qint32 hubUID);

}  // namespace zolDBRK_SalesItem
