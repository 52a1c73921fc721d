#pragma once
// A fresh database for each test, on SQLite or on the run's PostgreSQL cluster, with the
// record engine opened on it and a scripted prompter that records every box.
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "testTableModule.h"

#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "station/clsDataPath.h"
#include "zolEngineFixture.h"
#include "zolTest.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace recordsTest {

using zolEngineTest::engineName;

// The table number the test table module (testTableModule.h) serves in these tests; short,
// as nearly every engine call in them names it.
constexpr int T = pellDBRK_Interface::tblNames;

class EngineTest : public zolEngineTest::DatabaseTest {
protected:
    EngineTest() : DatabaseTest("zolrec") {}
    static void setting(const QString& section, const QString& key, const QString& value) {
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, section, key, value);
    }
    // Opens the engine with `count` table numbers.
    bool open(int count = 43) {
        ZolDBRK_MSDE::giTableCount = static_cast<qint16>(count);
        return ZolDBRK_MSDE::OpenDatabase();
    }
    QByteArray trace() const { return zolTest::readAll(progPath + QStringLiteral("/52.txt")); }
};

// The engine open with the test table module (testTableModule.h) serving table number
// kTestTable, its table made and opened.
class TestModuleTest : public EngineTest {
protected:
    static constexpr int kTestTable = T;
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
    // A second table of TestRows's layout and indexes, TestRows2, as table number `slot`.
    void MakeSecondTestTable(int slot) {
        QSqlQuery q(ZolDBRK_MSDE::goConnection());
        if (isPg()) {
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE testrows2 (LIKE testrows INCLUDING ALL)"))) << q.lastError().text().toStdString();
        } else {
            // The table, then its indexes.
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = 'TestRows' AND sql IS NOT NULL "
                                              "ORDER BY type = 'index'")));
            QStringList creates;
            while (q.next()) creates << q.value(0).toString().replace(QStringLiteral("TestRows"), QStringLiteral("TestRows2"));
            ASSERT_GE(creates.size(), 2);
            for (const QString& create : creates) {
                QSqlQuery make(ZolDBRK_MSDE::goConnection());
                ASSERT_TRUE(make.exec(create)) << make.lastError().text().toStdString();
            }
        }
        ZolDBRK_MSDE::gTableDefs().at(slot).TableName = QStringLiteral("TestRows2");
    }
};

}  // namespace recordsTest
