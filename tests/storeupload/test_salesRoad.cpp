// A day's sales end to end, zolPell run as a program at two sites: store 12 sends its sales
// and copies the zip into the hub's folder (SSALESND, PELLSSVR); the hub imports what
// arrived (HALLRCV): the store's tables at the hub equal the store's, the consolidated
// tables hold them after the hub's own sales, an account sale moves its customer's
// balance, and a second day adds only the new sales. Needs the zolPell program built.
#include "zolTwoSitesFixture.h"

#include <gtest/gtest.h>

namespace {

class SalesRoad : public zolTwoSites {
protected:
    void runOk(const Site& s, const QString& list) {
        ASSERT_EQ(run(s, list), 0) << output.toStdString() << zolTest::readAll(s.data + "/PELLLOG.ZOL").toStdString();
    }
    // A sale of `table`'s store with `lines` lines of 10.00 each; the account sales of
    // customer C001 are paid on account.
    void sale(const Site& s, int store, int id, int lines, bool onAccount) {
        const QString n = QString::number(id);
        const QString total = QString::number(lines * 10);
        // The tax lines and the tenders 2 to 5 the tills leave empty.
        QStringList empty;
        for (int i = 1; i <= 7; ++i)
            empty << QString(i == 5 ? "Taxrate%1" : "TaxRate%1").arg(i) << QString(i == 3 ? "Taxamount%1" : "TaxAmount%1").arg(i)
                  << QString("TaxTax%1").arg(i);
        for (int i = 2; i <= 5; ++i) empty << QString("TendType%1").arg(i) << QString("TendAmount%1").arg(i);
        QStringList texts;
        for (int i = 2; i <= 5; ++i) texts << QString("TendRef%1").arg(i) << QString("TendAuth%1").arg(i);
        for (int i = 1; i <= 7; ++i) texts << QString("TaxCode%1").arg(i);
        exec(s, QString("INSERT INTO SALESHEAD%1 (SALEID, SaleDate, time, Scode, Invoice, Store, Station, ARCode, TotalSale, "
                        "Discount, Poll, Status, SubTotal, Taxes, Tenders, TendType1, TendAmount1, TendRef1, TendAuth1, "
                        "Taxed, Spare, Reference, Description, Spare2, HubUID, %6, %7) VALUES (%2, '20261214', 930, 'CLERK', "
                        "'I%2', %1, 1, '%3', %4, 0, 'Y', ' ', %4, 0, 1, %5, %4, '', '', 'Y', 0, '', '', '', 0, %8, %9)")
                    .arg(store)
                    .arg(n, onAccount ? "C001" : "", total, onAccount ? "0" : "1", empty.join(", "), texts.join(", "),
                         QStringList(empty.size(), "0").join(", "), QStringList(texts.size(), "''").join(", ")));
        for (int l = 1; l <= lines; ++l)
            exec(s, QString("INSERT INTO SALESITEM%1 (SaleID, StoreNum, Invoice, LineNum, SCode, InvUID, Ordered, Shipped, "
                            "Cost, ListPrice, ItemPrice, LineTotal, DiscountPC, DiscountAmt, KitPrice, ListCost, TaxRate, "
                            "Linetax, Poll, SaleDate, Spare1, SL, HubUID) VALUES (%2, %1, 'I%2', %3, 'CLERK', 20, 1, 1, 5, "
                            "10, 10, 10, 0, 0, 0, 5, 0, 0, 'Y', '20261214', 0, '00000020', 0)")
                        .arg(store)
                        .arg(id)
                        .arg(l));
    }
    // The hub (store 1) and store 12, each with its sales tables.
    void sites(bool storeOnPg, bool hubOnPg) {
        makeSite(hub, "hub", hubOnPg);
        makeSite(store, "store", storeOnPg);
        ASSERT_FALSE(HasFailure());
        seed(hub, 1, "H");
        seed(store, 12, "N");
        // The tills make their own sales tables; here a first upload at each site does.
        list(store, "FIRST.TSK", {"SSALESND FROMSTORE=12"});
        runOk(store, "FIRST.TSK");
        list(hub, "FIRST.TSK", {"SSALESND FROMSTORE=1 EXPORTPATH=" + tmp.file("hub-own")});
        QDir().mkpath(tmp.file("hub-own"));
        runOk(hub, "FIRST.TSK");
    }
    void roundTrip(bool storeOnPg, bool hubOnPg) {
        sites(storeOnPg, hubOnPg);
        ASSERT_FALSE(HasFailure());
        exec(hub, "INSERT INTO Names (NameID, ARCode, LASTNAME, ConsolidatedBalance, BALANCE, TOTALSALES, POLL) VALUES "
                  "(1, 'C001', 'Doe', 5, 5, 0, 'N')");

        sale(hub, 1, 500, 1, false);
        sale(hub, 1, 501, 2, false);
        sale(store, 12, 70, 2, false);
        sale(store, 12, 71, 3, true);
        list(store, "STORE.TSK", {"SSALESND FROMSTORE=12", "PELLSSVR FROMSTORE=12 IMPORTPATH=" + hub.data});
        list(hub, "HUB.TSK", {"HALLRCV"});
        runOk(store, "STORE.TSK");
        runOk(hub, "HUB.TSK");
    }
    // Store 12's sale `id` as a till changed it, to be sent again: its total `total`
    // (text of a number), on customer `customer`'s account (tender type 0) or in cash (1).
    void change(int id, const QString& total, bool onAccount, const QString& customer = "C001") {
        exec(store, QString("UPDATE SALESHEAD12 SET ARCode = '%1', TotalSale = %2, SubTotal = %2, TendType1 = %3, "
                            "TendAmount1 = %2, Poll = 'Y' WHERE SALEID = %4")
                        .arg(customer, total, onAccount ? "0" : "1")
                        .arg(id));
    }
    // The hub's account history and its customers' balances and totals, in cents.
    QStringList postings() {
        return read(hub, "SELECT ARCode, Invoice, CAST(ROUND(Amount * 100) AS INTEGER) FROM ConsolidatedSales "
                         "ORDER BY ARCode, Invoice");
    }
    QStringList accounts() {
        return read(hub, "SELECT ARCode, CAST(ROUND(ConsolidatedBalance * 100) AS INTEGER), CAST(ROUND(BALANCE * 100) AS "
                         "INTEGER), CAST(ROUND(TOTALSALES * 100) AS INTEGER) FROM Names ORDER BY ARCode");
    }
    // Two packages of one store in one hub run, then a third in another: the history and
    // the balance follow each sale's last values.
    void accountFollowsLastValues(bool pg) {
        sites(pg, pg);
        ASSERT_FALSE(HasFailure());
        exec(hub, "INSERT INTO Names (NameID, ARCode, LASTNAME, ConsolidatedBalance, BALANCE, TOTALSALES, POLL) VALUES "
                  "(1, 'C001', 'Doe', 40, 40, 0, 'N'), (2, 'C002', 'Roe', 0, 0, 0, 'N')");
        sale(store, 12, 700, 1, false);
        change(700, "65.50", false);
        sale(store, 12, 701, 1, true);
        change(701, "50.70", true);
        list(store, "UP.TSK", {"SSALESND FROMSTORE=12"});
        runOk(store, "UP.TSK");
        change(700, "29.29", true);
        change(701, "71.74", true);
        list(store, "SEND.TSK", {"SSALESND FROMSTORE=12", "PELLSSVR FROMSTORE=12 IMPORTPATH=" + hub.data});
        runOk(store, "SEND.TSK");
        ASSERT_EQ(QDir(hub.data).entryList({"STSA*.ZIP"}).size(), 2) << QDir(hub.data).entryList().join(' ').toStdString();
        list(hub, "HUB.TSK", {"HSALERCV"});
        runOk(hub, "HUB.TSK");
        EXPECT_EQ(read(hub, "SELECT SALEID, ARCode, CAST(ROUND(TotalSale * 100) AS INTEGER), TendType1 FROM SALESHUBHEAD "
                            "WHERE Store = 12 ORDER BY SALEID"),
                  (QStringList{"700|C001|2929|0", "701|C001|7174|0"}));
        EXPECT_EQ(postings(), (QStringList{"C001|I700|2929", "C001|I701|7174"}));
        // 40.00 + 29.29 + 71.74; each sale's one line of 10.00 counted once.
        EXPECT_EQ(accounts(), (QStringList{"C001|14103|14103|2000", "C002|0|0|0"}));

        // Another night: 701 was paid in cash after all, 700 was C002's. The rows the sales
        // made go to 0 for the stores, C002 gets its own.
        change(700, "29.29", true, "C002");
        change(701, "71.74", false);
        runOk(store, "SEND.TSK");
        runOk(hub, "HUB.TSK");
        EXPECT_EQ(postings(), (QStringList{"C001|I700|0", "C001|I701|0", "C002|I700|2929"}));
        EXPECT_EQ(accounts(), (QStringList{"C001|4000|4000|0", "C002|2929|2929|1000"}));
        EXPECT_EQ(read(hub, "SELECT DISTINCT Poll FROM ConsolidatedSales"), QStringList{"Y"});

        // Sent again unchanged: nothing moves.
        exec(store, "UPDATE SALESHEAD12 SET Poll = 'Y'");
        exec(hub, "UPDATE ConsolidatedSales SET Poll = ' '");
        runOk(store, "SEND.TSK");
        runOk(hub, "HUB.TSK");
        EXPECT_EQ(postings(), (QStringList{"C001|I700|0", "C001|I701|0", "C002|I700|2929"}));
        EXPECT_EQ(accounts(), (QStringList{"C001|4000|4000|0", "C002|2929|2929|1000"}));
        EXPECT_EQ(read(hub, "SELECT DISTINCT Poll FROM ConsolidatedSales"), QStringList{""});
    }
    // A sale on the account of a customer code with a quote, and one on a customer the hub
    // does not keep.
    void customerCodes(bool pg) {
        sites(pg, pg);
        ASSERT_FALSE(HasFailure());
        exec(hub, "INSERT INTO Names (NameID, ARCode, LASTNAME, ConsolidatedBalance, BALANCE, TOTALSALES, POLL) VALUES "
                  "(1, 'H211''Q', 'Quote', 0, 0, 0, 'N')");
        sale(store, 12, 122, 1, true);
        change(122, "12.34", true, "H211''Q");
        sale(store, 12, 123, 1, true);
        change(123, "5.00", true, "NOBODY");
        list(store, "SEND.TSK", {"SSALESND FROMSTORE=12", "PELLSSVR FROMSTORE=12 IMPORTPATH=" + hub.data});
        runOk(store, "SEND.TSK");
        list(hub, "HUB.TSK", {"HSALERCV"});
        EXPECT_EQ(run(hub, "HUB.TSK"), 0) << "an account sale waiting for its customer fails nothing";
        for (const char* t : {"SALESHUBHEAD", "SALESHEAD0012"})
            EXPECT_EQ(read(hub, QString("SELECT SALEID, ARCode FROM %1 WHERE SALEID > 100 ORDER BY SALEID").arg(t)),
                      (QStringList{"122|H211'Q", "123|NOBODY"}))
                << t;
        EXPECT_EQ(postings(), QStringList{"H211'Q|I122|1234"});
        EXPECT_EQ(accounts(), QStringList{"H211'Q|1234|1234|1000"});
        const QString log = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
        EXPECT_TRUE(log.contains("Inv.I123 (sale 123 of store 12): customer [NOBODY] not found - posted to the account "
                                 "once the customer is at the hub"))
            << log.toStdString();
        EXPECT_FALSE(log.contains("No Store #0012 Invoices Imported")) << log.toStdString();
    }
    // A sale waiting for its customer, the customer then keyed in at the hub itself: the
    // hub's next receive posts it though no store package arrives, and every receive before
    // that says again that it waits.
    void customerKeyedAtTheHub(bool pg) {
        sites(pg, pg);
        ASSERT_FALSE(HasFailure());
        sale(store, 12, 124, 2, true);
        change(124, "20.00", true, "LATE1");
        list(store, "SEND.TSK", {"SSALESND FROMSTORE=12", "PELLSSVR FROMSTORE=12 IMPORTPATH=" + hub.data});
        runOk(store, "SEND.TSK");
        list(hub, "HUB.TSK", {"HALLRCV"});
        const QString waits = "Inv.I124 (sale 124 of store 12): customer [LATE1] not found";
        for (int night = 1; night <= 2; ++night) {
            QFile::remove(hub.data + "/PELLLOG.ZOL");
            runOk(hub, "HUB.TSK");
            const QString log = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
            EXPECT_TRUE(log.contains(waits)) << "night " << night << ":\n" << log.toStdString();
            EXPECT_TRUE(postings().isEmpty()) << postings().join(' ').toStdString();
        }
        exec(hub, "INSERT INTO Names (NameID, ARCode, LASTNAME, ConsolidatedBalance, BALANCE, TOTALSALES, POLL) VALUES "
                  "(7, 'LATE1', 'Late', 0, 0, 0, 'N')");
        QFile::remove(hub.data + "/PELLLOG.ZOL");
        runOk(hub, "HUB.TSK");
        EXPECT_EQ(postings(), QStringList{"LATE1|I124|2000"});
        EXPECT_EQ(accounts(), QStringList{"LATE1|2000|2000|2000"});
        const QString log = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
        EXPECT_FALSE(log.contains(waits)) << log.toStdString();
        // Posted once: a further night moves nothing.
        runOk(hub, "HUB.TSK");
        EXPECT_EQ(accounts(), QStringList{"LATE1|2000|2000|2000"});
    }
    void check(int sales) {
        const char* head = "SELECT SALEID, Invoice, Store, ARCode, TotalSale, Status, TendType1 FROM %1 ORDER BY SALEID";
        const char* line = "SELECT SaleID, LineNum, StoreNum, InvUID, LineTotal FROM %1 ORDER BY SaleID, LineNum";
        EXPECT_EQ(read(hub, QString(head).arg("SALESHEAD0012")), read(store, QString(head).arg("SALESHEAD12")));
        EXPECT_EQ(read(hub, QString(line).arg("SALESITEM0012")), read(store, QString(line).arg("SALESITEM12")));
        EXPECT_EQ(read(hub, "SELECT COUNT(*) FROM SALESHEAD0012"), QStringList{QString::number(sales)});
        EXPECT_EQ(read(store, "SELECT DISTINCT Poll FROM SALESHEAD12"), QStringList{""});
        EXPECT_EQ(read(store, "SELECT DISTINCT Poll FROM SALESITEM12"), QStringList{""});
        EXPECT_TRUE(exchangeFiles(store.data).isEmpty()) << exchangeFiles(store.data).join(' ').toStdString();
        EXPECT_TRUE(exchangeFiles(hub.data).isEmpty()) << exchangeFiles(hub.data).join(' ').toStdString();
    }
};

TEST_F(SalesRoad, TheHubHoldsTheStoresSalesAfterItsOwnAndPostsTheAccountSale) {
    roundTrip(false, false);
    ASSERT_FALSE(HasFailure());
    check(2);
    // The hub's own sales first, then the store's, in the order the hub saw them.
    EXPECT_EQ(read(hub, "SELECT HubUID, Store, SALEID FROM SALESHUBHEAD ORDER BY HubUID"),
              (QStringList{"1|1|500", "2|1|501", "3|12|70", "4|12|71"}));
    EXPECT_EQ(read(hub, "SELECT HubUID, LineNum FROM SALEHUBITEM ORDER BY HubUID, LineNum"),
              (QStringList{"1|1", "2|1", "2|2", "3|1", "3|2", "4|1", "4|2", "4|3"}));
    EXPECT_EQ(read(hub, "SELECT Store, Invoice, CAST(ROUND(Amount * 100) AS INTEGER), ARCode FROM ConsolidatedSales"),
              QStringList{"12|I71|3000|C001"});
    EXPECT_EQ(read(hub, "SELECT CAST(ROUND(ConsolidatedBalance * 100) AS INTEGER), CAST(ROUND(TOTALSALES * 100) AS INTEGER), "
                        "POLL FROM Names"),
              QStringList{"3500|3000|Y"});
    const QString hubLog = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
    EXPECT_TRUE(hubLog.contains("Store #0012 Invoices Imported")) << hubLog.toStdString();

    // A second day: only the new sale travels; nothing is posted twice.
    sale(store, 12, 72, 1, true);
    runOk(store, "STORE.TSK");
    runOk(hub, "HUB.TSK");
    check(3);
    EXPECT_EQ(read(hub, "SELECT HubUID, Store, SALEID FROM SALESHUBHEAD WHERE HubUID > 4"), QStringList{"5|12|72"});
    EXPECT_EQ(read(hub, "SELECT COUNT(*) FROM ConsolidatedSales"), QStringList{"2"});
    EXPECT_EQ(read(hub, "SELECT CAST(ROUND(ConsolidatedBalance * 100) AS INTEGER) FROM Names"), QStringList{"4500"});
}

TEST_F(SalesRoad, BothSitesOnPostgreSql) {
    ZOL_REQUIRE_PG();
    roundTrip(true, true);
    ASSERT_FALSE(HasFailure());
    check(2);
    EXPECT_EQ(read(hub, "SELECT HubUID, Store, SALEID FROM SALESHUBHEAD ORDER BY HubUID"),
              (QStringList{"1|1|500", "2|1|501", "3|12|70", "4|12|71"}));
}

TEST_F(SalesRoad, AnAccountFollowsTheSalesLastValuesWhateverThePackagesAndRuns) { accountFollowsLastValues(false); }

TEST_F(SalesRoad, AnAccountFollowsTheSalesLastValuesOnPostgreSql) {
    ZOL_REQUIRE_PG();
    accountFollowsLastValues(true);
}

TEST_F(SalesRoad, ASaleFindsItsCustomerByTheCodeAsTheCustomerHoldsItOrIsReported) { customerCodes(false); }

TEST_F(SalesRoad, ASaleFindsItsCustomerOrIsReportedOnPostgreSql) {
    ZOL_REQUIRE_PG();
    customerCodes(true);
}

TEST_F(SalesRoad, AWaitingSaleIsPostedByTheHubsNextReceiveOnceItsCustomerIsKeyedInThere) { customerKeyedAtTheHub(false); }

TEST_F(SalesRoad, AWaitingSaleIsPostedByTheHubsNextReceiveOnPostgreSql) {
    ZOL_REQUIRE_PG();
    customerKeyedAtTheHub(true);
}

}  // namespace
