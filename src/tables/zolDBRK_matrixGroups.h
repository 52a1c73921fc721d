#pragma once
// Table 27, the matrix item groups: one row per group laid out along up to three axes,
// with an item of its own (InvUID, ItemID), its cost and price, and the two flags. A
// group's number, name, item number and item code are each unique. The hub sends the
// groups whose MatrixBuilt is True as "[MATRIX GROUP]" sections (HBMG); the record never
// travels packed.
#include "records/zolDBRK_Frame.h"

// One MTXGRPS row, in column order.
struct MatrixGroupsRecord {
    qint32 GroupUID{};
    QString GroupName;   // text 32
    QString xAxisLabel;  // text 32
    QString yAxisLabel;  // text 32
    QString zAxisLabel;  // text 32
    qint32 InvUID{};     // the group's own item
    QString ItemID;      // text 15: the group's item code
    qint64 Cost{};       // Currency
    qint64 Price{};      // Currency
    qint16 MatrixExists{};  // True = -1
    qint16 MatrixBuilt{};   // True = -1: the group is sent
};

namespace zolDBRK_matrixGroups {

inline constexpr int kPackedSize = 171;

extern ::MatrixGroupsRecord gMatrixGroupsRec;

// Created when missing, never upgraded; keys 0 to 6 as the indexes of the same number.
zolDBRK_Frame::TableModule& module();

}  // namespace zolDBRK_matrixGroups
