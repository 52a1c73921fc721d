// The outcome of an unattended run as a scheduler sees it: zolPell itself, run at a hub
// and at a store on SQLite data folders, its closing log line and its exit status. A
// night whose data did not arrive (a package kept as .ERROR) or could not be sent (a zip
// that could not be made) must end non-zero; a quiet night ends zero. Needs the zolPell
// target built (ctest runs after the whole build).
#include "common/rk_Registry.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "exchange/pellTables.h"
#include "zolProcess.h"
#include "zolTest.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

namespace M = ZolDBRK_MSDE;

class zolPellOutcomes : public testing::Test {
protected:
    void SetUp() override {
        zolTest::freshSettings();
        for (const char* d : {"prog", "other"}) QDir(tmp.path()).mkpath(QLatin1String(d));
        auto set = [](const char* section, const char* key, const QString& v) {
            rk_Registry::SaveSetting(rk_Registry::kZolSettings, QLatin1String(section), QLatin1String(key), v);
        };
        set("DATABASE", "Engine", "SQLITE");
        set("DATABASE", "DBName", "zol.db");
        set("DATABASE", "STATION", "1");
        // The stored data folder: the command line names each run's own.
        set("DATABASE", "DATAPATH", tmp.file("other"));
        set("PATHS", "ProgramFolder", tmp.file("prog"));
        set("PATHS", "SafeFolder", tmp.file("zolsafe"));
        hub = site("hub", 1, "H");
        store = site("store", 12, "N");
        // The hub's department to send (the default 001.000.000 is there already).
        sql(hub, "INSERT INTO Departments (DeptCode, Department, TaxCode, Margin, Discount, Poll, VerifyAge, CheckAge, "
                 "SaleComm, Printer) VALUES ('100.000.000', 'Groceries', 'Y', 25.5, 'Y', 'Y', 'N', '', '', -1)");
    }

    // A site's data folder with its SQLite database, its COMMON row and the Stores rows of
    // the hub (1) and store 12, both polled every day through the shared folder.
    QString site(const char* name, int storeNumber, const char* multiStore) {
        QDir(tmp.path()).mkpath(QLatin1String(name));
        const QString data = tmp.file(QLatin1String(name));
        EXPECT_TRUE(zolTest::writeAll(data + "/zol.db", QByteArray()));
        M::reset();
        goDataPath().setDataPath(data);
        goDataPath().setStation("1");
        pellTables::gp_RegisterAll();
        EXPECT_TRUE(pellDBRK_Interface::OpenAllTables());
        zolDBRK_Common::module().reset();
        zolDBRK_Common::gCommonRec.StoreNumber = static_cast<qint16>(storeNumber);
        zolDBRK_Common::gCommonRec.MultiStore = QLatin1String(multiStore);
        EXPECT_TRUE(M::DBOperation(pellDBRK_Interface::tblCommon, opInsert, 0));
        for (const auto& [number, label, isHub] : {std::tuple{"   1", "Head office", qint16(1)},
                                                   std::tuple{"  12", "Store twelve", qint16(0)}}) {
            zolDBRK_Store::module().reset();
            zolDBRK_Store::gStoreRec.StoreNumber = QLatin1String(number);
            zolDBRK_Store::gStoreRec.Name = QLatin1String(label);
            zolDBRK_Store::gStoreRec.PollDays = QStringLiteral("Su Mo Tu We Th Fr Sa");
            zolDBRK_Store::gStoreRec.PollMethod = QStringLiteral("S");
            zolDBRK_Store::gStoreRec.Hub = isHub;
            EXPECT_TRUE(M::DBOperation(pellDBRK_Interface::tblStore, opInsert, 0));
        }
        M::reset();
        resetGoDataPath();
        return data;
    }
    // Runs one statement (or a query's first column as text) on a site's database, with
    // no connection of this process left open while zolPell runs.
    QStringList sql(const QString& data, const QString& statement) {
        return zolTest::sqliteColumn(data + "/zol.db", statement);
    }
    // zolPell unattended (automatic) at a site with a task list of the given lines.
    int run(const QString& data, const QStringList& tasks) {
        EXPECT_TRUE(zolTest::writeAll(data + "/NIGHT.TSK", ("Night list\r\n" + tasks.join("\r\n") + "\r\n").toLatin1()));
        QFile::remove(data + "/PELLLOG.ZOL");
        return zolTest::runProgram(zolTest::zolPellProgram(), {"/MODE=UA", "/TASKFILE=NIGHT.TSK", "/DATAPATH=" + data, "/STATION=1"},
                                   output);
    }
    // The texts of a site's log lines of one category, in order.
    QStringList logLines(const QString& data, const QString& category) const {
        QStringList out;
        const QString log = QString::fromLatin1(zolTest::readAll(data + "/PELLLOG.ZOL"));
        for (const QString& l : log.split("\r\n", Qt::SkipEmptyParts))
            if (l.mid(15, 8).trimmed() == category) out << l.mid(24);
        return out;
    }
    QString closingLine(const QString& data) const {
        const QStringList poll = logLines(data, "PELLPOLL");
        return poll.size() >= 2 ? poll.at(poll.size() - 2) : QString();
    }
    QString logOf(const QString& data) const { return QString::fromLatin1(zolTest::readAll(data + "/PELLLOG.ZOL")); }
    QStringList files(const QString& folder, const QString& pattern) const {
        return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    }

    zolTest::TempDir tmp;
    QString hub, store, output;
};

TEST_F(zolPellOutcomes, AStoreNightWithACorruptPackageImportsTheGoodOneKeepsTheOtherAndExitsOne) {
    // The hub's own export makes the good package, straight into the store's folder.
    ASSERT_EQ(run(hub, {"HDEPTSND TOSTORE=12 EXPORTPATH=" + store}), 0) << output.toStdString() << logOf(hub).toStdString();
    const QStringList made = files(store, "HBDP*0012.ZIP");
    ASSERT_EQ(made.size(), 1) << logOf(hub).toStdString();
    // A second package of the night, damaged on the way: its compressed data altered.
    QByteArray damaged = zolTest::readAll(store + "/" + made.first());
    const qsizetype at = damaged.indexOf("HBDP0012.EXP") + 12 + 10;  // inside the entry's data
    ASSERT_LT(at, damaged.size());
    damaged[at] = char(~damaged[at]);
    const QString damagedName = made.first() == "HBDP123123590012.ZIP" ? "HBDP010100000012.ZIP" : "HBDP123123590012.ZIP";
    ASSERT_TRUE(zolTest::writeAll(store + "/" + damagedName, damaged));

    EXPECT_EQ(run(store, {"SALLRCV"}), 1) << output.toStdString() << logOf(store).toStdString();
    EXPECT_EQ(closingLine(store), "One or More Tasks Failed") << logOf(store).toStdString();
    EXPECT_EQ(sql(store, "SELECT Department FROM Departments WHERE DeptCode = '100.000.000'"), QStringList{"Groceries"})
        << "the good package was imported";
    EXPECT_EQ(files(store, "*.ZIP"), QStringList{}) << "both packages were handled";
    EXPECT_EQ(files(store, "*.ERROR"), QStringList{"HBDP0012.ERROR"}) << "the damaged one is kept";
    EXPECT_EQ(zolTest::readAll(store + "/HBDP0012.ERROR"), damaged);
    EXPECT_TRUE(logLines(store, "SDEPTRCV").contains("No Departments Imported")) << logOf(store).toStdString();
}

TEST_F(zolPellOutcomes, AQuietStoreNightExitsZero) {
    EXPECT_EQ(run(store, {"SALLRCV", "SDEPTRCV TOSTORE=12"}), 0) << output.toStdString() << logOf(store).toStdString();
    EXPECT_EQ(closingLine(store), "Tasks Completed") << logOf(store).toStdString();
}

TEST_F(zolPellOutcomes, AHubExportWhoseZipFailsExitsOne) {
    // An unimported plain-named zip of store 12 must be put aside before the new one is
    // made, and every name it could be put aside under during this run is taken.
    ASSERT_TRUE(zolTest::writeAll(store + "/HBDP0012.ZIP", "unimported"));
    const QDateTime now = QDateTime::currentDateTime();
    for (int minute = 0; minute <= 5; ++minute)
        ASSERT_TRUE(zolTest::writeAll(store + "/HBDP0012.ZIP" + now.addSecs(60 * minute).toString("MMddHHmm") + "OLD",
                                      "older"));
    EXPECT_EQ(run(hub, {"HDEPTSND TOSTORE=12 EXPORTPATH=" + store}), 1) << output.toStdString() << logOf(hub).toStdString();
    EXPECT_EQ(closingLine(hub), "One or More Tasks Failed") << logOf(hub).toStdString();
    EXPECT_TRUE(logLines(hub, "HDEPTSND").contains("No Departments Exported")) << logOf(hub).toStdString();
    EXPECT_EQ(zolTest::readAll(store + "/HBDP0012.ZIP"), QByteArray("unimported"));
    EXPECT_TRUE(QFileInfo::exists(store + "/HBDP0012.EXP")) << "kept for the next export";

    // The same export once the way is clear: exit zero.
    for (const QString& f : files(store, "HBDP0012.ZIP*")) QFile::remove(store + "/" + f);
    EXPECT_EQ(run(hub, {"HDEPTSND TOSTORE=12 EXPORTPATH=" + store}), 0) << output.toStdString() << logOf(hub).toStdString();
    EXPECT_EQ(closingLine(hub), "Tasks Completed");
}

}  // namespace
