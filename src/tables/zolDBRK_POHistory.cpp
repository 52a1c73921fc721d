#include "zolDBRK_POHistory.h"

#include "zolTableRules.h"
#include "zolTables.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_POHistory {

POHistoryRecord gPOHistoryRec;

namespace {

Spec<POHistoryRecord> spec() {
    using R = POHistoryRecord;
    Spec<POHistoryRecord> s;
    s.baseName = QStringLiteral("POHistory");
    s.sqlName = QStringLiteral("POHistory");
    s.displayName = QStringLiteral("PO History");
    s.legacyFile = QStringLiteral("POHistory");
    s.perStore = true;
    zolTables::setColumns<POHistoryRecord>(s, {
        {text(&R::DateReceived, "DateReceived", 8), "CHAR(8)"},
        {text(&R::PONumber, "PONumber", 10), "CHAR (10)"},
        {longInt(&R::InvUID, "InvUID"), "INTEGER NOT NULL"},
        {integer(&R::Spare, "Spare"), "SMALLINT NOT NULL"},
        {single(&R::UnitQty, "UnitQty"), "REAL NOT NULL"},
        {currency(&R::UnitCost, "UnitCost"), "DECIMAL (18,3) NOT NULL"},
        {integer(&R::Pack, "Pack"), "SMALLINT NOT NULL"},
        {text(&R::VendorCode, "VendorCode", 15), "CHAR (15)"},
        {text(&R::Status, "Status", 1), "CHAR (1)"},
        {text(&R::Poll, "Poll", 1), "CHAR (1)"},
        {text(&R::ARCode, "ARCode", 15), "CHAR (15)"},
        {text(&R::SalesCode, "SalesCode", 8), "CHAR (8)"},
        {longInt(&R::UniqueID, "UniqueID"), "INTEGER NOT NULL"},
        {text(&R::DateOrdered, "DateOrdered", 8), "CHAR(8)"},
        {text(&R::SPARE2, "SPARE2", 20), "CHAR(20)"},
    });
    // Key 7 has VendorCode second, where its index has InvUID.
    s.keys = {
        zolTableRules::key(0, {"Status", "DateReceived", "PONumber", "InvUID"}),
        zolTableRules::key(1, {"Status", "InvUID", "DateReceived"}),
        zolTableRules::key(2, {"PONumber", "InvUID"}),
        zolTableRules::key(3, {"ARCode", "DateReceived", "InvUID"}),
        zolTableRules::key(4, {"UniqueID"}),
        zolTableRules::key(5, {"VendorCode", "UniqueID"}),
        zolTableRules::key(6, {"Poll", "UniqueID"}),
        zolTableRules::key(7, {"Status", "VendorCode", "DateReceived", "UniqueID"}),
    };
    s.indexes = {
        QStringLiteral("Create Index idx_0 On %T (Status, DateReceived, PONumber, InvUID)"),
        QStringLiteral("Create Index idx_1 On %T (Status, InvUID, DateReceived)"),
        QStringLiteral("Create Index idx_2 On %T (PONumber, InvUID)"),
        QStringLiteral("Create Index idx_3 On %T (ARCode, DateReceived, InvUID)"),
        QStringLiteral("Create UNIQUE Index idx_4 On %T (UniqueID)"),
        QStringLiteral("Create UNIQUE Index idx_5 On %T (VendorCode, UniqueID)"),
        QStringLiteral("Create UNIQUE Index idx_6 On %T (Poll, UniqueID)"),
        QStringLiteral("Create UNIQUE Index idx_7 On %T (Status, InvUID, DateReceived, UniqueID)"),
    };
    return s;
}

Table<POHistoryRecord>& frame() {
    static Table<POHistoryRecord> table(gPOHistoryRec, spec());
    // A blank store number names the table without a suffix.
    static const bool hooked = (zolTableRules::NameByNumber(table), true);
    (void)hooked;
    return table;
}

}  // namespace

void InitTable(int t, const QString& dataPath, const QString& suffix) {
    frame().InitTable(t, {.dataPath = dataPath, .store = suffix});
}

ZOL_FRAME_CONTRACT
ZOL_FRAME_FORWARD(EscapeRecord)
ZOL_FRAME_FORWARD(ClearRecord)

ZOL_FRAME_RESET(gPOHistoryRec)

}  // namespace zolDBRK_POHistory
