#pragma once
// Table 7, the quantity prices: the price breaks of an item, one row per quantity and
// price type, naming the item by its code SL and its unique number InvUID. Its packed
// record (25 bytes) is the record of the exchange file HBQP.
#include "records/zolDBRK_Frame.h"

// One quantity-price row, in column order (also the packed order).
struct QPriceRecord {
    QString SL;        // text 8: the item code
    float QTY{};       // the column is REAL
    qint64 PRICE{};    // Currency; the column is DECIMAL (10,4)
    QString QPTYPE;    // text 1: the price type
    qint32 InvUID{};   // the item's RecordNum
};

namespace zolDBRK_QPrice {

inline constexpr int kPackedSize = 25;

extern ::QPriceRecord gQPriceRec;

// The module as the registry holds it: "qprice", created when missing, never upgraded;
// key 0 is (SL, QTY), key 1 (InvUID, QTY).
zolDBRK_Frame::TableModule& module();

}  // namespace zolDBRK_QPrice
