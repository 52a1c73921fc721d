// The hub's sales import over a package longer than a page of sales: a sale refused in a
// later page is rolled back alone and the numbers run on over the pages without a gap, and
// a sale that comes again in a later page (another total, another line) is written over in
// place under the number its first block was given.
#include "salesFixture.h"

#include "storeupload/pellHub_Rcv_Sales.h"

using namespace salesTest;

namespace {

// More sales than a page of either engine holds.
constexpr qint32 kSpanSales = 1300;

class SalesPageSpan : public SalesTest {
protected:
    SalesPageSpan() : SalesTest(true) {}

    // Sales 1..kSpanSales of three lines each (sale `twin` under the invoice of the sale
    // before it), then the blocks `tail`.
    void package(qint32 twin, const QByteArray& tail = {}) {
        QByteArray payload;
        for (qint32 id = 1; id <= kSpanSales; ++id) {
            const Head h{.saleId = id, .invoice = "P" + QByteArray::number(id == twin ? id - 1 : id), .total = id * 100,
                         .spare = 3 * 10000};
            payload += spanBlock(h, 3);
        }
        makeZip(x(QStringLiteral("STSA121415300002.ZIP")), {{QStringLiteral("STSA0002.EXP"), payload + tail}});
    }
    // A head with its `n` lines, each line's total made of the sale and line numbers.
    static QByteArray spanBlock(Head h, int n) {
        h.spare = qint64(n) * 10000;
        QByteArray b = h.bytes();
        for (Line l : linesOf(h, n)) {
            l.lineTotal = h.saleId * 10000 + l.lineNum * 100;
            b += l.bytes();
        }
        return b;
    }
    bool import() { return dispatch(QStringLiteral("HSALERCV"), QStringLiteral(" IMPORTPATH=") + xPath); }
    QString count(const QString& sql) { return rows(QStringLiteral("SELECT COUNT(*) FROM ") + sql).value(0); }
};

TEST_P(SalesPageSpan, ASaleRefusedInALaterPageIsRolledBackAloneAndTheNumbersRunOn) {
    constexpr qint32 kTwin = 1150;
    package(kTwin);
    EXPECT_FALSE(import());

    const QString kept = QString::number(kSpanSales - 1), keptLines = QString::number(3 * (kSpanSales - 1));
    EXPECT_EQ(count("SALESHEAD0002"), kept);
    EXPECT_EQ(count("SALESHUBHEAD"), kept);
    EXPECT_EQ(count("SALESITEM0002"), keptLines);
    EXPECT_EQ(count("SALEHUBITEM"), keptLines);
    EXPECT_EQ(count("SALESHUBHEAD WHERE SALEID = " + QString::number(kTwin)), "0");
    EXPECT_EQ(count("SALESHUBHEAD WHERE HubUID = CASE WHEN SALEID < " + QString::number(kTwin) + " THEN SALEID ELSE SALEID - 1 END"),
              kept);
    EXPECT_EQ(count("SALESITEM0002 s JOIN SALESHUBHEAD h ON h.Store = 2 AND h.SALEID = s.SaleID JOIN SALEHUBITEM i "
                    "ON i.HubUID = h.HubUID AND i.LineNum = s.LineNum AND i.SaleID = s.SaleID WHERE " +
                    cents("s.LineTotal") + " = " + cents("i.LineTotal") + " AND " + cents("s.LineTotal") +
                    " = s.SaleID * 100 + s.LineNum"),
              keptLines);

    EXPECT_EQ(files(xPath), QStringList{"STSA0002.ERROR"});
    EXPECT_TRUE(shown(QStringLiteral("No Store #0002 Invoices Imported (1 record failed)")));
    const QStringList& lines = display.allActivity;
    const qsizetype refused = lines.indexOf(QStringLiteral("Export File Error: Inv.P1149   Not Imported"));
    ASSERT_GE(refused, 0) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_LT(lines.indexOf(QStringLiteral("Store - 0002 P1148  ")), refused);
    EXPECT_GT(lines.indexOf(QStringLiteral("Store - 0002 P1151  ")), refused);
    // Every sale shown once in its turn, the refused one's invoice for both its blocks.
    EXPECT_EQ(lines.count(QStringLiteral("Store - 0002 P1149  ")), 2);
    EXPECT_EQ(lines.count(QStringLiteral("Store - 0002 P1     ")), 1);
    EXPECT_EQ(lines.count(QStringLiteral("Store - 0002 P1300  ")), 1);
}

TEST_P(SalesPageSpan, ASaleOfAnEarlierPageThatComesAgainIsWrittenOverUnderItsNumber) {
    // Sale 7 again after the last one, with a fourth line and another total.
    const Head again{.saleId = 7, .invoice = "P7", .total = 777 * 100};
    package(0, spanBlock(again, 4));
    EXPECT_TRUE(import());

    EXPECT_EQ(count("SALESHUBHEAD"), QString::number(kSpanSales));
    EXPECT_EQ(rows("SELECT MAX(HubUID) FROM SALESHUBHEAD"), QStringList{QString::number(kSpanSales)});
    EXPECT_EQ(rows("SELECT HubUID, " + cents("TotalSale") + " FROM SALESHUBHEAD WHERE SALEID = 7"), QStringList{"7|777"});
    EXPECT_EQ(rows("SELECT " + cents("TotalSale") + " FROM SALESHEAD0002 WHERE SALEID = 7"), QStringList{"777"});
    EXPECT_EQ(rows("SELECT LineNum FROM SALEHUBITEM WHERE HubUID = 7 ORDER BY LineNum"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(rows("SELECT LineNum FROM SALESITEM0002 WHERE SaleID = 7 ORDER BY LineNum"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(count("SALEHUBITEM"), QString::number(3 * kSpanSales + 1));
    EXPECT_EQ(count("SALESHUBHEAD WHERE HubUID = SALEID"), QString::number(kSpanSales));
    EXPECT_EQ(files(xPath), QStringList{});
}

ZOL_ON_EVERY_ENGINE(SalesPageSpan);

}  // namespace
