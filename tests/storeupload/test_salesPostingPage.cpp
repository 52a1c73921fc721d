// The hub's sales import posting a page of sales to its customers at once: each customer
// moved by every posted sale of the page and written once, with what its row's own update
// writes (the columns the row held as NULL among them); a customer whose row holds its code
// in another case than a sale spells it is met as the keyed read meets it.
#include "salesFixture.h"

#include "storeupload/pellHub_Rcv_Sales.h"

using namespace salesTest;

namespace {

class SalesPostingPage : public SalesTest {
protected:
    SalesPostingPage() : SalesTest(true) {}

    // A customer's row as a plain statement leaves it: its code, number and sums only.
    void bareCustomer(const char* code, int id) {
        zolDBRK_Names::module().InitTable(R::tblNames, {dataPath});
        ASSERT_TRUE(M::OpenTable(R::tblNames));
        exec(QStringLiteral("INSERT INTO Names (NameID, ARCode, ConsolidatedBalance, BALANCE, TOTALSALES, POLL) "
                            "VALUES (%1, '%2', 0, 0, 0, 'N')")
                 .arg(id)
                 .arg(QLatin1String(code)));
    }
};

QByteArray pageBlock(Head h, qint32 item, qint64 lineTotal) {
    h.spare = 10000;
    const Line l{.saleId = h.saleId, .store = h.store, .invoice = h.invoice, .lineNum = 1, .invUid = item, .lineTotal = lineTotal};
    return h.bytes() + l.bytes();
}

Head accountSale(qint32 id, const char* invoice, const char* code, qint64 amount) {
    return Head{.saleId = id, .invoice = invoice, .arCode = code, .total = amount, .tenders = {{.type = 0, .amount = amount}}};
}

TEST_P(SalesPostingPage, EachCustomerOfAPageIsMovedByAllItsSalesAndItsNullColumnsWrittenAsItsOwnUpdateWrites) {
    bareCustomer("CN", 501);
    customer("CK", 10000);
    // CN's three sales and CK's one in one page, a sale of nobody's between them.
    const QByteArray payload = pageBlock(accountSale(1, "N1", "CN", 100000), 1, 100000) +
                               pageBlock(accountSale(2, "K2", "CK", 50000), 20, 50000) +
                               pageBlock(Head{.saleId = 3, .invoice = "X3", .total = 70000, .tenders = {{.type = 1, .amount = 70000}}}, 1,
                                         70000) +
                               pageBlock(accountSale(4, "N4", "CN", 30000), 44, 30000) +
                               pageBlock(accountSale(5, "N5", "CN", -20000), 5, -20000);
    makeZip(x(QStringLiteral("STSA121415300002.ZIP")), {{QStringLiteral("STSA0002.EXP"), payload}});
    EXPECT_TRUE(dispatch(QStringLiteral("HSALERCV"), QStringLiteral(" IMPORTPATH=") + xPath));

    // CN: 10.00 + 3.00 - 2.00 moved, 10.00 + 3.00 of merchandise (item 5 is none); CK: 1.00 + 5.00, 5.00.
    EXPECT_EQ(customers(), (QStringList{"CK|600|600|500|Y", "CN|1100|1100|1300|Y"}));
    EXPECT_EQ(history(), (QStringList{"2|K2|20261214|500||CK|Y|N", "2|N1|20261214|1000||CN|Y|N",
                                      "2|N4|20261214|300||CN|Y|N", "2|N5|20261214|-200|Returned Sale|CN|Y|N"}));
    // The whole-row update of a customer writes the numbers its row held as NULL as the
    // record holds them.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Names WHERE ARCode = 'CN' AND DISCOUNT = 0 AND CreditLimit = 0 AND "
                                  "LayawayBalance = 0 AND BalanceFwd = 0")),
              QStringList{"1"});
}

TEST_P(SalesPostingPage, ACustomerWhoseRowSpellsItsCodeInAnotherCaseIsPostedAndKeepsItsCode) {
    bareCustomer("cl", 601);
    customer("CM");
    const QByteArray payload = pageBlock(accountSale(1, "L1", "CL", 40000), 1, 40000) +
                               pageBlock(accountSale(2, "M2", "CM", 60000), 1, 60000) +
                               pageBlock(accountSale(3, "L3", "CL", 10000), 1, 10000);
    makeZip(x(QStringLiteral("STSA121415300002.ZIP")), {{QStringLiteral("STSA0002.EXP"), payload}});
    EXPECT_TRUE(dispatch(QStringLiteral("HSALERCV"), QStringLiteral(" IMPORTPATH=") + xPath));

    EXPECT_EQ(rows(QStringLiteral("SELECT ARCode, ") + cents("ConsolidatedBalance") + ", " + cents("TOTALSALES") +
                   QStringLiteral(" FROM Names ORDER BY NameID")),
              (QStringList{"CM|600|600", "cl|500|500"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ConsolidatedSales")), QStringList{"3"});
}

ZOL_ON_EVERY_ENGINE(SalesPostingPage);

}  // namespace
