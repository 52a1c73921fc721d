#pragma once
// Two sites of the exchange road, each run as the zolPell program with its own data
// folder, database (SQLite, or PostgreSQL), settings and program folder: the sites'
// setup, their task lists and runs, and what the test reads back of their databases.
// Needs the zolPell program built (ctest runs after the whole build).
#include "common/rk_Text.h"
#include "zolProcess.h"
#include "zolTest.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

struct Site {
    QString name;
    QString data, config, program;
    bool pg = false;
    QString pgDatabase;
};

class zolTwoSites : public ::testing::Test {
protected:
    // `firstStart`: the site's first start runs (it creates the tables); without it the
    // site's database is still empty.
    void makeSite(Site& s, const QString& name, bool pg, bool firstStart = true) {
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
        if (!firstStart) return;
        run(s, "NEW.TSK");
        QFile::remove(s.data + "/PELLLOG.ZOL");
    }

    // The hub (store 1) and store 12 of a road test, made and seeded.
    void makeHubAndStore(bool pg) {
        makeSite(hub, "hub", pg);
        makeSite(store, "store", pg);
        if (::testing::Test::HasFailure()) return;
        seed(hub, 1, "H");
        seed(store, 12, "N");
    }
    // Writes a task list into the site's data folder (the task-list folder of a UA run).
    void list(const Site& s, const QString& name, const QStringList& lines) {
        ASSERT_TRUE(zolTest::writeAll(s.data + "/" + name, ("A list\r\n" + lines.join("\r\n") + "\r\n").toLatin1()));
    }

    // A task line's folder or file item, quoted when the name holds a blank (the tests'
    // folders lie under TMPDIR, which may be such a name).
    static QString pathItem(const QString& key, const QString& path) { return rk_Text::gfs_TaskLineItem(key, path); }

    int run(const Site& s, const QString& taskFile) {
        return zolTest::runProgram(zolTest::zolPellProgram(), siteArgs(s, taskFile), output, siteEnv(s), 180000);
    }
    // The same run, killed (SIGKILL) as soon as `reached()` holds.
    zolTest::KillOutcome killRunWhen(const Site& s, const QString& taskFile, const std::function<bool()>& reached) {
        return zolTest::killProgramWhen(zolTest::zolPellProgram(), siteArgs(s, taskFile), siteEnv(s), reached, output);
    }
    static QProcessEnvironment siteEnv(const Site& s) {
        QProcessEnvironment env;
        env.insert("XDG_CONFIG_HOME", s.config);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The test's clock, when it set one, is the programs' clock too.
        if (const QString clock = qEnvironmentVariable("ZOL_CLOCK"); !clock.isEmpty()) env.insert("ZOL_CLOCK", clock);
        return env;
    }
    static QStringList siteArgs(const Site& s, const QString& taskFile) {
        return {"/MODE=UA", "/TASKFILE=" + taskFile, "/DATAPATH=" + s.data, "/STATION=1"};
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
            // zolPell may be writing meanwhile: a read waits for its commit as zolPell does.
            d.setConnectOptions("QSQLITE_BUSY_TIMEOUT=25000");
        }
        EXPECT_TRUE(d.open()) << d.lastError().text().toStdString();
        return d;
    }
    // The rows of a statement at a site, each row's values as text without trailing blanks
    // (a date-time as yyyy-MM-dd hh:mm) joined by "|".
    QStringList read(const Site& s, const QString& sql) {
        QSqlQuery q(db(s));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        QStringList rows;
        while (q.next()) {
            QStringList v;
            for (int i = 0; i < q.record().count(); ++i) {
                QString t = q.value(i).metaType().id() == QMetaType::QDateTime
                                ? q.value(i).toDateTime().toString("yyyy-MM-dd hh:mm")
                                : q.value(i).toString();
                while (t.endsWith(' ')) t.chop(1);
                v << t;
            }
            rows << v.join('|');
        }
        return rows;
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

    // The COMMON row and the Stores rows of the hub (1) and store 12, by `method`.
    void seed(const Site& s, int store, const QString& multi, const QString& method = "S") {
        exec(s, "DELETE FROM COMMON");
        exec(s, QString("INSERT INTO COMMON (DupID, Cname, StoreNumber, MultiStore, MaxStations) VALUES ('1', 'Road', %1, '%2', 0)")
                    .arg(store)
                    .arg(multi));
        exec(s, "INSERT INTO Stores (StoreNumber, Name, PollDays, MaxTrys, Attempts, Hub, Port, PollMethod) VALUES "
                "('   1', 'Hub', 'Su Mo Tu We Th Fr Sa', 3, 0, 1, 0, '" + method + "')");
        exec(s, "INSERT INTO Stores (StoreNumber, Name, PollDays, MaxTrys, Attempts, Hub, Port, PollMethod) VALUES "
                "('  12', 'Store twelve', 'Su Mo Tu We Th Fr Sa', 3, 0, 0, 0, '" + method + "')");
    }

    // The hub and store 12 of makeHubAndStore, with the task lists of one night of
    // the exchange road, each zolPell run as a night runs them: the hub sends (HUB.TSK), the
    // store takes in what arrived and then sends its own changes (STORE.TSK: SALLRCV first,
    // then its uploads, then the copy into the hub's folder), the hub takes in what the store
    // sent (RECEIVE.TSK).
    void makeNightSites(bool pg) {
        makeHubAndStore(pg);
        if (HasFailure()) return;
        list(hub, "HUB.TSK",
             {"HNAMESND TOSTORE=12 SENDNOTES=Y", "HINVTSND TOSTORE=12 FROMSTORE=1",
              pathItem("PELLHSVR TOSTORE=12 IMPORTPATH=", store.data)});
        list(store, "STORE.TSK",
             {"SALLRCV STORE=12 HUBSALES=Y ORGSTORE=Y HUBPRICE=Y HUBCOST=Y HUBTAX=Y", "SNAMESND FROMSTORE=12 SENDNOTES=Y",
              "SINVTSND FROMSTORE=12", pathItem("PELLSSVR FROMSTORE=12 IMPORTPATH=", hub.data)});
        list(hub, "RECEIVE.TSK", {"HALLRCV"});
    }

    // The columns of a sale head a test leaves at 0 (numbers) and '' (texts): the tax lines,
    // the tender lines after the first, the tax codes.
    static std::pair<QStringList, QStringList> idleSaleHeadColumns() {
        QStringList numeric, text;
        for (int i = 1; i <= 7; ++i)
            numeric << QString(i == 5 ? "Taxrate%1" : "TaxRate%1").arg(i) << QString(i == 3 ? "Taxamount%1" : "TaxAmount%1").arg(i)
                    << QString("TaxTax%1").arg(i);
        for (int i = 2; i <= 5; ++i) numeric << QString("TendType%1").arg(i) << QString("TendAmount%1").arg(i);
        for (int i = 2; i <= 5; ++i) text << QString("TendRef%1").arg(i) << QString("TendAuth%1").arg(i);
        for (int i = 1; i <= 7; ++i) text << QString("TaxCode%1").arg(i);
        return {numeric, text};
    }

    // The zips and exchange files of a folder.
    static QStringList exchangeFiles(const QString& folder) {
        return QDir(folder).entryList({"*.ZIP", "*.zip", "*.EXP", "*.exp"}, QDir::Files);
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
