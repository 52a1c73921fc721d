// The record engine's connection: the engine's state, the one data connection and its
// set-up, the statement runner with its cache of prepared statements, SQLite's shared
// read transaction, and the transactions and savepoints of the callers.
#include "ZolDBRK_MSDE.h"
#include "ZolDBRK_MSDE_Internal.h"

#include "common/rk_Files.h"
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "common/rk_Secret.h"
#include "common/zolError.h"
#include "station/clsDataPath.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <utility>

QString gsUserID;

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
}  // namespace

namespace detail {

QString scrub(QString text) {
    if (!gsPassword.isEmpty()) text.replace(gsPassword, QStringLiteral("********"));
    return text;
}

namespace {
// SQLite's primary result codes of a site's trouble: busy, locked, out of memory, read-only,
// interrupted, input/output, damaged, full, cannot open, lock protocol, not a database.
bool sqliteSiteFault(int code) {
    switch (code & 0xff) {
    case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 13: case 14: case 15: case 26: return true;
    default: return false;
    }
}
// PostgreSQL's SQLSTATE classes and codes of a site's trouble: connection (08), transaction
// rolled back by the server (40: a deadlock, serialization), insufficient resources (53: the
// disk full, out of memory, too many connections), object in use or a lock not had (55006,
// 55P03), a read-only transaction (25006), operator intervention (57: shut down,
// cancelled), the system's own (58), internal (XX).
bool postgresSiteFault(const QString& state) {
    if (state.size() != 5) return false;
    const QString cls = state.left(2);
    return cls == QLatin1String("08") || cls == QLatin1String("40") || cls == QLatin1String("53") ||
           cls == QLatin1String("57") || cls == QLatin1String("58") || cls == QLatin1String("XX") ||
           state == QLatin1String("55006") || state == QLatin1String("55P03") || state == QLatin1String("25006");
}
}  // namespace

Failure failureOf(const QSqlError& e) {
    Failure f;
    f.number = e.nativeErrorCode().isEmpty() ? QStringLiteral("-1") : e.nativeErrorCode();
    // Only the first line of the server's text: its DETAIL lines quote the row's values,
    // which may hold personal data or password text.
    QString text0 = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    text0 = text0.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r')).trimmed();
    // SQLite's refusal of a value its column cannot hold reads as the server's.
    f.description = scrub(SqlDialect::refusalText(text0));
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
    bool numbered = false;
    const int code = f.number.toInt(&numbered);
    const bool site = e.type() == QSqlError::ConnectionError ||
                      (S().dialect.engine() == SqlDialect::Engine::SQLite && numbered && sqliteSiteFault(code)) ||
                      (S().dialect.engine() == SqlDialect::Engine::PostgreSQL && postgresSiteFault(f.number));
    if (site && S().siteRefusal.isEmpty())
        S().siteRefusal = f.description.isEmpty() ? QStringLiteral("error ") + f.number : f.description;
    return f;
}

Failure refusedFailure(const QString& refusal) {
    // SQLITE_CONSTRAINT_CHECK, as the statement itself would have failed on the column's CHECK.
    return failureOf(QSqlError(QStringLiteral("Unable to fetch row"), SqlDialect::failedCheckText(refusal),
                               QSqlError::StatementError, QStringLiteral("275")));
}

void trace(const QString& line) {
    const QString path = QDir(rk_Files::gfs_ProgramFolder()).filePath(QStringLiteral("52.txt"));
    // Every start appends to it: it is cut back as the log is, so years of starts never fill
    // the program folder's disk.
    rk_Files::gfb_CutBackToTail(path, kTraceCutAtBytes, kTraceKeepBytes);
    appendLines(path, {scrub(line)});
}

QSqlDatabase db() {
    settleSent();
    return QSqlDatabase::database(kConnection, false);
}

void settleSent() {
    if (zolSqlStatement* s = std::exchange(S().sent, nullptr)) s->collect();
}

// The held statements' results let go, so that no read is pending over a transaction's end.
void finishPrepared() {
    settleSent();
    for (auto& [sql, p] : S().prepared) p->query->finish();
    if (S().uncached) S().uncached->query->finish();
}

void dropPrepared() {
    settleSent();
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

Prepared* run(const QString& sql, const QVariantList& params, Failure& f, bool cache, const QString& table,
              bool converted, const std::function<void(zolSqlStatement&)>& bind, bool send) {
    settleSent();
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
    if (bind) {
        S().refused = QString();
        bind(*p->query);
        if (!S().refused.isNull()) {
            f = refusedFailure(std::exchange(S().refused, QString()));
            return nullptr;
        }
    } else {
        for (int i = 0; i < params.size(); ++i) p->query->bindValue(i, converted ? params[i] : toDb(params[i], nullptr));
    }
    if (!(send ? p->query->send() : p->query->exec())) {
        f = failureOf(p->query->lastError());
        p->query->finish();
        return nullptr;
    }
    if (send) S().sent = p->query.get();
    return p;
}

bool runDirect(const QString& sql, Failure& f, int* affected) {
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

void raise(const Failure& f) {
    throw zolRuntimeError(f.number.toInt(), f.description, f.source);
}

bool ensureConnection() {
    gbDBConnected = db().isOpen();
    if (!gbDBConnected) {
        QString name;
        OpenConnection(name);
    }
    return gbDBConnected;
}

}  // namespace detail

using namespace detail;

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
void setEndProgram(std::function<int()> end) { S().endProgram = std::move(end); }
void setNoticeLog(std::function<void(const QString&)> log) { S().noticeLog = std::move(log); }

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

namespace {

// What a user changes here when the program cannot have its database: the settings'
// [DATABASE] section (and, for a data folder, the command line's /DATAPATH=), as this
// system has no configuration program of its own.
QString databaseSettingsText() {
    const bool sqlite = S().dialect.engine() == SqlDialect::Engine::SQLite;
    const QString what = sqlite ? QStringLiteral("Name the data folder (/DATAPATH= on the command line, or DATAPATH) and the "
                                                 "database file (DBName)")
                                : QStringLiteral("Name the server (Server) and the database (DBName)");
    return what + QStringLiteral(" in section [DATABASE] of ") + rk_Registry::SettingsPlace(rk_Registry::kZolSettings) +
           QStringLiteral("; a new site starts from an empty ") + (sqlite ? QStringLiteral("file") : QStringLiteral("database")) +
           QStringLiteral(" of that name, whose tables are made at its first start.");
}

// Where the program looked for the database it did not find.
QString databaseNotFoundText() {
    const QString name = gsDBName.trimmed();
    if (name.isEmpty()) return QStringLiteral("No database is named.");
    if (S().dialect.engine() != SqlDialect::Engine::SQLite)
        return QStringLiteral("The server ") + gsServer.trimmed() + QStringLiteral(" has no database ") + name + QLatin1Char('.');
    if (QDir::isAbsolutePath(name)) return QStringLiteral("There is no database file ") + name + QLatin1Char('.');
    const QString folder = QDir::toNativeSeparators(goDataPath().DataPath().trimmed());
    return QStringLiteral("The data folder ") + folder +
           (QFileInfo(folder).isDir() ? QStringLiteral(" holds no database ") + name + QLatin1Char('.')
                                      : QStringLiteral(" cannot be reached."));
}

}  // namespace

namespace detail {

[[noreturn]] void endWithoutDatabase() {
    const int status = S().endProgram ? S().endProgram() : 1;
    std::exit(status);
}

}  // namespace detail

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
    const QString engine = rk_Registry::GetSetting(app, sec, QStringLiteral("Engine"));
    bool known = true;
    S().dialect = SqlDialect(SqlDialect::engineFromSetting(engine, &known));
    if (!known) {
        // A misspelt engine is no engine: the site it meant may be a server's.
        rk_Prompt::show(QStringLiteral("The database engine ") + engine.trimmed() +
                            QStringLiteral(" is not known: Engine in section [DATABASE] of ") +
                            rk_Registry::SettingsPlace(app) + QStringLiteral(" names ") +
                            SqlDialect::knownEngineSettings() + QStringLiteral(" (blank is SQLITE)."),
                        programTitle(), rk_Prompt::Icon::Critical);
        endWithoutDatabase();
    }
    const bool sqlite = S().dialect.engine() == SqlDialect::Engine::SQLite;
    gsDBName = rk_Registry::GetSetting(app, sec, QStringLiteral("DBName"));
    gsServer = rk_Registry::GetSetting(app, sec, QStringLiteral("Server"));
    if (!sqlite && gsServer.trimmed().isEmpty()) {
        gsServer = RunDataConfiguration();
        if (gsServer.trimmed().isEmpty()) {
            rk_Prompt::show(QStringLiteral("No database server is named.\r\n") + databaseSettingsText(), programTitle(),
                            rk_Prompt::Icon::Critical);
            endWithoutDatabase();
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
        // folder can be reached. When it cannot, the database is not found either, and
        // that one box says which folder and what to change.
        status = QFileInfo(goDataPath().DataPath().trimmed()).isDir() || QDir::isAbsolutePath(gsDBName.trimmed()) ? 1 : 0;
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
    } else if (!sqlite) {
        rk_Prompt::show(errNumber.isEmpty() ? errText : errText + QStringLiteral(" (error ") + errNumber + QLatin1Char(')'),
                        QStringLiteral("ZOL MSDE"), rk_Prompt::Icon::Critical);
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
    rk_Prompt::show(QStringLiteral("Database not found.\r\n") + databaseNotFoundText() + QStringLiteral("\r\n") +
                        databaseSettingsText(),
                    programTitle(), rk_Prompt::Icon::Critical);
    endWithoutDatabase();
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

// On PostgreSQL each savepoint statement is a round trip to the server, and an import
// makes four a record (its own savepoint and the insert's, each begun and released). A
// release is held back and sent in one text with the next savepoint begun, so a record
// costs two. Until then the statements between run inside a savepoint the server still
// holds, which changes nothing they do; a rollback to an outer savepoint, or the release
// of one, takes it along, and the end of the transaction drops it. Only inside the
// engine's own transaction: a transaction begun anew never sees a release held earlier.
bool detail::runSavepointStep(SavepointStep step, const QString& name, Failure& f) {
    const bool hold = S().dialect.engine() == SqlDialect::Engine::PostgreSQL && S().txDepth > 0;
    if (!hold) S().heldRelease.clear();
    switch (step) {
    case SavepointStep::Release:
        if (hold) {
            // A savepoint still open was begun before the held one (a begin sends the held
            // release first), so releasing it releases the held one too.
            S().heldRelease = name;
            return true;
        }
        return runSavepoint(QStringLiteral("RELEASE SAVEPOINT ") + name, f);
    case SavepointStep::Rollback:
        S().heldRelease.clear();  // begun later than `name`: undone with it
        return runDirect(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name, f);
    case SavepointStep::Begin: {
        QString sql = QStringLiteral("SAVEPOINT ") + name;
        if (!S().heldRelease.isEmpty()) sql.prepend(QStringLiteral("RELEASE SAVEPOINT ") + S().heldRelease + QStringLiteral("; "));
        S().heldRelease.clear();
        return runSavepoint(sql, f);
    }
    }
    return false;
}

bool BeginTrans() {
    if (!ensureConnection()) return false;
    endImplicitRead();
    ++S().txnSerial;
    Failure f;
    if (S().txDepth == 0) {
        S().heldRelease.clear();
        S().rowsInserted = 0;
        if (!db().transaction()) return false;
    } else if (!runSavepointStep(SavepointStep::Begin, savepointName(S().txDepth), f)) {
        return false;
    }
    ++S().txDepth;
    return true;
}

bool BeginWriteTrans() {
    if (S().txDepth > 0 || S().dialect.engine() != SqlDialect::Engine::SQLite) return BeginTrans();
    if (!ensureConnection()) return false;
    endImplicitRead();
    ++S().txnSerial;
    Failure f;
    // BEGIN IMMEDIATE: a deferred transaction that reads and then writes can meet another
    // station's writer half way, and SQLite then refuses one of them at once instead of
    // letting it wait. The commit and rollback are the driver's own.
    if (!runDirect(QStringLiteral("BEGIN IMMEDIATE"), f)) {
        LogSqlError(f.number, f.description, f.source, QStringLiteral("BEGIN IMMEDIATE"));
        return false;
    }
    ++S().txDepth;
    return true;
}

bool LockRows(int t, const QString& where, const QVariantList& params) {
    if (S().txDepth == 0) return false;
    QString table;
    if (!checkTable(t, &table)) return false;
    QString sql;
    switch (S().dialect.engine()) {
    case SqlDialect::Engine::SQLite: return true;
    case SqlDialect::Engine::PostgreSQL:
        sql = QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE ") + where + QStringLiteral(" FOR UPDATE");
        break;
    default:
        sql = QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WITH (UPDLOCK, ROWLOCK) WHERE ") + where;
        break;
    }
    Failure f;
    Prepared* p = run(sql, params, f, false);
    if (!p) {
        LogSqlError(f.number, f.description, f.source, sql);
        return false;
    }
    p->query->finish();
    return true;
}

bool EndTrans() {
    if (S().txDepth == 0) return true;
    ++S().txnSerial;
    Failure f;
    --S().txDepth;
    // Releasing a savepoint keeps every statement valid: an import takes one per record,
    // and preparing each statement again for every record would cost more than the writes.
    if (S().txDepth > 0) return runSavepointStep(SavepointStep::Release, savepointName(S().txDepth), f);
    S().heldRelease.clear();
    // As an undoing drops them (AbortTrans): after the transaction's end, which a statement
    // refused outside any savepoint may have left in its failed state.
    finishPrepared();
    const bool committed = db().commit();
    dropPrepared();
    return committed;
}

bool AbortTrans() {
    if (S().txDepth == 0) return true;
    ++S().txnSerial;
    ++S().dataVersion;
    Failure f;
    --S().txDepth;
    // The statements are dropped once the transaction is undone: a server refuses to free a
    // statement while its transaction is in the failed state a refused statement leaves, and
    // would keep each of them for the rest of the session, a set more for every record
    // undone.
    finishPrepared();
    bool undone;
    if (S().txDepth == 0) {
        S().heldRelease.clear();
        undone = db().rollback();
    } else {
        undone = runSavepointStep(SavepointStep::Rollback, savepointName(S().txDepth), f) &&
                 runSavepointStep(SavepointStep::Release, savepointName(S().txDepth), f);
    }
    dropPrepared();
    return undone;
}

bool InTransaction() { return S().txDepth > 0; }

namespace {
bool namedStep(SavepointStep step, const QString& name) {
    Failure f;
    return SqlDialect::isIdentifier(name) && !name.contains(QLatin1Char('.')) && runSavepointStep(step, name, f);
}
}  // namespace

QString SiteRefusal() { return S().siteRefusal; }
void ClearSiteRefusal() { S().siteRefusal.clear(); }

bool SavepointBegin(const QString& name) { return namedStep(SavepointStep::Begin, name); }
bool SavepointRelease(const QString& name) { return namedStep(SavepointStep::Release, name); }
bool SavepointRollback(const QString& name) { return namedStep(SavepointStep::Rollback, name); }

}  // namespace ZolDBRK_MSDE
