#pragma once
// A store as the real zolFwr runs at it: its own data folder with a SQLite database (or a
// database of the run's PostgreSQL cluster), its settings folder ("ZOL Settings", given to
// a program as XDG_CONFIG_HOME), program and safe folders. The test's own record engine is
// opened on a store to seed it and to read back what the programs wrote.
#include "common/rk_Registry.h"
#include "records/ZolDBRK_MSDE.h"
#include "station/clsDataPath.h"
#include "station/rk_Encryption_Ops.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_SalesCodes.h"
#include "tables/zolDBRK_Store.h"
#include "transfer/fwrDBRK_Interface.h"
#include "zolTest.h"
#include "zolXvfb.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>

#include <tuple>

#include <gtest/gtest.h>

// The zolFwr program for a test on a virtual display; "" when such a test is to be skipped,
// `why` then says why (an X tool or one of `tools` missing, zolFwr not built: the sanitizer
// build makes the logic tests only).
inline QString zolFwrOnDisplay(QString& why, const QStringList& tools = {}) {
    if (const QString t = zolXvfb::missingTool(tools); !t.isEmpty()) {
        why = t + " is not installed (scripts/setup installs it); skipped";
        return {};
    }
    const QString program = zolTest::binaryDir() + "/bin/zolFwr";
    if (!QFileInfo(program).isExecutable()) {
        why = "zolFwr is not built: " + program;
        return {};
    }
    return program;
}

struct zolFwrStore {
    QString name, data, config, program, safe;
    int number = 0;
    QString engine = QStringLiteral("SQLITE");  // or "PSQL"
    QString pgDatabase;
    bool made = false;  // the tables and the COMMON row exist

    // Makes the folders of store `number` under `tmp` and writes its settings; `engineName`
    // "PSQL" puts its database on the run's cluster.
    void make(const zolTest::TempDir& tmp, const QString& folderName, int storeNumber,
              const QString& engineName = QStringLiteral("SQLITE")) {
        name = folderName;
        number = storeNumber;
        engine = engineName;
        for (const QString& part : {name, name + "-config", name + "-program"}) QDir(tmp.path()).mkpath(part);
        data = tmp.file(name);
        config = tmp.file(name + "-config");
        program = tmp.file(name + "-program");
        safe = tmp.file(name + "-safe");
        useSettings();
        auto set = [](const char* section, const char* key, const QString& v) {
            rk_Registry::SaveSetting(rk_Registry::kZolSettings, QLatin1String(section), QLatin1String(key), v);
        };
        if (engine == QLatin1String("PSQL")) {
            const auto server = zolTest::pgServer();
            ASSERT_TRUE(server.has_value());
            pgDatabase = zolTest::createPgDatabase("zolfwrstore");
            ASSERT_FALSE(pgDatabase.isEmpty());
            set("DATABASE", "Engine", "PSQL");
            set("DATABASE", "DBName", pgDatabase);
            set("DATABASE", "Server", server->host + ":" + QString::number(server->port));
            set("DATABASE", "UserName", server->user);
        } else {
            set("DATABASE", "Engine", "SQLITE");
            set("DATABASE", "DBName", "zol.db");
        }
        set("DATABASE", "DATAPATH", data);
        set("DATABASE", "STATION", "1");
        set("PATHS", "ProgramFolder", program);
        set("PATHS", "SafeFolder", safe);
    }

    // Points this process's settings at the store's ("ZOL Settings" and friends).
    void useSettings() const {
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    }

    // Opens the test's record engine on the store's database. The first time creates the
    // database with zolFwr's tables and the COMMON row of the store (`multiStore` "N": a store;
    // a typed code is looked up as an item ID first, then as a stock number and a UPC).
    void open(const QString& multiStore = QStringLiteral("N")) {
        namespace M = ZolDBRK_MSDE;
        namespace F = fwrDBRK_Interface;
        useSettings();
        const bool first = !made;
        made = true;
        if (first && engine != QLatin1String("PSQL")) ASSERT_TRUE(zolTest::writeAll(data + "/zol.db", QByteArray()));
        M::reset();
        goDataPath().setDataPath(data);
        F::gp_RegisterAll();
        if (!first) {
            ASSERT_TRUE(F::OpenAllTables()) << M::gsDBMessage.toStdString();
            return;
        }
        ASSERT_FALSE(F::OpenAllTables());  // no COMMON row yet
        zolDBRK_Common::module().reset();
        zolDBRK_Common::gCommonRec.StoreNumber = number;
        zolDBRK_Common::gCommonRec.MultiStore = multiStore;
        zolDBRK_Common::gCommonRec.OrderOfLookup = QStringLiteral("I");
        ASSERT_TRUE(M::DBOperation(F::fwrCommon, opInsert, 0));
        M::reset();
        ASSERT_TRUE(F::OpenAllTables()) << M::gsDBMessage.toStdString();
    }
    void close() const {
        ZolDBRK_MSDE::reset();
        resetGoDataPath();
    }

    // A connection of the test's own to the store's database that writes nothing (the
    // programs may be running on it), named `connection`; the caller removes it.
    QSqlDatabase reader(const QString& connection) const {
        QSqlDatabase d;
        if (engine == QLatin1String("PSQL")) {
            const auto server = zolTest::pgServer();
            d = QSqlDatabase::addDatabase("QPSQL", connection);
            d.setHostName(server->host);
            d.setPort(server->port);
            d.setUserName(server->user);
            d.setDatabaseName(pgDatabase);
        } else {
            d = QSqlDatabase::addDatabase("QSQLITE", connection);
            d.setDatabaseName(data + "/zol.db");
            d.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000");
        }
        EXPECT_TRUE(d.open()) << d.lastError().text().toStdString();
        return d;
    }

    // The chain's stores in the open store's Stores table: the hub (store 1), store 3 and
    // store 12, listed in that order.
    void addChainStores() const {
        for (const auto& [number, name, hub] : {std::tuple{"   1", "Hub", 1}, {"   3", "Store three", 0}, {"  12", "Store twelve", 0}}) {
            zolDBRK_Store::module().reset();
            auto& r = zolDBRK_Store::gStoreRec;
            r.StoreNumber = number;
            r.Name = name;
            r.Hub = static_cast<qint16>(hub);
            r.PollDays = "Su Mo Tu We Th Fr Sa";
            r.PollMethod = "S";
            ASSERT_TRUE(ZolDBRK_MSDE::DBOperation(fwrDBRK_Interface::fwrStore, opInsert, 0))
                << ZolDBRK_MSDE::gsDBMessage.toStdString();
        }
    }

    // A user of the open store; `mayRun`: rights 105 (run), 82 (add or change), 83 (receive);
    // `status` "I": locked.
    void addUser(qint32 id, const QString& code, bool mayRun, const QString& password, const QString& status = {}) const {
        namespace SC = zolDBRK_SalesCodes;
        SC::ClearRecord();
        auto& r = SC::gSalesCodesRec;
        r.UserID = id;
        r.SalesCode = code;
        r.StoreNumber = number;
        r.FullName = code;
        r.ShortCut = code;
        QString perms(250, 'N');
        if (mayRun) perms[104] = perms[81] = perms[82] = 'Y';
        r.Permissions = perms;
        if (!status.isEmpty()) r.Status = status;
        if (!password.isEmpty()) r.Password = rk_Encryption_Ops::gfv_EncryptToHex(password, SC::PasswordKeyHash());
        ASSERT_TRUE(ZolDBRK_MSDE::DBOperation(fwrDBRK_Interface::fwrSalesCodes, opInsert, 0))
            << ZolDBRK_MSDE::gsDBMessage.toStdString();
    }
};
