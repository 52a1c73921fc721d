// The record engine's writes of many rows at once: inserts by COPY or by statements of
// many rows, updates by a key, and the PostgreSQL update that finds the changed rows.
#include "ZolDBRK_MSDE.h"
#include "ZolDBRK_MSDE_Internal.h"
#include "zolBatch.h"
#include "zolPgStatement.h"

#include "common/zolError.h"

#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QtNumeric>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace ZolDBRK_MSDE {

using namespace detail;

namespace {
// A number's text as the driver writes it (a whole number's digits, a double in its shortest
// form that reads back the same), handed to `put` as Latin-1 bytes without a QString made per
// value: the batches write a text like this for every number of every row. False, with
// nothing handed, when `v` is no such number (an infinite one, a float, which goes by its own
// text, or any other kind).
template <typename Put>
bool putNumberText(const QVariant& v, Put&& put) {
    char digits[32];
    switch (v.metaType().id()) {
    case QMetaType::Double: {
        const double d = *static_cast<const double*>(v.constData());
        if (!qIsFinite(d)) return false;
        const QByteArray text = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        put(text.constData(), text.size());
        return true;
    }
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::UShort: {
        const auto r = std::to_chars(digits, digits + sizeof digits, v.toLongLong());
        put(digits, r.ptr - digits);
        return true;
    }
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const auto r = std::to_chars(digits, digits + sizeof digits, v.toULongLong());
        put(digits, r.ptr - digits);
        return true;
    }
    default: return false;
    }
}

// A value as converted for its column (toDb) as a literal, as the Qt driver would have
// written it: texts quoted, numbers in their shortest form, NULL as no value. A JSON
// document's (null; a quote, a backslash and a control character escaped) or an array's
// element (NULL; a quote and a backslash escaped), which hands the column's input function
// the same text. False for a value neither can carry (a blob, an infinite number), and for
// an array's text holding a NUL (no PostgreSQL text holds one).
enum class Literal { Json, ArrayElement };
bool appendLiteral(QString& out, const QVariant& v, Literal form) {
    const bool json = form == Literal::Json;
    if (!v.isValid() || v.isNull()) {
        out += json ? QLatin1String("null") : QLatin1String("NULL");
        return true;
    }
    switch (v.metaType().id()) {
    case QMetaType::QString: {
        const QStringView s(*static_cast<const QString*>(v.constData()));
        out += QLatin1Char('"');
        // The runs between the characters escaped go in whole.
        qsizetype from = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t u = s[i].unicode();
            if (u != u'"' && u != u'\\' && (u >= 0x20 || !json)) {
                if (u == 0) return false;
                continue;
            }
            out += s.mid(from, i - from);
            if (u == u'"') out += QLatin1String("\\\"");
            else if (u == u'\\') out += QLatin1String("\\\\");
            else out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            from = i + 1;
        }
        out += s.mid(from);
        out += QLatin1Char('"');
        return true;
    }
    case QMetaType::Float:
        if (!qIsFinite(v.toDouble())) return false;
        out += v.toString();
        return true;
    default:
        return putNumberText(v, [&out](const char* p, qsizetype n) { out += QLatin1StringView(p, n); });
    }
}
bool appendJson(QString& out, const QVariant& v) { return appendLiteral(out, v, Literal::Json); }
// A value as converted for its column (toDb) in COPY's text form, the very text the JSON
// form above hands the column's input function: texts with COPY's escapes, numbers in their
// shortest form, NULL (and a null text) as \N. False for a value JSON cannot carry either.
bool appendCopyText(QByteArray& out, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        out += "\\N";
        return true;
    }
    const auto escaped = [&out](char c) {
        switch (c) {
        case '\\': out += "\\\\"; return true;
        case '\n': out += "\\n"; return true;
        case '\r': out += "\\r"; return true;
        case '\t': out += "\\t"; return true;
        default: return false;
        }
    };
    switch (v.metaType().id()) {
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v.constData());
        // A null text is bound as NULL, as a row inserted alone binds it (and SQLite's batch).
        if (s.isNull()) {
            out += "\\N";
            return true;
        }
        const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
        const qsizetype size = s.size();
        qsizetype i = 0;
        // The run of plain ASCII that needs no escape (most texts whole, blanks and all)
        // copied in one pass; then ASCII byte by byte; from the first other character on,
        // by its UTF-8 bytes (whose bytes past ASCII need no escape).
        {
            const qsizetype at = out.size();
            out.resize(at + size);
            char* d = out.data() + at;
            for (; i < size; ++i) {
                const char16_t c = p[i];
                if (c >= 0x80 || c == u'\\' || c == u'\n' || c == u'\r' || c == u'\t') break;
                d[i] = char(c);
            }
            out.resize(at + i);
        }
        for (; i < size && p[i] < 0x80; ++i)
            if (!escaped(char(p[i]))) out += char(p[i]);
        if (i < size) {
            const QByteArray rest = QStringView(s).mid(i).toUtf8();
            for (char c : rest)
                if (!escaped(c)) out += c;
        }
        return true;
    }
    case QMetaType::Float:
        if (!qIsFinite(v.toDouble())) return false;
        out += v.toString().toUtf8();
        return true;
    default:
        return putNumberText(v, [&out](const char* p, qsizetype n) { out.append(p, n); });
    }
}
}  // namespace

namespace {
// The catalog's entry of each of the columns a batch writes to `table` (kept alive by
// `meta`); throws for a table or column the batch cannot name.
std::vector<const zolColumnInfo*> batchColumns(const QString& table, const QStringList& columns, bool update,
                                               Columns_t& meta) {
    if (!SqlDialect::isIdentifier(table) || columns.isEmpty() || (update && columns.size() < 2))
        throw zolRuntimeError(-1, QStringLiteral("The rows cannot be written to ") + table);
    meta = columnsOf(table);
    std::vector<const zolColumnInfo*> kinds;
    for (const QString& c : columns) {
        const zolColumnInfo* k = nullptr;
        for (const auto& m : *meta)
            if (m.name.compare(c, Qt::CaseInsensitive) == 0) { k = &m; break; }
        // Only columns the catalog names: a JSON key that named none would write NULL.
        if (!SqlDialect::isIdentifier(c) || !k) throw zolRuntimeError(-1, QStringLiteral("No column ") + c + QStringLiteral(" in ") + table);
        kinds.push_back(k);
    }
    return kinds;
}

// Each column's JSON key ("name":), made once a batch, not once a value; every key but the
// first with the comma before it.
QStringList jsonKeysOf(const std::vector<const zolColumnInfo*>& kinds) {
    QStringList keys;
    for (size_t i = 0; i < kinds.size(); ++i)
        keys << (i ? QStringLiteral(",\"") : QStringLiteral("\"")) + kinds[i]->name + QStringLiteral("\":");
    return keys;
}

// A batch's row as the members of the JSON object json_populate_recordset reads, each value
// converted for its column; throws for a value JSON cannot carry, before anything is sent.
void appendJsonMembers(QString& json, const QVariantList& row, const QStringList& keys,
                       const std::vector<const zolColumnInfo*>& kinds, const QStringList& columns) {
    for (qsizetype i = 0; i < keys.size(); ++i) {
        json += keys.at(i);
        if (!appendJson(json, toDb(row.value(i), kinds[size_t(i)])))
            throw zolRuntimeError(-1, QStringLiteral("A value of ") + columns[i] + QStringLiteral(" cannot be written in a batch"));
    }
}

// A value of a record's insert as the value list of the same insert holds it.
QVariant variantOf(const zolInsertValue& v) {
    using V = zolInsertValue::Kind;
    return v.kind == V::Text    ? QVariant(v.text)
           : v.kind == V::Whole ? QVariant(static_cast<qlonglong>(v.whole))
           : v.kind == V::Real  ? QVariant(v.real)
                                : v.variant;
}

// A value of a record's insert (TableModule::InsertFields) in COPY's text form, the very text
// WriteRows sends for the same value in a list (toDb for the column, then appendCopyText):
// the usual pairs of value and column written straight, any other through those steps.
bool appendInsertValue(QByteArray& out, const zolInsertValue& v, const zolColumnInfo* c) {
    using K = zolColumnInfo::Kind;
    using V = zolInsertValue::Kind;
    const K k = c ? c->kind : K::Other;
    const bool asText = k == K::Char || k == K::Text;
    const bool asItself = !asText && k != K::Decimal && k != K::Bit;
    switch (v.kind) {
    case V::Text:
        if (!asText && c) break;
        return appendCopyText(out, QVariant(v.text));
    case V::Whole:
        if (!asItself) break;
        return appendCopyText(out, QVariant(static_cast<qlonglong>(v.whole)));
    case V::Real:
        if (!asItself) break;
        return appendCopyText(out, QVariant(v.real));
    case V::Variant: break;
    }
    return appendCopyText(out, toDb(variantOf(v), c));
}

// The rows of `values` into `table` by COPY, sent a slice at a time as they are made, so that
// the server stores a slice while the next is made. Throws as WriteRows does; a value that
// cannot go ends the copy as refused, leaving none of the rows. False, with nothing sent and
// no row's values asked for, when a read of the driver's is still open on the connection
// (an update's RETURNING left for the driver to finish): the rows then go the driver's way.
bool copyInserts(const QString& table, const QStringList& columns, const std::vector<const zolColumnInfo*>& kinds,
                 size_t count, const InsertValues& values) {
    const QByteArray copy = (QStringLiteral("COPY ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
                             QStringLiteral(") FROM STDIN")).toUtf8();
    // Well under a page of rows (a page of transfer lines is some 150 KB of text): the server
    // stores the first slice while the rest are made, rather than waiting for the whole page.
    // The first is small, so that the server is not kept waiting while it is made: rows are
    // made several times faster than an indexed table stores them.
    constexpr qsizetype kSliceBytes = 32 * 1024, kFirstSliceBytes = 4 * 1024;
    size_t row = 0;
    QByteArray* out = nullptr;
    const std::function<void(int, const zolInsertValue&)> each = [&](int col, const zolInsertValue& v) {
        if (col < 0 || size_t(col) >= kinds.size()) return;
        if (col) *out += '\t';
        if (!appendInsertValue(*out, v, kinds[size_t(col)]))
            throw zolRuntimeError(-1, QStringLiteral("A value of ") + columns[col] + QStringLiteral(" cannot be written in a batch"));
    };
    const auto more = [&](QByteArray& chunk) {
        out = &chunk;
        chunk.reserve(kSliceBytes + kSliceBytes / 4);
        const qsizetype most = row == 0 ? kFirstSliceBytes : kSliceBytes;
        while (row < count && chunk.size() < most) {
            values(row++, each);
            chunk += '\n';
        }
        return row < count;
    };
    endImplicitRead();
    ++S().dataVersion;
    QSqlError error;
    switch (zolPgStatement::copyIn(db(), copy, more, error)) {
    case zolPgStatement::CopyResult::Done: return true;
    case zolPgStatement::CopyResult::Failed: raise(failureOf(error));
    case zolPgStatement::CopyResult::Unavailable: break;
    }
    return false;
}

QString insertStatement(const QString& table, const QStringList& columns, size_t rows = 1) {
    QString marks = QStringLiteral("?,").repeated(columns.size());
    marks.chop(1);
    QString lists = (QLatin1Char('(') + marks + QStringLiteral("),")).repeated(qsizetype(rows));
    lists.chop(1);
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
           QStringLiteral(") VALUES ") + lists;
}

// SQLite: the most marks a statement may bind in every build of the library (later builds
// allow more, see sqliteMarksPerStatement), and the most rows one insert takes: past that a
// longer statement saves next to nothing.
constexpr qsizetype kSqliteMarksPerStatement = 999;
constexpr size_t kSqliteRowsPerInsert = 128;

// The marks one statement may bind on this connection: up to 4096 where the library allows
// more than every build does. A statement of many rows journals each page it changes once:
// with 999 marks a wide table (a sale's head, a hundred columns) went 8 rows to a statement,
// each copying every index page it touched into its journal again. Past 4096 the prepared
// statements of a few sizes each held megabytes for little more gain.
qsizetype sqliteMarksPerStatement() {
    constexpr qsizetype kWanted = 4096;
    return std::max<qsizetype>(kSqliteMarksPerStatement, std::min<qsizetype>(kWanted, zolSqliteVariableLimit(db())));
}

// The most rows of `columns` values one statement writes (a power of two).
size_t sqliteRowsPerStatement(qsizetype columns) {
    return std::bit_floor(std::clamp<size_t>(size_t(sqliteMarksPerStatement() / columns), 1, kSqliteRowsPerInsert));
}

// Binds row `row` (the `inChunk`th of its statement) into q's slots from `base` on.
using SqliteRowBind = std::function<void(zolSqlStatement& q, size_t row, size_t inChunk, int base)>;

// SQLite: rows 0..count-1 written many to a statement: the statement from row `first` takes
// `rowsFrom(first)` rows, its text `statement(rows)` (for one row `single`), its values bound
// by `bindRows`. SQLite takes a refused statement back alone (its rows only); the rows of a
// statement that is refused, or that holds a refused value, are then written again one
// statement a row (`single`, row k of the statement bound by `bindAgain`), so `written` and
// the error raised are exactly those of a statement per row: the rows before the refused one
// stored, then the refusal.
void sqliteRowsInStatements(size_t count, const std::function<size_t(size_t first)>& rowsFrom,
                            const std::function<QString(size_t rows)>& statement, const QString& single,
                            const std::function<void(zolSqlStatement&, size_t first, size_t rows)>& bindRows,
                            const std::function<void(zolSqlStatement&, size_t first, size_t k)>& bindAgain,
                            size_t* written) {
    Failure f;
    size_t first = 0, rows = 0, redo = 0;
    const std::function<void(zolSqlStatement&)> bindChunk = [&](zolSqlStatement& q) { bindRows(q, first, rows); };
    const std::function<void(zolSqlStatement&)> bindOne = [&](zolSqlStatement& q) { bindAgain(q, first, redo); };
    while (first < count) {
        rows = rowsFrom(first);
        Prepared* p = run(rows == 1 ? single : statement(rows), {}, f, true, QString(), true, bindChunk);
        if (p) {
            p->query->finish();
            if (written) *written += rows;
            first += rows;
            continue;
        }
        if (rows == 1) raise(f);
        for (redo = 0; redo < rows; ++redo) {
            Prepared* one = run(single, {}, f, true, QString(), true, bindOne);
            if (!one) raise(f);
            one->query->finish();
            if (written) ++*written;
        }
        first += rows;
    }
}

// SQLite: rows 0..count-1 inserted many to a statement. Each step the engine takes per
// statement (finding the prepared statement, its run and reset) is then paid once for dozens
// of rows, and the statements have a few sizes only (powers of two), so each is prepared
// once. A refused statement's rows go again one a row (`again`, the same values), as
// sqliteRowsInStatements tells.
void sqliteInsertRows(const QString& table, const QStringList& columns, size_t count, const SqliteRowBind& bind,
                      const SqliteRowBind& again, size_t* written) {
    const qsizetype n = columns.size();
    const size_t most = sqliteRowsPerStatement(n);
    sqliteRowsInStatements(
        count, [&](size_t first) { return std::min(most, std::bit_floor(count - first)); },
        [&](size_t rows) { return insertStatement(table, columns, rows); }, insertStatement(table, columns),
        [&](zolSqlStatement& q, size_t first, size_t rows) {
            for (size_t k = 0; k < rows; ++k) bind(q, first + k, k, int(k * size_t(n)));
        },
        [&](zolSqlStatement& q, size_t first, size_t k) { again(q, first + k, k, 0); }, written);
}

// A key text as loosely as either engine may match it: without regard to case (SQLite's
// NOCASE, PostgreSQL's case-blind collation), and beyond plain ASCII as that collation takes
// it: a letter's full-width or compatibility form as the letter, and format and control
// characters (a zero-width space) as nothing at all.
QString looseKeyText(const QString& s) {
    const bool plain = std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
    if (plain) return s.toCaseFolded();
    QString out = s.normalized(QString::NormalizationForm_KC).toCaseFolded();
    out.removeIf([](QChar c) { return c.category() == QChar::Other_Format || c.category() == QChar::Other_Control; });
    return out;
}

// A key value as loosely as either engine may match it to a row, appended to `out`: a text
// as looseKeyText takes it and without regard to its blanks, a number in any of its
// spellings or types (by its value as a double). Two values of one loose form may find the
// same row; values of two forms never do.
void appendLooseKeyValue(QString& out, const QVariant& v) {
    const auto number = [&out](double d) {
        if (d == 0) d = 0;  // -0 as 0
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        out += QLatin1Char('\x02');
        for (int i = 0; i < 4; ++i) out += QChar(char16_t(bits >> (16 * i)));
    };
    if (v.isNull()) {
        out += QLatin1Char('\x01');
    } else if (IsWholeNumber(v) || v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
        number(v.toDouble());
    } else {
        const QString s = v.toString().trimmed();
        const QChar c = s.isEmpty() ? QChar() : s.front();
        bool isNumber = false;
        const double d = c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')
                             ? s.toDouble(&isNumber)
                             : 0;
        if (isNumber) number(d);
        else out += QLatin1Char('\x03') + looseKeyText(s);
    }
    out += QChar(0x1f);
}

// How many rows from `first` on (at most `most`) have keys (columns `from` to `to` - 1) of
// which no two may name the same row. One statement joining a batch to its table (SQLite's and
// PostgreSQL's UPDATE ... FROM) writes a row two of its rows name with either of them, where
// a statement a row writes the later over the earlier: such a row starts the next statement.
size_t rowsOfLooseKeysApart(const std::vector<QVariantList>& rows, qsizetype from, qsizetype to, size_t first,
                            size_t most) {
    QSet<QString> seen;
    const size_t room = std::min(most, rows.size() - first);
    size_t apart = 0;
    QString k;
    while (apart < room) {
        const QVariantList& row = rows[first + apart];
        k.clear();
        for (qsizetype i = from; i < to; ++i) appendLooseKeyValue(k, row.value(i));
        if (seen.contains(k)) break;
        seen.insert(k);
        ++apart;
    }
    return apart;
}

// SQLite: rows 0..count-1 of an update by the last `keys` columns, many to a statement (one
// UPDATE ... FROM a list of values, SQLite 3.33 on), as sqliteInsertRows inserts them. A
// statement never holds two rows whose keys may name the same row: SQLite's UPDATE ... FROM
// writes such a row with any one of them, where a statement a row writes the later over the
// earlier; such a row starts the next statement. A refused statement's rows are written
// again a statement a row, so `written` and the error are those of a statement a row.
void sqliteUpdateRows(const QString& table, const QStringList& columns, qsizetype keys,
                      const std::vector<QVariantList>& rows, const std::vector<const zolColumnInfo*>& kinds,
                      size_t* written) {
    const qsizetype n = columns.size();
    const qsizetype sets = n - keys;
    QStringList assign, match, single, singleMatch;
    for (qsizetype i = 0; i < sets; ++i) {
        assign << columns[i] + QStringLiteral(" = zol_v.") + columns[i];
        single << columns[i] + QStringLiteral("=?");
    }
    for (qsizetype i = sets; i < n; ++i) {
        match << table + QLatin1Char('.') + columns[i] + QStringLiteral(" = zol_v.") + columns[i];
        singleMatch << columns[i] + QStringLiteral("=?");
    }
    const QString one = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + single.join(QLatin1Char(',')) +
                        QStringLiteral(" WHERE ") + singleMatch.join(QStringLiteral(" AND "));
    QString marks = QStringLiteral("?,").repeated(n);
    marks.chop(1);
    const QString list = QLatin1Char('(') + marks + QStringLiteral("),");
    const QString head = QStringLiteral("WITH zol_v(") + columns.join(QLatin1Char(',')) + QStringLiteral(") AS (VALUES ");
    const QString tail = QStringLiteral(") UPDATE ") + table + QStringLiteral(" SET ") + assign.join(QLatin1Char(',')) +
                         QStringLiteral(" FROM zol_v WHERE ") + match.join(QStringLiteral(" AND "));
    const auto many = [&](size_t count) {
        QString lists = list.repeated(qsizetype(count));
        lists.chop(1);
        return head + lists + tail;
    };
    const size_t most = sqliteRowsPerStatement(n);
    zolInsertValue scratch;
    const QVariant none;
    const auto bindRow = [&](zolSqlStatement& q, size_t r, int base) {
        const QVariantList& row = rows[r];
        for (qsizetype i = 0; i < n; ++i)
            bindForColumn(q, base + int(i), i < row.size() ? row.at(i) : none, kinds[size_t(i)], scratch);
    };
    sqliteRowsInStatements(
        rows.size(), [&](size_t first) { return std::bit_floor(rowsOfLooseKeysApart(rows, sets, n, first, most)); },
        many, one,
        [&](zolSqlStatement& q, size_t first, size_t count) {
            for (size_t k = 0; k < count; ++k) bindRow(q, first + k, int(k * size_t(n)));
        },
        [&](zolSqlStatement& q, size_t first, size_t k) { bindRow(q, first + k, 0); }, written);
}
}  // namespace

void WriteInserts(int t, const QStringList& columns, size_t count, const InsertValues& values, size_t* written) {
    if (count == 0) return;
    if (!validSlot(t)) throw zolRuntimeError(9, QStringLiteral("Subscript out of range"));
    const bool pg = S().dialect.engine() == SqlDialect::Engine::PostgreSQL;
    if (S().dialect.engine() != SqlDialect::Engine::SQLite && !pg)
        throw zolRuntimeError(-1, QStringLiteral("The rows cannot be written to ") + tableName(t));
    const QString table = tableName(t);
    Columns_t meta;
    const std::vector<const zolColumnInfo*> kinds = batchColumns(table, columns, false, meta);
    if (pg && zolPgStatement::isNative(db()) && copyInserts(table, columns, kinds, count, values)) {
        if (written) *written += count;
        rowsAdded(count);
        return;
    }
    if (pg) {
        // A driver whose connection cannot be shared, or a read of the driver's still open on
        // it: the value lists, written as WriteRows writes them.
        std::vector<QVariantList> rows(count);
        for (size_t r = 0; r < count; ++r) {
            QVariantList& list = rows[r];
            values(r, [&list](int col, const zolInsertValue& v) {
                if (col == list.size()) list << variantOf(v);
            });
        }
        WriteRows(t, RowsWrite::Insert, columns, rows, written);
        return;
    }
    // A row's values are asked for once (a caller may hand each record over rather than copy
    // it); they are kept while their statement runs, for the rows to be inserted again one by
    // one when it is refused.
    const size_t n = size_t(columns.size());
    std::vector<zolInsertValue> kept(n * kSqliteRowsPerInsert);
    zolSqlStatement* statement = nullptr;
    size_t at = 0;
    int base = 0;
    const std::function<void(int, const zolInsertValue&)> each = [&](int col, const zolInsertValue& v) {
        if (col < 0 || size_t(col) >= kinds.size()) return;
        bindForColumn(*statement, base + col, v, kinds[size_t(col)]);
        kept[at + size_t(col)] = v;
    };
    sqliteInsertRows(
        table, columns, count,
        [&](zolSqlStatement& q, size_t row, size_t inChunk, int slot) {
            statement = &q;
            at = inChunk * n;
            base = slot;
            values(row, each);
        },
        [&](zolSqlStatement& q, size_t, size_t inChunk, int slot) {
            for (size_t c = 0; c < n; ++c) bindForColumn(q, slot + int(c), kept[inChunk * n + c], kinds[c]);
        },
        written);
}

void WriteInsertsAskingAgain(int t, const QStringList& columns, size_t count, const InsertValues& values, size_t* written) {
    if (count == 0) return;
    if (S().dialect.engine() != SqlDialect::Engine::SQLite) return WriteInserts(t, columns, count, values, written);
    if (!validSlot(t)) throw zolRuntimeError(9, QStringLiteral("Subscript out of range"));
    const QString table = tableName(t);
    Columns_t meta;
    const std::vector<const zolColumnInfo*> kinds = batchColumns(table, columns, false, meta);
    zolSqlStatement* statement = nullptr;
    int base = 0;
    const std::function<void(int, const zolInsertValue&)> each = [&](int col, const zolInsertValue& v) {
        if (col < 0 || size_t(col) >= kinds.size()) return;
        bindForColumn(*statement, base + col, v, kinds[size_t(col)]);
    };
    // The rows of a refused statement are asked for again, one a statement: no copy of every
    // value of every row against a refusal that hardly ever comes.
    const SqliteRowBind bind = [&](zolSqlStatement& q, size_t row, size_t, int slot) {
        statement = &q;
        base = slot;
        values(row, each);
    };
    sqliteInsertRows(table, columns, count, bind, bind, written);
}

void WriteMadeInserts(int t, const QStringList& columns, size_t count, const zolInsertValue* values, int column,
                      const std::function<zolInsertValue(size_t row)>& other, size_t* written) {
    if (count == 0) return;
    if (!validSlot(t)) throw zolRuntimeError(9, QStringLiteral("Subscript out of range"));
    const QString table = tableName(t);
    if (S().dialect.engine() != SqlDialect::Engine::SQLite)
        throw zolRuntimeError(-1, QStringLiteral("The rows cannot be written to ") + table);
    Columns_t meta;
    const std::vector<const zolColumnInfo*> kinds = batchColumns(table, columns, false, meta);
    const size_t n = size_t(columns.size());
    const bool swapped = column >= 0 && size_t(column) < n && other;
    // The rows' own values stay the caller's while their statements run: nothing is kept.
    const SqliteRowBind bind = [&](zolSqlStatement& q, size_t row, size_t, int base) {
        const zolInsertValue* v = values + row * n;
        for (size_t c = 0; c < n; ++c) {
            if (swapped && c == size_t(column)) bindForColumn(q, base + int(c), other(row), kinds[c]);
            else bindForColumn(q, base + int(c), v[c], kinds[c]);
        }
    };
    sqliteInsertRows(table, columns, count, bind, bind, written);
}

namespace {
// Whether a value goes into column a as into column b: the same kind, size and limit.
bool sameColumnKind(const zolColumnInfo* a, const zolColumnInfo* b) {
    if (!a || !b) return a == b;
    return a->kind == b->kind && a->width == b->width && a->scale == b->scale && a->dateOnly == b->dateOnly &&
           a->nullable == b->nullable && a->limit == b->limit;
}
}  // namespace

void WriteInsertsTwice(int t, int u, const QStringList& columns, size_t count, const InsertValues& values, int column,
                       const std::function<zolInsertValue(size_t row)>& other) {
    if (count == 0) return;
    if (!validSlot(t) || !validSlot(u)) throw zolRuntimeError(9, QStringLiteral("Subscript out of range"));
    const auto secondWrite = [&] {
        WriteInserts(u, columns, count, [&](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
            const zolInsertValue swapped = other(r);
            values(r, [&](int col, const zolInsertValue& v) { each(col, col == column ? swapped : v); });
        });
    };
    const auto twice = [&] {
        WriteInserts(t, columns, count, values);
        secondWrite();
    };
    if (S().dialect.engine() != SqlDialect::Engine::PostgreSQL || !zolPgStatement::isNative(db()) || column < 0 ||
        column >= columns.size()) {
        twice();
        return;
    }
    const QString first = tableName(t), second = tableName(u);
    Columns_t metaFirst, metaSecond;
    const std::vector<const zolColumnInfo*> kinds = batchColumns(first, columns, false, metaFirst);
    const std::vector<const zolColumnInfo*> secondKinds = batchColumns(second, columns, false, metaSecond);
    bool alike = kinds.size() == secondKinds.size();
    for (size_t i = 0; alike && i < kinds.size(); ++i) alike = sameColumnKind(kinds[i], secondKinds[i]);
    if (!alike) {
        twice();
        return;
    }
    const auto copyOf = [&](const QString& table) {
        return (QStringLiteral("COPY ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
                QStringLiteral(") FROM STDIN"))
            .toUtf8();
    };
    constexpr qsizetype kSliceBytes = 256 * 1024;
    QByteArray secondText;
    size_t row = 0;
    QByteArray* out = nullptr;
    qsizetype fieldStart = -1, fieldEnd = -1;
    const std::function<void(int, const zolInsertValue&)> each = [&](int col, const zolInsertValue& v) {
        if (col < 0 || size_t(col) >= kinds.size()) return;
        if (col) *out += '\t';
        if (col == column) fieldStart = out->size();
        if (!appendInsertValue(*out, v, kinds[size_t(col)]))
            throw zolRuntimeError(-1, QStringLiteral("A value of ") + columns[col] + QStringLiteral(" cannot be written in a batch"));
        if (col == column) fieldEnd = out->size();
    };
    const auto more = [&](QByteArray& chunk) {
        out = &chunk;
        chunk.reserve(kSliceBytes + kSliceBytes / 4);
        while (row < count && chunk.size() < kSliceBytes) {
            const qsizetype rowStart = chunk.size();
            fieldStart = fieldEnd = -1;
            values(row, each);
            chunk += '\n';
            if (fieldStart < 0)
                throw zolRuntimeError(-1, QStringLiteral("A value of ") + columns[column] + QStringLiteral(" is missing in a batch"));
            // The second table's line: the same text around its own value of the column.
            secondText.append(chunk.constData() + rowStart, fieldStart - rowStart);
            if (!appendInsertValue(secondText, other(row), secondKinds[size_t(column)]))
                throw zolRuntimeError(-1, QStringLiteral("A value of ") + columns[column] + QStringLiteral(" cannot be written in a batch"));
            secondText.append(chunk.constData() + fieldEnd, chunk.size() - fieldEnd);
            ++row;
        }
        return row < count;
    };
    endImplicitRead();
    ++S().dataVersion;
    QSqlError error;
    switch (zolPgStatement::copyIn(db(), copyOf(first), more, error)) {
    case zolPgStatement::CopyResult::Done: break;
    case zolPgStatement::CopyResult::Failed: raise(failureOf(error));
    case zolPgStatement::CopyResult::Unavailable:
        // A read of the driver's still open: nothing sent, no row asked for; each table the
        // driver's way.
        twice();
        return;
    }
    rowsAdded(count);
    qsizetype sent = 0;
    const auto rest = [&](QByteArray& chunk) {
        const qsizetype n = std::min(kSliceBytes, secondText.size() - sent);
        chunk = secondText.mid(sent, n);
        sent += n;
        return sent < secondText.size();
    };
    ++S().dataVersion;
    switch (zolPgStatement::copyIn(db(), copyOf(second), rest, error)) {
    case zolPgStatement::CopyResult::Done: break;
    case zolPgStatement::CopyResult::Failed: raise(failureOf(error));
    case zolPgStatement::CopyResult::Unavailable:
        // The first COPY leaves the connection free; should a read be open all the same, the
        // second table's rows go the driver's way, asked for again.
        secondWrite();
        return;
    }
    rowsAdded(count);
}

namespace {
// WriteRows, an update finding its rows by the last `keys` columns.
void writeRowsKeyed(int t, RowsWrite kind, const QStringList& columns, qsizetype keys,
                    const std::vector<QVariantList>& rows, size_t* written) {
    if (rows.empty()) return;
    if (!validSlot(t)) throw zolRuntimeError(9, QStringLiteral("Subscript out of range"));
    const QString table = tableName(t);
    const bool update = kind == RowsWrite::Update;
    if (update && (keys < 1 || keys >= columns.size()))
        throw zolRuntimeError(-1, QStringLiteral("The rows cannot be written to ") + table);
    Columns_t meta;
    const std::vector<const zolColumnInfo*> kinds = batchColumns(table, columns, update, meta);
    const qsizetype n = columns.size();
    const qsizetype sets = update ? n - keys : n;
    Failure f;
    if (S().dialect.engine() == SqlDialect::Engine::PostgreSQL && !update) {
        // New rows go by COPY: the server reads each value with its column's input function
        // as it reads a JSON document's, without a statement to parse or a document to take
        // apart. The rows are all converted before any is sent, so that a value that cannot
        // go leaves the connection as it was.
        QByteArray data;
        data.reserve(qsizetype(rows.size()) * n * 12);
        const QVariant none;
        for (const QVariantList& row : rows) {
            for (qsizetype i = 0; i < n; ++i) {
                if (i) data += '\t';
                if (!appendCopyText(data, toDb(i < row.size() ? row.at(i) : none, kinds[size_t(i)])))
                    throw zolRuntimeError(-1, QStringLiteral("A value of ") + columns[i] + QStringLiteral(" cannot be written in a batch"));
            }
            data += '\n';
        }
        const QByteArray copy = (QStringLiteral("COPY ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
                                 QStringLiteral(") FROM STDIN")).toUtf8();
        endImplicitRead();
        ++S().dataVersion;
        QSqlError error;
        const auto all = [&data](QByteArray& chunk) {
            chunk = std::exchange(data, QByteArray());
            return false;
        };
        switch (zolPgStatement::copyIn(db(), copy, all, error)) {
        case zolPgStatement::CopyResult::Done:
            if (written) *written += rows.size();
            rowsAdded(rows.size());
            return;
        case zolPgStatement::CopyResult::Failed: raise(failureOf(error));
        case zolPgStatement::CopyResult::Unavailable: break;  // the driver's way, below
        }
    }
    if (S().dialect.engine() == SqlDialect::Engine::PostgreSQL) {
        const QStringList keys = jsonKeysOf(kinds);
        const QString source = QStringLiteral("json_populate_recordset(CAST(NULL AS ") + table +
                               QStringLiteral("), CAST(? AS json)) AS zol_rows");
        QString sql;
        if (update) {
            QStringList assign;
            for (qsizetype i = 0; i < sets; ++i) assign << columns[i] + QStringLiteral(" = zol_rows.") + columns[i];
            QStringList match;
            for (qsizetype i = sets; i < n; ++i)
                match << QStringLiteral("zol_t.") + columns[i] + QStringLiteral(" = zol_rows.") + columns[i];
            sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" AS zol_t SET ") + assign.join(QLatin1Char(',')) +
                  QStringLiteral(" FROM ") + source + QStringLiteral(" WHERE ") + match.join(QStringLiteral(" AND "));
        } else {
            QStringList from;
            for (const QString& c : columns) from << QStringLiteral("zol_rows.") + c;
            sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
                  QStringLiteral(") SELECT ") + from.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + source;
        }
        // An update's statement ends before a row whose key an earlier row of it may share, so
        // that the later row is the one stored, as a statement a row stores it. Every
        // statement's rows are converted before the first is sent, so that a value that
        // cannot go leaves the table as it was.
        std::vector<std::pair<QString, size_t>> statements;  // a statement's rows, and how many
        for (size_t first = 0; first < rows.size();) {
            const size_t count = update ? rowsOfLooseKeysApart(rows, sets, n, first, rows.size()) : rows.size();
            QString json;
            json.reserve(qsizetype(count) * n * 24);
            json += QLatin1Char('[');
            for (size_t r = first; r < first + count; ++r) {
                const QVariantList& row = rows[r];
                if (json.size() > 1) json += QLatin1Char(',');
                json += QLatin1Char('{');
                appendJsonMembers(json, row, keys, kinds, columns);
                json += QLatin1Char('}');
            }
            json += QLatin1Char(']');
            statements.emplace_back(std::move(json), count);
            first += count;
        }
        for (auto& [json, count] : statements) {
            Prepared* p = run(sql, {std::exchange(json, QString())}, f);
            if (!p) raise(f);
            p->query->finish();
            if (written) *written += count;
            if (!update) rowsAdded(count);
        }
        return;
    }
    zolInsertValue scratch;
    const QVariant none;
    if (!update && S().dialect.engine() == SqlDialect::Engine::SQLite) {
        const SqliteRowBind bind = [&](zolSqlStatement& q, size_t r, size_t, int base) {
            const QVariantList& row = rows[r];
            for (qsizetype i = 0; i < n; ++i)
                bindForColumn(q, base + int(i), i < row.size() ? row.at(i) : none, kinds[size_t(i)], scratch);
        };
        sqliteInsertRows(table, columns, rows.size(), bind, bind, written);
        return;
    }
    if (update && S().dialect.engine() == SqlDialect::Engine::SQLite) {
        sqliteUpdateRows(table, columns, keys, rows, kinds, written);
        return;
    }
    QString sql;
    if (update) {
        QStringList assign;
        for (qsizetype i = 0; i < sets; ++i) assign << columns[i] + QStringLiteral("=?");
        QStringList match;
        for (qsizetype i = sets; i < n; ++i) match << columns[i] + QStringLiteral("=?");
        sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + assign.join(QLatin1Char(',')) +
              QStringLiteral(" WHERE ") + match.join(QStringLiteral(" AND "));
    } else {
        sql = insertStatement(table, columns);
    }
    const QVariantList* row = nullptr;
    const std::function<void(zolSqlStatement&)> bind = [&](zolSqlStatement& q) {
        for (qsizetype i = 0; i < n; ++i) bindForColumn(q, int(i), i < row->size() ? row->at(i) : none, kinds[size_t(i)], scratch);
    };
    for (const QVariantList& r : rows) {
        row = &r;
        Prepared* p = run(sql, {}, f, true, QString(), true, bind);
        if (!p) raise(f);
        p->query->finish();
        if (written) ++*written;
    }
}
}  // namespace

void WriteRows(int t, RowsWrite kind, const QStringList& columns, const std::vector<QVariantList>& rows,
               size_t* written) {
    writeRowsKeyed(t, kind, columns, 1, rows, written);
}

void UpdateRows(int t, const QStringList& columns, int keyColumns, const std::vector<QVariantList>& rows,
                size_t* written) {
    writeRowsKeyed(t, RowsWrite::Update, columns, keyColumns, rows, written);
}

namespace {
// The PostgreSQL type of an array that carries a batch's values of column c to the update:
// the column's own type without its width or scale, which the assignment then applies to
// each value as a JSON document's row type applies it on reading (a CHAR's width, a
// DECIMAL's scale). Blank where the catalog gave no such name.
QString batchArrayType(const zolColumnInfo* c) {
    if (!c || !SqlDialect::isIdentifier(c->serverType)) return {};
    return QLatin1Char('"') + c->serverType + QLatin1Char('"');
}

}  // namespace

ChangedRowsStatement MakeChangedRowsFinding(int t, const QStringList& columns, int keyColumns, const QString& compared,
                                            const QStringList& against, const std::vector<QVariantList>& rows) {
    ChangedRowsStatement made;
    made.rows = rows.size();
    if (rows.empty()) return made;
    if (!validSlot(t)) throw zolRuntimeError(9, QStringLiteral("Subscript out of range"));
    const QString table = tableName(t);
    if (S().dialect.engine() != SqlDialect::Engine::PostgreSQL || keyColumns < 1 || keyColumns >= columns.size() ||
        against.size() != qsizetype(rows.size()) || !SqlDialect::isIdentifier(compared))
        throw zolRuntimeError(-1, QStringLiteral("The rows cannot be written to ") + table);
    Columns_t meta;
    const std::vector<const zolColumnInfo*> kinds = batchColumns(table, columns, true, meta);
    const qsizetype n = columns.size();
    const qsizetype sets = n - keyColumns;
    // One array a column, the numbers the rows are compared by first (numeric, so that they
    // are not rounded to the column's scale before the comparison). Every array is made
    // before anything is sent, so that a value that cannot go leaves the table as it was.
    // Each array is a sub-select's value, which the planner cannot count: it plans for a
    // few rows, so that each row is found by the key's index and updated through its row
    // id, never by a scan or hash of the whole table whatever the page's size.
    QVariantList& params = made.params;
    QStringList arrays{QStringLiteral("(SELECT CAST(? AS numeric[]))")}, names{QStringLiteral("zol_cmp")};
    {
        QString cmp = QStringLiteral("{");
        for (qsizetype r = 0; r < against.size(); ++r) {
            if (r) cmp += QLatin1Char(',');
            if (!appendLiteral(cmp, against.at(r), Literal::ArrayElement))
                throw zolRuntimeError(-1, QStringLiteral("A value of ") + compared + QStringLiteral(" cannot be written in a batch"));
        }
        params << cmp + QLatin1Char('}');
    }
    for (qsizetype i = 0; i < n; ++i) {
        const QString type = batchArrayType(kinds[size_t(i)]);
        if (type.isEmpty())
            throw zolRuntimeError(-1, QStringLiteral("A value of ") + columns[i] + QStringLiteral(" cannot be written in a batch"));
        QString values = QStringLiteral("{");
        values.reserve(qsizetype(rows.size()) * 12);
        for (size_t r = 0; r < rows.size(); ++r) {
            if (r) values += QLatin1Char(',');
            if (!appendLiteral(values, toDb(rows[r].value(i), kinds[size_t(i)]), Literal::ArrayElement))
                throw zolRuntimeError(-1, QStringLiteral("A value of ") + columns[i] + QStringLiteral(" cannot be written in a batch"));
        }
        params << values + QLatin1Char('}');
        arrays << QStringLiteral("(SELECT CAST(? AS ") + type + QStringLiteral("[]))");
        names << columns[i];
    }
    QStringList assign, keyed;
    for (qsizetype i = 0; i < sets; ++i) assign << columns[i] + QStringLiteral(" = zol_f.") + columns[i];
    for (qsizetype i = sets; i < n; ++i) keyed << QStringLiteral("zol_t.") + columns[i] + QStringLiteral(" = zol_rows.") + columns[i];
    // Each key is looked up by the table's index on its own (OFFSET 0), whatever the table's
    // statistics say of a page of keys; the rows found are updated by their row ids. Every
    // part of the statement sees the table as it was before it: the rows found are the rows
    // there before the update, and a row another session changed meanwhile is not updated
    // (its row id and version are no longer the ones found, the version compared as the
    // positioned writes compare it), which the count of rows updated tells.
    const QString changed = QStringLiteral("COALESCE(zol_f.zol_was, 0) <> zol_f.zol_cmp");
    made.sql =
        QStringLiteral("WITH zol_rows AS (SELECT * FROM unnest(") + arrays.join(QLatin1Char(',')) +
        QStringLiteral(") WITH ORDINALITY AS zol_v(") + names.join(QLatin1Char(',')) +
        QStringLiteral(",zol_n)), zol_f AS (SELECT zol_rows.*, zol_x.zol_tid, zol_x.zol_xmin, zol_x.zol_was FROM zol_rows, LATERAL "
                       "(SELECT zol_t.ctid AS zol_tid, zol_t.xmin AS zol_xmin, zol_t.") +
        compared + QStringLiteral(" AS zol_was FROM ") + table + QStringLiteral(" AS zol_t WHERE ") +
        keyed.join(QStringLiteral(" AND ")) + QStringLiteral(" OFFSET 0) AS zol_x), zol_u AS (UPDATE ") + table +
        QStringLiteral(" AS zol_t SET ") + assign.join(QLatin1Char(',')) +
        QStringLiteral(" FROM zol_f WHERE zol_t.ctid = zol_f.zol_tid AND zol_t.xmin = zol_f.zol_xmin AND ") + changed +
        QStringLiteral(" RETURNING 1) SELECT array_to_string(array_agg(zol_f.zol_n), ','), count(*) FILTER (WHERE ") + changed +
        QStringLiteral("), (SELECT count(*) FROM zol_u) FROM zol_f");
    return made;
}

void SendChangedRowsFinding(ChangedRowsStatement& s) {
    if (s.rows == 0 || s.sent) return;
    Failure f;
    ++S().dataVersion;
    if (!run(s.sql, s.params, f, true, QString(), true, {}, true)) raise(f);
    s.sent = true;
    s.params.clear();  // bound: the page's arrays are the statement's now
}

namespace {
const QString kLetGo = QStringLiteral("The rows cannot be written: their statement was let go before it was read");
}  // namespace

std::vector<char> ChangedRowsFound(ChangedRowsStatement& s) {
    std::vector<char> found(s.rows, 0);
    if (s.rows == 0) return found;
    if (!s.sent) throw zolRuntimeError(-1, QStringLiteral("The rows cannot be written: the statement was not sent"));
    s.sent = false;
    // Settled by any statement run since it was sent; dropped with the prepared statements
    // (a transaction's end), its result is gone and the caller's savepoint takes it back.
    const auto it = S().prepared.find(s.sql);
    if (it == S().prepared.end()) throw zolRuntimeError(-1, kLetGo);
    Prepared* p = it->second.get();
    if (S().sent == p->query.get()) S().sent = nullptr;
    if (!p->query->collect()) {
        const Failure f = failureOf(p->query->lastError());
        p->query->finish();
        raise(f);
    }
    // One row: the rows that found theirs (their numbers from 1, in one text), how many of
    // them differ, how many were updated. None: the result was let go unread (the end of the
    // transaction came between), and nothing can be told of the rows.
    if (!p->query->next()) throw zolRuntimeError(-1, kLetGo);
    const QString numbers = p->query->value(0).toString();
    for (const QStringView number : QStringView(numbers).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qint64 at = number.toLongLong() - 1;
        if (at >= 0 && at < qint64(found.size())) found[size_t(at)] = 1;
    }
    const qint64 toUpdate = p->query->value(1).toLongLong();
    const qint64 updated = p->query->value(2).toLongLong();
    p->query->finish();
    // As a positioned update of a row that is no longer the one read: the caller's savepoint
    // takes the rest back.
    if (updated != toUpdate) throw zolRuntimeError(kCannotLocate, QStringLiteral("The row cannot be located for updating."));
    return found;
}

std::vector<char> UpdateChangedRowsFinding(int t, const QStringList& columns, int keyColumns, const QString& compared,
                                           const QStringList& against, const std::vector<QVariantList>& rows) {
    ChangedRowsStatement s = MakeChangedRowsFinding(t, columns, keyColumns, compared, against, rows);
    SendChangedRowsFinding(s);
    return ChangedRowsFound(s);
}

}  // namespace ZolDBRK_MSDE
