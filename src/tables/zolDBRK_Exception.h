#pragma once
// Table 38, SaleExceptions: one row per exception a store's point of sale recorded (a
// price change, a discount, a void ...) with its time, sales code, invoice, item and
// amounts. A store sends its unsent rows to the hub as packed records (exchange file
// STEH); the hub inserts them into its own table.
#include "records/zolDBRK_Frame.h"

// One exception row in record order: ExceptID (column 15) first, then columns 0 to 14,
// then Poll. SaleTime is an INTEGER column held in 16 bits, Qty and DiscPC MONEY columns
// held as singles. Packed: 114 bytes, the STEH record.
struct ExceptionRecord {
    qint32 ExceptID{};     // the exception's number within its store
    QString SaleDate;      // text 8, yyyymmdd
    qint16 SaleTime{};
    QString sCode;         // text 8: the sales code
    QString Invoice;       // text 7
    qint16 Store{};
    qint16 Station{};
    QString ExCode;        // text 2: the exception's code
    QString item;          // text 8: the item code
    float Qty{};
    qint64 NetPrice{};     // currency
    qint64 SoldPrice{};
    qint64 DiscAmount{};
    float DiscPC{};
    qint64 PriceChange{};
    QString Description;   // text 30
    QString Poll;          // text 1: "Y" not yet sent to the hub
};

namespace zolDBRK_Exception {

inline constexpr int kPackedSize = 114;

extern ExceptionRecord gExceptionRec;

// A load never keeps the previous row's value: a Null column loads as blanks or 0, and a
// SaleTime beyond the 16-bit range as 0.
zolDBRK_Frame::TableModule& module();

}  // namespace zolDBRK_Exception
