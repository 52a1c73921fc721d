/*
 * Reads the rows of the lookup lists from the database as text, without touching a grid. For the
 * quantity list, gfo_QtyWalkFromCriteria copies the global criteria into a QtyWalk, and
 * gfb_QtyRows then reads the items and filters them one by one. The other fills turn one statement
 * into rows. They share select() on the common connection, and the caller's rows are emptied
 * first, so an earlier result does not survive a failure.
 */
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
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace DataLookupFill {

namespace {
namespace M = ZolDBRK_MSDE;
namespace F = fwrDBRK_Interface;

QString tableName(int slot) { return M::gTableDefs().at(static_cast<size_t>(slot)).TableName; }

// The store text as a store number; a text that is not a number is no store.
int storeNumber(const QString& store) { return static_cast<int>(rk_Conv::ValOrZero(store.trimmed())); }

// Uses the on-hand figure the caller already read when the store is this site's own, and queries
// the quantity table only for another store. No row and a failed query both count as 0, so such an
// item looks out of stock there.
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
    // Numbers not listed here, such as 2, sort by Item ID. Numbers 6 to 8 put the filter column
    // first, which keeps a department's codes together for the early end in gfb_QtyRows.
    switch (keyNo) {
    case 1: return {QStringLiteral("SL")};
    case 6: return {QStringLiteral("VendorCode"), QStringLiteral("SL")};
    case 7: return {QStringLiteral("VendorCode"), QStringLiteral("ItemID")};
    case 8: return {QStringLiteral("DeptCode"), QStringLiteral("ItemID")};
    default: return {QStringLiteral("ItemID")};
    }
}

// Runs a statement with bound values and keeps every row (each value as text).
bool select(const QString& sql, const QVariantList& params, std::vector<QVector<QVariant>>& out) {
    out.clear();
    QSqlQuery q(M::goConnection());
    q.prepare(sql);
    for (const QVariant& p : params) q.addBindValue(p);
    if (!q.exec()) {
        qWarning("%s", qPrintable(q.lastError().text()));
        return false;
    }
    while (q.next()) {
        QVector<QVariant> v;
        for (int i = 0; i < q.record().count(); ++i) v << q.value(i);
        out.push_back(std::move(v));
    }
    return true;
}
QString text(const QVariant& v) { return v.toString().trimmed(); }
QString money(const QVariant& v, const char* mask) {
    return rk_Conv::Format(v.toDouble(), QString::fromLatin1(mask));
}

// Brings a range limit to the form the keys are compared in. An S/L is cut to 8 characters and
// padded on the left, so that text order follows numeric order: padded, "123" sorts before "1000";
// unpadded, it would sort after it.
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
    // A department outranks a vendor when both are set; gfb_QtyRows picks its filter in the same
    // order, and the two must stay in step.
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

// The statement narrows the items by filter and range start; the loop applies the department
// prefix, status, stock and range end. False also follows a failed read or a walk that skipped
// every item, and a stopped fill leaves the rows found so far in `rows`.
bool gfb_QtyRows(const QtyWalk& w, std::vector<Row>& rows, const StopCheck& stop, const Progress& progress) {
    rows.clear();
    const QString field = w.keyField == 0 ? QStringLiteral("SL") : QStringLiteral("ItemID");
    QStringList where;
    QVariantList params;
    // The filter's own items; a department filter takes the codes that share its first
    // three characters from the code on.
    if (!w.dept.isEmpty()) {
        where << QStringLiteral("DeptCode >= ?");
        // Each condition is added together with its value, because select() binds the values by
        // position.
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
    const int total = M::CountRows(F::fwrInventory);
    // Read whole before the quantity reads: a connection runs one statement at a time.
    std::vector<QVector<QVariant>> items;
    if (!select(sql, params, items)) return false;
    const bool filtered = !w.dept.isEmpty() || !w.vendor.isEmpty();
    int examined = 0;
    const QString end = w.end.trimmed().isEmpty() ? QString() : rangeValue(w, w.end);
    const QString start = w.start.trimmed().isEmpty() ? QString() : rangeValue(w, w.start);
    for (const QVector<QVariant>& v : items) {
        if (stop && stop()) return false;
        // With "ABC10" the statement starts at that code; "ABC20" still shares "ABC" and is kept,
        // and "ABD01" ends the walk. The test comes before the count, so a department with no
        // match leaves `examined` at 0 and gets the message below.
        if (!w.dept.isEmpty() &&
            v.value(3).toString().trimmed().left(3).compare(w.dept.left(3), Qt::CaseInsensitive) != 0)
            break;
        ++examined;
        if (progress && examined % 10 == 0) progress(examined, total);
        // Items with a status or with NonDecrement "Y" are passed over after being counted as
        // examined. A filter that finds only such items therefore returns False without a message.
        if (v.value(5).toString().trimmed() > QString() ||
            v.value(6).toString().trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
            continue;
        const qint32 rn = v.value(8).toInt();
        const double own = static_cast<float>(v.value(7).toDouble());
        const double source = qtyAt(w.sourceStore, rn, own);
        // Negative stock is hidden along with zero unless showZero is set. Leaving here also saves
        // the destination query.
        if (source <= 0 && !w.showZero) continue;
        const double destination = qtyAt(w.destinationStore, rn, own);
        QString key = v.value(w.keyField == 0 ? 0 : 1).toString();
        if (w.slKind) key = key.left(8).rightJustified(8, QLatin1Char(' '));
        else key = key.trimmed();
        // The end is inclusive: with end "200" the key "200" is listed and "201" ends the walk. A
        // start without an end lists only keys equal to it, so start "100" shows "100" and stops
        // at "101".
        if (!end.isEmpty()) {
            if (key.compare(end, Qt::CaseInsensitive) > 0) break;
        } else if (!start.isEmpty() && key.compare(start, Qt::CaseInsensitive) != 0) {
            break;
        }
        QString sl = v.value(0).toString();
        if (sl.size() < 8) sl = sl.rightJustified(8, QLatin1Char(' '));
        // Texts are shown without their padding, which one engine keeps and another drops.
        rows.push_back({rk_Conv::NumText(source), rk_Conv::NumText(destination), zolFormats::gfs_FormatSL(sl),
                        v.value(1).toString().trimmed(), rk_Conv::RTrim(v.value(2).toString()),
                        rk_Conv::RTrim(v.value(3).toString())});
        // Lets pending events run, so that a cancel can be seen by stop() at the next item.
        // Handlers must not change `w` or `rows`, which are still in use.
        if (examined % 10 == 0) QCoreApplication::processEvents();
    }
    if (examined == 0 && filtered) {
        rk_Prompt::show(QStringLiteral("No matching items found"));
        return false;
    }
    return !rows.empty();
}


bool gfb_DepartmentRows(std::vector<Row>& rows) {
    rows.clear();
    std::vector<QVector<QVariant>> r;
    if (!select(QStringLiteral("SELECT DeptCode, Department FROM %1 ORDER BY DeptCode").arg(tableName(F::fwrDept)), {}, r))
        return false;
    for (const auto& v : r) rows.push_back({text(v[0]), text(v[1])});
    return true;
}

bool gfb_VendorRows(bool byBusiness, std::vector<Row>& rows) {
    rows.clear();
    std::vector<QVector<QVariant>> r;
    // Only the sorting depends on byBusiness; the columns stay the same. VENDCODE last keeps
    // vendors with equal names in a fixed order.
    const QString order = byBusiness ? QStringLiteral("BUSINESS, LASTNAME, VENDCODE") : QStringLiteral("VENDCODE");
    if (!select(QStringLiteral("SELECT BUSINESS, VENDCODE, LASTNAME, FIRSTNAME FROM %1 ORDER BY %2")
                    .arg(tableName(F::fwrVendors), order),
                {}, r))
        return false;
    for (const auto& v : r) rows.push_back({text(v[0]), text(v[1]), text(v[2]), text(v[3])});
    return true;
}

bool gfb_AlternateVendorRows(qint32 recordNum, std::vector<Row>& rows) {
    rows.clear();
    std::vector<QVector<QVariant>> r;
    // The left join keeps an item's vendor whose code is not in the vendor table; its business is
    // then blank. A missing cost reads as 0.
    if (!select(QStringLiteral("SELECT v.BUSINESS, iv.APCode, iv.ItemID, iv.Cost FROM %1 iv LEFT JOIN %2 v ON "
                               "v.VENDCODE = iv.APCode WHERE iv.RecordNum = ? ORDER BY iv.APCode")
                    .arg(tableName(F::fwrInventoryVendors), tableName(F::fwrVendors)),
                {recordNum}, r))
        return false;
    for (const auto& v : r) rows.push_back({text(v[0]), text(v[1]), text(v[2]), money(v[3], "0.00")});
    return true;
}

bool gfb_VendorItemRows(const QString& vendor, std::vector<Row>& rows) {
    rows.clear();
    std::vector<QVector<QVariant>> r;
    if (!select(QStringLiteral("SELECT i.Description, i.SL, iv.ItemID, i.SubDescription, i.DeptCode, i.QtyOnHand, "
                               "iv.Cost, iv.RecordNum FROM %1 iv LEFT JOIN %2 i ON i.RecordNum = iv.RecordNum "
                               "WHERE iv.APCode = ? ORDER BY iv.ItemID, iv.RecordNum")
                    .arg(tableName(F::fwrInventoryVendors), tableName(F::fwrInventory)),
                {vendor.trimmed()}, r))
        return false;
    if (r.empty()) {
        rk_Prompt::show(QStringLiteral("No matching Items found"));
        return false;
    }
    for (const auto& v : r)
        rows.push_back({text(v[0]), text(v[1]), rk_Conv::RTrim(v[2].toString()), rk_Conv::RTrim(v[3].toString()),
                        rk_Conv::RTrim(v[4].toString()), money(v[5], "0.00"), money(v[6], "0.00"),
                        QString::number(v[7].toLongLong())});
    return true;
}

bool gfb_ItemRows(const QString& vendor, std::vector<Row>& rows) {
    rows.clear();
    const QString t5 = tableName(F::fwrInventory), t6 = tableName(F::fwrUpc);
    // Each `<>` test needs its IS NULL partner, because comparing NULL gives neither true nor
    // false and the item would be dropped. The left join keeps items without a UPC and repeats an
    // item once for each of its UPCs.
    QString sql = QStringLiteral("SELECT %1.Description, %1.QtyOnHand, %1.OnOrder, %1.ItemID, %1.SL, %1.SubDescription, "
                                 "%2.UPC, %1.VendorCode, %1.Cost, %1.RecordNum FROM %1 LEFT JOIN %2 ON %1.RecordNum = "
                                 "%2.InvUID WHERE (%1.NonDecrement IS NULL OR %1.NonDecrement <> 'Y') AND (%1.Kit IS "
                                 "NULL OR %1.Kit <> 'Y') AND (%1.Status IS NULL OR %1.Status = ' ' OR %1.Status = '') "
                                 "AND (%1.SubDescription IS NULL OR %1.SubDescription <> 'MATRIX ROOT')")
                      .arg(t5, t6);
    QVariantList params;
    const QString v = vendor.trimmed();
    // "OPEN" is matched trimmed and in any case, "Manual" only exactly as written: "manual" would
    // be taken as a vendor code and filter the list.
    if (!v.isEmpty() && v.compare(QLatin1String("OPEN"), Qt::CaseInsensitive) != 0 && vendor != QLatin1String("Manual")) {
        sql += QStringLiteral(" AND %1.VendorCode = ?").arg(t5);
        params << v;
    }
    sql += QStringLiteral(" ORDER BY %1.ItemID, %1.RecordNum").arg(t5);
    std::vector<QVector<QVariant>> r;
    if (!select(sql, params, r)) return false;
    for (const auto& x : r) {
        QString upc = text(x[6]);
        // An item with no UPC gets a single space here, while a code beginning with "D" gives an
        // empty text.
        upc = upc.startsWith(QLatin1Char('D'), Qt::CaseInsensitive) ? QString() : QStringLiteral(" ") + upc;
        QString sl = x[4].toString();
        if (sl.size() < 8) sl = sl.rightJustified(8, QLatin1Char(' '));
        rows.push_back({QStringLiteral(" ") + text(x[0]), rk_Conv::NumText(static_cast<float>(x[1].toDouble())),
                        QString::number(x[2].toInt()), text(x[3]), rk_Conv::LTrim(zolFormats::gfs_FormatSL(sl)),
                        QStringLiteral(" ") + text(x[5]), upc, QStringLiteral(" ") + text(x[7]), money(x[8], "#.00"),
                        QString::number(x[9].toLongLong())});
    }
    return true;
}

}  // namespace DataLookupFill
