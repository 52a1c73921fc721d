// The item export HINVTSND for one store (every item marked, status pauses off, the
// marks reset at the end as in a run over the only store) against `sqlite3 -csv` dumping
// the same item table to a file, in the same run, for tables of 100,000 and 1,000,000
// items (or the sizes given). Prints both times and their ratio.
//
//   bench_item_export [rows ...]
#include "benchSite.h"
#include "common/rk_Registry.h"
#include "exchange/pellGlobal.h"
#include "hubexport/pellHub_Snd_Inventory.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_Store.h"
#include "exchange/pellTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace M = ZolDBRK_MSDE;
namespace R = pellDBRK_Interface;

namespace {

bool run(const QString& sql) {
    QSqlQuery q(M::goConnection());
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// n items, every one marked, with distinct codes, descriptions and locations.
bool fill(int n) {
    if (!run(QStringLiteral("DELETE FROM invt1"))) return false;
    return run(QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < NROWS) "
        "INSERT INTO invt1 (SL, ItemID, Description, SubDescription, ReorderFlag, Serialized, HasSold, VendorCode, "
        "Price, Cost, QtyOnHand, MinQ, MaxQ, QTYINPACK, TaxCode, DeptCode, NotUsed, OnOrder, AvgCost, Notes, Kit, Poll, "
        "Scalable, FoodStamp, LinkBreakPack, LinkItem, LinkStock, FlgMatrix, FlgMatrixItem, AllowDiscounts, FLAGS, RegionID, "
        "PriceIncTax, LastSold, Status, VolumetrcUnit, UOM, StoreRef, LocFront, LocBack, RecordNum, NonDecrement, "
        "FlgPromoPrice, FlgQtyPrice, FlgWebEnable, FlgPriceLevel, FlgBPL, NeverOrder, SaleCommission, Class, PriceFactor, "
        "Price2, UnitsPerUOM, BPL1, BPL2, PenLiqorUnit, BPL3) "
        "SELECT printf('%08d', x), printf('ITEM-%012d', x), printf('Description of item %d', x), printf('Sub %d', x), "
        "'N', 'N', 'Y', printf('V%05d', x % 500), (x % 1000) * 1.25, (x % 1000) * 0.75, x % 97 + 0.5, 1, 100, 1, 'T', "
        "'001.000.000', ' ', 0, (x % 1000) * 0.8, 'N', 'N', 'Y', 'N', 'N', ' ', ' ', ' ', 'N', 'N', 'Y', 'FLAGS', 0, "
        "(x % 1000) * 1.3, '20261201', 'A', 'EA', 'EACH', '0', printf('F%07d', x), printf('B%07d', x), x, 'N', 'N', 'N', "
        "'N', 'N', 'N', 'N', ' ', 'A', ' ', 0, 1, 0, 0, 0, 0 FROM c")
                   .replace(QStringLiteral("NROWS"), QString::number(n)));
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir tmp;
    keepSettingsIn(tmp.path());
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {100000, 1000000};

    const QString db = tmp.filePath(QStringLiteral("bench.db"));
    const QString out = tmp.filePath(QStringLiteral("out"));
    QDir(tmp.path()).mkpath(QStringLiteral("out"));
    useBenchDatabase(tmp.path());
    rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("PELL"), QStringLiteral("StatusPauses"), QStringLiteral("N"));

    M::giTableCount = R::kTableCount;
    if (!M::OpenDatabase()) return 1;
    pellTables::gp_RegisterAll();
    R::registry().install();
    zolDBRK_Common::module().setFieldValue(QStringLiteral("StoreNumber"), 1);
    zolDBRK_Store::module().InitTable(R::tblStore, {tmp.path()});
    // The hub and the one store: the store counter stands at 1, so the run resets the marks.
    for (const char* s : {"   1", "  12"})
        M::Execute(QStringLiteral("INSERT INTO Stores (StoreNumber, MaxTrys, Attempts, Hub, Port) VALUES (?, 0, 0, 0, 0)"),
                   {QLatin1String(s)});
    zolDBRK_Inventory::InitTable(R::tblInventory, tmp.path(), QStringLiteral("1"));

    std::printf("%10s %14s %14s %14s %8s %8s\n", "items", "sqlite3 ms", "HINVTSND ms", "no reset ms", "ratio",
                "no reset");
    for (int n : sizes) {
        if (!fill(n)) return 1;
        M::ReopenTable(R::tblInventory);
        for (const QString& f : QDir(out).entryList(QDir::Files)) QFile::remove(out + QLatin1Char('/') + f);

        pellGlobal::gsTaskCode = QStringLiteral("HINVTSND");
        pellGlobal::gsTaskParameters = QStringLiteral("TOSTORE=12 EXPORTPATH=") + out;
        QElapsedTimer timer;
        // The export alone: with a third store in the Stores table the counter stands at 2
        // and the run resets no mark.
        M::Execute(QStringLiteral("INSERT INTO Stores (StoreNumber, MaxTrys, Attempts, Hub, Port) VALUES ('  14', 0, 0, 0, 0)"));
        timer.start();
        pellHub_Snd_Inventory::RunTask();
        const qint64 exportOnly = timer.nsecsElapsed();
        M::Execute(QStringLiteral("DELETE FROM Stores WHERE StoreNumber = '  14'"));
        for (const QString& f : QDir(out).entryList(QDir::Files)) QFile::remove(out + QLatin1Char('/') + f);
        // The whole task, the marks reset at the end.
        timer.restart();
        pellHub_Snd_Inventory::RunTask();
        const qint64 ours = timer.nsecsElapsed();
        const QStringList zips = QDir(out).entryList({QStringLiteral("HBIV*.ZIP")}, QDir::Files);
        if (zips.size() != 1) {
            std::fprintf(stderr, "no item zip\n");
            return 1;
        }
        QSqlQuery left(M::goConnection());
        left.exec(QStringLiteral("SELECT COUNT(*) FROM invt1 WHERE Poll = 'Y'"));
        left.next();
        if (left.value(0).toInt() != 0) std::fprintf(stderr, "%d items still marked\n", left.value(0).toInt());
        left.finish();

        // The same table dumped by the sqlite3 tool.
        QProcess dump;
        dump.setStandardOutputFile(tmp.filePath(QStringLiteral("dump.csv")));
        timer.restart();
        dump.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), db, QStringLiteral("SELECT * FROM invt1")});
        dump.waitForFinished(-1);
        const qint64 tool = timer.nsecsElapsed();
        if (dump.exitCode() != 0) return 1;

        std::printf("%10d %14.1f %14.1f %14.1f %8.2f %8.2f\n", n, tool / 1e6, ours / 1e6, exportOnly / 1e6,
                    double(ours) / double(tool), double(exportOnly) / double(tool));
        std::fflush(stdout);
    }
    return 0;
}
