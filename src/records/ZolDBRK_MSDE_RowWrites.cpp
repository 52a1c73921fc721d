// The record engine's positioned writes: the update and the delete of a table's current
// row, found again by its row identity (or, without one, by the values read).
#include "ZolDBRK_MSDE.h"
#include "ZolDBRK_MSDE_Internal.h"

#include "common/zolError.h"

#include <algorithm>

namespace ZolDBRK_MSDE {

using namespace detail;

namespace {
const QVector<QVariant>& asRead(const zolRowSet::Row& row) { return row.original.isEmpty() ? row.values : row.original; }

// Without a row identity: the columns and values by which the row is found again.
void rowByValues(const zolRowSet::Row& row, const std::vector<zolColumnInfo>& cols, QStringList& names,
                 QList<bool>& isNull, QVariantList& values) {
    const QVector<QVariant>& orig = asRead(row);
    for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
        if (cols[i].kind == zolColumnInfo::Kind::Blob) continue;  // not comparable
        names << cols[i].name;
        const bool null = orig.value(i).isNull();
        isNull << null;
        if (!null) values << toDb(orig.value(i), &cols[i]);
    }
}

// SQLite: " AND c IS ?" for each column (IS: a NULL read matches a NULL held).
QString heldAsRead(const std::vector<zolColumnInfo>& cols) {
    QString out;
    for (const zolColumnInfo& c : cols) out += QStringLiteral(" AND ") + c.name + QStringLiteral(" IS ?");
    return out;
}

// Runs a positioned write, `head` ("UPDATE T SET a=?,b=?" with `values`, or "DELETE FROM
// T"), on the row of `table` as it was read, found by its identity. The identity alone is
// no proof: another program may have removed or moved the row and a new row taken its
// rowid or ctid. PostgreSQL: the row's version (xmin) must be the one read, and both are
// taken again from the row written. SQLite: the row must still hold every value read, and
// when a value held is one the engine would not have written so (trailing blanks, a text
// in a number's column: another program's) the row is read again and compared as the
// engine reads it, then written only while it holds exactly what that read found. False
// when the row is not the one read; throws on an SQL error.
bool writeRowAsRead(const QString& table, zolRowSet::Row& row, const std::vector<zolColumnInfo>& cols, const QString& head,
                    QVariantList values) {
    const SqlDialect& d = S().dialect;
    const QString where = QStringLiteral(" WHERE ") + d.rowIdentity() + QStringLiteral("=?");
    Failure f;
    if (d.engine() == SqlDialect::Engine::PostgreSQL) {
        if (!row.stamp.isValid()) return false;
        values << row.rowId << row.stamp;
        Prepared* p = run(head + where + QStringLiteral(" AND ") + d.rowStamp() + QStringLiteral("=? RETURNING ") +
                              d.rowIdentity() + QStringLiteral(", ") + d.rowStamp(),
                          values, f);
        if (!p) raise(f);
        const bool found = p->query->next();
        if (found) {
            row.rowId = p->query->value(0);
            row.stamp = p->query->value(1);
        }
        p->query->finish();
        return found;
    }
    const qsizetype given = values.size();
    const QVector<QVariant>& read = asRead(row);
    values << row.rowId;
    for (size_t i = 0; i < cols.size(); ++i) values << toDb(read.value(qsizetype(i)), &cols[i]);
    const QString sql = head + where + heldAsRead(cols);
    Prepared* p = run(sql, values, f);
    if (!p) raise(f);
    const int n = p->query->numRowsAffected();
    p->query->finish();
    if (n > 0) return true;
    QStringList names;
    for (const zolColumnInfo& c : cols) names << c.name;
    Prepared* q = run(QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + table + where,
                      {row.rowId}, f);
    if (!q) raise(f);
    // The same statement, its values as they will be bound: the caller's and the identity
    // converted as run() converts them, the row's values exactly as held.
    QVariantList exact;
    exact.reserve(values.size());
    for (qsizetype i = 0; i <= given; ++i) exact << toDb(values[i], nullptr);
    bool same = q->query->next();
    for (int i = 0; same && i < static_cast<int>(cols.size()); ++i) {
        same = cellValue(*q->query, i, cols[size_t(i)]) == read.value(i);
        exact << q->query->value(i);
    }
    q->query->finish();
    if (!same) return false;
    p = run(sql, exact, f, true, QString(), true);
    if (!p) raise(f);
    const int again = p->query->numRowsAffected();
    p->query->finish();
    return again > 0;
}
}  // namespace

bool UpdateCurrentRow(int t) {
    zolRowSet& r = goTableRS(t);
    if (!r.hasCurrentRow()) return false;
    auto& row = RSA::rows(r)[RSA::pos(r)];
    if (row.changed.empty()) return true;
    const QString table = RSA::table(r);
    const bool byIdentity = !S().dialect.rowIdentity().isEmpty();
    if (!SqlDialect::isIdentifier(table) || (byIdentity && !row.rowId.isValid()))
        throw zolRuntimeError(kCannotLocate, QStringLiteral("The row cannot be located for updating."));
    const auto& cols = *RSA::columns(r);
    QStringList sets;
    QVariantList values;
    std::vector<int> changed = row.changed;
    std::sort(changed.begin(), changed.end());
    for (int ord : changed) {
        sets << cols[ord].name;
        values << toDb(row.values[ord], &cols[ord]);
        // Refused as the server refuses it: the row stays as it is, the change pending.
        if (const QString why = refusalOf(values.back(), &cols[ord]); !why.isNull()) raise(refusedFailure(why));
    }
    bool found;
    if (byIdentity) {
        for (QString& c : sets) c += QStringLiteral("=?");
        found = writeRowAsRead(table, row, cols, QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')),
                               values);
    } else {
        QStringList names;
        QList<bool> isNull;
        rowByValues(row, cols, names, isNull, values);
        Failure f;
        Prepared* p = run(S().dialect.updateOneByValues(table, sets, names, isNull), values, f);
        if (!p) raise(f);
        found = p->query->numRowsAffected() > 0;
        p->query->finish();
    }
    if (!found) throw zolRuntimeError(kCannotLocate, QStringLiteral("The row cannot be located for updating."));
    row.changed.clear();
    row.original.clear();
    // What the database holds now (CHAR values padded, decimals rounded).
    for (int ord : changed) row.values[ord] = fromDb(toDb(row.values[ord], &cols[ord]), cols[ord]);
    return true;
}

bool DeleteCurrentRow(int t) {
    zolRowSet& r = goTableRS(t);
    if (!r.hasCurrentRow()) return false;
    if (t == 5) LogDeletedRecord(t);
    auto& row = RSA::rows(r)[RSA::pos(r)];
    const QString table = RSA::table(r);
    const bool byIdentity = !S().dialect.rowIdentity().isEmpty();
    if (!SqlDialect::isIdentifier(table) || (byIdentity && !row.rowId.isValid()))
        throw zolRuntimeError(kCannotLocate, QStringLiteral("The row cannot be located for deleting."));
    bool found;
    if (byIdentity) {
        found = writeRowAsRead(table, row, *RSA::columns(r), QStringLiteral("DELETE FROM ") + table, {});
    } else {
        QStringList names;
        QList<bool> isNull;
        QVariantList values;
        rowByValues(row, *RSA::columns(r), names, isNull, values);
        Failure f;
        Prepared* p = run(S().dialect.deleteOneByValues(table, names, isNull), values, f);
        if (!p) raise(f);
        found = p->query->numRowsAffected() > 0;
        p->query->finish();
    }
    if (!found) throw zolRuntimeError(kCannotLocate, QStringLiteral("The row cannot be located for deleting."));
    row.deleted = true;
    return true;
}

}  // namespace ZolDBRK_MSDE
