#pragma once
// A fresh site for zolFwr on SQLite or the run's PostgreSQL cluster: a data folder, a
// program folder, the stored settings pointing at them, zolFwr's table registry, and a
// scripted prompter that records every box.
#include "common/rk_InstalledPrinters.h"
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "common/rk_Shell.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "station/clsUserLogin.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_SalesCodes.h"
#include "tables/zolUserLogin_Tables.h"
#include "transfer/fwrDBRK_Interface.h"
#include "transfer/fwrGlobal.h"
#include "transfer/fwrMain.h"
#include "zolEngineFixture.h"
#include "zolTest.h"

#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace fwrTest {

namespace M = ZolDBRK_MSDE;
namespace F = fwrDBRK_Interface;

// The site itself; test classes own one and call setUp / tearDown.
class Site {
public:
    void setUp(const QString& engineName) {
        engine = engineName;
        zolTest::freshSettings();
        M::reset();
        fwrMain::reset();
        rk_Shell::gp_ResetCommandLine();
        resetGoDataPath();
        rk_InstalledPrinters::reset();
        previousPrinters = rk_InstalledPrinters::install(
            std::make_unique<rk_InstalledPrinters::ListSource>(QStringList{"Office Laser"}, "Office Laser"));
        for (const char* d : {"data", "prog"}) QDir(dir.path()).mkpath(QLatin1String(d));
        data = dir.file("data");
        prog = dir.file("prog");
        set("PATHS", "ProgramFolder", prog);
        set("PATHS", "SafeFolder", dir.file("zolsafe"));
        set("DATABASE", "DATAPATH", data);
        set("DATABASE", "STATION", "2");
        zolEngineTest::configureDatabase(engine, data, QStringLiteral("zolfwr"));
        prompter = new rk_Prompt::ScriptedPrompter;
        previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
        F::gp_RegisterAll();
        // The login's tables, as the program installs them (a user named by /TVSC= is
        // looked up through them).
        zolUserLogin_Tables::gp_Install(clsUserLogin::Program::Fwr);
        zolDBRK_Common::module().reset();
        zolDBRK_SalesCodes::module().reset();
        gbHubSite = false;
    }
    void tearDown() {
        if (engine.isEmpty()) return;
        fwrMain::reset();
        M::reset();
        rk_Shell::gp_ResetCommandLine();
        resetGoDataPath();
        if (previous) rk_Prompt::install(std::move(previous));
        goUserLogin().setTables(nullptr);
        rk_InstalledPrinters::install(std::move(previousPrinters));
        rk_InstalledPrinters::reset();
        gbHubSite = false;
    }
    static void set(const char* section, const char* key, const QString& v) {
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, QLatin1String(section), QLatin1String(key), v);
    }
    bool isPg() const { return engine == QLatin1String("PSQL"); }

    // The COMMON row of this site (the table made by a first, failing open).
    void seedCommon(int store, const QString& multiStore = QStringLiteral(" ")) {
        goDataPath().setDataPath(data);
        ASSERT_FALSE(F::OpenAllTables()) << "no company row yet";
        zolDBRK_Common::module().reset();
        zolDBRK_Common::gCommonRec.StoreNumber = static_cast<qint16>(store);
        zolDBRK_Common::gCommonRec.MultiStore = multiStore;
        ASSERT_TRUE(M::DBOperation(F::fwrCommon, opInsert, 0));
        zolDBRK_Common::module().reset();
    }
    // 250 letters "N" with "Y" at the given rights (from 1).
    static QString rights(std::initializer_list<int> granted) {
        QString s(250, QLatin1Char('N'));
        for (int r : granted) s[r - 1] = QLatin1Char('Y');
        return s;
    }
    // A sales-code row (the tables open); `status` "I" locks it.
    void addUser(const QString& code, int store, const QString& permissions, const QString& status = {}) {
        zolDBRK_SalesCodes::module().reset();
        auto& r = zolDBRK_SalesCodes::gSalesCodesRec;
        r.UserID = ++userCount;
        r.SalesCode = code;
        r.StoreNumber = static_cast<qint16>(store);
        r.Permissions = permissions;
        if (!status.isEmpty()) r.Status = status;
        ASSERT_TRUE(M::DBOperation(F::fwrSalesCodes, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    // Table names of the database, lower case.
    QStringList tables() {
        QSqlQuery q(M::goConnection());
        q.exec(isPg() ? QStringLiteral("SELECT lower(table_name) FROM information_schema.tables WHERE "
                                       "table_schema = current_schema() ORDER BY 1")
                      : QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table' ORDER BY 1"));
        QStringList out;
        while (q.next()) out << q.value(0).toString();
        return out;
    }

    QString engine;
    zolTest::TempDir dir;
    QString data, prog;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previous;
    std::unique_ptr<rk_InstalledPrinters::PrinterSource> previousPrinters;
    int userCount = 0;
};

// In a child copy of a test executable: the parent's site (its temporary folder in the
// variable `dirVar`, whose "data" is the data folder; engine and database name in
// `engineVar` and `dbVar`) with zolFwr's tables open. False when `dirVar` is unset (the
// child was not started by its parent and skips) or the tables did not open (a failure).
inline bool openChildSite(const char* dirVar, const char* engineVar, const char* dbVar) {
    const QByteArray root = qgetenv(dirVar);
    if (root.isEmpty()) return false;
    const QString data = QString::fromLocal8Bit(root) + QStringLiteral("/data");
    zolEngineTest::configureDatabase(QString::fromLocal8Bit(qgetenv(engineVar)), data, {},
                                     QString::fromLocal8Bit(qgetenv(dbVar)));
    goDataPath().setDataPath(data);
    F::gp_RegisterAll();
    const bool open = F::OpenAllTables();
    EXPECT_TRUE(open);
    return open;
}

// A site on each engine (the PostgreSQL one skipped when the run has no cluster).
class FwrSite : public testing::TestWithParam<QString>, public Site {
protected:
    void SetUp() override {
        if (GetParam() == QLatin1String("PSQL") && !zolTest::pgServer())
            GTEST_SKIP() << "PostgreSQL: no cluster given (ZOL_TEST_PGHOST unset); skipped";
        setUp(GetParam());
    }
    void TearDown() override { tearDown(); }
};

// A site of store 12 with its tables open.
class FwrStore12 : public FwrSite {
protected:
    void SetUp() override {
        FwrSite::SetUp();
        if (IsSkipped()) return;
        seedCommon(12);
        M::reset();
        ASSERT_TRUE(F::OpenAllTables());
    }
};

}  // namespace fwrTest
