// The consolidated sales into a table that holds no row, a page at a time: over several pages,
// with sales named twice in one page (in another letter case), named again by a later page, and
// one the database refuses in the middle of a page, the rows stored and the activity lines
// shown are those of the same package saved one record at a time.
#include "hubRecordsFixture.h"
#include "exchange/pellGlobal.h"
#include "storeimport/pellStore_Rcv_ConsolidatedSales.h"
#include "tables/zolDBRK_ConsolidatedHistory.h"

#include <QDir>

using namespace storeImportTest;

namespace {

class ConsolidatedPages : public HubRecordsTest {
protected:
    static constexpr int kPage = 20;
    void SetUp() override {
        HubRecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_ConsolidatedHistory::module().InitTable(R::tblConsolidatedHistory, {dataPath});
        ASSERT_TRUE(M::OpenTable(R::tblConsolidatedHistory));
    }
    static QByteArray invoice(int n) { return QByteArray::number(n).rightJustified(7, '0'); }
    // Four pages and a half of sales, each of its own values, among them the special ones.
    static QByteArray payload() {
        QByteArray p;
        for (int n = 1; n <= 4 * kPage + kPage / 2; ++n) {
            const QByteArray account = "CUST" + QByteArray::number(n % 7);
            const QByteArray date = "202612" + QByteArray::number(10 + n % 19);
            p += packedConsolidated(qint16(3 + n % 2), invoice(n), 1000 * n + 25, account, "Sale " + QByteArray::number(n),
                                    date, n % 3 ? "Y" : "");
            if (n == 6) p += packedConsolidated(3, invoice(4), 4025, "cust4", "Same page", "20261214");
            if (n == 12) p += packedConsolidated(4, invoice(11), 999, "CUST4", "Other amount", "20261211");
            if (n == kPage + 8) p += packedConsolidated(qint16(3 + 1), invoice(1), 1025, "Cust1", "Second page", "20261211");
            if (n == 2 * kPage + 3) p += packedConsolidated(3, invoice(2 * kPage + 1), 1, "CUST2", "Refused");
            if (n == 2 * kPage + 9) p += packedConsolidated(qint16(3 + 1), invoice(2 * kPage + 3), 123025, "CUST5", "Late");
            if (n == 3 * kPage + kPage / 2) p += packedConsolidated(4, invoice(kPage + 9), 29025, "cust1", "Fourth page");
        }
        return p;
    }
    struct Outcome {
        bool imported = false;
        int failed = 0;
        QStringList rows, lines;
    };
    // The payload imported into the empty table, in pages or one record at a time; the table
    // is emptied again afterwards, and what the failure kept is removed.
    Outcome importAs(bool paged) {
        package("HBCS", payload());
        pellGlobal::gsTaskParameters = QStringLiteral("STORE=12 IMPORTPATH=") + inPath;
        pellStore_Rcv_Frame::Kind kind = pellStore_Rcv_ConsolidatedSales::kind();
        kind.pageSize = kPage;
        if (!paged) kind.paged.reset();
        const qsizetype shown = display.allActivity.size();
        Outcome o;
        {
            pellStore_Rcv_Frame::StoreImport imp(kind);
            imp.ReadParameters();
            o.imported = imp.ImportFile();
            o.failed = imp.FailedRecords();
        }
        o.rows = rowsOf(QStringLiteral("SELECT Store, Invoice, InvDate, Amount, PaymentDesc, ARCode, Poll, Spare FROM "
                                       "ConsolidatedSales ORDER BY Invoice, Amount, Store, PaymentDesc"));
        o.lines = display.allActivity.mid(shown);
        for (const QString& f : QDir(inPath).entryList({QStringLiteral("*.ERROR")}, QDir::Files)) QFile::remove(in(f));
        M::CloseTable(R::tblConsolidatedHistory);
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("DELETE FROM ConsolidatedSales"))) << q.lastError().text().toStdString();
        EXPECT_TRUE(M::OpenTable(R::tblConsolidatedHistory));
        return o;
    }
};

TEST_P(ConsolidatedPages, PagesIntoAnEmptyTableEndAsSavedOneByOne) {
    refuseInserts(QStringLiteral("ConsolidatedSales"), QStringLiteral("PaymentDesc"), QStringLiteral("Refused"));
    const Outcome pages = importAs(true);
    const Outcome single = importAs(false);

    EXPECT_FALSE(pages.imported);
    EXPECT_EQ(pages.failed, 1);
    EXPECT_EQ(single.failed, 1);
    EXPECT_EQ(pages.rows.size(), 4 * kPage + kPage / 2 + 3)
        << "the refused sale and those of a posting (customer, day, store, invoice) named before are no rows";
    EXPECT_EQ(pages.rows, single.rows);
    EXPECT_EQ(pages.lines, single.lines);
    EXPECT_TRUE(pages.lines.contains(QStringLiteral("cONSOLIDATEDSales Save Failed [") + QString::fromLatin1(invoice(2 * kPage + 1)) +
                                     QLatin1Char(']')))
        << pages.lines.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ConsolidatedPages, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);

}  // namespace
