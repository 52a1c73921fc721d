// SQPRCRCV a page at a time: a page that is written and then sent back to its savepoint is
// saved again record by record from the items replaced before it, a refused price in the
// middle of a page is the only one lost, and on PostgreSQL the pages filling an empty table
// hold its plans (see tableFillFixture.h) so that each page's delete by item stays on the
// item index.
#include "hubRecordsFixture.h"
#include "tableFillFixture.h"
#include "common/zolError.h"
#include "storeimport/pellStore_Rcv_QtyPricing.h"
#include "tables/zolDBRK_QPrice.h"

#include <QSqlQuery>

using namespace storeImportTest;
namespace P = zolDBRK_QPrice;

class QtyPricingPages : public HubRecordsTest {
protected:
    void SetUp() override {
        HubRecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        P::module().InitTable(R::tblQPrice, {dataPath});
    }
    void TearDown() override {
        pellStore_Rcv_Frame::setPageWrittenHook(nullptr);
        HubRecordsTest::TearDown();
    }
    void storeBreak(qint32 item, float qty, qint64 price) {
        P::module().ClearRecord();
        P::module().setFieldValue(QStringLiteral("SL"), QStringLiteral("S") + QString::number(item));
        P::gQPriceRec.QTY = qty;
        P::gQPriceRec.PRICE = price;
        P::module().setFieldValue(QStringLiteral("QPTYPE"), QStringLiteral("A"));
        P::gQPriceRec.InvUID = item;
        ASSERT_TRUE(M::InsertRecord(R::tblQPrice));
    }
    QStringList breaks() { return rowsOf(QStringLiteral("SELECT InvUID, SL, QTY, PRICE FROM qprice ORDER BY InvUID, QTY")); }
    // The database refuses a price of quantity 99.
    void refuseQuantity99() {
        QSqlQuery q(M::goConnection());
        if (M::dialect().engine() == SqlDialect::Engine::PostgreSQL) {
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION zol_refuse_qty() RETURNS trigger AS $$ BEGIN "
                                              "IF NEW.QTY = 99 THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; "
                                              "END $$ LANGUAGE plpgsql")));
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_qty BEFORE INSERT ON qprice FOR EACH ROW "
                                              "EXECUTE FUNCTION zol_refuse_qty()")));
        } else {
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_qty BEFORE INSERT ON qprice WHEN NEW.QTY = 99 "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        }
    }
};

// Every record of the package in one page; each case ends as the same records saved one by
// one end.
TEST_P(QtyPricingPages, APageSentBackIsSavedAgainFromTheItemsReplacedBeforeIt) {
    const struct {
        const char* name;
        bool refuse;     // the database refuses quantity 99
        bool sendBack;   // the page, once written, is sent back to its savepoint
        QByteArray payload;
        QStringList after;
        bool imported;
    } cases[] = {
        {"written, then sent back: the second pass deletes the store's rows again", false, true,
         packedQtyPrice("H5", 2, 90000, 5) + packedQtyPrice("H7", 3, 50000, 7) + packedQtyPrice("H5", 6, 80000, 5),
         {"5|H5|2|9", "5|H5|6|8", "7|H7|3|5", "9|S9|1|1"}, true},
        {"a refused first price of item 7 takes its delete back; item 7's next price replaces its rows", true, false,
         packedQtyPrice("H5", 2, 90000, 5) + packedQtyPrice("H7", 99, 50000, 7) + packedQtyPrice("H7", 3, 40000, 7),
         {"5|H5|2|9", "7|H7|3|4", "9|S9|1|1"}, false},
        {"a refused later price of item 5 leaves its first", true, false,
         packedQtyPrice("H5", 2, 90000, 5) + packedQtyPrice("H5", 99, 50000, 5) + packedQtyPrice("H7", 3, 40000, 7),
         {"5|H5|2|9", "7|H7|3|4", "9|S9|1|1"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSqlQuery q(M::goConnection());
        q.exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_qty") +
               (M::dialect().engine() == SqlDialect::Engine::PostgreSQL ? QStringLiteral(" ON qprice") : QString()));
        M::Execute(QStringLiteral("DELETE FROM qprice"));
        for (const QString& f : entries(inPath)) QFile::remove(QDir(inPath).filePath(f));
        storeBreak(5, 1, 10000);
        storeBreak(5, 5, 20000);
        storeBreak(7, 1, 10000);
        storeBreak(9, 1, 10000);
        if (c.refuse) refuseQuantity99();
        int pages = 0;
        pellStore_Rcv_Frame::setPageWrittenHook([&] {
            if (++pages == 1 && c.sendBack) throw zolRuntimeError(-1, QStringLiteral("sent back"));
        });
        package("HBQP", c.payload);
        EXPECT_EQ(import(QStringLiteral("SQPRCRCV")), c.imported);
        pellStore_Rcv_Frame::setPageWrittenHook(nullptr);
        EXPECT_EQ(breaks(), c.after);
        EXPECT_EQ(pellStore_Rcv_QtyPricing::importer().FailedRecords(), c.refuse ? 1 : 0);
    }
}

// Three pages of new prices into an empty table while, after the first page written,
// another session analyses it.
TEST_P(QtyPricingPages, AnotherSessionsAnalysisMidImportLeavesTheDeletesOnTheItemIndex) {
    if (M::dialect().engine() != SqlDialect::Engine::PostgreSQL) GTEST_SKIP() << "the analysis is PostgreSQL's";
    const int page = pellStore_Rcv_QtyPricing::kind().pageSize, count = 2 * page + page / 2;
    QByteArray payload;
    for (int n = 1; n <= count; ++n) payload += packedQtyPrice("P" + QByteArray::number(n), 1, 10000, n);
    package("HBQP", payload);
    FillWatch watch(dbName, QStringLiteral("qprice"),
                    {{"item", QStringLiteral("DELETE FROM qprice WHERE InvUID = 7"), QStringLiteral("qprice_idx_1")}});
    EXPECT_TRUE(import(QStringLiteral("SQPRCRCV")));
    ASSERT_EQ(watch.pages(), 3);
    EXPECT_GE(watch.rowsPlanned(), page) << "the planner holds the table for empty while it holds the first page";
    watch.expectOwnIndexes();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT count(*), count(DISTINCT InvUID) FROM qprice")),
              QStringList{QStringLiteral("%1|%1").arg(count)});
}

INSTANTIATE_TEST_SUITE_P(Engines, QtyPricingPages, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
