// The hub export frame on a departments table of n rows (default 100,000): the work list
// built from the table, then three stores' exchange files copied and zipped. Prints the
// time of each step and the rows per second of the selection.
//
//   bench_hub_export [rows]
#include "benchSite.h"
#include "common/rk_Registry.h"
#include "exchange/pellGlobal.h"
#include "hubexport/pellHub_Snd_Departments.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Dept.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>

// Fills a new database in a temporary folder with numbered departments, then times the exporter in
// two stages: building the work list, and exporting to three stores. The task code and parameters
// go into globals before ReadParameters is called, and the list is built before the first store's
// export. A step that reports failure returns 1 before any timing is printed.
int main(int argc, char** argv) {
    QTemporaryDir tmp;
    keepSettingsIn(tmp.path());
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;

    QDir(tmp.path()).mkpath(QStringLiteral("out"));
    useBenchDatabase(tmp.path());

    namespace M = ZolDBRK_MSDE;
    namespace R = pellDBRK_Interface;
    M::giTableCount = R::kTableCount;
    if (!M::OpenDatabase()) return 1;
    R::Register(R::tblDept, zolDBRK_Dept::module());
    R::registry().install();
    zolDBRK_Dept::InitTable(R::tblDept, tmp.path());
    // One transaction spans the inserts, so the database does not commit once per row.
    M::BeginTrans();
    for (int i = 1; i < rows; ++i) {
        // Zero padding to 11 digits makes text order match numeric order: 42 becomes 00000000042.
        zolDBRK_Dept::module().setFieldValue(QStringLiteral("DeptCode"), QStringLiteral("%1").arg(i, 11, 10, QLatin1Char('0')));
        zolDBRK_Dept::module().setFieldValue(QStringLiteral("Department"), QStringLiteral("Department %1").arg(i));
        zolDBRK_Dept::gDeptRec.Margin = float(i % 100);
        zolDBRK_Dept::gDeptRec.Printer = qint16(i % 4);
        if (!M::DBOperation(R::tblDept, opInsert, 1)) return 1;
    }
    M::EndTrans();

    namespace D = pellHub_Snd_Departments;
    pellGlobal::gsTaskCode = QStringLiteral("HDEPTSND");
    pellGlobal::gsTaskParameters = QStringLiteral("EXPORTPATH=") + tmp.filePath(QStringLiteral("out"));
    D::exporter().ReadParameters();
    QElapsedTimer timer;
    timer.start();
    if (!D::exporter().BuildSendList()) return 1;
    const qint64 build = timer.nsecsElapsed();
    const qint64 size = QFileInfo(D::exporter().WorkListPath()).size();
    // Restarting here keeps the file size lookup out of the stores' time.
    timer.restart();
    for (const char* store : {"0005", "0012", "0014"})
        if (!D::exporter().ExportStore(QLatin1String(store))) return 1;
    const qint64 stores = timer.nsecsElapsed();
    // A build of 50,000,000 ns over 100,000 rows prints 50.0 ms and 2000000 rows/s.
    std::printf("work list      %8.1f ms  %d rows, %lld bytes, %.0f rows/s\n", build / 1e6, rows, size,
                rows / (build / 1e9));
    // Dividing by 3e6 turns nanoseconds into milliseconds and shares them among the three stores:
    // 60,000,000 ns prints 60.0 ms, 20.0 ms a store.
    std::printf("three stores   %8.1f ms  (copy and zip, %.1f ms a store)\n", stores / 1e6, stores / 3e6);
    return 0;
}
