#include "ZolDBRK_MSDE.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "common/rk_Secret.h"
#include "common/zolError.h"
#include "station/clsDataPath.h"
#include "zolBatch.h"
#include "zolPgStatement.h"
#include "zolSqlStatement.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QtNumeric>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <unordered_map>

QString gsUserID;

// ---- zolRowSet ---------------------------------------------------------------------------

QString zolRowSet::FieldName(int ordinal) const {
    if (!columns_ || ordinal < 0 || ordinal >= FieldCount()) return {};
    return (*columns_)[ordinal].name;
}

int zolRowSet::FieldIndex(const QString& name) const {
    if (!columns_) return -1;
    for (int i = 0; i < FieldCount(); ++i)
        if ((*columns_)[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant zolRowSet::Value(int ordinal) const {
    if (!hasCurrentRow() || ordinal < 0 || ordinal >= FieldCount()) return {};
    return rows_[pos_].values.value(ordinal);
}

bool zolRowSet::setValue(int ordinal, const QVariant& v) {
    if (!hasCurrentRow() || ordinal < 0 || ordinal >= FieldCount()) return false;
    Row& r = rows_[pos_];
    if (r.original.isEmpty()) r.original = r.values;
    r.values[ordinal] = v;
    if (std::find(r.changed.begin(), r.changed.end(), ordinal) == r.changed.end()) r.changed.push_back(ordinal);
    return true;
}

struct zolRowSetAccess {
    static auto& rows(zolRowSet& r) { return r.rows_; }
    static auto& columns(zolRowSet& r) { return r.columns_; }
    static int& pos(zolRowSet& r) { return r.pos_; }
    static bool& open(zolRowSet& r) { return r.open_; }
    static QString& table(zolRowSet& r) { return r.table_; }
};
using RSA = zolRowSetAccess;

namespace ZolDBRK_MSDE {

QString gsServer, gsDBName, gsUserName, gsPassword, gsDBDataPath, gsDBMessage;
qint16 giTableCount = 0;
bool gbDBConnected = false;
bool gbDBForceSetKey = false;
bool gbFwrProgram = false;
std::array<qint16, 10> giKeyField{};
std::array<QVariant, 10> gvKeyValue{};

namespace {

const QString kConnection = QStringLiteral("ZolDBRK_MSDE");
const QString kMgmtConnection = QStringLiteral("ZolDBRK_MSDE_mgmt");

using Columns_t = std::shared_ptr<const std::vector<zolColumnInfo>>;

struct Prepared {
    std::unique_ptr<zolSqlStatement> query;
    bool layoutKnown = false;
    Columns_t columns;
    int idColumn = -1;
    std::vector<int> map;  // result column -> rowset column (-1: identity, -2: walk id)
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
    std::function<void(int)> endProgram;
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
    bool keyPrepared = false;
    int txDepth = 0;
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

QString scrub(QString text) {
    if (!gsPassword.isEmpty()) text.replace(gsPassword, QStringLiteral("********"));
    return text;
}

Failure failureOf(const QSqlError& e) {
    Failure f;
    f.number = e.nativeErrorCode().isEmpty() ? QStringLiteral("-1") : e.nativeErrorCode();
    // Only the first line of the server's text: its DETAIL lines quote the row's values,
    // which may hold personal data or password text.
    QString text0 = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    text0 = text0.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r')).trimmed();
    f.description = scrub(text0);
    f.source = S().dialect.driverName();
    f.type = e.type();
    const QString text = e.databaseText() + QLatin1Char(' ') + e.driverText();
    switch (S().dialect.engine()) {
    case SqlDialect::Engine::SQLite:
        f.duplicate = text.contains(QLatin1String("UNIQUE constraint failed")) || f.number == QLatin1String("2067") ||
                      f.number == QLatin1String("1555");
        break;
    case SqlDialect::Engine::PostgreSQL:
        f.duplicate = f.number == QLatin1String("23505");
        break;
    default:
        f.duplicate = e.databaseText().left(23) == QLatin1String("Cannot insert duplicate");
        break;
    }
    return f;
}

QString programName() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }
QString programTitle() {
    const QString t = QCoreApplication::applicationName();
    return t.isEmpty() ? programName() : t;
}

QString dataFile(const QString& name) {
    QString dir = goDataPath().DataPath().trimmed();
    return QDir(dir).filePath(name);
}

bool appendLines(const QString& path, const QStringList& lines) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    QByteArray bytes;
    for (const QString& l : lines) bytes += rk_Ansi::encode(l) + "\r\n";
    return f.write(bytes) == bytes.size();
}

QString nowText() { return rk_Conv::DateText(rk_Conv::DateTimeToOle(QDateTime::currentDateTime())); }

void trace(const QString& line) {
    appendLines(QDir(rk_Files::gfs_ProgramFolder()).filePath(QStringLiteral("52.txt")), {scrub(line)});
}

QSqlDatabase db() { return QSqlDatabase::database(kConnection, false); }

void dropPrepared() {
    S().prepared.clear();
    S().uncached.reset();
    S().readBegin.reset();
    S().readCommit.reset();
    ++S().generation;
}

// Runs the read transaction's BEGIN or COMMIT, prepared on the first use: a lookup page
// begins one after every turn of the event loop.
bool runReadTxnStatement(std::unique_ptr<QSqlQuery>& q, const QString& sql) {
    if (!q) {
        const QSqlDatabase d = db();
        if (!d.isOpen()) return false;
        q = std::make_unique<QSqlQuery>(d);
        if (!q->prepare(sql)) {
            q.reset();
            return false;
        }
    }
    return q->exec();
}

void endImplicitRead() {
    S().keepReadOverTurn = false;
    if (!S().readTxn) return;
    S().readTxn = false;
    ++S().txnSerial;
    runReadTxnStatement(S().readCommit, QStringLiteral("COMMIT"));
}

// The read transaction ends at the next turn of the event loop, as the program may then
// wait outside it (a transfer that yields once and blocks), and when the loop is about to
// wait for the user or the network. A lookup's yield between its reads may keep it over
// that one turn (KeepReadOverNextYield): a COMMIT and a BEGIN there cost more than a short
// page's own reads. A kept transaction ends after a fifth of a second at the latest.
void armReadEnd() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() != app->thread()) {
        QTimer::singleShot(0, app, [] { endImplicitRead(); });
        return;
    }
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(app->thread());
    if (loop && S().readIdleFrom != loop) {
        QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, app, [] { endImplicitRead(); });
        QObject::connect(loop, &QAbstractEventDispatcher::awake, app, [] {
            if (S().keepReadOverTurn) S().keepReadOverTurn = false;
            else endImplicitRead();
        });
        S().readIdleFrom = loop;
    }
    if (!S().readEndTimer) {
        auto* timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(200);
        QObject::connect(timer, &QTimer::timeout, app, [] { endImplicitRead(); });
        S().readEndTimer = timer;
    }
    // Started by the transaction it ends or by an earlier one: either way it ends the
    // open transaction within a fifth of a second of its start.
    if (!S().readEndTimer->isActive()) S().readEndTimer->start();
}

void beginRead() {
    if (S().dialect.engine() != SqlDialect::Engine::SQLite || S().txDepth > 0) return;
    if (S().readTxn) {
        if (S().readSince.elapsed() < 200) return;
        endImplicitRead();
    }
    if (!runReadTxnStatement(S().readBegin, QStringLiteral("BEGIN"))) return;
    S().readTxn = true;
    ++S().txnSerial;
    S().readSince.start();
    armReadEnd();
}

bool isRead(const QString& sql) {
    int i = 0;
    while (i < sql.size() && sql[i].isSpace()) ++i;
    return sql.mid(i, 6).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0;
}

void schemaChanged() {
    dropPrepared();
    S().columns.clear();
    S().ties.clear();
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
                cols->push_back(c);
            }
        }
    } else {
        const bool pg = engine == SqlDialect::Engine::PostgreSQL;
        q.prepare(pg ? QStringLiteral("SELECT column_name, data_type, character_maximum_length, numeric_scale FROM "
                                      "information_schema.columns WHERE table_schema = current_schema() AND "
                                      "table_name = lower(?) AND column_name <> 'zol_walkid' ORDER BY ordinal_position")
                     : QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_SCALE FROM "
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
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    return n;
}
QString withoutTrailingBlanks(QString s) {
    const qsizetype n = lengthWithoutTrailingBlanks(s);
    if (n == s.size()) return s;
    if (n == 0) return QStringLiteral("");
    s.truncate(n);
    return s;
}

QVariant toDb(const QVariant& v, const zolColumnInfo* c) {
    if (v.isNull() || !v.isValid()) return v;
    const int type = v.metaType().id();
    if (type == QMetaType::QDateTime || type == QMetaType::QDate) {
        const QDateTime dt = type == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (c && c->dateOnly) return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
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
        for (const char* f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
                              "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
            const QDateTime d = QDateTime::fromString(s, QLatin1String(f));
            if (d.isValid()) return d;
        }
        if (auto ole = rk_Conv::DateFromText(s)) return rk_Conv::OleToDateTime(*ole);
        return s;
    }
    case K::Blob: return v.toByteArray();
    default: return v;
    }
}

// Binds v into slot i of q as a value list binds it for column c (nullptr: a column the
// catalog does not name): toDb for the column, then toDb without one (on SQLite a text
// loses its trailing blanks), then bindValue. Texts, whole numbers and reals go to the
// typed binds with the same result; anything else through those very steps.
void bindForColumn(zolSqlStatement& q, int i, const zolInsertValue& v, const zolColumnInfo* c) {
    using K = zolColumnInfo::Kind;
    using V = zolInsertValue::Kind;
    const K k = c ? c->kind : K::Other;
    const bool sqlite = S().dialect.engine() == SqlDialect::Engine::SQLite;
    const auto scaled = [&](double d) {
        const Scaled s = scaledAmount(d, c->scale < 0 ? 0 : c->scale);
        s.whole ? q.bindInt64(i, s.units) : q.bindDouble(i, s.amount);
    };
    switch (v.kind) {
    case V::Text:
        if (k == K::Decimal || k == K::Bit) break;
        if (!sqlite) return q.bindValue(i, v.text);
        if (v.text.isNull()) return q.bindNull(i);
        return q.bindText(i, QStringView(v.text).left(lengthWithoutTrailingBlanks(v.text)));
    case V::Whole:
        if (k == K::Decimal) return scaled(static_cast<double>(v.whole));
        if (k == K::Char || k == K::Text || k == K::Bit) break;
        return q.bindInt64(i, v.whole);
    case V::Real:
        if (k == K::Decimal) return scaled(v.real);
        if (k == K::Char || k == K::Text || k == K::Bit) break;
        return q.bindDouble(i, v.real);
    case V::Variant: break;
    }
    QVariant x = v.kind == V::Text ? QVariant(v.text)
                 : v.kind == V::Whole ? QVariant(static_cast<qlonglong>(v.whole))
                 : v.kind == V::Real  ? QVariant(v.real)
                                      : v.variant;
    x = toDb(x, c);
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

// Runs a (cached) prepared statement. The statement text is final: rendered and with
// placeholders. On failure `f` says why and the result is nullptr.
// `converted`: the values are already as toDb gives them for their columns.
// `bind`, when given, binds the values instead of `params`.
Prepared* run(const QString& sql, const QVariantList& params, Failure& f, bool cache = true,
              const QString& table = QString(), bool converted = false,
              const std::function<void(zolSqlStatement&)>& bind = {}) {
    auto& uncached = S().uncached;
    // The catalog is read before the statement runs: a PostgreSQL connection reads one
    // result at a time.
    if (!table.isEmpty()) columnsOf(table);
    if (isRead(sql)) beginRead();
    else {
        endImplicitRead();
        ++S().dataVersion;
    }
    Prepared* p = nullptr;
    if (cache) {
        auto it = S().prepared.find(sql);
        if (it == S().prepared.end()) {
            if (S().prepared.size() > 400) dropPrepared();
            auto np = std::make_unique<Prepared>();
            np->query = zolSqlStatement::create(db());
            if (!np->query->prepare(sql)) {
                f = failureOf(np->query->lastError());
                return nullptr;
            }
            p = np.get();
            S().prepared.emplace(sql, std::move(np));
        } else {
            p = it->second.get();
        }
    } else {
        uncached = std::make_unique<Prepared>();
        uncached->query = zolSqlStatement::create(db());
        if (!uncached->query->prepare(sql)) {
            f = failureOf(uncached->query->lastError());
            return nullptr;
        }
        p = uncached.get();
    }
    if (bind) bind(*p->query);
    else
        for (int i = 0; i < params.size(); ++i) p->query->bindValue(i, converted ? params[i] : toDb(params[i], nullptr));
    if (!p->query->exec()) {
        f = failureOf(p->query->lastError());
        p->query->finish();
        return nullptr;
    }
    return p;
}

// Runs a statement without preparing it (schema statements, catalog queries).
bool runDirect(const QString& sql, Failure& f, int* affected = nullptr) {
    if (!isRead(sql)) {
        endImplicitRead();
        ++S().dataVersion;
    }
    QSqlQuery q(db());
    if (!q.exec(sql)) {
        f = failureOf(q.lastError());
        return false;
    }
    if (affected) *affected = q.isSelect() ? 0 : q.numRowsAffected();
    return true;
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
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"));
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

bool isSchemaStatement(const QString& s) {
    static const QRegularExpression rx(QStringLiteral("^\\s*(create|alter|drop|truncate|exec\\s+sp_rename|sp_rename)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return rx.match(s).hasMatch();
}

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
QVariant cellValue(zolSqlStatement& q, int i, const zolColumnInfo& c, bool pad = true) {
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

// Fills the row set of t from an executed statement: one row, or all rows.
int fill(int t, Prepared& p, const QString& table, bool all) {
    auto& rows = openRowSet(t, p, table);
    const auto& cols = *p.columns;
    while (p.query->next()) {
        zolRowSet::Row r;
        r.values.resize(static_cast<qsizetype>(cols.size()));
        for (int i = 0; i < static_cast<int>(p.map.size()); ++i) {
            const int m = p.map[i];
            if (m == -1) r.rowId = p.query->value(i);
            else if (m == -2) r.walkId = p.query->value(i);
            else r.values[m] = cellValue(*p.query, i, cols[m]);
        }
        rows.push_back(std::move(r));
        if (!all) break;
    }
    p.query->finish();
    RSA::pos(S().rs[t]) = rows.empty() ? -1 : 0;
    return static_cast<int>(rows.size());
}

// The current row set of t loses its current row (a read found nothing); its columns stay.
void noCurrentRow(int t) {
    zolRowSet& r = S().rs[t];
    RSA::rows(r).clear();
    RSA::pos(r) = -1;
}

// "SELECT * FROM T ..." (alone, one table, no grouping): the same statement with the
// row identity added, so its rows can be updated in place. Others stay as they are.
QString withRowIdentity(const QString& rendered, QString& table) {
    table.clear();
    const QString rid = S().dialect.rowIdentity();
    static const QRegularExpression rx(
        QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+([A-Za-z0-9_#$.]+)(\\s+(where|order|limit)\\b.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression bad(QStringLiteral("\\b(join|union|group\\s+by|distinct|intersect|except)\\b|,"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = rx.match(rendered);
    if (!m.hasMatch()) return rendered;
    table = m.captured(1);
    if (rid.isEmpty() || bad.match(m.captured(2)).hasMatch()) {
        if (bad.match(m.captured(2)).hasMatch()) table.clear();
        return rendered;
    }
    return QStringLiteral("SELECT *, %1 AS %2 FROM %3%4").arg(rid, SqlDialect::rowIdentityAlias(), table, m.captured(2));
}

bool ensureConnection() {
    gbDBConnected = db().isOpen();
    if (!gbDBConnected) {
        QString name;
        OpenConnection(name);
    }
    return gbDBConnected;
}

bool callSetKey(int t, int key) {
    S().keyDefinedFor = -1;
    if (S().registry) S().registry->SetKey(t, key);
    return S().keyDefinedFor == t;
}

// Defines t's key of `count` segments with no column and no value yet; the caller fills
// them in, then the key is t's.
void clearKey(int t, int count) {
    S().defs.at(t).KeySegments = static_cast<qint16>(count);
    giKeyField.fill(0);
    for (QVariant& v : gvKeyValue)
        if (v.isValid()) v = QVariant();
}

// The key of a page read: its columns as SetKey defines them, and no values (a page starts
// from the values its caller passes, never from the record's). A module that defines its
// keys by SetKey alone is asked by SetKey.
bool pageKey(int t, int key) {
    std::vector<int>& fields = S().pageKeyFields;
    if (!S().registry || !S().registry->KeyFields(t, key, fields)) return callSetKey(t, key);
    clearKey(t, static_cast<int>(fields.size()));
    for (size_t i = 0; i < 9 && i < fields.size(); ++i) giKeyField[i + 1] = static_cast<qint16>(fields[i]);
    S().keyDefinedFor = S().keyTable = t;
    return true;
}

QStringList keyColumns(int t, int n, bool* ok) {
    QStringList out;
    const Columns_t cols = columnsOf(tableName(t));
    *ok = n >= 1 && n <= 9;
    for (int i = 1; *ok && i <= n; ++i) {
        const int ord = giKeyField[i];
        if (ord < 0 || ord >= static_cast<int>(cols->size())) *ok = false;
        else out << (*cols)[ord].name;
    }
    return out;
}

// True when the n segments of the current key name columns of a table `width` wide.
bool keyFits(int n, int width) {
    if (n < 1 || n > 9) return false;
    for (int i = 1; i <= n; ++i)
        if (giKeyField[i] < 0 || giKeyField[i] >= width) return false;
    return true;
}
// True when the n segments of the current key name columns of t.
bool keyValid(int t, int n) { return keyFits(n, static_cast<int>(columnsOf(tableName(t))->size())); }

const zolColumnInfo* columnAt(int t, int ordinal) {
    const Columns_t cols = columnsOf(tableName(t));
    if (ordinal < 0 || ordinal >= static_cast<int>(cols->size())) return nullptr;
    return &(*cols)[ordinal];
}

// Item codes compare and sort without their leading blanks, in every keyed read and walk.
bool isItemId(const QString& column) { return column.compare(QLatin1String("ItemID"), Qt::CaseInsensitive) == 0; }
QString keyColumnExpr(const QString& column) { return isItemId(column) ? S().dialect.ltrimColumn(column) : column; }

// A key value bound for comparison, for column `c` (nullptr: not known): texts without
// trailing blanks (CHAR semantics), an item code without its leading blanks too.
QVariant keyParamFor(const zolColumnInfo* c, const QVariant& value) {
    QVariant v = toDb(value, c);
    if (v.metaType().id() == QMetaType::QString) {
        QString s = v.toString();
        while (s.endsWith(QLatin1Char(' '))) s.chop(1);
        if (c && isItemId(c->name)) while (s.startsWith(QLatin1Char(' '))) s.remove(0, 1);
        return s;
    }
    return v;
}
QVariant keyParamOf(int t, int ordinal, const QVariant& value) { return keyParamFor(columnAt(t, ordinal), value); }
QVariant keyParam(int t, int seg) { return keyParamOf(t, giKeyField[seg], gvKeyValue[seg]); }

bool sameKeyValue(const QVariant& a, const QVariant& b, bool itemId = false) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    const int ta = a.metaType().id(), tb = b.metaType().id();
    if (ta == QMetaType::QString || tb == QMetaType::QString) {
        QString x = a.toString(), y = b.toString();
        while (x.endsWith(QLatin1Char(' '))) x.chop(1);
        while (y.endsWith(QLatin1Char(' '))) y.chop(1);
        if (itemId) {
            while (x.startsWith(QLatin1Char(' '))) x.remove(0, 1);
            while (y.startsWith(QLatin1Char(' '))) y.remove(0, 1);
        }
        return x.compare(y, Qt::CaseInsensitive) == 0;
    }
    if (ta == QMetaType::QDateTime || tb == QMetaType::QDateTime) return a.toDateTime() == b.toDateTime();
    return a.toDouble() == b.toDouble();
}

QString walkIdStatement(const QString& table) {
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 bigint GENERATED BY DEFAULT AS IDENTITY").arg(table, SqlDialect::walkIdColumn());
}

// PostgreSQL: the table has (or is given now) the engine's walk id. Never inside a
// transaction, whose rollback would take the column away again.
bool pgEnsureWalkId(const QString& table) {
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema() AND "
                             "table_name = lower(?) AND column_name = 'zol_walkid'"));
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

bool settle(int t, Prepared* p, const QString& table) {
    return fill(t, *p, table, false) > 0 ? true : (noCurrentRow(t), false);
}

// `select`: the columns named (empty: every column); the row identity follows them.
QString selectRows(int t, const QString& tail, int top = 1, const QString& select = {}) {
    const QString rid = S().dialect.rowIdentity();
    const QString named = select.isEmpty() ? QStringLiteral("*") : select;
    const QString cols = rid.isEmpty() ? named : QStringLiteral("%1, %2 AS %3").arg(named, rid, SqlDialect::rowIdentityAlias());
    return S().dialect.selectTop(top, cols, tableName(t), tail);
}

void raise(const Failure& f) {
    throw zolRuntimeError(f.number.toInt(), f.description, f.source);
}

// `name`, when given, takes the table's name (a caller that needs it does not make it twice).
bool checkTable(int t, QString* name = nullptr) {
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

// The reads' statements of slot t, kept by (kind, key ordinals): the statement text is
// built and prepared once per table, read and key, and reused.
enum StatementKind {
    kByKey = 1, kNext = 16, kPrevious = 17, kFirst = 18, kLast = 19, kFirstNatural = 20, kLastNatural = 21,
    kNextAhead = 22, kPreviousAhead = 23, kStrictOffset = 100
};
constexpr int kAheadRows = 32;

bool canReadAhead() {
    return S().dialect.engine() == SqlDialect::Engine::SQLite && (S().readTxn || S().txDepth > 0);
}

// Runs a read through a statement its caller keeps: prepared on its first run, and again
// when the prepared statements were dropped since (a schema change, a full cache).
Prepared* runKept(KeptStatement& k, const QVariantList& params, Failure& f, const QString& table) {
    if (k.generation == S().generation && k.prepared) {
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
                  Failure& f, QString* sqlOut = nullptr) {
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

}  // namespace

// ---- State ---------------------------------------------------------------------------

std::vector<TableDef>& gTableDefs() { return S().defs; }

zolRowSet& goTableRS(int t) {
    if (t < 0 || t >= static_cast<int>(S().rs.size())) throw zolRuntimeError(9, QStringLiteral("Subscript out of range"));
    return S().rs[t];
}

void KeepReadOverNextYield() { S().keepReadOverTurn = S().readTxn; }

QSqlDatabase goConnection() {
    endImplicitRead();  // callers get the connection in its plain state
    ++S().dataVersion;  // and may change rows the engine has read ahead
    return db();
}
const SqlDialect& dialect() { return S().dialect; }
void setRegistry(zolTableCallbacks* registry) { S().registry = registry; }
void setEndProgram(std::function<void(int)> end) { S().endProgram = std::move(end); }

void reset() {
    endImplicitRead();
    dropPrepared();
    S().columns.clear();
    S().ties.clear();
    S().defs.clear();
    S().rs.clear();
    S().ownerPrefix.clear();
    S().txDepth = 0;
    S().keyDefinedFor = S().keyTable = -1;
    S().sqlitePath.clear();
    S().serverDbName.clear();
    for (const QString& name : {kConnection, kMgmtConnection}) {
        if (QSqlDatabase::contains(name)) {
            zolSqlFinalizeAll(QSqlDatabase::database(name, false));
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
    gsServer.clear(); gsDBName.clear(); gsUserName.clear(); gsPassword.clear(); gsDBMessage.clear();
    gbDBConnected = false;
    gbDBForceSetKey = false;
    giKeyField.fill(0);
    gvKeyValue.fill(QVariant());
}

// ---- Connection ----------------------------------------------------------------------

bool OpenDatabase(const QString&) {
    try {
        const int n = giTableCount + 2;
        S().defs.assign(n, TableDef{});
        S().rs.assign(n, zolRowSet{});
        S().ownerPrefix.assign(n, false);
        ConnectServer();
        if (!FindDatabase()) {
            trace(QStringLiteral("Database Create"));
            CreateDatabase();
        }
        return true;
    } catch (const zolRuntimeError& e) {
        rk_Prompt::show(QStringLiteral("Database Error") + QLatin1Char('\r') + scrub(e.description()), programTitle(),
                        rk_Prompt::Icon::None, rk_Prompt::Buttons::OK);
        return false;
    }
}

bool ConnectServer() {
    const QString app = rk_Registry::kZolSettings, sec = QStringLiteral("DATABASE");
    S().dialect = SqlDialect(SqlDialect::engineFromSetting(rk_Registry::GetSetting(app, sec, QStringLiteral("Engine"))));
    const bool sqlite = S().dialect.engine() == SqlDialect::Engine::SQLite;
    gsDBName = rk_Registry::GetSetting(app, sec, QStringLiteral("DBName"));
    gsServer = rk_Registry::GetSetting(app, sec, QStringLiteral("Server"));
    if (!sqlite && gsServer.trimmed().isEmpty()) {
        gsServer = RunDataConfiguration();
        if (gsServer.trimmed().isEmpty()) {
            if (S().endProgram) S().endProgram(1);
            std::exit(1);
        }
    }
    gsDBName = rk_Registry::GetSetting(app, sec, QStringLiteral("DBName"));
    // Kept sealed in the settings; a clear value of an older set-up is sealed on this read.
    gsPassword = rk_Secret::GetSecretSetting(app, sec, QStringLiteral("Password")).trimmed();
    gsUserName = rk_Registry::GetSetting(app, sec, QStringLiteral("UserName"), QStringLiteral("sa"));
    trace(gsDBName);
    trace(QStringLiteral("Servername = ") + gsServer);
    trace(QStringLiteral("set Server "));
    trace(QStringLiteral("Server set "));
    trace(QStringLiteral("Connect now ") + gsServer + QLatin1Char(' ') + gsUserName);

    bool result = false;
    int status = 0;
    QString errNumber, errText;
    if (sqlite) {
        // The database is a file of the data folder: the "server" is running when the
        // folder can be reached.
        status = QFileInfo(goDataPath().DataPath().trimmed()).isDir() || QDir::isAbsolutePath(gsDBName.trimmed()) ? 1 : 0;
        if (!status) {
            errNumber = QStringLiteral("-1");
            errText = QStringLiteral("The data folder cannot be reached.");
        }
    } else {
        if (QSqlDatabase::contains(kMgmtConnection)) QSqlDatabase::removeDatabase(kMgmtConnection);
        QSqlDatabase m = QSqlDatabase::addDatabase(S().dialect.driverName(), kMgmtConnection);
        QString server = gsServer.trimmed();
        if (S().dialect.engine() == SqlDialect::Engine::PostgreSQL) {
            static const QRegularExpression port(QStringLiteral("^(.*):(\\d+)$"));
            if (auto pm = port.match(server); pm.hasMatch()) {
                m.setHostName(pm.captured(1));
                m.setPort(pm.captured(2).toInt());
            } else {
                m.setHostName(server);
            }
            m.setDatabaseName(QStringLiteral("postgres"));
            m.setConnectOptions(QStringLiteral("connect_timeout=25"));
        } else {
            m.setDatabaseName(QStringLiteral("DRIVER={FreeTDS};SERVER=%1;DATABASE=master;").arg(server));
            m.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=25"));
        }
        m.setUserName(gsUserName);
        m.setPassword(gsPassword);
        if (m.open()) {
            status = 1;
        } else {
            const Failure f = failureOf(m.lastError());
            errNumber = f.number;
            errText = f.description;
        }
    }
    QCoreApplication::processEvents();
    trace(QStringLiteral("Server Status = ") + QString::number(status));
    if (status == 1) {
        result = true;
        const int bs = gsServer.indexOf(QLatin1Char('\\'));
        const QString machine = bs < 0 ? gsServer : gsServer.left(bs);
        trace(QStringLiteral("Server Name = ") + machine);
        // The clock of this computer is left to the system: no clock command is started.
        trace(QStringLiteral("Time verified"));
    } else {
        rk_Prompt::show(errNumber + errText, QStringLiteral("ZOL MSDE"), rk_Prompt::Icon::Critical);
    }
    return result;
}

bool FindDatabase() {
    const QString want = gsDBName.trimmed();
    if (want.isEmpty()) return false;
    if (S().dialect.engine() == SqlDialect::Engine::SQLite) {
        QString path = QDir::isAbsolutePath(want) ? want : dataFile(want);
        QFileInfo fi(path);
        if (!fi.exists()) {
            // Found without regard to case, as the file system of the original platform does.
            const QDir dir = fi.absoluteDir();
            for (const QString& f : dir.entryList(QDir::Files))
                if (f.compare(fi.fileName(), Qt::CaseInsensitive) == 0) {
                    path = dir.filePath(f);
                    fi = QFileInfo(path);
                    break;
                }
        }
        if (!fi.exists() || !fi.isFile()) return false;
        S().sqlitePath = fi.absoluteFilePath();
        return true;
    }
    QSqlDatabase m = QSqlDatabase::database(kMgmtConnection, false);
    QSqlQuery q(m);
    if (!m.isOpen() || !q.exec(S().dialect.listDatabasesQuery())) {
        const Failure f = failureOf(m.isOpen() ? q.lastError() : m.lastError());
        throw zolRuntimeError(f.number.toInt(), f.description.isEmpty() ? QStringLiteral("Not connected to the server") : f.description);
    }
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (name.trimmed().compare(want, Qt::CaseInsensitive) == 0) {
            S().serverDbName = name;
            return true;
        }
    }
    return false;
}

void CreateDatabase() {
    rk_Prompt::show(QStringLiteral("Database not found.\r\nIf you are trying to connect to an existing database then run "
                                   "the Database Configuration.\r\nTo create a new database or convert old data files run "
                                   "Tillvane"),
                    programTitle(), rk_Prompt::Icon::Critical);
    if (S().endProgram) S().endProgram(1);
    std::exit(1);
}

void OpenConnection(QString& name) {
    if (name.trimmed().isEmpty()) name = gsDBName;
    endImplicitRead();
    dropPrepared();
    if (QSqlDatabase::contains(kConnection)) {
        zolSqlFinalizeAll(QSqlDatabase::database(kConnection, false));
        QSqlDatabase::database(kConnection, false).close();
        QSqlDatabase::removeDatabase(kConnection);
    }
    QSqlDatabase d = QSqlDatabase::addDatabase(S().dialect.driverName(), kConnection);
    switch (S().dialect.engine()) {
    case SqlDialect::Engine::SQLite: {
        QString path = S().sqlitePath;
        if (path.isEmpty() || name.trimmed().compare(gsDBName.trimmed(), Qt::CaseInsensitive) != 0)
            path = QDir::isAbsolutePath(name.trimmed()) ? name.trimmed() : dataFile(name.trimmed());
        if (!QFileInfo(path).isFile()) return;  // never creates a database
        d.setDatabaseName(path);
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=25000"));
        break;
    }
    case SqlDialect::Engine::PostgreSQL: {
        static const QRegularExpression port(QStringLiteral("^(.*):(\\d+)$"));
        const QString server = gsServer.trimmed();
        if (auto pm = port.match(server); pm.hasMatch()) {
            d.setHostName(pm.captured(1));
            d.setPort(pm.captured(2).toInt());
        } else {
            d.setHostName(server);
        }
        const bool same = name.trimmed().compare(gsDBName.trimmed(), Qt::CaseInsensitive) == 0;
        d.setDatabaseName(same && !S().serverDbName.isEmpty() ? S().serverDbName : name.trimmed());
        d.setConnectOptions(QStringLiteral("connect_timeout=25"));
        break;
    }
    default:
        d.setDatabaseName(QStringLiteral("DRIVER={FreeTDS};SERVER=%1;DATABASE=%2;").arg(gsServer.trimmed(), name.trimmed()));
        d.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=25"));
        break;
    }
    d.setUserName(gsUserName);
    d.setPassword(gsPassword);
    if (!d.open()) return;  // silent: callers test gbDBConnected
    if (S().dialect.engine() == SqlDialect::Engine::SQLite) {
        // Savepoint journals in memory: an import takes a savepoint per record, and each
        // one's journal is small and dropped when the record is released; on disk it was a
        // quarter of the import's time. The database's own journal stays on disk.
        QSqlQuery(d).exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
        QSqlQuery(d).exec(QStringLiteral("PRAGMA cache_size = -32768"));
    }
    if (S().dialect.engine() == SqlDialect::Engine::PostgreSQL) {
        QSqlQuery c(d);
        c.prepare(QStringLiteral("SELECT 1 FROM pg_collation WHERE collname = ?"));
        c.addBindValue(SqlDialect::pgCollation());
        if (!c.exec() || !c.next())
            for (const QString& s : S().dialect.connectionSetup()) QSqlQuery(d).exec(s);
    }
    gbDBConnected = d.isOpen();
}

QString RunDataConfiguration() {
    // The suite's data-configuration program is not part of this system on this
    // platform; the Server value is read again as it would be after it ran.
    return rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("DATABASE"), QStringLiteral("Server"));
}

// ---- Tables --------------------------------------------------------------------------

QVariant ColumnValue(const QVariant& v, const zolColumnInfo& c) { return fromDb(v, c); }

const std::vector<zolColumnInfo>& Columns(const QString& table) {
    static std::vector<zolColumnInfo> none;
    const Columns_t c = columnsOf(table);
    return c ? *c : none;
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
            fill(t, *p, tableName(t), false);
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
    for (const QString& s : statements) {
        Failure f;
        if (!runDirect(s, f)) {
            schemaChanged();
            raise(f);
        }
    }
    schemaChanged();
    return false;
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

// ---- Record operations ---------------------------------------------------------------

QString OperationName(int op) {
    switch (op) {
    case opOpen: return QStringLiteral("Open");
    case opClose: return QStringLiteral("Close");
    case opInsert: return QStringLiteral("Insert");
    case opUpdate: return QStringLiteral("Update");
    case opDelete: return QStringLiteral("Delete");
    case opGetEqual: return QStringLiteral("=");
    case opGetNext: case opStepNext: return QStringLiteral("Get Next");
    case opGetPrevious: case opStepPrevious: return QStringLiteral("Get Previous");
    case opGetGreater: return QStringLiteral(">");
    case opGetGreaterOrEqual: return QStringLiteral(">=");
    case opGetLess: return QStringLiteral("<");
    case opGetLessOrEqual: return QStringLiteral("<=");
    case opGetFirst: case opStepFirst: return QStringLiteral("Get First");
    case opGetLast: case opStepLast: return QStringLiteral("Get Last");
    case opBeginTrans: return QStringLiteral("Begin Trans");
    case opEndTrans: return QStringLiteral("End Trans");
    case opAbortTrans: return QStringLiteral("21");
    case opBySQL: return QStringLiteral("BySQL");
    default: return {};
    }
}

bool DBOperation(int t, int op, int key, bool raw, int post, QString* sql, const QVariantList& params) {
    const QString name = OperationName(op);
    static const QStringList keyed = {QStringLiteral("="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<"),
                                      QStringLiteral("<=")};
    const bool isKeyed = keyed.contains(name);
    const bool firstLast = name == QLatin1String("Get First") || name == QLatin1String("Get Last");
    const bool nav = name == QLatin1String("Get Next") || name == QLatin1String("Get Previous");
    if (!validSlot(t)) throw zolRuntimeError(9, QStringLiteral("Subscript out of range"));
    QString localSql;
    QString& s = sql ? *sql : localSql;
    bool keyOk = true;
    const bool needKeyFirst = ((isKeyed || firstLast) && !raw) || (isKeyed && raw && gbDBForceSetKey);
    if (needKeyFirst && !(name == QLatin1String("Get First") && key == -1) &&
        !(name == QLatin1String("Get Last") && key == -1) && !(isKeyed && !s.isEmpty()))
        keyOk = callSetKey(t, key);
    bool result = true;
    if (name == QLatin1String("21")) {
        S().defs[t].Status = 0;
        AbortTrans();
    } else if (name == QLatin1String("Begin Trans")) {
        result = BeginTrans();
    } else if (name == QLatin1String("End Trans")) {
        result = EndTrans();
    } else if (name == QLatin1String("Insert")) {
        result = InsertRecord(t);
    } else if (name == QLatin1String("Update")) {
        if (!goTableRS(t).hasCurrentRow()) return false;
        if (!raw && S().registry) S().registry->StoreRecord(t);
        result = UpdateCurrentRow(t);
    } else if (name == QLatin1String("Delete")) {
        if (!goTableRS(t).hasCurrentRow()) return false;
        result = DeleteCurrentRow(t);
    } else if (isKeyed) {
        if (!keyOk) return false;
        if (!raw || gbDBForceSetKey) result = ReadByKey(t, name, s, params);
        else result = ReadByField(t, name, key);
        if (result && post != 0) result = PostRead(t, post);
    } else if (nav) {
        result = name == QLatin1String("Get Next") ? ReadNext(t, key) : ReadPrevious(t, key);
    } else if (firstLast) {
        if (!keyOk) return false;
        result = name == QLatin1String("Get First") ? ReadFirst(t, key) : ReadLast(t, key);
    } else if (name == QLatin1String("BySQL")) {
        result = ReadBySQL(t, s, params);
    }
    if (result && !raw && (isKeyed || nav || firstLast) && S().registry) S().registry->LoadRecord(t);
    return result;
}

namespace {
void storeKey(int t, int count, const std::vector<std::pair<int, QVariant>>& segments, bool prepared) {
    clearKey(t, count);
    for (int i = 0; i < 9 && i < static_cast<int>(segments.size()); ++i) {
        giKeyField[i + 1] = static_cast<qint16>(segments[i].first);
        const QVariant& v = segments[i].second;
        if (!prepared && v.metaType().id() == QMetaType::QString) gvKeyValue[i + 1] = EscapeQuotes(v, i < 3);
        else gvKeyValue[i + 1] = v;
    }
    S().keyDefinedFor = S().keyTable = t;
}
}  // namespace

void DefineKey(int t, int count, const std::vector<std::pair<int, QVariant>>& segments) {
    storeKey(t, count, segments, false);
}

void DefineKeyPrepared(int t, int count, const std::vector<std::pair<int, QVariant>>& segments) {
    storeKey(t, count, segments, true);
}

QString EscapeQuotes(const QVariant& value, bool doubling) { return EscapeQuotes(value.toString(), doubling); }

QString EscapeQuotes(const QString& value, bool doubling) {
    QString s = value;
    if (!s.contains(QLatin1Char('\'')) && !s.contains(QChar(0))) return s;
    const int nul = s.indexOf(QChar(0));
    if (nul >= 0) {
        bool onlyNul = true;
        for (QChar c : s)
            if (c != QChar(0)) { onlyNul = false; break; }
        if (onlyNul) return QString(s.size(), QLatin1Char(' '));
        s.truncate(nul);
    }
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('\'')) {
            out += s[i];
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\'')) {
            out += QLatin1Char('\'');  // a pair stands for one quote
            ++i;
            continue;
        }
        out += doubling ? QLatin1Char('\'') : QLatin1Char(' ');
    }
    return out;
}

QVariant GetFieldValue(int t, int ordinal) { return goTableRS(t).Value(ordinal); }
QVariant GetFieldValue(int t, const QString& name) { return goTableRS(t).Value(name); }
QString GetFieldName(int t, int ordinal) { return goTableRS(t).FieldName(ordinal); }
QString GetFieldName(int t, const QString& name) { return goTableRS(t).FieldName(goTableRS(t).FieldIndex(name)); }

void SetFieldIfChanged(int t, int ordinal, const QVariant& value) {
    zolRowSet& r = goTableRS(t);
    const int type = value.metaType().id();
    const bool isDate = type == QMetaType::QDateTime || type == QMetaType::QDate ||
                        (type == QMetaType::QString && rk_Conv::IsDate(value.toString()));
    if (isDate) {
        r.setValue(ordinal, value);
        return;
    }
    if (!r.hasCurrentRow()) return;
    const QVariant cur = r.Value(ordinal);
    if (type == QMetaType::QString && value.toString().trimmed().isEmpty()) {
        // A text column blank already is left as it is: marking it would write the row (and
        // every index on the column) again for nothing when a whole record is stored back.
        const auto& cols = RSA::columns(r);
        if (!cur.isNull() && cur.metaType().id() == QMetaType::QString && cols && ordinal >= 0 &&
            ordinal < static_cast<int>(cols->size())) {
            const zolColumnInfo::Kind k = (*cols)[size_t(ordinal)].kind;
            // CHAR: trailing blanks are no part of the value on any engine.
            const QString held = cur.toString();
            if ((k == zolColumnInfo::Kind::Char && std::all_of(held.begin(), held.end(), [](QChar c) { return c == u' '; })) ||
                (k == zolColumnInfo::Kind::Text && held.isEmpty()))
                return;
        }
        // An empty text, never a null one: the drivers bind a null QString as NULL, and a
        // NOT NULL column (an item's ItemID) would refuse the row for good.
        r.setValue(ordinal, QStringLiteral(""));
        return;
    }
    bool differs;
    if (cur.isNull() || value.isNull()) differs = cur.isNull() != value.isNull();
    else if (type == QMetaType::QString || cur.metaType().id() == QMetaType::QString) differs = cur.toString() != value.toString();
    else differs = cur.toDouble() != value.toDouble();
    if (differs) r.setValue(ordinal, value);
}

void SetFieldIfChanged(int t, const QString& name, const QVariant& value) {
    SetFieldIfChanged(t, goTableRS(t).FieldIndex(name), value);
}

bool PostRead(int, int) { return true; }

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
        QVariantList values;
        for (int i = 1; i <= n; ++i) values << keyParam(t, i);
        static const QStringList ops = {QStringLiteral("="), QStringLiteral(">"), QStringLiteral(">="),
                                        QStringLiteral("<"), QStringLiteral("<=")};
        const int kind = kByKey + static_cast<int>(ops.indexOf(op));
        auto build = [&]() {
            QStringList cols = keyColumns(t, n, &ok);
            if (!ok) return QString();
            QStringList where, order;
            for (int i = 0; i < n; ++i) {
                QString c = cols[i];
                c = keyColumnExpr(c);
                where << c + op + QLatin1Char('?');
                order << c + (desc ? QStringLiteral(" DESC") : QString());
            }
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
        noCurrentRow(t);
        a.kind = 0;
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
    if (got == 0) {
        noCurrentRow(t);
        return false;
    }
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
            for (int i = 1; same && i <= n; ++i) {
                const int ord = giKeyField[i];
                const QVariant cur = row.original.isEmpty() ? row.values.value(ord) : row.original.value(ord);
                same = ord < width && sameKeyValue(cur, gvKeyValue[i], isItemId((*RSA::columns(r))[ord].name));
            }
            if (same) from = tieValues(*tie, row);
        }
        if (auto r2 = takeAhead(t, next ? kNext : kPrevious, n, from.isEmpty() ? QVariant() : QVariant(from))) return *r2;
    }
    const bool strict = from.isEmpty();
    if (!strict) values << from;
    WalkShape shape;
    shape.m = n;
    shape.withTie = !strict;
    shape.op = op;
    values = walkValues(t, n, *tie, shape, values, {});
    auto build = [&]() { return walkStatement(t, n, *tie, next, shape); };
    Failure f;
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
        // Whole rows: the table's current row is the last row read.
        const int got = fill(t, *p, table, true);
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
    // rows would hold some columns only.
    openRowSet(t, *p, table);
    RSA::pos(S().rs[t]) = -1;
    const auto& cols = *p->columns;
    while (p->query->next()) {
        if (rows.empty()) rows.reserve(static_cast<size_t>(std::min(limit, 64)));  // not for a read that finds nothing
        QVector<QVariant> got(read.size() + tieCount);
        QVariant* values = got.data();
        QVariant rowId, walkId;
        for (int i = 0; i < static_cast<int>(p->map.size()); ++i) {
            const int m = p->map[i];
            if (m == -1) rowId = p->query->value(i);
            else if (m == -2) walkId = p->query->value(i);
            else if (m < read.size()) values[m] = cellValue(*p->query, i, cols[m], false);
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
    if (fill(t, *p, table, true) > 0) return true;
    noCurrentRow(t);
    return false;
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

// ---- Writes and statements -------------------------------------------------------------

namespace {
bool gInsertByField = true;
}

void SetInsertByField(bool on) { gInsertByField = on; }

bool InsertRecord(int t) {
    QStringList cols;
    QVariantList values;
    const bool known = checkTable(t) && S().registry;
    const bool byField = known && gInsertByField && S().registry->InsertColumns(t, cols);
    if (!byField && (!known || !S().registry->InsertRow(t, cols, values))) {
        gsDBMessage.clear();
        LogSqlError(QStringLiteral("-1"), QStringLiteral("No table module serves table ") + QString::number(t), QString(),
                    QStringLiteral("INSERT INTO ") + S().defs[t].TableName + QStringLiteral(" VALUES()"));
        return false;
    }
    // The statement and the columns' kinds are worked out once per table and column list.
    struct InsertPlan {
        QString table;
        QStringList columns;
        quint64 generation = 0;
        QString sql;
        std::vector<const zolColumnInfo*> kinds;
        Columns_t meta;  // keeps `kinds` alive
    };
    static std::vector<InsertPlan> plans;
    if (plans.size() < S().defs.size()) plans.resize(S().defs.size());
    InsertPlan& plan = plans[t];
    const QString table = tableName(t);
    if (plan.generation != S().generation || plan.table != table || plan.columns != cols) {
        plan = InsertPlan{};
        QStringList marks;
        plan.meta = columnsOf(table);
        for (const QString& c : cols) {
            if (!SqlDialect::isIdentifier(c)) return false;
            const zolColumnInfo* k = nullptr;
            for (const auto& m : *plan.meta)
                if (m.name.compare(c, Qt::CaseInsensitive) == 0) { k = &m; break; }
            plan.kinds.push_back(k);
            marks << QStringLiteral("?");
        }
        plan.sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(QLatin1Char(',')) +
                   QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        plan.table = table;
        plan.columns = cols;
        plan.generation = S().generation;
    }
    // Each value bound straight from the record; a value list converted here as run() would
    // bind it, so that it need not convert it again.
    std::function<void(zolSqlStatement&)> binder;
    if (byField) {
        binder = [&plan, t](zolSqlStatement& q) {
            S().registry->InsertFields(t, [&](int col, const zolInsertValue& v) {
                if (col >= 0 && size_t(col) < plan.kinds.size()) bindForColumn(q, col, v, plan.kinds[size_t(col)]);
            });
        };
    } else {
        for (int i = 0; i < cols.size(); ++i) {
            values[i] = toDb(values[i], plan.kinds[i]);
            if (plan.kinds[i]) values[i] = toDb(values[i], nullptr);
        }
    }
    const QString sql = plan.sql;
    // Inside a PostgreSQL transaction a refused row must not spoil the rest of the work.
    const bool guard = S().txDepth > 0 && S().dialect.engine() == SqlDialect::Engine::PostgreSQL;
    Failure f;
    if (guard) runDirect(QStringLiteral("SAVEPOINT zol_insert"), f);
    Prepared* p = run(sql, values, f, true, QString(), true, binder);
    if (p) {
        p->query->finish();
        if (guard) runDirect(QStringLiteral("RELEASE SAVEPOINT zol_insert"), f);
        return true;
    }
    if (guard) {
        Failure g;
        runDirect(QStringLiteral("ROLLBACK TO SAVEPOINT zol_insert"), g);
        runDirect(QStringLiteral("RELEASE SAVEPOINT zol_insert"), g);
    }
    gsDBMessage.clear();
    if (f.duplicate) {
        gsDBMessage = QStringLiteral("Duplicate Key");
        return false;
    }
    if (gbFwrProgram) {
        gsDBMessage = f.description.trimmed();
        return false;
    }
    LogSqlError(f.number, f.description, f.source, sql);
    return false;
}

namespace {
// Without a row identity: the columns and values by which the row is found again.
void rowByValues(const zolRowSet::Row& row, const std::vector<zolColumnInfo>& cols, QStringList& names,
                 QList<bool>& isNull, QVariantList& values) {
    const QVector<QVariant>& orig = row.original.isEmpty() ? row.values : row.original;
    for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
        if (cols[i].kind == zolColumnInfo::Kind::Blob) continue;  // not comparable
        names << cols[i].name;
        const bool null = orig.value(i).isNull();
        isNull << null;
        if (!null) values << toDb(orig.value(i), &cols[i]);
    }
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
        throw zolRuntimeError(-2147217864, QStringLiteral("The row cannot be located for updating."));
    const auto& cols = *RSA::columns(r);
    QStringList sets;
    QVariantList values;
    std::vector<int> changed = row.changed;
    std::sort(changed.begin(), changed.end());
    for (int ord : changed) {
        sets << cols[ord].name;
        values << toDb(row.values[ord], &cols[ord]);
    }
    const bool pg = S().dialect.engine() == SqlDialect::Engine::PostgreSQL;
    QString sql;
    if (byIdentity) {
        for (QString& c : sets) c += QStringLiteral("=?");
        values << row.rowId;
        sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')) +
              QStringLiteral(" WHERE ") + S().dialect.rowIdentity() + QStringLiteral("=?") +
              (pg ? QStringLiteral(" RETURNING ctid") : QString());
    } else {
        QStringList names;
        QList<bool> isNull;
        rowByValues(row, cols, names, isNull, values);
        sql = S().dialect.updateOneByValues(table, sets, names, isNull);
    }
    Failure f;
    Prepared* p = run(sql, values, f);
    if (!p) raise(f);
    bool found;
    if (pg) {
        found = p->query->next();
        if (found) row.rowId = p->query->value(0);
    } else {
        found = p->query->numRowsAffected() > 0;
    }
    p->query->finish();
    if (!found) throw zolRuntimeError(-2147217864, QStringLiteral("The row cannot be located for updating."));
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
        throw zolRuntimeError(-2147217864, QStringLiteral("The row cannot be located for deleting."));
    QString sql;
    QVariantList values;
    if (byIdentity) {
        sql = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + S().dialect.rowIdentity() + QStringLiteral("=?");
        values << row.rowId;
    } else {
        QStringList names;
        QList<bool> isNull;
        rowByValues(row, *RSA::columns(r), names, isNull, values);
        sql = S().dialect.deleteOneByValues(table, names, isNull);
    }
    Failure f;
    Prepared* p = run(sql, values, f);
    if (!p) raise(f);
    const int n = p->query->numRowsAffected();
    p->query->finish();
    if (n <= 0) throw zolRuntimeError(-2147217864, QStringLiteral("The row cannot be located for deleting."));
    row.deleted = true;
    return true;
}

namespace {
// A value as converted for its column (toDb) in JSON form, as the Qt driver would have
// written it as a literal: texts quoted, numbers in their shortest form, NULL as null.
// False for a value JSON cannot carry (a blob, an infinite number).
bool appendJson(QString& out, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        out += QLatin1String("null");
        return true;
    }
    switch (v.metaType().id()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        out += QLatin1Char('"');
        for (QChar c : s) {
            const char16_t u = c.unicode();
            if (u == u'"') out += QLatin1String("\\\"");
            else if (u == u'\\') out += QLatin1String("\\\\");
            else if (u < 0x20) out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            else out += c;
        }
        out += QLatin1Char('"');
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        if (!qIsFinite(v.toDouble())) return false;
        out += v.toString();
        return true;
    default:
        if (!IsWholeNumber(v)) return false;
        out += v.toString();
        return true;
    }
}
}  // namespace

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

std::unique_ptr<PagesAhead> ReadAllPagesAhead(int t, const QString& first, const QString& sql, const QString& keyColumn,
                                              int pageRows) {
    if (S().dialect.engine() != SqlDialect::Engine::PostgreSQL || S().txDepth > 0 || !db().isOpen() || !validSlot(t) ||
        !SqlDialect::isIdentifier(keyColumn) || !zolPgStatement::isNative(db()))
        return nullptr;
    // The planner's row estimate of the table (no scan); unknown (never analysed) counts as small.
    double estimate = -1;
    const bool read = ReadRows(QStringLiteral("SELECT c.reltuples FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                              "WHERE c.relname = lower(?) AND n.nspname = current_schema()"),
                               {tableName(t)}, [&](const zolSqlStatement& row) {
                                   estimate = row.doubleValue(0);
                                   return false;
                               });
    if (!read || estimate <= pageRows) return nullptr;
    return zolPgStatement::readAhead(db(), S().dialect.renderStatement(first).value(0),
                                     S().dialect.renderStatement(sql).value(0), QByteArray(), keyColumn, pageRows);
}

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

QString insertStatement(const QString& table, const QStringList& columns) {
    QString marks = QStringLiteral("?,").repeated(columns.size());
    marks.chop(1);
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
           QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
}
}  // namespace

void WriteInserts(int t, const QStringList& columns, size_t count, const InsertValues& values, size_t* written) {
    if (count == 0) return;
    if (!validSlot(t)) throw zolRuntimeError(9, QStringLiteral("Subscript out of range"));
    if (S().dialect.engine() != SqlDialect::Engine::SQLite)
        throw zolRuntimeError(-1, QStringLiteral("The rows cannot be written to ") + tableName(t));
    const QString table = tableName(t);
    Columns_t meta;
    const std::vector<const zolColumnInfo*> kinds = batchColumns(table, columns, false, meta);
    const QString sql = insertStatement(table, columns);
    size_t row = 0;
    zolSqlStatement* statement = nullptr;
    const std::function<void(int, const zolInsertValue&)> each = [&](int col, const zolInsertValue& v) {
        if (col >= 0 && size_t(col) < kinds.size()) bindForColumn(*statement, col, v, kinds[size_t(col)]);
    };
    const std::function<void(zolSqlStatement&)> bind = [&](zolSqlStatement& q) {
        statement = &q;
        values(row, each);
    };
    Failure f;
    for (; row < count; ++row) {
        Prepared* p = run(sql, {}, f, true, QString(), true, bind);
        if (!p) raise(f);
        p->query->finish();
        if (written) ++*written;
    }
}

void WriteRows(int t, RowsWrite kind, const QStringList& columns, const std::vector<QVariantList>& rows,
               size_t* written) {
    if (rows.empty()) return;
    if (!validSlot(t)) throw zolRuntimeError(9, QStringLiteral("Subscript out of range"));
    const QString table = tableName(t);
    const bool update = kind == RowsWrite::Update;
    Columns_t meta;
    const std::vector<const zolColumnInfo*> kinds = batchColumns(table, columns, update, meta);
    const qsizetype n = columns.size();
    const qsizetype sets = update ? n - 1 : n;
    const QString key = columns.last();
    Failure f;
    if (S().dialect.engine() == SqlDialect::Engine::PostgreSQL) {
        QString json;
        json.reserve(qsizetype(rows.size()) * n * 24);
        json += QLatin1Char('[');
        for (const QVariantList& row : rows) {
            if (json.size() > 1) json += QLatin1Char(',');
            json += QLatin1Char('{');
            for (qsizetype i = 0; i < n; ++i) {
                if (i) json += QLatin1Char(',');
                json += QLatin1Char('"') + kinds[size_t(i)]->name + QStringLiteral("\":");
                if (!appendJson(json, toDb(row.value(i), kinds[size_t(i)])))
                    throw zolRuntimeError(-1, QStringLiteral("A value of ") + columns[i] + QStringLiteral(" cannot be written in a batch"));
            }
            json += QLatin1Char('}');
        }
        json += QLatin1Char(']');
        const QString source = QStringLiteral("json_populate_recordset(CAST(NULL AS ") + table +
                               QStringLiteral("), CAST(? AS json)) AS zol_rows");
        QString sql;
        if (update) {
            QStringList assign;
            for (qsizetype i = 0; i < sets; ++i) assign << columns[i] + QStringLiteral(" = zol_rows.") + columns[i];
            sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" AS zol_t SET ") + assign.join(QLatin1Char(',')) +
                  QStringLiteral(" FROM ") + source + QStringLiteral(" WHERE zol_t.") + key + QStringLiteral(" = zol_rows.") + key;
        } else {
            QStringList from;
            for (const QString& c : columns) from << QStringLiteral("zol_rows.") + c;
            sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
                  QStringLiteral(") SELECT ") + from.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + source;
        }
        Prepared* p = run(sql, {json}, f);
        if (!p) raise(f);
        p->query->finish();
        if (written) *written += rows.size();
        return;
    }
    QString sql;
    if (update) {
        QStringList assign;
        for (qsizetype i = 0; i < sets; ++i) assign << columns[i] + QStringLiteral("=?");
        sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + assign.join(QLatin1Char(',')) +
              QStringLiteral(" WHERE ") + key + QStringLiteral("=?");
    } else {
        sql = insertStatement(table, columns);
    }
    zolInsertValue scratch;
    const QVariant none;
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

qint32 ExecuteSQL(const QString& sql, const QVariantList& params, ExecMode mode, bool* ok) {
    if (ok) *ok = true;
    if (sql.contains(QLatin1String("Invt")) && sql.contains(QLatin1String("DELETE"))) LogDeletedRecord(5);
    QString alterTable, alterDef;
    if (S().dialect.engine() == SqlDialect::Engine::SQLite && SqlDialect::parseAlterColumn(sql, alterTable, alterDef)) {
        Failure f;
        const bool done = sqliteAlterColumn(alterTable, alterDef, f);
        schemaChanged();
        if (done) return -1;
        if (mode == ExecMode::Upgrade && f.type == QSqlError::StatementError) return 0;
        LogSqlError(f.number, f.description, f.source, sql);
        if (mode == ExecMode::Upgrade) return 0;
        if (ok) *ok = false;
        return kExecuteFailed;
    }
    const QStringList statements = S().dialect.renderStatement(sql);
    qint32 total = 0;
    for (const QString& s : statements) {
        Failure f;
        const bool schema = isSchemaStatement(s);
        bool ran;
        int affected = 0;
        if (schema) {
            dropPrepared();
            ran = runDirect(s, f, &affected);
            schemaChanged();
            if (ran) affected = -1;
        } else {
            Prepared* p = run(s, params, f);
            ran = p != nullptr;
            if (p) {
                affected = p->query->isSelect() ? 0 : p->query->numRowsAffected();
                p->query->finish();
            }
        }
        if (!ran) {
            if (mode == ExecMode::Upgrade && f.type == QSqlError::StatementError) return 0;
            LogSqlError(f.number, f.description, f.source, sql);
            if (mode == ExecMode::Upgrade) return 0;
            if (ok) *ok = false;
            return kExecuteFailed;
        }
        total = statements.size() == 1 ? affected : (affected < 0 ? -1 : total + affected);
    }
    return total;
}

qint32 Execute(const QString& sql, const QVariantList& params) {
    QString alterTable, alterDef;
    if (S().dialect.engine() == SqlDialect::Engine::SQLite && SqlDialect::parseAlterColumn(sql, alterTable, alterDef)) {
        Failure f;
        const bool done = sqliteAlterColumn(alterTable, alterDef, f);
        schemaChanged();
        if (!done) raise(f);
        return -1;
    }
    const QStringList statements = S().dialect.renderStatement(sql);
    qint32 total = 0;
    for (const QString& s : statements) {
        Failure f;
        if (isSchemaStatement(s)) {
            dropPrepared();
            int affected = 0;
            const bool ran = runDirect(s, f, &affected);
            schemaChanged();
            if (!ran) raise(f);
            total = -1;
            continue;
        }
        Prepared* p = run(s, params, f);
        if (!p) raise(f);
        total += p->query->isSelect() ? 0 : p->query->numRowsAffected();
        p->query->finish();
    }
    return total;
}

void LogDeletedRecord(int t, const QString&) {
    const QString values = S().registry ? S().registry->InsertValues(t) : QString();
    const QString name = validSlot(t) ? S().defs[t].TableName : QString();
    appendLines(dataFile(QStringLiteral("DeleteRecall.txt")),
                {nowText() + QLatin1Char(' ') + gsUserID + QStringLiteral("  ") + programName(),
                 QStringLiteral("INSERT INTO ") + name + QStringLiteral(" VALUES(") + values + QLatin1Char(')')});
}

void LogSqlError(const QString& number, const QString& description, const QString& source, const QString& sql) {
    appendLines(dataFile(QStringLiteral("SQLERR.log")),
                {nowText() + gsUserID + programName() + QStringLiteral(" [EXE FAIL]") + number +
                     QStringLiteral(" Description: ") + scrub(description) + QStringLiteral(" Source: ") + source,
                 sql});
    rk_Prompt::show(QStringLiteral("An error occurred in executing SQL. View SQLERR.log in datapath for details."),
                    programTitle());
}

// ---- Transactions ----------------------------------------------------------------------

namespace {
// A savepoint statement of the import's nesting. On SQLite it is prepared once and kept
// with the other statements: an import takes a savepoint per record, and parsing the two
// statements again for each one cost as much as a row's own writes. A server's driver
// prepares only data statements, so there it runs as it stands.
bool runSavepoint(const QString& sql, Failure& f) {
    if (S().dialect.engine() != SqlDialect::Engine::SQLite) return runDirect(sql, f);
    Prepared* p = run(sql, {}, f);
    if (!p) return false;
    p->query->finish();
    return true;
}

QString savepointName(int depth) {
    static QStringList names;
    while (names.size() <= depth) names << QStringLiteral("zol_tx%1").arg(names.size());
    return names.at(depth);
}
}  // namespace

bool BeginTrans() {
    if (!ensureConnection()) return false;
    endImplicitRead();
    ++S().txnSerial;
    Failure f;
    if (S().txDepth == 0) {
        if (!db().transaction()) return false;
    } else if (!runSavepoint(QStringLiteral("SAVEPOINT ") + savepointName(S().txDepth), f)) {
        return false;
    }
    ++S().txDepth;
    return true;
}

bool EndTrans() {
    if (S().txDepth == 0) return true;
    ++S().txnSerial;
    Failure f;
    --S().txDepth;
    // Releasing a savepoint keeps every statement valid: an import takes one per record,
    // and preparing each statement again for every record would cost more than the writes.
    if (S().txDepth > 0) return runSavepoint(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(S().txDepth), f);
    dropPrepared();
    return db().commit();
}

bool AbortTrans() {
    if (S().txDepth == 0) return true;
    ++S().txnSerial;
    ++S().dataVersion;
    Failure f;
    --S().txDepth;
    dropPrepared();
    if (S().txDepth == 0) return db().rollback();
    return runDirect(QStringLiteral("ROLLBACK TO SAVEPOINT zol_tx%1").arg(S().txDepth), f) &&
           runDirect(QStringLiteral("RELEASE SAVEPOINT zol_tx%1").arg(S().txDepth), f);
}

bool InTransaction() { return S().txDepth > 0; }

bool SavepointBegin(const QString& name) {
    Failure f;
    return SqlDialect::isIdentifier(name) && !name.contains(QLatin1Char('.')) &&
           runDirect(QStringLiteral("SAVEPOINT ") + name, f);
}

bool SavepointRelease(const QString& name) {
    Failure f;
    return SqlDialect::isIdentifier(name) && !name.contains(QLatin1Char('.')) &&
           runDirect(QStringLiteral("RELEASE SAVEPOINT ") + name, f);
}

bool SavepointRollback(const QString& name) {
    Failure f;
    return SqlDialect::isIdentifier(name) && !name.contains(QLatin1Char('.')) &&
           runDirect(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name, f);
}

}  // namespace ZolDBRK_MSDE
