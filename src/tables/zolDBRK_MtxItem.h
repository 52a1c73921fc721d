#pragma once
// Table 29, the items placed in the matrix groups: one row per item of a group, with the
// three axis values of its cell and the cell's three positions. An item stands at most
// once in a group, and a cell (by its values or by its positions) holds at most one item.
#include "records/zolDBRK_Frame.h"

// One MtxItem row, in column order.
struct MtxItemRecord {
    qint32 InvUID{};          // the item's RecordNum
    qint32 MatrixGroupUID{};  // the group
    QString xAxisValue;       // text 32
    QString yAxisValue;       // text 32
    QString zAxisValue;       // text 32
    qint16 xpos{};
    qint16 Ypos{};
    qint16 Zpos{};
};

namespace zolDBRK_MtxItem {

inline constexpr int kPackedSize = 110;

extern ::MtxItemRecord gMtxItemRec;

// Created when missing, never upgraded; keys 0 to 4 as the indexes of the same number.
zolDBRK_Frame::TableModule& module();

}  // namespace zolDBRK_MtxItem
