#pragma once
// Table 40, the mix-and-match groups: items sold together at level prices, one row per
// group with its label, code, dates and flags. Its packed record (108 bytes) is the
// record of the exchange file HBXG. The table is read by statements and written by
// inserts only: the module has no store or key operation.
#include "records/zolDBRK_Frame.h"

// One MIXGROUPS row, in column order (also the packed order).
struct MixGroupsRecord {
    qint32 MixGroupUID{};
    QString Label;      // text 32, unique
    QString Code;       // text 3, unique
    qint16 Built{};
    double StartDate{};  // Date
    double EndDate{};    // Date
    QString Spare;      // text 20
    QString Loyalty;    // text 1
    QString AddlInfo;   // text 30
};

namespace zolDBRK_MixGroups {

inline constexpr int kPackedSize = 108;

extern ::MixGroupsRecord gMixGroupsRec;

// The module as the registry holds it. At every start an empty table is dropped and made
// anew; a table with rows gets its Code column widened to 3 when the catalogue declares
// it narrower, and Loyalty and AddlInfo (blank in every row) when it has 7 columns.
zolDBRK_Frame::TableModule& module();

}  // namespace zolDBRK_MixGroups
