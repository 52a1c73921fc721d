#include "zolDBRK_POHistory.h"

#include "records/ZolDBRK_MSDE.h"
#include "records/zolSqlStatement.h"
#include "tables/zolDBRK_InvtXfer.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_POHistory {

POHistoryRecord gPOHistoryRec;

namespace {

Layout<POHistoryRecord> layout() {
    using R = POHistoryRecord;
    Layout<POHistoryRecord> s;
    s.baseName = QStringLiteral("POHistory");
    s.sqlName = QStringLiteral("POHistory");
    s.numbered = true;  // a blank store number names the table without a suffix
    s.displayName = QStringLiteral("PO History");
    s.legacyFile = QStringLiteral("POHistory");
    s.perStore = true;
    s.columns = {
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
    };
    // Key 7 has VendorCode second, where its index has InvUID.
    s.keys = {
        {0, {"Status", "DateReceived", "PONumber", "InvUID"}},
        {1, {"Status", "InvUID", "DateReceived"}},
        {2, {"PONumber", "InvUID"}},
        {3, {"ARCode", "DateReceived", "InvUID"}},
        {4, {"UniqueID"}},
        {5, {"VendorCode", "UniqueID"}},
        {6, {"Poll", "UniqueID"}},
        {7, {"Status", "VendorCode", "DateReceived", "UniqueID"}},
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

}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<POHistoryRecord> table(gPOHistoryRec, layout());
    return table;
}

QString TableOfStore(const QString& store) {
    bool numeric = false;
    const int n = store.trimmed().toInt(&numeric);
    return numeric && n >= 0 ? NumberedName(layout().sqlName, QString::number(n)) : QString();
}

QStringList TablesOfStore(const QString& store) {
    const QString byNumber = TableOfStore(store);
    if (byNumber.isEmpty()) return {};
    const int n = store.trimmed().toInt();
    const QString digits = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
    if (n > 9999 || digits == QString::number(n)) return {byNumber};
    return {byNumber, NumberedName(layout().sqlName, digits)};
}

QString TransferRowsWhere(const QString& xferID, qint32 invUID, TransferRows which, QVariantList& params) {
    const bool received = which == TransferRows::Received;
    params = {zolDBRK_InvtXfer::TransferPO(xferID), invUID, received ? QStringLiteral("R") : QStringLiteral("X")};
    if (received) params << xferID.trimmed();
    return QStringLiteral(" WHERE PONumber = ? AND InvUID = ? AND Status = ?") +
           (received ? QStringLiteral(" AND ARCode = ?") : QString());
}

bool TransferRowQuantities(const QString& table, const QString& xferID, qint32 invUID, TransferRows which,
                           std::vector<float>& quantities) {
    namespace M = ZolDBRK_MSDE;
    quantities.clear();
    if (table.isEmpty()) return false;
    bool looked = false;
    if (!M::TableExists(table, &looked)) return looked;
    QVariantList params;
    const QString where = TransferRowsWhere(xferID, invUID, which, params);
    return M::ReadRows(QStringLiteral("SELECT UnitQty FROM ") + table + where, params, [&](const zolSqlStatement& row) {
        quantities.push_back(row.value(0).toFloat());
        return true;
    });
}

bool TransferRowsTotal(const QString& table, const QString& xferID, qint32 invUID, TransferRows which, float& total) {
    std::vector<float> rows;
    total = 0;
    if (!TransferRowQuantities(table, xferID, invUID, which, rows)) return false;
    for (float q : rows) total += q;
    return true;
}

}  // namespace zolDBRK_POHistory
