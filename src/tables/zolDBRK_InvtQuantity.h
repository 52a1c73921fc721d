#pragma once
// Table 15, the quantity on hand of each item at each store of the chain (InvtQuantity):
// one row per item and store, the same single table at every site. Its packed record
// (35 bytes) is the record of the exchange file HBIQ.
#include "records/zolDBRK_Frame.h"

// One quantity row, in column order (also the packed order).
struct InvtQuantityRecord {
    qint32 InvUID{};    // the item's RecordNum
    qint16 Store{};     // the store number
    qint64 Quantity{};  // Currency; the column keeps two decimals, below a million
    QString Poll;       // text 1: "Y" to be sent
    QString Spare;      // text 20
};

namespace zolDBRK_InvtQuantity {

inline constexpr int kPackedSize = 35;

extern ::InvtQuantityRecord gInvtQuantityRec;

zolDBRK_Frame::TableModule& module();

}  // namespace zolDBRK_InvtQuantity
