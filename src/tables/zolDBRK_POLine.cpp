#include "zolDBRK_POLine.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_POLine {

POLineRecord gPOLineRec;

namespace {

Layout<POLineRecord> layout() {
    using R = POLineRecord;
    Layout<POLineRecord> s;
    s.baseName = QStringLiteral("POLine");
    s.sqlName = QStringLiteral("POLine");
    s.numbered = true;  // a blank store number names the table without a suffix
    s.displayName = QStringLiteral("POLine");
    s.columns = {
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
    };
    // Key 3 leads with PO, where its index leads with Status.
    s.keys = {
        {0, {"PO", "LineNum"}},
        {1, {"InvUID", "PO"}},
        {2, {"ARCode", "PO", "LineNum"}},
        {3, {"PO", "Status", "LineNum"}},
        {4, {"Poll", "PO", "LineNum"}},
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

}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<POLineRecord> table(gPOLineRec, layout());
    return table;
}

}  // namespace zolDBRK_POLine
