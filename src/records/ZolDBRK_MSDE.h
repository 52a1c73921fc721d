#pragma once
// The record engine: the one database connection, the table descriptors, one current
// row set per table number, and the numbered record operations that the rest of the
// system reads and writes the database with. Every statement is built with bound
// parameters; identifiers come only from table descriptors. The engine reaches the
// table modules through the registry installed with setRegistry().
#include "SqlDialect.h"
#include "zolRowValues.h"
#include "zolSqlStatement.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>
#include <functional>
#include <memory>
#include <vector>

// The id (sales code) of the logged-in user; zolFwr's start-up sets it, zolPell leaves
// it empty. The engine writes it into every SQLERR.log and DeleteRecall.txt entry.
extern QString gsUserID;

// The descriptor of one table number.
struct TableDef {
    QString BaseName;      // legacy file name ("STATION")
    QString FilePath;      // legacy data file; nothing reads it
    QString TableName;     // the SQL table name every statement uses
    QString DisplayName;
    qint16 IsOpen = 0;     // result of the last OpenTable (-1 / 0)
    qint16 Reserved = 0;
    qint16 KeySegments = 0;
    qint16 Status = 0;     // status of the last record operation; only ever 0
    QString ErrorText;
    QString CreateSQL;     // "Create Table ...;" in SQL Server's form
    QString IndexSQL;      // "Create ... Index ...;" statements, one after the other
    qint32 Spare = 0;
};

enum DBOperationCode : qint16 {
    opOpen = 0, opClose = 1, opInsert = 2, opUpdate = 3, opDelete = 4,
    opGetEqual = 5, opGetNext = 6, opGetPrevious = 7, opGetGreater = 8, opGetGreaterOrEqual = 9,
    opGetLess = 10, opGetLessOrEqual = 11, opGetFirst = 12, opGetLast = 13,
    opBeginTrans = 19, opEndTrans = 20, opAbortTrans = 21,
    opStepNext = 24, opStepFirst = 33, opStepLast = 34, opStepPrevious = 35, opBySQL = 36,
};

// What the engine knows of one column of a table (from the database's catalog).
struct zolColumnInfo {
    enum class Kind { Char, Text, Integer, Real, Decimal, Date, Bit, Blob, Other };
    QString name;
    Kind kind = Kind::Other;
    int width = 0;   // CHAR(n): n
    int scale = -1;  // DECIMAL(p,s) / MONEY: s
    bool dateOnly = false;  // DATE (not DATETIME): a value keeps no time of day
    bool nullable = true;   // the column may hold NULL (no NOT NULL)
    // PostgreSQL: the name of the column's type without its width or scale ("int2", "bpchar",
    // "numeric", "float4"); blank on the other engines.
    QString serverType;
    // What the column holds, where the engine would store any value (SQLite) and the record
    // engine refuses what the servers refuse; no limit where the server refuses by itself.
    SqlDialect::ValueLimit limit;
};

// A table's current position: the rows of the last read (one row) or of OpenBySQL (all
// rows of the statement), each with its row identity, and the current row among them.
class zolRowSet {
public:
    bool isOpen() const { return open_; }
    int RecordCount() const { return static_cast<int>(rows_.size()); }
    bool eof() const { return pos_ >= RecordCount(); }
    bool bof() const { return pos_ < 0 || rows_.empty(); }
    void MoveNext() { if (pos_ < RecordCount()) ++pos_; }
    void MovePrevious() { if (pos_ >= 0) --pos_; }
    void MoveFirst() { pos_ = 0; }
    void MoveLast() { pos_ = RecordCount() - 1; }
    // True when the position is on a row that has not been deleted.
    bool hasCurrentRow() const { return pos_ >= 0 && pos_ < RecordCount() && !rows_[pos_].deleted; }
    int FieldCount() const { return columns_ ? static_cast<int>(columns_->size()) : 0; }
    QString FieldName(int ordinal) const;
    // The ordinal of a column (without regard to case), -1 when there is none.
    int FieldIndex(const QString& name) const;
    // The column's value in the current row (pending changes included); an invalid
    // QVariant when there is no current row or no such column. NULL stays NULL.
    QVariant Value(int ordinal) const;
    QVariant Value(const QString& name) const { return Value(FieldIndex(name)); }
    // Sets a column of the current row; saved by the next Update. False without a row.
    bool setValue(int ordinal, const QVariant& v);

    // One fetched row (the engine's business; public for its helpers only).
    struct Row {
        QVector<QVariant> values;
        QVariant rowId;
        QVariant stamp;                 // PostgreSQL: the row version read with the identity
        QVariant walkId;                // PostgreSQL, tables without a unique key: the walk's tie-break
        QVector<QVariant> original;     // values as read, when changed
        std::vector<int> changed;       // ordinals set since the read
        bool deleted = false;
    };

private:
    friend struct zolRowSetAccess;
    bool open_ = false;
    QString table_;                     // the SQL name the rows came from ("" for a join)
    std::shared_ptr<const std::vector<zolColumnInfo>> columns_;
    std::vector<Row> rows_;
    int pos_ = -1;
};

// The callbacks by which the engine reaches the table module of a number (the table
// registry). A number that no module serves does nothing; InsertValues gives "".
// One value of an insert as the record holds it: a text, a whole number or a real (no
// QVariant built for the common kinds), else the QVariant a module's boundValue gives.
struct zolInsertValue {
    enum class Kind { Variant, Text, Whole, Real };
    Kind kind = Kind::Variant;
    QString text;
    qint64 whole = 0;
    double real = 0;
    QVariant variant;
};

class zolTableCallbacks {
public:
    virtual ~zolTableCallbacks() = default;
    virtual void LoadRecord(int t) = 0;
    virtual void StoreRecord(int t) = 0;
    // Must call ZolDBRK_MSDE::DefineKey for a key the module knows; defines nothing otherwise.
    virtual void SetKey(int t, int key) = 0;
    // The column ordinals of key `key` as SetKey defines it, without the record's values.
    // False when the module does not know the key, or defines keys by SetKey alone.
    virtual bool KeyFields(int, int, std::vector<int>&) { return false; }
    // The value list of an INSERT of the module record as literal text (for the log of
    // deleted rows); building it never changes the record.
    virtual QString InsertValues(int t) = 0;
    // The columns and bound values of an INSERT of the module record. False: no module.
    virtual bool InsertRow(int t, QStringList& columns, QVariantList& values) = 0;
    // The same insert value by value without building the list: the columns first (False:
    // no module), then each column's value handed to `each` in the columns' order.
    virtual bool InsertColumns(int, QStringList&) { return false; }
    virtual void InsertFields(int, const std::function<void(int column, const zolInsertValue& v)>&) {}
};

namespace ZolDBRK_MSDE {

// ---- State ---------------------------------------------------------------------------
extern QString gsServer, gsDBName, gsUserName, gsPassword;
extern QString gsDBDataPath;       // the data folder the registry saw at start-up
extern QString gsDBMessage;        // "Duplicate Key" after a refused duplicate insert
extern qint16 giTableCount;        // table slots of the running program (43 / 24)
extern bool gbDBConnected;
extern bool gbDBForceSetKey;       // zolFwr: raw keyed reads use the whole key
extern bool gbFwrProgram;          // zolFwr's insert rules (failures into gsDBMessage)
extern std::array<qint16, 10> giKeyField;   // 1..9: column ordinal of each key segment
extern std::array<QVariant, 10> gvKeyValue; // 1..9: value of each key segment

std::vector<TableDef>& gTableDefs();
// A CHAR text without its trailing blanks, as the engine stores it on SQLite: copied only
// when it has any; a blank text becomes an empty one, a Null stays a Null.
QString WithoutTrailingBlanks(QString text);
zolRowSet& goTableRS(int t);
// The one data connection (QtSql connection name "ZolDBRK_MSDE"). Statements run on it
// directly are neither rendered nor logged: prefer Execute / ExecuteSQL / OpenBySQL. On
// SQLite the engine's reads share a short read transaction; handing out the connection
// ends it first.
QSqlDatabase goConnection();
// SQLite: the reads' shared transaction is kept over the next turn of the event loop that
// does not wait (a yield between reads that go on at once). It still ends when the loop
// is about to wait, at the turn after, and after a fifth of a second.
void KeepReadOverNextYield();
const SqlDialect& dialect();
// The registry the engine calls back into; nullptr: none (the callbacks do nothing).
void setRegistry(zolTableCallbacks* registry);
// Closes the connection and clears every state of the engine (tests, data-path change).
void reset();
// What the program does before it ends because it cannot have its database (no server
// named, the database not found); returns the exit status it ends with. None set: 1.
// Where the engine says what it did to the schema on its own (an index it made): the
// program's log. Without one it says nothing.
void setNoticeLog(std::function<void(const QString&)> log);
void setEndProgram(std::function<int()> end);

// ---- Connection ----------------------------------------------------------------------
// Sizes gTableDefs and goTableRS afresh, connects, finds the database; a missing
// database shows "Database not found." and ends the program. False after the
// "Database Error" box.
bool OpenDatabase(const QString& unused = {});
bool ConnectServer();
bool FindDatabase();
[[noreturn]] void CreateDatabase();
// Opens the data connection (name "" = gsDBName, and the caller's text receives it).
void OpenConnection(QString& name);
QString RunDataConfiguration();

// ---- Tables --------------------------------------------------------------------------
bool OpenTable(int t);
bool ReopenTable(int t);
void CloseTable(int t);
// Runs CreateSQL and the IndexSQL statements in one transaction; always False. Throws
// zolRuntimeError on the first failing statement, nothing of the table left behind.
bool CreateTableAndIndexes(int t);
// An existing table: makes each index of IndexSQL that the catalogue does not list (one
// over a column the table lacks is left: a table of another layout), each said on the
// notice log. One that cannot be made goes to SQLERR.log; a unique one (rows repeat its
// key: they are named in the box) ends the program as a database it cannot have does.
// False when an index could not be made or the catalogue could not be read.
// `leave`: names of indexes (as declared) the caller makes by a rule of its own.
bool MakeMissingIndexes(int t, const QStringList& leave = {});
// SQLite, an existing table: makes the triggers that keep its CHAR key values (the CHAR
// columns its IndexSQL holds) without trailing blanks (SqlDialect::trimTriggers) where they are missing or were made for other columns,
// trimming what rows already hold. True when they stand (always on the servers).
bool KeepTextsTrimmed(int t);
// Exact name match apart from case. `looked` (when given) is False when the catalog
// could not be read; the result is then False too and the failure is logged.
bool TableExists(const QString& name, bool* looked = nullptr);
// "|" before each user table whose name starts with the prefix (apart from case).
// Throws zolRuntimeError when the catalog cannot be read.
QString ListTables(const QString& prefix);
// "SELECT COUNT(*) FROM " + from; a blank `from` is the table's name and is handed back.
// Throws zolRuntimeError on an SQL error.
qint32 CountRows(int t, QString& from, const QVariantList& params = {});
qint32 CountRows(int t);
qint16 FieldCount(int t);
bool AddColumn(int t, const QString& column, const QString& type);
bool RenameColumn(const QString& table, const QString& oldName, const QString& newName);
// Empties the table; False after the "Unable To Purge Table" box.
bool TruncateTable(int t, bool showError = true);
// The column catalog of a table (cached until the next schema change).
const std::vector<zolColumnInfo>& Columns(const QString& table);
// A value as the database gave it, as the engine reads it for a column of this kind
// (CHAR padded to its width, a date as a QDateTime, a BIT as a bool, NULL as invalid).
QVariant ColumnValue(const QVariant& v, const zolColumnInfo& c);

// ---- Record operations ---------------------------------------------------------------
QString OperationName(int op);
// A numbered operation on table t. `sql` (when given) is the keyed read's or BySQL's
// statement: empty on entry, it receives the statement built; `params` are its values.
bool DBOperation(int t, int op, int key, bool raw = false, int post = 0, QString* sql = nullptr,
                 const QVariantList& params = {});
// The key of the next reads of t: `count` segments of (column ordinal, value). Text
// values pass EscapeQuotes' rule as bound values (segments 1-3 keep a quote, 4-9 turn
// it into a blank).
void DefineKey(int t, int count, const std::vector<std::pair<int, QVariant>>& segments);
// As DefineKey, the values taken as they are: each text as an update stores it (the
// table-module frame makes them so). `inserted`, per segment, is the text in the form an
// insert stores it where that differs (a lone quote blanked; invalid: none): a keyed read
// finds a row that holds either form, and a range read takes the form that sorts first
// (">=", "<") or last (">", "<=") of the two, so one row is never found as two.
void DefineKeyPrepared(int t, int count, const std::vector<std::pair<int, QVariant>>& segments,
                       const std::vector<QVariant>& inserted = {});
// The text of a value as a quoted SQL literal would store it: text cut at a NUL (all
// NULs: blanks of the same length); a pair of quotes stands for one quote; a lone quote
// stays (doubling) or becomes a blank. Never used to build a statement.
QString EscapeQuotes(const QVariant& value, bool doubling);
QString EscapeQuotes(const QString& value, bool doubling);
// While one lives (an import storing what a package carried), quotes are data: EscapeQuotes
// gives every text with its quotes as they stand, a lone quote and a pair alike (its NUL
// rule still holds). An insert then stores a text as an update does, so a package imported
// twice gives the same rows, and a key keeps its code as the row it names holds it.
class QuotesAsData {
public:
    QuotesAsData();
    ~QuotesAsData();
    QuotesAsData(const QuotesAsData&) = delete;
    QuotesAsData& operator=(const QuotesAsData&) = delete;
    // True while one lives (and no QuotesByRule).
    static bool InForce();
};
// While one lives, EscapeQuotes follows its rules even under QuotesAsData: the form an
// insert outside an import stores, which a keyed read still finds a row in.
class QuotesByRule {
public:
    QuotesByRule();
    ~QuotesByRule();
    QuotesByRule(const QuotesByRule&) = delete;
    QuotesByRule& operator=(const QuotesByRule&) = delete;
};
QVariant GetFieldValue(int t, int ordinal);
QVariant GetFieldValue(int t, const QString& name);
QString GetFieldName(int t, int ordinal);
QString GetFieldName(int t, const QString& name);
void SetFieldIfChanged(int t, int ordinal, const QVariant& value);
void SetFieldIfChanged(int t, const QString& name, const QVariant& value);
bool PostRead(int t, int post);

// ---- Reads ---------------------------------------------------------------------------
// A read that finds a row makes it t's current row. One that finds nothing (no such key,
// the end of a walk, a statement without rows) returns False and leaves t's current row
// and the module record as they were: a look for another key between the read of a row
// and its update never costs the update its row. ReadByKey and ReadPage, which report
// their own SQL errors, leave no current row after one; the other reads raise theirs.
bool ReadByKey(int t, const QString& op, QString& sql, const QVariantList& params = {});
bool ReadByField(int t, const QString& op, int ordinal);
bool ReadNext(int t, int key);
bool ReadPrevious(int t, int key);
bool ReadFirst(int t, int key);
bool ReadLast(int t, int key);
bool ReadBySQL(int t, const QString& sql, const QVariantList& params = {});
// Opens the caller's statement as table t's row set, on its first row. False when no
// row came back (the row set stays as it was) or on an error (logged and boxed).
bool OpenBySQL(const QString& sql, int t, bool noPosition = false, const QVariantList& params = {});
// One row of a page: its values by column ordinal (as LoadRecord sees them), with its
// position (`values.position()`), the key values followed by the tie-break, from which a
// page continues.
struct zolPageRow {
    zolRowValues values;
};
// Where a page starts: nothing (the walk's first row); the first values of the key,
// compared with `op` (">", ">=", "<", "<="); or a row's position (`isPosition`), passed
// strictly in the walk's direction.
struct zolPageFrom {
    QVariantList values;
    QString op;
    bool isPosition = false;
};
// A page of a keyset walk: Get Next's statement (Get Previous's when `backward`) on t's
// key `key`, the row identity as the last tie-break, with a row limit and the caller's
// condition: up to `limit` rows in walk order. `filter` is the caller's own fixed text
// (column names from descriptors, never input), its values bound from `filterParams`.
// Prepared once per text and reused; the table's current row is the last row read
// (none read: it stays as it was). False after an SQL error (logged and boxed) or a key t does not have; `rows` empty.
// `pinned`: the key's first values that `filter` holds every row at (a vendor under a
// vendor filter on a key led by the vendor); a walk from a position that starts with
// them compares only the key's columns after them, which the key's index serves.
// `columns`: the ordinals of the columns the caller needs (empty: every column); the
// key's columns are read with them. The rows then hold the values of those columns only
// (the others read as invalid) and the table is left without a current row: a whole row
// is read again by its own read when it is needed.
bool ReadPage(int t, int key, bool backward, const zolPageFrom& from, const QString& filter,
              const QVariantList& filterParams, int limit, std::vector<zolPageRow>& rows,
              const QVariantList& pinned = {}, const QList<int>& columns = {});
// Runs a SELECT (SQL Server's form, rendered for the engine; prepared once and reused)
// and hands `each` every row in turn, the statement positioned on it, until `each` says
// False. No other statement may run on the connection inside `each`. False after an
// error (logged and boxed); the rows handed over until then stay handed over.
bool ReadRows(const QString& sql, const QVariantList& params, const std::function<bool(const zolSqlStatement&)>& each);
// As ReadRows, but a server hands the rows over `pageRows` at a time (a cursor of the one
// statement, in the caller's transaction or, outside one, in a read-only transaction of its
// own that refuses a write made while the rows are handed over), so that a selection of
// any size is never held whole and is sorted once; SQLite steps through the one statement
// as ReadRows does. The rows, their order and what `each` may do are ReadRows's.
bool ReadRowsInPages(const QString& sql, const QVariantList& params, int pageRows,
                     const std::function<bool(const zolSqlStatement&)>& each);

// ---- Writes and statements -------------------------------------------------------------
bool InsertRecord(int t);
// False: InsertRecord takes the insert's values as a list (the path every module had
// before inserts bound their values one by one); the two store the same rows.
void SetInsertByField(bool on);
// Saves / deletes the current row of t. False when there is no current row; throws
// zolRuntimeError on an SQL error or when the row is gone.
bool UpdateCurrentRow(int t);
bool DeleteCurrentRow(int t);

enum class ExecMode {
    Data,     // any error is logged, boxed, and reported through `ok`
    Upgrade,  // a refused statement (a step already applied) is ignored: 0, ok stays true
};
inline constexpr qint32 kExecuteFailed = -2;
// Runs a statement (SQL Server's form, rendered for the engine) with bound values and
// returns the rows affected (-1 for a schema statement); kExecuteFailed after an error.
qint32 ExecuteSQL(const QString& sql, const QVariantList& params = {}, ExecMode mode = ExecMode::Data,
                  bool* ok = nullptr);
// As ExecuteSQL in Data mode, but raises the error to the caller instead of logging it.
qint32 Execute(const QString& sql, const QVariantList& params = {});
void LogDeletedRecord(int t, const QString& unused = {});
// Appends the two-line entry to SQLERR.log (the statement with its placeholders, never
// the values) and shows the SQL error box. A log that cannot be written is skipped.
void LogSqlError(const QString& number, const QString& description, const QString& source, const QString& sql);

// ---- Transactions ----------------------------------------------------------------------
bool BeginTrans();
bool EndTrans();
bool AbortTrans();
bool InTransaction();
// A transaction that will write what it reads: on SQLite it takes the database's write
// lock at once (waiting, up to the busy time-out, for another station's write transaction
// to end), so what it reads is what was last committed and stays so until it ends; on a
// server it begins as BeginTrans and LockRows holds the rows it reads. Nested: as
// BeginTrans.
bool BeginWriteTrans();
// Inside a transaction: holds the rows of table t that `where` (the caller's fixed text,
// column names from descriptors, values bound from `params`) selects until the
// transaction ends. Another station's transaction that has changed them is waited for
// first, so the reads that follow see what it committed; one that would change them
// waits for this one. SQLite: the write transaction already holds the database. False
// after an error (logged and boxed) or outside a transaction.
bool LockRows(int t, const QString& where, const QVariantList& params);
// Named savepoints inside (or, on SQLite, starting) a transaction; the name must be an
// identifier. False on an error.
bool SavepointBegin(const QString& name);
bool SavepointRelease(const QString& name);
bool SavepointRollback(const QString& name);

// ---- Refusals of this site ---------------------------------------------------------------
// A statement refused for a reason of this site, not of what it wrote: the disk or the
// database full, the database gone, read-only or damaged, the connection lost, a lock not
// had in time, the server short of memory or shutting down. What was refused may be written
// again once the site is mended. SiteRefusal gives the first such refusal's text since
// ClearSiteRefusal (blank: none).
QString SiteRefusal();
void ClearSiteRefusal();

}  // namespace ZolDBRK_MSDE
