// The hub's sales import meeting lines it holds already, a page of sales at a time: the
// lines the file carries are updated in place or added, and the stored lines it does not
// carry (a sale's line the file no longer has, a line number another sale of the page
// carries) are left as they were, in both table pairs; and the posting of a package's sales
// over more numbers than one span of its walk.
#include "salesFixture.h"

#include "storeupload/pellHub_Rcv_Sales.h"

using namespace salesTest;

namespace {

// A sale block of a file: the head with its line count, then its lines.
QByteArray linePagesBlock(Head h, const std::vector<Line>& lines) {
    h.spare = qint64(lines.size()) * 10000;
    QByteArray b = h.bytes();
    for (const Line& l : lines) b += l.bytes();
    return b;
}

class SalesLinePages : public SalesTest {
protected:
    SalesLinePages() : SalesTest(true) {}
    bool import() { return dispatch(QStringLiteral("HSALERCV"), QStringLiteral(" IMPORTPATH=") + xPath); }
    void package(const QString& name, const QByteArray& payload) {
        makeZip(x(name), {{QStringLiteral("STSA0002.EXP"), payload}});
    }
    // Hub number (blank for the store's table), sale, line, total in cents.
    QStringList lines(const QString& table, bool hub) {
        return rows(QStringLiteral("SELECT ") + (hub ? QStringLiteral("HubUID, ") : QString()) + QStringLiteral("SaleID, LineNum, ") +
                    cents("LineTotal") + QStringLiteral(" FROM ") + table + QStringLiteral(" ORDER BY SaleID, LineNum"));
    }
};

TEST_P(SalesLinePages, StoredLinesTheFileDoesNotCarryAreLeftAsTheyWere) {
    const Head a{.saleId = 1, .invoice = "A1"}, b{.saleId = 2, .invoice = "B2"}, c{.saleId = 3, .invoice = "C3"};
    package(QStringLiteral("STSA121415300002.ZIP"), linePagesBlock(a, linesOf(a, 3)) + linePagesBlock(b, linesOf(b, 2)));
    ASSERT_TRUE(import());

    // Sale 1 now has two lines, its second changed; sale 2 only its first, unchanged (its
    // stored line 2 has a number sale 1 carries); sale 3 is new.
    std::vector<Line> aLines = linesOf(a, 2);
    aLines[1].lineTotal = 770000;
    package(QStringLiteral("STSA121509000002.ZIP"),
            linePagesBlock(a, aLines) + linePagesBlock(b, linesOf(b, 1)) + linePagesBlock(c, linesOf(c, 1)));
    EXPECT_TRUE(import());
    const QStringList store{"1|1|1000", "1|2|7700", "1|3|3000", "2|1|1000", "2|2|2000", "3|1|1000"};
    EXPECT_EQ(lines(QStringLiteral("SALESITEM0002"), false), store);
    EXPECT_EQ(lines(QStringLiteral("SALEHUBITEM"), true),
              (QStringList{"1|1|1|1000", "1|1|2|7700", "1|1|3|3000", "2|2|1|1000", "2|2|2|2000", "3|3|1|1000"}));
    EXPECT_EQ(files(xPath), QStringList{});
}

// The posting walks the package's numbers a page at a time (on PostgreSQL a span of numbers,
// elsewhere the next page from a number on): more sales than a page holds, each posted
// once, none of the hub's earlier sales again.
TEST_P(SalesLinePages, ThePostingOfMoreSalesThanASpanPostsEachOnce) {
    customer("C001");
    const auto onAccount = [](qint32 id) {
        return Head{.saleId = id, .invoice = "P" + QByteArray::number(id), .arCode = "C001", .total = 10000,
                    .tenders = {{.type = 0, .amount = 10000}}};
    };
    QByteArray first, second;
    for (qint32 id = 1; id <= 3; ++id) first += linePagesBlock(onAccount(id), linesOf(onAccount(id), 1));
    for (qint32 id = 4; id <= 1103; ++id) second += linePagesBlock(onAccount(id), linesOf(onAccount(id), 1));
    package(QStringLiteral("STSA121415300002.ZIP"), first);
    ASSERT_TRUE(import());
    package(QStringLiteral("STSA121509000002.ZIP"), second);
    ASSERT_TRUE(import());
    EXPECT_EQ(rows("SELECT COUNT(*), COUNT(DISTINCT Invoice), " + cents("SUM(Amount)") + " FROM ConsolidatedSales"),
              (QStringList{"1103|1103|110300"}));
    // The balances by the tenders (1.00 a sale), the total sales by the lines (10.00 a sale).
    EXPECT_EQ(customers(), (QStringList{"C001|110300|110300|1103000|Y"}));
}

}  // namespace

ZOL_ON_EVERY_ENGINE(SalesLinePages);
