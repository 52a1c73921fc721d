#pragma once
// Table 28, the axis values of the matrix groups: one row per value of one axis of a
// group, its place on the axis and its text. AxisID is one character in the record
// although its column is 32 wide: a load keeps the column's first character, and a save
// writes that one character. Only GroupAxisUID is unique.
#include "records/zolDBRK_Frame.h"

// One MTXGRPAXIS row, in column order.
struct MtxGroupAxisesRecord {
    qint32 GroupAxisUID{};
    qint32 GroupUID{};
    QString AxisID;     // text 1 on a CHAR (32) column
    qint16 Position{};  // the value's place on its axis
    QString AxisValue;  // text 32
};

namespace zolDBRK_mtxGroupAxises {

inline constexpr int kPackedSize = 43;

extern ::MtxGroupAxisesRecord gMtxGroupAxisesRec;

// Created when missing, never upgraded; keys 0 to 6 as the indexes of the same number.
zolDBRK_Frame::TableModule& module();

}  // namespace zolDBRK_mtxGroupAxises
