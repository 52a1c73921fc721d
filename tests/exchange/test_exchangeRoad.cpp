// The exchange road end to end, zolPell run as a program at two sites: the hub (store 1)
// exports its departments for store 12 and copies the zip into the store's folder
// (HDEPTSND, PELLHSVR); the store imports what arrived (SALLRCV). Then everything else the
// hub sends a store takes the same road: items with their notes and alternate vendors, bar
// codes, quantities, prices and promotions, kits, purchase orders, transfers, matrices,
// customers, vendors, additional information, users, internal use codes, hot-key sets,
// pictures and user files, on either engine at either site. Each site has its own data
// folder, database, settings and program folder. Needs the zolPell program built (ctest
// runs after the whole build).
#include "zolTwoSitesFixture.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Two sites, the hub (store 1) and store 12, with the hub's departments.
class RoadSites : public zolTwoSites {
protected:
    // Both sites are seeded first, then the three departments go into the hub's table alone, so
    // the two sites differ before a run. The rows vary in tax code, margin, flags, spare texts and
    // printer (-1, 1, 2), so a column dropped or swapped on the road shows up when whole rows are
    // compared.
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

// Departments alone are compared here, by whole rows and at both ends. setUpSites makes the sites
// and their task lists, roundTrip runs the hub and then the store; a test may replace a task list
// or change hub rows between trips, and the next roundTrip picks that up.
class ExchangeRoad : public RoadSites {
protected:
    // The hub stays on SQLite and storeOnPg picks the store's engine. A failed makeSite returns
    // early, but that leaves only this helper, so each test asks HasFailure() again before it goes
    // on.
    void setUpSites(bool storeOnPg) {
        makeSite(hub, "hub", false);
        makeSite(store, "store", storeOnPg);
        if (HasFailure()) return;
        seedSites();
        // The exports stand before PELLHSVR so that the zips exist when the copy runs. IMPORTPATH
        // is the store's own data folder, so a copied zip lands straight where the store's run
        // looks for it. store.data is needed here, hence makeSite comes earlier.
        list(hub, "HUB.TSK", {"HDEPTSND TOSTORE=12", "HINVTSND TOSTORE=12 FROMSTORE=1", "PELLHSVR TOSTORE=12 IMPORTPATH=" + store.data});
        list(store, "STORE.TSK", {"SALLRCV"});
    }

    // The hub has to run first, since the store can import only what has been copied to it. An
    // ASSERT that fails here ends this helper and not the test, whose own comparisons still run
    // afterwards.
    void roundTrip() {
        // Exit code 0 means that the whole task list succeeded; the program's output and the
        // site's log are printed otherwise, as the code alone does not tell which task failed.
        ASSERT_EQ(run(hub, "HUB.TSK"), 0) << output.toStdString()
                                          << zolTest::readAll(hub.data + "/PELLLOG.ZOL").toStdString();
        ASSERT_EQ(run(store, "STORE.TSK"), 0) << output.toStdString()
                                              << zolTest::readAll(store.data + "/PELLLOG.ZOL").toStdString();
    }
};

// Two trips with the same sites: the first fills a store that lacks the hub's rows, the second has
// to change a row the store already holds and add a new one without doubling the rest.
TEST_F(ExchangeRoad, TheStoreHoldsTheHubsDepartmentsAndNoExchangeFileIsLeft) {
    setUpSites(false);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(departments(hub).size(), 4);  // the default department and three more
    // Guards the test itself: were the store to start with the hub's rows, the equality after the
    // trip would prove nothing.
    EXPECT_NE(departments(store), departments(hub));
    roundTrip();
    // The rows are joined into one text so that a failure prints both tables in readable form, a
    // department to a line.
    EXPECT_EQ(departments(store).join('\n').toStdString(), departments(hub).join('\n').toStdString());
    // The zip has to be gone at the hub once copied and at the store once imported; a file left
    // behind would be met again by the next run.
    EXPECT_TRUE(exchangeFiles(hub.data).isEmpty()) << exchangeFiles(hub.data).join(' ').toStdString();
    EXPECT_TRUE(exchangeFiles(store.data).isEmpty()) << exchangeFiles(store.data).join(' ').toStdString();
    const QString hubLog = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
    EXPECT_TRUE(hubLog.contains("PELLHSVR Copied HBDP")) << hubLog.toStdString();
    EXPECT_TRUE(hubLog.contains("PELLPOLL Tasks Completed")) << hubLog.toStdString();

    // A department changed at the hub reaches the store on the next run.
    exec(hub, "UPDATE Departments SET Department = 'Garden', Margin = 12.5 WHERE DeptCode = '200.000.000'");
    // Discount, VerifyAge and the other columns not named here keep whatever the hub's table gives
    // them, and the comparison of whole rows below demands the same at the store.
    exec(hub, "INSERT INTO Departments (DeptCode, Department, TaxCode, Margin, Printer) VALUES ('400.000.000', 'Toys', 'Y', 10, -1)");
    roundTrip();
    const QStringList rows = departments(store);
    EXPECT_EQ(rows.join('\n').toStdString(), departments(hub).join('\n').toStdString());
    // Five rows: the default department, the three seeded ones and 'Toys'. A changed department
    // that was added instead of updated would make six.
    ASSERT_EQ(rows.size(), 5);
    // Index 2 follows the default department and 100.000.000. The name and the margin are the new
    // ones (40 became 12.5), while 'x', the empty CheckAge, 2.5, 'spare two' and printer 1 are as
    // seeded. The seeded Poll value 'Y' is not among the eleven values, as departments() leaves it
    // out.
    EXPECT_EQ(rows[2].toStdString(), "200.000.000|Garden|N|12.5|N|N|x||2.5|spare two|1");
    EXPECT_TRUE(exchangeFiles(hub.data).isEmpty());
    EXPECT_TRUE(exchangeFiles(store.data).isEmpty());
}

TEST_F(ExchangeRoad, AStoreOnPostgreSqlReceivesTheSameRows) {
    // Checked before any site is made, because setUpSites(true) needs a PostgreSQL server for the
    // store's database.
    ZOL_REQUIRE_PG();
    setUpSites(true);
    ASSERT_FALSE(HasFailure());
    roundTrip();
    EXPECT_EQ(departments(store).join('\n').toStdString(), departments(hub).join('\n').toStdString());
    // The size is checked apart from the equality, since two empty lists would be equal too.
    EXPECT_EQ(departments(store).size(), 4);
    EXPECT_TRUE(exchangeFiles(hub.data).isEmpty());
    EXPECT_TRUE(exchangeFiles(store.data).isEmpty());
}

// The hub runs twice: first with a store folder that does not exist, then with the real one.
// Between the runs the zip in the hub's data folder is the sole carrier of the departments, so a
// failed copy must not delete it.
TEST_F(ExchangeRoad, AStoreThatCannotBeReachedLeavesTheZipsAtTheHubAndFailsTheRun) {
    setUpSites(false);
    ASSERT_FALSE(HasFailure());
    // Replaces the list that setUpSites wrote. Nothing in the test creates offline/store, so the
    // exports succeed and the copy is what fails.
    list(hub, "HUB.TSK", {"HDEPTSND TOSTORE=12", "HINVTSND TOSTORE=12 FROMSTORE=1", "PELLHSVR TOSTORE=12 IMPORTPATH=" + tmp.file("offline/store")});
    EXPECT_EQ(run(hub, "HUB.TSK"), 1) << output.toStdString();
    // The store number stands in the zip's name padded to four digits, 12 as 0012. The pattern
    // takes the department zip alone, so the inventory export in the same list does not disturb
    // the count.
    const QStringList zips = QDir(hub.data).entryList({"HBDP*0012.ZIP"}, QDir::Files);
    EXPECT_EQ(zips.size(), 1);
    const QString hubLog = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
    EXPECT_TRUE(hubLog.contains("PELLHSVR Unable To Copy To Store 0012: Folder [" + tmp.file("offline/store") + "/] Cannot Be Reached"))
        << hubLog.toStdString();
    // The failure has to show in the closing line of the log as well as in exit code 1, not just
    // in the line of the copy task.
    EXPECT_TRUE(hubLog.contains("PELLPOLL One or More Tasks Failed")) << hubLog.toStdString();
    // Reachable again: the waiting zip goes on the next run and the store catches up.
    list(hub, "HUB.TSK", {"PELLHSVR TOSTORE=12 IMPORTPATH=" + store.data});
    // The new hub list holds no export task, so the departments that reach the store now can come
    // from nowhere but the zip left by the failed run.
    roundTrip();
    EXPECT_EQ(departments(store).join('\n').toStdString(), departments(hub).join('\n').toStdString());
    EXPECT_TRUE(exchangeFiles(hub.data).isEmpty());
}

// Rows of every kind the hub sends store 12, texts with an apostrophe or a Windows-1252
// character, through every export but the AR codes (no store reads them), PELLHSVR, then the
// store's SALLRCV, SPRCCRCV UPDATEXFR=Y and SPICRCV (the receive-all leaves the price changes
// and the pictures to their tasks).
class WholeRoad : public RoadSites {
protected:
    // The rows of the item kinds, poll flags left out (each side has its own).
    QStringList itemRows(const Site& s, int storeNumber) {
        // Rows of all the tables go into one list in a fixed order, so one comparison covers them
        // all, and a row missing from or added to any table makes the lists differ. storeNumber
        // picks the bar code table: UPC1 at the hub, UPC12 at the store.
        QStringList out;
        // An engine may return rows in any order unless told otherwise, so a query that can yield
        // several rows needs its ORDER BY; ConsolidatedSales goes without because a single row is
        // seeded.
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
            // The first ten characters are the day: '2026-12-01 00:00:00' becomes '2026-12-01', so
            // the seeded promotion gives '2026-12-01|2099-12-31' on either engine.
            QStringList days = row.split('|');
            for (QString& d : days) d.truncate(10);
            out << days.join('|');
        }
        return out;
    }
    // The hub's kits, purchase orders, transfers and matrices for store 12, the item's notes
    // and its alternate vendor, each kind with rows that must stay at the hub.
    void seedStock() {
        // Works on the item that roundTrip inserts, so seedStock must come after that insert;
        // otherwise the UPDATE finds no row. Serialized = 'Y' comes back in checkStock as the
        // Spare2 value of the first transfer.
        exec(hub, "UPDATE invt1 SET Notes = 'Y', SubDescription = 'Sub', VendorCode = 'ACME', Serialized = 'Y' "
                  "WHERE SL = '20000011'");
        // The second note's REFCODE is the item's code with 'UpSell' behind it; both notes belong
        // to the item and both must reach the store. The doubled apostrophes are SQL quoting, so
        // the stored text reads O'Brien's.
        exec(hub, QString::fromUtf8("INSERT INTO Notes (FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT) VALUES "
                                    "('I', '20000011', '0001', 60, 'O''Brien''s caf\u00e9 \u2013 keep dry'), "
                                    "('I', '20000011UpSell', '0001', 40, 'Sell the \u201clarge\u201d one')"));
        // RecordNum 21 ties this row to item B1. The order lines, the transfers and the matrix
        // group below name the same item by the same number.
        exec(hub, QString::fromUtf8("INSERT INTO InvtVendors1 (RecordNum, APCode, ItemID, CatalogID, Cost) VALUES "
                                    "(21, 'ACME', 'B1', 'Caf\u00e9 \u20ac 7', 1.25)"));
        // A kit the change log names, and one it does not.
        exec(hub, "INSERT INTO kit (KitSL, SL, Qty) VALUES ('30000011', '10000011', 2), ('30000011', '20000011', 1), "
                  "('40000011', '10000011', 3)");
        ASSERT_TRUE(zolTest::writeAll(hub.data + "/INVHIST.ZOL", "20261215       I 1000001.1 other change\r\n"
                                                                 "20261215       K 3000001.1 kit changed\r\n"));
        // An order sent out and waiting, and one not sent out.
        exec(hub, QString::fromUtf8(
                      "INSERT INTO POHeader12 (PO, VendorPONum, SENTOUT, VENDORCODE, WHO, ETADATE, REMARKS, SCODE, ORDERDATE, "
                      "TOTAL, CHANGEDATE, STATUS, POTYPE, Store, SHIPDATE, CANCELDATE, CostCenter, ApprovedBy, BillTo, "
                      "ShippingMethod, ShipUID, POLL, Spare1) VALUES "
                      "('P0000001', 'V-1', 'Y', 'O''NEIL', 'Caf\u00e9 buyer', '20261220', 'N', 'ANNE', '20261215', 12.5, "
                      "'20261215', 'P', 'R', 12, '20261218', '20261231', 'CC', 'BOSS', 'Head office', 'Truck \u2013 fast', 7, "
                      "'Y', ''), "
                      "('P0000002', 'V-2', 'N', 'ACME', 'Anne', '', '', 'ANNE', '20261215', 3, '20261215', '', 'R', 12, '', "
                      "'', '', '', '', '', 0, 'Y', '')"));
        // The totals fit the quantities (4 x 2.5 = 10, 1.5 x 2 = 3), and the second line is partly
        // received, 0.5 of 1.5, so that fractions are carried too. The line of P0000002 must stay
        // behind together with its header.
        exec(hub, "INSERT INTO POLine12 (PO, LineNum, ARCode, SCode, OrderDate, Quantity2Order, Cost, LineTotal, Tags, "
                  "ChangeDate, Status, Store, InvUID, Spare, OnOrder, Received, Poll, Spare1) VALUES "
                  "('P0000001', 1, 'ACME', 'ANNE', '20261215', 4, 2.5, 10, 0, '20261215', 'P', 12, 21, 0, 4, 0, 'Y', ''), "
                  "('P0000001', 2, 'ACME', 'ANNE', '20261215', 1.5, 2, 3, 1, '20261215', 'P', 12, 22, 0, 1.5, 0.5, 'Y', ''), "
                  "('P0000002', 1, 'ACME', 'ANNE', '20261215', 1, 3, 3, 0, '20261215', '', 12, 21, 0, 1, 0, 'Y', '')");
        // From the hub to the store, from the store to store 7 (an item the hub does not hold),
        // and from the hub to store 3.
        exec(hub, "INSERT INTO INVTXFER (XferID, FromStore, InvUID, Spare1, ItemID, QtyReceived, QtyOnXfer, ToStore, PO, "
                  "Issued, Updated, SCode, Status, LineCount, Poll, Spare2, Spare3) VALUES "
                  "('0000100001', '   1', 21, 0, 'B1', 0, 3, '  12', 'P0000001', '20261215', '20261216', 'ANNE', 'S', 1, "
                  "'Y', '', ''), "
                  "('0000100002', '  12', 22, 0, 'C2', 0.5, 1.5, '   7', '', '20261214', '20261215', 'ANNE', 'S', 2, 'Y', "
                  "'', ''), "
                  "('0000100003', '   1', 21, 0, 'B1', 0, 2, '   3', '', '20261215', '20261215', 'ANNE', 'S', 1, 'Y', '', "
                  "'')");
        // A built matrix and one not built.
        exec(hub, QString::fromUtf8("INSERT INTO MTXGRPS (GroupUID, GroupName, xAxisLabel, yAxisLabel, zAxisLabel, InvUID, "
                                    "ItemID, Cost, Price, MatrixExists, MatrixBuilt) VALUES "
                                    "(5, 'Caf\u00e9 shirt', 'Size', 'Colour', '', 21, 'B1', 4.5, 9.75, -1, -1), "
                                    "(6, 'Not built', 'Size', '', '', 22, 'C2', 1, 2, 0, 0)"));
        // Three axis values for the built group 5 and one for group 6. The identifiers rise with
        // the group, so in checkStock the first three rows are exactly those of group 5.
        exec(hub, QString::fromUtf8("INSERT INTO MTXGRPAXIS (GroupAxisUID, GroupUID, AxisID, Position, AxisValue) VALUES "
                                    "(51, 5, 'X', 1, 'Small'), (52, 5, 'X', 2, 'Large'), (53, 5, 'Y', 1, 'Cr\u00e8me'), "
                                    "(61, 6, 'X', 1, 'Only')"));
        // Items 31 and 32 belong to the built group, 33 to the other; the order by InvUID puts the
        // two that travel first.
        exec(hub, QString::fromUtf8("INSERT INTO MtxItem (InvUID, MatrixGroupUID, xAxisValue, yAxisValue, zAxisValue, xpos, "
                                    "Ypos, Zpos) VALUES (31, 5, 'Small', 'Cr\u00e8me', '', 1, 1, 0), "
                                    "(32, 5, 'Large', 'Cr\u00e8me', '', 2, 1, 0), (33, 6, 'Only', '', '', 1, 0, 0)"));
    }
    // The rows of those kinds, each number as a double so that either engine shows it alike.
    enum Stock { Kits, PoHeads, PoLines, Transfers, MatrixGroups, MatrixAxes, MatrixItems, AltVendors, ItemNotes };
    // The result is indexed by the Stock names, so the queries must stand in the order of that
    // enum; a query added in the middle without its name would shift the kinds after it. poTable
    // is '12' at the hub, which keeps store 12's orders in numbered tables, and empty at the
    // store.
    std::vector<QStringList> stockRows(const Site& s, const QString& poTable, const QString& vendorTable) {
        const QString poHead = "POHeader" + poTable, poLine = "POLine" + poTable;
        std::vector<QStringList> out;
        for (const QString& sql :
             {QString("SELECT KitSL, SL, Qty FROM kit ORDER BY KitSL, SL"),
              "SELECT PO, VendorPONum, SENTOUT, VENDORCODE, WHO, ETADATE, REMARKS, SCODE, ORDERDATE, "
              "CAST(TOTAL AS DOUBLE PRECISION), CHANGEDATE, STATUS, POTYPE, Store, SHIPDATE, CANCELDATE, CostCenter, "
              "ApprovedBy, BillTo, ShippingMethod, ShipUID, POLL, Spare1 FROM " + poHead + " ORDER BY PO",
              "SELECT PO, LineNum, ARCode, SCode, OrderDate, CAST(Quantity2Order AS DOUBLE PRECISION), "
              "CAST(Cost AS DOUBLE PRECISION), CAST(LineTotal AS DOUBLE PRECISION), Tags, ChangeDate, Status, Store, "
              "InvUID, Spare, CAST(OnOrder AS DOUBLE PRECISION), CAST(Received AS DOUBLE PRECISION), Poll, Spare1 FROM " +
                  poLine + " ORDER BY PO, LineNum",
              QString("SELECT XferID, FromStore, InvUID, Spare1, ItemID, CAST(QtyReceived AS DOUBLE PRECISION), "
                      "CAST(QtyOnXfer AS DOUBLE PRECISION), ToStore, PO, Issued, Updated, SCode, Status, LineCount, Poll, "
                      "Spare2, Spare3 FROM INVTXFER ORDER BY XferID"),
              QString("SELECT GroupUID, GroupName, xAxisLabel, yAxisLabel, zAxisLabel, InvUID, ItemID, "
                      "CAST(Cost AS DOUBLE PRECISION), CAST(Price AS DOUBLE PRECISION), MatrixExists, MatrixBuilt FROM MTXGRPS "
                      "ORDER BY GroupUID"),
              QString("SELECT GroupAxisUID, GroupUID, AxisID, Position, AxisValue FROM MTXGRPAXIS ORDER BY GroupAxisUID"),
              QString("SELECT InvUID, MatrixGroupUID, xAxisValue, yAxisValue, zAxisValue, xpos, Ypos, Zpos FROM MtxItem "
                      "ORDER BY InvUID"),
              "SELECT RecordNum, APCode, ItemID, CatalogID, CAST(Cost AS DOUBLE PRECISION) FROM " + vendorTable,
              QString("SELECT FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT FROM Notes WHERE FILECODE = 'I' "
                      "ORDER BY REFCODE")})
            out.push_back(read(s, sql));
        return out;
    }
    // A row of "|"-joined values with value i replaced.
    static QString with(const QString& row, std::initializer_list<std::pair<int, QString>> values) {
        // Empty values are kept by the split, so an index equals the column's place in the SELECT,
        // counted from 0. In an order header 11 is STATUS and 21 is POLL. A column added to a
        // query in stockRows moves the indexes used in checkStock, and a value that itself holds
        // '|' would move them too.
        QStringList v = row.split('|');
        for (const auto& [i, value] : values) v[i] = value;
        return v.join('|');
    }
    // What the stock kinds leave at either site, against the hub's rows before the run.
    void checkStock(const std::vector<QStringList>& before, const QString& log) {
        // Both sides are read after the two runs, while before was taken ahead of them, as the
        // hub's exports change the status of its own rows. Comparing the store with the hub's
        // present rows would mix up those two changes.
        const std::vector<QStringList> at = stockRows(store, "", "InvtVendors12"), after = stockRows(hub, "12", "InvtVendors1");
        // Only the kit the change log names, every one of its components.
        EXPECT_EQ(at[Kits], before[Kits].mid(0, 2)) << log.toStdString();
        // The order sent out and waiting: "P" goes as "S"; the store's own send flag stays blank.
        EXPECT_EQ(at[PoHeads], QStringList{with(before[PoHeads][0], {{11, "S"}, {21, ""}})}) << log.toStdString();
        // Unlike the header, the lines arrive just as they stood at the hub before the run: Status
        // still 'P' and Poll still 'Y'.
        EXPECT_EQ(at[PoLines], before[PoLines].mid(0, 2));
        // The hub's line arrives pending receive, the store's own line to store 7 as in transfer;
        // the send flag stays blank and Spare2 holds the hub item's serial flag ("N": no such item).
        EXPECT_EQ(at[Transfers], (QStringList{with(before[Transfers][0], {{12, "R"}, {14, ""}, {15, "Y"}}),
                                              with(before[Transfers][1], {{12, "T"}, {14, ""}, {15, "N"}})}))
            << log.toStdString();
        // The built matrix only.
        EXPECT_EQ(at[MatrixGroups], before[MatrixGroups].mid(0, 1));
        // Axis rows 51 to 53 belong to group 5; row 61 of the group not built must not arrive.
        EXPECT_EQ(at[MatrixAxes], before[MatrixAxes].mid(0, 3));
        // Items 31 and 32, both of group 5; item 33 stays at the hub with its group.
        EXPECT_EQ(at[MatrixItems], before[MatrixItems].mid(0, 2));
        EXPECT_EQ(at[AltVendors], before[AltVendors]);
        EXPECT_EQ(at[ItemNotes], before[ItemNotes]);  // the item's own note and the one extending its code
        // Counted, not merely found: a second such line would mean that the items were imported
        // twice in the run.
        EXPECT_EQ(log.count(logLine("SINVTRCV", "Inventory Imported")), 1) << "the items\n" << log.toStdString();
        EXPECT_EQ(log.count(logLine("SINVTRCV", "Inventory Alternate Vendors Imported")), 1) << "then their vendors\n"
                                                                                            << log.toStdString();

        // At the hub: the order and its lines are closed, the other order waits; the transfers of
        // store 12 are done and lose their flag, the one for store 3 waits; the kits' date moves on.
        EXPECT_EQ(after[PoHeads], (QStringList{with(before[PoHeads][0], {{11, "C"}}), before[PoHeads][1]}));
        // Index 10 is the line's Status. Both lines of the order sent become 'C', the partly
        // received one included, and nothing else in them changes; the line of P0000002 is
        // untouched.
        EXPECT_EQ(after[PoLines], (QStringList{with(before[PoLines][0], {{10, "C"}}), with(before[PoLines][1], {{10, "C"}}),
                                               before[PoLines][2]}));
        // Index 12 is Status and 14 is Poll. The transfer from the hub and the one from store 12
        // to store 7 both go from 'S' to 'C', since either concerns store 12.
        EXPECT_EQ(after[Transfers], (QStringList{with(before[Transfers][0], {{12, "C"}, {14, ""}}),
                                                 with(before[Transfers][1], {{12, "C"}, {14, ""}}), before[Transfers][2]}));
        // Sending these kinds must leave the hub's rows as they were. Orders and transfers are not
        // in the list because their rows do change and are checked above.
        for (int kind : {Kits, MatrixGroups, MatrixAxes, MatrixItems, AltVendors, ItemNotes})
            EXPECT_EQ(after[size_t(kind)], before[size_t(kind)]) << kind;
        // Either of two days is right because the run may pass midnight: runDay_ was taken before
        // the run and currentDate() is read after it. A run begun at 23:59 on the 15th may write
        // 20261215 or 20261216.
        const QByteArray sent = zolTest::readAll(hub.data + "/HBKT.SET");
        EXPECT_TRUE(sent == runDay_.toString("yyyyMMdd").toLatin1() + "\r\n" ||
                    sent == QDate::currentDate().toString("yyyyMMdd").toLatin1() + "\r\n")
            << sent.toStdString();
        const QString hubLog = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
        for (const auto& [task, line] : std::vector<std::pair<QString, QString>>{
                 {"HAISND", "Additional Info Exported"},
                 {"HINVTSND", "Inventory + Notes + Vendors Exported"},
                 {"HKITSND", "Inventory Kits Exported"},
                 {"HMTRXSND", "Matrix Group Exported"},
                 {"HPOSND", "Store #12 Purchase Orders Exported"},
                 {"HXFRSND", "Store #12 Transfers Exported"}})
            EXPECT_TRUE(hubLog.contains(logLine(task, line))) << line.toStdString() << "\n" << hubLog.toStdString();
    }
    // Set by roundTrip just before the big run; checkStock needs it for the date in HBKT.SET.
    QDate runDay_;
    // A task's result line in the log: the time, the task code (a pattern) padded, the text
    // with no "No " in front.
    static QRegularExpression logLine(const QString& task, const QString& text) {
        // The text is escaped because some lines hold a plus sign, as in 'Inventory + Notes +
        // Vendors Exported'; the task is not, so a caller may pass a pattern such as \S+.
        // Multiline mode lets ^ and $ match at each line, and the optional \r is there because the
        // log is read with its CRLF endings. '20261215 14:05 SINVTRCV Inventory Imported' matches,
        // the same line with 'No Inventory Imported' does not.
        return QRegularExpression("^\\d{8} \\d\\d:\\d\\d " + task + " +" +
                                      QRegularExpression::escape(text) + "\r?$",
                                  QRegularExpression::MultilineOption);
    }

    // The order matters: make and seed the sites, run both once, insert the hub's rows, take the
    // hub's stock rows and the day, run the hub and then the store, and last compare. An ASSERT in
    // a helper ends that helper alone, hence the failure checks after makeSite and seedStock.
    void roundTrip(bool hubOnPg, bool storeOnPg) {
        makeSite(hub, "hub", hubOnPg);
        makeSite(store, "store", storeOnPg);
        if (HasFailure()) return;
        seedSites();
        // A first run at each site finds nothing to send and makes the site's numbered tables.
        list(hub, "HUB.TSK", {"HUPCSND TOSTORE=12 FROMSTORE=1", "HINVTSND TOSTORE=12 FROMSTORE=1", "HPOSND TOSTORE=12"});
        list(store, "STORE.TSK", {"SINVTSND FROMSTORE=12"});
        // Both runs must succeed before the inserts, which go into numbered tables such as UPC1
        // and POHeader12 that do not exist until then.
        ASSERT_EQ(run(hub, "HUB.TSK"), 0) << output.toStdString();
        ASSERT_EQ(run(store, "STORE.TSK"), 0) << output.toStdString();
        // Store 3's quantity must arrive at store 12 as well as store 12's own: itemRows reads the
        // whole table at both sites and expects the same rows.
        exec(hub, "INSERT INTO InvtQuantity (InvUID, Store, Quantity, Poll, Spare) VALUES "
                  "(77, 12, 5.5, 'Y', ''), (78, 3, 2, 'Y', '')");
        // Two quantity steps for one item and one for another, so the export has to keep several
        // rows of the same SL apart by their QTY.
        exec(hub, "INSERT INTO qprice (SL, QTY, PRICE, QPTYPE, InvUID) VALUES "
                  "('H5', 2, 9, 'A', 5), ('H5', 6, 8, 'A', 5), ('H7', 3, 5, 'A', 7)");
        exec(hub, QString::fromUtf8("INSERT INTO UPC1 (SL, UPC, LABEL, POLL, InvUID) VALUES "
                                    "('1001', '0001111', 'Caf\u00e9 \u201clabel\u201d', 'Y', 1001), "
                                    "('1002', '0002222', 'O''Brien', 'Y', 1002)"));
        exec(hub, "INSERT INTO ConsolidatedSales (Store, Invoice, InvDate, Amount, PaymentDesc, ARCode, Poll, Spare) "
                  "VALUES (3, '0000101', '20261215', 25, 'Sale', 'CUST1', 'Y', 'N')");
        // The identifiers 3 and 9 leave a gap on purpose of the comparison: the store must keep
        // the hub's numbers, since the levels and items below point to their groups by them.
        exec(hub, QString::fromUtf8("INSERT INTO MIXGROUPS (MixGroupUID, Label, Code, Built, Spare, Loyalty, AddlInfo) VALUES "
                                    "(3, 'Three', 'H3', 0, '', 'N', ''), (9, 'Caf\u00e9 nine', 'H9', 0, '', 'Y', 'extra')"));
        exec(hub, "INSERT INTO MIXGRPLV (MixGroupLevelUID, MixGroupUID, QtyLevel, DiscountLevel, ChangeBy) VALUES "
                  "(1, 3, 2, 0.5, 'P'), (2, 9, 4, 1.25, 'A')");
        exec(hub, "INSERT INTO MIXItems (MixItemUID, GroupLabel, Code, MixGroupUID, InvUID) VALUES (1, 'Three', 'H3', 3, 101)");
        // UniqueID 7 and 8 are not compared later; the levels are matched by SL and Level.
        exec(hub, "INSERT INTO PriceLevel (SL, Level, Amount, Method, DeptCode, Vendor, AllItems, Status, UniqueID, "
                  "ChangeDate, Updated) VALUES ('L1', 'A', 1.5, 1, '100.000.000', '', 'N', ' ', 7, '20261201', 'Y'), "
                  "('L2', 'B', 2.5, 2, '', 'ACME', 'N', ' ', 8, '20261201', 'Y')");
        exec(hub, "INSERT INTO PromoPrices (Store, SL, Dept, StartDate, EndDate, ChangeDate, PriceChange, ChangeType, Poll, "
                  "GroupID, Invuid, UniqueID) VALUES (12, 'P1', '', '2026-12-01 00:00:00', '2099-12-31 00:00:00', "
                  "'2026-12-01 00:00:00', 1.5, 1, 'Y', 0, 5, 31)");
        // RecordNum 21 and SL '20000011' are what the rows of seedStock refer to, so this insert
        // has to stay ahead of that call.
        exec(hub, QString::fromUtf8("INSERT INTO invt1 (SL, ItemID, Description, RecordNum, Price, QtyOnHand, QTYINPACK, "
                                    "Poll) VALUES ('20000011', 'B1', 'O''Brien caf\u00e9 \u20ac', 21, 2.5, 4, 1, 'Y')"));
        // An item the store alone holds, with cost 0.5 and price 1; no inventory row from the hub
        // covers it, so a later change in it comes from the price list.
        exec(store, "INSERT INTO invt12 (SL, ItemID, Description, RecordNum, Price, Cost, QtyOnHand, QTYINPACK, Poll) "
                    "VALUES ('100001', 'A1', 'Apples', 1, 1, 0.5, 3, 1, 'N')");
        // Tab-separated lines that hold the item's SL first, its cost third and its price fourth:
        // 100001 goes from 0.5 and 1 to 3.5 and 4.99. The \xe9 is a single Windows-1252 byte, and
        // the file has to arrive with it unchanged.
        const QByteArray priceList = "100001\tCaf\xe9's\t3.5\t4.99\tx\tN\r\n100002\tx\t1\t2\tx\tY\r\n";
        ASSERT_TRUE(zolTest::writeAll(tmp.file("hubprices.txt"), priceList));
        // Sales, balances and store number are set to values the store must not take over: 100, 20
        // and 30 have to arrive as 0, and store 1 as store 12. The discount of 5 does travel.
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
        // ANNE belongs to store 12 and OTHER to store 7, so just the first may arrive. The
        // password text is distinctive so that the log can be searched for it at the end.
        exec(hub, QString::fromUtf8("INSERT INTO SalesCode (UserID, SalesCode, StoreNumber, ShortCut, FullName, Password, "
                                    "Status, ResetQ1, ResetQ2, ResetQ3) VALUES (5, 'ANNE', 12, 'AN', 'Anne Caf\u00e9', "
                                    "'0A1B2C3D', 'A', 0, 0, 0), (6, 'OTHER', 7, 'OT', 'Of store 7', '99', 'A', 0, 0, 0)"));
        ASSERT_TRUE(zolTest::writeAll(hub.data + "/INTUSE.ZOL", "A1 Office\r\nB2 O'Brien caf\xe9\r\n"));
        ASSERT_TRUE(zolTest::writeAll(hub.data + "/HKSET1.SDF", "hot keys \x80"));
        // The picture lies in a subfolder of the DATAPATH given to HPICTURESND, and the subfolder
        // has to be made again at the store.
        QDir().mkpath(tmp.file("hub-pictures/shoes"));
        ASSERT_TRUE(zolTest::writeAll(tmp.file("hub-pictures/shoes/red.jpg"), "jpeg \xff\xd8"));
        QDir().mkpath(tmp.file("hub-files"));
        ASSERT_TRUE(zolTest::writeAll(tmp.file("hub-files/PRICES.TXT"), "O'Brien \x80 prices"));
        // UFILES.UFL names the files to send by full path, a path to a line. At the store the file
        // is expected under its bare name in the data folder, without the hub's folders.
        ASSERT_TRUE(zolTest::writeAll(hub.data + "/UFILES.UFL", (tmp.file("hub-files/PRICES.TXT") + "\r\n").toLatin1()));
        // A set the hub does not have. It must be gone after the import, so the hot-key files that
        // arrive replace the store's sets instead of joining them.
        ASSERT_TRUE(zolTest::writeAll(store.data + "/HKSET9.SDF", "the store's old set"));
        seedStock();
        if (HasFatalFailure()) return;
        // Has to be taken after seedStock and before the run, because the hub's run closes the
        // order and the transfers and so changes the rows compared against.
        const std::vector<QStringList> hubStock = stockRows(hub, "12", "InvtVendors1");
        runDay_ = QDate::currentDate();

        // PELLHSVR comes last, when the other tasks have made their zips, and HAISND comes after
        // HNAMESND, whose request it carries out. HVENDSND has SENDAI=Y and so sends the vendors'
        // additional information itself.
        list(hub, "HUB.TSK",
             {"HDEPTSND TOSTORE=12", "HINVTSND TOSTORE=12 FROMSTORE=1 SENDNOTES=Y SENDVEND=Y", "HQTYSND TOSTORE=12", "HQPRCSND TOSTORE=12", "HUPCSND TOSTORE=12 FROMSTORE=1",
              "HCOSSND TOSTORE=12", "HMIXMSND TOSTORE=12", "HPRLCSND TOSTORE=12", "HPPRCSND TOSTORE=12",
              "HPRCCSND TOSTORE=12 PRICEFILE=" + tmp.file("hubprices.txt"),
              "HKITSND TOSTORE=12", "HPOSND TOSTORE=12", "HXFRSND TOSTORE=12", "HMTRXSND TOSTORE=12",
              // Without SENDAI=Y the customer export leaves its request to HAISND.
              "HNAMESND TOSTORE=12 SENDNOTES=Y", "HAISND TOSTORE=12", "HVENDSND TOSTORE=12 SENDNOTES=Y SENDAI=Y",
              "HAIDSND TOSTORE=12",
              "HCODESND TOSTORE=12", "HIUCSND TOSTORE=12", "HHOTKSND TOSTORE=12",
              "HPICTURESND TOSTORE=12 DATAPATH=" + tmp.file("hub-pictures"), "HFILESND TOSTORE=12",
              "PELLHSVR TOSTORE=12 IMPORTPATH=" + store.data});
        list(store, "STORE.TSK", {"SALLRCV", "SPRCCRCV UPDATEXFR=Y", "SPICRCV"});
        ASSERT_EQ(run(hub, "HUB.TSK"), 0) << output.toStdString()
                                          << zolTest::readAll(hub.data + "/PELLLOG.ZOL").toStdString();
        ASSERT_EQ(run(store, "STORE.TSK"), 0) << output.toStdString()
                                              << zolTest::readAll(store.data + "/PELLLOG.ZOL").toStdString();

        const QString log = QString::fromLatin1(zolTest::readAll(store.data + "/PELLLOG.ZOL"));
        checkStock(hubStock, log);
        EXPECT_EQ(departments(store).join('\n').toStdString(), departments(hub).join('\n').toStdString());
        QStringList carried = itemRows(hub, 1);
        // The numbers 1 and 12 select each site's own bar code table; the other queries read
        // tables of the same name at both sites.
        EXPECT_EQ(itemRows(store, 12), carried) << log.toStdString();
        EXPECT_EQ(read(store, "SELECT SL, ItemID, Description, RecordNum, Price FROM invt12 WHERE SL = '20000011'"),
                  read(hub, "SELECT SL, ItemID, Description, RecordNum, Price FROM invt1 WHERE SL = '20000011'"));
        // The store keeps the price list under its own number, 12 as 0012, byte for byte as the
        // hub's file was.
        EXPECT_EQ(zolTest::readAll(store.data + "/PRCC0012.LST"), priceList);
        // 3.5 and 4.99 come from the list's first line. The 'D' in Status stands neither in the
        // list nor in the row as inserted: the import with UPDATEXFR=Y sets it.
        EXPECT_EQ(read(store, "SELECT SL, Cost, Price, Status FROM invt12 WHERE SL = '100001'"), QStringList{"100001|3.5|4.99|D"});
        // Identifiers, names and the discount are the hub's; the three amounts are 0, STORENUM is
        // 12 and POLL is blank, which leaves the last value of the joined row empty.
        EXPECT_EQ(read(store, "SELECT NameID, ARCode, BUSINESS, DISCOUNT, TOTALSALES, BALANCE, ConsolidatedBalance, "
                              "STORENUM, POLL FROM Names WHERE NameID > 0 ORDER BY ARCode"),
                  (QStringList{QString::fromUtf8("500|C1|O'Brien Caf\u00e9 \u20ac|5|0|0|0|12|"), "501|C2|Second|0|0|0|0|12|"}))
            << log.toStdString();
        EXPECT_EQ(read(store, "SELECT VendorID, VENDCODE, BUSINESS FROM VENDOR"), QStringList{"7|ACME|Acme"});
        // Item notes are left out because checkStock compares them; these are the customer's and
        // the vendor's.
        EXPECT_EQ(read(store, "SELECT FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT FROM Notes WHERE FILECODE <> 'I' ORDER BY FILECODE"),
                  (QStringList{QString::fromUtf8("N|C1|0001|60|Pays on Fridays \u2013 \u201cgood\u201d"),
                               QString::fromUtf8("V|ACME|0001|60|Caf\u00e9 supplier")}));
        EXPECT_EQ(read(store, "SELECT DefinitionID, Description FROM AIDEF ORDER BY DefinitionID"),
                  (QStringList{QString::fromUtf8("1|Colour \u00e9"), "2|Size"}));
        EXPECT_EQ(read(store, "SELECT ARCode, DefinitionID, Info, UID FROM NameAdditionalInfo ORDER BY UID"),
                  (QStringList{QString::fromUtf8("C1|1|Blue \u20ac|11"), "C2|2|XL|12"}));
        EXPECT_EQ(read(store, "SELECT APCode, DefinitionID, Info, UID FROM VENDORAI"), QStringList{"ACME|2|Large|21"});
        // Asking for both codes makes the check two-sided: were store 7's user to arrive, a second
        // row would appear and the comparison would fail.
        EXPECT_EQ(read(store, "SELECT UserID, SalesCode, StoreNumber, ShortCut, FullName, Password, Status FROM SalesCode "
                              "WHERE SalesCode IN ('ANNE', 'OTHER')"),
                  QStringList{QString::fromUtf8("5|ANNE|12|AN|Anne Caf\u00e9|0A1B2C3D|A")});
        // The file checks compare raw bytes, so a text converted to another encoding on the way,
        // such as \xe9 turned into two UTF-8 bytes, would fail.
        EXPECT_EQ(zolTest::readAll(store.data + "/INTUSE.ZOL"), "A1 Office\r\nB2 O'Brien caf\xe9\r\n");
        EXPECT_EQ(zolTest::readAll(store.data + "/HKSET1.SDF"), "hot keys \x80");
        EXPECT_FALSE(QFile::exists(store.data + "/HKSET9.SDF"));
        EXPECT_EQ(zolTest::readAll(store.data + "/shoes/red.jpg"), "jpeg \xff\xd8");
        EXPECT_EQ(zolTest::readAll(store.data + "/PRICES.TXT"), "O'Brien \x80 prices");
        // A kind that ran with nothing to import logs its text with 'No ' in front, which logLine
        // refuses, so this list proves that each kind named really brought something. The pattern
        // \S+ accepts whichever task code wrote the line.
        for (const char* kind : {"Departments Imported", "Inventory Imported", "Inventory Qty Imported", "Qty Pricing Imported", "UPC'S Imported",
                                 "Consolidated Sales Files Imported", "MixMatchGroup Imported", "MixMatchItem Imported",
                                 "Price Level Imported", "Promo Pricing Imported", "Price Changes Imported", "Names Imported", "Name Notes Imported", "Vendors Imported", "Additional Info Definitions Imported",
                                 "Names Additional Info Imported", "Vendors Additional Info Imported", "Sales Codes Imported",
                                 "Internal Use Codes Imported", "Hot Key Files Imported", "Picture Files Imported",
                                 "User Files Imported", "Inventory Kits Imported", "Purchase Orders Imported",
                                 "Transfers Imported", "Matrix Group Imported", "Matrix Axises Imported",
                                 "Matrix Item Imported", "Inventory Notes Imported"})
            EXPECT_TRUE(log.contains(logLine("\\S+", kind))) << kind << "\n" << log.toStdString();
        // The password arrives in the SalesCode row but must not be written to the store's log.
        EXPECT_FALSE(log.contains("0A1B2C3D"));
        EXPECT_TRUE(exchangeFiles(hub.data).isEmpty()) << exchangeFiles(hub.data).join(' ').toStdString();
        EXPECT_TRUE(exchangeFiles(store.data).isEmpty()) << exchangeFiles(store.data).join(' ').toStdString();
        // Empty exchange folders alone would not show this: a file with the ending .ERROR in the
        // store's data folder fails the test as well.
        EXPECT_TRUE(QDir(store.data).entryList({"*.ERROR"}, QDir::Files).isEmpty());
    }
};

// Together with the test below, each engine is used once as the sending and once as the receiving
// side, so differences in types, dates and quoting are met in both directions.
TEST_F(WholeRoad, HubOnSqliteStoreOnPostgreSql) {
    ZOL_REQUIRE_PG();
    roundTrip(false, true);
}

// The hub's side is the one under PostgreSQL here: its seeding, its numbered tables, the exports
// and the status changes after sending.
TEST_F(WholeRoad, HubOnPostgreSqlStoreOnSqlite) {
    ZOL_REQUIRE_PG();
    roundTrip(true, false);
}

}  // namespace
