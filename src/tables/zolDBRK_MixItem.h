#pragma once
// Table 42, the items of the mix-and-match groups: one row per item of a group, naming
// the group by its label and MixGroupUID and the item by InvUID. Its packed record (49
// bytes) is the record of the exchange file HBXI. Read by statements, written by inserts
// only; never upgraded.
#include "records/zolDBRK_Frame.h"

// One MIXItems row, in column order (also the packed order).
struct MixItemRecord {
    qint32 MixItemUID{};
    QString GroupLabel;  // text 32
    QString Code;        // text 5
    qint32 MixGroupUID{};
    qint32 InvUID{};
};

namespace zolDBRK_MixItem {

inline constexpr int kPackedSize = 49;

extern ::MixItemRecord gMixItemRec;

zolDBRK_Frame::TableModule& module();

}  // namespace zolDBRK_MixItem
