// HQTYSND for one store over n marked quantity rows (default 1,000,000): the whole task
// (work list a page at a time, the store's copy and zip, the marks reset on the rows
// sent), against the sqlite3 shell dumping the same rows as CSV and running the one
// UPDATE of the marks, in the same run on the same database. Each side runs twice, marks
// set again in between; the better time of each is printed, and their ratio.
//
//   bench_qty_export [rows]
#include "benchSite.h"
#include "common/rk_Registry.h"
#include "exchange/pellGlobal.h"
#include "hubexport/pellHub_Snd_QtyOnHand.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_InvtQuantity.h"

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
#include <algorithm>
#include <cstdio>

namespace M = ZolDBRK_MSDE;
namespace R = pellDBRK_Interface;

namespace {

qint64 count(const QString& where) {
    QSqlQuery q(M::goConnection());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM InvtQuantity WHERE ") + where) || !q.next()) return -1;
    return q.value(0).toLongLong();
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir tmp;
    keepSettingsIn(tmp.path());
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const QString db = tmp.filePath(QStringLiteral("bench.db"));
    const QString out = tmp.filePath(QStringLiteral("out"));

    QDir(tmp.path()).mkpath(QStringLiteral("out"));
    useBenchDatabase(tmp.path());

    M::giTableCount = R::kTableCount;
    if (!M::OpenDatabase()) return 1;
    R::Register(R::tblCommon, zolDBRK_Common::module());
    R::Register(R::tblInvtQuantity, zolDBRK_InvtQuantity::module());
    R::registry().install();
    zolDBRK_InvtQuantity::module().InitTable(R::tblInvtQuantity, {tmp.path()});
    // One row per item at store 1, every one marked.
    if (!benchExec(QStringLiteral("INSERT INTO InvtQuantity (InvUID, Store, Quantity, Poll, Spare) "
                             "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                             "SELECT x, 1, (x % 100000) / 100.0, 'Y', '' FROM n")
                  .arg(rows)))
        return 1;

    auto ours = [&]() -> qint64 {
        pellGlobal::gsTaskCode = QStringLiteral("HQTYSND");
        pellGlobal::gsTaskParameters = QStringLiteral("TOSTORE=1 EXPORTPATH=") + out;
        QElapsedTimer t;
        t.start();
        const bool ok = pellHub_Snd_QtyOnHand::RunTask();
        const qint64 ns = t.nsecsElapsed();
        if (!ok || count(QStringLiteral("Poll = 'Y'")) != 0) return -1;
        return ns;
    };
    auto shell = [&]() -> qint64 {
        const QString csv = tmp.filePath(QStringLiteral("dump.csv"));
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("sqlite3"),
                {db, QStringLiteral(".mode csv"), QStringLiteral(".output ") + csv,
                 QStringLiteral("SELECT * FROM InvtQuantity WHERE Poll = 'Y';"), QStringLiteral(".output stdout"),
                 QStringLiteral("UPDATE InvtQuantity SET Poll = 'N' WHERE Poll = 'Y';")});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) return -1;
        const qint64 ns = t.nsecsElapsed();
        if (count(QStringLiteral("Poll = 'Y'")) != 0) return -1;
        QFile::remove(csv);
        return ns;
    };
    auto markAll = [&] { return benchExec(QStringLiteral("UPDATE InvtQuantity SET Poll = 'Y'")); };

    qint64 bestOurs = -1, bestShell = -1, zipBytes = 0;
    for (int round = 0; round < 2; ++round) {
        const qint64 a = ours();
        if (a < 0) return 2;
        for (const QString& f : QDir(out).entryList(QDir::Files)) {
            zipBytes = QFileInfo(QDir(out).filePath(f)).size();
            QFile::remove(QDir(out).filePath(f));
        }
        bestOurs = bestOurs < 0 ? a : std::min(bestOurs, a);
        if (!markAll()) return 1;
        const qint64 b = shell();
        if (b < 0) {
            std::fprintf(stderr, "the sqlite3 shell did not run (is it installed?)\n");
            return 3;
        }
        bestShell = bestShell < 0 ? b : std::min(bestShell, b);
        if (!markAll()) return 1;
    }
    std::printf("HQTYSND, one store   %9.1f ms  %lld rows, zip %lld bytes, %.0f rows/s\n", bestOurs / 1e6, rows, zipBytes,
                rows / (bestOurs / 1e9));
    std::printf("sqlite3 CSV + UPDATE %9.1f ms\n", bestShell / 1e6);
    std::printf("ratio                %9.2f (target: within 2)\n", double(bestOurs) / double(bestShell));
    return 0;
}
