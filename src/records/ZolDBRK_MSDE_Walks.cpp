// The record engine's walks along a key: the statements of Get Next and Get Previous,
// of the rows read ahead and of a lookup's pages (one row-value comparison an index
// answers, split where SQLite's index would not serve it, and a union of index ranges
// where NULL keys take part), with the values they bind.
#include "ZolDBRK_MSDE.h"
#include "ZolDBRK_MSDE_Internal.h"

namespace ZolDBRK_MSDE::detail {
namespace {

// Engines without row-value comparisons (SQL Server) compare column by column: every
// value of the position but the last is bound twice.
QVariantList expandedParams(const QVariantList& values) {
    QVariantList out;
    for (int i = 0; i < values.size(); ++i) {
        out << values[i];
        if (i < values.size() - 1) out << values[i];
    }
    return out;
}

// SQLite answers a row-value range from an index only while its elements are plain
// columns; a row value that holds a key expression (ltrim(ItemID)) walks the index from
// the start of its leading columns' range. Such walks are written so that an index
// answers them, with the same rows:
// - the expression leads: the expression alone is bounded as well (`>=` / `<=` the
//   position's first value, which the row value implies);
// - columns lead (VendorCode, ltrim(ItemID), ...): the rows that share the position's
//   leading columns, from the position on, and the rows past those columns' values, each
//   an index range, as one statement.

// True when the walk's row value begins with a key expression.
bool walkBoundsLead(int t, int n, const Tie& tie, const WalkShape& w) {
    if (w.m <= w.pinned) return false;
    const int compared = w.m - w.pinned + (w.withTie ? static_cast<int>(tie.columns.size()) : 0);
    if (compared < 2 || tie.columns.isEmpty()) return false;  // a single value, or the column-by-column form
    bool ok = false;
    const QStringList cols = keyColumns(t, n, &ok);
    return ok && keyColumnExpr(cols[w.pinned]) != cols[w.pinned];
}

// SQLite: where a walk whose row value holds a key expression after plain columns splits
// (the expression's place among the compared values); -1 when it is not split.
int walkSplitAt(int t, int n, const Tie& tie, const WalkShape& w) {
    if (S().dialect.engine() != SqlDialect::Engine::SQLite || !tie.byRowId || w.m - w.pinned < 2) return -1;
    bool ok = false;
    const QStringList cols = keyColumns(t, n, &ok);
    if (!ok) return -1;
    for (int i = w.pinned + 1; i < w.m; ++i)
        if (keyColumnExpr(cols[i]) != cols[i]) return i - w.pinned;
    return -1;
}

// "(a,b) op (?,?)"; with `boundLead` also "a >= ?" (or "<= ?").
QStringList rowValueTerms(const QStringList& compared, const QString& op, bool boundLead) {
    QStringList out{QStringLiteral("(") + compared.join(QLatin1Char(',')) + QStringLiteral(") ") + op + QStringLiteral(" (") +
                    QString(QStringLiteral("?,")).repeated(static_cast<int>(compared.size()) - 1) + QStringLiteral("?)")};
    if (boundLead) out << compared[0] + (op.startsWith(QLatin1Char('>')) ? QStringLiteral(" >= ?") : QStringLiteral(" <= ?"));
    return out;
}

// A key's NULL sorts before every value on SQLite and SQL Server, after them on
// PostgreSQL (as each engine's indexes hold it).
bool nullsFirst() { return S().dialect.engine() != SqlDialect::Engine::PostgreSQL; }

}  // namespace

// The values of a walk's statement in the order of its placeholders: the pinned values,
// the position's compared values (the key's, then the tie-break's), then the caller's
// condition's.
QVariantList walkValues(int t, int n, const Tie& tie, const WalkShape& w, const QVariantList& position,
                        const QVariantList& filter) {
    // A position of fewer than two compared values is neither split, expanded nor bounded
    // again: it binds as it stands, then the filter's values.
    if (position.size() - w.pinned < 2) {
        if (filter.isEmpty()) return position;
        if (position.isEmpty()) return filter;
        return position + filter;
    }
    const QVariantList pins = position.mid(0, w.pinned), compared = position.mid(w.pinned);
    if (const int split = walkSplitAt(t, n, tie, w); split > 0) {
        QVariantList out = pins + compared;  // the rows from the position on within its leading values
        if (compared.size() - split >= 2) out << compared[split];
        out << filter << pins << compared.mid(0, split) << filter;  // the rows past them
        return out;
    }
    if (tie.columns.isEmpty() && compared.size() > 1) return pins + expandedParams(compared) + filter;
    // The position as it stands (its pinned values, then the compared ones), the lead
    // value again when the statement bounds it, then the filter's: one list.
    const bool lead = walkBoundsLead(t, n, tie, w);
    if (!lead && filter.isEmpty()) return position;
    QVariantList out;
    out.reserve(position.size() + (lead ? 1 : 0) + filter.size());
    out.append(position.cbegin(), position.cend());
    if (lead) out << compared.value(0);
    out.append(filter.cbegin(), filter.cend());
    return out;
}

// The one statement of every walk on t's key (the n columns of giKeyField): Get Next's
// and Get Previous's row, the rows read ahead, and a lookup's page.
QString walkStatement(int t, int n, const Tie& tie, bool next, const WalkShape& w) {
    bool ok = false;
    QStringList cols = keyColumns(t, n, &ok);
    const bool boundLead = walkBoundsLead(t, n, tie, w);
    const int split = walkSplitAt(t, n, tie, w);
    for (QString& c : cols) c = keyColumnExpr(c);
    const QString dir = next ? QString() : QStringLiteral(" DESC");
    QStringList order;
    for (const QString& c : cols) order << c + dir;
    QStringList pins;
    for (int i = 0; i < w.pinned; ++i) pins << cols[i] + QStringLiteral(" = ?");
    QStringList compared = cols.mid(w.pinned, w.m - w.pinned);
    if (w.withTie) compared << tie.columns;
    const QString filter = w.filter.isEmpty() ? QString() : QLatin1Char('(') + w.filter + QLatin1Char(')');
    const QString orderBy = QStringLiteral("ORDER BY ") + order.join(QLatin1Char(',')) + tieOrder(tie, !next);
    if (split > 0) {
        const auto branch = [&](QStringList where) {
            if (!filter.isEmpty()) where << filter;
            return QStringLiteral("SELECT * FROM (") +
                   selectRows(t, QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")) + QLatin1Char(' ') + orderBy, w.limit,
                              w.select) +
                   QLatin1Char(')');
        };
        QStringList within = pins;
        for (int i = 0; i < split; ++i) within << compared[i] + QStringLiteral(" = ?");
        const QStringList rest = compared.mid(split);
        within << rowValueTerms(rest, w.op, rest.size() >= 2);
        const QString past = branch(pins + rowValueTerms(compared.mid(0, split), w.op.left(1), false));
        // The outer order names the row identity by its alias: a subquery has none of its own.
        const QString outerOrder = QStringLiteral("ORDER BY ") + order.join(QLatin1Char(',')) + QLatin1Char(',') +
                                   SqlDialect::rowIdentityAlias() + dir;
        return S().dialect.selectTop(w.limit, QStringLiteral("*"),
                                     QLatin1Char('(') + branch(within) + QStringLiteral(" UNION ALL ") + past + QLatin1Char(')'),
                                     outerOrder);
    }
    QStringList where = pins;
    if (!compared.isEmpty()) {
        if (!tie.columns.isEmpty() || compared.size() == 1) {
            where << rowValueTerms(compared, w.op, boundLead);
        } else {
            // (F1 > ? OR (F1 = ? AND (F2 >= ?))): the last column takes the walk's own operator.
            const QString strictOp = w.op.left(1);
            QString text, tail;
            for (int i = 0; i < compared.size(); ++i) {
                if (i == compared.size() - 1) {
                    text += compared[i] + w.op + QLatin1Char('?');
                } else {
                    text += compared[i] + strictOp + QStringLiteral("? OR (") + compared[i] + QStringLiteral("=? AND (");
                    tail += QStringLiteral("))");
                }
            }
            where << QLatin1Char('(') + text + tail + QLatin1Char(')');
        }
    }
    if (!filter.isEmpty()) where << filter;
    QString tail = where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")) + QLatin1Char(' ');
    return selectRows(t, tail + orderBy, w.limit, w.select);
}

bool isNullKey(const QVariant& v) { return !v.isValid() || v.isNull(); }

// What a record holds for a NULL it loaded (a blank text, a zero), so that its key still
// names a row whose key column is NULL.
bool loadedFromNull(const QVariant& v) {
    if (isNullKey(v)) return true;
    if (v.metaType().id() == QMetaType::QString) return v.toString().trimmed().isEmpty();
    bool number = false;
    const double d = v.toDouble(&number);
    return number && d == 0;
}

// A walk that a row-value comparison would not serve: NULL compares as unknown, so the
// rows of a NULL key, and those on the far side of a NULL position, drop out. True when
// the position holds a NULL, or when the walk goes toward the end where NULLs sort on a
// key column that may hold one.
bool walkMeetsNulls(int t, int n, bool next, const QVariantList& position) {
    for (int i = 0; i < n && i < position.size(); ++i)
        if (isNullKey(position[i])) return true;
    if (next == nullsFirst()) return false;
    for (int i = 1; i <= n; ++i) {
        const zolColumnInfo* c = columnAt(t, giKeyField[i]);
        if (!c || c->nullable) return true;
    }
    return false;
}

// The walk's statement where NULLs take part (walkMeetsNulls), its values into `values`
// (the statement's text only when `text` is given). The rows after the position are those
// that share its first i values and follow it at the next one, for each i: past a NULL
// any value follows; toward the NULL end a NULL follows a value; a NULL position value is
// matched by IS NULL. Each level is one index range in the walk's order and limit; their
// union is ordered and limited again.
void nullWalk(int t, int n, const Tie& tie, bool next, const QVariantList& position, int limit, QVariantList& values,
              QString* text) {
    bool ok = false;
    QStringList cols = keyColumns(t, n, &ok);
    for (QString& c : cols) c = keyColumnExpr(c);
    const bool toward = next != nullsFirst();
    const QString op = next ? QStringLiteral(" > ?") : QStringLiteral(" < ?");
    const QString dir = next ? QString() : QStringLiteral(" DESC");
    QStringList order;
    for (const QString& c : cols) order << c + dir;
    const QString orderBy = QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(',')) + tieOrder(tie, !next);
    const bool withTie = position.size() > n && !tie.columns.isEmpty();
    values.clear();
    QStringList branches, prefix;
    QVariantList prefixValues;
    const auto branch = [&](const QString& term, const QVariant* value) {
        values << prefixValues;
        if (value) values << *value;
        if (!text) return;
        QStringList where = prefix;
        where << term;
        branches << QStringLiteral("SELECT * FROM (") +
                        selectRows(t, QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")) + orderBy, limit) +
                        QStringLiteral(") AS zol_b") + QString::number(branches.size());
    };
    for (int i = 0; i < n; ++i) {
        const QVariant& p = position[i];
        if (isNullKey(p)) {
            if (!toward) branch(cols[i] + QStringLiteral(" IS NOT NULL"), nullptr);
            prefix << cols[i] + QStringLiteral(" IS NULL");
            continue;
        }
        branch(cols[i] + op, &p);
        const zolColumnInfo* c = columnAt(t, giKeyField[i + 1]);
        if (toward && (!c || c->nullable)) branch(cols[i] + QStringLiteral(" IS NULL"), nullptr);
        prefix << cols[i] + QStringLiteral(" = ?");
        prefixValues << p;
    }
    if (withTie) branch(tie.columns.value(0) + op, &position[n]);
    if (!text) return;
    if (branches.isEmpty()) {
        *text = selectRows(t, QStringLiteral("WHERE 1 = 0"), limit);
        return;
    }
    // The outer order names the tie-break as the branches give it.
    const QString tieName = tie.byRowId ? SqlDialect::rowIdentityAlias() : tie.columns.value(0);
    *text = S().dialect.selectTop(limit, QStringLiteral("*"),
                                  QLatin1Char('(') + branches.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") AS zol_w"),
                                  QStringLiteral("ORDER BY ") + order.join(QLatin1Char(',')) +
                                      (tie.columns.isEmpty() ? QString() : QLatin1Char(',') + tieName + dir));
}

}  // namespace ZolDBRK_MSDE::detail
