#pragma once
// A store import run in a test: a fresh database (SQLite, or the run's PostgreSQL
// cluster) with the departments table registered, the data, program and import folders
// in a temporary folder, empty run state, the store imports registered with the
// dispatcher, an in-memory display that keeps every line, and a scripted prompter.
// Packages are zipped by Info-ZIP's zip, as a site other than ours would make them.
#include "storeimport/pellStoreImports.h"
#include "tables/zolDBRK_Dept.h"
#include "zolExchangeRunFixture.h"
#include "zolPackedDept.h"
#include "zolTest.h"

#include "common/rk_Registry.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellTask.h"
#include "storeimport/pellStore_Rcv_Frame.h"
#include "station/clsDataPath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <zip.h>

#include <map>

namespace storeImportTest {

namespace M = ZolDBRK_MSDE;
namespace R = pellDBRK_Interface;

using zolEngineTest::engineName;
using zolEngineTest::RecordingDisplay;

// The statements that leave a site's transfer line and its receipt rows as zolFwr leaves
// them: a line of transfer `xferId` from store `from` to store `to` (the stores as the
// table keeps them, "  12"), item ITEM-<uid>, `received` of `onXfer` received, in
// `status`; and a receipt row ("R") of `qty` in the POHistory table `history` under the
// transfer's PO number `po`, its ARCode `arCode` (the XferID it received), row `unique`.
inline QString transferLineInsert(const QString& xferId, const QString& from, const QString& to, int uid, int received,
                                  int onXfer, const QString& status) {
    return QStringLiteral("INSERT INTO INVTXFER (XferID, FromStore, InvUID, Spare1, ItemID, QtyReceived, QtyOnXfer, "
                          "ToStore, PO, Issued, Updated, SCode, Status, LineCount, Poll, Spare2, Spare3) VALUES "
                          "('%1', '%2', %3, 0, 'ITEM-%3', %4, %5, '%6', '', '20261215', '20261216', 'CLERK', '%7', 1, "
                          "' ', '', '')")
        .arg(xferId, from)
        .arg(uid)
        .arg(received)
        .arg(onXfer)
        .arg(to, status);
}
inline QString receiptRowInsert(const QString& history, const QString& po, int uid, int qty, const QString& from,
                                const QString& arCode, int unique) {
    return QStringLiteral("INSERT INTO %1 (DateReceived, PONumber, InvUID, Spare, UnitQty, UnitCost, Pack, VendorCode, "
                          "Status, Poll, ARCode, SalesCode, UniqueID, DateOrdered, SPARE2) VALUES "
                          "('', '%2', %3, 0, %4, 2.5, 0, '%5', 'R', 'Y', '%6', 'CLERK', %7, '20261215', '')")
        .arg(history, po)
        .arg(uid)
        .arg(qty)
        .arg(from, arCode)
        .arg(unique);
}

// A department as the hub sends it, every field set.
inline QByteArray packedDept(const QByteArray& code, const QByteArray& name, float margin = 12.5f,
                             qint16 printer = 2, const QByteArray& poll = "Y") {
    return zolTest::PackedDept{.code = code, .name = name, .tax = "T", .margin = margin, .discount = "10", .poll = poll,
                               .verify = "N", .check = "21", .commission = "5", .printer = printer}
        .bytes();
}

// Zips the entries (name -> bytes) into `zipPath` with Info-ZIP's zip, names as given. Each
// entry carries one fixed time, so that the same entries make the same bytes whenever they
// are zipped: a test never hangs on whether two zips were made within one second.
inline void makeZip(const QString& zipPath, const std::map<QString, QByteArray>& entries) {
    zolTest::TempDir staging;
    QStringList args{QStringLiteral("-q"), QStringLiteral("-X"), QStringLiteral("-j"), zipPath};
    const QDateTime entryTime(QDate(2026, 12, 14), QTime(12, 0));
    for (const auto& [name, bytes] : entries) {
        ASSERT_TRUE(zolTest::writeAll(staging.file(name), bytes));
        QFile staged(staging.file(name));
        ASSERT_TRUE(staged.open(QIODevice::ReadWrite) && staged.setFileTime(entryTime, QFileDevice::FileModificationTime));
        args << staging.file(name);
    }
    QProcess zip;
    zip.start(QStringLiteral("zip"), args);
    ASSERT_TRUE(zip.waitForFinished(60000)) << "Info-ZIP's zip did not run";
    ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();
}

// One Departments row as the table holds it, texts without their trailing blanks.
struct DeptRow {
    QString code, name, poll;
    float margin = 0;
    int printer = 0;
    bool operator==(const DeptRow&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const DeptRow& r) {
    return os << '{' << r.code.toStdString() << '|' << r.name.toStdString() << '|' << r.poll.toStdString() << '|'
              << r.margin << '|' << r.printer << '}';
}

// A kill test's child: opens the parent's database and folders, named by the variables
// <prefix>_CHILD_DIR, <prefix>_ENGINE and <prefix>_DB; `base` is the parent's folder. False
// when the parent did not start this process (the child test then skips).
inline bool openChildRun(const char* prefix, QString& base) {
    const QByteArray root = qgetenv((QByteArray(prefix) + "_CHILD_DIR").constData());
    if (root.isEmpty()) return false;
    base = QString::fromLocal8Bit(root);
    auto var = [&](const char* name) { return QString::fromLocal8Bit(qgetenv((QByteArray(prefix) + name).constData())); };
    zolEngineTest::configureDatabase(var("_ENGINE"), base + QStringLiteral("/data"), {}, var("_DB"));
    goDataPath().setDataPath(base + QStringLiteral("/data"));
    rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("PATHS"), QStringLiteral("ProgramFolder"),
                             base + QStringLiteral("/prog"));
    M::giTableCount = R::kTableCount;
    EXPECT_TRUE(M::OpenDatabase());
    QString name;
    M::OpenConnection(name);
    return true;
}

// Runs the store import `task` for store 12 over the child's folders; at its `halfway`-th
// activity line the child says "ZOL-CHILD-HALFWAY" and stops dead there for the kill.
inline void runChildImportToHalfway(const QString& base, const char* task, int halfway) {
    RecordingDisplay display;
    int lines = 0;
    display.onActivity = [&](const QString&) {
        if (++lines == halfway) {
            std::printf("ZOL-CHILD-HALFWAY\n");
            std::fflush(stdout);
            for (;;) QThread::sleep(1);
        }
    };
    pellDisplay::install(&display);
    pellStoreImports::gp_RegisterTasks();
    pellGlobal::gsTaskCode = QLatin1String(task);
    pellGlobal::gsTaskParameters = QStringLiteral("STORE=12 IMPORTPATH=") + base + QStringLiteral("/in");
    pellTask::DispatchTask(pellGlobal::gsTaskCode);
    pellDisplay::install(nullptr);
    std::printf("ZOL-CHILD-DONE\n");
}

class StoreImportTest : public zolEngineTest::ExchangeRunTest {
protected:
    StoreImportTest() : ExchangeRunTest("in", "zolstore", false, QDateTime(QDate(2026, 12, 17), QTime(1, 30))) {}
    void SetUp() override {
        ExchangeRunTest::SetUp();
        inPath = workPath;
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_Dept::InitTable(R::tblDept, dataPath);
        pellStoreImports::gp_RegisterTasks();
    }
    // A test's page hook and Stop end with it, however it ends.
    void TearDown() override {
        pellStore_Rcv_Frame::setPageWrittenHook({});
        pellGlobal::gbCancel = false;
        ExchangeRunTest::TearDown();
    }
    bool importStore12() {
        return dispatch(QStringLiteral("SDEPTRCV"), QStringLiteral("STORE=12 IMPORTPATH=") + inPath);
    }
    // Every entry of a folder, hidden ones and folders included.
    static QStringList entries(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    std::vector<DeptRow> rows() {
        std::vector<DeptRow> out;
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT DeptCode, Department, Poll, Margin, Printer FROM Departments "
                                          "ORDER BY DeptCode")));
        auto text = [](const QVariant& v) {
            QString s = v.toString();
            while (s.endsWith(QLatin1Char(' '))) s.chop(1);
            return s;
        };
        while (q.next())
            out.push_back({text(q.value(0)), text(q.value(1)), text(q.value(2)), q.value(3).toFloat(), q.value(4).toInt()});
        return out;
    }
    QString in(const QString& name) const { return inPath + QLatin1Char('/') + name; }
    // The packages waiting in the import folder, by name, as their bytes.
    std::map<QString, QByteArray> waiting() const {
        std::map<QString, QByteArray> out;
        for (const QString& f : QDir(inPath).entryList({QStringLiteral("*.ZIP")}, QDir::Files)) out[f] = zolTest::readAll(in(f));
        return out;
    }
    // The same packages brought again as a run killed between their commit and their note in
    // the book of packages taken leaves them: the book gone, each zip back as it came.
    void bringAgainUnnoted(const std::map<QString, QByteArray>& packages) {
        for (const QString& book : QDir(dataPath).entryList({QStringLiteral("ZIPTAKEN*")}, QDir::Files))
            ASSERT_TRUE(QFile::remove(dataPath + QLatin1Char('/') + book));
        for (const auto& [name, bytes] : packages) ASSERT_TRUE(zolTest::writeAll(in(name), bytes));
    }
    // Every row of each table, every column of its own, each row's values joined by "|" (texts
    // without trailing blanks), the rows sorted: what a package applied twice must leave as once.
    QStringList wholeTables(const QStringList& tables) {
        QStringList out;
        for (const QString& t : tables) {
            QSqlQuery q(M::goConnection());
            q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM ") + t)) << t.toStdString() << ": " << q.lastError().text().toStdString();
            QStringList rows;
            while (q.next()) {
                QStringList v;
                for (int i = 0; i < q.record().count(); ++i) {
                    // The walk's tie-break the engine numbers its rows by is no value of theirs.
                    if (q.record().fieldName(i).compare(QLatin1String("zol_walkid"), Qt::CaseInsensitive) == 0) continue;
                    QString s = q.value(i).toString();
                    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
                    v << s;
                }
                rows << t + QLatin1Char(':') + v.join(QLatin1Char('|'));
            }
            rows.sort();
            out << rows;
        }
        return out;
    }
    bool exec(const QString& sql) {
        QSqlQuery q(M::goConnection());
        const bool ok = q.exec(sql);
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return ok;
    }
    // Makes the database refuse new rows of `table` whose `column` is `value`.
    void refuseInserts(const QString& table, const QString& column, const QString& value) {
        if (GetParam() == QLatin1String("PSQL")) {
            exec(QStringLiteral("CREATE OR REPLACE FUNCTION zol_refuse() RETURNS trigger AS $$ BEGIN IF rtrim(NEW.%1) = "
                                "'%2' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                     .arg(column, value));
            exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION zol_refuse()")
                     .arg(table));
        } else {
            exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN rtrim(NEW.%2) = '%3' BEGIN SELECT "
                                "RAISE(ABORT, 'refused'); END")
                     .arg(table, column, value));
        }
    }

    QString inPath;
};

}  // namespace storeImportTest
