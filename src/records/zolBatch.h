#pragma once
// Many rows at once through the record engine: an import's page of keys read in one
// statement and its rows written in batches, every value bound and converted as the
// engine's record operations bind it.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class zolSqlStatement;
struct zolInsertValue;

namespace ZolDBRK_MSDE {

// True for a value of a whole-number type (int, unsigned, long long, short and their kin).
bool IsWholeNumber(const QVariant& v);

// A PostgreSQL array literal of the values, each element quoted; bound as one value, never
// spliced into a statement.
QString ArrayLiteral(const QVariantList& values);

// The condition "expr is one of `keys`", its values appended to `params`: on PostgreSQL
// "expr = ANY(CAST(? AS pgType[]))" with the keys as one bound array; elsewhere an IN list
// of at least `width` marks, the last key repeated to fill them, so that every page of keys
// runs the same prepared statement.
QString AnyOf(const QString& expr, const QVariantList& keys, const QString& pgType, int width, QVariantList& params);
// The PostgreSQL array type AnyOf binds a page of keys of table's column as ("bpchar", "text",
// "bigint", "float8", "numeric"); blank when the column is not there or no array type fits.
QString KeyArrayType(const QString& table, const QString& column);
// The same for a key of several columns: "(expr, ...) is one of the `rows`" (each a value per
// expression). PostgreSQL: the rows as one bound array per column (of its pgType), unnested,
// the key's index looked up once a row. Elsewhere each expression is one of its column's
// values (AnyOf), which also matches rows that mix the values of several rows: the caller
// tells its rows from those. One expression: AnyOf.
QString AnyRowOf(const QStringList& exprs, const std::vector<QVariantList>& rows, const QStringList& pgTypes, int width,
                 QVariantList& params);

// ",col..." that follows a key's own columns in an ORDER BY so that rows come in the order
// a keyed walk of table t meets them (its tie-break: SQLite's rowid, PostgreSQL's walk id);
// empty on an engine whose walks compare the key alone.
QString WalkOrderTail(int t);

// Writes many rows of table t at once (an import's page), every value converted and bound
// as InsertRecord binds it. PostgreSQL: one statement for all the rows, handed over as one
// bound JSON document; other engines: one prepared statement run per row. Insert: the
// columns and one value list per row (in the columns' order). Update: the last column is
// the key, unique in the table: the row whose key equals a list's last value takes the
// list's other values. Throws zolRuntimeError on an SQL error or a value that cannot go
// (the caller's savepoint takes the rows back). `written`, when given, counts the rows
// stored, also when it throws: where each row has its statement, the rows before the
// refused one (the database takes a refused statement back alone); on PostgreSQL none or all.
enum class RowsWrite { Insert, Update };
void WriteRows(int t, RowsWrite kind, const QStringList& columns, const std::vector<QVariantList>& rows,
               size_t* written = nullptr);
// WriteRows's update where the key is several columns: the last `keyColumns` columns, unique
// together in the table (a sale's line by its sale and line number).
void UpdateRows(int t, const QStringList& columns, int keyColumns, const std::vector<QVariantList>& rows,
                size_t* written = nullptr);
// PostgreSQL: UpdateRows's update of the rows whose stored `compared` column (a number, NULL
// read as 0) differs from the row's `against` (a number's exact text), made in one statement
// that also tells which rows' keys found a row before it: found[r] for rows[r]. No two rows
// may share a key. Throws as UpdateRows throws, leaving the table as it was.
std::vector<char> UpdateChangedRowsFinding(int t, const QStringList& columns, int keyColumns, const QString& compared,
                                           const QStringList& against, const std::vector<QVariantList>& rows);
// UpdateChangedRowsFinding in its three steps, so that the server runs one page's statement
// while the caller reads and makes the next: made (nothing run; throws what it throws of a
// value that cannot go), sent (until it is found, any other statement waits for it first),
// and found (what UpdateChangedRowsFinding returns or throws).
struct ChangedRowsStatement {
    QString sql;
    QVariantList params;
    size_t rows = 0;
    bool sent = false;
};
ChangedRowsStatement MakeChangedRowsFinding(int t, const QStringList& columns, int keyColumns, const QString& compared,
                                            const QStringList& against, const std::vector<QVariantList>& rows);
void SendChangedRowsFinding(ChangedRowsStatement& s);
std::vector<char> ChangedRowsFound(ChangedRowsStatement& s);

// Inserts `count` rows of table t as WriteRows inserts them, but without a value list per
// row: `values(r, each)` gives row r's values to `each` in the columns' order when the row is
// written, as zolDBRK_Frame::TableModule::InsertFields gives a record's. SQLite: one prepared
// statement run per row; PostgreSQL: one COPY, the rows sent as they are made. Throws as
// WriteRows does, and throws on any other engine; `written` as WriteRows's.
using InsertValues = std::function<void(size_t row, const std::function<void(int column, const zolInsertValue& v)>& each)>;
void WriteInserts(int t, const QStringList& columns, size_t count, const InsertValues& values,
                  size_t* written = nullptr);
// WriteInserts for a caller whose `values` gives a row's values again when asked again (its
// records are held until the call returns): on SQLite nothing is kept aside for the rows of a
// refused statement, they are asked for once more when inserted again one a row. Elsewhere
// WriteInserts itself.
void WriteInsertsAskingAgain(int t, const QStringList& columns, size_t count, const InsertValues& values,
                             size_t* written = nullptr);

// PostgreSQL, while an open transaction fills table t (`rowsAdded` rows of it so far): an
// analysis of the table from another session (autovacuum's) cannot see the transaction's
// rows, and records a table of many pages and no rows; with no rows to tell its indexes
// apart, the planner may then look a key up through an index that holds the key's column
// second, reading the whole index for every key. Where the table holds few rows besides
// the transaction's own it is analysed in the transaction, which counts them; and either
// way no other session's analysis runs on it until the transaction ends (the lock that an
// analysis takes is held; readers and writers are not held up). False, and nothing done,
// outside a transaction or on another engine; throws when the server refuses.
bool HoldPlansWhileFilling(int t, quint64 rowsAdded);

// PostgreSQL, inside a transaction: holds every other session's writes to table t off until
// the transaction ends (LOCK TABLE ... IN SHARE ROW EXCLUSIVE MODE: readers go on, other
// writers wait), taken only if it can be had at once. True when held; False, with the
// transaction as usable as before, where another session holds a write on the table (or any
// lock that conflicts), and on another engine or outside a transaction. Taken inside a
// savepoint that is later rolled back, the lock goes with it.
bool HoldOffOtherWriters(int t);

// The plans of a table that a payload's pages fill, held as HoldPlansWhileFilling holds
// them: Added after each batch the pages write, SentBack when a page went back to its
// savepoint (the lock that held them went with it; the next batch written takes it again).
class FillPlans {
public:
    void Added(int t, quint64 rows) {
        added_ += rows;
        if (!held_) held_ = HoldPlansWhileFilling(t, added_);
    }
    void SentBack() { held_ = false; }

private:
    quint64 added_ = 0;  // the rows the pages inserted
    bool held_ = false;
};

// WriteInserts of the same `count` rows into table t and then into table u (a copy of t's
// columns), but for column `column`, whose value in u's row r is `other(r)`. On PostgreSQL
// each row's COPY text is made once, for t, and u's line is that line with the one field
// swapped; u's text is held until t's copy is done (a page of rows, not a table). Where
// the two tables' columns are not alike, and on SQLite, two WriteInserts (`values` asked for
// each row twice).
void WriteInsertsTwice(int t, int u, const QStringList& columns, size_t count, const InsertValues& values, int column,
                       const std::function<zolInsertValue(size_t row)>& other);

// SQLite: inserts `count` rows of table t whose values the caller made beforehand, row r's
// from values[r * columns.size()] on in the columns' order, bound straight from there (the
// rows of a refused statement again one a row, as WriteInserts does), and column `column`
// (when 0 or more) bound as `other(r)` instead. Rows that go into two tables of one layout
// are made once so. Throws as WriteInserts does, and on any other engine.
void WriteMadeInserts(int t, const QStringList& columns, size_t count, const zolInsertValue* values, int column = -1,
                      const std::function<zolInsertValue(size_t row)>& other = {}, size_t* written = nullptr);

// The later pages of a selection walked along a unique key, read ahead of the caller on a
// connection of their own, so that the server makes and sends the next pages while the
// caller writes this one (and runs its own statements on the engine's connection between
// pages). Each page is the statement run with the last key of the page before, exactly as
// the caller would run it.
class PagesAhead {
public:
    virtual ~PagesAhead();
    // The page that follows the key `after` (the last key of the caller's page before): its
    // rows handed to `each`, which may stop them by saying False; the rows of the page. -1
    // when that page cannot come from here (the read ahead failed, ended, or went on from
    // another key): the caller then reads it, and every later page, itself.
    qint64 Next(const QVariant& after, const std::function<bool(const zolSqlStatement&)>& each);
    // The first page, when the read ahead was given its statement; as Next.
    qint64 First(const std::function<bool(const zolSqlStatement&)>& each) { return nextFirst(each); }

protected:
    // `after` as the text the engine binds for it.
    virtual qint64 nextAfter(const QByteArray& after, const std::function<bool(const zolSqlStatement&)>& each) = 0;
    virtual qint64 nextFirst(const std::function<bool(const zolSqlStatement&)>& each) { (void)each; return -1; }
};

// Reads ahead the pages of `sql` (one statement with one "?", the key, whose rows come
// ordered by the key column `keyColumn`, at most `pageRows` of them), the first one with
// `after` bound; a page that comes full asks for the next one after its last key. Nullptr
// when the engine cannot (no PostgreSQL connection of its own, a transaction open on the
// engine's connection, whose rows another connection would not see, or a key that is not a
// whole number or a text): the caller reads its pages itself.
std::unique_ptr<PagesAhead> ReadPagesAhead(const QString& sql, const QVariant& after, const QString& keyColumn,
                                           int pageRows);
// The same from the start: the first page is `first`'s (one statement without parameters,
// ordered and limited as `sql`'s pages), read ahead too, and `sql`'s pages follow its last
// key; the caller takes it with First. Only where the table `t` is known to hold more than
// one page of rows (the engine's estimate), so that a small selection opens no second
// connection; else nullptr, as for ReadPagesAhead.
std::unique_ptr<PagesAhead> ReadAllPagesAhead(int t, const QString& first, const QString& sql, const QString& keyColumn,
                                              int pageRows);

// PostgreSQL: the condition "the row is one of table's rows whose `exprs` equal one of the
// `rows`" (each a value per expression, bound as one array per column of its pgType), for a
// statement on `table` itself (a DELETE, a SELECT): each key is looked up by the table's index
// one key at a time and the rows found are named by their row ids. A condition on the arrays
// themselves is planned as a scan of the whole table whenever the table's statistics are older
// than its rows (an import filling a table it emptied), every page reading the table again.
// Blank on another engine (AnyOf / AnyRowOf there).
QString RowsOfKeysLookedUp(const QString& table, const QStringList& exprs, const std::vector<QVariantList>& rows,
                           const QStringList& pgTypes, QVariantList& params);

}  // namespace ZolDBRK_MSDE
