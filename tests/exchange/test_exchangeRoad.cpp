// The exchange road end to end, zolPell run as a program at two sites: the hub (store 1)
// exports its departments for store 12 and copies the zip into the store's folder
// (HDEPTSND, PELLHSVR); the store imports what arrived (SALLRCV). Each site has its own
// data folder, database, settings and program folder. Needs the zolPell program built
// (ctest runs after the whole build).
#include "zolTwoSitesFixture.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class ExchangeRoad : public zolTwoSites {
protected:
    void setUpSites(bool storeOnPg) {
        makeSite(hub, "hub", false);
        makeSite(store, "store", storeOnPg);
        if (HasFailure()) return;
        seed(hub, 1, "H");
        seed(store, 12, "N");
        exec(hub, "INSERT INTO Departments (DeptCode, Department, TaxCode, Margin, Discount, Poll, VerifyAge, Spare1, "
                  "CheckAge, SaleComm, Spare2, Printer) VALUES "
                  "('100.000.000', 'Groceries', 'Y', 25.5, 'Y', 'Y', 'N', '', '', '', '', -1), "
                  "('200.000.000', 'Hardware', 'N', 40, 'N', 'Y', 'N', 'x', '', '2.5', 'spare two', 1), "
                  "('300.000.000', 'Beer & Wine', 'Y', 30, 'N', 'Y', 'Y', '', '21', '', '', 2)");
        list(hub, "HUB.TSK", {"HDEPTSND TOSTORE=12", "PELLHSVR TOSTORE=12 IMPORTPATH=" + store.data});
        list(store, "STORE.TSK", {"SALLRCV"});
    }

    void roundTrip() {
        ASSERT_EQ(run(hub, "HUB.TSK"), 0) << output.toStdString()
                                          << zolTest::readAll(hub.data + "/PELLLOG.ZOL").toStdString();
        ASSERT_EQ(run(store, "STORE.TSK"), 0) << output.toStdString()
                                              << zolTest::readAll(store.data + "/PELLLOG.ZOL").toStdString();
    }
};

TEST_F(ExchangeRoad, TheStoreHoldsTheHubsDepartmentsAndNoExchangeFileIsLeft) {
    setUpSites(false);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(departments(hub).size(), 4);  // the default department and three more
    EXPECT_NE(departments(store), departments(hub));
    roundTrip();
    EXPECT_EQ(departments(store).join('\n').toStdString(), departments(hub).join('\n').toStdString());
    EXPECT_TRUE(exchangeFiles(hub.data).isEmpty()) << exchangeFiles(hub.data).join(' ').toStdString();
    EXPECT_TRUE(exchangeFiles(store.data).isEmpty()) << exchangeFiles(store.data).join(' ').toStdString();
    const QString hubLog = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
    EXPECT_TRUE(hubLog.contains("PELLHSVR Copied HBDP")) << hubLog.toStdString();
    EXPECT_TRUE(hubLog.contains("PELLPOLL Tasks Completed")) << hubLog.toStdString();

    // A department changed at the hub reaches the store on the next run.
    exec(hub, "UPDATE Departments SET Department = 'Garden', Margin = 12.5 WHERE DeptCode = '200.000.000'");
    exec(hub, "INSERT INTO Departments (DeptCode, Department, TaxCode, Margin, Printer) VALUES ('400.000.000', 'Toys', 'Y', 10, -1)");
    roundTrip();
    const QStringList rows = departments(store);
    EXPECT_EQ(rows.join('\n').toStdString(), departments(hub).join('\n').toStdString());
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[2].toStdString(), "200.000.000|Garden|N|12.5|N|N|x||2.5|spare two|1");
    EXPECT_TRUE(exchangeFiles(hub.data).isEmpty());
    EXPECT_TRUE(exchangeFiles(store.data).isEmpty());
}

TEST_F(ExchangeRoad, AStoreOnPostgreSqlReceivesTheSameRows) {
    ZOL_REQUIRE_PG();
    setUpSites(true);
    ASSERT_FALSE(HasFailure());
    roundTrip();
    EXPECT_EQ(departments(store).join('\n').toStdString(), departments(hub).join('\n').toStdString());
    EXPECT_EQ(departments(store).size(), 4);
    EXPECT_TRUE(exchangeFiles(hub.data).isEmpty());
    EXPECT_TRUE(exchangeFiles(store.data).isEmpty());
}

TEST_F(ExchangeRoad, AStoreThatCannotBeReachedLeavesTheZipsAtTheHubAndFailsTheRun) {
    setUpSites(false);
    ASSERT_FALSE(HasFailure());
    list(hub, "HUB.TSK", {"HDEPTSND TOSTORE=12", "PELLHSVR TOSTORE=12 IMPORTPATH=" + tmp.file("offline/store")});
    EXPECT_EQ(run(hub, "HUB.TSK"), 1) << output.toStdString();
    const QStringList zips = QDir(hub.data).entryList({"HBDP*0012.ZIP"}, QDir::Files);
    EXPECT_EQ(zips.size(), 1);
    const QString hubLog = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
    EXPECT_TRUE(hubLog.contains("PELLHSVR Unable To Copy: ")) << hubLog.toStdString();
    EXPECT_TRUE(hubLog.contains("PELLPOLL One or More Tasks Failed")) << hubLog.toStdString();
    // Reachable again: the waiting zip goes on the next run and the store catches up.
    list(hub, "HUB.TSK", {"PELLHSVR TOSTORE=12 IMPORTPATH=" + store.data});
    roundTrip();
    EXPECT_EQ(departments(store).join('\n').toStdString(), departments(hub).join('\n').toStdString());
    EXPECT_TRUE(exchangeFiles(hub.data).isEmpty());
}

}  // namespace
