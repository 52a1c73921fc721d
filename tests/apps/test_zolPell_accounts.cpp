// Customer accounts over nights of the exchange road, zolPell run as the program at the hub
// (store 1) and store 12: the store sells on account, the hub posts the sales to the
// customers' accounts and sends the history back. Whatever the order in which a sale, its
// customer and its corrections arrive, the hub's balance follows the sales' last values and
// the store's account history is the hub's.
#include "zolTwoSitesFixture.h"

#include <gtest/gtest.h>

namespace {

class zolPellAccounts : public zolTwoSites, public testing::WithParamInterface<QString> {
protected:
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        makeHubAndStore(GetParam() == QLatin1String("PSQL"));
        if (HasFailure()) return;
        list(hub, "HUB.TSK",
             {"HNAMESND TOSTORE=12", "HCOSSND TOSTORE=12", "PELLHSVR TOSTORE=12 IMPORTPATH=" + store.data});
        list(store, "STORE.TSK",
             {"SALLRCV STORE=12 HUBSALES=Y ORGSTORE=Y", "SNAMESND FROMSTORE=12", "SSALESND FROMSTORE=12",
              "PELLSSVR FROMSTORE=12 IMPORTPATH=" + hub.data});
        list(hub, "RECEIVE.TSK", {"HALLRCV"});
        // The first night makes the sites' tables of the exchange.
        night();
    }

    // One night; `upTo` 2 ends it once the store has taken in what the hub sent.
    void night(int upTo = 3) {
        const std::pair<Site*, const char*> steps[] = {{&hub, "HUB.TSK"}, {&store, "STORE.TSK"}, {&hub, "RECEIVE.TSK"}};
        for (int i = 0; i < upTo; ++i) {
            const auto& [site, taskList] = steps[i];
            QFile::remove(site->data + "/PELLLOG.ZOL");
            run(*site, taskList);
            const QString log = QString::fromLatin1(zolTest::readAll(site->data + "/PELLLOG.ZOL"));
            logs[site] = log;
            ASSERT_FALSE(log.contains("Save Failed")) << taskList << ":\n" << log.toStdString();
            EXPECT_TRUE(QDir(site->data).entryList({"*.ERROR"}, QDir::Files).isEmpty())
                << taskList << ": " << QDir(site->data).entryList({"*.ERROR"}, QDir::Files).join(' ').toStdString() << "\n"
                << log.toStdString();
        }
    }

    void customer(const Site& s, const QString& code, int id) {
        exec(s, QString("INSERT INTO Names (NameID, ARCode, ADDRESS, BALANCE, ConsolidatedBalance, TOTALSALES, STORENUM, POLL) "
                        "VALUES (%1, '%2', '1 Road', 0, 0, 0, %3, 'Y')")
                    .arg(id)
                    .arg(code)
                    .arg(&s == &hub ? 1 : 12));
    }

    // A sale of store 12 on `code`'s account (tender 1 of type 0), with one line of its total.
    void sale(int id, const QString& invoice, const QString& code, double total) {
        const auto [numeric, text] = idleSaleHeadColumns();
        const QString amount = QString::number(total, 'f', 2);
        exec(store, "INSERT INTO SALESHEAD12 (SALEID, SaleDate, time, Scode, Invoice, Store, Station, ARCode, TotalSale, "
                    "Discount, Poll, Status, SubTotal, Taxes, Tenders, TendType1, TendAmount1, TendRef1, TendAuth1, Taxed, "
                    "Spare, Reference, Description, Spare2, HubUID, " +
                        numeric.join(", ") + ", " + text.join(", ") + QString(") VALUES (%1, '20261214', 930, 'CLERK', '%2', 12, 1, '%3', ")
                                                                             .arg(id)
                                                                             .arg(invoice, code) +
                        amount + ", 0, 'Y', ' ', " + amount + ", 0, 1, 0, " + amount + ", '', '', 'Y', 0, '', '', '', 0, " +
                        QStringList(numeric.size(), "0").join(", ") + ", " + QStringList(text.size(), "''").join(", ") + ")");
        exec(store, QString("INSERT INTO SALESITEM12 (SaleID, StoreNum, Invoice, LineNum, SCode, InvUID, Ordered, Shipped, "
                            "Cost, ListPrice, ItemPrice, LineTotal, DiscountPC, DiscountAmt, KitPrice, ListCost, TaxRate, "
                            "Linetax, Poll, SaleDate, Spare1, SL, HubUID) VALUES (%1, 12, '%2', 1, 'CLERK', 20, 1, 1, 1, "
                            "%3, %3, %3, 0, 0, 0, 1, 0, 0, 'Y', '20261214', 0, '00000020', 0)")
                        .arg(id)
                        .arg(invoice, amount));
    }
    // The sale changed at the store: another customer or total, flagged to be sent again.
    void changeSale(int id, const QString& code, double total) {
        const QString amount = QString::number(total, 'f', 2);
        exec(store, QString("UPDATE SALESHEAD12 SET ARCode = '%1', TotalSale = %2, SubTotal = %2, TendAmount1 = %2, Poll = 'Y' "
                            "WHERE SALEID = %3")
                        .arg(code, amount)
                        .arg(id));
        exec(store, QString("UPDATE SALESITEM12 SET ListPrice = %1, ItemPrice = %1, LineTotal = %1, Poll = 'Y' WHERE SaleID = %2")
                        .arg(amount)
                        .arg(id));
    }

    QStringList history(const Site& s) {
        return read(s, "SELECT ARCode, Invoice, Amount FROM ConsolidatedSales ORDER BY ARCode, Invoice, Amount");
    }
    QString balance(const Site& s, const QString& code) {
        return read(s, "SELECT BALANCE FROM Names WHERE ARCode = '" + code + "'").value(0, "(none)");
    }

    std::map<const Site*, QString> logs;
};

// A sale on the account of a customer the hub does not keep yet is stored, said and kept
// waiting, not refused: the night after the customer reaches the hub it is posted, and a later
// sale of the customer adds to it.
TEST_P(zolPellAccounts, ASaleWhoseCustomerArrivesANightLaterIsPosted) {
    ASSERT_FALSE(HasFailure());
    sale(1, "I500", "LATE", 10);
    night();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(logs[&hub].contains("customer [LATE] not found")) << logs[&hub].toStdString();
    EXPECT_EQ(read(hub, "SELECT Invoice, TotalSale FROM SALESHUBHEAD WHERE Store = 12"), QStringList{"I500|10"});

    // The customer is keyed in at the store the next day.
    customer(store, "LATE", 7);
    night();
    ASSERT_FALSE(HasFatalFailure());
    sale(2, "I501", "LATE", 5);
    night();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(balance(hub, "LATE"), "15");
    EXPECT_EQ(history(hub), (QStringList{"LATE|I500|10", "LATE|I501|5"}));
    // Posted once: a night with nothing new moves nothing.
    night();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(balance(hub, "LATE"), "15");
    EXPECT_EQ(balance(store, "LATE"), "15");
    EXPECT_EQ(history(store), history(hub));
}

// A sale moved to another customer and one whose total changed: the hub corrects its history
// rows in place, and the store's rows follow them, one row per customer, day, store and invoice.
TEST_P(zolPellAccounts, ACorrectedPostingReachesTheStoreWhole) {
    ASSERT_FALSE(HasFailure());
    customer(hub, "C001", 3);
    customer(hub, "C002", 4);
    night();
    ASSERT_FALSE(HasFatalFailure());
    sale(1, "I700", "C001", 25);
    sale(2, "I701", "C001", 10);
    night();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(history(hub), (QStringList{"C001|I700|25", "C001|I701|10"}));
    changeSale(1, "C002", 25);
    changeSale(2, "C001", 30);
    night();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(history(hub), (QStringList{"C001|I700|0", "C001|I701|30", "C002|I700|25"}));
    EXPECT_EQ(balance(hub, "C001"), "30");
    // The store takes in what the hub sent of that night.
    night(2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(history(store), history(hub));
    EXPECT_EQ(balance(store, "C001"), "30");
    EXPECT_EQ(balance(store, "C002"), "25");
}

// How a sale that went to the hub came to be voided at the store.
struct zolPellVoid {
    int sale;
    const char* invoice;
    double total;
    double correctedTo;  // 0: never corrected; else corrected to this total, its lines flagged again
    bool sentCorrected;  // the correction went to the hub before the void
};
const zolPellVoid kVoidsAfterSending[] = {
    {1, "I800", 25, 0, false},  // voided as it went, its lines left as sent
    {4, "I803", 5, 6, false},   // corrected (line 1 flagged again too), voided before the next send
    {5, "I804", 3, 4, true},    // corrected, sent again, then voided with its lines flagged again
};

// A sale voided at the store after it went to the hub, whatever became of its lines in
// between: the void travels, the hub takes its posting back (the history row at 0, the
// balance and total with it), and the store's history follows. A sale voided before it was
// ever sent stays at the store.
TEST_P(zolPellAccounts, ASaleVoidedAfterItWasSentIsTakenBackAtTheHub) {
    ASSERT_FALSE(HasFailure());
    customer(hub, "C001", 3);
    night();
    ASSERT_FALSE(HasFatalFailure());
    sale(2, "I801", "C001", 10);
    for (const zolPellVoid& v : kVoidsAfterSending) sale(v.sale, v.invoice, "C001", v.total);
    night();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(balance(hub, "C001"), "43");

    // The corrections that go first, then the voids of the next send.
    for (const zolPellVoid& v : kVoidsAfterSending)
        if (v.correctedTo != 0 && v.sentCorrected) changeSale(v.sale, "C001", v.correctedTo);
    night();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(balance(hub, "C001"), "44");
    for (const zolPellVoid& v : kVoidsAfterSending) {
        if (v.correctedTo != 0 && !v.sentCorrected) changeSale(v.sale, "C001", v.correctedTo);
        // The till flags the lines of a sale it voids after a correction went out.
        if (v.sentCorrected) exec(store, QString("UPDATE SALESITEM12 SET Poll = 'Y' WHERE SaleID = %1").arg(v.sale));
        exec(store, QString("UPDATE SALESHEAD12 SET Status = 'V', Poll = 'Y' WHERE SALEID = %1").arg(v.sale));
    }
    sale(3, "I802", "C001", 7);
    exec(store, "UPDATE SALESHEAD12 SET Status = 'V' WHERE SALEID = 3");
    night();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(read(hub, "SELECT Invoice, Status FROM SALESHUBHEAD ORDER BY Invoice"),
              (QStringList{"I800|V", "I801|", "I803|V", "I804|V"}));
    // The corrected lines came with the void.
    EXPECT_EQ(read(hub, "SELECT SaleID, LineTotal FROM SALESITEM0012 ORDER BY SaleID"),
              (QStringList{"1|25", "2|10", "4|6", "5|4"}));
    EXPECT_EQ(history(hub), (QStringList{"C001|I800|0", "C001|I801|10", "C001|I803|0", "C001|I804|0"}));
    EXPECT_EQ(balance(hub, "C001"), "10");
    EXPECT_EQ(read(hub, "SELECT TOTALSALES FROM Names WHERE ARCode = 'C001'"), QStringList{"10"});
    EXPECT_EQ(read(store, "SELECT COUNT(*) FROM SALESHEAD12 WHERE Poll = 'Y'"), QStringList{"0"});
    night(2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(history(store), history(hub));
    EXPECT_EQ(balance(store, "C001"), "10");
}

INSTANTIATE_TEST_SUITE_P(Engines, zolPellAccounts, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         [](const auto& info) { return info.param.toStdString(); });

}  // namespace
