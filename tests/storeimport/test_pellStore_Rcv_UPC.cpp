// SUPCRCV: HBUP packages built from the 58-byte UPC layout into the target store's UPC
// table: inserts, updates, a code moved to another item, "D" and "I" delete requests (of
// codes the store has, does not have, or has under another item), and a refused row.
#include "hubRecordsFixture.h"
#include "tables/zolDBRK_Upc.h"

using namespace storeImportTest;
namespace U = zolDBRK_Upc;

// Works on one target store's table: storeUpc() puts rows in before a package is imported, and
// upcs() reads back what the import left.
class Upc : public HubRecordsTest {
protected:
    void SetUp() override {
        HubRecordsTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked here before the table is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        // Store 12 makes the table UPC12, the one upcs() reads and the refusal test names.
        U::module().InitTable(R::tblUpc, {dataPath, QStringLiteral("12")});
    }
    void storeUpc(const char* sl, const char* upc, const char* label, qint32 item, const char* poll = "N") {
        // Every insert goes through the module's one shared record; without the clear, fields not
        // set here could carry over from the row before.
        U::module().ClearRecord();
        U::module().setFieldValue(QStringLiteral("SL"), QLatin1String(sl));
        U::module().setFieldValue(QStringLiteral("UPC"), QLatin1String(upc));
        U::module().setFieldValue(QStringLiteral("LABEL"), QLatin1String(label));
        U::module().setFieldValue(QStringLiteral("POLL"), QLatin1String(poll));
        U::gUpcRec.InvUID = item;
        ASSERT_TRUE(M::DBOperation(R::tblUpc, opInsert, 0));
    }
    QStringList upcs() { return rowsOf(QStringLiteral("SELECT SL, UPC, LABEL, POLL, InvUID FROM UPC12 ORDER BY UPC")); }
};

// Six stored rows meet eight records in one package: one insert and two deletes take effect,
// leaving 6 + 1 - 2 = 5 rows. No code comes in two records, so no rule's result depends on
// another's.
TEST_P(Upc, EachRuleOfTheSave) {
    storeUpc("1001", "0002222", "Old label", 1001);
    storeUpc("1001", "0003333", "Goes (D)", 1001);
    storeUpc("1002", "0004444", "Goes (I)", 1002);
    // The quote turns into a blank in this insert, not in the import: the row is expected back as
    // "Another item s" although the package leaves it alone.
    storeUpc("1003", "0005555", "Another item's", 1003);
    storeUpc("1004", "0006666", "Moves", 1004);
    // Stored with mark N while the package brings Y: the N expected below tells a row left alone
    // from one updated, as 0002222 is, which ends with Y.
    storeUpc("1005", "0007777", "Same", 1005);
    const struct {
        QByteArray record;
        const char* rule;
    } cases[] = {
        {packedUpc("1001", "0001111", "Caf\xe9's \x80 label", 1001, "Y"), "new: inserted, poll blank"},
        {packedUpc("1001", "0002222", "New label", 1001, "Y"), "found: updated, the file's poll kept"},
        {packedUpc("1001", "D0003333", "", 1001), "D: the item's code deleted"},
        {packedUpc("1002", "I0004444", "", 1002), "I: likewise"},
        {packedUpc("1001", "D0009999", "", 1001), "D of a code the store lacks: done, nothing changes"},
        {packedUpc("1001", "D0005555", "", 1001), "D of another item's code: not found by item and code"},
        {packedUpc("1001", "0006666", "Moved", 1001, "Y"), "a code held under another item: moved to this one"},
        {packedUpc("1005", "0007777", "Same", 1005, "Y"), "found holding what it carries: kept, its mark too"},
    };
    QByteArray payload;
    for (const auto& c : cases) payload += c.record;
    package("HBUP", payload);

    EXPECT_TRUE(import(QStringLiteral("SUPCRCV")));

    EXPECT_EQ(upcs(), (QStringList{"1001|0001111|Caf\u00e9's \u20ac label||1001", "1001|0002222|New label|Y|1001",
                                   "1003|0005555|Another item s|N|1003", "1001|0006666|Moved|Y|1001",
                                   "1005|0007777|Same|N|1005"}))
        << "a package's quote is kept, on insert as on update\n" << activity().toStdString();
    EXPECT_EQ(entries(inPath), QStringList());
    // The code fills 16 characters, request letter included, and the empty label its 30 blanks.
    EXPECT_TRUE(hasActivity(QStringLiteral("D0003333        ") + QString(30, QLatin1Char(' '))))
        << "the progress line shows the request as it came";
    EXPECT_FALSE(log().contains("Save Failed"));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("UPC'S Imported")));
}

TEST_P(Upc, ARefusedRowEndsThePackageAsErrorAndTheOthersAreStored) {
    // The row goes in before its code is refused; its old item and label at the end show that the
    // failed move changed nothing.
    storeUpc("2000", "0007777", "Held by item 2000", 2000);
    refuseCode(QStringLiteral("UPC12"), QStringLiteral("0007777"));
    package("HBUP", packedUpc("2001", "0007777", "Same code, other item", 2001) +
                        packedUpc("2001", "0008888", "Stored", 2001));

    EXPECT_FALSE(import(QStringLiteral("SUPCRCV")));

    // The refused record comes first in the package, so 0008888 being stored shows that the import
    // went on past it.
    EXPECT_EQ(upcs(), (QStringList{"2000|0007777|Held by item 2000|N|2000", "2001|0008888|Stored||2001"}));
    EXPECT_EQ(entries(inPath), QStringList{"HBUP0012.ERROR"});
    EXPECT_TRUE(log().contains("SUPCRCV  UPC [0007777        ] Save Failed (0)\r\n")) << log().toStdString();
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No UPC'S Imported (1 record failed)")));
}

TEST_P(Upc, ATargetStoreThatIsNoNumberNamesNoTableAndNoFile) {
    package("HBUP", packedUpc("1001", "0001111", "x", 1001));
    // The store number becomes part of the table's name, so a value that is not a number has to
    // stop the run before any record is read.
    EXPECT_FALSE(dispatch(QStringLiteral("SUPCRCV"), QStringLiteral("STORE=12 TOSTORE=1;DROP IMPORTPATH=") + inPath));
    EXPECT_TRUE(hasActivity(QStringLiteral("Invalid Store [1;DROP]"))) << activity().toStdString();
    EXPECT_EQ(upcs(), QStringList());
    // The package keeps the name it arrived under, not .ERROR: the parameters were at fault, not
    // its content.
    EXPECT_EQ(entries(inPath), QStringList{"HBUP121714300012.ZIP"});
}

INSTANTIATE_TEST_SUITE_P(Engines, Upc, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
