#pragma once
// The task-list editor in a test: the shipped task definitions, the data and task-list
// folder in a fresh temporary folder, a site the test sets (hub or store, its store
// number), empty store paths, a scripted prompter and a fixed day.
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellTaskList.h"
#include "exchange/pellTaskListEditor.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "exchange/pellTables.h"
#include "transport/rk_Stores_Path.h"
#include "zolTest.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

class TaskEditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        zolTest::freshSettings();
        pellGlobal::Reset();
        pellTaskList::reset();
        ZolDBRK_MSDE::reset();
        zolDBRK_Common::module().reset();
        zolDBRK_Store::module().reset();
        rk_Stores_Path::reset();
        goDataPath().setDataPath(dir.path());
        pellGlobal::gsTaskListPath = dir.path();
        // The shipped .TSD files, copied into a program folder of the test's own (the
        // program writes its traces there).
        QDir(dir.path()).mkdir(QStringLiteral("prog"));
        const QDir share(zolTest::sourceDir() + QStringLiteral("/share"));
        for (const QString& name : share.entryList({QStringLiteral("*.TSD")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(share.filePath(name), dir.file(QStringLiteral("prog/") + name)));
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("PATHS"), QStringLiteral("ProgramFolder"),
                                 dir.file(QStringLiteral("prog")));
        pellTaskList::taskModuleRef_populate();
        ASSERT_GT(pellTaskList::gaTaskDefinitions.size(), 90);
        prompter = new rk_Prompt::ScriptedPrompter;
        previousPrompter = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
        pellTaskListEditor::SetToday([this] { return today; });
        atHub(1);
    }
    void TearDown() override {
        pellTaskListEditor::SetToday({});
        rk_Prompt::install(std::move(previousPrompter));
        rk_Stores_Path::reset();
        zolDBRK_Store::module().reset();
        zolDBRK_Common::module().reset();
        ZolDBRK_MSDE::reset();
        pellTaskList::reset();
        pellGlobal::Reset();
        gbHubSite = false;
        resetGoDataPath();
    }
    void atHub(int store) {
        gbHubSite = true;
        zolDBRK_Common::gCommonRec.StoreNumber = qint16(store);
    }
    void atStore(int store) {
        gbHubSite = false;
        zolDBRK_Common::gCommonRec.StoreNumber = qint16(store);
    }
    // A SQLite database in the data folder with every table, and this site's Stores row.
    void openDatabase(const QString& store, const QString& ip, qint16 port, const QString& optimized) {
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "DATABASE", "Engine", "SQLITE");
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "DATABASE", "DBName", "zol.db");
        zolTest::writeAll(dir.file("zol.db"), QByteArray());
        pellTables::gp_RegisterAll();
        ASSERT_TRUE(pellDBRK_Interface::OpenAllTables());
        zolDBRK_Store::module().reset();
        auto& s = zolDBRK_Store::gStoreRec;
        s.StoreNumber = store.rightJustified(4, QLatin1Char(' '));
        s.Name = "Site " + store;
        s.IPAddress = ip;
        s.Port = port;
        s.Optimized = optimized;
        ASSERT_TRUE(ZolDBRK_MSDE::DBOperation(pellDBRK_Interface::tblStore, opInsert, 0));
        // As start-up leaves it: this site's row in the Stores record.
        zolDBRK_Store::module().reset();
        zolDBRK_Store::gStoreRec.StoreNumber = store.rightJustified(4, QLatin1Char(' '));
        ASSERT_TRUE(ZolDBRK_MSDE::DBOperation(pellDBRK_Interface::tblStore, opGetEqual, 0));
    }
    void writePaths(const QByteArray& bytes) { ASSERT_TRUE(zolTest::writeAll(dir.file("STORES.PTH"), bytes)); }
    QByteArray list(const QString& name) const { return zolTest::readAll(dir.file(name)); }

    zolTest::TempDir dir;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previousPrompter;
    QDate today{2026, 12, 14};
};
