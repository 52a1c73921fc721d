#pragma once
// A fresh database for each test, on SQLite or on the run's PostgreSQL cluster, with the
// record engine opened on it and a scripted prompter that records every box.
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "testTableModule.h"

#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "station/clsDataPath.h"
#include "zolTest.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace recordsTest {

inline const char* engineName(const testing::TestParamInfo<QString>& info) {
    return info.param == QLatin1String("PSQL") ? "PostgreSQL" : "SQLite";
}

class EngineTest : public testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        if (GetParam() == QLatin1String("PSQL") && !zolTest::pgServer())
            GTEST_SKIP() << "PostgreSQL: no cluster given (ZOL_TEST_PGHOST unset); skipped";
        zolTest::freshSettings();
        ZolDBRK_MSDE::reset();
        ZolDBRK_MSDE::setRegistry(nullptr);
        dir = std::make_unique<zolTest::TempDir>();
        QDir(dir->path()).mkpath(QStringLiteral("data"));
        QDir(dir->path()).mkpath(QStringLiteral("prog"));
        dataPath = dir->file(QStringLiteral("data"));
        progPath = dir->file(QStringLiteral("prog"));
        goDataPath().setDataPath(dataPath);
        setting(QStringLiteral("PATHS"), QStringLiteral("ProgramFolder"), progPath);
        prompter = new rk_Prompt::ScriptedPrompter;
        previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
        configure(GetParam());
    }
    void TearDown() override {
        ZolDBRK_MSDE::reset();
        if (previous) rk_Prompt::install(std::move(previous));
    }
    static void setting(const QString& section, const QString& key, const QString& value) {
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, section, key, value);
    }
    // Points the DATABASE settings at a new, empty database of the engine.
    void configure(const QString& engine) {
        const QString db = QStringLiteral("DATABASE");
        setting(db, QStringLiteral("Engine"), engine);
        if (engine == QLatin1String("PSQL")) {
            const auto pg = *zolTest::pgServer();
            setting(db, QStringLiteral("Server"), pg.host + QLatin1Char(':') + QString::number(pg.port));
            setting(db, QStringLiteral("UserName"), pg.user);
            setting(db, QStringLiteral("DBName"), zolTest::createPgDatabase(QStringLiteral("zolrec")));
        } else {
            zolTest::writeAll(dataPath + QStringLiteral("/zol.db"), QByteArray());
            setting(db, QStringLiteral("DBName"), QStringLiteral("zol.db"));
        }
    }
    bool isPg() const { return GetParam() == QLatin1String("PSQL"); }
    // Opens the engine with `count` table numbers.
    bool open(int count = 43) {
        ZolDBRK_MSDE::giTableCount = static_cast<qint16>(count);
        return ZolDBRK_MSDE::OpenDatabase();
    }
    QByteArray sqlErrLog() const { return zolTest::readAll(dataPath + QStringLiteral("/SQLERR.log")); }
    QByteArray trace() const { return zolTest::readAll(progPath + QStringLiteral("/52.txt")); }

    std::unique_ptr<zolTest::TempDir> dir;
    QString dataPath, progPath;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previous;
};

// The engine open with the test table module (testTableModule.h) serving table number
// kTestTable, its table made and opened.
class TestModuleTest : public EngineTest {
protected:
    static constexpr int kTestTable = pellDBRK_Interface::tblNames;
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        pellDBRK_Interface::registry().clear();
        pellDBRK_Interface::Register(kTestTable, testTableModule::frame());
        pellDBRK_Interface::registry().install();
        ASSERT_TRUE(open());
        testTableModule::frame().InitTable(kTestTable, {dataPath});
        ASSERT_TRUE(ZolDBRK_MSDE::TableExists(QStringLiteral("TestRows")));
        ASSERT_TRUE(ZolDBRK_MSDE::OpenTable(kTestTable));
    }
    void TearDown() override {
        pellDBRK_Interface::registry().clear();
        EngineTest::TearDown();
    }
};

}  // namespace recordsTest
