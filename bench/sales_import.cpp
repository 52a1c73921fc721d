// HSALERCV at the hub over n stores' STSA zips of s sales of 3 lines each, a tenth on a
// customer's account (defaults: 10 and 100 stores, 10,000 sales): into an empty hub, then
// again with every sale there. Beside it the floor for the same work on a copy of the
// same database: Info-ZIP unzip of each zip, then the sqlite3 shell loading the rows as
// CSV into staging tables and upserting them set-wise into the same tables and indexes
// (the store's copy, the consolidated tables numbered by row number over the highest
// HubUID, the history rows and the customers' balances), every statement along an index.
// After the timed passes the floor's rows are compared with ours (every row of every
// table, so the HubUIDs too; the customers' balances): a floor doing less is no floor.
// Prints the times, their ratios, each pass's peak memory and the machine's load
// (target: within 3x of the floor, memory flat).
//
//   bench_sales_import [stores ...] [-s sales]
// Each store count runs in a process of its own, so its peak memory is its own. The work
// folder is a temporary one under TMPDIR; ZOL_BENCH_KEEP=1 keeps it, the floor's script
// (floor.sql) with it. ZOL_BENCH_CACHE_KB=<n> opens both sides' page caches at n KB in place
// of the engine's own size (to see what the cache's size costs each side). Ours is also
// shown with its page cache's hits, misses, writes and spills of each pass.
#include "benchSite.h"
#include "common/rk_Registry.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellTask.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "storeupload/pellStoreUploads.h"
#include "tables/ZolDBRK_TenderTypes.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_ConsolidatedHistory.h"
#include "tables/zolDBRK_Names.h"
#include "tables/zolDBRK_SalesHead.h"
#include "tables/zolDBRK_SalesItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>
#include <tuple>

namespace M = ZolDBRK_MSDE;
namespace R = pellDBRK_Interface;

namespace {

constexpr int kLines = 3;
constexpr int kCustomers = 1000;

QStringList columns(const QString& table) {
    QSqlQuery q(M::goConnection());
    q.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" LIMIT 0"));
    QStringList out;
    for (int i = 0; i < q.record().count(); ++i) out << q.record().fieldName(i);
    return out;
}

bool run(const QString& program, const QStringList& args, const QString& input = {}) {
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty()) {
        p.write(input.toUtf8());
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// A field of the module's record as a CSV value of its column.
QString csvValue(const zolDBRK_Frame::TableModule& m, int i) {
    const QVariant v = m.get(i);
    switch (m.field(i).kind) {
    case rk_Packed::Kind::Currency: return QString::number(double(v.toLongLong()) / 10000.0, 'f', 4);
    case rk_Packed::Kind::Single: return QString::number(v.toFloat());
    case rk_Packed::Kind::Text: return QLatin1Char('"') + v.toString().trimmed().replace('"', "\"\"") + QLatin1Char('"');
    default: return v.toString();
    }
}

// The page cache size asked for both sides (PRAGMA cache_size), the engine's own when unset.
QString benchCacheSize() {
    const QByteArray kb = qgetenv("ZOL_BENCH_CACHE_KB");
    return kb.isEmpty() ? QStringLiteral("-32768") : QStringLiteral("-") + QString::number(kb.toLongLong());
}

// The zips (STSA<stamp><store>.ZIP) and, for the floor, the same rows as CSV.
bool generate(const QString& gen, int stores, int sales) {
    auto& head = zolDBRK_SalesHead::module(R::tblSalesHead);
    auto& line = zolDBRK_SalesItem::module(R::tblSalesItem);
    auto& h = zolDBRK_SalesHead::gSalesHeadRec;
    auto& l = zolDBRK_SalesItem::gSalesItemRec;
    rk_Packed::Writer w(1 << 20);
    for (int s = 2; s < stores + 2; ++s) {
        const QString digits = QStringLiteral("%1").arg(s, 4, 10, QLatin1Char('0'));
        QFile exp(gen + QStringLiteral("/STSA") + digits + QStringLiteral(".EXP"));
        QFile heads(gen + QStringLiteral("/H") + digits + QStringLiteral(".csv"));
        QFile lines(gen + QStringLiteral("/L") + digits + QStringLiteral(".csv"));
        if (!exp.open(QIODevice::WriteOnly) || !heads.open(QIODevice::WriteOnly) || !lines.open(QIODevice::WriteOnly))
            return false;
        for (int id = 1; id <= sales; ++id) {
            const bool account = id % 10 == 0;
            zolDBRK_SalesHead::ClearRecord();
            h.SALEID = id;
            head.setFieldValue(QStringLiteral("SaleDate"), QStringLiteral("20261214"));
            head.setFieldValue(QStringLiteral("Invoice"), QString::number(id));
            h.Store = qint16(s);
            h.Station = 1;
            if (account) head.setFieldValue(QStringLiteral("ARCode"), QStringLiteral("C%1").arg(id / 10 % kCustomers, 4, 10, QLatin1Char('0')));
            h.TotalSale = 60 * 10000;
            h.SubTotal = h.TotalSale;
            h.Poll = QStringLiteral("Y");
            h.Tenders = 1;
            h.TenderLines[0].TendType = account ? 0 : 1;
            h.TenderLines[0].TendAmount = h.TotalSale;
            QStringList csv;
            for (int i = 0; i < zolDBRK_SalesHead::kColumnCount; ++i) csv << csvValue(head, i);
            heads.write(csv.join(QLatin1Char(',')).toUtf8() + '\n');
            h.Spare = kLines * 10000;
            w.clear();
            head.Pack(w);
            for (int n = 1; n <= kLines; ++n) {
                zolDBRK_SalesItem::ClearRecord();
                l.SaleID = id;
                l.StoreNum = qint16(s);
                line.setFieldValue(QStringLiteral("Invoice"), QString::number(id));
                l.LineNum = qint16(n);
                l.InvUID = 100 + n;
                l.Ordered = l.Shipped = 1;
                l.LineTotal = l.ItemPrice = l.ListPrice = n * 10 * 10000;
                l.Poll = QStringLiteral("Y");
                line.setFieldValue(QStringLiteral("SL"), QString::number(100 + n));
                line.Pack(w);
                csv.clear();
                for (int i = 0; i < line.fieldCount(); ++i) csv << csvValue(line, i);
                lines.write(csv.join(QLatin1Char(',')).toUtf8() + '\n');
            }
            exp.write(w.data(), w.size());
        }
        exp.close();
        if (!run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-j"),
                                         gen + QStringLiteral("/STSA12141530") + digits + QStringLiteral(".ZIP"), exp.fileName()}))
            return false;
        exp.remove();
    }
    return true;
}

// The floor's work for every store on the sqlite3 shell: unzip, then the CSV rows upserted.
QString floorScript(const QString& gen, int stores) {
    const QStringList hc = columns(QStringLiteral("SALESHUBHEAD")), lc = columns(QStringLiteral("SALEHUBITEM"));
    auto except = [](QStringList c, const QString& drop) {
        c.removeIf([&](const QString& x) { return x.compare(drop, Qt::CaseInsensitive) == 0; });
        return c;
    };
    auto sets = [](const QStringList& c) {
        QStringList s;
        for (const QString& x : c) s << x + QStringLiteral(" = excluded.") + x;
        return s.join(QStringLiteral(", "));
    };
    const QStringList hNoUid = except(hc, QStringLiteral("HubUID")), lNoUid = except(lc, QStringLiteral("HubUID"));
    // The shell works with the page cache and temporary store the engine opens its
    // databases with, so that the floor does not pay for a smaller cache than ours.
    QString sql = QStringLiteral("PRAGMA cache_size = %1;\nPRAGMA temp_store = MEMORY;\n.mode csv\n").arg(benchCacheSize());
    for (int s = 2; s < stores + 2; ++s) {
        const QString d = QStringLiteral("%1").arg(s, 4, 10, QLatin1Char('0'));
        const QString sh = QStringLiteral("SALESHEAD") + d, si = QStringLiteral("SALESITEM") + d;
        sql += QStringLiteral("DELETE FROM stage_head; DELETE FROM stage_line;\n");
        sql += QStringLiteral(".import '%1/H%2.csv' stage_head\n.import '%1/L%2.csv' stage_line\n").arg(gen, d);
        sql += QStringLiteral("BEGIN;\n");
        sql += QStringLiteral("INSERT INTO %1 SELECT * FROM stage_head WHERE true ON CONFLICT(SALEID) DO UPDATE SET %2;\n")
                   .arg(sh, sets(hNoUid));
        sql += QStringLiteral("INSERT INTO %1 SELECT * FROM stage_line WHERE true ON CONFLICT(SaleID, LineNum) DO UPDATE SET %2;\n")
                   .arg(si, sets(lNoUid));
        sql += QStringLiteral("DELETE FROM mark; INSERT INTO mark SELECT IFNULL(MAX(HubUID), 0) FROM SALESHUBHEAD;\n");
        sql += QStringLiteral("INSERT INTO SALESHUBHEAD (%1, HubUID) SELECT %1, (SELECT m FROM mark) + row_number() OVER "
                              "(ORDER BY SALEID) FROM stage_head WHERE true ON CONFLICT(Store, SALEID) DO UPDATE SET %2;\n")
                   .arg(hNoUid.join(QStringLiteral(", ")), sets(hNoUid));
        QStringList lSel;
        for (const QString& c : lNoUid) lSel << QStringLiteral("l.") + c;
        sql += QStringLiteral("INSERT INTO SALEHUBITEM (%1, HubUID) SELECT %2, h.HubUID FROM stage_line l JOIN SALESHUBHEAD h "
                              "ON h.Store = l.StoreNum AND h.SALEID = l.SaleID WHERE true ON CONFLICT(HubUID, LineNum) "
                              "DO UPDATE SET %3;\n")
                   .arg(lNoUid.join(QStringLiteral(", ")), lSel.join(QStringLiteral(", ")), sets(lNoUid));
        // The posting: the sales this store's rows numbered that move an account (another
        // store's, a blank status, a known customer, an account tender, no history row yet),
        // their history rows, then each customer's sums in one pass over those sales alone.
        sql += QStringLiteral(
            "DELETE FROM moved; INSERT INTO moved SELECT h.Store, h.Invoice, h.SaleDate, h.TendAmount1, h.ARCode, h.HubUID "
            "FROM SALESHUBHEAD h WHERE h.HubUID > (SELECT m FROM mark) AND h.Store <> 1 AND RTRIM(h.ARCode) <> '' AND "
            "RTRIM(h.Status) = '' AND h.TendType1 = 0 AND EXISTS (SELECT 1 FROM Names n WHERE n.ARCode = h.ARCode) AND "
            "NOT EXISTS (SELECT 1 FROM ConsolidatedSales c WHERE c.ARCode = h.ARCode AND c.InvDate = h.SaleDate AND "
            "c.Store = h.Store AND c.Invoice = h.Invoice);\n"
            "INSERT INTO ConsolidatedSales (Store, Invoice, InvDate, Amount, PaymentDesc, ARCode, Poll, Spare) "
            "SELECT Store, Invoice, InvDate, Amount, '', ARCode, 'Y', 'N' FROM moved;\n"
            "DELETE FROM posted; INSERT INTO posted SELECT m.ARCode, SUM(m.Amount), SUM((SELECT IFNULL(SUM(i.LineTotal), 0) "
            "FROM SALEHUBITEM i WHERE i.HubUID = m.HubUID AND (+i.InvUID = 1 OR +i.InvUID > 10))) FROM moved m GROUP BY m.ARCode;\n"
            "UPDATE Names SET ConsolidatedBalance = ConsolidatedBalance + p.amount, BALANCE = ConsolidatedBalance + p.amount, "
            "TOTALSALES = TOTALSALES + p.items, POLL = 'Y' FROM posted p WHERE Names.ARCode = p.ARCode;\n");
        sql += QStringLiteral("COMMIT;\n");
    }
    return sql;
}

// The floor must do the work ours does: after each pass every table it reaches holds the
// same rows in both databases (the HubUIDs among them), and every customer the same
// balances. Ours writes a customer's whole row back where the floor sets the sums alone,
// so only the posted columns of Names are compared. Prints what differs; True when nothing.
bool sameAsFloor(const QString& oursDb, const QString& floorDb, int stores, const char* pass) {
    QSqlQuery q(M::goConnection());
    auto scalar = [&](const QString& sql) -> qint64 {
        if (!q.exec(sql) || !q.next()) {
            std::fprintf(stderr, "%s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql));
            return -1;
        }
        return q.value(0).toLongLong();
    };
    if (!q.exec(QStringLiteral("ATTACH DATABASE '%1' AS o").arg(oursDb)) ||
        !q.exec(QStringLiteral("ATTACH DATABASE '%1' AS f").arg(floorDb))) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return false;
    }
    QStringList tables{QStringLiteral("SALESHUBHEAD"), QStringLiteral("SALEHUBITEM"), QStringLiteral("ConsolidatedSales")};
    for (int s = 2; s < stores + 2; ++s) {
        const QString d = QStringLiteral("%1").arg(s, 4, 10, QLatin1Char('0'));
        tables << QStringLiteral("SALESHEAD") + d << QStringLiteral("SALESITEM") + d;
    }
    const QString names = QStringLiteral("SELECT ARCode, ConsolidatedBalance, BALANCE, TOTALSALES, POLL FROM %1.Names");
    QList<std::pair<QString, QString>> sides;  // label, the rows as SELECT over schema %1
    for (const QString& t : tables) sides.append({t, QStringLiteral("SELECT * FROM %1.") + t});
    sides.append({QStringLiteral("Names"), names});
    bool same = true;
    QString counts;
    for (const auto& [label, rows] : sides) {
        const qint64 ours = scalar(QStringLiteral("SELECT COUNT(*) FROM (") + rows.arg(QStringLiteral("o")) + ')');
        const qint64 theirs = scalar(QStringLiteral("SELECT COUNT(*) FROM (") + rows.arg(QStringLiteral("f")) + ')');
        const qint64 onlyOurs = scalar(QStringLiteral("SELECT COUNT(*) FROM (%1 EXCEPT %2)")
                                           .arg(rows.arg(QStringLiteral("o")), rows.arg(QStringLiteral("f"))));
        const qint64 onlyTheirs = scalar(QStringLiteral("SELECT COUNT(*) FROM (%1 EXCEPT %2)")
                                             .arg(rows.arg(QStringLiteral("f")), rows.arg(QStringLiteral("o"))));
        if (ours != theirs || onlyOurs != 0 || onlyTheirs != 0) {
            std::fprintf(stderr, "  %s: %s: ours %lld rows, floor %lld; %lld only ours, %lld only the floor's\n", pass,
                         qPrintable(label), ours, theirs, onlyOurs, onlyTheirs);
            same = false;
        }
        if (!label.startsWith(QLatin1String("SALESHEAD")) && !label.startsWith(QLatin1String("SALESITEM")))
            counts += QStringLiteral(" %1 %2,").arg(label).arg(ours);
    }
    const qint64 owed = scalar(QStringLiteral("SELECT COUNT(*) FROM o.Names WHERE ConsolidatedBalance <> 0"));
    q.finish();
    q.exec(QStringLiteral("DETACH DATABASE f"));
    q.exec(QStringLiteral("DETACH DATABASE o"));
    counts.chop(1);
    std::printf("  %-19s floor's rows %s ours:%s; %lld customers owing\n", pass, same ? "equal" : "DIFFER from", qPrintable(counts),
                owed);
    return same;
}

// This process's peak resident memory since the last reset (VmHWM), in KB.
long peakKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts this process's peak memory afresh, so that each pass shows its own.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// The machine's load, said beside the times: other work on it slows both sides.
QString load() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QString();
}

// Processor seconds (user + system) of this process or of its children so far.
double cpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Pass {
    double seconds = -1;  // wall
    double cpu = -1;      // processor: less shaken by the machine's other work
    long peakKb = -1;
    QString cache;        // ours: the page cache's counts over the pass
};

// The page cache's hits, misses, writes and spills of this process's connection since the
// last call (each count started afresh), as a line; empty off SQLite.
QString cacheCounts() {
    const QVariant h = M::goConnection().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return {};
    sqlite3* db = *static_cast<sqlite3* const*>(h.constData());
    QStringList out;
    for (const auto& [op, name] : {std::pair{SQLITE_DBSTATUS_CACHE_HIT, "hits"}, std::pair{SQLITE_DBSTATUS_CACHE_MISS, "misses"},
                                   std::pair{SQLITE_DBSTATUS_CACHE_WRITE, "writes"}, std::pair{SQLITE_DBSTATUS_CACHE_SPILL, "spills"}}) {
        int cur = 0, high = 0;
        sqlite3_db_status(db, op, &cur, &high, 1);
        out << QStringLiteral("%1 %2").arg(cur).arg(QLatin1String(name));
    }
    return out.join(QStringLiteral(", "));
}

// ZOL_BENCH_STATEMENTS=1: each statement ours ran in a pass, by its text, with its runs and
// time (a trigger's work in its statement's), the costliest first; printed after the pass.
struct StatementCost {
    qint64 runs = 0;
    qint64 ns = 0;
};
QHash<QByteArray, StatementCost>& statementCosts() {
    static QHash<QByteArray, StatementCost> costs;
    return costs;
}
void traceStatements() {
    if (!qEnvironmentVariableIsSet("ZOL_BENCH_STATEMENTS")) return;
    const QVariant h = M::goConnection().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return;
    sqlite3* db = *static_cast<sqlite3* const*>(h.constData());
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, [](unsigned, void*, void* stmt, void* ns) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        StatementCost& c = statementCosts()[QByteArray(sql ? sql : "?").left(160)];
        ++c.runs;
        c.ns += *static_cast<qint64*>(ns);
        return 0;
    }, nullptr);
}
void printStatements(const char* pass) {
    if (!qEnvironmentVariableIsSet("ZOL_BENCH_STATEMENTS")) return;
    auto& costs = statementCosts();
    std::vector<std::pair<QByteArray, StatementCost>> all;
    for (auto it = costs.cbegin(); it != costs.cend(); ++it) all.emplace_back(it.key(), it.value());
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.second.ns > b.second.ns; });
    std::fprintf(stderr, "statements of ours, %s (runs, s, text):\n", pass);
    for (size_t i = 0; i < all.size() && i < 25; ++i)
        std::fprintf(stderr, "  %9lld %7.3f  %s\n", all[i].second.runs, all[i].second.ns / 1e9, all[i].first.constData());
    costs.clear();
}

int one(int stores, int sales) {
    QTemporaryDir tmp;
    if (qEnvironmentVariableIsSet("ZOL_BENCH_KEEP")) {
        tmp.setAutoRemove(false);
        std::fprintf(stderr, "work folder kept: %s\n", qPrintable(tmp.path()));
    }
    keepSettingsIn(tmp.path());
    const QString db = tmp.filePath(QStringLiteral("bench.db")), gen = tmp.filePath(QStringLiteral("gen")),
                  in = tmp.filePath(QStringLiteral("in")), work = tmp.filePath(QStringLiteral("work"));
    for (const QString& d : {gen, in, work}) QDir().mkpath(d);
    useBenchDatabase(tmp.path());
    M::giTableCount = R::kTableCount;
    if (!M::OpenDatabase()) return 1;
    R::Register(R::tblCommon, zolDBRK_Common::module());
    R::Register(R::tblSalesHubHead, zolDBRK_SalesHead::module(R::tblSalesHubHead));
    R::Register(R::tblSalesHead, zolDBRK_SalesHead::module(R::tblSalesHead));
    R::Register(R::tblSalesHubItem, zolDBRK_SalesItem::module(R::tblSalesHubItem));
    R::Register(R::tblSalesItem, zolDBRK_SalesItem::module(R::tblSalesItem));
    R::Register(R::tblNames, zolDBRK_Names::module());
    R::Register(R::tblTenderTypes, ZolDBRK_TenderTypes::module());
    R::Register(R::tblConsolidatedHistory, zolDBRK_ConsolidatedHistory::module());
    R::registry().install();
    zolDBRK_Common::gCommonRec.StoreNumber = 1;
    // Every table the import reaches, made as the program makes them.
    zolDBRK_SalesHead::InitTable(R::tblSalesHubHead, tmp.path(), QStringLiteral("0"));
    zolDBRK_SalesItem::InitTable(R::tblSalesHubItem, tmp.path(), QStringLiteral("0"));
    for (int s = 1; s < stores + 2; ++s) {
        const QString d = s == 1 ? QStringLiteral("1") : QStringLiteral("%1").arg(s, 4, 10, QLatin1Char('0'));
        zolDBRK_SalesHead::InitTable(R::tblSalesHead, tmp.path(), d);
        zolDBRK_SalesItem::InitTable(R::tblSalesItem, tmp.path(), d);
    }
    zolDBRK_Names::module().InitTable(R::tblNames, {tmp.path()});
    zolDBRK_ConsolidatedHistory::module().InitTable(R::tblConsolidatedHistory, {tmp.path()});
    ZolDBRK_TenderTypes::module().InitTable(R::tblTenderTypes, {tmp.path()});
    if (!benchExec(QStringLiteral("INSERT INTO Names (NameID, ARCode, ConsolidatedBalance, BALANCE, TOTALSALES, POLL) "
                             "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                             "SELECT x + 1, printf('C%04d', x), 0, 0, 0, 'N' FROM n")
                  .arg(kCustomers - 1)))
        return 1;
    if (qEnvironmentVariableIsSet("ZOL_BENCH_CACHE_KB") && !benchExec(QStringLiteral("PRAGMA cache_size = ") + benchCacheSize()))
        return 1;
    if (!generate(gen, stores, sales)) return 1;
    const QString floorDb = tmp.filePath(QStringLiteral("floor.db"));
    QFile::copy(db, floorDb);

    pellStoreUploads::gp_RegisterTasks();
    auto ours = [&]() -> Pass {
        for (const QString& z : QDir(gen).entryList({QStringLiteral("*.ZIP")})) QFile::copy(gen + '/' + z, in + '/' + z);
        pellGlobal::gsTaskCode = QStringLiteral("HSALERCV");
        pellGlobal::gsTaskParameters = QStringLiteral("IMPORTPATH=") + in;
        resetPeak();
        cacheCounts();
        const double cpu = cpuSeconds(RUSAGE_SELF);
        QElapsedTimer t;
        t.start();
        pellTask::DispatchTask(pellGlobal::gsTaskCode);
        const double s = t.nsecsElapsed() / 1e9;
        const double used = cpuSeconds(RUSAGE_SELF) - cpu;
        return {QDir(in).entryList(QDir::Files).isEmpty() ? s : -1, used, peakKb(), cacheCounts()};
    };
    const QString setup = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS stage_head AS SELECT * FROM SALESHEAD0002 WHERE 0;"
        "CREATE TABLE IF NOT EXISTS stage_line AS SELECT * FROM SALESITEM0002 WHERE 0;"
        "CREATE TABLE IF NOT EXISTS mark (m INTEGER);"
        "CREATE TABLE IF NOT EXISTS moved (Store, Invoice, InvDate, Amount, ARCode, HubUID);"
        "CREATE TABLE IF NOT EXISTS posted (ARCode, amount, items);");
    if (!run(QStringLiteral("sqlite3"), {floorDb, setup})) return 1;
    const QString script = floorScript(gen, stores);
    if (!tmp.autoRemove()) {
        QFile f(tmp.filePath(QStringLiteral("floor.sql")));
        if (f.open(QIODevice::WriteOnly)) f.write(script.toUtf8());
    }
    // The floor's peak is its sqlite3's (unzip's is a fraction of it), as /usr/bin/time says.
    const QString timeOut = tmp.filePath(QStringLiteral("floor.time"));
    auto floor = [&]() -> Pass {
        const double cpu = cpuSeconds(RUSAGE_CHILDREN);
        QElapsedTimer t;
        t.start();
        for (const QString& z : QDir(gen).entryList({QStringLiteral("*.ZIP")}))
            if (!run(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"), gen + '/' + z, QStringLiteral("-d"), work}))
                return {};
        if (!run(QStringLiteral("/usr/bin/time"), {QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), timeOut,
                                                   QStringLiteral("sqlite3"), floorDb},
                 script))
            return {};
        const double s = t.nsecsElapsed() / 1e9;
        QFile f(timeOut);
        return {s, cpuSeconds(RUSAGE_CHILDREN) - cpu,
                f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed().section(QLatin1Char('\n'), -1).toLong() : -1};
    };
    const QString loadBefore = load();
    traceStatements();
    const Pass ourEmpty = ours();
    printStatements("into an empty hub");
    const Pass floorEmpty = floor();
    const QString oursFirst = tmp.filePath(QStringLiteral("ours-first.db")), floorFirst = tmp.filePath(QStringLiteral("floor-first.db"));
    if (!benchExec(QStringLiteral("VACUUM INTO '%1'").arg(oursFirst)) || !QFile::copy(floorDb, floorFirst)) return 1;
    const Pass ourAgain = ours();
    printStatements("every sale there");
    const Pass floorAgain = floor();
    const QString loadAfter = load();
    // Checked after both passes' timings, on copies of the first pass's databases, so that
    // the check's own memory is in no pass's peak.
    bool same = sameAsFloor(oursFirst, floorFirst, stores, "into an empty hub");
    QFile::remove(oursFirst);
    QFile::remove(floorFirst);
    same = sameAsFloor(db, floorDb, stores, "every sale there") && same;
    QSqlQuery q(M::goConnection());
    q.exec(QStringLiteral("SELECT COUNT(*), MAX(HubUID) FROM SALESHUBHEAD"));
    q.next();
    std::printf("%3d stores x %d sales x %d lines: %lld consolidated heads, highest HubUID %lld (load %s before, %s after)\n",
                stores, sales, kLines, q.value(0).toLongLong(), q.value(1).toLongLong(), qPrintable(loadBefore),
                qPrintable(loadAfter));
    std::printf("  %-18s %11s %8s %7s   %11s %8s %7s   %11s %8s\n", "pass", "HSALERCV s", "floor s", "ratio", "HSALERCV cpu",
                "floor cpu", "ratio", "HSALERCV MB", "floor MB");
    for (const auto& [label, o, f] : {std::tuple{"into an empty hub", ourEmpty, floorEmpty}, std::tuple{"every sale there", ourAgain, floorAgain}})
        std::printf("  %-18s %11.1f %8.1f %6.2fx   %11.1f %8.1f %6.2fx   %11ld %8ld\n", label, o.seconds, f.seconds,
                    o.seconds / f.seconds, o.cpu, f.cpu, o.cpu / f.cpu, o.peakKb / 1024, f.peakKb / 1024);
    for (const auto& [label, o] : {std::pair{"into an empty hub", ourEmpty}, std::pair{"every sale there", ourAgain}})
        if (!o.cache.isEmpty()) std::printf("  %-18s page cache of ours (%s KB): %s\n", label, qPrintable(benchCacheSize().mid(1)), qPrintable(o.cache));
    return ourEmpty.seconds < 0 || ourAgain.seconds < 0 || floorEmpty.seconds < 0 || floorAgain.seconds < 0 ? 2 : same ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int sales = 10000;
    QList<int> stores;
    const QStringList args = app.arguments();
    bool child = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-s") && i + 1 < args.size()) sales = args[++i].toInt();
        else if (args[i] == QLatin1String("--one")) child = true;
        else stores << args[i].toInt();
    }
    if (stores.isEmpty()) stores = {10, 100};
    if (child) return one(stores.front(), sales);
    int status = 0;
    for (int n : stores) {
        // A process per size: its peak memory is its own.
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(app.applicationFilePath(), {QStringLiteral("--one"), QString::number(n), QStringLiteral("-s"), QString::number(sales)});
        p.waitForFinished(-1);
        status = std::max(status, p.exitCode());
    }
    return status;
}
