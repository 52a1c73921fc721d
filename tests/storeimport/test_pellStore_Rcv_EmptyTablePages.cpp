// A packed kind paged into a table that holds no row when its package arrives: the rows the
// package's own earlier pages wrote are found again by its later pages (in another letter
// case too), also those a page sent back to its savepoint wrote record by record, so every
// record ends as the records saved one by one would have ended it. The consolidated sales
// have no unique index to refuse a second row of one invoice. On PostgreSQL the import holds
// other sessions' writes to such a table off until it commits, so that no row it does not
// look for can come meanwhile; where another session's write is under way it cannot, and its
// pages look their keys up.
#include "hubRecordsFixture.h"
#include "tableFillFixture.h"
#include "exchange/pellGlobal.h"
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

// The consolidated sales into an empty table on PostgreSQL, in pages of 50, beside another
// session of the same database.
class EmptyTableHeldOff : public EmptyTablePages {
protected:
    static constexpr int kPage = 50;
    void SetUp() override {
        EmptyTablePages::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(M::OpenTable(R::tblConsolidatedHistory));
        other_ = std::make_unique<OtherSession>(dbName);
    }
    void TearDown() override {
        pellStore_Rcv_Frame::setPageWrittenHook(nullptr);
        other_.reset();
        EmptyTablePages::TearDown();
    }
    // Three pages and a half: sales named again in their own page and in later ones (in
    // another letter case, or of another amount, which corrects the posting's row), beside
    // new ones.
    static QByteArray payload() {
        QByteArray p;
        for (int n = 1; n <= 3 * kPage + kPage / 2; ++n) {
            p += sale(n, "CUST1", "First");
            if (n == 10) p += sale(3, "cust1", "Same page");
            if (n == 20) p += packedConsolidated(3, invoice(4), 250000, "CUST1", "Other amount");
            if (n == kPage + 5) p += sale(5, "Cust1", "Second page");
            if (n == 2 * kPage + 5) p += sale(kPage + 7, "CUST1", "Third page");
            if (n == 3 * kPage + 5) p += packedConsolidated(3, invoice(9), 50000, "cust1", "Fourth page");
        }
        return p;
    }
    // Imports the payload; True when every record was stored.
    bool importPayload(const QByteArray& p) {
        package("HBCS", p);
        pellGlobal::gsTaskParameters = QStringLiteral("STORE=12 IMPORTPATH=") + inPath;
        pellStore_Rcv_Frame::Kind kind = pellStore_Rcv_ConsolidatedSales::kind();
        kind.pageSize = kPage;
        pellStore_Rcv_Frame::StoreImport imp(kind);
        imp.ReadParameters();
        return imp.ImportFile() && imp.FailedRecords() == 0;
    }
    QStringList stored() {
        return rowsOf(QStringLiteral("SELECT Store, Invoice, InvDate, Amount, PaymentDesc, ARCode, Poll, Spare FROM "
                                     "ConsolidatedSales ORDER BY Invoice, Amount, PaymentDesc"));
    }
    QString otherSale(int n, const char* desc) const {
        return QStringLiteral("INSERT INTO ConsolidatedSales (Store, Invoice, InvDate, Amount, PaymentDesc, ARCode, Poll, "
                              "Spare) VALUES (3, '%1', '20261215', 10, '%2', 'CUST1', 'N', '')")
            .arg(QString::fromLatin1(invoice(n)), QLatin1String(desc));
    }
    std::unique_ptr<OtherSession> other_;
};

// Held against other writers, the pages look up only the keys an earlier page may have
// written; where another session's write keeps the lock from being had, every page looks its
// keys up. Both store the same rows.
TEST_P(EmptyTableHeldOff, HeldOrLookingEveryKeyUpTheRowsStoredAreTheSame) {
    // Another session's write of a row no sale of the payload names.
    const std::vector<QStringList> rows = StoredHeldAndLookingUp(
        *other_, QStringLiteral("ConsolidatedSales"), otherSale(9999, "Rolled back"), 4,
        [&] { return importPayload(payload()); }, [&] { return stored(); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), 3 * kPage + kPage / 2) << "a row a posting";
    EXPECT_EQ(rows[0], rows[1]);
    EXPECT_TRUE(rows[0].contains(QStringLiteral("3|0000003|20261215|10|Same page|cust1||N")))
        << rows[0].join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows[0].contains(QStringLiteral("3|0000005|20261215|10|Second page|Cust1||N")));
    EXPECT_TRUE(rows[0].contains(QStringLiteral("3|0000004|20261215|25|Other amount|CUST1||N")));
}

// Another session's write under way when the first page is saved, committed after it: its
// row, of a sale of the third page, is found by that page and updated, never doubled. No sale
// is named twice: no page has a key of an earlier one to look for.
TEST_P(EmptyTableHeldOff, ARowAnotherSessionCommitsMidImportIsFoundNotDoubled) {
    const int named = 2 * kPage + 20, count = 3 * kPage + kPage / 2;
    other_->exec(QStringLiteral("BEGIN"));
    other_->exec(otherSale(named, "Other session"));
    int pages = 0;
    pellStore_Rcv_Frame::setPageWrittenHook([&] {
        if (++pages == 1) other_->exec(QStringLiteral("COMMIT"));
    });
    QByteArray p;
    for (int n = 1; n <= count; ++n) p += sale(n, "CUST1", "First");
    EXPECT_TRUE(importPayload(p));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT PaymentDesc FROM ConsolidatedSales WHERE Invoice = '%1'")
                         .arg(QString::fromLatin1(invoice(named)))),
              QStringList{QStringLiteral("First")});
    EXPECT_EQ(stored().size(), count);
}

// While the import holds the table, another session's insert waits for its commit: with a
// short lock time-out it is refused, and once the import is committed it goes in.
TEST_P(EmptyTableHeldOff, WhileTheImportHoldsTheTableAnotherSessionsInsertWaits) {
    other_->exec(QStringLiteral("SET lock_timeout = '100ms'"));
    QSqlError refused;
    bool inserted = true;
    int pages = 0;
    pellStore_Rcv_Frame::setPageWrittenHook([&] {
        if (++pages == 2) inserted = other_->tryExec(otherSale(9999, "Other session"), refused);
    });
    EXPECT_TRUE(importPayload(payload()));
    EXPECT_FALSE(inserted);
    EXPECT_EQ(refused.nativeErrorCode(), QStringLiteral("55P03")) << refused.text().toStdString();
    EXPECT_TRUE(other_->exec(otherSale(9999, "Other session")));
    EXPECT_EQ(stored().size(), 3 * kPage + kPage / 2 + 1);
}

// Another session's writes are of the server's engines alone.
INSTANTIATE_TEST_SUITE_P(Engines, EmptyTableHeldOff, testing::Values(QStringLiteral("PSQL")), engineName);

INSTANTIATE_TEST_SUITE_P(Engines, EmptyTablePages, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
