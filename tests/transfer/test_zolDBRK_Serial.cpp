// The serial-number table at start-up on a real database: a new table with its seven
// indexes; an old one given idx_6 after its sold duplicates went; a pair with no sold row
// leaves the index unmade without stopping the start.
#include "fwrFixture.h"

#include "tables/zolDBRK_Serial.h"

namespace {

using namespace fwrTest;

// Runs table start-up against a real database, then reads the index names from the engine's own
// catalog and the rows back through SQL, so the checks rest on what was stored.
class FwrSerial : public FwrSite {
protected:
    void SetUp() override {
        FwrSite::SetUp();
        // A skip raised in the base SetUp ends only that function, so without this return the
        // seeding below would run with no site.
        if (IsSkipped()) return;
        seedCommon(12);
        M::reset();
        ASSERT_TRUE(F::OpenAllTables());
    }
    QStringList indexes() {
        QStringList out;
        M::ReadRows(isPg() ? "SELECT indexname FROM pg_indexes WHERE tablename = 'serial' ORDER BY 1"
                           : "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'serial' ORDER BY 1",
                    {}, [&](const zolSqlStatement& q) {
                        out << q.value(0).toString();
                        return true;
                    });
        return out;
    }
    // An old table: the rows as given, no index at all.
    void oldTable(std::initializer_list<std::tuple<int, const char*, const char*>> rows) {
        for (const QString& i : indexes()) M::Execute("DROP INDEX " + i);
        for (const auto& [invUID, serial, sold] : rows) {
            zolDBRK_Serial::module().reset();
            auto& r = zolDBRK_Serial::gSerialRec;
            r.InvUID = invUID;
            r.SerialNum = serial;
            r.SoldDate = sold;
            ASSERT_TRUE(M::DBOperation(F::fwrSerial, opInsert, 0)) << M::gsDBMessage.toStdString();
        }
    }
    QStringList serials() {
        QStringList out;
        M::ReadRows("SELECT InvUID, SerialNum, SoldDate FROM serial ORDER BY SerialNum, SoldDate", {},
                    [&](const zolSqlStatement& q) {
                        out << q.value(0).toString() + "|" + q.value(1).toString().trimmed() + "|" +
                                   q.value(2).toString().trimmed();
                        return true;
                    });
        return out;
    }
    // Start-up again over the same database: it meets whatever rows and indexes oldTable left
    // behind.
    bool restart() {
        M::reset();
        return F::OpenAllTables();
    }
    static bool hasIdx6(const QStringList& names) {
        // Matching only the ending, in either case, leaves the check independent of any prefix and
        // of how the engine folds names.
        for (const QString& n : names)
            if (n.endsWith("idx_6", Qt::CaseInsensitive)) return true;
        return false;
    }
};

TEST_P(FwrSerial, ANewDatabaseGetsTheTableWithSevenIndexesAndNoBox) {
    EXPECT_EQ(indexes().size(), 7);
    EXPECT_TRUE(hasIdx6(indexes()));
    EXPECT_TRUE(restart()) << "the index there already: passed over";
    EXPECT_EQ(indexes().size(), 7);
    EXPECT_EQ(prompter->texts(), QStringList());
}

TEST_P(FwrSerial, SoldDuplicatesGoAndTheIndexIsMade) {
    // Rows clash on InvUID plus serial number, ignoring case. Item 5 loses its sold ab1 and keeps
    // the unsold AB1; item 6 loses the 20240103 row; item 7's ab1 has no partner. Five rows become
    // three.
    oldTable({{5, "ab1", "20240101"}, {5, "AB1", ""}, {6, "X9", "20240102"}, {6, "x9", "20240103"}, {7, "ab1", ""}});
    EXPECT_TRUE(restart());
    EXPECT_EQ(prompter->texts(), QStringList{"Duplicate Keys Found"});
    EXPECT_EQ(serials(), (QStringList{"5|AB1|", "7|ab1|", "6|X9|20240102"}))
        << "of two sold rows the later one goes, the other stays";
    EXPECT_TRUE(hasIdx6(indexes()));
}

TEST_P(FwrSerial, AnUnsoldPairKeepsTheIndexUnmadeAndTheStartGoesOn) {
    // Neither row has a SoldDate, so neither may be dropped: both stay, and the clash keeps idx_6
    // from being made.
    oldTable({{5, "ab1", ""}, {5, "AB1", ""}});
    EXPECT_TRUE(restart());
    EXPECT_EQ(prompter->texts(), QStringList{"Duplicate Keys Found"});
    EXPECT_EQ(serials().size(), 2);
    EXPECT_FALSE(hasIdx6(indexes()));
}

INSTANTIATE_TEST_SUITE_P(Engines, FwrSerial, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

}  // namespace
