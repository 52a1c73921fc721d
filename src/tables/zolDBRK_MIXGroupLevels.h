#pragma once
// Table 41, the levels of the mix-and-match groups: per level a quantity and a discount,
// naming the group by MixGroupUID. Its packed record (17 bytes) is the record of the
// exchange file HBXL. Read by statements, written by inserts only.
#include "records/zolDBRK_Frame.h"

// One MIXGRPLV row, in column order (also the packed order).
struct MixGroupLevelsRecord {
    qint32 MixGroupLevelUID{};
    qint32 MixGroupUID{};
    float QtyLevel{};       // the column keeps three decimals
    float DiscountLevel{};  // likewise
    QString ChangeBy;       // text 1
};

namespace zolDBRK_MIXGroupLevels {

inline constexpr int kPackedSize = 17;

extern ::MixGroupLevelsRecord gMixGroupLevelsRec;

// The module as the registry holds it. A table of 4 columns gets ChangeBy, blank in
// every row; a group's quantities are unique within it.
zolDBRK_Frame::TableModule& module();

}  // namespace zolDBRK_MIXGroupLevels
