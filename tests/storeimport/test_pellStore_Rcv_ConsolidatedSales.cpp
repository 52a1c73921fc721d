// SCOSRCV: HBCS packages built from the 68-byte layout: an invoice's row of the same
// amount takes the hub's record, another amount adds a row, a package delivered twice adds
// nothing, records of store 0 or less are passed over.
#include "hubRecordsFixture.h"
#include "tables/zolDBRK_ConsolidatedHistory.h"

#include "common/rk_Packed.h"

using namespace storeImportTest;
namespace ConsHistory = zolDBRK_ConsolidatedHistory;

class ConsolidatedSales : public HubRecordsTest {
protected:
    void SetUp() override {
        HubRecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ConsHistory::module().InitTable(R::tblConsolidatedHistory, {dataPath});
    }
    void storeRow(const QByteArray& record, const char* poll) {
        rk_Packed::Reader reader(record);
        ASSERT_TRUE(ConsHistory::module().Unpack(reader));
        ConsHistory::module().setFieldValue(QStringLiteral("Poll"), QLatin1String(poll));
        ASSERT_TRUE(M::InsertRecord(R::tblConsolidatedHistory));
    }
    QStringList history() {
        return rowsOf(QStringLiteral("SELECT ARCode, Store, Invoice, Amount, InvDate, PaymentDesc, Poll FROM "
                                     "ConsolidatedSales ORDER BY ARCode, Store, Invoice, Amount"));
    }
};

TEST_P(ConsolidatedSales, AnInvoiceIsMatchedByItsAmount) {
    storeRow(packedConsolidated(3, "0000101", 250000, "CUST1", "Sale", "20261201"), "Y");
    const struct {
        QByteArray record;
        const char* rule;
    } cases[] = {
        {packedConsolidated(3, "0000101", 250000, "CUST1", "Returned Sale"), "same amount: the row takes the hub's"},
        {packedConsolidated(3, "0000101", 300000, "CUST1", "Payment"), "another amount: a row of its own"},
        {packedConsolidated(4, "0000102", 125000, "O'NEIL \x80"), "new: inserted, poll blank"},
        {packedConsolidated(0, "0000103", 10000, "CUST1"), "store 0: passed over"},
        {packedConsolidated(-2, "0000104", 10000, "CUST1"), "a negative store: likewise"},
    };
    QByteArray payload;
    for (const auto& c : cases) payload += c.record;
    const QStringList after{"CUST1|3|0000101|25|20261215|Returned Sale|", "CUST1|3|0000101|30|20261215|Payment|",
                            "O'NEIL \u20ac|4|0000102|12.5|20261215|Sale|"};
    package("HBCS", payload, "12171430");

    EXPECT_TRUE(import(QStringLiteral("SCOSRCV")));
    EXPECT_EQ(history(), after) << activity().toStdString();
    EXPECT_EQ(entries(inPath), QStringList());

    package("HBCS", payload, "12180100");
    EXPECT_TRUE(import(QStringLiteral("SCOSRCV")));
    QStringList again = after;
    again.last() = QStringLiteral("O'NEIL \u20ac|4|0000102|12.5|20261215|Sale|");
    EXPECT_EQ(history(), again) << "delivered twice, nothing added: the inserted row found and updated, its apostrophe kept";
    EXPECT_EQ(display.processLines.count(QStringLiteral("Consolidated Sales Files Imported")), 2) << "once a run";
    EXPECT_EQ(display.status[0], QStringLiteral("Importing Consolidated Sales Files..."));
}

TEST_P(ConsolidatedSales, APayloadOfStoreZeroOnlyEndsAsError) {
    package("HBCS", packedConsolidated(0, "0000103", 10000, "CUST1"));
    EXPECT_FALSE(import(QStringLiteral("SCOSRCV"), QStringLiteral("UNZIP=Y")));
    EXPECT_EQ(history(), QStringList());
    EXPECT_EQ(entries(inPath), QStringList{"HBCS0012.ERROR"});
}

INSTANTIATE_TEST_SUITE_P(Engines, ConsolidatedSales, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
