// The parts of statements the engine renders for its dialect: array literals, ANY and
// row lists of keys, key lookups by row id, the pages a PostgreSQL read sends ahead, and
// the table locks and plans of a transaction that fills a table.
#include "ZolDBRK_MSDE.h"
#include "ZolDBRK_MSDE_Internal.h"
#include "zolBatch.h"
#include "zolPgStatement.h"

#include <QSet>
#include <algorithm>
#include <optional>

namespace ZolDBRK_MSDE {

using namespace detail;

bool IsWholeNumber(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}

QString ArrayLiteral(const QVariantList& values) {
    QString out = QStringLiteral("{");
    for (const QVariant& k : values) {
        if (out.size() > 1) out += QLatin1Char(',');
        QString e = k.toString();
        e.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        e.replace(QLatin1Char('"'), QLatin1String("\\\""));
        out += QLatin1Char('"') + e + QLatin1Char('"');
    }
    return out + QLatin1Char('}');
}

QString KeyArrayType(const QString& table, const QString& column) {
    using CK = zolColumnInfo::Kind;
    for (const zolColumnInfo& c : Columns(table)) {
        if (c.name.compare(column, Qt::CaseInsensitive) != 0) continue;
        switch (c.kind) {
        case CK::Char: return QStringLiteral("bpchar");
        case CK::Text: return QStringLiteral("text");
        case CK::Integer: return QStringLiteral("bigint");
        case CK::Real: return QStringLiteral("float8");
        case CK::Decimal: return QStringLiteral("numeric");
        default: return {};
        }
    }
    return {};
}

QString AnyOf(const QString& expr, const QVariantList& keys, const QString& pgType, int width, QVariantList& params) {
    if (keys.isEmpty()) return QStringLiteral("1 = 0");
    if (S().dialect.engine() == SqlDialect::Engine::PostgreSQL) {
        params << ArrayLiteral(keys);
        return expr + QStringLiteral(" = ANY(CAST(? AS ") + pgType + QStringLiteral("[]))");
    }
    const int n = std::max<int>(width, int(keys.size()));
    params << keys;
    for (int i = int(keys.size()); i < n; ++i) params << keys.last();
    QString marks = QStringLiteral("?,").repeated(n);
    marks.chop(1);
    return expr + QStringLiteral(" IN (") + marks + QLatin1Char(')');
}

QString AnyRowOf(const QStringList& exprs, const std::vector<QVariantList>& rows, const QStringList& pgTypes, int width,
                 QVariantList& params) {
    if (rows.empty() || exprs.isEmpty()) return QStringLiteral("1 = 0");
    const qsizetype k = exprs.size();
    if (k == 1) {
        QVariantList keys;
        for (const QVariantList& r : rows) keys << r.value(0);
        return AnyOf(exprs.front(), keys, pgTypes.value(0), width, params);
    }
    const QString lhs = QLatin1Char('(') + exprs.join(QLatin1Char(',')) + QLatin1Char(')');
    if (S().dialect.engine() == SqlDialect::Engine::PostgreSQL) {
        // One array per column, unnested side by side into the tuples: the key's index is
        // looked up once a tuple (two arrays compared column by column would be looked up
        // for every pair of their values).
        QStringList arrays;
        for (qsizetype c = 0; c < k; ++c) {
            QVariantList column;
            column.reserve(qsizetype(rows.size()));
            for (const QVariantList& r : rows) column << r.value(c);
            params << ArrayLiteral(column);
            arrays << QStringLiteral("CAST(? AS ") + pgTypes.value(c) + QStringLiteral("[])");
        }
        return lhs + QStringLiteral(" IN (SELECT * FROM unnest(") + arrays.join(QLatin1Char(',')) + QStringLiteral("))");
    }
    // SQLite looks a row value up in a VALUES list by scanning the list: each column among its
    // own values instead, whose index the planner uses as far as it pays.
    QStringList each;
    for (qsizetype c = 0; c < k; ++c) {
        QVariantList column;
        QSet<QString> seen;
        for (const QVariantList& r : rows) {
            const QVariant& v = r.value(c);
            const QString key = v.toString();
            if (seen.contains(key)) continue;
            seen.insert(key);
            column << v;
        }
        each << AnyOf(exprs[c], column, pgTypes.value(c), width, params);
    }
    return each.join(QStringLiteral(" AND "));
}

namespace {
// A page key as the engine binds it: a whole number or a text (never another type).
std::optional<QByteArray> boundKeyText(const QVariant& key) {
    if (!key.isValid() || key.isNull()) return std::nullopt;
    const QVariant v = toDb(key, nullptr);
    if (!IsWholeNumber(v) && v.metaType().id() != QMetaType::QString) return std::nullopt;
    return v.toString().toUtf8();
}
}  // namespace

PagesAhead::~PagesAhead() = default;

qint64 PagesAhead::Next(const QVariant& after, const std::function<bool(const zolSqlStatement&)>& each) {
    const auto text = boundKeyText(after);
    return text ? nextAfter(*text, each) : -1;
}

std::unique_ptr<PagesAhead> ReadPagesAhead(const QString& sql, const QVariant& after, const QString& keyColumn,
                                           int pageRows) {
    if (S().dialect.engine() != SqlDialect::Engine::PostgreSQL || S().txDepth > 0 || !db().isOpen()) return nullptr;
    const auto text = boundKeyText(after);
    if (!text || !SqlDialect::isIdentifier(keyColumn)) return nullptr;
    return zolPgStatement::readAhead(db(), QString(), S().dialect.renderStatement(sql).value(0), *text, keyColumn,
                                     pageRows);
}

namespace {
// PostgreSQL: the planner's row estimate of a table of the current schema (no scan); -1 for
// one never analysed. False when the catalog could not be read.
bool plannerRowEstimate(const QString& table, double& estimate) {
    return ReadRows(QStringLiteral("SELECT c.reltuples FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE c.relname = lower(?) AND n.nspname = current_schema()"),
                    {table}, [&](const zolSqlStatement& row) {
                        estimate = row.doubleValue(0);
                        return false;
                    });
}

// Table slot t's SQL name where a lock statement may name it: PostgreSQL, inside a
// transaction, a plain identifier; empty otherwise.
QString lockableTable(int t) {
    if (S().dialect.engine() != SqlDialect::Engine::PostgreSQL || S().txDepth == 0 || !validSlot(t)) return {};
    const QString table = tableName(t);
    return SqlDialect::isIdentifier(table) ? table : QString();
}
}  // namespace

bool HoldPlansWhileFilling(int t, quint64 rowsAdded) {
    const QString table = lockableTable(t);
    if (table.isEmpty()) return false;
    double estimate = -1;
    if (!plannerRowEstimate(table, estimate)) return false;
    // A table that holds few rows besides ours is analysed here, where our rows count; one
    // that holds many keeps the estimate it has, which ours hardly change. Either statement
    // takes the lock an analysis needs, so that none other runs until we commit.
    const bool small = estimate < 2.0 * double(rowsAdded);
    const QString sql = (small ? QStringLiteral("ANALYZE ") : QStringLiteral("LOCK TABLE ")) + table +
                        (small ? QString() : QStringLiteral(" IN SHARE UPDATE EXCLUSIVE MODE"));
    Failure f;
    if (!runDirect(sql, f, nullptr)) raise(f);
    if (small) zolSqlStatement::ReplanAll();
    return true;
}

bool HoldOffOtherWriters(int t) {
    const QString table = lockableTable(t);
    if (table.isEmpty()) return false;
    // A refusal aborts what it runs in: a savepoint of its own keeps the transaction usable.
    if (!BeginTrans()) return false;
    Failure f;
    // A lock not had is an answer here, not a refusal of the site.
    const QString refusal = S().siteRefusal;
    if (runDirect(QStringLiteral("LOCK TABLE ") + table + QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE NOWAIT"), f))
        return EndTrans();
    S().siteRefusal = refusal;
    AbortTrans();
    return false;
}

std::unique_ptr<PagesAhead> ReadAllPagesAhead(int t, const QString& first, const QString& sql, const QString& keyColumn,
                                              int pageRows) {
    if (S().dialect.engine() != SqlDialect::Engine::PostgreSQL || S().txDepth > 0 || !db().isOpen() || !validSlot(t) ||
        !SqlDialect::isIdentifier(keyColumn) || !zolPgStatement::isNative(db()))
        return nullptr;
    // Unknown (never analysed) counts as small.
    double estimate = -1;
    if (!plannerRowEstimate(tableName(t), estimate) || estimate <= pageRows) return nullptr;
    return zolPgStatement::readAhead(db(), S().dialect.renderStatement(first).value(0),
                                     S().dialect.renderStatement(sql).value(0), QByteArray(), keyColumn, pageRows);
}

QString RowsOfKeysLookedUp(const QString& table, const QStringList& exprs, const std::vector<QVariantList>& rows,
                           const QStringList& pgTypes, QVariantList& params) {
    if (S().dialect.engine() != SqlDialect::Engine::PostgreSQL || exprs.isEmpty()) return {};
    if (rows.empty()) return QStringLiteral("1 = 0");
    QStringList arrays, names, where;
    for (qsizetype c = 0; c < exprs.size(); ++c) {
        QVariantList column;
        column.reserve(qsizetype(rows.size()));
        for (const QVariantList& r : rows) column << r.value(c);
        params << ArrayLiteral(column);
        arrays << QStringLiteral("CAST(? AS ") + pgTypes.value(c) + QStringLiteral("[])");
        names << QStringLiteral("v") + QString::number(c);
        where << exprs[c] + QStringLiteral(" = zol_k.v") + QString::number(c);
    }
    // OFFSET 0 keeps each lookup its own, by the index, whatever the table's statistics say.
    return QStringLiteral("ctid = ANY(ARRAY(SELECT zol_x.ctid FROM unnest(") + arrays.join(QLatin1Char(',')) +
           QStringLiteral(") AS zol_k(") + names.join(QLatin1Char(',')) + QStringLiteral("), LATERAL (SELECT ctid FROM ") +
           table + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")) + QStringLiteral(" OFFSET 0) AS zol_x))");
}

}  // namespace ZolDBRK_MSDE
