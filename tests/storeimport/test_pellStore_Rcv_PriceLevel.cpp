// The store's price-level import through the dispatcher: HBPL packages built from the
// "[PRICE LEVEL]" layout replace the store's table whole, or leave it as it was (an empty
// payload, a cut or refused section, a Stop, a run killed half way).
#include "storeSectionsFixture.h"
#include "zolProcess.h"
#include "tables/zolDBRK_PriceLevels.h"


using namespace storeImportTest;

namespace {

// Builds one section of the payload. The item, level, department and vendor are padded to widths
// of 8, 3, 11 and 15; amount, method and the all-items flag go in as given, so a case can put
// blanks around a number. A `cut` other than 0 makes the section too short to be whole.
QByteArray level(const QString& sl, const QString& lvl, const char* amount, const char* method, const QString& dept,
                 const QString& vendor, const char* all, int cut = 0) {
    return section("HBPL", QStringLiteral("PRICE LEVEL"),
                   {sl.leftJustified(8), lvl.leftJustified(3), QLatin1String(amount), QLatin1String(method),
                    dept.leftJustified(11), vendor.leftJustified(15), QLatin1String(all)},
                   cut);
}

const QString kZip = QStringLiteral("HBPL0012.ZIP");

}  // namespace

// Imports price level packages over a table that already holds two rows and compares the whole
// table afterwards. The outcome is either the package's rows alone or exactly the rows of
// `before`, never a mixture. Failures are provoked inside the import by a refusing database, by
// the cancel flag set from the display callback, and by a child process killed in mid-run.
class PriceLevels : public SectionImportTest {
protected:
    void SetUp() override {
        SectionImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_PriceLevels::InitTable(R::tblPriceLevels, dataPath);
        // The old rows have numbers, a status, a date and an updated flag that imported rows do
        // not get, so a survivor would stand out in any comparison.
        exec(QStringLiteral("INSERT INTO PriceLevel (SL, Level, Amount, Method, DeptCode, Vendor, AllItems, Status, "
                            "UniqueID, ChangeDate, Updated) VALUES ('OLD1', 'A', 1.5, 1, '', '', 'N', 'C', 7, "
                            "'20261201', 'Y'), ('OLD2', 'B', 2.5, 2, '', '', 'N', 'C', 8, '20261201', 'Y')"));
        // Read back through the same query the tests use, so both sides of a comparison are
        // formatted alike.
        before = levels();
    }
    QStringList levels() {
        // The cast has both engines return the amount as a floating-point number, so one expected
        // text such as 12.5 serves for both.
        return select(QStringLiteral("SELECT SL, Level, CAST(Amount AS REAL), Method, DeptCode, Vendor, AllItems, Status, UniqueID, "
                                     "ChangeDate, Updated FROM PriceLevel ORDER BY UniqueID"));
    }
    QStringList before;
};

TEST_P(PriceLevels, ThePackageReplacesTheTableEachSectionARowOfItsOwnNumber) {
    makeZip(in(kZip), {{QStringLiteral("HBPL0012.EXP"),
                        level("12345678", "A", " 12.5 ", "1", "", "O'Brien", "N") +
                            level("", "B", " .5 ", "2", QStringLiteral("CAF\u00c9"), "", "N") +
                            level("", "C", "-3 ", "0", "", "", "Y")}});
    EXPECT_TRUE(import12("SPRLRCV"));
    // Numbering starts again at 1 and follows the order of the sections, although the old rows had
    // reached 8. Blanks around the amount are dropped, and " .5 " is read as 0.5.
    EXPECT_EQ(levels(), (QStringList{QStringLiteral("12345678|A|12.5|1||O'Brien|N||1||"),
                                     QStringLiteral("|B|0.5|2|CAF\u00c9||N||2||"), QStringLiteral("|C|-3|0|||Y||3||")}))
        << "the old rows gone; numbers from 1; status, change date and updated flag blank";
    EXPECT_EQ(entries(inPath), QStringList());
    EXPECT_EQ(display.processLines.last(), QStringLiteral("Price Level Imported"));
    EXPECT_EQ(shown(QStringLiteral("12345678 A")).size(), 1);
}

TEST_P(PriceLevels, APackageThatIsNotWholeLeavesTheOldRows) {
    struct Case {
        const char* what;
        QByteArray payload;
        bool stop = false;
        QString result;
    };
    // In each case but the first, a good section comes before the trouble, so a row is already on
    // its way in when the import has to give up.
    const std::vector<Case> cases = {
        {"no section", "heading only\r\n", false, QStringLiteral("No Price Level Imported")},
        {"the last section cut short", level("N1", "A", " 1 ", "1", "", "", "N") + level("N2", "A", " 1 ", "1", "", "", "N", 2),
         false, QStringLiteral("No Price Level Imported (1 record failed)")},
        {"a section the database refuses",
         level("N1", "A", " 1 ", "1", "", "", "N") + level("99999999", "A", " 1 ", "1", "", "", "N") +
             level("N3", "A", " 1 ", "1", "", "", "N"),
         false, QStringLiteral("No Price Level Imported (1 record failed)")},
        {"Stop after the first section", level("N1", "A", " 1 ", "1", "", "", "N") + level("N2", "A", " 1 ", "1", "", "", "N"),
         true, QStringLiteral("No Price Level Imported")},
    };
    // The refused item stands between N1 and N3. Its failure must take N1 back too, and only the
    // refused section is counted as failed.
    refuseInserts(QStringLiteral("PriceLevel"), QStringLiteral("SL"), QStringLiteral("99999999"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag is global, so the Stop of one case would otherwise end the next one at once.
        pellGlobal::gbCancel = false;
        // The callback sets the flag while the first section is being shown, which is in the
        // middle of the import. It refers to the loop's current case, so it must not stay
        // installed after the loop.
        display.onActivity = [&](const QString& line) {
            if (c.stop && line.startsWith(QLatin1String("N1"))) pellGlobal::gbCancel = true;
        };
        makeZip(in(kZip), {{QStringLiteral("HBPL0012.EXP"), c.payload}});
        EXPECT_FALSE(import12("SPRLRCV"));
        EXPECT_EQ(levels(), before);
        // A stop is no fault of the package: it waits as it came.
        const QString left = c.stop ? kZip : QStringLiteral("HBPL0012.ERROR");
        EXPECT_EQ(entries(inPath), QStringList{left});
        EXPECT_EQ(display.processLines.last(), c.result);
        // The next case expects to find only its own leftover in the folder.
        QFile::remove(in(left));
    }
    display.onActivity = nullptr;
    pellGlobal::gbCancel = false;
}

TEST_P(PriceLevels, ARunKilledHalfWayLeavesTheOldPriceLevels) {
    const int kSections = 3000;
    QByteArray payload;
    for (int i = 0; i < kSections; ++i)
        payload += level(QStringLiteral("N%1").arg(i), "A", " 1 ", "1", "", "", "N");
    makeZip(in(kZip), {{QStringLiteral("HBPL0012.EXP"), payload}});
    const QByteArray zip = zolTest::readAll(in(kZip));

    // The parent lets go of its own database state before the child opens the same database.
    M::reset();
    QProcessEnvironment env;
    // The three names share the prefix that the child hands to openChildRun; renaming one side
    // alone would make the child skip.
    env.insert(QStringLiteral("ZOL_PRLIMP_CHILD_DIR"), dir.path());
    env.insert(QStringLiteral("ZOL_PRLIMP_ENGINE"), GetParam());
    env.insert(QStringLiteral("ZOL_PRLIMP_DB"), dbName);
    QByteArray out;
    // The child is named by suite and test, and is killed once it prints the halfway marker.
    ASSERT_TRUE(zolTest::killChildAt(QStringLiteral("PriceLevelChild.Imports"), env, "ZOL-CHILD-HALFWAY", 0, out));

    // The reset above dropped the configuration and the connection, so both are set up again
    // before the table can be read.
    configure(GetParam(), dbName);
    connect();
    pellTables::gp_RegisterAll();
    EXPECT_EQ(levels(), before) << "the old price levels, none emptied or added";
    EXPECT_EQ(zolTest::readAll(in(kZip)), zip) << "the package for the next run";

    zolDBRK_PriceLevels::InitTable(R::tblPriceLevels, dataPath);
    // The same package then goes through whole, so the killed run left nothing behind that blocks
    // the next one.
    EXPECT_TRUE(import12("SPRLRCV"));
    EXPECT_EQ(levels().size(), kSections);
}

INSTANTIATE_TEST_SUITE_P(Engines, PriceLevels, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);

// The child of the kill test: runs the price-level import and stops dead half way through.
TEST(PriceLevelChild, Imports) {
    QString base;
    // In an ordinary run of all tests the environment is not set, and this test must skip rather
    // than import anything.
    if (!openChildRun("ZOL_PRLIMP", base)) GTEST_SKIP() << "run by the kill test only";
    pellTables::gp_RegisterAll();
    R::registry().install();
    // 1500 is half of the kSections in the kill test; it has to stay below that count, or the
    // halfway point is never reached.
    runChildImportToHalfway(base, "SPRLRCV", 1500);
}
