// SQPRCRCV: HBQP packages built from the 25-byte quantity-price layout replace the price
// breaks of each item they name, once per package, whatever the order of its rows.
#include "hubRecordsFixture.h"
#include "tables/zolDBRK_QPrice.h"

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

INSTANTIATE_TEST_SUITE_P(Engines, QtyPricing, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
