// The record engine's tables: the slots and their SQL names, the column catalog, the
// values as a column stores and gives them, and the life cycle of a table (open, create,
// upgrade, count, purge).
#include "ZolDBRK_MSDE.h"
#include "ZolDBRK_MSDE_Internal.h"

#include "common/rk_Conv.h"
#include "common/rk_Prompt.h"
#include "common/zolError.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace ZolDBRK_MSDE {
namespace detail {

void schemaChanged() {
    dropPrepared();
    S().columns.clear();
    S().ties.clear();
    S().indexCatalogue.reset();
}

QString tableName(int t) {
    const TableDef& d = S().defs.at(t);
    QString name = d.TableName.trimmed();
    if (S().ownerPrefix.at(t) && S().dialect.engine() != SqlDialect::Engine::SQLite) name = QStringLiteral("zol.") + name;
    return name;
}

bool validSlot(int t) { return t >= 0 && t < static_cast<int>(S().defs.size()); }

zolColumnInfo::Kind kindOfType(const QString& typeText, int& width, int& scale) {
    using K = zolColumnInfo::Kind;
    const QString t = typeText.toUpper().simplified();
    static const QRegularExpression args(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    const auto m = args.match(t);
    width = 0;
    scale = -1;
    if (t.startsWith(QLatin1String("CHARACTER VARYING")) || t.startsWith(QLatin1String("VARCHAR")) ||
        t.startsWith(QLatin1String("NVARCHAR")) || t.startsWith(QLatin1String("TEXT")) || t.startsWith(QLatin1String("NTEXT")))
        return K::Text;
    if (t.startsWith(QLatin1String("CHAR")) || t.startsWith(QLatin1String("NCHAR")) || t == QLatin1String("BPCHAR")) {
        width = m.hasMatch() ? m.captured(1).toInt() : 1;
        return K::Char;
    }
    if (t.startsWith(QLatin1String("BIT"))) return K::Bit;
    if (t.contains(QLatin1String("INT"))) return K::Integer;
    if (t.startsWith(QLatin1String("REAL")) || t.startsWith(QLatin1String("FLOAT")) || t.startsWith(QLatin1String("DOUBLE")))
        return K::Real;
    if (t.startsWith(QLatin1String("MONEY"))) { scale = 4; return K::Decimal; }
    if (t.startsWith(QLatin1String("SMALLMONEY"))) { scale = 4; return K::Decimal; }
    if (t.startsWith(QLatin1String("DECIMAL")) || t.startsWith(QLatin1String("NUMERIC"))) {
        scale = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : 0;
        return K::Decimal;
    }
    if (t.startsWith(QLatin1String("DATE")) || t.startsWith(QLatin1String("TIMESTAMP")) || t.startsWith(QLatin1String("SMALLDATETIME")))
        return K::Date;
    if (t.startsWith(QLatin1String("BLOB")) || t.startsWith(QLatin1String("BYTEA")) || t.contains(QLatin1String("BINARY")) ||
        t.startsWith(QLatin1String("IMAGE")))
        return K::Blob;
    return K::Other;
}

// A DATE column, as SQL Server's DATE: the day alone (DATETIME, TIMESTAMP keep the time).
bool isDateOnlyType(const QString& typeText) {
    static const QRegularExpression rx(QStringLiteral("^\\s*date\\s*(\\(|$)"), QRegularExpression::CaseInsensitiveOption);
    return rx.match(typeText).hasMatch();
}

QString stripOwnerName(const QString& name) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

// The tables' columns and tie-breaks by the name as asked: every read asks, several
// tables in turn, and the name's folding cost more than its lookup.
State& byNameLookups() {
    State& s = S();
    if (s.byNameGeneration != s.generation) {
        s.columnsByName.clear();
        s.tiesByName.clear();
        s.byNameGeneration = s.generation;
    }
    return s;
}

// PostgreSQL: what information_schema.columns gives of a table of the schema (name, data
// type, character length, numeric scale, nullability, type name; the walk id left out), by
// its own rules, read from the catalogue: the view costs some milliseconds a look and a
// start-up looks at every table.
QString pgColumnsQuery() {
    return QStringLiteral(
        "SELECT a.attname, "
        "CASE WHEN y.typelem <> 0 AND y.typlen = -1 THEN 'ARRAY' WHEN yn.nspname = 'pg_catalog' "
        "THEN pg_catalog.format_type(y.oid, NULL) ELSE 'USER-DEFINED' END, "
        "CASE WHEN x.tmod = -1 THEN NULL WHEN x.tid IN (1042, 1043) THEN x.tmod - 4 WHEN x.tid IN (1560, 1562) THEN x.tmod END, "
        "CASE WHEN x.tid IN (21, 23, 20) THEN 0 WHEN x.tid = 1700 THEN CASE WHEN x.tmod = -1 THEN NULL "
        "ELSE (x.tmod - 4) & 65535 END END, "
        "CASE WHEN a.attnotnull OR (t.typtype = 'd' AND t.typnotnull) THEN 'NO' ELSE 'YES' END, y.typname "
        "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
        "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
        "CROSS JOIN LATERAL (SELECT CASE WHEN t.typtype = 'd' THEN t.typbasetype ELSE a.atttypid END AS tid, "
        "CASE WHEN t.typtype = 'd' THEN t.typtypmod ELSE a.atttypmod END AS tmod) x "
        "JOIN pg_catalog.pg_type y ON y.oid = CASE WHEN t.typtype = 'd' THEN t.typbasetype ELSE t.oid END "
        "JOIN pg_catalog.pg_namespace yn ON yn.oid = y.typnamespace "
        "WHERE n.nspname = current_schema() AND c.relname = lower(?) AND c.relkind IN ('r', 'v', 'f', 'p') "
        "AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> 'zol_walkid' "
        "AND (pg_catalog.pg_has_role(c.relowner, 'USAGE') OR "
        "pg_catalog.has_column_privilege(c.oid, a.attnum, 'SELECT, INSERT, UPDATE, REFERENCES')) "
        "ORDER BY a.attnum");
}

Columns_t columnsOf(const QString& table) {
    State& s = byNameLookups();
    if (auto it = s.columnsByName.constFind(table); it != s.columnsByName.cend()) return *it;
    const QString key = stripOwnerName(table).toLower();
    if (auto it = S().columns.find(key); it != S().columns.end()) {
        s.columnsByName.insert(table, *it);
        return *it;
    }
    auto cols = std::make_shared<std::vector<zolColumnInfo>>();
    if (!SqlDialect::isIdentifier(table)) return cols;
    QSqlQuery q(db());
    const auto engine = S().dialect.engine();
    if (engine == SqlDialect::Engine::SQLite) {
        if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(stripOwnerName(table)))) {
            while (q.next()) {
                zolColumnInfo c;
                c.name = q.value(1).toString();
                c.kind = kindOfType(q.value(2).toString(), c.width, c.scale);
                c.dateOnly = isDateOnlyType(q.value(2).toString());
                c.nullable = q.value(3).toInt() == 0;
                // A table made before its columns carried their checks holds what they refuse:
                // the engine refuses it for every table alike.
                c.limit = SqlDialect::valueLimit(q.value(2).toString());
                cols->push_back(c);
            }
        }
    } else {
        const bool pg = engine == SqlDialect::Engine::PostgreSQL;
        q.prepare(pg ? pgColumnsQuery()
                     : QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_SCALE, IS_NULLABLE FROM "
                                      "INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ? ORDER BY ORDINAL_POSITION"));
        q.addBindValue(stripOwnerName(table));
        if (q.exec()) {
            while (q.next()) {
                zolColumnInfo c;
                c.name = q.value(0).toString();
                QString type = q.value(1).toString();
                if (type == QLatin1String("character") || type == QLatin1String("char") || type == QLatin1String("nchar"))
                    type = QStringLiteral("CHAR(%1)").arg(q.value(2).toInt());
                else if (type == QLatin1String("numeric") || type == QLatin1String("decimal"))
                    type = QStringLiteral("DECIMAL(18,%1)").arg(q.value(3).toInt());
                c.kind = kindOfType(type, c.width, c.scale);
                c.dateOnly = isDateOnlyType(type);
                c.nullable = q.value(4).toString().trimmed().compare(QLatin1String("NO"), Qt::CaseInsensitive) != 0;
                if (pg) c.serverType = q.value(5).toString();
                cols->push_back(c);
            }
        }
    }
    if (!cols->empty()) S().columns.insert(key, cols);
    return cols;
}

// An amount rounded to a DECIMAL/MONEY column's scale as SQL Server rounds a Currency:
// its ten-thousandths, half away from zero, in integers (binary fractions would take
// 1.005 down). Beyond a Currency's range, or for a finer scale, the amount as it is.
// Whole at scale 0, else real.
struct Scaled {
    bool whole = false;
    qint64 units = 0;
    double amount = 0;
};
Scaled scaledAmount(double d, int scale) {
    if (scale > 4 || !(std::fabs(d) < 9.0e14)) return scale == 0 ? Scaled{true, std::llround(d), 0} : Scaled{false, 0, d};
    const qint64 cy = rk_Conv::CCur(d);
    qint64 unit = 1;
    for (int i = scale; i < 4; ++i) unit *= 10;
    const qint64 whole = (cy < 0 ? -cy : cy) / unit, rest = (cy < 0 ? -cy : cy) % unit;
    const qint64 units = (whole + (rest * 2 >= unit ? 1 : 0)) * (cy < 0 ? -1 : 1);
    if (scale == 0) return {true, units, 0};
    qint64 ten = 1;
    for (int i = 0; i < scale; ++i) ten *= 10;
    return {false, 0, static_cast<double>(units) / static_cast<double>(ten)};
}
QVariant roundToScale(double d, int scale) {
    const Scaled s = scaledAmount(d, scale);
    return s.whole ? QVariant(static_cast<qlonglong>(s.units)) : QVariant(s.amount);
}

// A value as the engine stores it for a column of this kind: CHAR text without its
// trailing blanks on SQLite, decimals rounded to their scale, dates as fixed text.
// A text without its trailing blanks, copied only when it has any (most CHAR values of a
// record are blank-padded; a blank one becomes an empty text, never a Null).
qsizetype lengthWithoutTrailingBlanks(QStringView s) {
    qsizetype n = s.size();
    // Four characters at a time over the padding (a note line is some 500 of them, most
    // blanks), then one at a time.
    const char16_t* d = s.utf16();
    constexpr quint64 kFourBlanks = 0x0020002000200020ULL;
    while (n >= 4) {
        quint64 w;
        std::memcpy(&w, d + n - 4, sizeof w);
        if (w != kFourBlanks) break;
        n -= 4;
    }
    while (n > 0 && d[n - 1] == u' ') --n;
    return n;
}
QString withoutTrailingBlanks(QString s) {
    const qsizetype n = lengthWithoutTrailingBlanks(s);
    if (n == s.size()) return s;
    if (n == 0) return QStringLiteral("");
    s.truncate(n);
    return s;
}

// "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss.zzz" of a date and time of a four-digit year, written
// digit by digit: every date of every row a page writes is stored as this text, and
// QDateTime::toString's reading of the pattern through the locale was a tenth of an import.
// Empty for any other year (the caller then asks toString, which knows those).
static QString storedDateText(const QDate& d, const QTime& t, bool dateOnly) {
    int y = 0, mo = 0, da = 0;
    d.getDate(&y, &mo, &da);
    if (y < 1000 || y > 9999 || !t.isValid()) return {};
    char buf[24];
    char* p = buf;
    const auto put = [&p](int v, int width) { p = rk_Conv::PutDigits(p, unsigned(v), width); };
    put(y, 4);
    *p++ = '-';
    put(mo, 2);
    *p++ = '-';
    put(da, 2);
    if (!dateOnly) {
        *p++ = ' ';
        put(t.hour(), 2);
        *p++ = ':';
        put(t.minute(), 2);
        *p++ = ':';
        put(t.second(), 2);
        *p++ = '.';
        put(t.msec(), 3);
    }
    return QString::fromLatin1(buf, p - buf);
}

QVariant toDb(const QVariant& v, const zolColumnInfo* c) {
    if (v.isNull() || !v.isValid()) return v;
    const int type = v.metaType().id();
    if (type == QMetaType::QDateTime || type == QMetaType::QDate) {
        const QDateTime dt = type == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        const bool dateOnly = c && c->dateOnly;
        if (dt.isValid()) {
            QString fast = storedDateText(dt.date(), dt.time(), dateOnly);
            if (!fast.isEmpty()) return fast;
        }
        if (dateOnly) return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
    if (type == QMetaType::Bool) return v.toBool() ? 1 : 0;
    if (!c) {
        if (type == QMetaType::QString && S().dialect.engine() == SqlDialect::Engine::SQLite)
            return withoutTrailingBlanks(v.toString());
        return v;
    }
    using K = zolColumnInfo::Kind;
    switch (c->kind) {
    case K::Char:
    case K::Text: {
        if (c->kind == K::Char && S().dialect.engine() == SqlDialect::Engine::SQLite)
            return withoutTrailingBlanks(v.toString());
        return v.toString();
    }
    case K::Decimal: {
        if (type == QMetaType::QString && v.toString().trimmed().isEmpty()) return v;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) return v;
        return roundToScale(d, c->scale < 0 ? 0 : c->scale);
    }
    case K::Bit: return v.toLongLong() != 0 ? 1 : 0;
    default: return v;
    }
}

namespace {

// The digits of s from `at` for `n` places as a number, or -1 when one is not a digit.
int digitsAt(QStringView s, qsizetype at, int n) {
    int x = 0;
    for (qsizetype k = at; k < at + n; ++k) {
        const char16_t ch = s[k].unicode();
        if (ch < u'0' || ch > u'9') return -1;
        x = x * 10 + (ch - u'0');
    }
    return x;
}

}  // namespace

// The forms this engine writes a date in ("yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd") and the
// ones the standard tools write ("yyyy-MM-dd HH:mm:ss", "T" between, "yyyy-MM-dd HH:mm"),
// read digit by digit: one local date and time built, where trying the text forms one by
// one built several, each asking the C library for the zone again. Any other text, or a
// wall time the local zone does not have, is invalid here and goes the long way.
QDateTime storedDateTime(QStringView s) {
    const qsizetype n = s.size();
    if (n != 10 && n != 16 && n != 19 && n != 23) return {};
    if (s[4] != u'-' || s[7] != u'-') return {};
    const int y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    if (y < 0 || mo < 0 || d < 0) return {};
    const QDate date(y, mo, d);
    if (!date.isValid()) return {};
    int h = 0, mi = 0, sec = 0, ms = 0;
    if (n > 10) {
        const char16_t sep = s[10].unicode();
        if (!(sep == u' ' || (sep == u'T' && n >= 19)) || s[13] != u':') return {};
        h = digitsAt(s, 11, 2);
        mi = digitsAt(s, 14, 2);
        if (n >= 19) {
            if (s[16] != u':') return {};
            sec = digitsAt(s, 17, 2);
        }
        if (n == 23) {
            if (s[19] != u'.') return {};
            ms = digitsAt(s, 20, 3);
        }
        if (h < 0 || mi < 0 || sec < 0 || ms < 0) return {};
    }
    const QTime time(h, mi, sec, ms);
    if (!time.isValid()) return {};
    QDateTime dt(date, time);
    if (!dt.isValid() || dt.date() != date || dt.time() != time) return {};
    return dt;
}

QVariant dateByTextForms(const QString& s) {
    for (const char* f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
                          "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(s, QLatin1String(f));
        if (d.isValid()) return d;
    }
    if (auto ole = rk_Conv::DateFromText(s)) return rk_Conv::OleToDateTime(*ole);
    return s;
}

QVariant fromDb(const QVariant& v, const zolColumnInfo& c) {
    if (v.isNull()) return QVariant();
    using K = zolColumnInfo::Kind;
    switch (c.kind) {
    case K::Char: {
        QString s = v.toString();
        if (s.size() < c.width) s.resize(c.width, QLatin1Char(' '));  // in place: no second text
        return s;
    }
    case K::Text: return v.toString();
    case K::Integer: return v.toLongLong();
    case K::Real:
    case K::Decimal: return v.toDouble();
    case K::Bit: return v.toLongLong() != 0;
    case K::Date: {
        if (v.metaType().id() == QMetaType::QDateTime) {
            const QDateTime d = v.toDateTime();
            return QDateTime(d.date(), d.time());
        }
        if (v.metaType().id() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
        const QString s = v.toString().trimmed();
        if (QDateTime d = storedDateTime(s); d.isValid()) return d;
        return dateByTextForms(s);
    }
    case K::Blob: return v.toByteArray();
    default: return v;
    }
}

namespace {
using Limit = SqlDialect::ValueLimit;

// A text as SQLite's numeric affinity takes it (a number written as text is stored as the
// number), for the check of a number's column; False for any other text, which no limit
// of a number concerns.
bool numberOfText(QStringView text, double& d) {
    bool ok = false;
    d = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(d);
}

// Notes the refusal of the value being bound, the first one of the statement.
void refuse(const QString& refusal) {
    if (S().refused.isNull()) S().refused = refusal;
}
}  // namespace

QString refusalOf(const QVariant& v, const zolColumnInfo* c) {
    if (!c || c->limit.kind == Limit::Kind::None || v.isNull() || !v.isValid()) return {};
    const Limit& l = c->limit;
    const int type = v.metaType().id();
    if (l.kind == Limit::Kind::Width) {
        // A CHAR's text is bound without its trailing blanks; a VARCHAR's may keep them, and
        // the servers refuse a text only by what is not blank.
        const QString text = v.toString();
        return l.fitsText(QStringView(text).left(lengthWithoutTrailingBlanks(text))) ? QString() : l.refusal;
    }
    double d = 0;
    if (type == QMetaType::QString) {
        if (!numberOfText(*static_cast<const QString*>(v.constData()), d)) return {};
    } else {
        bool ok = false;
        d = v.toDouble(&ok);
        if (!ok) return {};
    }
    return l.fitsNumber(d) ? QString() : l.refusal;
}

// Binds v into slot i of q as a value list binds it for column c (nullptr: a column the
// catalog does not name): toDb for the column, then toDb without one (on SQLite a text
// loses its trailing blanks), then bindValue. Texts, whole numbers and reals go to the
// typed binds with the same result; anything else through those very steps. A value
// beyond the column's limit is bound all the same and noted as refused.
void bindForColumn(zolSqlStatement& q, int i, const zolInsertValue& v, const zolColumnInfo* c) {
    using K = zolColumnInfo::Kind;
    using V = zolInsertValue::Kind;
    const K k = c ? c->kind : K::Other;
    const Limit* limit = c && c->limit.kind != Limit::Kind::None ? &c->limit : nullptr;
    const bool sqlite = S().dialect.engine() == SqlDialect::Engine::SQLite;
    const auto number = [&](double d) {
        if (limit && limit->kind != Limit::Kind::Width && !limit->fitsNumber(d)) refuse(limit->refusal);
    };
    const auto scaled = [&](double d) {
        const Scaled s = scaledAmount(d, c->scale < 0 ? 0 : c->scale);
        number(s.whole ? static_cast<double>(s.units) : s.amount);
        s.whole ? q.bindInt64(i, s.units) : q.bindDouble(i, s.amount);
    };
    switch (v.kind) {
    case V::Text: {
        if (k == K::Decimal || k == K::Bit) break;
        if (!sqlite) return q.bindValue(i, v.text);
        if (v.text.isNull()) return q.bindNull(i);
        const QStringView text = QStringView(v.text).left(lengthWithoutTrailingBlanks(v.text));
        if (limit) {
            if (limit->kind == Limit::Kind::Width) {
                if (!limit->fitsText(text)) refuse(limit->refusal);
            } else if (double d = 0; numberOfText(text, d)) {
                number(d);
            }
        }
        return q.bindText(i, text);
    }
    case V::Whole:
        if (k == K::Decimal) return scaled(static_cast<double>(v.whole));
        if (k == K::Char || k == K::Text || k == K::Bit) break;
        number(static_cast<double>(v.whole));
        return q.bindInt64(i, v.whole);
    case V::Real:
        if (k == K::Decimal) return scaled(v.real);
        if (k == K::Char || k == K::Text || k == K::Bit) break;
        number(v.real);
        return q.bindDouble(i, v.real);
    case V::Variant: break;
    }
    QVariant x = v.kind == V::Text ? QVariant(v.text)
                 : v.kind == V::Whole ? QVariant(static_cast<qlonglong>(v.whole))
                 : v.kind == V::Real  ? QVariant(v.real)
                                      : v.variant;
    x = toDb(x, c);
    if (limit)
        if (const QString why = refusalOf(x, c); !why.isNull()) refuse(why);
    q.bindValue(i, c ? toDb(x, nullptr) : x);
}

// As above for a value of a list: a non-null text, qint64 or double typed, the rest as it is.
void bindForColumn(zolSqlStatement& q, int i, const QVariant& v, const zolColumnInfo* c, zolInsertValue& scratch) {
    using V = zolInsertValue::Kind;
    scratch.kind = V::Variant;
    if (!v.isNull()) {
        switch (v.metaType().id()) {
        case QMetaType::QString: scratch.kind = V::Text; scratch.text = *static_cast<const QString*>(v.constData()); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong: scratch.kind = V::Whole; scratch.whole = v.toLongLong(); break;
        case QMetaType::Double: scratch.kind = V::Real; scratch.real = v.toDouble(); break;
        default: break;
        }
    }
    if (scratch.kind == V::Variant) scratch.variant = v;
    bindForColumn(q, i, scratch, c);
}

// SQLite cannot change a column's type in place: the table is built again with the new
// definition, its rows copied and its indexes made again, all or nothing.
bool sqliteAlterColumn(const QString& table, const QString& definition, Failure& f) {
    SqlDialect::ColumnDef wanted;
    auto refuse = [&](const QString& why) {
        f = Failure{};
        f.number = QStringLiteral("1");
        f.description = why;
        f.source = S().dialect.driverName();
        f.type = QSqlError::StatementError;
        return false;
    };
    if (!SqlDialect::isIdentifier(table) || !SqlDialect::splitColumnDef(definition, wanted))
        return refuse(QStringLiteral("near \"ALTER\": syntax error"));
    endImplicitRead();
    ++S().dataVersion;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(table);
    if (!q.exec() || !q.next()) return refuse(QStringLiteral("no such table: ") + table);
    const QString name = q.value(0).toString();
    const QString create = q.value(1).toString();
    q.finish();
    QStringList indexes;
    // Its triggers (those that keep its key texts trimmed) are made again with its indexes.
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND tbl_name = ? "
                             "AND sql IS NOT NULL"));
    q.addBindValue(name);
    if (q.exec())
        while (q.next()) indexes << q.value(0).toString();
    q.finish();
    const int open = create.indexOf(QLatin1Char('(')), close = create.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open) return refuse(QStringLiteral("unreadable table definition"));
    QStringList defs = SqlDialect::splitTopLevel(create.mid(open + 1, close - open - 1));
    const QString rendered = S().dialect.renderColumnDef(definition);
    bool found = false;
    static const QRegularExpression defaultRx(QStringLiteral("\\bdefault\\s+(\\([^)]*\\)|'[^']*'|[^\\s,]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (QString& d : defs) {
        SqlDialect::ColumnDef c;
        if (SqlDialect::splitColumnDef(d, c) && c.name.compare(wanted.name, Qt::CaseInsensitive) == 0) {
            // As on SQL Server, the column keeps its default when the new definition names none.
            QString merged = rendered;
            const auto old = defaultRx.match(c.rest);
            if (old.hasMatch() && !defaultRx.match(rendered).hasMatch()) merged += QLatin1Char(' ') + old.captured(0);
            if (d.simplified().compare(merged.simplified(), Qt::CaseInsensitive) == 0) return true;  // as wanted already
            d = merged;
            found = true;
        }
    }
    if (!found) return refuse(QStringLiteral("no such column: ") + wanted.name);
    const QString temp = QStringLiteral("zol_rebuild_") + name;
    QStringList steps = {QStringLiteral("SAVEPOINT zol_alter"),
                         QStringLiteral("CREATE TABLE ") + temp + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + QLatin1Char(')'),
                         QStringLiteral("INSERT INTO ") + temp + QStringLiteral(" SELECT * FROM ") + name,
                         QStringLiteral("DROP TABLE ") + name,
                         QStringLiteral("ALTER TABLE ") + temp + QStringLiteral(" RENAME TO ") + name};
    steps << indexes << QStringLiteral("RELEASE SAVEPOINT zol_alter");
    dropPrepared();
    for (const QString& step : steps) {
        QSqlQuery x(db());
        if (!x.exec(step)) {
            f = failureOf(x.lastError());
            QSqlQuery(db()).exec(QStringLiteral("ROLLBACK TO SAVEPOINT zol_alter"));
            QSqlQuery(db()).exec(QStringLiteral("RELEASE SAVEPOINT zol_alter"));
            return false;
        }
    }
    return true;
}

// `name`, when given, takes the table's name (a caller that needs it does not make it twice).
bool checkTable(int t, QString* name) {
    if (!validSlot(t)) throw zolRuntimeError(9, QStringLiteral("Subscript out of range"));
    if (S().validNames.size() < S().defs.size()) S().validNames.resize(S().defs.size());
    QString own;
    QString& n = name ? *name : own;
    n = tableName(t);
    if (!n.isEmpty() && S().validNames[t] == n) return true;
    if (!SqlDialect::isIdentifier(n)) return false;
    S().validNames[t] = n;
    return true;
}

}  // namespace detail

using namespace detail;

// ---- Tables --------------------------------------------------------------------------

QVariant ColumnValue(const QVariant& v, const zolColumnInfo& c) { return fromDb(v, c); }

const std::vector<zolColumnInfo>& Columns(const QString& table) {
    static const std::vector<zolColumnInfo> none;
    // Only a table that has columns is kept in the cache, which holds them past this call;
    // the list a table without any came in is gone when it returns.
    const Columns_t c = columnsOf(table);
    return c && !c->empty() ? *c : none;
}

bool OpenTable(int t) {
    if (!validSlot(t)) throw zolRuntimeError(9, QStringLiteral("Subscript out of range"));
    bool result = true;
    if (!ensureConnection()) {
        rk_Prompt::show(QStringLiteral("Failed to connect to database. "), QStringLiteral("Database Connection Error"),
                        rk_Prompt::Icon::Critical);
        result = false;
    } else if (!S().defs[t].TableName.trimmed().isEmpty()) {
        auto open = [&](Failure& f) {
            if (!checkTable(t)) {
                f.description = QStringLiteral("Invalid table name: ") + S().defs[t].TableName;
                f.number = QStringLiteral("-1");
                return false;
            }
            Prepared* p = run(selectRows(t, QString()), {}, f, false, tableName(t));
            if (!p) return false;
            fill(t, *p, tableName(t), false, true);  // an empty table: the row set is emptied, whatever it held
            return true;
        };
        Failure f;
        S().ownerPrefix[t] = false;
        if (!open(f)) {
            result = false;
            bool looked = false;
            const bool exists = TableExists(S().defs[t].TableName.trimmed(), &looked);
            if (looked && !exists && checkTable(t)) {
                // Known to be missing: create it; the next open finds it.
                try {
                    CreateTableAndIndexes(t);
                } catch (const zolRuntimeError& e) {
                    bool opened = false;
                    if (S().dialect.engine() != SqlDialect::Engine::SQLite) {
                        S().ownerPrefix[t] = true;
                        Failure f2;
                        opened = open(f2);
                        if (!opened) S().ownerPrefix[t] = false;
                    }
                    if (opened) result = true;
                    else
                        rk_Prompt::show(QString::number(e.number()) + QStringLiteral("    Open Table Error    ") +
                                            e.description() + QLatin1Char('\r'),
                                        programTitle());
                }
            } else {
                rk_Prompt::show(f.number + QStringLiteral("    Open Table Error    ") + f.description + QLatin1Char('\r'),
                                programTitle());
            }
        }
    }
    // A walk's tie-break is settled (and a table without a unique key given its walk id)
    // now, before any transaction a walk may run in.
    if (result && S().dialect.engine() == SqlDialect::Engine::PostgreSQL && S().txDepth == 0 && checkTable(t))
        tieOf(tableName(t));
    S().defs[t].IsOpen = result ? -1 : 0;
    return result;
}

bool ReopenTable(int t) {
    schemaChanged();
    goTableRS(t) = zolRowSet{};
    return OpenTable(t);
}

void CloseTable(int) {}

namespace {

QStringList indexColumns(const QString& columns);

// The CHAR columns of a table that its declared indexes hold (its keys), as the catalogue
// names them: the texts that keyed reads, walks and unique indexes compare. Only these are
// kept trimmed, a check a few columns long per row written (every CHAR column of an item
// row made an import of 100,000 items some 70% slower).
QStringList keyTextColumnsOf(const QString& table, const QString& indexSQL) {
    QStringList keyed;
    for (const QString& piece : indexSQL.split(QLatin1Char(';'))) {
        SqlDialect::IndexDef index;
        if (SqlDialect::parseCreateIndex(piece, index)) keyed << indexColumns(index.columns);
    }
    QStringList out;
    for (const zolColumnInfo& c : *columnsOf(table))
        if (c.kind == zolColumnInfo::Kind::Char && keyed.contains(c.name, Qt::CaseInsensitive)) out << c.name;
    return out;
}

}  // namespace

bool CreateTableAndIndexes(int t) {
    if (db().isOpen()) gbDBConnected = true;
    if (!gbDBConnected) {
        QString name;
        OpenConnection(name);
    }
    const TableDef& d = S().defs.at(t);
    if (d.CreateSQL.trimmed().isEmpty())
        throw zolRuntimeError(-1, QStringLiteral("The table ") + d.TableName + QStringLiteral(" has no CREATE text."));
    QStringList statements = S().dialect.renderStatement(d.CreateSQL);
    if (S().dialect.engine() == SqlDialect::Engine::PostgreSQL && checkTable(t))
        statements << walkIdStatement(tableName(t));
    for (const QString& piece : d.IndexSQL.split(QLatin1Char(';')))
        if (!piece.trimmed().isEmpty()) statements << S().dialect.renderStatement(piece.trimmed());
    schemaChanged();
    // The table stands with every index it declares or not at all: a program stopped half
    // way leaves no table that lacks its unique keys (every engine here undoes its DDL).
    if (!BeginWriteTrans()) raise(failureOf(db().lastError()));
    for (const QString& s : statements) {
        Failure f;
        if (!runDirect(s, f)) {
            AbortTrans();
            schemaChanged();
            raise(f);
        }
    }
    // SQLite: the table keeps its CHAR values without trailing blanks from the start.
    if (S().dialect.engine() == SqlDialect::Engine::SQLite && checkTable(t)) {
        schemaChanged();
        const QString table = tableName(t);
        for (const QString& s : S().dialect.trimTriggers(table, keyTextColumnsOf(table, d.IndexSQL)).statements) {
            Failure f;
            if (!runDirect(s, f)) {
                AbortTrans();
                schemaChanged();
                raise(f);
            }
        }
    }
    if (!EndTrans()) {
        const Failure f = failureOf(db().lastError());
        AbortTrans();
        schemaChanged();
        raise(f);
    }
    schemaChanged();
    return false;
}

namespace {

// The catalogue's tables and their indexes, read at the first need after a schema change.
const QHash<QString, QSet<QString>>* indexCatalogue() {
    if (S().indexCatalogue) return &*S().indexCatalogue;
    QSqlQuery q(db());
    if (!q.exec(S().dialect.listIndexesQuery())) return nullptr;
    QHash<QString, QSet<QString>> found;
    while (q.next()) {
        QSet<QString>& indexes = found[q.value(0).toString().toLower()];
        if (!q.value(1).isNull()) indexes.insert(q.value(1).toString().toLower());
    }
    S().indexCatalogue = std::move(found);
    return &*S().indexCatalogue;
}

// An index that could not be made is an SQL error of the database's log as well.
void logIndexLine(const QString& line, bool failed) {
    if (S().noticeLog) S().noticeLog(line);
    if (failed)
        appendLines(dataFile(QStringLiteral("SQLERR.log")), {nowText() + gsUserID + programName() + QStringLiteral(" [INDEX FAIL] ") + line});
}

// The column list of an index without the order of each column ("SL, ItemID DESC" -> SL, ItemID).
QStringList indexColumns(const QString& columns) {
    QStringList out;
    for (const QString& c : SqlDialect::splitTopLevel(columns)) {
        QString name = c.simplified().section(QLatin1Char(' '), 0, 0);
        if (SqlDialect::isIdentifier(name)) out << name;
    }
    return out;
}

// The first values of `columns` that more than one row of `table` holds, each as
// "SL '1000', ItemID 'A' (2 rows)"; empty when none is found.
QStringList duplicateValues(const QString& table, const QStringList& columns) {
    if (columns.isEmpty()) return {};
    const QString list = columns.join(QStringLiteral(", "));
    QSqlQuery q(db());
    if (!q.exec(S().dialect.selectTop(5, list + QStringLiteral(", COUNT(*)"), table,
                                      QStringLiteral("GROUP BY ") + list + QStringLiteral(" HAVING COUNT(*) > 1 ORDER BY ") + list)))
        return {};
    QStringList out;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < columns.size(); ++i)
            values << columns[i] + QStringLiteral(" '") + withoutTrailingBlanks(q.value(i).toString()) + QLatin1Char('\'');
        out << values.join(QStringLiteral(", ")) + QStringLiteral(" (") + q.value(columns.size()).toString() +
                   QStringLiteral(" rows)");
    }
    return out;
}

}  // namespace

bool MakeMissingIndexes(int t, const QStringList& leave) {
    QString table;
    if (!validSlot(t) || !checkTable(t, &table) || !ensureConnection()) return false;
    const TableDef& d = S().defs[t];
    const QString own = stripOwnerName(table).toLower();
    bool all = true;
    for (const QString& piece : d.IndexSQL.split(QLatin1Char(';'))) {
        SqlDialect::IndexDef index;
        if (!SqlDialect::parseCreateIndex(piece, index) || leave.contains(index.name, Qt::CaseInsensitive)) continue;
        const auto* catalogue = indexCatalogue();
        if (!catalogue) return false;  // the catalogue cannot be read: nothing is judged now
        const auto it = catalogue->constFind(stripOwnerName(index.table).toLower());
        if (it == catalogue->cend()) continue;  // not a table of this schema: not ours to mend
        if (it->contains(S().dialect.indexName(index.table, index.name).toLower())) continue;
        // A table of another layout (a column the index names is not there) is left as it is.
        const QStringList columns = indexColumns(index.columns);
        const Columns_t have = columnsOf(stripOwnerName(index.table) == own ? table : index.table);
        const auto has = [&](const QString& c) {
            return std::any_of(have->begin(), have->end(),
                               [&](const zolColumnInfo& x) { return x.name.compare(c, Qt::CaseInsensitive) == 0; });
        };
        if (columns.isEmpty() || !std::all_of(columns.begin(), columns.end(), has)) continue;
        const QString what = QStringLiteral("The table ") + d.TableName.trimmed() + QStringLiteral(" lacked its ") +
                             (index.unique ? QStringLiteral("unique index ") : QStringLiteral("index ")) + index.name +
                             QStringLiteral(" (") + index.columns + QLatin1Char(')');
        Failure f;
        bool made = true;
        for (const QString& s : S().dialect.renderStatement(piece.trimmed())) made = made && runDirect(s, f);
        schemaChanged();
        if (made) {
            logIndexLine(what + QStringLiteral(": made now."), false);
            continue;
        }
        all = false;
        if (!index.unique) {
            logIndexLine(what + QStringLiteral(", and it cannot be made: ") + f.description.trimmed(), true);
            continue;
        }
        // Without its unique index the table takes rows that its key would refuse and every
        // keyed read goes through the whole table: the site must not work on so.
        const QStringList dups = duplicateValues(stripOwnerName(index.table) == own ? table : index.table, columns);
        const QString why = dups.isEmpty() ? f.description.trimmed()
                                           : QStringLiteral("more than one row holds ") + dups.join(QStringLiteral("; "));
        const QString text = what + QStringLiteral(", and it cannot be made: ") + why +
                             QStringLiteral(". Remove or change the rows that repeat the key, then start again.");
        appendLines(dataFile(QStringLiteral("SQLERR.log")),
                    {nowText() + gsUserID + programName() + QStringLiteral(" [INDEX FAIL] ") + text});
        rk_Prompt::show(text, programTitle(), rk_Prompt::Icon::Critical);
        endWithoutDatabase();
    }
    return all;
}

bool KeepTextsTrimmed(int t) {
    QString table;
    if (S().dialect.engine() != SqlDialect::Engine::SQLite) return true;
    if (!validSlot(t) || !checkTable(t, &table) || !ensureConnection()) return false;
    const auto* catalogue = indexCatalogue();
    if (!catalogue) return false;
    const auto it = catalogue->constFind(table.toLower());
    if (it == catalogue->cend()) return true;  // no such table
    const SqlDialect::TrimTriggers wanted = S().dialect.trimTriggers(table, keyTextColumnsOf(table, S().defs[t].IndexSQL));
    const QString prefix = SqlDialect::trimTriggerPrefix(table).toLower();
    QStringList stale;
    bool have = wanted.name.isEmpty();
    for (const QString& name : *it) {
        if (!name.startsWith(prefix)) continue;
        if (name.startsWith(wanted.name.toLower() + QLatin1Char('_'))) have = true;
        else stale << name;
    }
    if (have && stale.isEmpty()) return true;
    // The rows another tool left with trailing blanks are trimmed with the triggers made,
    // all or nothing: two rows that differ only so now break a unique key, as on a server.
    QStringList steps;
    for (const QString& name : stale) steps << QStringLiteral("DROP TRIGGER ") + name;
    if (!wanted.name.isEmpty()) steps << wanted.existingRows << wanted.statements;
    schemaChanged();
    Failure f;
    bool ok = BeginWriteTrans();
    for (const QString& s : steps) ok = ok && runDirect(s, f);
    ok = ok ? EndTrans() : (AbortTrans(), false);
    schemaChanged();
    if (!ok)
        logIndexLine(QStringLiteral("The table ") + S().defs[t].TableName.trimmed() +
                         QStringLiteral(" cannot keep its texts without trailing blanks: ") + f.description.trimmed(),
                     true);
    return ok;
}

bool TableExists(const QString& name, bool* looked) {
    if (looked) *looked = false;
    if (!db().isOpen()) ensureConnection();
    QSqlQuery q(db());
    if (!db().isOpen() || !q.exec(S().dialect.listTablesQuery())) {
        const Failure f = failureOf(db().isOpen() ? q.lastError() : db().lastError());
        appendLines(dataFile(QStringLiteral("SQLERR.log")),
                    {nowText() + gsUserID + programName() + QStringLiteral(" [EXE FAIL]") + f.number +
                         QStringLiteral(" Description: ") + f.description + QStringLiteral(" Source: ") + f.source,
                     S().dialect.listTablesQuery()});
        return false;
    }
    if (looked) *looked = true;
    while (q.next())
        if (q.value(0).toString().compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString ListTables(const QString& prefix) {
    if (!db().isOpen()) ensureConnection();
    QSqlQuery q(db());
    if (!q.exec(S().dialect.listTablesQuery())) raise(failureOf(q.lastError()));
    QString out;
    while (q.next()) {
        const QString n = q.value(0).toString();
        if (n.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0) out += QLatin1Char('|') + n;
    }
    return out;
}

qint32 CountRows(int t, QString& from, const QVariantList& params) {
    if (from.trimmed().isEmpty()) from = S().defs.at(t).TableName;
    const QStringList sql = S().dialect.renderStatement(QStringLiteral("SELECT COUNT(*) FROM ") + from);
    Failure f;
    Prepared* p = run(sql.value(0), params, f, true);
    if (!p) raise(f);
    qint32 n = 0;
    if (p->query->next()) n = p->query->value(0).toInt();
    p->query->finish();
    return n;
}

qint32 CountRows(int t) {
    QString from;
    return CountRows(t, from);
}

qint16 FieldCount(int t) { return static_cast<qint16>(goTableRS(t).FieldCount()); }

bool AddColumn(int t, const QString& column, const QString& type) {
    if (!SqlDialect::isIdentifier(column) || !checkTable(t)) return false;
    bool ok = true;
    const qint32 n = ExecuteSQL(QStringLiteral("ALTER TABLE ") + S().defs[t].TableName.trimmed() + QStringLiteral(" ADD ") +
                                    column + QLatin1Char(' ') + type,
                                {}, ExecMode::Upgrade, &ok);
    return ok && n != 0;
}

bool RenameColumn(const QString& table, const QString& oldName, const QString& newName) {
    const QString t = table.trimmed(), o = oldName.trimmed(), n = newName.trimmed();
    if (!SqlDialect::isIdentifier(t) || !SqlDialect::isIdentifier(o) || !SqlDialect::isIdentifier(n)) return false;
    endImplicitRead();
    QSqlQuery q(db());
    bool ok;
    if (S().dialect.engine() == SqlDialect::Engine::SQLServer) {
        ok = q.prepare(S().dialect.renameColumn(t, o, n));
        q.addBindValue(t + QLatin1Char('.') + o);
        q.addBindValue(n);
        ok = ok && q.exec();
    } else {
        ok = q.exec(S().dialect.renameColumn(t, o, n));
    }
    schemaChanged();
    return ok;
}

bool TruncateTable(int t, bool showError) {
    Failure f;
    if (checkTable(t) && runDirect(S().dialect.truncateTable(tableName(t)), f)) {
        schemaChanged();
        return true;
    }
    if (f.description.isEmpty()) f.description = QStringLiteral("Invalid table name");
    if (showError)
        rk_Prompt::show(QStringLiteral("Unable To Purge Table\r\r") + f.description, programTitle(), rk_Prompt::Icon::Critical);
    return false;
}

QString WithoutTrailingBlanks(QString text) { return detail::withoutTrailingBlanks(std::move(text)); }

}  // namespace ZolDBRK_MSDE
