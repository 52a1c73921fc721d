// The hub's sales import refusing a sale deep inside a page of many new sales: the page's
// heads and lines go many rows to a statement into both table pairs, the statement holding
// the refused sale is taken back, and the page is saved sale by sale, so that the refused
// sale alone is missing, every other one is in both pairs with the same values, and the
// numbers run on in the file's order without a gap.
#include "salesFixture.h"

#include "storeupload/pellHub_Rcv_Sales.h"

using namespace salesTest;

namespace {

class SalesDeepRefusal : public SalesTest {
protected:
    SalesDeepRefusal() : SalesTest(true) {}
};

TEST_P(SalesDeepRefusal, OneSaleOfAPageOfManyIsRolledBackAloneAndTheOthersAreAlikeInBothPairs) {
    // Less than a page of either engine; the twin's invoice is refused by both head tables.
    constexpr qint32 kSales = 200, kTwin = 101;
    QByteArray payload;
    for (qint32 id = 1; id <= kSales; ++id) {
        const QByteArray invoice = "Q" + QByteArray::number(id == kTwin ? kTwin - 1 : id);
        // The head announces its three lines (its Spare, in ten-thousandths), which follow it.
        const Head h{.saleId = id, .invoice = invoice, .total = id * 100, .spare = 3 * 10000};
        payload += h.bytes();
        for (Line l : linesOf(h, 3)) {
            l.lineTotal = id * 10000 + l.lineNum * 100;
            payload += l.bytes();
        }
    }
    makeZip(x(QStringLiteral("STSA121415300002.ZIP")), {{QStringLiteral("STSA0002.EXP"), payload}});
    EXPECT_FALSE(dispatch(QStringLiteral("HSALERCV"), QStringLiteral(" IMPORTPATH=") + xPath));

    const QString kept = QString::number(kSales - 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESHEAD0002"), QStringList{kept});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESHUBHEAD"), QStringList{kept});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESITEM0002"), QStringList{QString::number(3 * (kSales - 1))});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALEHUBITEM"), QStringList{QString::number(3 * (kSales - 1))});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESHEAD0002 WHERE SALEID = " + QString::number(kTwin)), QStringList{"0"});
    // The numbers in the file's order, the refused sale's not given away.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESHUBHEAD WHERE HubUID = CASE WHEN SALEID < " + QString::number(kTwin) +
                   " THEN SALEID ELSE SALEID - 1 END"),
              QStringList{kept});
    // Each pair's rows carry the same values: the head's total, each line's total.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESHEAD0002 s JOIN SALESHUBHEAD h ON h.Store = 2 AND h.SALEID = s.SALEID "
                   "WHERE s.Invoice = h.Invoice AND " + cents("s.TotalSale") + " = " + cents("h.TotalSale") + " AND " +
                   cents("s.TotalSale") + " = s.SALEID"),
              QStringList{kept});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESITEM0002 s JOIN SALESHUBHEAD h ON h.Store = 2 AND h.SALEID = s.SaleID "
                   "JOIN SALEHUBITEM i ON i.HubUID = h.HubUID AND i.LineNum = s.LineNum AND i.SaleID = s.SaleID "
                   "WHERE " + cents("s.LineTotal") + " = " + cents("i.LineTotal") + " AND " + cents("s.LineTotal") +
                   " = s.SaleID * 100 + s.LineNum"),
              QStringList{QString::number(3 * (kSales - 1))});

    EXPECT_EQ(files(xPath), QStringList{"STSA0002.ERROR"});
    EXPECT_TRUE(shown(QStringLiteral("No Store #0002 Invoices Imported (1 record failed)")));
    const QStringList& lines = display.allActivity;
    const qsizetype refused = lines.indexOf(QStringLiteral("Export File Error: Inv.Q100    Not Imported"));
    ASSERT_GE(refused, 0) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("Store - 0002 Q100   ")), 2);
    EXPECT_LT(lines.indexOf(QStringLiteral("Store - 0002 Q99    ")), refused);
    EXPECT_GT(lines.indexOf(QStringLiteral("Store - 0002 Q102   ")), refused);
}

ZOL_ON_EVERY_ENGINE(SalesDeepRefusal);

}  // namespace
