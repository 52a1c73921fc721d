#pragma once
// What the parts of the record engine share (ZolDBRK_MSDE_*.cpp): its one state, the
// prepared statements, the walks' tie-break and shapes, and the helpers each part offers
// the others. Not for callers: they use ZolDBRK_MSDE.h.
#include "ZolDBRK_MSDE.h"
#include "zolSqlStatement.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

struct zolRowSetAccess {
    static auto& rows(zolRowSet& r) { return r.rows_; }
    static auto& columns(zolRowSet& r) { return r.columns_; }
    static int& pos(zolRowSet& r) { return r.pos_; }
    static bool& open(zolRowSet& r) { return r.open_; }
    static QString& table(zolRowSet& r) { return r.table_; }
};
using RSA = zolRowSetAccess;

namespace ZolDBRK_MSDE::detail {

using Columns_t = std::shared_ptr<const std::vector<zolColumnInfo>>;

struct Prepared {
    std::unique_ptr<zolSqlStatement> query;
    bool layoutKnown = false;
    Columns_t columns;
    int idColumn = -1;
    std::vector<int> map;  // result column -> rowset column (-1: identity, -2: walk id, -3: row stamp)
};

// The last column of a walk's order, after the key's own: it makes the order total, and no
// update of the row changes it. SQLite: the rowid. PostgreSQL: the engine's own walk id
// (ctid moves with every update; a unique key would lead the planner away from the key's
// own index). SQL Server: none (the walk compares the key alone).
struct Tie {
    QStringList columns;
    bool byRowId = false;   // the row identity the rows carry
    bool byWalkId = false;  // the engine's walk id
};
using Tie_t = std::shared_ptr<const Tie>;

// The shape of a walk's statement on a key: the first `m` key columns compared as one
// row value with `op` against the bound position (m = 0: no comparison, from the
// walk's start); `withTie`: the position is a row's own (all key columns, then the
// tie-break). `filter`: a further condition with its own placeholders; `limit` rows.
// `pinned`: the first key columns that every row the filter lets through holds at the
// position's own values; they are bound as equalities and the row value compares the
// columns after them (less than m), so the index serves the walk within those values.
struct WalkShape {
    int m = 0;
    bool withTie = false;
    QString op = QStringLiteral(">");
    QString filter;
    int limit = 1;
    int pinned = 0;
    QString select;  // the columns read (empty: every column)
    // The same statement text on the same key (the select list follows from the columns asked for).
    bool sameText(const WalkShape& o) const {
        return m == o.m && withTie == o.withTie && pinned == o.pinned && limit == o.limit && op == o.op && filter == o.filter;
    }
};

// A statement text its caller keeps with the prepared statement that runs it, valid
// while the prepared statements are not dropped (`generation`: when it was prepared, 0:
// the text is to be built again).
struct KeptStatement {
    QString sql;
    Prepared* prepared = nullptr;
    quint64 generation = 0;
};

struct State {
    SqlDialect dialect;
    std::vector<TableDef> defs;
    std::vector<zolRowSet> rs;
    std::vector<bool> ownerPrefix;
    zolTableCallbacks* registry = nullptr;
    std::function<int()> endProgram;
    std::function<void(const QString&)> noticeLog;
    QString sqlitePath;
    QString serverDbName;  // the database's name as the server spells it
    QHash<QString, Columns_t> columns;
    QHash<QString, Tie_t> ties;
    // The same, by the name as a read asks for it (no owner stripped, no case folded),
    // while the prepared statements stand (`byNameGeneration`).
    quint64 byNameGeneration = 0;
    QHash<QString, Columns_t> columnsByName;
    QHash<QString, Tie_t> tiesByName;
    std::unordered_map<QString, std::unique_ptr<Prepared>> prepared;
    std::unique_ptr<Prepared> uncached;  // the last statement run without caching
    quint64 generation = 1;  // raised whenever the prepared statements are dropped
    // Per table number: the statements of its reads, found without building their text.
    struct SlotStatement {
        int kind = 0;
        int count = 0;
        std::array<qint16, 10> ordinals{};
        QString table;
        KeptStatement statement;
    };
    std::vector<std::vector<SlotStatement>> slotStatements;
    // The page reads' statements by their shape, found without building their text: the
    // table, the key's columns, the direction, the walk's shape and the columns asked for.
    struct PageStatement {
        QString table;
        int count = 0;
        std::array<qint16, 10> ordinals{};
        bool backward = false;
        WalkShape shape;
        QList<int> columns;  // as the caller asked for them
        QList<int> read;     // the columns the statement reads, in its order (empty: every column)
        std::shared_ptr<const zolRowLayout> layout;  // how its rows hold their columns; they share it
        KeptStatement statement;
    };
    std::vector<PageStatement> pageStatements;
    // Per slot: the columns and tie-break of the table its last page read was on, for the
    // prepared statements' generation (a page read asks for them at every call).
    struct PageTable {
        QString table;
        quint64 generation = 0;
        Columns_t columns;
        Tie_t tie;
    };
    std::vector<PageTable> pageTables;
    std::vector<QString> validNames;  // per slot: the table name last found to be an identifier
    int keyDefinedFor = -1;
    std::vector<int> pageKeyFields;  // the last page read's key (kept for its block)
    int keyTable = -1;
    // Per key segment (1..9): the form in which an insert stores the segment's text where
    // it differs from the value (a lone quote blanked); invalid: none. A keyed read finds a
    // row in either form: an update keeps the apostrophe an insert turned into a blank.
    std::array<QVariant, 10> keyInserted{};
    bool keyPrepared = false;
    int txDepth = 0;
    // PostgreSQL: the savepoint whose release is held back for the next savepoint statement.
    QString heldRelease;
    // PostgreSQL: the rows inserted since the outermost transaction began.
    quint64 rowsInserted = 0;
    // The first refusal of this site since it was cleared (SiteRefusal).
    QString siteRefusal;
    // A statement sent whose result is not yet taken off the connection (settleSent).
    zolSqlStatement* sent = nullptr;
    // SQLite: consecutive reads share one read transaction (taking the file's shared lock
    // once, not per statement). It ends before any write, at the next turn of the event
    // loop, and after a fifth of a second at the latest, so other programs can write.
    bool readTxn = false;
    QElapsedTimer readSince;
    // What ends it: the event loop's next turn (unless a yield keeps it over that turn),
    // the loop about to wait, and a timer of a fifth of a second for a kept transaction.
    QPointer<QAbstractEventDispatcher> readIdleFrom;
    QPointer<QTimer> readEndTimer;
    bool keepReadOverTurn = false;  // the next turn that does not wait keeps it
    std::unique_ptr<QSqlQuery> readBegin, readCommit;  // its statements, prepared once
    // What a walk may take from rows already read: valid only while the same read
    // transaction holds the file still and this connection has written nothing since.
    quint64 txnSerial = 1;
    quint64 dataVersion = 1;
    struct Ahead {
        int kind = 0, count = 0;
        std::array<qint16, 10> ordinals{};
        quint64 txnSerial = 0, dataVersion = 0;
        QString table;
        QVariantList fromTie;             // the tie-break of the row the buffered rows follow
        Tie tie;
        std::vector<zolRowSet::Row> rows; // in walk order
        size_t next = 0;
        bool exhausted = false;           // the walk's statement returned every row left
    };
    std::vector<Ahead> ahead;
    // The refusal (the server's words) of the first value bound for run()'s statement that
    // its column cannot hold; run() then fails the statement as the server would, unrun.
    QString refused;
    // Every table's indexes as the catalogue lists them (both names in lower case), read
    // once and kept until the schema changes.
    std::optional<QHash<QString, QSet<QString>>> indexCatalogue;
};

// Asked for hundreds of times a page: inlined where it is asked.
[[gnu::always_inline]] inline State& S() {
    static State s;
    return s;
}

struct Failure {
    QString number;
    QString description;
    QString source;
    QSqlError::ErrorType type = QSqlError::NoError;
    bool duplicate = false;
};

// The reads' statements of slot t, kept by (kind, key ordinals): the statement text is
// built and prepared once per table, read and key, and reused.
enum StatementKind {
    kByKey = 1, kNext = 16, kPrevious = 17, kFirst = 18, kLast = 19, kFirstNatural = 20, kLastNatural = 21,
    kNextAhead = 22, kPreviousAhead = 23, kStrictOffset = 100, kNullWalk = 1000,
    kByKeyEitherForm = 10000  // + the mask of the segments an equal read finds in either form
};
constexpr int kAheadRows = 32;

// ---- Connection (ZolDBRK_MSDE_Connection.cpp) ----------------------------------------
// The password replaced by asterisks.
QString scrub(QString text);
Failure failureOf(const QSqlError& e);
// The failure of a write refused before it ran, a value its column cannot hold: as SQLite
// reports the column's CHECK of that refusal, so in the server's words.
Failure refusedFailure(const QString& refusal);
// The connection's trace is cut back to its last kTraceKeepBytes (whole lines) once it holds
// kTraceCutAtBytes, as the exchange log is.
inline constexpr qint64 kTraceCutAtBytes = 200000;
inline constexpr qint64 kTraceKeepBytes = 8000;
// A line of the connection's trace (52.txt in the program folder).
void trace(const QString& line);
QSqlDatabase db();
// The statement sent and not yet collected, collected: a connection runs one statement at a
// time, so every other use of it waits for that one first. Its result stays for its sender.
void settleSent();
void dropPrepared();
void endImplicitRead();
void beginRead();
bool isRead(const QString& sql);
// Runs a (cached) prepared statement. The statement text is final: rendered and with
// placeholders. On failure `f` says why and the result is nullptr.
// `converted`: the values are already as toDb gives them for their columns.
// `bind`, when given, binds the values instead of `params`. `send`: the statement is sent
// (zolSqlStatement::send), its result collected by its sender or by settleSent.
Prepared* run(const QString& sql, const QVariantList& params, Failure& f, bool cache = true,
              const QString& table = QString(), bool converted = false,
              const std::function<void(zolSqlStatement&)>& bind = {}, bool send = false);
// Runs a statement without preparing it (schema statements, catalog queries).
bool runDirect(const QString& sql, Failure& f, int* affected = nullptr);
// A savepoint statement inside the engine's transaction: begun, released or rolled back to,
// by name (an identifier). False with `f` when the database refused it.
enum class SavepointStep { Begin, Release, Rollback };
bool runSavepointStep(SavepointStep step, const QString& name, Failure& f);
[[noreturn]] void raise(const Failure& f);
bool ensureConnection();
// Ends the program because it cannot have its database as it must be, with the status the
// program's own ending gives (setEndProgram), else 1.
[[noreturn]] void endWithoutDatabase();

// ---- Tables (ZolDBRK_MSDE_Tables.cpp) --------------------------------------------------
void schemaChanged();
QString tableName(int t);
bool validSlot(int t);
QString stripOwnerName(const QString& name);
State& byNameLookups();
Columns_t columnsOf(const QString& table);
// PostgreSQL: the statement columnsOf reads a table's columns by (one parameter, the table's
// name): what information_schema.columns gives, read from the catalogue.
QString pgColumnsQuery();
QVariant toDb(const QVariant& v, const zolColumnInfo* c);
// A stored date text of the usual forms as a local date and time; invalid for any other text.
QDateTime storedDateTime(QStringView s);
// A date text by the text forms tried one by one, then the exchange forms; the text itself
// when none reads it. The rule every stored text follows; storedDateTime is its fast road.
QVariant dateByTextForms(const QString& s);
QVariant fromDb(const QVariant& v, const zolColumnInfo& c);
// The refusal of `v`, as toDb gives it for column c, when c cannot hold it (its limit);
// a null text when it fits. Only for values written to c, never for compared ones.
QString refusalOf(const QVariant& v, const zolColumnInfo* c);
// Binds a value written to column c (nullptr: a value the catalog names no column for,
// never checked); a value c cannot hold is noted in State::refused.
void bindForColumn(zolSqlStatement& q, int i, const zolInsertValue& v, const zolColumnInfo* c);
void bindForColumn(zolSqlStatement& q, int i, const QVariant& v, const zolColumnInfo* c, zolInsertValue& scratch);
bool sqliteAlterColumn(const QString& table, const QString& definition, Failure& f);
// `name`, when given, takes the table's name (a caller that needs it does not make it twice).
bool checkTable(int t, QString* name = nullptr);

// ---- Keys (ZolDBRK_MSDE_Operations.cpp) ------------------------------------------------
bool callSetKey(int t, int key);
void clearKey(int t, int count);
bool pageKey(int t, int key);
QStringList keyColumns(int t, int n, bool* ok);
bool keyFits(int n, int width);
bool keyValid(int t, int n);
const zolColumnInfo* columnAt(int t, int ordinal);
bool isItemId(const QString& column);
QString keyColumnExpr(const QString& column);
QVariant keyParamFor(const zolColumnInfo* c, const QVariant& value);
QVariant keyParamOf(int t, int ordinal, const QVariant& value);
QVariant keyParam(int t, int seg);
// Segment seg's value in the form an insert stores it, bound for comparison; invalid when
// that form is the value itself.
QVariant keyInsertedParam(int t, int seg);
bool sameKeyValue(const QVariant& a, const QVariant& b, bool itemId = false);

// ---- Reads (ZolDBRK_MSDE_Reads.cpp) ----------------------------------------------------
void learnLayout(Prepared& p, const QString& table);
QVariant cellValue(zolSqlStatement& q, int i, const zolColumnInfo& c, bool pad = true);
std::vector<zolRowSet::Row>& openRowSet(int t, Prepared& p, const QString& table);
int fill(int t, Prepared& p, const QString& table, bool all, bool replaceWhenNone = false);
void noCurrentRow(int t);
QString withRowIdentity(const QString& rendered, QString& table);
QString walkIdStatement(const QString& table);
bool pgEnsureWalkId(const QString& table);
Tie_t tieOf(const QString& table);
QVariant tieValue(const Tie& tie, const QVariant& rowId, const QVariant& walkId);
QVariantList tieValues(const Tie& tie, const QVariant& rowId, const QVariant& walkId);
QVariantList tieValues(const Tie& tie, const zolRowSet::Row& row);
QString tieOrder(const Tie& tie, bool desc);
// A read's row into t's row set: True when found; nothing found leaves the row set as it was.
bool settle(int t, Prepared* p, const QString& table);
// ", <stamp> AS zol_rowstamp" where the engine stamps its rows, else empty.
QString stampColumn();
// `select`: the columns named (empty: every column); the row identity follows them, and
// for whole rows (which may become the current row) the row's stamp.
QString selectRows(int t, const QString& tail, int top = 1, const QString& select = {});
bool canReadAhead();
Prepared* runKept(KeptStatement& k, const QVariantList& params, Failure& f, const QString& table);
bool sameKeyOrdinals(const std::array<qint16, 10>& ordinals, int count);
std::array<qint16, 10> keyOrdinals(int count);
Prepared* runSlot(int t, int kind, int count, const std::function<QString()>& build, const QVariantList& params,
                  Failure& f, QString* sqlOut = nullptr);

// ---- Walks (ZolDBRK_MSDE_Walks.cpp) ----------------------------------------------------
// The values of a walk's statement in the order of its placeholders: the pinned values,
// the position's compared values (the key's, then the tie-break's), then the caller's
// condition's.
QVariantList walkValues(int t, int n, const Tie& tie, const WalkShape& w, const QVariantList& position,
                        const QVariantList& filter);
// The one statement of every walk on t's key (the n columns of giKeyField): Get Next's
// and Get Previous's row, the rows read ahead, and a lookup's page.
QString walkStatement(int t, int n, const Tie& tie, bool next, const WalkShape& w);
bool isNullKey(const QVariant& v);
// What a record holds for a NULL it loaded (a blank text, a zero).
bool loadedFromNull(const QVariant& v);
// True when a walk from `position` needs nullWalk's statement instead of walkStatement's.
bool walkMeetsNulls(int t, int n, bool next, const QVariantList& position);
// The walk's statement where NULLs take part, its values into `values` (the text only
// when `text` is given).
void nullWalk(int t, int n, const Tie& tie, bool next, const QVariantList& position, int limit, QVariantList& values,
              QString* text);

// ---- Writes and logs (ZolDBRK_MSDE_Writes.cpp, _RowWrites, _Batches) -------------------
QString programName();
QString programTitle();
// A file of the data folder.
QString dataFile(const QString& name);
// Appends the lines (CR LF each) to a log file whole or not at all; what the file refuses
// goes to standard error with the system's reason, and False comes back.
bool appendLines(const QString& path, const QStringList& lines);
QString nowText();
bool isSchemaStatement(const QString& s);
// Counts rows a PostgreSQL transaction inserted; its statements plan again as the count grows.
void rowsAdded(quint64 rows);
// The error of a positioned write whose row is no longer the one read.
inline constexpr int kCannotLocate = -2147217864;

}  // namespace ZolDBRK_MSDE::detail
