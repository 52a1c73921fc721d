// A packed kind paged into a table that holds no row when its package arrives: the rows the
// package's own earlier pages wrote are found again by its later pages (in another letter
// case too), also those a page sent back to its savepoint wrote record by record, so every
// record ends as the records saved one by one would have ended it. The consolidated sales
// have no unique index to refuse a second row of one invoice.
#include "hubRecordsFixture.h"
#include "storeimport/pellStore_Rcv_ConsolidatedSales.h"
#include "tables/zolDBRK_ConsolidatedHistory.h"

using namespace storeImportTest;

class EmptyTablePages : public HubRecordsTest {
protected:
    void SetUp() override {
        HubRecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_ConsolidatedHistory::module().InitTable(R::tblConsolidatedHistory, {dataPath});
    }
    static QByteArray invoice(int n) { return QByteArray::number(n).rightJustified(7, '0'); }
    static QByteArray sale(int n, const QByteArray& account, const QByteArray& desc) {
        return packedConsolidated(3, invoice(n), 100000, account, desc);
    }
};

TEST_P(EmptyTablePages, LaterPagesFindTheRowsEarlierPagesWrote) {
    const int page = pellStore_Rcv_ConsolidatedSales::kind().pageSize;
    ASSERT_GE(page, 20);
    refuseInserts(QStringLiteral("ConsolidatedSales"), QStringLiteral("PaymentDesc"), QStringLiteral("Refused"));
    const int refused = page + page / 2;  // in the second page, which is then saved record by record
    const int fromSecond = page + page / 5;
    QByteArray payload;
    for (int n = 1; n <= page; ++n) payload += sale(n, "CUST1", "First");
    // The second page: an invoice of the first page in another letter case, then new ones,
    // one of them refused.
    payload += sale(5, "cust1", "Again");
    for (int n = page + 1; n < 2 * page; ++n) payload += sale(n, "CUST1", n == refused ? "Refused" : "Second");
    // The third: a row of each earlier page, and the refused invoice at last.
    payload += sale(fromSecond, "CUST1", "Third") + sale(7, "Cust1", "Third") + sale(refused, "CUST1", "Late");
    package("HBCS", payload);

    EXPECT_FALSE(import(QStringLiteral("SCOSRCV")));

    EXPECT_EQ(pellStore_Rcv_ConsolidatedSales::importer().FailedRecords(), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT count(*), count(DISTINCT Invoice) FROM ConsolidatedSales")),
              QStringList{QStringLiteral("%1|%1").arg(2 * page - 1)})
        << "one row an invoice";
    const auto desc = [&](int n) {
        return rowsOf(QStringLiteral("SELECT PaymentDesc FROM ConsolidatedSales WHERE Invoice = '%1'")
                          .arg(QString::fromLatin1(invoice(n))));
    };
    EXPECT_EQ(desc(5), QStringList{"Again"});
    EXPECT_EQ(desc(7), QStringList{"Third"});
    EXPECT_EQ(desc(8), QStringList{"First"});
    EXPECT_EQ(desc(fromSecond), QStringList{"Third"});
    EXPECT_EQ(desc(fromSecond + 1), QStringList{"Second"});
    EXPECT_EQ(desc(refused), QStringList{"Late"});
}

INSTANTIATE_TEST_SUITE_P(Engines, EmptyTablePages, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
