// SQPRCRCV: HBQP packages built from the 25-byte quantity-price layout replace the price
// breaks of each item they name, once per package, whatever the order of its rows.
#include "hubRecordsFixture.h"
#include "tableFillFixture.h"
#include "common/zolError.h"
#include "storeimport/pellStore_Rcv_QtyPricing.h"
#include "tables/zolDBRK_QPrice.h"

#include <QScopeGuard>
#include <memory>
#include <vector>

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
    // No price in the table, no trigger refusing one, nothing in the import folder.
    void startAfresh() {
        QSqlQuery(M::goConnection())
            .exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse") +
                  (GetParam() == QLatin1String("PSQL") ? QStringLiteral(" ON qprice") : QString()));
        M::Execute(QStringLiteral("DELETE FROM qprice"));
        for (const QString& f : entries(inPath)) QFile::remove(in(f));
        forgetTakenPackages();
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
        // The package is the hub's whole table: the items it does not name go.
        {"items 5, 5, 7", h5a + h5b + h7, {"5|H5|2|9", "5|H5|6|8", "7|H7|3|5"}},
        {"items 5, 7, 5: the second 5 keeps the first", h5a + h7 + h5b, {"5|H5|2|9", "5|H5|6|8", "7|H7|3|5"}},
        {"a first record of item 0 replaces item 0", h0 + h7, {"0|H0|4|1", "7|H7|3|5"}},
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
         {"5|H5|2|9", "5|H5|6|8", "7|H7|3|5"}},
        {"a refused first price of item 7 takes its delete back; item 7's next price replaces its rows", "R7", false,
         packedQtyPrice("H5", 2, 90000, 5) + packedQtyPrice("R7", 4, 50000, 7) + packedQtyPrice("H7", 3, 40000, 7),
         {"5|H5|2|9", "7|H7|3|4"}},
        {"a refused later price of item 5 leaves its first", "R5", false,
         packedQtyPrice("H5", 2, 90000, 5) + packedQtyPrice("R5", 4, 50000, 5) + packedQtyPrice("H7", 3, 40000, 7),
         {"5|H5|2|9", "7|H7|3|4"}},
    };
    const auto hook = qScopeGuard([] { pellStore_Rcv_Frame::setPageWrittenHook(nullptr); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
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

// Three prices (quantities 1 to 3) an item for items `from` to `to`, each coded <tag><item>;
// the first price of item `refused` coded R, which the database refuses.
QByteArray threePrices(int from, int to, const QByteArray& tag, int refused = -1) {
    QByteArray p;
    for (int n = from; n <= to; ++n)
        for (int q = 1; q <= 3; ++q)
            p += packedQtyPrice(n == refused && q == 1 ? QByteArray("R") : tag + QByteArray::number(n), float(q),
                                10000 * q + n, n);
    return p;
}

// Packages of several pages, into a table that holds no row or one that holds some, each
// imported twice: by pages as the import writes them, and with every page sent back once
// written, so that each price is saved again by itself. Both roads end with the same rows,
// the same refusals counted and the same result.
TEST_P(QtyPricing, PagedOrPriceByPriceThePackagesEndTheSame) {
    const int page = pellStore_Rcv_QtyPricing::kind().pageSize;
    ASSERT_NE(page % 3, 0) << "an item's three prices must span two pages";
    // Item `span`'s prices are the first page's last and the second page's first; two pages
    // and a few prices of items 1 to `last`, whose last item `late` is in the third page.
    const int span = page / 3 + 1, last = page / 3 * 2 + 20, late = last;
    const QByteArray all = threePrices(1, last, "H");
    const struct {
        const char* name;
        bool before;                     // the store holds rows of items 5, `span` and 9000 first
        std::vector<QByteArray> packages;  // in the order imported
        bool refuse;                     // the database refuses prices coded R
        int rows;                        // the rows the table ends with
        QStringList item5;               // item 5's rows, SL|QTY
    } cases[] = {
        {"into an empty table, item 5 again in the third page", false, {all + threePrices(5, 5, "L")}, false, 3 * last + 3,
         {"H5|1", "H5|2", "H5|3", "L5|1", "L5|2", "L5|3"}},
        // Item 9000, which the package does not name, goes: the package is the hub's whole table.
        {"into a table holding rows of some items", true, {all}, false, 3 * last, {"H5|1", "H5|2", "H5|3"}},
        // The later package is the hub's newer whole table.
        {"two packages of the same items into an empty table", false,
         {all, threePrices(5, 5, "N") + threePrices(span, span, "N") + threePrices(late, late, "N")}, false, 9,
         {"N5|1", "N5|2", "N5|3"}},
        {"a refused first price in the second page, its item and item 5 again in the third", false,
         {threePrices(1, last, "H", page / 3 + 20) + threePrices(5, 5, "L") + threePrices(page / 3 + 20, page / 3 + 20, "L")},
         true, 3 * last + 5, {"H5|1", "H5|2", "H5|3", "L5|1", "L5|2", "L5|3"}},
        {"a refused first price in the first page", false, {threePrices(1, last, "H", 7) + threePrices(7, 7, "L")}, true,
         3 * last + 2, {"H5|1", "H5|2", "H5|3"}},
    };
    const auto hook = qScopeGuard([] { pellStore_Rcv_Frame::setPageWrittenHook(nullptr); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QStringList> ended;
        for (const bool byPrice : {false, true}) {
            SCOPED_TRACE(byPrice ? "price by price" : "by pages");
            startAfresh();
            if (c.before)
                for (qint32 item : {5, span, 9000}) storeBreak(item, 9, 10000);
            if (c.refuse) refuseInserts(QStringLiteral("qprice"), QStringLiteral("SL"), QStringLiteral("R"));
            int pages = 0;
            pellStore_Rcv_Frame::setPageWrittenHook([&] {
                ++pages;
                if (byPrice) throw zolRuntimeError(-1, QStringLiteral("sent back"));
            });
            int stamp = 1000;
            for (const QByteArray& p : c.packages) package("HBQP", p, QByteArray::number(++stamp).prepend("1217").constData());
            EXPECT_EQ(import(QStringLiteral("SQPRCRCV")), !c.refuse);
            EXPECT_EQ(pellStore_Rcv_QtyPricing::importer().FailedRecords(), c.refuse ? 1 : 0);
            if (!byPrice) EXPECT_GE(pages, c.refuse ? 2 : 3);
            const QStringList rows =
                rowsOf(QStringLiteral("SELECT InvUID, SL, QTY, PRICE, QPTYPE FROM qprice ORDER BY InvUID, QTY, SL"));
            EXPECT_EQ(rows.size(), c.rows);
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT SL, QTY FROM qprice WHERE InvUID = 5 ORDER BY SL, QTY")), c.item5);
            ended.push_back(rows);
        }
        ASSERT_EQ(ended.size(), 2u);
        EXPECT_TRUE(ended[0] == ended[1]) << "by pages and price by price differ";
    }
}

// The prices into an empty table on PostgreSQL beside another session of the same database.
class QtyPricingHeldOff : public QtyPricing {
protected:
    void SetUp() override {
        QtyPricing::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(M::OpenTable(R::tblQPrice));
        other_ = std::make_unique<OtherSession>(dbName);
    }
    void TearDown() override {
        pellStore_Rcv_Frame::setPageWrittenHook(nullptr);
        other_.reset();
        QtyPricing::TearDown();
    }
    static QString otherPrice(int item) {
        return QStringLiteral("INSERT INTO qprice (SL, QTY, PRICE, QPTYPE, InvUID) VALUES ('OTHER', 9, 1, 'A', %1)").arg(item);
    }
    QStringList stored() { return rowsOf(QStringLiteral("SELECT InvUID, SL, QTY, PRICE FROM qprice ORDER BY InvUID, QTY, SL")); }
    std::unique_ptr<OtherSession> other_;
};

// Held against other writers on every page, or not held where another session's write is
// under way (and rolled back): the same rows either way.
TEST_P(QtyPricingHeldOff, HeldOrNotTheRowsStoredAreTheSame) {
    const int page = pellStore_Rcv_QtyPricing::kind().pageSize, items = page + page / 2;
    const std::vector<QStringList> rows = StoredHeldAndLookingUp(
        *other_, QStringLiteral("qprice"), otherPrice(5), size_t((3 * items + 3 + page - 1) / page),
        [&] {
            for (const QString& f : entries(inPath)) QFile::remove(in(f));
            package("HBQP", threePrices(1, items, "H") + threePrices(5, 5, "L"));
            return import(QStringLiteral("SQPRCRCV"));
        },
        [&] { return stored(); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), 3 * items + 3);
    EXPECT_EQ(rows[0], rows[1]);
}

// Another session's price of an item the third page first names, committed after the first
// page written, where the import does not hold the table: that session's write was under way
// when the first page was saved, or the first page was sent back to its savepoint (a price
// refused) and the lock with it. The item's rows are replaced as one by one, the other
// session's with them.
TEST_P(QtyPricingHeldOff, APriceAnotherSessionCommitsWhileTheTableIsNotHeldIsReplaced) {
    // Three pages, `named` in the third.
    const int page = pellStore_Rcv_QtyPricing::kind().pageSize, items = page, named = page / 3 * 2 + 10;
    const struct {
        const char* name;
        bool underWay;  // else the first page's price of item 7 is refused
    } cases[] = {{"another session's write under way", true}, {"the first page sent back", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        // Were the table held still, the other session's insert would wait: refused soon instead.
        other_->exec(QStringLiteral("SET lock_timeout = '2s'"));
        if (c.underWay) {
            other_->exec(QStringLiteral("BEGIN"));
            other_->exec(otherPrice(named));
        } else {
            refuseInserts(QStringLiteral("qprice"), QStringLiteral("SL"), QStringLiteral("R"));
        }
        int pages = 0;
        pellStore_Rcv_Frame::setPageWrittenHook([&] {
            if (++pages == 1) other_->exec(c.underWay ? QStringLiteral("COMMIT") : otherPrice(named));
        });
        package("HBQP", threePrices(1, items, "H", c.underWay ? -1 : 7));
        EXPECT_EQ(import(QStringLiteral("SQPRCRCV")), c.underWay);
        pellStore_Rcv_Frame::setPageWrittenHook(nullptr);
        EXPECT_EQ(pages, c.underWay ? 3 : 2);
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT SL, QTY FROM qprice WHERE InvUID = %1 ORDER BY QTY").arg(named)),
                  (QStringList{QStringLiteral("H%1|1").arg(named), QStringLiteral("H%1|2").arg(named),
                               QStringLiteral("H%1|3").arg(named)}));
        EXPECT_EQ(stored().size(), 3 * items - (c.underWay ? 0 : 1));
    }
}

// Another session's writes are of the server's engines alone.
INSTANTIATE_TEST_SUITE_P(Engines, QtyPricingHeldOff, testing::Values(QStringLiteral("PSQL")), engineName);

INSTANTIATE_TEST_SUITE_P(Engines, QtyPricing, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
