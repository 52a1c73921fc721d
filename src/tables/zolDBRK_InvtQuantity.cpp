/*
 * Lays out the per-store quantity table and ties it to gInvtQuantityRec. The module holds no logic
 * of its own: loading, storing and key handling come from the generic Table, driven by this
 * layout.
 */
#include "zolDBRK_InvtQuantity.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_InvtQuantity {

::InvtQuantityRecord gInvtQuantityRec;

namespace {

Layout<::InvtQuantityRecord> layout() {
    using R = ::InvtQuantityRecord;
    Layout<::InvtQuantityRecord> s;
    s.baseName = QStringLiteral("INVTQTYNEW");
    s.sqlName = QStringLiteral("InvtQuantity");
    s.displayName = QStringLiteral("Qty On Hand");
    s.legacyFile = QStringLiteral("INVTQTYNEW");
    s.columns = {
        {longInt(&R::InvUID, "InvUID"), "integer"},
        {integer(&R::Store, "Store"), "SMALLINT"},
        {currency(&R::Quantity, "Quantity"), "DECIMAL (8,2)"},
        {text(&R::Poll, "Poll", 1), "CHAR (1)"},
        {text(&R::Spare, "Spare", 20), "CHAR (20)"},
    };
    // One row per item and store: both unique indexes refuse a second one.
    s.indexes = {QStringLiteral("Create unique Index idx_0 On %T (InvUID,Store);"),
                 QStringLiteral("Create Index idx_1 On %T (poll);"),
                 QStringLiteral("Create unique Index idx_2 On %T (Store,InvUID);")};
    // Key 3 has no index of its own; InvUID is the leading column of idx_0, which can serve it.
    // Unlike keys 0 and 2 it is not unique: it matches one row for each store that has the item.
    s.keys = {{0, {QStringLiteral("InvUID"), QStringLiteral("Store")}},
              {1, {QStringLiteral("Poll")}},
              {2, {QStringLiteral("Store"), QStringLiteral("InvUID")}},
              {3, {QStringLiteral("InvUID")}}};
    return s;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    // Built once, on the first call, around the global record.
    static Table<::InvtQuantityRecord> table(gInvtQuantityRec, layout());
    return table;
}

}  // namespace zolDBRK_InvtQuantity
