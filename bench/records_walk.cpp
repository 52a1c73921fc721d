// The record engine against raw sqlite3 on 100,000 rows: a GetFirst+GetNext walk in key
// order and 100,000 GetEqual reads, each timed against the same work done with sqlite3
// prepared statements in this process. Prints both times and the ratio.
//
//   bench_records_walk [rows]
#include "common/rk_Prompt.h"
#include "benchSite.h"
#include "common/rk_Registry.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/zolDBRK_Frame.h"
#include "records/zolTableRegistry.h"
#include "station/clsDataPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

struct ItemRecord {
    QString ItemID;
    QString Descript;
    qint32 Qty = 0;
    qint64 Price = 0;
};

// The one record buffer behind the table. Inserts take their values from it, whether set by
// setFieldValue or assigned directly, and GetEqual takes its key from it.
ItemRecord gItemRec;

// The table is a function-local static built on the first call, so registration, InitTable and the
// field writes in main all reach the same object.
zolDBRK_Frame::Table<ItemRecord>& frame() {
    using namespace zolDBRK_Frame;
    using R = ItemRecord;
    static Table<R> t(gItemRec, {
        .baseName = QStringLiteral("ITEMS"),
        .sqlName = QStringLiteral("BenchItems"),
        .displayName = QStringLiteral("Items"),
        .columns = {{text(&R::ItemID, QStringLiteral("Code"), 15), "CHAR (15) NOT NULL"},
                    {text(&R::Descript, QStringLiteral("Descript"), 30)},
                    {longInt(&R::Qty, QStringLiteral("Qty")), "INT"},
                    {currency(&R::Price, QStringLiteral("Price")), "MONEY"}},
        .end = QStringLiteral(", "),
        .keys = {{0, {QStringLiteral("Code")}}},
        .indexes = {QStringLiteral("Create UNIQUE CLUSTERED Index idx_1 On %T (Code)")},
    });
    return t;
}

// Zero-padding to eight digits makes text order equal numeric order: 42 gives IT00000042, which
// sorts after IT00000009. The ten characters fit the 15 of Code.
QString codeOf(int i) { return QStringLiteral("IT%1").arg(i, 8, 10, QLatin1Char('0')); }

// What the raw side reads of a row: every column, texts padded as the engine does.
struct RawRow {
    std::string code, descript;
    int qty = 0;
    double price = 0;
    sqlite3_int64 rowid = 0;
};

// Expects the column order of "SELECT *, rowid": the four table columns, then rowid at 4. Texts
// are copied because sqlite3's pointers die at the next step or reset of the statement.
void readRaw(sqlite3_stmt* s, RawRow& r) {
    r.code.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    r.code.resize(15, ' ');
    // Descript may be NULL and then reads as 30 blanks; Code is declared NOT NULL and needs no
    // such test.
    const unsigned char* d = sqlite3_column_text(s, 1);
    r.descript.assign(d ? reinterpret_cast<const char*>(d) : "");
    r.descript.resize(30, ' ');
    r.qty = sqlite3_column_int(s, 2);
    r.price = sqlite3_column_double(s, 3);
    r.rowid = sqlite3_column_int64(s, 4);
}

void report(const char* what, qint64 engineNs, qint64 rawNs, int n) {
    // Nanoseconds over 1e6 give milliseconds. 300 ms against 100 ms prints ratio 3.00, so above 1
    // the engine is slower; a raw time of zero prints 0.00 instead of dividing.
    std::printf("%-32s engine %8.1f ms  raw sqlite3 %8.1f ms  ratio %.2f  (%d rows)\n", what, engineNs / 1e6, rawNs / 1e6,
                rawNs ? double(engineNs) / double(rawNs) : 0.0, n);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir tmp;
    keepSettingsIn(tmp.path());
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;

    const QString dbFile = tmp.filePath(QStringLiteral("bench.db"));
    useBenchDatabase(tmp.path());

    namespace M = ZolDBRK_MSDE;
    zolTableRegistry registry;
    const int T = 5;
    registry.Register(T, frame());
    registry.install();
    M::giTableCount = 43;
    if (!M::OpenDatabase()) return 1;
    frame().InitTable(T, {tmp.path()});
    if (!M::OpenTable(T)) return 1;

    // Rows in random order of their codes, so that key order is not insertion order.
    std::vector<int> order(rows);
    for (int i = 0; i < rows; ++i) order[i] = i;
    // A fixed seed repeats the same insert order and the same probes on each run of a build, which
    // keeps runs comparable.
    std::mt19937 rng(12345);
    std::shuffle(order.begin(), order.end(), rng);
    M::BeginTrans();
    for (int i : order) {
        frame().setFieldValue(QStringLiteral("Code"), codeOf(i));
        frame().setFieldValue(QStringLiteral("Descript"), QStringLiteral("Item number %1").arg(i));
        gItemRec.Qty = i % 100;
        gItemRec.Price = (i % 5000) * 100;
        if (!M::DBOperation(T, opInsert, 0)) return 1;
    }
    // The inserts must be committed before the separate read-only connection below can see them.
    M::EndTrans();

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
    sqlite3_stmt* first = nullptr;
    sqlite3_stmt* next = nullptr;
    sqlite3_stmt* equal = nullptr;
    sqlite3_prepare_v2(db, "SELECT *, rowid FROM BenchItems ORDER BY Code, rowid LIMIT 1", -1, &first, nullptr);
    // The row-value comparison resumes strictly after the last row read: a later Code, or the same
    // Code with a higher rowid. Each step is a fresh one-row query, not one long cursor.
    sqlite3_prepare_v2(db, "SELECT *, rowid FROM BenchItems WHERE (Code, rowid) > (?, ?) ORDER BY Code, rowid LIMIT 1", -1,
                       &next, nullptr);
    sqlite3_prepare_v2(db, "SELECT *, rowid FROM BenchItems WHERE Code = ? ORDER BY Code, rowid LIMIT 1", -1, &equal, nullptr);

    // ---- Walk ----
    QElapsedTimer timer;
    timer.start();
    int walked = 0;
    for (bool ok = M::DBOperation(T, opGetFirst, 0); ok; ok = M::DBOperation(T, opGetNext, 0)) ++walked;
    const qint64 engineWalk = timer.nsecsElapsed();

    timer.restart();
    int rawWalked = 0;
    RawRow r;
    if (sqlite3_step(first) == SQLITE_ROW) {
        readRaw(first, r);
        ++rawWalked;
        for (;;) {
            // A stepped statement must be reset before it can be bound again; otherwise the bind
            // fails with SQLITE_MISUSE.
            sqlite3_reset(next);
            // Works on a copy to strip the blanks readRaw added, so the bound key is the bare
            // code, as in the equality reads.
            std::string key = r.code;
            while (!key.empty() && key.back() == ' ') key.pop_back();
            sqlite3_bind_text(next, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(next, 2, r.rowid);
            if (sqlite3_step(next) != SQLITE_ROW) break;
            readRaw(next, r);
            ++rawWalked;
        }
    }
    const qint64 rawWalk = timer.nsecsElapsed();

    // ---- GetEqual ----
    std::vector<int> probes(rows);
    // Drawn before the timer starts and shared by both sides. Codes may repeat, but each lies in 0
    // to rows-1, so every probe should find its row.
    for (int i = 0; i < rows; ++i) probes[i] = static_cast<int>(rng() % rows);
    timer.restart();
    int found = 0;
    for (int i : probes) {
        // The code is formatted inside the timed loop on both sides, so its cost falls on each.
        frame().setFieldValue(QStringLiteral("Code"), codeOf(i));
        if (M::DBOperation(T, opGetEqual, 0)) ++found;
    }
    const qint64 engineEqual = timer.nsecsElapsed();

    timer.restart();
    int rawFound = 0;
    for (int i : probes) {
        const QByteArray code = codeOf(i).toUtf8();
        sqlite3_reset(equal);
        sqlite3_bind_text(equal, 1, code.constData(), static_cast<int>(code.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(equal) == SQLITE_ROW) {
            readRaw(equal, r);
            ++rawFound;
        }
    }
    const qint64 rawEqual = timer.nsecsElapsed();

    // Statements go before the connection, since sqlite3_close refuses with SQLITE_BUSY while any
    // remain.
    sqlite3_finalize(first);
    sqlite3_finalize(next);
    sqlite3_finalize(equal);
    sqlite3_close(db);

    report("GetFirst+GetNext walk", engineWalk, rawWalk, walked);
    report("GetEqual reads", engineEqual, rawEqual, found);
    // A read that fails early only ends a loop or misses a count, so this check is what turns it
    // into a failing exit code.
    if (walked != rows || rawWalked != rows || found != rows || rawFound != rows) {
        std::printf("row counts differ: walked %d/%d found %d/%d of %d\n", walked, rawWalked, found, rawFound, rows);
        return 1;
    }
    M::reset();
    return 0;
}
