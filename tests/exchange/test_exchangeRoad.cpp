// The exchange road end to end, zolPell run as a program at two sites: the hub (store 1)
// exports its departments for store 12 and copies the zip into the store's folder
// (HDEPTSND, PELLHSVR); the store imports what arrived (SALLRCV). Each site has its own
// data folder, database, settings and program folder. Needs the zolPell program built
// (ctest runs after the whole build).
#include "zolProcess.h"
#include "zolTest.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

struct Site {
    QString name;
    QString data, config, program;
    bool pg = false;
    QString pgDatabase;
};

class ExchangeRoad : public ::testing::Test {
protected:
    void makeSite(Site& s, const QString& name, bool pg) {
        s.name = name;
        s.pg = pg;
        for (const QString& part : {name, name + "-config", name + "-program"}) QDir(tmp.path()).mkpath(part);
        s.data = tmp.file(name);
        s.config = tmp.file(name + "-config");
        s.program = tmp.file(name + "-program");
        QString db = "Engine=SQLITE\r\nDBName=zol.db\r\n";
        if (pg) {
            const auto server = zolTest::pgServer();
            s.pgDatabase = zolTest::createPgDatabase("zolroad");
            ASSERT_FALSE(s.pgDatabase.isEmpty());
            db = "Engine=PSQL\r\nDBName=" + s.pgDatabase + "\r\nServer=" + server->host + ":" +
                 QString::number(server->port) + "\r\nUserName=" + server->user + "\r\n";
        } else {
            ASSERT_TRUE(zolTest::writeAll(s.data + "/zol.db", QByteArray()));
        }
        const QString conf = "[DATABASE]\r\n" + db + "DATAPATH=" + s.data + "\r\nSTATION=1\r\n\r\n[PATHS]\r\nProgramFolder=" +
                             s.program + "\r\nSafeFolder=" + tmp.file(name + "-safe") + "\r\n";
        ASSERT_TRUE(zolTest::writeAll(s.config + "/ZOL Settings.conf", conf.toUtf8()));
        // The first start creates the site's tables.
        list(s, "NEW.TSK", {});
        run(s, "NEW.TSK");
        QFile::remove(s.data + "/PELLLOG.ZOL");
    }

    // Writes a task list into the site's data folder (the task-list folder of a UA run).
    void list(const Site& s, const QString& name, const QStringList& lines) {
        ASSERT_TRUE(zolTest::writeAll(s.data + "/" + name, ("A list\r\n" + lines.join("\r\n") + "\r\n").toLatin1()));
    }

    int run(const Site& s, const QString& taskFile) {
        QProcessEnvironment env;
        env.insert("XDG_CONFIG_HOME", s.config);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return zolTest::runProgram(zolTest::zolPellProgram(),
                                   {"/MODE=UA", "/TASKFILE=" + taskFile, "/DATAPATH=" + s.data, "/STATION=1"}, output, env,
                                   180000);
    }

    // A connection of the test's own to a site's database.
    QSqlDatabase db(const Site& s) {
        const QString name = "road-" + s.name;
        if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name);
        QSqlDatabase d;
        if (s.pg) {
            const auto server = zolTest::pgServer();
            d = QSqlDatabase::addDatabase("QPSQL", name);
            d.setHostName(server->host);
            d.setPort(server->port);
            d.setUserName(server->user);
            d.setDatabaseName(s.pgDatabase);
        } else {
            d = QSqlDatabase::addDatabase("QSQLITE", name);
            d.setDatabaseName(s.data + "/zol.db");
        }
        EXPECT_TRUE(d.open()) << d.lastError().text().toStdString();
        return d;
    }
    void exec(const Site& s, const QString& sql) {
        QSqlQuery q(db(s));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // Every Departments row, each value as text without trailing blanks, in key order.
    // The send flag (Poll) is the sending site's own: a store clears it on what it
    // receives, so it is not part of the comparison.
    QStringList departments(const Site& s) {
        QSqlQuery q(db(s));
        EXPECT_TRUE(q.exec("SELECT DeptCode, Department, TaxCode, Margin, Discount, VerifyAge, Spare1, CheckAge, "
                           "SaleComm, Spare2, Printer FROM Departments ORDER BY DeptCode"))
            << q.lastError().text().toStdString();
        QStringList rows;
        while (q.next()) {
            QStringList v;
            for (int i = 0; i < q.record().count(); ++i) {
                QString t = i == 3 ? QString::number(q.value(i).toDouble()) : q.value(i).toString();
                while (t.endsWith(' ')) t.chop(1);
                v << t;
            }
            rows << v.join('|');
        }
        return rows;
    }

    void seed(const Site& s, int store, const QString& multi) {
        exec(s, "DELETE FROM COMMON");
        exec(s, QString("INSERT INTO COMMON (DupID, Cname, StoreNumber, MultiStore, MaxStations) VALUES ('1', 'Road', %1, '%2', 0)")
                    .arg(store)
                    .arg(multi));
        exec(s, "INSERT INTO Stores (StoreNumber, Name, PollDays, MaxTrys, Attempts, Hub, Port, PollMethod) VALUES "
                "('   1', 'Hub', 'Su Mo Tu We Th Fr Sa', 3, 0, -1, 0, 'S')");
        exec(s, "INSERT INTO Stores (StoreNumber, Name, PollDays, MaxTrys, Attempts, Hub, Port, PollMethod) VALUES "
                "('  12', 'Store twelve', 'Su Mo Tu We Th Fr Sa', 3, 0, 0, 0, 'S')");
    }

    void setUpSites(bool storeOnPg) {
        makeSite(hub, "hub", false);
        makeSite(store, "store", storeOnPg);
        if (HasFailure()) return;
        seed(hub, 1, "H");
        seed(store, 12, "N");
        exec(hub, "INSERT INTO Departments (DeptCode, Department, TaxCode, Margin, Discount, Poll, VerifyAge, Spare1, "
                  "CheckAge, SaleComm, Spare2, Printer) VALUES "
                  "('100.000.000', 'Groceries', 'Y', 25.5, 'Y', 'Y', 'N', '', '', '', '', -1), "
                  "('200.000.000', 'Hardware', 'N', 40, 'N', 'Y', 'N', 'x', '', '2.5', 'spare two', 1), "
                  "('300.000.000', 'Beer & Wine', 'Y', 30, 'N', 'Y', 'Y', '', '21', '', '', 2)");
        list(hub, "HUB.TSK", {"HDEPTSND TOSTORE=12", "PELLHSVR TOSTORE=12 IMPORTPATH=" + store.data});
        list(store, "STORE.TSK", {"SALLRCV"});
    }

    // The zips and exchange files of a folder.
    static QStringList exchangeFiles(const QString& folder) {
        return QDir(folder).entryList({"*.ZIP", "*.zip", "*.EXP", "*.exp"}, QDir::Files);
    }

    void roundTrip() {
        ASSERT_EQ(run(hub, "HUB.TSK"), 0) << output.toStdString()
                                          << zolTest::readAll(hub.data + "/PELLLOG.ZOL").toStdString();
        ASSERT_EQ(run(store, "STORE.TSK"), 0) << output.toStdString()
                                              << zolTest::readAll(store.data + "/PELLLOG.ZOL").toStdString();
    }

    void TearDown() override {
        for (const QString& n : {QString("road-hub"), QString("road-store")})
            if (QSqlDatabase::contains(n)) {
                QSqlDatabase::database(n).close();
                QSqlDatabase::removeDatabase(n);
            }
    }

    zolTest::TempDir tmp;
    Site hub, store;
    QString output;
};

TEST_F(ExchangeRoad, TheStoreHoldsTheHubsDepartmentsAndNoExchangeFileIsLeft) {
    setUpSites(false);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(departments(hub).size(), 4);  // the default department and three more
    EXPECT_NE(departments(store), departments(hub));
    roundTrip();
    EXPECT_EQ(departments(store).join('\n').toStdString(), departments(hub).join('\n').toStdString());
    EXPECT_TRUE(exchangeFiles(hub.data).isEmpty()) << exchangeFiles(hub.data).join(' ').toStdString();
    EXPECT_TRUE(exchangeFiles(store.data).isEmpty()) << exchangeFiles(store.data).join(' ').toStdString();
    const QString hubLog = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
    EXPECT_TRUE(hubLog.contains("PELLHSVR Copied HBDP")) << hubLog.toStdString();
    EXPECT_TRUE(hubLog.contains("PELLPOLL Tasks Completed")) << hubLog.toStdString();

    // A department changed at the hub reaches the store on the next run.
    exec(hub, "UPDATE Departments SET Department = 'Garden', Margin = 12.5 WHERE DeptCode = '200.000.000'");
    exec(hub, "INSERT INTO Departments (DeptCode, Department, TaxCode, Margin, Printer) VALUES ('400.000.000', 'Toys', 'Y', 10, -1)");
    roundTrip();
    const QStringList rows = departments(store);
    EXPECT_EQ(rows.join('\n').toStdString(), departments(hub).join('\n').toStdString());
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[2].toStdString(), "200.000.000|Garden|N|12.5|N|N|x||2.5|spare two|1");
    EXPECT_TRUE(exchangeFiles(hub.data).isEmpty());
    EXPECT_TRUE(exchangeFiles(store.data).isEmpty());
}

TEST_F(ExchangeRoad, AStoreOnPostgreSqlReceivesTheSameRows) {
    ZOL_REQUIRE_PG();
    setUpSites(true);
    ASSERT_FALSE(HasFailure());
    roundTrip();
    EXPECT_EQ(departments(store).join('\n').toStdString(), departments(hub).join('\n').toStdString());
    EXPECT_EQ(departments(store).size(), 4);
    EXPECT_TRUE(exchangeFiles(hub.data).isEmpty());
    EXPECT_TRUE(exchangeFiles(store.data).isEmpty());
}

TEST_F(ExchangeRoad, AStoreThatCannotBeReachedLeavesTheZipsAtTheHubAndFailsTheRun) {
    setUpSites(false);
    ASSERT_FALSE(HasFailure());
    list(hub, "HUB.TSK", {"HDEPTSND TOSTORE=12", "PELLHSVR TOSTORE=12 IMPORTPATH=" + tmp.file("offline/store")});
    EXPECT_EQ(run(hub, "HUB.TSK"), 1) << output.toStdString();
    const QStringList zips = QDir(hub.data).entryList({"HBDP*0012.ZIP"}, QDir::Files);
    EXPECT_EQ(zips.size(), 1);
    const QString hubLog = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
    EXPECT_TRUE(hubLog.contains("PELLHSVR Unable To Copy: ")) << hubLog.toStdString();
    EXPECT_TRUE(hubLog.contains("PELLPOLL One or More Tasks Failed")) << hubLog.toStdString();
    // Reachable again: the waiting zip goes on the next run and the store catches up.
    list(hub, "HUB.TSK", {"PELLHSVR TOSTORE=12 IMPORTPATH=" + store.data});
    roundTrip();
    EXPECT_EQ(departments(store).join('\n').toStdString(), departments(hub).join('\n').toStdString());
    EXPECT_TRUE(exchangeFiles(hub.data).isEmpty());
}

}  // namespace
