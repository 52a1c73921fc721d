// The hub's sales import posting the merchandise of a package's sales to their customers'
// totals: of each posted sale the lines from 1 up to the first number missing whose item is
// 1 or above 10, each sale its own lines only, also where several sales of one customer and
// sales without a line 1 are posted together.
#include "salesFixture.h"

#include "storeupload/pellHub_Rcv_Sales.h"

using namespace salesTest;

namespace {

class SalesPostingLines : public SalesTest {
protected:
    SalesPostingLines() : SalesTest(true) {}
};

// A line of sale h: its number, item and total (ten-thousandths).
Line postingLine(const Head& h, qint16 number, qint32 item, qint64 total) {
    return Line{.saleId = h.saleId, .store = h.store, .invoice = h.invoice, .lineNum = number, .invUid = item, .lineTotal = total};
}

QByteArray postingBlock(Head h, const std::vector<Line>& lines) {
    h.spare = qint64(lines.size()) * 10000;
    QByteArray b = h.bytes();
    for (const Line& l : lines) b += l.bytes();
    return b;
}

TEST_P(SalesPostingLines, EachPostedSaleAddsItsOwnMerchandiseLinesUpToTheFirstMissingNumber) {
    customer("CA");
    customer("CB");
    // Of a: line 1 (item 5) is no merchandise, 2 (item 1) and 3 (item 44) are, 5 comes after
    // the missing 4. b has no line 1. c, of a's customer, one line of item 11. d, without a
    // customer, lies between them.
    const Head a{.saleId = 1, .invoice = "A1", .arCode = "CA", .total = 1000000, .tenders = {{.type = 0, .amount = 1000000}}};
    const Head b{.saleId = 2, .invoice = "B2", .arCode = "CB", .total = 200000, .tenders = {{.type = 0, .amount = 200000}}};
    const Head d{.saleId = 3, .invoice = "D3", .total = 70000, .tenders = {{.type = 1, .amount = 70000}}};
    const Head c{.saleId = 4, .invoice = "C4", .arCode = "CA", .total = 500000, .tenders = {{.type = 0, .amount = 500000}}};
    const QByteArray payload =
        postingBlock(a, {postingLine(a, 1, 5, 70000), postingLine(a, 2, 1, 200000), postingLine(a, 3, 44, 300000),
                         postingLine(a, 5, 20, 900000)}) +
        postingBlock(b, {postingLine(b, 2, 20, 400000), postingLine(b, 3, 20, 500000)}) +
        postingBlock(d, {postingLine(d, 1, 20, 70000)}) + postingBlock(c, {postingLine(c, 1, 11, 100000)});
    makeZip(x(QStringLiteral("STSA121415300002.ZIP")), {{QStringLiteral("STSA0002.EXP"), payload}});
    EXPECT_TRUE(dispatch(QStringLiteral("HSALERCV"), QStringLiteral(" IMPORTPATH=") + xPath));

    // CA: 100.00 + 50.00 moved, 20.00 + 30.00 + 10.00 of merchandise; CB: 20.00, none.
    EXPECT_EQ(customers(), (QStringList{"CA|15000|15000|6000|Y", "CB|2000|2000|0|Y"}));
    EXPECT_EQ(history(), (QStringList{"2|A1|20261214|10000||CA|Y|N", "2|C4|20261214|5000||CA|Y|N",
                                      "2|B2|20261214|2000||CB|Y|N"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALEHUBITEM"), QStringList{"8"});
}

ZOL_ON_EVERY_ENGINE(SalesPostingLines);

}  // namespace
