// The other stores' numbers, read from a real Stores table on SQLite and PostgreSQL.
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "exchange/pellGlobal.h"
#include "records/ZolDBRK_MSDE.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "exchange/pellTables.h"
#include "zolEngineFixture.h"
#include "zolTest.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Runs each test once per engine named by the parameter. The database layer, the table modules,
// the settings and the prompter are global, so SetUp resets them and TearDown puts back what later
// tests could trip over.
class pellOtherStores : public testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        zolTest::freshSettings();
        pellGlobal::Reset();
        ZolDBRK_MSDE::reset();
        ZolDBRK_MSDE::setRegistry(nullptr);
        goDataPath().setDataPath(dir.path());
        // The prompter is owned by rk_Prompt once installed; this raw pointer only lets a test
        // read what was shown and must not be deleted here.
        prompter = new rk_Prompt::ScriptedPrompter;
        previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
        zolEngineTest::configureDatabase(GetParam(), dir.path(), QStringLiteral("zolpell"));
        ZolDBRK_MSDE::giTableCount = 43;
        ASSERT_TRUE(ZolDBRK_MSDE::OpenDatabase());
        QString name;  // the data connection, as opening the tables leaves it
        ZolDBRK_MSDE::OpenConnection(name);
        pellTables::gp_RegisterAll();
        zolDBRK_Store::module().reset();
        zolDBRK_Common::module().reset();
    }
    void TearDown() override {
        ZolDBRK_MSDE::reset();
        // GoogleTest calls TearDown even when SetUp stopped early, and then there may be no
        // earlier prompter to put back.
        if (previous) rk_Prompt::install(std::move(previous));
        pellGlobal::Reset();
        resetGoDataPath();
    }
    // Store numbers go in with their padding, and only the name is built from the trimmed number.
    // Every row polls on "Tu".
    void storesTable(const QStringList& numbers) {
        zolDBRK_Store::module().InitTable(pellGlobal::kStoresTable, {dir.path()});
        for (const QString& n : numbers)
            ASSERT_EQ(ZolDBRK_MSDE::Execute(QStringLiteral("INSERT INTO Stores (StoreNumber, Name, PollDays, MaxTrys, "
                                                           "Attempts, Hub, Port) VALUES (?, ?, ?, 0, 0, 0, 0)"),
                                            {n, QStringLiteral("Store ") + n.trimmed(), QStringLiteral("Tu")}),
                      1);
    }

    zolTest::TempDir dir;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previous;
};

TEST_P(pellOtherStores, SkipsThisSiteAndBlankNumbers) {
    // Of the four rows, "   1" is this site and one is blank, which leaves two.
    storesTable({"   0", "   1", "    ", "  12"});
    zolDBRK_Common::gCommonRec.StoreNumber = 1;
    EXPECT_EQ(pellGlobal::LoadOtherStoreNumbers(), 2);
    // Slot 0 stays empty, the numbers found fill the slots from 1, and the rest stay blank: four
    // rows plus slot 0 make five.
    ASSERT_EQ(pellGlobal::gaOtherStores.size(), 5);
    QStringList filled = pellGlobal::gaOtherStores.mid(1, 2);
    // Sorted because the order of the rows is not part of the check.
    filled.sort();
    EXPECT_EQ(filled, (QStringList{"   0", "  12"}));
    EXPECT_EQ(pellGlobal::gaOtherStores[0], "");
    EXPECT_EQ(pellGlobal::gaOtherStores[3], "");
    EXPECT_EQ(pellGlobal::gaOtherStores[4], "");
    // Each row passed through the store record.
    EXPECT_TRUE(zolDBRK_Store::gStoreRec.Name.startsWith("Store "));
    // Without a day list, IsPollDay uses the store record just loaded; as all rows say "Tu", it
    // does not matter which came last.
    EXPECT_TRUE(pellGlobal::IsPollDay("20260317"));   // a Tuesday
    EXPECT_FALSE(pellGlobal::IsPollDay("20260318"));  // a Wednesday
    // Seen from the hub (store 0).
    zolDBRK_Common::gCommonRec.StoreNumber = 0;
    // A second load replaces the first: store 0 is now left out and store 1 appears.
    EXPECT_EQ(pellGlobal::LoadOtherStoreNumbers(), 2);
    filled = pellGlobal::gaOtherStores.mid(1, 2);
    filled.sort();
    EXPECT_EQ(filled, (QStringList{"   1", "  12"}));
    EXPECT_TRUE(prompter->shown.empty());
}

TEST_P(pellOtherStores, AnEmptyOrMissingTableGivesNone) {
    storesTable({});
    // The stale entry shows that the list is rebuilt even when there are no rows.
    pellGlobal::gaOtherStores = QStringList{"", "stale"};
    EXPECT_EQ(pellGlobal::LoadOtherStoreNumbers(), 0);
    EXPECT_EQ(pellGlobal::gaOtherStores, QStringList{""});
    ZolDBRK_MSDE::Execute(QStringLiteral("DROP TABLE Stores"));
    // A dropped table counts as no stores, just like an empty one.
    EXPECT_EQ(pellGlobal::LoadOtherStoreNumbers(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, pellOtherStores, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         [](const testing::TestParamInfo<QString>& info) {
                             // These become part of the test names, where GoogleTest allows only
                             // letters, digits and underscores.
                             return info.param == QLatin1String("PSQL") ? "PostgreSQL" : "SQLite";
                         });

}  // namespace
