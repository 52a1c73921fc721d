/*
 * Puts the program's global state into a known condition around a store editor test, then takes it
 * down again. SetUp clears the settings, points the data path at a temporary folder, swaps in the
 * scripted prompter, and then registers and opens the tables on the engine the test parameter
 * names. Tests share the global store and common records with the code under test, so the resets
 * in SetUp and TearDown keep one test's rows from reaching the next.
 */
#pragma once
// A data folder with a real Stores table (SQLite or PostgreSQL), the Common row of a
// store-1 site, a scripted prompter, and the readers the store editor's tests share.
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "common/clsINI_Services.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "exchange/pellTables.h"
#include "transport/pellStoreDefine_Ops.h"
#include "transport/rk_Stores_Path.h"
#include "zolEngineFixture.h"
#include "zolTest.h"

#include <gtest/gtest.h>
#include <memory>

class StoreDefineFixture : public testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        // A skip here leaves SetUp at once, yet GoogleTest still runs TearDown, so TearDown must
        // cope with nothing having been installed or opened.
        if (GetParam() == QLatin1String("PSQL") && !zolTest::pgServer())
            GTEST_SKIP() << "PostgreSQL: no cluster given (ZOL_TEST_PGHOST unset); skipped";
        zolTest::freshSettings();
        ZolDBRK_MSDE::reset();
        ZolDBRK_MSDE::setRegistry(nullptr);
        goDataPath().setDataPath(dir.path());
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("PATHS"), QStringLiteral("ProgramFolder"),
                                 program.path());
        // The raw pointer is kept for the tests to script; ownership passes to install on the next
        // line, so it must not be deleted here.
        prompter = new rk_Prompt::ScriptedPrompter;
        previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
        zolEngineTest::configureDatabase(GetParam(), dir.path(), QStringLiteral("zolstoredef"));
        pellTables::gp_RegisterAll();
        ASSERT_TRUE(pellDBRK_Interface::OpenAllTables());
        zolDBRK_Store::module().reset();
        zolDBRK_Common::module().reset();
        pellStoreDefine_Ops::reset();
        rk_Stores_Path::reset();
        auto& c = zolDBRK_Common::gCommonRec;
        // Set after the module resets above, so that they cannot undo these values. They go into
        // the global record in memory; no row is written here.
        c.StoreNumber = 1;
        c.Cname = QStringLiteral("Harbor Goods");
        c.CPhone = QStringLiteral("555-0100");
        c.Cfax = QStringLiteral("555-0101");
        c.USEurope = QStringLiteral("U");
    }
    void TearDown() override {
        ZolDBRK_MSDE::reset();
        zolDBRK_Store::module().reset();
        zolDBRK_Common::module().reset();
        rk_Stores_Path::reset();
        // Null when SetUp skipped before the install, and then there is nothing to put back.
        if (previous) rk_Prompt::install(std::move(previous));
        resetGoDataPath();
        zolTest::freshSettings();
    }

    // The site settings file with the company's name and address.
    void writeCompany() {
        zolTest::writeAll(dir.file(QStringLiteral("ZOL.INI")),
                          "[ZOLPELL]\r\nMultiStore=H\r\nCompany=Harbor Goods Ltd\r\nAddress=1 Quay Street\r\n"
                          "City=Salem\r\nState=MA\r\nZipCode=01970\r\n");
    }
    // The row of `store` as the engine gives it; nothing when there is none.
    std::optional<StoreRecord> row(const QString& store) {
        // The lookup key goes into the shared record, so a call overwrites the store number there,
        // even when no row is found. The result is a copy that later reads do not change.
        zolDBRK_Store::gStoreRec.StoreNumber = pellStoreDefine_Ops::StoreKey(store);
        if (!ZolDBRK_MSDE::DBOperation(pellStoreDefine_Ops::kStoresTable, opGetEqual, 0)) return std::nullopt;
        return zolDBRK_Store::gStoreRec;
    }
    // Store 12 over FTP, as a user types it.
    static StoreForm ftpStore12() {
        StoreForm f;
        f.store = QStringLiteral("12");
        f.name = QStringLiteral("Harbor");
        f.address = QStringLiteral("2 Pier Road");
        f.city = QStringLiteral("Salem");
        f.state = QStringLiteral("MA");
        f.zip = QStringLiteral("01970");
        f.phone = QStringLiteral("555-1212");
        f.days.fill(true);
        f.startTime = QStringLiteral("1:00 AM");
        f.endTime = QStringLiteral("11:59 PM");
        f.maxTrys = QStringLiteral("3");
        f.pollMethod = QStringLiteral("I");
        f.host = QStringLiteral("ftp.example.test");
        f.loginName = QStringLiteral("store12");
        f.password = QStringLiteral("Typed-Pw-7731");
        f.port = QStringLiteral("21");
        f.directory = QStringLiteral("IN");
        f.disablePassive = false;
        return f;
    }
    QString logonFile() const { return dir.file(QStringLiteral("PELLWEB.SET")); }

    // Being members, both folders exist before SetUp and outlast TearDown, which still resets the
    // tables that use them.
    zolTest::TempDir dir, program;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previous;
};
