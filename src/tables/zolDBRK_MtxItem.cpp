/*
 * Describes the matrix item table and ties it to gMtxItemRec, with keys for finding an item by its
 * group, its axis values or its positions.
 */
#include "zolDBRK_MtxItem.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_MtxItem {

::MtxItemRecord gMtxItemRec;

zolDBRK_Frame::TableModule& module() {
    using R = ::MtxItemRecord;
    // A change to a key's columns has to go into both lists, keys and indexes. Index1 leaves out
    // zAxisValue and so cannot be unique: cells (Red, Small, A) and (Red, Small, B) of one group
    // share its value, while Index2 tells them apart. Index4 guards the positions in the same way,
    // so two items of a group cannot both take 1, 1, 0.
    static Table<R> table(gMtxItemRec, {
        .baseName = QStringLiteral("MtxItem"), .sqlName = QStringLiteral("MtxItem"),
        .displayName = QStringLiteral("MtxItem"), .legacyFile = QStringLiteral("MtxItem"),
        .columns = {{longInt(&R::InvUID, "InvUID"), "INTEGER"},
                    {longInt(&R::MatrixGroupUID, "MatrixGroupUID"), "INTEGER not null"},
                    {text(&R::xAxisValue, "xAxisValue", 32), "CHAR (32)"},
                    {text(&R::yAxisValue, "yAxisValue", 32), "CHAR (32)"},
                    {text(&R::zAxisValue, "zAxisValue", 32), "CHAR (32)"},
                    {integer(&R::xpos, "xpos"), "SMALLINT not null "},
                    {integer(&R::Ypos, "Ypos"), "SMALLINT not null"},
                    {integer(&R::Zpos, "Zpos"), "SMALLINT not null"}},
        .end = QStringLiteral(" "),
        .keys = {{0, {"InvUID", "MatrixGroupUID"}},
                 {1, {"MatrixGroupUID", "xAxisValue", "yAxisValue"}},
                 {2, {"MatrixGroupUID", "xAxisValue", "yAxisValue", "zAxisValue"}},
                 {3, {"InvUID"}},
                 {4, {"MatrixGroupUID", "xpos", "Ypos", "Zpos"}}},
        .indexes = {QStringLiteral("Create UNIQUE  CLUSTERED Index Index0 On %T (invuid,MatrixGroupUID)"),
                    QStringLiteral("Create Index Index1 On %T (MatrixGroupUID, xAxisValue, yAxisValue)"),
                    QStringLiteral("Create UNIQUE Index Index2 On %T (MatrixGroupUID, xAxisValue, yAxisValue, zAxisValue)"),
                    QStringLiteral("Create Index Index3 On %T (InvUID)"),
                    QStringLiteral("Create UNIQUE Index Index4 On %T (MatrixGroupUID, xpos, ypos, zpos)")},
    });
    return table;
}

}  // namespace zolDBRK_MtxItem
