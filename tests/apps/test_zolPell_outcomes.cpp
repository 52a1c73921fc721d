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
#include <QElapsedTimer>
#include <QFileInfo>
#include <functional>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>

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
    int run(const QString& data, const QStringList& tasks, const QString& listName = QStringLiteral("NIGHT.TSK")) {
        EXPECT_TRUE(zolTest::writeAll(data + "/NIGHT.TSK", ("Night list\r\n" + tasks.join("\r\n") + "\r\n").toLatin1()));
        QFile::remove(data + "/PELLLOG.ZOL");
        return zolTest::runProgram(zolTest::zolPellProgram(), {"/MODE=UA", "/TASKFILE=" + listName, "/DATAPATH=" + data, "/STATION=1"},
                                   output);
    }
    // Runs `fn` on a site's database through the engine, with nothing left open afterwards.
    void onSite(const QString& data, const std::function<void()>& fn) {
        M::reset();
        goDataPath().setDataPath(data);
        goDataPath().setStation("1");
        pellTables::gp_RegisterAll();
        EXPECT_TRUE(pellDBRK_Interface::OpenAllTables());
        fn();
        M::reset();
        resetGoDataPath();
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
    // Every stamped name the zip could take during this run (a day of minutes from now,
    // and a few more) is taken, so the zip cannot be written; an unimported plain-named
    // zip of store 12 is put aside before.
    ASSERT_TRUE(zolTest::writeAll(store + "/HBDP0012.ZIP", "unimported"));
    const QDateTime now = QDateTime::currentDateTime();
    for (int minute = 0; minute < 24 * 60 + 10; ++minute)
        ASSERT_TRUE(zolTest::writeAll(store + "/HBDP" + now.addSecs(60 * minute).toString("MMddHHmm") + "0012.ZIP", "taken"));
    EXPECT_EQ(run(hub, {"HDEPTSND TOSTORE=12 EXPORTPATH=" + store}), 1) << output.toStdString() << logOf(hub).toStdString();
    EXPECT_EQ(closingLine(hub), "One or More Tasks Failed") << logOf(hub).toStdString();
    const QStringList lines = logLines(hub, "HDEPTSND");
    EXPECT_EQ(lines.last(), "No Departments Exported") << logOf(hub).toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression("^Unsuccessful Zip\rError: The zip file already exists: HBDP\\d{8}0012\\.ZIP$")).size(), 1)
        << "the zip's failure is told once, with its reason: " << logOf(hub).toStdString();
    const QStringList aside = files(store, "HBDP0012.ZIP*OLD");
    ASSERT_EQ(aside.size(), 1) << logOf(hub).toStdString();
    EXPECT_EQ(zolTest::readAll(store + "/" + aside.first()), QByteArray("unimported"));
    EXPECT_TRUE(QFileInfo::exists(store + "/HBDP0012.EXP")) << "kept for the next export";

    // The same export once the way is clear: exit zero.
    for (const QString& f : files(store, "HBDP*")) QFile::remove(store + "/" + f);
    EXPECT_EQ(run(hub, {"HDEPTSND TOSTORE=12 EXPORTPATH=" + store}), 0) << output.toStdString() << logOf(hub).toStdString();
    EXPECT_EQ(closingLine(hub), "Tasks Completed");
}

// The store's item task reads two files, the items and their alternate vendors: each of
// its two result lines says which it is about.
TEST_F(zolPellOutcomes, TheStoreItemTasksTwoResultLinesSayWhichFileEachIsAbout) {
    // The hub's first run makes its item table; then an item to send.
    run(hub, {"HDEPTSND TOSTORE=12 EXPORTPATH=" + tmp.file("other")});
    sql(hub, "INSERT INTO invt1 (SL, ItemID, Description, Price, Cost, QtyOnHand, DeptCode, TaxCode, Poll, RecordNum, "
             "MinQ, MaxQ, QTYINPACK, OnOrder, AvgCost, RegionID, UnitsPerUOM, BPL1, BPL2) VALUES "
             "('00000001', 'APPLE-1', 'Apples, red', 1.99, 0.80, 50, '100.000.000', 'Y', 'Y', 1, 0, 0, 1, 0, 0.80, 0, 1, 0, 0)");
    ASSERT_EQ(run(hub, {"HINVTSND TOSTORE=12 EXPORTPATH=" + store}), 0) << output.toStdString() << logOf(hub).toStdString();
    EXPECT_EQ(run(store, {"SALLRCV"}), 0) << output.toStdString() << logOf(store).toStdString();
    EXPECT_EQ(logLines(store, "SINVTRCV"), (QStringList{"Inventory Imported", "No Inventory Alternate Vendors Imported"}))
        << logOf(store).toStdString();
    EXPECT_EQ(sql(store, "SELECT Description FROM invt12"), QStringList{"Apples, red"});
}

// An upload whose file cannot be written (its folder missing, or a file standing where the
// folder should be) says which file and why in one line before its result, fails the run
// and marks nothing sent.
TEST_F(zolPellOutcomes, AnUploadThatCannotWriteItsFileSaysWhichAndWhyOnce) {
    sql(store, "INSERT INTO ClockInOut (SCode, dtDateTime, InOut, Store, Poll, Shift, Spare) "
               "VALUES ('CLERK', '2026-12-14 09:30:00', 'I', 12, 'Y', 1, '')");
    sql(store, "INSERT INTO SalesCode (UserID, SalesCode, StoreNumber, FullName, ResetQ1, ResetQ2, ResetQ3) "
               "VALUES (1, 'CLERK', 12, 'Clerk', 0, 0, 0)");
    ASSERT_TRUE(zolTest::writeAll(tmp.file("afile"), "a file where a folder should be"));
    const struct {
        QString folder, why;
    } folders[] = {{tmp.file("missing"), "No such file or directory"}, {tmp.file("afile") + "/sub", "Not a directory"}};
    const struct {
        const char *task, *what, *file;
    } uploads[] = {{"STIMESND", "Time Clock Entries", "STTC0012.EXP"}, {"SCODESND", "Sales Codes", "STSC0012.EXP"}};
    for (const auto& f : folders) {
        for (const auto& u : uploads) {
            SCOPED_TRACE((u.task + (" " + f.folder)).toStdString());
            EXPECT_EQ(run(store, {QLatin1String(u.task) + " STORE=12 EXPORTPATH=" + f.folder}), 1)
                << output.toStdString() << logOf(store).toStdString();
            EXPECT_EQ(logLines(store, u.task), (QStringList{"Unable to write " + f.folder + "/" + u.file + ": " + f.why,
                                                            "No " + QLatin1String(u.what) + " Exported"}))
                << logOf(store).toStdString();
            EXPECT_EQ(closingLine(store), "One or More Tasks Failed");
        }
    }
    EXPECT_EQ(sql(store, "SELECT Poll FROM ClockInOut"), QStringList{"Y"}) << "nothing went, so nothing is marked sent";
}

// A hub folder the store cannot reach is told once, by the folder and the reason, and the
// zips wait for the next run.
TEST_F(zolPellOutcomes, AHubFolderThatCannotBeReachedIsToldOnceByTheFolder) {
    for (const char* zip : {"STSC0012.ZIP", "STTC121415300012.ZIP"}) ASSERT_TRUE(zolTest::writeAll(store + "/" + zip, zip));
    const QString gone = tmp.file("hubgone") + "/";
    EXPECT_EQ(run(store, {"PELLSSVR FROMSTORE=12 IMPORTPATH=" + gone}), 1) << output.toStdString() << logOf(store).toStdString();
    EXPECT_EQ(logLines(store, "PELLSSVR"),
              (QStringList{"Unable To Copy To Hub: Folder [" + gone + "] Cannot Be Reached (No such file or directory)",
                           "No Server Poll Completed"}))
        << logOf(store).toStdString();
    EXPECT_EQ(files(store, "*.ZIP"), (QStringList{"STSC0012.ZIP", "STTC121415300012.ZIP"}));
}

// The users go whole every time: a users' zip still waiting is replaced by the newer set,
// which holds all it held (no put-aside copy is made that nothing would carry).
TEST_F(zolPellOutcomes, AWaitingUsersZipIsReplacedByTheNewerSet) {
    sql(store, "INSERT INTO SalesCode (UserID, SalesCode, StoreNumber, FullName, ResetQ1, ResetQ2, ResetQ3) "
               "VALUES (1, 'CLERK', 12, 'Clerk', 0, 0, 0)");
    ASSERT_TRUE(zolTest::writeAll(store + "/STSC0012.ZIP", "waiting"));
    EXPECT_EQ(run(store, {"SCODESND STORE=12"}), 0) << output.toStdString() << logOf(store).toStdString();
    EXPECT_EQ(logLines(store, "SCODESND"),
              (QStringList{"Unimported File [STSC0012.ZIP] Found - Replaced by the Newer Set", "Sales Codes Exported"}))
        << logOf(store).toStdString();
    EXPECT_TRUE(files(store, "STSC0012.ZIP*OLD").isEmpty()) << logOf(store).toStdString();
    EXPECT_NE(zolTest::readAll(store + "/STSC0012.ZIP"), QByteArray("waiting")) << "the new users' zip is made";
}

// HFILESND USEDATE=Y twice before the store collects: the zip the second run puts aside
// never travels, so the file it carried (changed three days ago, before the day the first
// run moved on) goes with the second run's zip.
TEST_F(zolPellOutcomes, AUserFilesZipPutAsideBeforeItWasCollectedGoesWithTheNextOne) {
    QDir(tmp.path()).mkpath("forms");
    const QString forms = tmp.file("forms");
    const QDateTime now = QDateTime::currentDateTime();
    ASSERT_TRUE(zolTest::writeAll(forms + "/OLD.TXT", "three days old"));
    {
        QFile f(forms + "/OLD.TXT");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(now.addDays(-3), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(zolTest::writeAll(hub + "/UFILES.UFL", (forms + "/*.TXT\r\n").toUtf8()));
    ASSERT_TRUE(zolTest::writeAll(hub + "/HFILESND.SET",
                                  "[PRIORDATE]" + now.addDays(-3).date().toString("M/d/yyyy").toLatin1() + "\r\n"));
    const QStringList task{"HFILESND TOSTORE=12 USEDATE=Y"};
    ASSERT_EQ(run(hub, task), 0) << output.toStdString() << logOf(hub).toStdString();
    ASSERT_EQ(files(hub, "HBUF0012.ZIP*"), QStringList{"HBUF0012.ZIP"});
    ASSERT_TRUE(zolTest::writeAll(forms + "/NEW.TXT", "today"));
    EXPECT_EQ(run(hub, task), 0) << output.toStdString() << logOf(hub).toStdString();
    const QStringList zips = files(hub, "HBUF0012.ZIP*");
    ASSERT_EQ(zips.size(), 2) << zips.join(' ').toStdString();
    EXPECT_TRUE(zips[1].endsWith("OLD")) << zips[1].toStdString();
    const QString unzipped = tmp.file("unzipped");
    QProcess unzip;
    unzip.start("unzip", {"-q", hub + "/HBUF0012.ZIP", "-d", unzipped});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(QDir(unzipped).entryList(QDir::Files, QDir::Name), (QStringList{"NEW.TXT", "OLD.TXT"}));
    EXPECT_EQ(zolTest::readAll(unzipped + "/OLD.TXT"), QByteArray("three days old"));
}

// A hub whose store sales package is damaged learns it: the sales import's own result
// counts (it is no longer taken as done whatever happened), alone or under HALLRCV.
TEST_F(zolPellOutcomes, AHubWhoseStoreSalesDidNotArriveExitsOne) {
    for (const QStringList& tasks : {QStringList{"HSALERCV FROMSTORE=12"}, QStringList{"HALLRCV"}}) {
        SCOPED_TRACE(tasks.join(' ').toStdString());
        for (const QString& f : files(hub, "*.ERROR")) QFile::remove(hub + "/" + f);
        ASSERT_TRUE(zolTest::writeAll(hub + "/STSA121415300012.ZIP", "PK\x03\x04 not a whole zip"));
        EXPECT_EQ(run(hub, tasks), 1) << output.toStdString() << logOf(hub).toStdString();
        EXPECT_EQ(closingLine(hub), "One or More Tasks Failed") << logOf(hub).toStdString();
        EXPECT_FALSE(logLines(hub, "HSALERCV").filter(QRegularExpression("^No ")).isEmpty()) << logOf(hub).toStdString();
        EXPECT_EQ(files(hub, "STSA*.ZIP"), QStringList{}) << logOf(hub).toStdString();
        EXPECT_EQ(files(hub, "*.ERROR").size(), 1) << "the damaged package is kept";
        // The runner's own line names what failed; it never reads as completed.
        if (tasks.first() == "HALLRCV")
            EXPECT_EQ(logLines(hub, "HALLRCV"), QStringList{"Hub Receive All Failed: HSALERCV"}) << logOf(hub).toStdString();
    }
    // A night with nothing from the store is quiet.
    EXPECT_EQ(run(hub, {"HSALERCV FROMSTORE=12"}), 0) << output.toStdString() << logOf(hub).toStdString();
}

// A start-up that cannot open its site ends with status 3, and what it says names what
// to change here: the folder or server it looked in, /DATAPATH= and the settings file's
// [DATABASE] section; no configuration program or other product that this system lacks.
TEST_F(zolPellOutcomes, AStartUpThatCannotOpenItsSiteExitsThreeSayingWhatToChange) {
    const QString settings = QSettings(QSettings::NativeFormat, QSettings::UserScope, "ZOL Settings").fileName();
    QDir(tmp.path()).mkpath("empty");
    const QString empty = tmp.file("empty"), nowhere = tmp.file("nowhere");
    ASSERT_TRUE(zolTest::writeAll(empty + "/NIGHT.TSK", "Night list\r\nSALLRCV\r\n"));
    const struct {
        const char* what;
        QString dataPath;
        QString said;  // the line that says where the program looked
    } cases[] = {
        {"a data folder that does not exist", nowhere, "The data folder " + nowhere + " cannot be reached."},
        {"a data folder without its database", empty, "The data folder " + empty + " holds no database zol.db."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(zolTest::runProgram(zolTest::zolPellProgram(),
                                      {"/MODE=UA", "/TASKFILE=NIGHT.TSK", "/DATAPATH=" + c.dataPath, "/STATION=1"}, output),
                  3)
            << output.toStdString();
        // Said in the folder's log, or on standard error where there is no folder to log in.
        const QString said = output + logOf(c.dataPath);
        EXPECT_TRUE(said.contains("Database not found. " + c.said + " Name the data folder (/DATAPATH= on the command "
                                  "line, or DATAPATH) and the database file (DBName) in section [DATABASE] of " + settings))
            << said.toStdString();
        // One line says it, with no error code glued to its front.
        EXPECT_FALSE(said.contains("ZOL MSDE")) << said.toStdString();
        EXPECT_FALSE(said.contains("-1The")) << said.toStdString();
        EXPECT_FALSE(said.contains("Database Configuration")) << said.toStdString();
        EXPECT_FALSE(said.contains("Tillvane")) << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.dataPath + "/zol.db")) << "no database is ever created";
    }
    // A folder that holds its database runs as ever.
    EXPECT_EQ(run(store, {"SALLRCV"}), 0) << output.toStdString() << logOf(store).toStdString();
}

// An engine the settings misspell is no engine: the run ends with status 3 naming the
// ones there are, and opens nothing (the site it meant may be a server's). The known
// names are taken without regard to case.
TEST_F(zolPellOutcomes, AnEngineThatIsNotKnownEndsWithThreeNamingTheKnownOnes) {
    const QString settings = QSettings(QSettings::NativeFormat, QSettings::UserScope, "ZOL Settings").fileName();
    const struct {
        const char* engine;
        int status;
    } cases[] = {{"SQLIGHT", 3}, {"POSTGRES", 3}, {"sqlite", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "DATABASE", "Engine", c.engine);
        EXPECT_EQ(run(store, {"SALLRCV"}), c.status) << output.toStdString() << logOf(store).toStdString();
        const QString said = output + logOf(store);
        if (c.status == 0) continue;
        EXPECT_TRUE(said.contains(QString("The database engine ") + c.engine + " is not known: Engine in section "
                                  "[DATABASE] of " + settings + " names SQLITE, PSQL or MSSQL (blank is SQLITE)."))
            << said.toStdString();
        EXPECT_FALSE(said.contains("Tasks Completed")) << said.toStdString();
    }
}

// The same on a database server: the server it asked and the settings to change.
TEST_F(zolPellOutcomes, AServerWithoutTheSitesDatabaseExitsThreeNamingTheServer) {
    ZOL_REQUIRE_PG();
    const auto pg = zolTest::pgServer();
    const QString server = pg->host + ":" + QString::number(pg->port), missing = "zol_no_such_site";
    for (const auto& [key, value] : {std::pair{"Engine", QStringLiteral("PSQL")}, std::pair{"Server", server},
                                     std::pair{"UserName", pg->user}, std::pair{"DBName", missing}})
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "DATABASE", QLatin1String(key), value);
    const QString settings = QSettings(QSettings::NativeFormat, QSettings::UserScope, "ZOL Settings").fileName();
    ASSERT_TRUE(zolTest::writeAll(store + "/NIGHT.TSK", "Night list\r\nSALLRCV\r\n"));
    EXPECT_EQ(zolTest::runProgram(zolTest::zolPellProgram(),
                                  {"/MODE=UA", "/TASKFILE=NIGHT.TSK", "/DATAPATH=" + store, "/STATION=1"}, output),
              3)
        << output.toStdString();
    EXPECT_TRUE(logOf(store).contains("Database not found. The server " + server + " has no database " + missing +
                                      ". Name the server (Server) and the database (DBName) in section [DATABASE] of " +
                                      settings))
        << output.toStdString() << logOf(store).toStdString();
}

// A line whose task has no routine fails the run and says which line and why.
TEST_F(zolPellOutcomes, ATaskWithoutRoutineFailsTheRunWithALineNamingIt) {
    EXPECT_EQ(run(store, {"SDEPTRCV TOSTORE=12", "STKINRCV TOSTORE=12"}), 1) << output.toStdString() << logOf(store).toStdString();
    EXPECT_EQ(logLines(store, "STKINRCV"), QStringList{"Task [STKINRCV] Has No Routine"}) << logOf(store).toStdString();
    EXPECT_EQ(closingLine(store), "One or More Tasks Failed");
}

// The program loads every definition it ships (each names a task it can run); one naming
// a code without a routine is refused at start-up with a line.
TEST_F(zolPellOutcomes, TheProgramLoadsEveryShippedDefinitionAndRefusesOneWithoutRoutine) {
    const QString share = zolTest::sourceDir() + "/share";
    for (const QString& f : QDir(share).entryList({"*.TSD"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(share + "/" + f, tmp.file("prog/" + f))) << f.toStdString();
    EXPECT_EQ(run(store, {"SDEPTRCV TOSTORE=12"}), 0) << output.toStdString() << logOf(store).toStdString();
    EXPECT_FALSE(logOf(store).contains("Task Definition [")) << logOf(store).toStdString();

    QString extra = "[GROUP]Hub Receive\r\n[MODULE]HCONSRCV\r\n[TITLE]Consolidate Sales\r\n";
    for (int k = 1; k <= 12; ++k) extra += QStringLiteral("OP%1-\r\n").arg(k, 2, 10, QLatin1Char('0'));
    ASSERT_TRUE(zolTest::writeAll(tmp.file("prog/ZEXTRA.TSD"), extra.toLatin1()));
    EXPECT_EQ(run(store, {"SDEPTRCV TOSTORE=12"}), 0) << output.toStdString() << logOf(store).toStdString();
    EXPECT_TRUE(logLines(store, "PELLPOLL").contains("Task Definition [HCONSRCV] Refused: No Routine Runs It (ZEXTRA.TSD)"))
        << logOf(store).toStdString();
}

// A list that cannot be loaded runs nothing; the closing line says so.
TEST_F(zolPellOutcomes, AListThatCannotBeLoadedClosesSayingSo) {
    EXPECT_EQ(run(store, {"SDEPTRCV TOSTORE=12"}, "MISSING.TSK"), 1) << output.toStdString() << logOf(store).toStdString();
    const QStringList poll = logLines(store, "PELLPOLL");
    EXPECT_TRUE(poll.contains("Unable To Load Task List [MISSING.TSK]")) << logOf(store).toStdString();
    EXPECT_EQ(closingLine(store), "Task List Not Loaded - No Tasks Run") << logOf(store).toStdString();
    EXPECT_FALSE(poll.contains("Tasks Completed"));
}

// A file that cannot be a task list (50 MB with no line break; a description longer than a
// line of a list may hold) runs nothing, says why and fails the run, as a missing list does.
TEST_F(zolPellOutcomes, AFileThatCannotBeATaskListRunsNothingAndFails) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"BIG.TSK", QByteArray(50 * 1024 * 1024, 'S'), "Not A Task List: No Line Ends In It"},
        {"LONG.TSK", QByteArray(40000, 'd') + "\r\nSDEPTRCV TOSTORE=12\r\n",
         "Not A Task List: Its First Line Holds More Than 32,767 Characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(zolTest::writeAll(store + "/" + c.name, c.bytes));
        EXPECT_EQ(run(store, {"SDEPTRCV TOSTORE=12"}, QLatin1String(c.name)), 1) << output.toStdString();
        const QStringList poll = logLines(store, "PELLPOLL");
        EXPECT_TRUE(poll.contains(QStringLiteral("Unable To Load Task List [") + c.name + "] - " + c.why))
            << poll.join('|').left(2000).toStdString();
        EXPECT_EQ(closingLine(store), "Task List Not Loaded - No Tasks Run");
        EXPECT_TRUE(logLines(store, "SDEPTRCV").isEmpty()) << "no task of it ran";
        EXPECT_LT(QFileInfo(store + "/PELLLOG.ZOL").size(), 100000) << "the file is not copied into the log";
    }
}

// A store text that is no store number (a wildcard, letters, a path) is refused wherever
// it comes from: no other store's waiting zip is deleted, no file is named after it, and
// the run fails with the refused text in its line.
TEST_F(zolPellOutcomes, AStoreTextThatIsNoStoreNumberIsRefusedAndFailsTheRun) {
    onSite(hub, [] {
        zolDBRK_Store::module().reset();
        zolDBRK_Store::gStoreRec.StoreNumber = QStringLiteral("   7");
        zolDBRK_Store::gStoreRec.Name = QStringLiteral("Store seven");
        zolDBRK_Store::gStoreRec.PollDays = QStringLiteral("Su Mo Tu We Th Fr Sa");
        zolDBRK_Store::gStoreRec.PollMethod = QStringLiteral("S");
        EXPECT_TRUE(M::DBOperation(pellDBRK_Interface::tblStore, opInsert, 0));
    });
    const QStringList waiting{"HBIV121415300007.ZIP", "HBIV0012.ZIP", "HBNA121415300007.ZIP", "HBVN121415300012.ZIP",
                              "HBMG0007.ZIP",         "HBMA0012.EXP"};
    for (const QString& f : waiting) ASSERT_TRUE(zolTest::writeAll(hub + "/" + f, "waiting for its store"));
    for (const QString& text : {QStringLiteral("*"), QStringLiteral("1?"), QStringLiteral("../7")}) {
        SCOPED_TRACE(text.toStdString());
        for (const char* task : {"HINVTSND SENDALL=Y", "HNAMESND SENDALL=Y", "HVENDSND SENDALL=Y", "HMTRXSND SENDALL=Y",
                                 "HDEPTSND", "HPICTURESND DATAPATH=/nonexistent"}) {
            SCOPED_TRACE(task);
            EXPECT_EQ(run(hub, {QLatin1String(task) + " TOSTORE=" + text}), 1) << output.toStdString() << logOf(hub).toStdString();
            const QString code = QString::fromLatin1(task).section(' ', 0, 0);
            EXPECT_TRUE(logOf(hub).contains(code + " Invalid Store [" + text + "]\r\n")) << logOf(hub).toStdString();
            EXPECT_EQ(files(hub, "*.ZIP") + files(hub, "*.EXP"),
                      QStringList({"HBIV0012.ZIP", "HBIV121415300007.ZIP", "HBMG0007.ZIP", "HBNA121415300007.ZIP",
                                   "HBVN121415300012.ZIP", "HBMA0012.EXP"}))
                << "the waiting zips stay; no file is named after the text";
        }
        // Store imports and the receive-all runners alike.
        for (const char* task : {"SALLRCV", "SDEPTRCV"}) {
            SCOPED_TRACE(task);
            EXPECT_EQ(run(store, {QLatin1String(task) + " TOSTORE=" + text}), 1) << output.toStdString() << logOf(store).toStdString();
            EXPECT_TRUE(logOf(store).contains("Invalid Store [" + text + "]")) << logOf(store).toStdString();
        }
        EXPECT_EQ(run(hub, {"HALLRCV FROMSTORE=" + text}), 1) << output.toStdString() << logOf(hub).toStdString();
        EXPECT_TRUE(logLines(hub, "HALLRCV").contains("Invalid Store [" + text + "]")) << logOf(hub).toStdString();
    }
}

// An unattended run outside its store's polling window says in the log what it waits for
// and until when, so a waiting run is told from a hung one.
TEST_F(zolPellOutcomes, AnUnattendedRunWaitingForItsWindowSaysSoOnce) {
    const QTime start = QTime::currentTime().addSecs(2 * 3600), end = QTime::currentTime().addSecs(3 * 3600);
    const QString after = start.toString("HHmm"), before = end.toString("HHmm");
    // The window must lie ahead today: skip the hours when it would run over midnight.
    if (start < QTime::currentTime() || end < start) GTEST_SKIP() << "too close to midnight";
    sql(store, "UPDATE Stores SET PollAfter = '" + after + "', PollBefore = '" + before + "' WHERE TRIM(StoreNumber) = '12'");
    ASSERT_TRUE(zolTest::writeAll(store + "/NIGHT.TSK", "Night list\r\nSDEPTRCV TOSTORE=12\r\n"));
    QFile::remove(store + "/PELLLOG.ZOL");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(zolTest::zolPellProgram(), {"/MODE=UA", "/TASKFILE=NIGHT.TSK", "/DATAPATH=" + store, "/STATION=1"});
    ASSERT_TRUE(p.waitForStarted());
    QElapsedTimer guard;
    guard.start();
    QStringList poll;
    while (guard.elapsed() < 60000 && p.state() == QProcess::Running) {
        poll = logLines(store, "PELLPOLL");
        if (!poll.filter("Waiting for Auto Start").isEmpty()) break;
        p.waitForFinished(100);
    }
    const bool stillWaiting = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished();
    EXPECT_TRUE(stillWaiting) << "the run waits for its window: " << p.readAll().toStdString();
    const QString shown = QTime::fromString(after, "HHmm").toString("h:mm AP");
    EXPECT_EQ(poll.filter("Waiting for").size(), 1) << logOf(store).toStdString();
    EXPECT_TRUE(poll.contains("Waiting for Auto Start at " + shown + " (polling window " + shown + " to " +
                              QTime::fromString(before, "HHmm").toString("h:mm AP") + ")"))
        << logOf(store).toStdString();
}

}  // namespace
