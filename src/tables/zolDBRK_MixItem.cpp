/*
 * Binds the MIXItems table to gMixItemRec, the one record that module() shares with its callers,
 * and builds that binding once, on the first call.
 */
#include "zolDBRK_MixItem.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_MixItem {

::MixItemRecord gMixItemRec;

zolDBRK_Frame::TableModule& module() {
    using R = ::MixItemRecord;
    // Only MixItemUID is unique. The indexes on InvUID and MixgroupUID allow repeats, so an item
    // may stand in several groups.
    static Table<R> table(gMixItemRec, {
        .sqlName = QStringLiteral("MIXItems"), .displayName = QStringLiteral("Mix Match Items"),
        .columns = {{longInt(&R::MixItemUID, "MixItemUID"), "Integer not NULL"},
                    {text(&R::GroupLabel, "GroupLabel", 32), "CHAR (32)"},
                    {text(&R::Code, "Code", 5), "CHAR (5)"},
                    {longInt(&R::MixGroupUID, "MixGroupUID"), "integer not NULL"},
                    {longInt(&R::InvUID, "InvUID"), "INTEGER not NULL"}},
        .indexes = {QStringLiteral("Create UNIQUE  CLUSTERED Index Index0 On %T (MixItemUID)"),
                    QStringLiteral("Create Index Index1 On %T (InvUID)"),
                    QStringLiteral("Create Index Index2 On %T (MixgroupUID)")},
        .hasStoreRecord = false,
        .hasSetKey = false,
    });
    return table;
}

}  // namespace zolDBRK_MixItem
