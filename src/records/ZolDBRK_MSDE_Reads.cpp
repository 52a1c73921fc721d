// The record engine's reads: rows into a table's row set, the walks' tie-break, the
// keyed reads, the walks along a key (row by row, read ahead, and by pages), and the
// caller's own statements.
#include "ZolDBRK_MSDE.h"
#include "ZolDBRK_MSDE_Internal.h"
#include "records/zolPgStatement.h"

#include "common/zolError.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace ZolDBRK_MSDE {
namespace detail {

// The result columns of a prepared statement, matched to the table's catalog.
void learnLayout(Prepared& p, const QString& table) {
    if (p.layoutKnown) return;
    const zolSqlStatement& rec = *p.query;
    const Columns_t tableCols = table.isEmpty() ? Columns_t() : columnsOf(table);
    auto cols = std::make_shared<std::vector<zolColumnInfo>>();
    p.map.clear();
    p.idColumn = -1;
    for (int i = 0; i < rec.columnCount(); ++i) {
        const QString name = rec.columnName(i);
        if (name.compare(SqlDialect::rowIdentityAlias(), Qt::CaseInsensitive) == 0) {
            p.idColumn = i;
            p.map.push_back(-1);
            continue;
        }
        if (name.compare(SqlDialect::walkIdColumn(), Qt::CaseInsensitive) == 0) {
            p.map.push_back(-2);
            continue;
        }
        if (name.compare(SqlDialect::rowStampAlias(), Qt::CaseInsensitive) == 0) {
            p.map.push_back(-3);
            continue;
        }
        zolColumnInfo c;
        c.name = name;
        bool found = false;
        if (tableCols)
            for (const auto& tc : *tableCols)
                if (tc.name.compare(name, Qt::CaseInsensitive) == 0) {
                    c = tc;
                    found = true;
                    break;
                }
        if (!found) {
            const int mt = rec.columnType(i).id();
            using K = zolColumnInfo::Kind;
            c.kind = mt == QMetaType::QString ? K::Text
                   : (mt == QMetaType::Int || mt == QMetaType::LongLong || mt == QMetaType::Short) ? K::Integer
                   : mt == QMetaType::Double ? K::Real
                   : mt == QMetaType::QDateTime ? K::Date
                   : K::Other;
        }
        p.map.push_back(static_cast<int>(cols->size()));
        cols->push_back(c);
    }
    p.columns = cols;
    p.layoutKnown = true;
}

// The one-letter text of an ASCII character, made once.
const QString& asciiLetter(char c) {
    static const std::array<QString, 128> letters = [] {
        std::array<QString, 128> a;
        for (int k = 0; k < 128; ++k) a[k] = QString(QChar(k));
        return a;
    }();
    return letters[static_cast<unsigned char>(c) & 0x7f];
}

// A column of the statement's current row as the engine reads it for its column.
// `pad`: a fixed-width text is padded to its width (as a record holds it); without it an
// ASCII text stays as stored (a page row pads it when a record reads it).
QVariant cellValue(zolSqlStatement& q, int i, const zolColumnInfo& c, bool pad) {
    if (int bytes = 0; c.kind == zolColumnInfo::Kind::Char && c.width > 0 && q.storage(i) == zolSqlStatement::Storage::Text) {
        // An ASCII CHAR text straight from the statement's bytes into its padded width:
        // one text built, not a copy grown to the width (fromDb's result).
        const char* u = q.utf8Text(i, bytes);
        // A one-letter code (a flag, a status) is one shared text, not a block per row.
        if (u && bytes == 1 && (u[0] & 0x80) == 0 && (!pad || c.width == 1)) return asciiLetter(u[0]);
        if (u) {
            QString text(pad ? std::max(c.width, bytes) : bytes, Qt::Uninitialized);
            char16_t* d = reinterpret_cast<char16_t*>(text.data());
            int k = 0;
            for (; k < bytes && (u[k] & 0x80) == 0; ++k) d[k] = static_cast<char16_t>(u[k]);
            if (k == bytes) {
                std::fill(d + bytes, d + text.size(), u' ');
                return text;
            }
        }
    }
    return fromDb(q.value(i), c);
}

// Opens the row set of t on an executed statement's columns, its rows emptied.
std::vector<zolRowSet::Row>& openRowSet(int t, Prepared& p, const QString& table) {
    learnLayout(p, table);
    zolRowSet& fresh = S().rs[t];
    RSA::open(fresh) = true;
    RSA::table(fresh) = table;
    RSA::columns(fresh) = p.columns;
    auto& rows = RSA::rows(fresh);
    rows.clear();
    return rows;
}

// Fills the row set of t from an executed statement: one row, or all rows. A statement
// that returns no row leaves the row set as it was (`replaceWhenNone`: emptied instead):
// a read that finds nothing never takes the table off the row a caller read before, so a
// look for another key between a read and its update cannot make the update lose its row.
int fill(int t, Prepared& p, const QString& table, bool all, bool replaceWhenNone) {
    bool more = p.query->next();
    if (!more && !replaceWhenNone) {
        p.query->finish();
        return 0;
    }
    auto& rows = openRowSet(t, p, table);
    const auto& cols = *p.columns;
    for (; more; more = all && p.query->next()) {
        zolRowSet::Row r;
        r.values.resize(static_cast<qsizetype>(cols.size()));
        for (int i = 0; i < static_cast<int>(p.map.size()); ++i) {
            const int m = p.map[i];
            if (m == -1) r.rowId = p.query->value(i);
            else if (m == -2) r.walkId = p.query->value(i);
            else if (m == -3) r.stamp = p.query->value(i);
            else r.values[m] = cellValue(*p.query, i, cols[m]);
        }
        rows.push_back(std::move(r));
    }
    p.query->finish();
    RSA::pos(S().rs[t]) = rows.empty() ? -1 : 0;
    return static_cast<int>(rows.size());
}

// The current row set of t loses its current row (a read's statement failed); its columns stay.
void noCurrentRow(int t) {
    zolRowSet& r = S().rs[t];
    RSA::rows(r).clear();
    RSA::pos(r) = -1;
}

// A statement's text at its own level: quoted texts, and whatever stands within
// parentheses (a sub-select, an IN list), blanked.
QString topLevelText(const QString& text) {
    QString out(text.size(), QLatin1Char(' '));
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'[') {
            quote = QLatin1Char(']');
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth > 0) --depth;
        } else if (depth == 0) {
            out[i] = c;
        }
    }
    return out;
}

// "SELECT * FROM T ..." (alone, one table, no grouping): the same statement with the
// row identity added, so its rows can be updated in place. Others stay as they are. The
// rows stop being T's own only by a combination or grouping at the statement's own
// level: a list (ORDER BY Name, Code; IN (1, 2)) or a sub-select in the condition keeps
// them T's rows.
QString withRowIdentity(const QString& rendered, QString& table) {
    table.clear();
    const QString rid = S().dialect.rowIdentity();
    static const QRegularExpression rx(
        QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+([A-Za-z0-9_#$.]+)(\\s+(where|order|limit)\\b.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression combined(
        QStringLiteral("\\b(join|union|group\\s+by|having|distinct|intersect|except)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = rx.match(rendered);
    if (!m.hasMatch()) return rendered;
    table = m.captured(1);
    const bool notOwnRows = combined.match(topLevelText(m.captured(2))).hasMatch();
    if (rid.isEmpty() || notOwnRows) {
        if (notOwnRows) table.clear();
        return rendered;
    }
    return QStringLiteral("SELECT *, %1 AS %2%3 FROM %4%5")
        .arg(rid, SqlDialect::rowIdentityAlias(), stampColumn(), table, m.captured(2));
}

QString walkIdStatement(const QString& table) {
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 bigint GENERATED BY DEFAULT AS IDENTITY").arg(table, SqlDialect::walkIdColumn());
}

// PostgreSQL: the table has (or is given now) the engine's walk id. Never inside a
// transaction, whose rollback would take the column away again.
bool pgEnsureWalkId(const QString& table) {
    QSqlQuery q(db());
    // As information_schema.columns would say, from the catalogue (see pgColumnsQuery).
    q.prepare(QStringLiteral("SELECT 1 FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                             "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
                             "AND c.relname = lower(?) AND c.relkind IN ('r', 'v', 'f', 'p') AND a.attname = 'zol_walkid' "
                             "AND a.attnum > 0 AND NOT a.attisdropped AND (pg_catalog.pg_has_role(c.relowner, 'USAGE') OR "
                             "pg_catalog.has_column_privilege(c.oid, a.attnum, 'SELECT, INSERT, UPDATE, REFERENCES'))"));
    q.addBindValue(stripOwnerName(table));
    if (q.exec() && q.next()) return true;
    q.finish();
    if (S().txDepth > 0) return false;
    Failure f;
    if (!runDirect(walkIdStatement(table), f)) return false;
    dropPrepared();  // "SELECT *" now brings the column along
    return true;
}

Tie_t tieOf(const QString& table) {
    State& s = byNameLookups();
    if (auto it = s.tiesByName.constFind(table); it != s.tiesByName.cend()) return *it;
    const QString key = stripOwnerName(table).toLower();
    if (auto it = s.ties.find(key); it != s.ties.end()) {
        s.tiesByName.insert(table, *it);
        return *it;
    }
    auto tie = std::make_shared<Tie>();
    bool keep = true;
    switch (S().dialect.engine()) {
    case SqlDialect::Engine::SQLite:
        tie->columns << S().dialect.rowIdentity();
        tie->byRowId = true;
        break;
    case SqlDialect::Engine::PostgreSQL:
        if (pgEnsureWalkId(table)) {
            tie->columns << SqlDialect::walkIdColumn();
            tie->byWalkId = true;
        } else {
            // Until the walk id can be added the row identity serves (rows stay in order
            // while the walk writes nothing).
            tie->columns << S().dialect.rowIdentity();
            tie->byRowId = true;
            keep = false;
        }
        break;
    default: break;
    }
    if (keep) S().ties.insert(key, tie);
    return tie;
}

// The tie-break value of a row as the table holds it (a tie-break is one column);
// invalid when it cannot be had.
QVariant tieValue(const Tie& tie, const QVariant& rowId, const QVariant& walkId) {
    if (tie.byRowId) {
        if (!rowId.isValid()) return {};
        if (S().dialect.engine() == SqlDialect::Engine::SQLite && rowId.metaType().id() == QMetaType::QString)
            return rowId.toString().toLongLong();
        return rowId;
    }
    if (tie.byWalkId && walkId.isValid() && !walkId.isNull()) return walkId;
    return {};
}
// The same as a list: empty when it cannot be had.
QVariantList tieValues(const Tie& tie, const QVariant& rowId, const QVariant& walkId) {
    QVariant v = tieValue(tie, rowId, walkId);
    return v.isValid() ? QVariantList{std::move(v)} : QVariantList{};
}
QVariantList tieValues(const Tie& tie, const zolRowSet::Row& row) { return tieValues(tie, row.rowId, row.walkId); }

// ",col[ DESC]" of the tie-break, to follow a key's ORDER BY.
QString tieOrder(const Tie& tie, bool desc) {
    QString out;
    for (const QString& c : tie.columns) out += QLatin1Char(',') + c + (desc ? QStringLiteral(" DESC") : QString());
    return out;
}

bool settle(int t, Prepared* p, const QString& table) { return fill(t, *p, table, false) > 0; }

QString stampColumn() {
    const QString stamp = S().dialect.rowStamp();
    return stamp.isEmpty() ? QString() : QStringLiteral(", %1 AS %2").arg(stamp, SqlDialect::rowStampAlias());
}

// `select`: the columns named (empty: every column); the row identity follows them, and
// for whole rows (which may become the current row) the row's stamp.
QString selectRows(int t, const QString& tail, int top, const QString& select) {
    const QString rid = S().dialect.rowIdentity();
    const QString named = select.isEmpty() ? QStringLiteral("*") : select;
    const QString cols = rid.isEmpty() ? named
                                       : QStringLiteral("%1, %2 AS %3").arg(named, rid, SqlDialect::rowIdentityAlias()) +
                                             (select.isEmpty() ? stampColumn() : QString());
    return S().dialect.selectTop(top, cols, tableName(t), tail);
}

bool canReadAhead() {
    return S().dialect.engine() == SqlDialect::Engine::SQLite && (S().readTxn || S().txDepth > 0);
}

// Runs a read through a statement its caller keeps: prepared on its first run, and again
// when the prepared statements were dropped since (a schema change, a full cache).
Prepared* runKept(KeptStatement& k, const QVariantList& params, Failure& f, const QString& table) {
    if (k.generation == S().generation && k.prepared) {
        settleSent();
        beginRead();
        Prepared* p = k.prepared;
        // Bound as a value list binds them: texts (a search's typed text among them) typed.
        zolInsertValue scratch;
        for (int i = 0; i < params.size(); ++i) bindForColumn(*p->query, i, params[i], nullptr, scratch);
        if (!p->query->exec()) {
            f = failureOf(p->query->lastError());
            p->query->finish();
            return nullptr;
        }
        return p;
    }
    Prepared* p = run(k.sql, params, f, true, table);
    k.prepared = p;
    k.generation = p ? S().generation : 0;
    return p;
}

// The key's first `count` column ordinals (giKeyField) are `ordinals`' own.
bool sameKeyOrdinals(const std::array<qint16, 10>& ordinals, int count) {
    for (int i = 1; i <= count && i < 10; ++i)
        if (ordinals[i] != giKeyField[i]) return false;
    return true;
}
std::array<qint16, 10> keyOrdinals(int count) {
    std::array<qint16, 10> out{};
    for (int i = 1; i <= count && i < 10; ++i) out[i] = giKeyField[i];
    return out;
}

Prepared* runSlot(int t, int kind, int count, const std::function<QString()>& build, const QVariantList& params,
                  Failure& f, QString* sqlOut) {
    auto& all = S().slotStatements;
    if (all.size() < S().defs.size()) all.resize(S().defs.size());
    auto& list = all[t];
    const QString table = tableName(t);
    State::SlotStatement* hit = nullptr;
    for (auto& e : list) {
        if (e.kind == kind && e.count == count && e.table == table && sameKeyOrdinals(e.ordinals, count)) {
            hit = &e;
            break;
        }
    }
    if (!hit) {
        State::SlotStatement e;
        e.kind = kind;
        e.count = count;
        e.ordinals = keyOrdinals(count);
        e.table = table;
        if (list.size() > 40) list.clear();
        list.push_back(e);
        hit = &list.back();
    }
    // After a schema change the column names may differ: the text is built again.
    if (hit->statement.generation != S().generation) hit->statement.sql = build();
    if (sqlOut) *sqlOut = hit->statement.sql;
    return runKept(hit->statement, params, f, table);
}

}  // namespace detail

using namespace detail;

// ---- Reads ---------------------------------------------------------------------------

bool ReadByKey(int t, const QString& op, QString& sql, const QVariantList& params) {
    const bool desc = op == QLatin1String("<") || op == QLatin1String("<=");
    Failure f;
    Prepared* p = nullptr;
    QString table;
    if (sql.isEmpty()) {
        if (!checkTable(t) || S().keyTable != t) return false;
        bool ok = false;
        const Tie_t tie = tieOf(tableName(t));
        const int n = S().defs[t].KeySegments;
        if (n < 1 || n > 9) return false;
        // A segment whose text an insert stores in another form (a lone quote blanked) is
        // found in either: an equal read asks for both, a range read starts from the form
        // on its side (a blank sorts before an apostrophe on every engine, so the insert's
        // form is the lower: ">=" and "<" take it, ">" and "<=" the value).
        const bool equal = op == QLatin1String("=");
        const bool fromLower = op == QLatin1String(">=") || op == QLatin1String("<");
        QVariantList values;
        int either = 0;
        for (int i = 1; i <= n; ++i) {
            const QVariant inserted = keyInsertedParam(t, i);
            if (!inserted.isValid()) {
                values << keyParam(t, i);
            } else if (equal) {
                values << keyParam(t, i) << inserted;
                either |= 1 << (i - 1);
            } else {
                values << (fromLower ? inserted : keyParam(t, i));
            }
        }
        static const QStringList ops = {QStringLiteral("="), QStringLiteral(">"), QStringLiteral(">="),
                                        QStringLiteral("<"), QStringLiteral("<=")};
        const int kind = either ? kByKeyEitherForm + either : kByKey + static_cast<int>(ops.indexOf(op));
        // A range over a key of several columns also names the whole key as one row value: the
        // rows are the same (every column on its side puts the row on that side), but the
        // engine can then start at the key in its index instead of reading every row past
        // the first column's value (a look-up per item among all the notes was quadratic).
        const SqlDialect::Engine engine = S().dialect.engine();
        const bool rowValue = !either && !equal && n > 1 &&
                              (engine == SqlDialect::Engine::SQLite || engine == SqlDialect::Engine::PostgreSQL);
        if (rowValue) values = values.mid(0, n) + values;
        auto build = [&]() {
            QStringList cols = keyColumns(t, n, &ok);
            if (!ok) return QString();
            QStringList where, order, key, marks;
            for (int i = 0; i < n; ++i) {
                QString c = cols[i];
                c = keyColumnExpr(c);
                where << ((either >> i) & 1 ? c + QStringLiteral(" IN (?,?)") : c + op + QLatin1Char('?'));
                order << c + (desc ? QStringLiteral(" DESC") : QString());
                key << c;
                marks << QStringLiteral("?");
            }
            // First: SQLite's planner takes the first of two equally good index terms.
            if (rowValue)
                where.prepend(QLatin1Char('(') + key.join(QLatin1Char(',')) + QLatin1Char(')') + op + QLatin1Char('(') +
                              marks.join(QLatin1Char(',')) + QLatin1Char(')'));
            return selectRows(t, QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")) +
                                     QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(',')) +
                                     tieOrder(*tie, desc));
        };
        QString text;
        if (!keyValid(t, n)) return false;
        table = tableName(t);
        p = runSlot(t, kind, n, build, values, f, &text);
        sql = text;
    } else {
        if (desc) sql += QStringLiteral(" DESC");
        const QString text = withRowIdentity(S().dialect.renderStatement(sql).value(0), table);
        p = run(text, params, f, true, table);
    }
    if (!p) {
        LogSqlError(f.number, f.description, f.source, sql);
        noCurrentRow(t);
        return false;
    }
    return settle(t, p, table);
}

bool ReadByField(int t, const QString& op, int ordinal) {
    zolRowSet& r = goTableRS(t);
    const QVariant v = r.Value(ordinal);
    if (!r.hasCurrentRow() || v.isNull() || !checkTable(t)) return false;
    const QString name = r.FieldName(ordinal);
    const bool desc = op == QLatin1String("<") || op == QLatin1String("<=");
    const QString order = QStringLiteral(" ORDER BY ") + name + (desc ? QStringLiteral(" DESC") : QString()) +
                          tieOrder(*tieOf(tableName(t)), desc);
    QVariant param = toDb(v, columnAt(t, ordinal));
    if (param.metaType().id() == QMetaType::QString) {
        QString s = param.toString();
        while (s.endsWith(QLatin1Char(' '))) s.chop(1);
        param = s;
    }
    Failure f;
    Prepared* p = run(selectRows(t, QStringLiteral("WHERE ") + name + op + QStringLiteral("?") + order), {param}, f, true, tableName(t));
    if (!p) raise(f);
    return settle(t, p, tableName(t));
}

namespace {
// The next row of a walk from the rows read ahead, when they are still what the table
// holds and the walk goes on from the row they follow. Nothing: read from the table.
std::optional<bool> takeAhead(int t, int kind, int n, const QVariant& from) {
    if (!canReadAhead() || static_cast<int>(S().ahead.size()) <= t) return std::nullopt;
    State::Ahead& a = S().ahead[t];
    if (a.kind != kind || a.count != n || a.txnSerial != S().txnSerial || a.dataVersion != S().dataVersion ||
        a.table != tableName(t) || !from.isValid() || from != QVariant(a.fromTie))
        return std::nullopt;
    for (int i = 1; i <= n; ++i)
        if (a.ordinals[i] != giKeyField[i]) return std::nullopt;
    zolRowSet& r = S().rs[t];
    if (a.next >= a.rows.size()) {
        if (!a.exhausted) return std::nullopt;
        a.kind = 0;  // the walk's end: the row set stays on its last row
        return false;
    }
    auto& rows = RSA::rows(r);
    rows.clear();
    rows.push_back(std::move(a.rows[a.next++]));
    RSA::pos(r) = 0;
    a.fromTie = tieValues(a.tie, rows.front());
    return true;
}

bool settleAhead(int t, Prepared* p, int kind, int n, const Tie& tie) {
    const int got = fill(t, *p, tableName(t), true);
    if (S().ahead.size() < S().defs.size()) S().ahead.resize(S().defs.size());
    State::Ahead& a = S().ahead[t];
    a.kind = 0;
    if (got == 0) return false;
    zolRowSet& r = S().rs[t];
    auto& rows = RSA::rows(r);
    a.kind = kind;
    a.count = n;
    for (int i = 1; i <= n && i < 10; ++i) a.ordinals[i] = giKeyField[i];
    a.txnSerial = S().txnSerial;
    a.dataVersion = S().dataVersion;
    a.table = tableName(t);
    a.exhausted = got < kAheadRows;
    a.rows.assign(std::make_move_iterator(rows.begin() + 1), std::make_move_iterator(rows.end()));
    a.next = 0;
    rows.resize(1);
    RSA::pos(r) = 0;
    a.tie = tie;
    a.fromTie = tieValues(tie, rows.front());
    return true;
}


// The true successor (">") or predecessor ("<") of the key values in key order, with
// the tie-break columns last, as one row-value comparison.
bool readNeighbour(int t, int key, bool next) {
    if (!callSetKey(t, key) || !checkTable(t)) return false;
    const int n = S().defs[t].KeySegments;
    if (!keyValid(t, n)) return false;
    const Tie_t tie = tieOf(tableName(t));
    const QString op = next ? QStringLiteral(">") : QStringLiteral("<");
    QVariantList values;
    for (int i = 1; i <= n; ++i) values << keyParam(t, i);
    // The current row's tie-break values continue the walk while the key still names the
    // current row; a key the caller moved compares strictly, on the key alone.
    QVariantList from;
    if (!tie->columns.isEmpty()) {
        zolRowSet& r = S().rs[t];
        const auto& rows = RSA::rows(r);
        const int pos = RSA::pos(r);
        if (pos >= 0 && pos < static_cast<int>(rows.size()) && RSA::columns(r) &&
            RSA::table(r).compare(tableName(t), Qt::CaseInsensitive) == 0) {
            const auto& row = rows[pos];
            const int width = static_cast<int>(RSA::columns(r)->size());
            bool same = true;
            std::vector<int> nulls, insertedForm;
            for (int i = 1; same && i <= n; ++i) {
                const int ord = giKeyField[i];
                const QVariant cur = row.original.isEmpty() ? row.values.value(ord) : row.original.value(ord);
                // A NULL key column is still the current row's when the record holds what a
                // NULL loads into: the walk goes on from the row's own NULL.
                const bool nullHeld = ord < width && cur.isNull() && loadedFromNull(gvKeyValue[i]);
                if (nullHeld) nulls.push_back(i - 1);
                const bool itemId = ord < width && isItemId((*RSA::columns(r))[ord].name);
                same = nullHeld || (ord < width && sameKeyValue(cur, gvKeyValue[i], itemId));
                // The row holds the key's text in the form an insert stores it: the walk
                // goes on from the row's own form.
                if (!same && ord < width && S().keyInserted[i].isValid() && sameKeyValue(cur, S().keyInserted[i], itemId)) {
                    same = true;
                    insertedForm.push_back(i - 1);
                }
            }
            if (same) {
                from = tieValues(*tie, row);
                for (int i : nulls) values[i] = QVariant();
                for (int i : insertedForm) values[i] = keyInsertedParam(t, i + 1);
            }
        }
        if (auto r2 = takeAhead(t, next ? kNext : kPrevious, n, from.isEmpty() ? QVariant() : QVariant(from))) return *r2;
    }
    const bool strict = from.isEmpty();
    if (!strict) values << from;
    Failure f;
    if (!tie->columns.isEmpty() && walkMeetsNulls(t, n, next, values)) {
        // Its own statements, one per pattern of NULLs in the position.
        int mask = 0;
        for (int i = 0; i < n; ++i)
            if (isNullKey(values[i])) mask |= 1 << i;
        const bool ahead = canReadAhead();
        const int kind = kNullWalk + (next ? 0 : 1) + (strict ? 2 : 0) + (ahead ? 4 : 0) + (mask << 3);
        QVariantList bound;
        nullWalk(t, n, *tie, next, values, ahead ? kAheadRows : 1, bound, nullptr);
        auto build = [&]() {
            QString sql;
            QVariantList unused;
            nullWalk(t, n, *tie, next, values, ahead ? kAheadRows : 1, unused, &sql);
            return sql;
        };
        Prepared* p = runSlot(t, kind, n, build, bound, f);
        if (!p) raise(f);
        if (ahead) return settleAhead(t, p, next ? kNext : kPrevious, n, *tie);
        return settle(t, p, tableName(t));
    }
    WalkShape shape;
    shape.m = n;
    shape.withTie = !strict;
    shape.op = op;
    values = walkValues(t, n, *tie, shape, values, {});
    auto build = [&]() { return walkStatement(t, n, *tie, next, shape); };
    // The strict and the continuing statements are kept apart.
    const int kindOffset = strict ? kStrictOffset : 0;
    if (canReadAhead()) {
        // A walk reads a few rows at once and hands them out one by one.
        auto buildAhead = [&]() {
            WalkShape ahead = shape;
            ahead.limit = kAheadRows;
            return walkStatement(t, n, *tie, next, ahead);
        };
        Prepared* p = runSlot(t, (next ? kNextAhead : kPreviousAhead) + kindOffset, n, buildAhead, values, f);
        if (!p) raise(f);
        return settleAhead(t, p, next ? kNext : kPrevious, n, *tie);
    }
    Prepared* p = runSlot(t, (next ? kNext : kPrevious) + kindOffset, n, build, values, f);
    if (!p) raise(f);
    return settle(t, p, tableName(t));
}
}  // namespace

bool ReadNext(int t, int key) { return readNeighbour(t, key, true); }
bool ReadPrevious(int t, int key) { return readNeighbour(t, key, false); }

bool ReadPage(int t, int key, bool backward, const zolPageFrom& from, const QString& filter,
              const QVariantList& filterParams, int limit, std::vector<zolPageRow>& rows, const QVariantList& pinned,
              const QList<int>& columns) {
    rows.clear();
    QString table;
    if (limit < 1 || !pageKey(t, key) || !checkTable(t, &table)) return false;
    const int n = S().defs[t].KeySegments;
    auto& known = S().pageTables;
    if (known.size() <= static_cast<size_t>(t)) known.resize(static_cast<size_t>(t) + 1);
    State::PageTable& pt = known[static_cast<size_t>(t)];
    if (pt.generation != S().generation || pt.table != table) pt = {table, S().generation, columnsOf(table), tieOf(table)};
    const Columns_t& tableCols = pt.columns;
    const int width = static_cast<int>(tableCols->size());
    if (!keyFits(n, width)) return false;
    const Tie_t& tie = pt.tie;
    const std::array<qint16, 10> ordinals = giKeyField;
    WalkShape shape;
    shape.filter = filter;
    shape.limit = limit;
    QVariantList values;
    if (from.isPosition) {
        // A row's own position: its key values, then its tie-break, passed strictly.
        if (from.values.size() != n + tie->columns.size()) return false;
        values.reserve(from.values.size());
        for (int i = 0; i < n; ++i) values << keyParamFor(&(*tableCols)[ordinals[i + 1]], from.values[i]);
        for (qsizetype i = n; i < from.values.size(); ++i) values << from.values[i];
        shape.m = n;
        shape.withTie = !tie->columns.isEmpty();
        shape.op = backward ? QStringLiteral("<") : QStringLiteral(">");
    } else if (!from.values.isEmpty()) {
        static const QStringList ops = {QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<"), QStringLiteral("<=")};
        if (from.values.size() > n || !ops.contains(from.op)) return false;
        for (qsizetype i = 0; i < from.values.size(); ++i) values << keyParamFor(&(*tableCols)[ordinals[i + 1]], from.values[i]);
        shape.m = static_cast<int>(from.values.size());
        shape.op = from.op;
    }
    // The key's first values the filter holds every row at: when the position starts
    // with exactly those, they are bound as equalities and the rest compared. Any other
    // position takes the walk's usual form (the same rows).
    if (!pinned.isEmpty() && pinned.size() < shape.m) {
        bool same = true;
        for (qsizetype i = 0; same && i < pinned.size(); ++i)
            same = values[i] == keyParamFor(&(*tableCols)[ordinals[i + 1]], pinned[i]);
        if (same) shape.pinned = static_cast<int>(pinned.size());
    }
    // The statement of this shape: its text is built (and prepared) once, then reused.
    auto& kept = S().pageStatements;
    State::PageStatement* ps = nullptr;
    for (auto& e : kept) {
        if (e.backward == backward && e.count == n && e.table == table && e.shape.sameText(shape) && e.columns == columns &&
            sameKeyOrdinals(e.ordinals, n)) {
            ps = &e;
            break;
        }
    }
    if (!ps || ps->statement.generation != S().generation) {
        // The columns read, in ordinal order (the key's among them).
        QList<int> read;
        auto layout = std::make_shared<zolRowLayout>();
        if (!columns.isEmpty()) {
            read = columns;
            for (int i = 1; i <= n; ++i) read << ordinals[i];
            std::sort(read.begin(), read.end());
            read.erase(std::unique(read.begin(), read.end()), read.end());
            if (read.front() < 0 || read.back() >= width) return false;
            layout->places = QList<qint16>(read.back() + 1, -1);
            layout->widths = QList<qint16>(read.size(), 0);
            for (qsizetype i = 0; i < read.size(); ++i) {
                const zolColumnInfo& c = (*tableCols)[read[i]];
                layout->places[read[i]] = static_cast<qint16>(i);
                // A fixed-width text is held as read and padded when a record reads it.
                if (c.kind == zolColumnInfo::Kind::Char && c.width > 0) layout->widths[i] = static_cast<qint16>(c.width);
            }
            QStringList names;
            for (const int c : read) names << (*tableCols)[c].name;
            if (tie->byWalkId) names << SqlDialect::walkIdColumn();
            shape.select = names.join(QStringLiteral(", "));
        } else {
            // Whole rows hold every column at its ordinal, padded as read.
            layout->places = QList<qint16>(width);
            for (int c = 0; c < width; ++c) layout->places[c] = static_cast<qint16>(c);
        }
        // A row's position: its key's values, then its identity after the columns.
        const int columnsHeld = read.isEmpty() ? width : static_cast<int>(read.size());
        for (int i = 1; i <= n; ++i) layout->keyOrdinals << ordinals[i];
        for (qsizetype j = 0; j < tie->columns.size(); ++j) layout->identityPlaces << static_cast<qint16>(columnsHeld + j);
        if (!ps) {
            if (kept.size() > 64) kept.clear();
            ps = &kept.emplace_back();
            ps->table = table;
            ps->count = n;
            ps->ordinals = keyOrdinals(n);
            ps->backward = backward;
            ps->columns = columns;
        }
        ps->shape = shape;
        ps->read = std::move(read);
        ps->layout = std::move(layout);
        ps->statement.sql = walkStatement(t, n, *tie, !backward, shape);
        ps->statement.prepared = nullptr;
    }
    const QList<int>& read = ps->read;
    values = walkValues(t, n, *tie, shape, values, filterParams);
    Failure f;
    Prepared* p = runKept(ps->statement, values, f, table);
    if (!p) {
        LogSqlError(f.number, f.description, f.source, ps->statement.sql);
        noCurrentRow(t);
        return false;
    }
    // The row identity goes after the columns, where the statement's layout places it.
    const qsizetype tieCount = tie->columns.size();
    const auto putIdentity = [&](QVariant* identity, const QVariant& rowId, const QVariant& walkId) {
        if (tieCount > 0) identity[0] = tieValue(*tie, rowId, walkId);
    };
    if (read.isEmpty()) {
        // Whole rows: the table's current row is the last row read (none read: as it was).
        const int got = fill(t, *p, table, true);
        if (got == 0) return true;
        zolRowSet& r = S().rs[t];
        rows.reserve(static_cast<size_t>(got));
        for (const zolRowSet::Row& row : RSA::rows(r)) {
            QVector<QVariant> values(width + tieCount);
            std::copy_n(row.values.cbegin(), std::min<qsizetype>(width, row.values.size()), values.begin());
            putIdentity(values.data() + width, row.rowId, row.walkId);
            rows.emplace_back().values = zolRowValues(std::move(values), ps->layout);
        }
        RSA::pos(r) = got - 1;
        return true;
    }
    // Some columns: each row goes straight into its page row (the statement's columns are
    // the columns read, in their order); the table is left without a current row, as its
    // rows would hold some columns only. None read: the table's row set stays as it was.
    bool more = p->query->next();
    if (!more) {
        p->query->finish();
        return true;
    }
    openRowSet(t, *p, table);
    RSA::pos(S().rs[t]) = -1;
    const auto& cols = *p->columns;
    rows.reserve(static_cast<size_t>(std::min(limit, 64)));
    for (; more; more = p->query->next()) {
        QVector<QVariant> got(read.size() + tieCount);
        QVariant* values = got.data();
        QVariant rowId, walkId;
        for (int i = 0; i < static_cast<int>(p->map.size()); ++i) {
            const int m = p->map[i];
            if (m == -1) rowId = p->query->value(i);
            else if (m == -2) walkId = p->query->value(i);
            else if (m >= 0 && m < read.size()) values[m] = cellValue(*p->query, i, cols[m], false);
        }
        putIdentity(values + read.size(), rowId, walkId);
        rows.emplace_back().values = zolRowValues(std::move(got), ps->layout);
    }
    p->query->finish();
    return true;
}

bool ReadFirst(int t, int key) {
    if (!checkTable(t)) return false;
    const Tie_t tie = tieOf(tableName(t));
    int n = 0;
    if (key != -1) {
        if (!callSetKey(t, key)) return false;
        n = S().defs[t].KeySegments;
        bool ok = n == 0;
        if (n > 0) keyColumns(t, n, &ok);
        if (!ok) return false;
    }
    auto build = [&]() {
        QString tail;
        if (key == -1) {
            if (S().dialect.engine() == SqlDialect::Engine::SQLite) tail = QStringLiteral("ORDER BY rowid");
        } else if (n > 0) {
            bool ok = false;
            QStringList cols = keyColumns(t, n, &ok);
            for (QString& c : cols) c = keyColumnExpr(c);
            tail = QStringLiteral("ORDER BY ") + cols.join(QLatin1Char(',')) + tieOrder(*tie, false);
        }
        return selectRows(t, tail);
    };
    Failure f;
    Prepared* p = runSlot(t, key == -1 ? kFirstNatural : kFirst, n, build, {}, f);
    if (!p) raise(f);
    return settle(t, p, tableName(t));
}

bool ReadLast(int t, int key) {
    if (!checkTable(t)) return false;
    const Tie_t tie = tieOf(tableName(t));
    int n = 0;
    if (key == -1) {
        if (columnsOf(tableName(t))->empty()) return false;
    } else {
        if (S().keyTable != t) return false;  // never another table's key
        n = S().defs[t].KeySegments;
        bool ok = false;
        keyColumns(t, n, &ok);
        if (!ok) return false;
    }
    auto build = [&]() {
        QStringList order;
        if (key == -1) {
            order << (*columnsOf(tableName(t)))[0].name + QStringLiteral(" DESC");
        } else {
            bool ok = false;
            for (const QString& c : keyColumns(t, n, &ok)) order << keyColumnExpr(c) + QStringLiteral(" DESC");
        }
        return selectRows(t, QStringLiteral("ORDER BY ") + order.join(QLatin1Char(',')) + tieOrder(*tie, true));
    };
    Failure f;
    Prepared* p = runSlot(t, key == -1 ? kLastNatural : kLast, n, build, {}, f);
    if (!p) raise(f);
    return settle(t, p, tableName(t));
}

bool ReadBySQL(int t, const QString& sql, const QVariantList& params) {
    QString table;
    const QString text = withRowIdentity(S().dialect.renderStatement(sql).value(0), table);
    Failure f;
    Prepared* p = run(text, params, f, true, table);
    if (!p) raise(f);
    return settle(t, p, table);
}

bool OpenBySQL(const QString& sql, int t, bool noPosition, const QVariantList& params) {
    if (sql.contains(QLatin1String("Invt")) && sql.contains(QLatin1String("DELETE"))) LogDeletedRecord(t);
    QString table;
    const QString text = withRowIdentity(S().dialect.renderStatement(sql).value(0), table);
    Failure f;
    Prepared* p = run(text, params, f, true, table);
    if (!p) {
        LogSqlError(f.number, f.description, f.source, sql);
        return false;
    }
    if (noPosition) {
        p->query->finish();
        return false;
    }
    if (!validSlot(t)) throw zolRuntimeError(9, QStringLiteral("Subscript out of range"));
    return fill(t, *p, table, true) > 0;
}

QString WalkOrderTail(int t) {
    if (!checkTable(t)) return {};
    return tieOrder(*tieOf(tableName(t)), false);
}

bool ReadRows(const QString& sql, const QVariantList& params, const std::function<bool(const zolSqlStatement&)>& each) {
    Failure f;
    Prepared* p = run(S().dialect.renderStatement(sql).value(0), params, f, true);
    if (!p) {
        LogSqlError(f.number, f.description, f.source, sql);
        return false;
    }
    zolSqlStatement& q = *p->query;
    while (q.next())
        if (!each(q)) break;
    const QSqlError e = q.lastError();
    q.finish();
    if (e.type() != QSqlError::NoError) {
        f = failureOf(e);
        LogSqlError(f.number, f.description, f.source, sql);
        return false;
    }
    return true;
}

bool ReadRowsInPages(const QString& sql, const QVariantList& params, int pageRows,
                     const std::function<bool(const zolSqlStatement&)>& each) {
    if (S().dialect.engine() != SqlDialect::Engine::PostgreSQL) return ReadRows(sql, params, each);
    std::vector<QVariant> bound;
    bound.reserve(size_t(params.size()));
    for (const QVariant& v : params) bound.push_back(toDb(v, nullptr));
    const QString text = S().dialect.renderStatement(sql).value(0);
    QSqlError e;
    switch (zolPgStatement::readThroughCursor(db(), text, bound, pageRows, each, e)) {
    case zolPgStatement::CursorResult::Done: return true;
    case zolPgStatement::CursorResult::Unavailable: return ReadRows(sql, params, each);
    case zolPgStatement::CursorResult::Failed: break;
    }
    const Failure f = failureOf(e);
    LogSqlError(f.number, f.description, f.source, sql);
    return false;
}

}  // namespace ZolDBRK_MSDE
