// STORES.LST and the polling-store choice, read from a real Stores table.
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "common/rk_WorkFiles.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellStores.h"
#include "exchange/ui/pellStoresCombo.h"
#include "records/ZolDBRK_MSDE.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "exchange/pellTables.h"
#include "zolEngineFixture.h"
#include "zolTest.h"

#include <QComboBox>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// The parameter is the engine name, so each test runs once on SQLite and once on PostgreSQL. Two
// temporary folders are kept apart: dir is the data folder with the log, program the one that
// takes STORES.LST.
class pellStoresTest : public testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        zolTest::freshSettings();
        pellGlobal::Reset();
        ZolDBRK_MSDE::reset();
        ZolDBRK_MSDE::setRegistry(nullptr);
        goDataPath().setDataPath(dir.path());
        set(QStringLiteral("PATHS"), "ProgramFolder", program.path());
        prompter = new rk_Prompt::ScriptedPrompter;
        previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
        // install() takes a plain pointer to a member of the fixture, so TearDown must put the
        // earlier display back before the fixture is gone.
        previousDisplay = pellDisplay::install(&display);
        zolEngineTest::configureDatabase(GetParam(), dir.path(), QStringLiteral("zolstores"));
        ZolDBRK_MSDE::giTableCount = 43;
        ASSERT_TRUE(ZolDBRK_MSDE::OpenDatabase());
        QString name;
        ZolDBRK_MSDE::OpenConnection(name);
        pellTables::gp_RegisterAll();
        zolDBRK_Store::module().reset();
        zolDBRK_Common::module().reset();
        zolDBRK_Store::module().InitTable(pellGlobal::kStoresTable, {dir.path()});
    }
    void TearDown() override {
        pellDisplay::install(previousDisplay);
        ZolDBRK_MSDE::reset();
        zolDBRK_Store::module().reset();
        zolDBRK_Common::module().reset();
        // googletest runs TearDown even when SetUp ended early; previous may then still be empty,
        // with nothing to put back.
        if (previous) rk_Prompt::install(std::move(previous));
        pellGlobal::Reset();
        resetGoDataPath();
        zolTest::freshSettings();
    }
    static void set(const QString& section, const char* key, const QString& value) {
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, section, QString::fromLatin1(key), value);
    }
    void store(const QString& number, const QString& name, const QString& city, const QString& state, const QString& ip,
               const QString& after, const QString& days, int tries) {
        ASSERT_EQ(ZolDBRK_MSDE::Execute(QStringLiteral("INSERT INTO Stores (StoreNumber, Name, City, State, IPAddress, "
                                                       "PollAfter, PollDays, MaxTrys, Attempts, Hub, Port) "
                                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0)"),
                                        {number, name, city, state, ip, after, days, tries}),
                  1);
    }
    QByteArray storeList() const { return zolTest::readAll(program.file(QStringLiteral("STORES.LST"))); }

    zolTest::TempDir dir, program;
    pellMemoryDisplay display;
    pellDisplay* previousDisplay = nullptr;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previous;
};

// 17 December 2026 is a Thursday.
const QDate kThursday(2026, 12, 17);

TEST_P(pellStoresTest, StoreListGolden) {
    // Two of the five stores are due. Store 0 is left out though it polls on all seven days, 5 has
    // no Th, and 7 is this site. The day text "Th " still counts with its trailing blank.
    store("   0", "Head Office", "Boston", "MA", "10.0.0.1", "0000", "Su Mo Tu We Th Fr Sa", 1);
    store("0012", "Harbor", "Salem", "MA", "192.168.1.12", "0100", "Mo Th", 3);
    store("   3", "Main Street", "Lynn", "MA", "", "23", "Th ", 9);
    store("   5", "Closed Thursdays", "Lynn", "MA", "10.0.0.5", "0100", "Mo Tu We Fr", 2);
    store("   7", "This Site", "Lynn", "MA", "10.0.0.7", "0100", "Th", 2);
    zolDBRK_Common::gCommonRec.StoreNumber = 7;
    EXPECT_TRUE(pellStores::PrepareStoreList(kThursday));
    QByteArray expected;
    // A record is the store number (4 places), the poll-after time (4), the tries (1) and the
    // padded address. For store 3 that is "   3", "23" filled up to "23  ", "9" and blanks. It
    // stands ahead of 0012 although it was inserted later.
    expected += "   323  9                              \r\n";
    expected += "00120100" "3" "192.168.1.12                  \r\n";
    EXPECT_EQ(storeList(), expected);
    EXPECT_EQ(display.status[0], QStringLiteral("Preparing Store List..."));
    EXPECT_EQ(display.status[1], QStringLiteral("HUB"));
    // The name is padded to 40 places: "Main Street" has 11 characters plus 29 blanks, "Harbor" 6
    // plus 34.
    EXPECT_TRUE(display.activity.contains(QStringLiteral("0003 Main Street") + QString(29, QLatin1Char(' '))));
    EXPECT_TRUE(display.activity.contains(QStringLiteral("0012 Harbor") + QString(34, QLatin1Char(' '))));
    EXPECT_EQ(display.activity.last(), QStringLiteral("Store List Ready"));
}

// Two stations of one program folder: another station's list run rewrites STORES.LST while
// this run's sends walk its stores. This run reads its own copy, as it prepared it; a copy
// changed by another writer is refused, never read.
TEST_P(pellStoresTest, AnotherStationsStoreListNeverChangesThisRunsStores) {
    store("0012", "Harbor", "Salem", "MA", "h", "0100", "Th", 3);
    store("   3", "Main Street", "Lynn", "MA", "", "23", "Th ", 9);
    zolDBRK_Common::gCommonRec.StoreNumber = 7;
    // The preparation leaves the shared STORES.LST and this run's own copy. Overwriting the shared
    // file does not change what ReadStoreList() returns; changing the copy, found through
    // OwnListPath(), makes it return no value and give a reason.
    ASSERT_TRUE(pellStores::PrepareStoreList(kThursday));
    const QByteArray mine = storeList();
    ASSERT_TRUE(zolTest::writeAll(program.file(QStringLiteral("STORES.LST")), "  99 manual run of another station\r\n"));
    EXPECT_EQ(pellStores::ReadStoreList().value_or("?"), mine);
    const QString own = rk_WorkFiles::OwnListPath(program.file(QStringLiteral("STORES.LST")));
    ASSERT_TRUE(zolTest::writeAll(own, "  99\r\n"));
    QString why;
    EXPECT_FALSE(pellStores::ReadStoreList(&why).has_value());
    EXPECT_FALSE(why.isEmpty());
}

TEST_P(pellStoresTest, NoStoreDueToday) {
    store("  12", "Harbor", "Salem", "MA", "h", "0100", "Mo", 3);
    // An old list is put there on purpose: with no store due, the preparation fails and leaves the
    // file empty, so that no earlier run's stores remain in it.
    ASSERT_TRUE(zolTest::writeAll(program.file(QStringLiteral("STORES.LST")), "  99old\r\n"));
    EXPECT_FALSE(pellStores::PrepareStoreList(kThursday));
    EXPECT_EQ(storeList(), QByteArray());
    EXPECT_EQ(display.activity.last(), QStringLiteral("Terminating - Store List Prep Failed"));
    EXPECT_TRUE(zolTest::readAll(dir.file(QStringLiteral("PELLLOG.ZOL"))).contains("Terminating - Store List Prep Failed"));
}

TEST_P(pellStoresTest, PollingStoreChoice) {
    // The blanks after the name are cut, giving "0012 Harbor Salem, MA", and the entries go by
    // number, not by order of insertion. Store 1 is this site and gets no entry, so three rows
    // give two stores and, with the two fixed entries, a count of four.
    store("  12", "Harbor                                  ", "Salem", "MA", "", "", "", 1);
    store("   3", "Main Street", "Lynn", "MA", "", "", "", 1);
    store("   1", "Hub", "Boston", "MA", "", "", "", 1);
    zolDBRK_Common::gCommonRec.StoreNumber = 1;
    QComboBox combo;
    pellStores::FillPollingStoreCombo(&combo, QStringLiteral("0"), true);
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(0), QStringLiteral(" All Stores"));
    EXPECT_EQ(combo.itemText(1), QStringLiteral("0003 Main Street Lynn, MA"));
    EXPECT_EQ(combo.itemText(2), QStringLiteral("0012 Harbor Salem, MA"));
    EXPECT_EQ(combo.itemText(3), QStringLiteral("Task List Defined Store"));
    // The item data carries the store as a number, with 0 for all stores and -1 for the store the
    // task list names.
    EXPECT_EQ(combo.itemData(0).toInt(), 0);
    EXPECT_EQ(combo.itemData(2).toInt(), 12);
    EXPECT_EQ(combo.itemData(3).toInt(), -1);
    EXPECT_EQ(combo.currentIndex(), 0);
    // A new fill replaces the old entries and selects by number, so "0012" and "3" find their
    // stores with or without leading zeros, while 44 leaves nothing selected. The last argument
    // adds the two fixed entries; without them store 3 moves to index 0.
    pellStores::FillPollingStoreCombo(&combo, QStringLiteral("0012"), true);
    EXPECT_EQ(combo.currentIndex(), 2);
    pellStores::FillPollingStoreCombo(&combo, QStringLiteral("44"), true);
    EXPECT_EQ(combo.currentIndex(), -1);
    pellStores::FillPollingStoreCombo(&combo, QStringLiteral("3"), false);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentIndex(), 0);
}

// With no rows the box holds just the two fixed entries and "0" selects the first; without those
// it is empty and the index is -1.
TEST_P(pellStoresTest, EmptyStoresTable) {
    QComboBox combo;
    pellStores::FillPollingStoreCombo(&combo, QStringLiteral("0"), true);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("Task List Defined Store"));
    pellStores::FillPollingStoreCombo(&combo, QStringLiteral("0"), false);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
}

INSTANTIATE_TEST_SUITE_P(Engines, pellStoresTest, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         [](const testing::TestParamInfo<QString>& info) {
                             // googletest wants these names distinct and made of letters, digits
                             // and underscores.
                             return info.param == QLatin1String("PSQL") ? "PostgreSQL" : "SQLite";
                         });

}  // namespace
