/*
 * Describes the MTXGRPS table to the shared table frame: its columns, seven lookup keys and the
 * indexes that match them. module() holds the whole description in place and ties it to
 * gMatrixGroupsRec, the record that its callers share.
 */
#include "zolDBRK_matrixGroups.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_matrixGroups {

::MatrixGroupsRecord gMatrixGroupsRec;

// GroupUID is unique through Index0 alone, so Index2 to Index4 refuse no further rows, and two
// groups may use the same axis label. Index5 and Index6 do bind: a second group with InvUID 0, or
// with a blank ItemID, is refused.
zolDBRK_Frame::TableModule& module() {
    using R = ::MatrixGroupsRecord;
    // The field widths add up to kPackedSize: 4 + 4 x 32 + 4 + 15 + 2 x 8 + 2 x 2 = 171. A changed
    // column changes that sum.
    static Table<R> table(gMatrixGroupsRec, {
        .baseName = QStringLiteral("MatrixGroups"), .sqlName = QStringLiteral("MTXGRPS"),
        .displayName = QStringLiteral("Matrix Groups"), .legacyFile = QStringLiteral("MTXGRPS"),
        .columns = {{longInt(&R::GroupUID, "GroupUID"), "INTEGER"},
                    {text(&R::GroupName, "GroupName", 32), "CHAR (32)"},
                    {text(&R::xAxisLabel, "xAxisLabel", 32), "CHAR (32)"},
                    {text(&R::yAxisLabel, "yAxisLabel", 32), "CHAR (32)"},
                    {text(&R::zAxisLabel, "zAxisLabel", 32), "CHAR (32)"},
                    {longInt(&R::InvUID, "InvUID"), "INTEGER "},
                    {text(&R::ItemID, "ItemID", 15), "CHAR (15)"},
                    {currency(&R::Cost, "Cost"), "Decimal (18,2)"},
                    {currency(&R::Price, "Price"), "Decimal (18,2)"},
                    {integer(&R::MatrixExists, "MatrixExists"), "SMALLINT"},
                    {integer(&R::MatrixBuilt, "MatrixBuilt"), "SMALLINT"}},
        .end = QStringLiteral(" "),
        .keys = {{0, {"GroupUID"}},
                 {1, {"GroupName"}},
                 {2, {"GroupUID", "xAxisLabel"}},
                 {3, {"GroupUID", "yAxisLabel"}},
                 {4, {"GroupUID", "zAxisLabel"}},
                 {5, {"InvUID"}},
                 {6, {"ItemID"}}},
        .indexes = {QStringLiteral("Create UNIQUE  CLUSTERED Index Index0 On %T (GroupUID)"),
                    QStringLiteral("Create UNIQUE Index Index1 On %T (GroupName)"),
                    QStringLiteral("Create UNIQUE Index Index2 On %T (GroupUID, xAxisLabel)"),
                    QStringLiteral("Create UNIQUE Index Index3 On %T (GroupUID, yAxisLabel)"),
                    QStringLiteral("Create UNIQUE Index Index4 On %T (GroupUID, zAxisLabel)"),
                    QStringLiteral("Create UNIQUE Index Index5 On %T (InvUID)"),
                    QStringLiteral("Create UNIQUE Index Index6 On %T (ItemID)")},
    });
    return table;
}

}  // namespace zolDBRK_matrixGroups
