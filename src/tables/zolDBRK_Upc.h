#pragma once
// Table 16, the UPC bar codes of one store ("UPC" + store number): one row per code,
// naming the item by its code SL and its unique number InvUID, with a label and the send
// flag POLL. Its packed record (58 bytes) is the record of the exchange files HBUP and
// STUP.
#include "records/zolDBRK_Frame.h"

// One UPC row, in column order (also the packed order).
struct UpcRecord {
    QString SL;      // text 8: the item code
    QString UPC;     // text 15: the bar code
    QString LABEL;   // text 30
    QString POLL;    // text 1: "Y" to be sent
    qint32 InvUID{}; // the item's RecordNum
};

namespace zolDBRK_Upc {

inline constexpr int kPackedSize = 58;

extern ::UpcRecord gUpcRec;

zolDBRK_Frame::TableModule& module();

}  // namespace zolDBRK_Upc
