/*
 * Describes the MTXGRPAXIS table to the shared table frame, with keys that reach axis values by
 * their own number or through their group. module() builds the description once and ties it to
 * gMtxGroupAxisesRec, the record that its callers share.
 */
#include "zolDBRK_mtxGroupAxises.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_mtxGroupAxises {

::MtxGroupAxisesRecord gMtxGroupAxisesRec;

// Index6 holds the values of one axis of a group together in the order of Position. It is not
// unique, so the database accepts two values at the same place.
zolDBRK_Frame::TableModule& module() {
    using R = ::MtxGroupAxisesRecord;
    // AxisID counts as one character in the packed size: 4 + 4 + 1 + 2 + 32 = 43. ownColumn()
    // marks the field whose column type, CHAR (32), differs from its own width.
    static Table<R> table(gMtxGroupAxisesRec, {
        .baseName = QStringLiteral("MtxGrpAxis"), .sqlName = QStringLiteral("MTXGRPAXIS"),
        .displayName = QStringLiteral("MATRIX GROUP AXIS"), .legacyFile = QStringLiteral("MTXGRPAXIS"),
        .columns = {{longInt(&R::GroupAxisUID, "GroupAxisUID"), "INTEGER"},
                    {longInt(&R::GroupUID, "GroupUID"), "INTEGER"},
                    {text(&R::AxisID, "AxisID", 1).ownColumn(), "CHAR (32)"},
                    {integer(&R::Position, "Position"), "SMALLINT"},
                    {text(&R::AxisValue, "AxisValue", 32), "CHAR (32)"}},
        .end = QStringLiteral(" "),
        .keys = {{0, {"GroupAxisUID"}},
                 {1, {"GroupUID"}},
                 {2, {"GroupAxisUID", "AxisID"}},
                 {3, {"GroupUID", "AxisValue"}},
                 {4, {"GroupUID", "AxisID"}},
                 {5, {"GroupAxisUID", "AxisID", "Position"}},
                 {6, {"GroupUID", "AxisID", "Position"}}},
        .indexes = {QStringLiteral("Create UNIQUE  CLUSTERED Index Index0 On %T (GroupAxisUID)"),
                    QStringLiteral("Create Index Index1 On %T (GroupUID)"),
                    QStringLiteral("Create Index Index2 On %T (GroupAxisUID, AxisID)"),
                    QStringLiteral("Create Index Index3 On %T (GroupUID, AxisValue)"),
                    QStringLiteral("Create Index Index4 On %T (GroupUID, AxisID)"),
                    QStringLiteral("Create Index Index5 On %T (GroupAxisUID, AxisID,position)"),
                    QStringLiteral("Create Index Index6 On %T (GroupUID, AxisID ,Position)")},
    });
    return table;
}

}  // namespace zolDBRK_mtxGroupAxises
