// The exchange road end to end, zolPell run as a program at two sites: the hub (store 1)
// exports its departments for store 12 and copies the zip into the store's folder
// (HDEPTSND, PELLHSVR); the store imports what arrived (SALLRCV). Then the hub's
// customers, vendors, their notes and additional information, users, internal use codes,
// hot-key sets, pictures and user files take the same road, on either engine at either
// site. Each site has its own data folder, database, settings and program folder. Needs
// the zolPell program built (ctest runs after the whole build).
#include "zolTwoSitesFixture.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Two sites, the hub (store 1) and store 12, with the hub's departments.
class RoadSites : public zolTwoSites {
protected:
    void seedSites() {
        seed(hub, 1, "H");
        seed(store, 12, "N");
        exec(hub, "INSERT INTO Departments (DeptCode, Department, TaxCode, Margin, Discount, Poll, VerifyAge, Spare1, "
                  "CheckAge, SaleComm, Spare2, Printer) VALUES "
                  "('100.000.000', 'Groceries', 'Y', 25.5, 'Y', 'Y', 'N', '', '', '', '', -1), "
                  "('200.000.000', 'Hardware', 'N', 40, 'N', 'Y', 'N', 'x', '', '2.5', 'spare two', 1), "
                  "('300.000.000', 'Beer & Wine', 'Y', 30, 'N', 'Y', 'Y', '', '21', '', '', 2)");
    }
};

class ExchangeRoad : public RoadSites {
protected:
    void setUpSites(bool storeOnPg) {
        makeSite(hub, "hub", false);
        makeSite(store, "store", storeOnPg);
        if (HasFailure()) return;
        seedSites();
        list(hub, "HUB.TSK", {"HDEPTSND TOSTORE=12", "HINVTSND TOSTORE=12 FROMSTORE=1", "PELLHSVR TOSTORE=12 IMPORTPATH=" + store.data});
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
    list(hub, "HUB.TSK", {"HDEPTSND TOSTORE=12", "HINVTSND TOSTORE=12 FROMSTORE=1", "PELLHSVR TOSTORE=12 IMPORTPATH=" + tmp.file("offline/store")});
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

// The hub's accounts, users and files for store 12, every text with an apostrophe or a
// Windows-1252 character, through every export of them, PELLHSVR, then the store's
// SALLRCV and SPICRCV (the receive-all leaves the pictures to their task).
class WholeRoad : public RoadSites {
protected:
    // The rows of the item kinds, poll flags left out (each side has its own).
    QStringList itemRows(const Site& s, int storeNumber) {
        QStringList out;
        for (const QString& sql :
             {QString("SELECT InvUID, Store, Quantity FROM InvtQuantity ORDER BY InvUID, Store"),
              QString("SELECT InvUID, SL, QTY, PRICE, QPTYPE FROM qprice ORDER BY InvUID, QTY"),
              QString("SELECT SL, UPC, LABEL, InvUID FROM UPC%1 ORDER BY UPC").arg(storeNumber),
              QString("SELECT Store, Invoice, InvDate, Amount, PaymentDesc, ARCode FROM ConsolidatedSales"),
              QString("SELECT MixGroupUID, Label, Code, Built, Loyalty, AddlInfo FROM MIXGROUPS ORDER BY MixGroupUID"),
              QString("SELECT MixGroupLevelUID, MixGroupUID, QtyLevel, DiscountLevel FROM MIXGRPLV ORDER BY MixGroupLevelUID"),
              QString("SELECT MixItemUID, GroupLabel, Code, MixGroupUID, InvUID FROM MIXItems ORDER BY MixItemUID"),
              // The store numbers its price levels itself.
              QString("SELECT SL, Level, Amount, Method, DeptCode FROM PriceLevel ORDER BY SL, Level"),
              QString("SELECT Store, SL, PriceChange, ChangeType, Invuid, UniqueID FROM PromoPrices ORDER BY UniqueID")})
            out << read(s, sql);
        // Each engine shows a date and time in its own form: the days are what is compared.
        for (const QString& row : read(s, "SELECT StartDate, EndDate FROM PromoPrices ORDER BY UniqueID")) {
            QStringList days = row.split('|');
            for (QString& d : days) d.truncate(10);
            out << days.join('|');
        }
        return out;
    }
    void roundTrip(bool hubOnPg, bool storeOnPg) {
        makeSite(hub, "hub", hubOnPg);
        makeSite(store, "store", storeOnPg);
        if (HasFailure()) return;
        seedSites();
        // A first run at each site finds nothing to send and makes the site's numbered tables.
        list(hub, "HUB.TSK", {"HUPCSND TOSTORE=12 FROMSTORE=1", "HINVTSND TOSTORE=12 FROMSTORE=1"});
        list(store, "STORE.TSK", {"SINVTSND FROMSTORE=12"});
        ASSERT_EQ(run(hub, "HUB.TSK"), 0) << output.toStdString();
        ASSERT_EQ(run(store, "STORE.TSK"), 0) << output.toStdString();
        exec(hub, "INSERT INTO InvtQuantity (InvUID, Store, Quantity, Poll, Spare) VALUES "
                  "(77, 12, 5.5, 'Y', ''), (78, 3, 2, 'Y', '')");
        exec(hub, "INSERT INTO qprice (SL, QTY, PRICE, QPTYPE, InvUID) VALUES "
                  "('H5', 2, 9, 'A', 5), ('H5', 6, 8, 'A', 5), ('H7', 3, 5, 'A', 7)");
        exec(hub, QString::fromUtf8("INSERT INTO UPC1 (SL, UPC, LABEL, POLL, InvUID) VALUES "
                                    "('1001', '0001111', 'Caf\u00e9 \u201clabel\u201d', 'Y', 1001), "
                                    "('1002', '0002222', 'O''Brien', 'Y', 1002)"));
        exec(hub, "INSERT INTO ConsolidatedSales (Store, Invoice, InvDate, Amount, PaymentDesc, ARCode, Poll, Spare) "
                  "VALUES (3, '0000101', '20261215', 25, 'Sale', 'CUST1', 'Y', 'N')");
        exec(hub, QString::fromUtf8("INSERT INTO MIXGROUPS (MixGroupUID, Label, Code, Built, Spare, Loyalty, AddlInfo) VALUES "
                                    "(3, 'Three', 'H3', 0, '', 'N', ''), (9, 'Caf\u00e9 nine', 'H9', 0, '', 'Y', 'extra')"));
        exec(hub, "INSERT INTO MIXGRPLV (MixGroupLevelUID, MixGroupUID, QtyLevel, DiscountLevel, ChangeBy) VALUES "
                  "(1, 3, 2, 0.5, 'P'), (2, 9, 4, 1.25, 'A')");
        exec(hub, "INSERT INTO MIXItems (MixItemUID, GroupLabel, Code, MixGroupUID, InvUID) VALUES (1, 'Three', 'H3', 3, 101)");
        exec(hub, "INSERT INTO PriceLevel (SL, Level, Amount, Method, DeptCode, Vendor, AllItems, Status, UniqueID, "
                  "ChangeDate, Updated) VALUES ('L1', 'A', 1.5, 1, '100.000.000', '', 'N', ' ', 7, '20261201', 'Y'), "
                  "('L2', 'B', 2.5, 2, '', 'ACME', 'N', ' ', 8, '20261201', 'Y')");
        exec(hub, "INSERT INTO PromoPrices (Store, SL, Dept, StartDate, EndDate, ChangeDate, PriceChange, ChangeType, Poll, "
                  "GroupID, Invuid, UniqueID) VALUES (12, 'P1', '', '2026-12-01 00:00:00', '2099-12-31 00:00:00', "
                  "'2026-12-01 00:00:00', 1.5, 1, 'Y', 0, 5, 31)");
        exec(hub, QString::fromUtf8("INSERT INTO invt1 (SL, ItemID, Description, RecordNum, Price, QtyOnHand, QTYINPACK, "
                                    "Poll) VALUES ('200001', 'B1', 'O''Brien caf\u00e9 \u20ac', 21, 2.5, 4, 1, 'Y')"));
        exec(store, "INSERT INTO invt12 (SL, ItemID, Description, RecordNum, Price, Cost, QtyOnHand, QTYINPACK, Poll) "
                    "VALUES ('100001', 'A1', 'Apples', 1, 1, 0.5, 3, 1, 'N')");
        const QByteArray priceList = "100001\tCaf\xe9's\t3.5\t4.99\tx\tN\r\n100002\tx\t1\t2\tx\tY\r\n";
        ASSERT_TRUE(zolTest::writeAll(tmp.file("hubprices.txt"), priceList));
        exec(hub, QString::fromUtf8("INSERT INTO Names (NameID, ARCode, BUSINESS, DISCOUNT, TOTALSALES, BALANCE, STORENUM, "
                                    "POLL, ConsolidatedBalance) VALUES (500, 'C1', 'O''Brien Caf\u00e9 \u20ac', 5, 100, 20, "
                                    "1, 'Y', 30), (501, 'C2', 'Second', 0, 0, 0, 1, 'Y', 0)"));
        exec(hub, "INSERT INTO VENDOR (VendorID, VENDCODE, BUSINESS, POLL) VALUES (7, 'ACME', 'Acme', 'Y')");
        exec(hub, QString::fromUtf8("INSERT INTO Notes (FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT) VALUES "
                                    "('N', 'C1', '0001', 60, 'Pays on Fridays \u2013 \u201cgood\u201d'), "
                                    "('V', 'ACME', '0001', 60, 'Caf\u00e9 supplier')"));
        exec(hub, QString::fromUtf8("INSERT INTO AIDEF (DefinitionID, Description, Spare) VALUES (1, 'Colour \u00e9', ' '), "
                                    "(2, 'Size', ' ')"));
        exec(hub, QString::fromUtf8("INSERT INTO NameAdditionalInfo (ARCode, DefinitionID, Info, UID) VALUES "
                                    "('C1', 1, 'Blue \u20ac', 11), ('C2', 2, 'XL', 12)"));
        exec(hub, "INSERT INTO VENDORAI (APCode, DefinitionID, Info, UID) VALUES ('ACME', 2, 'Large', 21)");
        exec(hub, QString::fromUtf8("INSERT INTO SalesCode (UserID, SalesCode, StoreNumber, ShortCut, FullName, Password, "
                                    "Status, ResetQ1, ResetQ2, ResetQ3) VALUES (5, 'ANNE', 12, 'AN', 'Anne Caf\u00e9', "
                                    "'0A1B2C3D', 'A', 0, 0, 0), (6, 'OTHER', 7, 'OT', 'Of store 7', '99', 'A', 0, 0, 0)"));
        ASSERT_TRUE(zolTest::writeAll(hub.data + "/INTUSE.ZOL", "A1 Office\r\nB2 O'Brien caf\xe9\r\n"));
        ASSERT_TRUE(zolTest::writeAll(hub.data + "/HKSET1.SDF", "hot keys \x80"));
        QDir().mkpath(tmp.file("hub-pictures/shoes"));
        ASSERT_TRUE(zolTest::writeAll(tmp.file("hub-pictures/shoes/red.jpg"), "jpeg \xff\xd8"));
        QDir().mkpath(tmp.file("hub-files"));
        ASSERT_TRUE(zolTest::writeAll(tmp.file("hub-files/PRICES.TXT"), "O'Brien \x80 prices"));
        ASSERT_TRUE(zolTest::writeAll(hub.data + "/UFILES.UFL", (tmp.file("hub-files/PRICES.TXT") + "\r\n").toLatin1()));
        ASSERT_TRUE(zolTest::writeAll(store.data + "/HKSET9.SDF", "the store's old set"));

        list(hub, "HUB.TSK",
             {"HDEPTSND TOSTORE=12", "HINVTSND TOSTORE=12 FROMSTORE=1", "HQTYSND TOSTORE=12", "HQPRCSND TOSTORE=12", "HUPCSND TOSTORE=12 FROMSTORE=1",
              "HCOSSND TOSTORE=12", "HMIXMSND TOSTORE=12", "HPRLCSND TOSTORE=12", "HPPRCSND TOSTORE=12",
              "HPRCCSND TOSTORE=12 PRICEFILE=" + tmp.file("hubprices.txt"),
              "HNAMESND TOSTORE=12 SENDNOTES=Y SENDAI=Y", "HVENDSND TOSTORE=12 SENDNOTES=Y SENDAI=Y", "HAIDSND TOSTORE=12",
              "HCODESND TOSTORE=12", "HIUCSND TOSTORE=12", "HHOTKSND TOSTORE=12",
              "HPICTURESND TOSTORE=12 DATAPATH=" + tmp.file("hub-pictures"), "HFILESND TOSTORE=12",
              "PELLHSVR TOSTORE=12 IMPORTPATH=" + store.data});
        list(store, "STORE.TSK", {"SALLRCV", "SPRCCRCV UPDATEXFR=Y", "SPICRCV"});
        ASSERT_EQ(run(hub, "HUB.TSK"), 0) << output.toStdString()
                                          << zolTest::readAll(hub.data + "/PELLLOG.ZOL").toStdString();
        ASSERT_EQ(run(store, "STORE.TSK"), 0) << output.toStdString()
                                              << zolTest::readAll(store.data + "/PELLLOG.ZOL").toStdString();

        const QString log = QString::fromLatin1(zolTest::readAll(store.data + "/PELLLOG.ZOL"));
        EXPECT_EQ(departments(store).join('\n').toStdString(), departments(hub).join('\n').toStdString());
        QStringList carried = itemRows(hub, 1);
        carried.replaceInStrings("O'Brien", "O Brien");  // the bar-code table's rule blanks a lone apostrophe
        EXPECT_EQ(itemRows(store, 12), carried) << log.toStdString();
        EXPECT_EQ(read(store, "SELECT SL, ItemID, Description, RecordNum, Price FROM invt12 WHERE SL = '200001'"),
                  read(hub, "SELECT SL, ItemID, Description, RecordNum, Price FROM invt1 WHERE SL = '200001'"));
        EXPECT_EQ(zolTest::readAll(store.data + "/PRCC0012.LST"), priceList);
        EXPECT_EQ(read(store, "SELECT SL, Cost, Price, Status FROM invt12 WHERE SL = '100001'"), QStringList{"100001|3.5|4.99|D"});
        EXPECT_EQ(read(store, "SELECT NameID, ARCode, BUSINESS, DISCOUNT, TOTALSALES, BALANCE, ConsolidatedBalance, "
                              "STORENUM, POLL FROM Names WHERE NameID > 0 ORDER BY ARCode"),
                  (QStringList{QString::fromUtf8("500|C1|O'Brien Caf\u00e9 \u20ac|5|0|0|0|12|"), "501|C2|Second|0|0|0|0|12|"}))
            << log.toStdString();
        EXPECT_EQ(read(store, "SELECT VendorID, VENDCODE, BUSINESS FROM VENDOR"), QStringList{"7|ACME|Acme"});
        EXPECT_EQ(read(store, "SELECT FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT FROM Notes ORDER BY FILECODE"),
                  (QStringList{QString::fromUtf8("N|C1|0001|60|Pays on Fridays \u2013 \u201cgood\u201d"),
                               QString::fromUtf8("V|ACME|0001|60|Caf\u00e9 supplier")}));
        EXPECT_EQ(read(store, "SELECT DefinitionID, Description FROM AIDEF ORDER BY DefinitionID"),
                  (QStringList{QString::fromUtf8("1|Colour \u00e9"), "2|Size"}));
        EXPECT_EQ(read(store, "SELECT ARCode, DefinitionID, Info, UID FROM NameAdditionalInfo ORDER BY UID"),
                  (QStringList{QString::fromUtf8("C1|1|Blue \u20ac|11"), "C2|2|XL|12"}));
        EXPECT_EQ(read(store, "SELECT APCode, DefinitionID, Info, UID FROM VENDORAI"), QStringList{"ACME|2|Large|21"});
        EXPECT_EQ(read(store, "SELECT UserID, SalesCode, StoreNumber, ShortCut, FullName, Password, Status FROM SalesCode "
                              "WHERE SalesCode IN ('ANNE', 'OTHER')"),
                  QStringList{QString::fromUtf8("5|ANNE|12|AN|Anne Caf\u00e9|0A1B2C3D|A")});
        EXPECT_EQ(zolTest::readAll(store.data + "/INTUSE.ZOL"), "A1 Office\r\nB2 O'Brien caf\xe9\r\n");
        EXPECT_EQ(zolTest::readAll(store.data + "/HKSET1.SDF"), "hot keys \x80");
        EXPECT_FALSE(QFile::exists(store.data + "/HKSET9.SDF"));
        EXPECT_EQ(zolTest::readAll(store.data + "/shoes/red.jpg"), "jpeg \xff\xd8");
        EXPECT_EQ(zolTest::readAll(store.data + "/PRICES.TXT"), "O'Brien \x80 prices");
        for (const char* kind : {"Departments Imported", "Inventory Imported", "Inventory Qty Imported", "Qty Pricing Imported", "UPC'S Imported",
                                 "Consolidated Sales Files Imported", "MixMatchGroup Imported", "MixMatchItem Imported",
                                 "Price Level Imported", "Promo Pricing Imported", "Price Changes Imported", "Names Imported", "Name Notes Imported", "Vendors Imported", "Additional Info Definitions Imported",
                                 "Names Additional Info Imported", "Vendors Additional Info Imported", "Sales Codes Imported",
                                 "Internal Use Codes Imported", "Hot Key Files Imported", "Picture Files Imported",
                                 "User Files Imported"})
            EXPECT_TRUE(log.contains(QLatin1String(kind))) << kind << "\n" << log.toStdString();
        EXPECT_FALSE(log.contains("0A1B2C3D"));
        EXPECT_TRUE(exchangeFiles(hub.data).isEmpty()) << exchangeFiles(hub.data).join(' ').toStdString();
        EXPECT_TRUE(exchangeFiles(store.data).isEmpty()) << exchangeFiles(store.data).join(' ').toStdString();
        EXPECT_TRUE(QDir(store.data).entryList({"*.ERROR"}, QDir::Files).isEmpty());
    }
};

TEST_F(WholeRoad, HubOnSqliteStoreOnPostgreSql) {
    ZOL_REQUIRE_PG();
    roundTrip(false, true);
}

TEST_F(WholeRoad, HubOnPostgreSqlStoreOnSqlite) {
    ZOL_REQUIRE_PG();
    roundTrip(true, false);
}

}  // namespace
