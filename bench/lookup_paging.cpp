// The item lookup's pages on the embedded database, with 10,000 and 1,000,000 items (each
// with a UPC row and a quantity row at the other store): first page, page down, page up,
// move to last, and typed searches by S/L, Item ID (also under a vendor) and description,
// each beside the same page read on raw sqlite3 (one prepared indexed keyset query plus
// the cells' point reads). A page costs the same whatever the table's size, within a few
// times raw.
//   bench_lookup_paging [small items, default 10000] [large items, default 1000000]
// ZOL_BENCH_RUNS=n times each page n times (default 15); ZOL_BENCH_ONLY="move to last"
// times that row alone (for a profiler); ZOL_BENCH_TRACE=1 prints every
// statement the engine runs with its time; ZOL_BENCH_PLANS=1 prints the query plan of
// every distinct statement the engine ran, at each size. The machine's load average is printed with
// the table (other work on the machine slows both sides alike, as they run in turns).
#include "benchSite.h"

#include "lookup/GridSetUpBackOffice.h"
#include "lookup/rk_DataGrid.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtQuantity.h"
#include "tables/zolDBRK_Upc.h"
#include "transfer/fwrDBRK_Interface.h"
#include "transfer/fwrGlobal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <sqlite3.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace M = ZolDBRK_MSDE;

// ZOL_BENCH_TRACE=1: every statement the engine runs, with its time, on stderr.
// ZOL_BENCH_PLANS=1: the statements' texts (with their values) are kept for their plans.
std::set<std::string> gRanStatements;
int traceStatement(unsigned, void*, void* stmt, void* nanos) {
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
    if (qEnvironmentVariableIntValue("ZOL_BENCH_TRACE") != 0)
        std::fprintf(stderr, "%8.1f us  %s\n", *static_cast<sqlite3_int64*>(nanos) / 1000.0, sql ? sql : "");
    if (sql && qEnvironmentVariableIntValue("ZOL_BENCH_PLANS") != 0 && std::strncmp(sql, "SELECT", 6) == 0)
        gRanStatements.insert(sql);
    sqlite3_free(sql);
    return 0;
}
void traceEngine() {
    gRanStatements.clear();
    if (qEnvironmentVariableIntValue("ZOL_BENCH_TRACE") == 0 && qEnvironmentVariableIntValue("ZOL_BENCH_PLANS") == 0) return;
    const QVariant h = M::goConnection().driver()->handle();
    if (qstrcmp(h.typeName(), "sqlite3*") == 0)
        sqlite3_trace_v2(*static_cast<sqlite3* const*>(h.constData()), SQLITE_TRACE_PROFILE, traceStatement, nullptr);
}
// Each statement the engine ran, with SQLite's plan for it, on stderr.
void printPlans(sqlite3* db) {
    for (const std::string& sql : gRanStatements) {
        std::fprintf(stderr, "%s\n", sql.c_str());
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr) != SQLITE_OK) continue;
        while (sqlite3_step(s) == SQLITE_ROW)
            std::fprintf(stderr, "    %s\n", reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
        sqlite3_finalize(s);
    }
}
namespace G = GridSetUpBackOffice;
namespace D = rk_DataGrid;
constexpr int kRows = 13;  // data rows of a page
const char* kWords[] = {"ANCHOR", "BOLT", "CLAMP", "DRILL", "ELBOW", "FLANGE", "GASKET", "HINGE", "JOINT", "LEVER",
                        "MALLET", "NOZZLE", "PLIERS", "RIVET", "SOCKET", "TAPE", "VALVE", "WASHER", "XABCX", "YOKE"};

QString slOf(int i) { return QString::number(i).rightJustified(8, QLatin1Char(' ')); }
QString itemIdOf(int i) { return QStringLiteral("IT%1").arg(i, 7, 10, QLatin1Char('0')); }
QString descOf(int i) { return QStringLiteral("%1 %2").arg(QLatin1String(kWords[(i * 7) % 20])).arg(i % 997); }

bool fillTables(int items) {
    const QString invt = M::gTableDefs()[5].TableName, upc = M::gTableDefs()[6].TableName,
                  qty = M::gTableDefs()[2].TableName;
    M::BeginTrans();
    QSqlQuery a(M::goConnection()), b(M::goConnection()), c(M::goConnection());
    a.prepare("INSERT INTO " + invt +
              " (SL, ItemID, Description, SubDescription, VendorCode, DeptCode, Status, RecordNum, QtyOnHand, OnOrder)"
              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    b.prepare("INSERT INTO " + upc + " (SL, UPC, LABEL, POLL, InvUID) VALUES (?, ?, '', 'N', ?)");
    c.prepare("INSERT INTO " + qty + " (InvUID, Store, Quantity, Poll) VALUES (?, 2, ?, 'N')");
    for (int i = 1; i <= items; ++i) {
        a.bindValue(0, slOf(i).trimmed().rightJustified(8));
        a.bindValue(1, itemIdOf(i));
        a.bindValue(2, descOf(i));
        a.bindValue(3, QStringLiteral("S%1").arg(i % 50));
        a.bindValue(4, i % 2 ? QStringLiteral("ACME") : QStringLiteral("BOLT"));
        a.bindValue(5, QStringLiteral("D%1").arg(i % 30));
        a.bindValue(6, i % 50 == 0 ? QStringLiteral("D") : QStringLiteral(" "));
        a.bindValue(7, i);
        a.bindValue(8, i % 40);
        a.bindValue(9, i % 4);
        b.bindValue(0, slOf(i));
        b.bindValue(1, QStringLiteral("7%1").arg(i, 11, 10, QLatin1Char('0')));
        b.bindValue(2, i);
        c.bindValue(0, i);
        c.bindValue(1, (i % 90) + 0.5);
        if (!a.exec() || !b.exec() || !c.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(a.lastError().text() + b.lastError().text() + c.lastError().text()));
            return false;
        }
    }
    M::EndTrans();
    return true;
}

void layout() {
    G::reset();
    G::gp_ItemLayout(1, 2);
    G::giLookupTable = 5;
    G::giLookupGridRows = kRows + 1;
    G::giLookupItemFilter = 1;
    G::gbLookupSelectMode = true;
}
void order(int key, const char* field) {
    G::giLookupSortKey = key;
    G::gsLookupSortField = QLatin1String(field);
}

// ZOL_BENCH_RUNS: how many times each page is timed (15 unless set).
int runCount() {
    const int n = qEnvironmentVariableIntValue("ZOL_BENCH_RUNS");
    return n > 0 ? n : 15;
}
// ZOL_BENCH_ONLY: the one row timed (for a profiler); every row unless set.
bool timedRow(const char* name) {
    const QByteArray only = qgetenv("ZOL_BENCH_ONLY");
    return only.isEmpty() || only == name;
}

struct Result {
    double engine, raw;
};

double medianOf(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

using Results = std::map<std::string, Result>;

// The median times in microseconds of the engine's page and the raw one, run in turns
// (the machine's load falls on both alike), kept in `out` under `name`; `prepare` runs
// untimed before each turn.
void timed(Results& out, const char* name, const std::function<void()>& prepare, const std::function<void()>& engine,
           const std::function<void()>& raw) {
    if (!timedRow(name)) return;
    std::vector<double> e, r;
    QElapsedTimer timer;
    for (int i = 0; i < runCount(); ++i) {
        if (prepare) prepare();
        timer.start();
        CALLGRIND_TOGGLE_COLLECT;
        engine();
        CALLGRIND_TOGGLE_COLLECT;
        e.push_back(timer.nsecsElapsed() / 1000.0);
        timer.start();
        raw();
        r.push_back(timer.nsecsElapsed() / 1000.0);
    }
    out[name] = {medianOf(e), medianOf(r)};
}

// ---- Raw sqlite3: the same pages, one keyset query each plus the cells' point reads ----
struct Raw {
    sqlite3* db = nullptr;
    sqlite3_stmt* upc = nullptr;
    sqlite3_stmt* qty = nullptr;
    std::map<std::string, sqlite3_stmt*> pages;
    sqlite3_stmt* stmt(const std::string& sql) {
        auto& s = pages[sql];
        if (!s) sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        sqlite3_reset(s);
        return s;
    }
    // Reads the page's rows and each row's UPC and other-store quantity; the key values
    // of the last row are kept for the next page.
    int page(sqlite3_stmt* s, std::string* lastDesc = nullptr, std::string* lastSL = nullptr, sqlite3_int64* lastId = nullptr) {
        int n = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            const std::string sl = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            const std::string desc = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            const sqlite3_int64 rn = sqlite3_column_int64(s, 3);
            sqlite3_reset(upc);
            sqlite3_bind_text(upc, 1, sl.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(upc);
            sqlite3_reset(qty);
            sqlite3_bind_int64(qty, 1, rn);
            sqlite3_step(qty);
            if (lastDesc) *lastDesc = desc;
            if (lastSL) *lastSL = sl;
            if (lastId) *lastId = sqlite3_column_int64(s, 4);
            ++n;
        }
        return n;
    }
};

Results run(int items, const QString& folder) {
    Results out;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    M::reset();
    useBenchDatabase(folder);
    fwrDBRK_Interface::gp_RegisterAll();
    fwrDBRK_Interface::registry().install();
    M::giTableCount = fwrDBRK_Interface::kSlotCount;
    if (!M::OpenDatabase()) return out;
    zolDBRK_Inventory::InitTable(5, folder, QStringLiteral("1"));
    zolDBRK_Upc::module().InitTable(6, {folder, QStringLiteral("1")});
    zolDBRK_InvtQuantity::module().InitTable(2, {folder});
    for (int t : {2, 5, 6})
        if (!M::OpenTable(t)) return out;
    QElapsedTimer fillTimer;
    fillTimer.start();
    if (!fillTables(items)) return out;
    std::fprintf(stderr, "%d items written in %.1f s\n", items, fillTimer.elapsed() / 1000.0);
    zolDBRK_Common::gCommonRec.StoreNumber = 1;
    fwrGlobal::gsSourceStore = QStringLiteral("1");
    fwrGlobal::gsDestinationStore = QStringLiteral("2");
    layout();
    traceEngine();
    rk_LookupGrid grid;
    D::reset();
    D::gp_SetUpGrid(grid);

    Raw raw;
    const QString invt = M::gTableDefs()[5].TableName, upcT = M::gTableDefs()[6].TableName, qtyT = M::gTableDefs()[2].TableName;
    sqlite3_open_v2((folder + "/bench.db").toUtf8().constData(), &raw.db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(raw.db, ("SELECT UPC FROM " + upcT + " WHERE SL = ? AND upper(substr(UPC, 1, 1)) NOT IN ('I', 'D') "
                                "ORDER BY SL, rowid LIMIT 1").toUtf8().constData(), -1, &raw.upc, nullptr);
    sqlite3_prepare_v2(raw.db, ("SELECT Quantity FROM " + qtyT + " WHERE InvUID = ? AND Store = 2").toUtf8().constData(), -1,
                       &raw.qty, nullptr);
    const std::string cols = "SELECT SL, ItemID, Description, RecordNum, rowid FROM " + invt.toStdString() +
                             " WHERE (Status IS NULL OR Status <> 'D')";
    const std::string byDesc = " ORDER BY Description, SL, rowid";
    const std::string byDescDesc = " ORDER BY Description DESC, SL DESC, rowid DESC";
    const std::string limit = " LIMIT " + std::to_string(kRows);

    order(3, "Description");
    timed(out, "first page", [] { D::gLookupPage.clear(); }, [&] { D::gfb_FillFirstPage(grid); },
                              [&] { raw.page(raw.stmt(cols + byDesc + limit)); });
    std::string lastDesc, lastSL;
    sqlite3_int64 lastId = 0;
    raw.page(raw.stmt(cols + byDesc + limit), &lastDesc, &lastSL, &lastId);
    const auto bindPos = [&](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 1, lastDesc.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, lastSL.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 3, lastId);
        return s;
    };
    const std::string after = cols + " AND (Description, SL, rowid) > (?, ?, ?)" + byDesc + limit;
    const std::string before = cols + " AND (Description, SL, rowid) < (?, ?, ?)" + byDescDesc + limit;
    qint16 down = lmPageDown, up = lmPageUp;
    timed(out, "page down", [&] { D::gLookupPage.clear(); D::gfb_FillFirstPage(grid); },
                             [&] { qint16 m = down; D::gp_GridNavigate(grid, m); },
                             [&] { raw.page(bindPos(raw.stmt(after))); });
    timed(out, "page up", [&] {
                               D::gLookupPage.clear();
                               D::gfb_FillFirstPage(grid);
                               for (int i = 0; i < 3; ++i) { qint16 m = down; D::gp_GridNavigate(grid, m); }
                           },
                           [&] { qint16 m = up; D::gp_GridNavigate(grid, m); },
                           [&] { raw.page(bindPos(raw.stmt(before))); });
    const auto search = [&](const char* name, int key, const char* field, const QString& text, const std::function<void()>& rawOp) {
        order(key, field);
        D::gLookupPage.clear();
        D::gfb_FillFirstPage(grid);
        // Each search starts from the first page (a text already on the page reads nothing).
        timed(out, name, [&] {
            G::gsLookupSearch.clear();
            D::gLookupPage.clear();
            D::gfb_FillFirstPage(grid);
            G::gsLookupSearch = text;
        }, [&] { D::gfb_CodeSearch(grid); }, rawOp);
    };
    const std::string lastKey = cols + " AND Description <= 'ZZZZ'" + byDescDesc + " LIMIT 1";
    search("move to last", 3, "Description", QStringLiteral("ZZZZ"), [&] {
        raw.page(raw.stmt(lastKey), &lastDesc, &lastSL, &lastId);
        raw.page(bindPos(raw.stmt(after)));
    });
    const std::string mid = std::to_string(items / 2);
    const std::string slFrom = std::string(8 - mid.size(), ' ') + mid;
    const auto bindText = [](sqlite3_stmt* s, const std::string& v) {
        sqlite3_bind_text(s, 1, v.c_str(), -1, SQLITE_TRANSIENT);
        return s;
    };
    search("search S/L", 1, "SL", QString::fromStdString(mid.substr(0, mid.size() - 1) + "." + mid.substr(mid.size() - 1)),
                               [&] { raw.page(bindText(raw.stmt(cols + " AND SL >= ? ORDER BY SL, rowid" + limit), slFrom)); });
    const std::string id = itemIdOf(items / 3).left(7).toStdString();
    search("search Item ID", 2, "ItemID", QString::fromStdString(id), [&] {
        raw.page(bindText(raw.stmt(cols + " AND ltrim(ItemID) COLLATE NOCASE >= ? ORDER BY ltrim(ItemID) COLLATE NOCASE, rowid" + limit), id));
    });
    search("search description", 3, "Description", QStringLiteral("MALLET 5"), [&] {
        raw.page(bindText(raw.stmt(cols + " AND Description >= ?" + byDesc + limit), "MALLET 5"));
    });
    // Under a vendor, by Item ID: the vendor's items in the middle of their Item IDs.
    G::giLookupItemFilter = 0;
    G::gsLookupVendor = QStringLiteral("ACME");
    const std::string vendorId = itemIdOf((items / 3) | 1).toStdString();
    search("vendor's Item ID", 7, "ItemID", QString::fromStdString(vendorId), [&] {
        raw.page(bindText(raw.stmt(cols + " AND VendorCode = 'ACME' AND ltrim(ItemID) COLLATE NOCASE >= ?"
                                          " ORDER BY VendorCode, ltrim(ItemID) COLLATE NOCASE, rowid" + limit), vendorId));
    });
    G::giLookupItemFilter = 1;
    G::gsLookupVendor.clear();
    printPlans(raw.db);
    for (auto& [k, s] : raw.pages) sqlite3_finalize(s);
    sqlite3_finalize(raw.upc);
    sqlite3_finalize(raw.qty);
    sqlite3_close(raw.db);
    M::reset();
    return out;
}

}  // namespace

QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readLine()).section(QLatin1Char(' '), 0, 2) : QStringLiteral("?");
}

int main(int argc, char** argv) {
    const QString loadBefore = loadAverage();
    QTemporaryDir tmp;
    keepSettingsIn(tmp.path());
    QCoreApplication app(argc, argv);
    const int small = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int large = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const auto a = run(small, tmp.filePath(QStringLiteral("small")));
    const auto b = run(large, tmp.filePath(QStringLiteral("large")));
    if (a.empty() || b.empty()) {
        std::fprintf(stderr, "nothing timed (a database step failed, or ZOL_BENCH_ONLY names no row)\n");
        return 1;
    }
    std::printf("load average %s at the start, %s at the end\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    std::printf("page of %d rows; median of %d, engine and raw in turns, microseconds\n", kRows, runCount());
    std::printf("%-20s %10s %10s %10s %10s %9s %9s %9s\n", "", "engine 10k", "raw 10k", "engine 1M", "raw 1M", "1M/10k", "10k/raw",
                "1M/raw");
    for (const auto& [name, r] : b) {
        if (!a.count(name)) continue;
        const Result& s = a.at(name);
        std::printf("%-20s %10.1f %10.1f %10.1f %10.1f %9.2f %9.2f %9.2f\n", name.c_str(), s.engine, s.raw, r.engine, r.raw,
                    r.engine / s.engine, s.engine / s.raw, r.engine / r.raw);
    }
    return 0;
}
