#include "zolDBRK_POLine.h"

#include "zolTableRules.h"
#include "zolTables.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_POLine {

POLineRecord gPOLineRec;

namespace {

Spec<POLineRecord> spec() {
    using R = POLineRecord;
    Spec<POLineRecord> s;
    s.baseName = QStringLiteral("POLine");
    s.sqlName = QStringLiteral("POLine");
    s.displayName = QStringLiteral("POLine");
    zolTables::setColumns<POLineRecord>(s, {
        {text(&R::PO, "PO", 8), "CHAR (8)"},
        {integer(&R::LineNum, "LineNum"), "SMALLINT NOT NULL"},
        {text(&R::ARCode, "ARCode", 15), "CHAR (15)"},
        {text(&R::SCode, "SCode", 8), "CHAR (8)"},
        {text(&R::OrderDate, "OrderDate", 8), "CHAR (8)"},
        {single(&R::Quantity2Order, "Quantity2Order"), "DECIMAL (12,4) NOT NULL"},
        {currency(&R::Cost, "Cost"), "DECIMAL (18,4) NOT NULL"},
        {currency(&R::LineTotal, "LineTotal"), "DECIMAL (18,4) NOT NULL"},
        {single(&R::Tags, "Tags"), "REAL NOT NULL"},
        {text(&R::ChangeDate, "ChangeDate", 8), "CHAR (8)"},
        {text(&R::Status, "Status", 1), "CHAR (1)"},
        {integer(&R::Store, "Store"), "SMALLINT NOT NULL"},
        {longInt(&R::InvUID, "InvUID"), "INTEGER NOT NULL"},
        {longInt(&R::Spare, "Spare"), "INTEGER NOT NULL"},
        {single(&R::OnOrder, "OnOrder"), "DECIMAL (12,4) NOT NULL"},
        {single(&R::Received, "Received"), "DECIMAL (12,4) NOT NULL"},
        {text(&R::Poll, "Poll", 1), "CHAR (1)"},
        {text(&R::Spare1, "Spare1", 19), "CHAR (19)"},
    });
    // Key 3 leads with PO, where its index leads with Status.
    s.keys = {
        zolTableRules::key(0, {"PO", "LineNum"}),
        zolTableRules::key(1, {"InvUID", "PO"}),
        zolTableRules::key(2, {"ARCode", "PO", "LineNum"}),
        zolTableRules::key(3, {"PO", "Status", "LineNum"}),
        zolTableRules::key(4, {"Poll", "PO", "LineNum"}),
    };
    // Index1: one line per item in an order.
    s.indexes = {
        QStringLiteral("Create UNIQUE Index Index0 On %T (PO, LineNUM)"),
        QStringLiteral("Create UNIQUE Index Index1 On %T (InvUID, PO)"),
        QStringLiteral("Create UNIQUE Index Index2 On %T (ARCode, PO, LineNUM)"),
        QStringLiteral("Create UNIQUE Index Index3 On %T (Status, PO, LineNUM)"),
        QStringLiteral("Create UNIQUE Index Index4 On %T (Poll, PO, LineNUM)"),
    };
    return s;
}

Table<POLineRecord>& frame() {
    static Table<POLineRecord> table(gPOLineRec, spec());
    static const bool hooked = (zolTableRules::NameByNumber(table), true);
    (void)hooked;
    return table;
}

}  // namespace

ZOL_FRAME_FORWARD(InitTable)
ZOL_FRAME_FORWARD(InitNumberedTable)
ZOL_FRAME_CONTRACT
ZOL_FRAME_FORWARD(EscapeRecord)
ZOL_FRAME_FORWARD(ClearRecord)

ZOL_FRAME_RESET(gPOLineRec)

}  // namespace zolDBRK_POLine
