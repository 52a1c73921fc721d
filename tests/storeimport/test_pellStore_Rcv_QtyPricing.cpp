// SQPRCRCV: HBQP packages built from the 25-byte quantity-price layout replace the price
// breaks of each item they name, once per package, whatever the order of its rows.
#include "hubRecordsFixture.h"
#include "tableFillFixture.h"
#include "common/zolError.h"
#include "storeimport/pellStore_Rcv_QtyPricing.h"
#include "tables/zolDBRK_QPrice.h"

#include <QScopeGuard>

using namespace storeImportTest;
namespace P = zolDBRK_QPrice;

class QtyPricing : public HubRecordsTest {
protected:
    void SetUp() override {
        HubRecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        P::module().InitTable(R::tblQPrice, {dataPath});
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
    QStringList breaks() {
        return rowsOf(QStringLiteral("SELECT InvUID, SL, QTY, PRICE FROM qprice ORDER BY InvUID, QTY"));
    }
};

TEST_P(QtyPricing, AnItemsRowsAreReplacedOncePerPackageAdjacentOrNot) {
    const QByteArray h5a = packedQtyPrice("H5", 2, 90000, 5), h5b = packedQtyPrice("H5", 6, 80000, 5);
    const QByteArray h7 = packedQtyPrice("H7", 3, 50000, 7), h0 = packedQtyPrice("H0", 4, 10000, 0);
    const struct {
        const char* name;
        QByteArray payload;
        QStringList after;
    } cases[] = {
        {"items 5, 5, 7", h5a + h5b + h7, {"0|S0|1|1", "5|H5|2|9", "5|H5|6|8", "7|H7|3|5", "9|S9|1|1"}},
        {"items 5, 7, 5: the second 5 keeps the first", h5a + h7 + h5b,
         {"0|S0|1|1", "5|H5|2|9", "5|H5|6|8", "7|H7|3|5", "9|S9|1|1"}},
        {"a first record of item 0 replaces item 0", h0 + h7, {"0|H0|4|1", "5|S5|1|1", "5|S5|5|2", "7|H7|3|5", "9|S9|1|1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        M::Execute(QStringLiteral("DELETE FROM qprice"));
        storeBreak(5, 1, 10000);
        storeBreak(5, 5, 20000);
        storeBreak(7, 1, 10000);
        storeBreak(9, 1, 10000);
        storeBreak(0, 1, 10000);
        package("HBQP", c.payload);
        EXPECT_TRUE(import(QStringLiteral("SQPRCRCV")));
        EXPECT_EQ(breaks(), c.after);
        EXPECT_EQ(entries(inPath), QStringList());
    }
}

TEST_P(QtyPricing, TwoPackagesEachReplaceTheItemsTheyName) {
    storeBreak(5, 1, 10000);
    package("HBQP", packedQtyPrice("H5", 2, 90000, 5) + packedQtyPrice("H5", 6, 80000, 5), "12171430");
    package("HBQP", packedQtyPrice("N5", 3, 70000, 5), "12171500");
    EXPECT_TRUE(import(QStringLiteral("SQPRCRCV")));
    EXPECT_EQ(breaks(), QStringList{"5|N5|3|7"}) << "the later package replaced the earlier one's rows";
    EXPECT_EQ(entries(inPath), QStringList());
}

// Every record of the package in one page; each case ends as the same records saved one by
// one end. The database refuses a price whose code is R5 or R7.
TEST_P(QtyPricing, APageSentBackIsSavedAgainFromTheItemsReplacedBeforeIt) {
    const struct {
        const char* name;
        const char* refused;  // the code the database refuses, if any
        bool sendBack;        // the page, once written, is sent back to its savepoint
        QByteArray payload;
        QStringList after;
    } cases[] = {
        {"written, then sent back: the second pass deletes the store's rows again", nullptr, true,
         packedQtyPrice("H5", 2, 90000, 5) + packedQtyPrice("H7", 3, 50000, 7) + packedQtyPrice("H5", 6, 80000, 5),
         {"5|H5|2|9", "5|H5|6|8", "7|H7|3|5", "9|S9|1|1"}},
        {"a refused first price of item 7 takes its delete back; item 7's next price replaces its rows", "R7", false,
         packedQtyPrice("H5", 2, 90000, 5) + packedQtyPrice("R7", 4, 50000, 7) + packedQtyPrice("H7", 3, 40000, 7),
         {"5|H5|2|9", "7|H7|3|4", "9|S9|1|1"}},
        {"a refused later price of item 5 leaves its first", "R5", false,
         packedQtyPrice("H5", 2, 90000, 5) + packedQtyPrice("R5", 4, 50000, 5) + packedQtyPrice("H7", 3, 40000, 7),
         {"5|H5|2|9", "7|H7|3|4", "9|S9|1|1"}},
    };
    const auto hook = qScopeGuard([] { pellStore_Rcv_Frame::setPageWrittenHook(nullptr); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSqlQuery(M::goConnection())
            .exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse") +
                  (GetParam() == QLatin1String("PSQL") ? QStringLiteral(" ON qprice") : QString()));
        M::Execute(QStringLiteral("DELETE FROM qprice"));
        for (const QString& f : entries(inPath)) QFile::remove(in(f));
        storeBreak(5, 1, 10000);
        storeBreak(5, 5, 20000);
        storeBreak(7, 1, 10000);
        storeBreak(9, 1, 10000);
        if (c.refused) refuseInserts(QStringLiteral("qprice"), QStringLiteral("SL"), QLatin1String(c.refused));
        int pages = 0;
        pellStore_Rcv_Frame::setPageWrittenHook([&] {
            if (++pages == 1 && c.sendBack) throw zolRuntimeError(-1, QStringLiteral("sent back"));
        });
        package("HBQP", c.payload);
        EXPECT_EQ(import(QStringLiteral("SQPRCRCV")), !c.refused);
        EXPECT_EQ(breaks(), c.after);
        EXPECT_EQ(pellStore_Rcv_QtyPricing::importer().FailedRecords(), c.refused ? 1 : 0);
    }
}

// Three pages of new prices into an empty table while, after the first page written,
// another session analyses it (see tableFillFixture.h): the pages hold the table's plans, so
// that each page's delete by item stays on the item index.
TEST_P(QtyPricing, AnotherSessionsAnalysisMidImportLeavesTheDeletesOnTheItemIndex) {
    if (GetParam() != QLatin1String("PSQL")) GTEST_SKIP() << "the analysis is PostgreSQL's";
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

INSTANTIATE_TEST_SUITE_P(Engines, QtyPricing, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
