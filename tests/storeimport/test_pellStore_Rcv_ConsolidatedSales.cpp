// SCOSRCV: HBCS packages built from the 68-byte layout: the hub's row of a posting
// (customer, day, store, invoice) takes the place of the store's rows of it, whatever their
// amount; a posting of another day is a row of its own; a package delivered twice adds
// nothing; records of store 0 or less are passed over.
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

TEST_P(ConsolidatedSales, APostingIsMatchedByItsCustomerDayStoreAndInvoice) {
    storeRow(packedConsolidated(3, "0000101", 250000, "CUST1", "Sale", "20261201"), "Y");
    // Two rows of one posting, as an import that matched by amount left a corrected one.
    storeRow(packedConsolidated(3, "0000105", 100000, "CUST1", "Sale", "20261201"), "");
    storeRow(packedConsolidated(3, "0000105", 0, "CUST1", "Sale", "20261201"), "");
    const struct {
        QByteArray record;
        const char* rule;
    } cases[] = {
        {packedConsolidated(3, "0000101", 300000, "CUST1", "Payment", "20261201"), "corrected: the row takes the hub's"},
        {packedConsolidated(3, "0000101", 250000, "CUST1", "Returned Sale"), "another day: a row of its own"},
        {packedConsolidated(3, "0000105", 300000, "CUST1", "Sale", "20261201"), "the posting's rows give way to one"},
        {packedConsolidated(4, "0000102", 125000, "O'NEIL \x80"), "new: inserted, poll blank, the code's quote kept"},
        {packedConsolidated(0, "0000103", 10000, "CUST1"), "store 0: passed over"},
        {packedConsolidated(-2, "0000104", 10000, "CUST1"), "a negative store: likewise"},
    };
    QByteArray payload;
    for (const auto& c : cases) payload += c.record;
    const QStringList after{"CUST1|3|0000101|25|20261215|Returned Sale|", "CUST1|3|0000101|30|20261201|Payment|",
                            "CUST1|3|0000105|30|20261201|Sale|", "O'NEIL \u20ac|4|0000102|12.5|20261215|Sale|"};
    package("HBCS", payload, "12171430");

    EXPECT_TRUE(import(QStringLiteral("SCOSRCV")));
    EXPECT_EQ(history(), after) << activity().toStdString();
    EXPECT_EQ(entries(inPath), QStringList());

    package("HBCS", payload, "12180100");
    EXPECT_TRUE(import(QStringLiteral("SCOSRCV")));
    EXPECT_EQ(history(), after) << "delivered twice, nothing added: the inserted row found and updated, the customer "
                                   "code with its apostrophe as the customer's row holds it";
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
