#include "lookup/DataLookupFill.h"

#include "common/rk_Conv.h"
#include "common/rk_Prompt.h"
#include "common/zolFormats.h"
#include "lookup/GridSetUpBackOffice.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "transfer/fwrDBRK_Interface.h"
#include "transfer/fwrGlobal.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>

namespace DataLookupFill {

namespace {
namespace M = ZolDBRK_MSDE;
namespace F = fwrDBRK_Interface;

QString tableName(int slot) { return M::gTableDefs().at(static_cast<size_t>(slot)).TableName; }

// The store text as a store number; a text that is not a number is no store.
int storeNumber(const QString& store) { return static_cast<int>(rk_Conv::ValOrZero(store.trimmed())); }

double qtyAt(const QString& store, qint32 recordNum, double ownQty) {
    if (storeNumber(store) == zolDBRK_Common::gCommonRec.StoreNumber) return ownQty;
    QSqlQuery q(M::goConnection());
    q.prepare(QStringLiteral("SELECT Quantity FROM %1 WHERE Store = ? AND InvUID = ?").arg(tableName(F::fwrInvtQuantity)));
    q.addBindValue(storeNumber(store));
    q.addBindValue(recordNum);
    if (!q.exec() || !q.next()) return 0;
    // The quantity table keeps a single-precision figure, as the item's own.
    return static_cast<float>(q.value(0).toDouble());
}

// The item key's columns, in order.
QStringList keyColumns(int keyNo) {
    switch (keyNo) {
    case 1: return {QStringLiteral("SL")};
    case 6: return {QStringLiteral("VendorCode"), QStringLiteral("SL")};
    case 7: return {QStringLiteral("VendorCode"), QStringLiteral("ItemID")};
    case 8: return {QStringLiteral("DeptCode"), QStringLiteral("ItemID")};
    default: return {QStringLiteral("ItemID")};
    }
}

QString rangeValue(const QtyWalk& w, const QString& v) {
    if (!w.slKind) return v.trimmed();
    return v.left(8).rightJustified(8, QLatin1Char(' '));
}
}  // namespace

QtyWalk gfo_QtyWalkFromCriteria(bool showZero) {
    namespace G = GridSetUpBackOffice;
    QtyWalk w;
    w.vendor = G::gsLookupVendor.trimmed();
    w.dept = G::gsLookupDept.trimmed();
    if (!w.dept.isEmpty()) w.keyNo = 8;
    else if (!w.vendor.isEmpty()) w.keyNo = G::gbLookupSortBySL ? 6 : 7;
    else w.keyNo = G::gbLookupSortBySL ? 1 : 2;
    w.keyField = G::gbLookupSortBySL ? 0 : 1;
    w.slKind = G::gbLookupSortBySL;
    if (!G::gsLookupSLFrom.isEmpty()) {
        w.start = G::gsLookupSLFrom;
        w.end = G::gsLookupSLTo;
    }
    w.showZero = showZero;
    w.sourceStore = fwrGlobal::gsSourceStore;
    w.destinationStore = fwrGlobal::gsDestinationStore;
    return w;
}

bool gfb_QtyRows(const QtyWalk& w, std::vector<Row>& rows, const StopCheck& stop, const Progress& progress) {
    rows.clear();
    const QString field = w.keyField == 0 ? QStringLiteral("SL") : QStringLiteral("ItemID");
    QStringList where;
    QVariantList params;
    // The filter's own items; a department filter takes the codes that share its first
    // three characters from the code on.
    if (!w.dept.isEmpty()) {
        where << QStringLiteral("DeptCode >= ?");
        params << w.dept;
    } else if (!w.vendor.isEmpty()) {
        where << QStringLiteral("VendorCode = ?");
        params << w.vendor;
    }
    // A range starts at the first item at or after its start.
    if (!w.start.trimmed().isEmpty()) {
        where << QStringLiteral("%1 >= ?").arg(field);
        params << rangeValue(w, w.start);
    }
    QString sql = QStringLiteral("SELECT SL, ItemID, Description, DeptCode, VendorCode, Status, NonDecrement, QtyOnHand, "
                                 "RecordNum FROM %1")
                      .arg(tableName(F::fwrInventory));
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + keyColumns(w.keyNo).join(QStringLiteral(", ")) + QStringLiteral(", RecordNum");
    QSqlQuery q(M::goConnection());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& p : params) q.addBindValue(p);
    if (!q.exec()) return false;
    const int total = M::CountRows(F::fwrInventory);
    const bool filtered = !w.dept.isEmpty() || !w.vendor.isEmpty();
    int examined = 0;
    const QString end = w.end.trimmed().isEmpty() ? QString() : rangeValue(w, w.end);
    const QString start = w.start.trimmed().isEmpty() ? QString() : rangeValue(w, w.start);
    while (q.next()) {
        if (stop && stop()) return false;
        if (!w.dept.isEmpty() &&
            q.value(3).toString().trimmed().left(3).compare(w.dept.left(3), Qt::CaseInsensitive) != 0)
            break;
        ++examined;
        if (progress && examined % 10 == 0) progress(examined, total);
        if (q.value(5).toString().trimmed() > QString() ||
            q.value(6).toString().trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
            continue;
        const qint32 rn = q.value(8).toInt();
        const double own = static_cast<float>(q.value(7).toDouble());
        const double source = qtyAt(w.sourceStore, rn, own);
        if (source <= 0 && !w.showZero) continue;
        const double destination = qtyAt(w.destinationStore, rn, own);
        QString key = q.value(w.keyField == 0 ? 0 : 1).toString();
        if (w.slKind) key = key.left(8).rightJustified(8, QLatin1Char(' '));
        else key = key.trimmed();
        if (!end.isEmpty()) {
            if (key.compare(end, Qt::CaseInsensitive) > 0) break;
        } else if (!start.isEmpty() && key.compare(start, Qt::CaseInsensitive) != 0) {
            break;
        }
        QString sl = q.value(0).toString();
        if (sl.size() < 8) sl = sl.rightJustified(8, QLatin1Char(' '));
        QString itemId = q.value(1).toString();
        while (itemId.startsWith(QLatin1Char(' '))) itemId.remove(0, 1);
        rows.push_back({rk_Conv::NumText(source), rk_Conv::NumText(destination), zolFormats::gfs_FormatSL(sl), itemId,
                        q.value(2).toString(), q.value(3).toString()});
        if (examined % 10 == 0) QCoreApplication::processEvents();
    }
    if (examined == 0 && filtered) {
        rk_Prompt::show(QStringLiteral("No matching items found"));
        return false;
    }
    return !rows.empty();
}

}  // namespace DataLookupFill
