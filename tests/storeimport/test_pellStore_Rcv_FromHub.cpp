// What the hub's exports write, these store imports read: the hub's vendor, bar-code,
// quantity, quantity-price, mix-and-match, consolidated-history and price-change exports
// run for store 12 into its import folder; the store's receive-all run (SALLRCV) then
// imports every package but the price changes, which it passes over and SPRCCRCV takes;
// every package applied again (its note in the book of packages taken lost) ends as once.
#include "hubRecordsFixture.h"
#include "exchange/pellExchangeTasks.h"
#include "hubexport/pellHubExports.h"
#include "tables/zolDBRK_ConsolidatedHistory.h"
#include "tables/zolDBRK_InvtQuantity.h"
#include "tables/zolDBRK_MIXGroupLevels.h"
#include "tables/zolDBRK_MixGroups.h"
#include "tables/zolDBRK_MixItem.h"
#include "tables/zolDBRK_QPrice.h"
#include "tables/zolDBRK_Store.h"
#include "tables/zolDBRK_Upc.h"
#include "tables/zolDBRK_Vendors.h"

#include "common/rk_Packed.h"

using namespace storeImportTest;

// One process and one database play both sides in turn: the test fills the tables as store 1,
// exports them, changes or empties them as store 12 and then imports. The hub's rows are therefore
// read before the exports run, since nothing else keeps them for the comparison.
class FromHub : public HubRecordsTest {
protected:
    void SetUp() override {
        HubRecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Both sets of tasks are needed, as one test dispatches the hub's sends and the store's
        // receives.
        pellHubExports::gp_RegisterTasks();
        pellExchangeTasks::gp_RegisterTasks();
        zolDBRK_Store::module().InitTable(R::tblStore, {dataPath});
        zolDBRK_Vendors::module().InitTable(R::tblVendors, {dataPath});
        // One table number is set up for two stores: the test reads UPC1 as the hub's rows and
        // UPC12 as what the import stored.
        zolDBRK_Upc::module().InitTable(R::tblUpc, {dataPath, QStringLiteral("12")});
        zolDBRK_Upc::module().InitTable(R::tblUpc, {dataPath, QStringLiteral("1")});
        zolDBRK_InvtQuantity::module().InitTable(R::tblInvtQuantity, {dataPath});
        zolDBRK_QPrice::module().InitTable(R::tblQPrice, {dataPath});
        zolDBRK_MixGroups::module().InitTable(R::tblMixGroups, {dataPath});
        zolDBRK_MIXGroupLevels::module().InitTable(R::tblMixGroupLevels, {dataPath});
        zolDBRK_MixItem::module().InitTable(R::tblMixItem, {dataPath});
        zolDBRK_ConsolidatedHistory::module().InitTable(R::tblConsolidatedHistory, {dataPath});
    }
    using InitArgs = zolDBRK_Frame::InitArgs;
    // A row of table t made from a packed record through its module (t pointed at its table).
    void hubRow(int t, const QByteArray& record, const InitArgs& at = {}) {
        zolDBRK_Frame::TableModule& m = *R::registry().Module(t);
        // An empty data path leaves the module on the table SetUp gave it. Only the bar codes pass
        // their own arguments, so that the row goes into UPC1 and not UPC12.
        if (!at.dataPath.isEmpty()) m.InitTable(t, at);
        rk_Packed::Reader reader(record);
        // A failed ASSERT leaves this helper alone; the calling test is marked failed but runs on.
        ASSERT_TRUE(m.Unpack(reader));
        ASSERT_TRUE(M::InsertRecord(t)) << t;
    }
    // The export path is the folder the imports read, so no package has to be carried over.
    // Further keys follow after a blank: FROMSTORE=1 gives "MANUAL=12 EXPORTPATH=<folder>
    // FROMSTORE=1".
    void hubExport(const char* task, const QString& more = {}) {
        EXPECT_TRUE(dispatch(QLatin1String(task), QStringLiteral("MANUAL=12 EXPORTPATH=") + inPath +
                                                      (more.isEmpty() ? more : QLatin1Char(' ') + more)))
            << task << "\n" << activity().toStdString();
    }
    // The rows of every table the packages fill, poll flags left out (each side has its own).
    QStringList tables(const QString& upcTable) {
        // The rows of all queries are joined into one list in a fixed order, so two states compare
        // with a single ==. VENDOR, the bar codes and ConsolidatedSales are read without ORDER BY,
        // which is enough while the test leaves one row in each; with more rows their order would
        // not be defined.
        QStringList out;
        for (const QString& sql :
             {QStringLiteral("SELECT VendorID, VENDCODE, BUSINESS, CITY, BALANCE, PAYMENTTERM, EMAIL FROM VENDOR"),
              QStringLiteral("SELECT SL, UPC, LABEL, InvUID FROM ") + upcTable,
              QStringLiteral("SELECT InvUID, Store, Quantity FROM InvtQuantity ORDER BY InvUID, Store"),
              QStringLiteral("SELECT InvUID, SL, QTY, PRICE, QPTYPE FROM qprice ORDER BY InvUID, QTY"),
              QStringLiteral("SELECT MixGroupUID, Label, Code, Built, StartDate, EndDate, Spare, Loyalty, AddlInfo FROM "
                             "MIXGROUPS ORDER BY MixGroupUID"),
              QStringLiteral("SELECT MixGroupLevelUID, MixGroupUID, QtyLevel, DiscountLevel, ChangeBy FROM MIXGRPLV "
                             "ORDER BY MixGroupLevelUID"),
              QStringLiteral("SELECT MixItemUID, GroupLabel, Code, MixGroupUID, InvUID FROM MIXItems ORDER BY MixItemUID"),
              QStringLiteral("SELECT Store, Invoice, InvDate, Amount, PaymentDesc, ARCode FROM ConsolidatedSales")})
            out << rowsOf(sql);
        return out;
    }
};

TEST_P(FromHub, WhatTheHubWritesTheStoreReads) {
    // The hub's rows (the hub is store 1), every one marked for sending.
    zolDBRK_Common::module().setFieldValue(QStringLiteral("StoreNumber"), 1);
    // The quote and the bytes above 0x7F must come through packing, SQL and both engines
    // unchanged, or the comparison with the hub's rows fails.
    hubRow(R::tblVendors, packedVendor(12, "ACME", "O'Brien Caf\xe9 \x80 Supplies"));
    hubRow(R::tblUpc, packedUpc("1001", "0001111", "Caf\xe9 \x93label\x94", 1001), InitArgs{dataPath, QStringLiteral("1")});
    hubRow(R::tblInvtQuantity, packedQuantity(77, 12, 55000));
    hubRow(R::tblInvtQuantity, packedQuantity(78, 3, 20000));
    hubRow(R::tblQPrice, packedQtyPrice("H5", 2, 90000, 5));
    hubRow(R::tblQPrice, packedQtyPrice("H5", 6, 80000, 5));
    hubRow(R::tblQPrice, packedQtyPrice("H7", 3, 50000, 7));
    hubRow(R::tblMixGroups, packedMixGroup(3, "Three", "H3"));
    hubRow(R::tblMixGroups, packedMixGroup(9, "Caf\xe9 nine", "H9"));
    hubRow(R::tblMixGroupLevels, packedMixLevel(1, 3, 2, 0.5f));
    hubRow(R::tblMixGroupLevels, packedMixLevel(2, 9, 4, 1.25f));
    hubRow(R::tblMixItem, packedMixItem(1, "Three", 3, 101));
    // The amount is in ten-thousandths: 250000 is stored as 25.
    hubRow(R::tblConsolidatedHistory, packedConsolidated(3, "0000101", 250000, "CUST1", "Sale", "20261215", "Y"));
    const QByteArray priceList = "100001\tCaf\xe9's\t3.5\t4.99\tx\tN\r\n100002\tx\t1\t2\tx\tY\r\n";
    ASSERT_TRUE(zolTest::writeAll(dir.file(QStringLiteral("hubprices.txt")), priceList));
    const QStringList hub = tables(QStringLiteral("UPC1"));

    hubExport("HVENDSND");
    hubExport("HUPCSND", QStringLiteral("FROMSTORE=1"));
    hubExport("HQTYSND");
    hubExport("HQPRCSND");
    hubExport("HMIXMSND");
    hubExport("HCOSSND");
    hubExport("HPRCCSND", QStringLiteral("PRICEFILE=") + dir.file(QStringLiteral("hubprices.txt")));
    QStringList codes;
    // The first four characters of a file name are its package code. Seven exports give nine
    // packages, and the exact comparison fails on a missing, extra or doubled one.
    for (const QString& f : entries(inPath)) codes << f.left(4);
    ASSERT_EQ(codes, (QStringList{"HBCS", "HBIQ", "HBPC", "HBQP", "HBUP", "HBVN", "HBXG", "HBXI", "HBXL"}));

    // The store before the packages: its own numbers, quantities and breaks.
    zolDBRK_Common::module().setFieldValue(QStringLiteral("StoreNumber"), 12);
    // These tables serve both sides, so the hub's rows must go before the import can prove that it
    // brings them back. UPC12 needs no emptying, as the hub's bar code went into UPC1.
    for (const char* table : {"VENDOR", "qprice", "MIXGROUPS", "MIXGRPLV", "MIXItems", "ConsolidatedSales"})
        M::Execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // The store's vendor 40 has the code ACME, as the hub's vendor 12 has. The later comparison
    // expects the hub's row alone, so this one must not survive beside it.
    hubRow(R::tblVendors, packedVendor(40, "ACME", "The store's Acme"));
    // This break shares its last number, 5, with the hub's two H5 breaks. It must be gone after
    // the import, or the store would show one row more than the hub.
    hubRow(R::tblQPrice, packedQtyPrice("S5", 1, 10000, 5));
    // The quantity rows stay but hold a wrong figure, so the import has to correct existing rows
    // here instead of adding new ones.
    M::Execute(QStringLiteral("UPDATE InvtQuantity SET Quantity = 1"));

    display.processLines.clear();
    // The packages are copied now because the import removes those it takes; the second run below
    // needs them back.
    std::map<QString, QByteArray> packages = waiting();
    EXPECT_TRUE(dispatch(QStringLiteral("SALLRCV"), QStringLiteral("STORE=12 IMPORTPATH=") + inPath))
        << activity().toStdString();
    const QStringList stored{"VENDOR", "UPC12", "InvtQuantity", "qprice", "MIXGROUPS", "MIXGRPLV", "MIXItems", "ConsolidatedSales"};
    // Unlike tables(), this snapshot takes the poll flags in too, so a second run that marks a row
    // for sending again would show.
    const QStringList once = wholeTables(stored);

    EXPECT_EQ(tables(QStringLiteral("UPC12")), hub) << activity().toStdString();
    for (const char* line : {"Vendors Imported", "UPC'S Imported", "Inventory Qty Imported", "Qty Pricing Imported",
                             "MixMatchGroup Imported", "MixMatchItem Imported", "Consolidated Sales Files Imported"})
        EXPECT_TRUE(display.processLines.contains(QLatin1String(line))) << line;
    QStringList left = entries(inPath);
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(left.front().startsWith(QLatin1String("HBPC"))) << "the receive-all run passes price changes over";

    EXPECT_TRUE(import(QStringLiteral("SPRCCRCV")));
    // The list must arrive byte for byte, with its tabs, line ends and the byte 0xE9.
    EXPECT_EQ(zolTest::readAll(dataPath + QStringLiteral("/PRCC0012.LST")), priceList);
    EXPECT_EQ(entries(inPath), QStringList());
    // Every package applied again, its note in the book lost: it ends as once, poll flags
    // and all (nothing more goes back to the hub).
    for (auto it = packages.begin(); it != packages.end();)
        it = it->first.startsWith(QLatin1String("HBPC")) ? packages.erase(it) : std::next(it);
    // The price changes were dropped from the map above: the receive-all run would leave them
    // lying, and the folder is expected empty at the end.
    bringAgainUnnoted(packages);
    EXPECT_TRUE(dispatch(QStringLiteral("SALLRCV"), QStringLiteral("STORE=12 IMPORTPATH=") + inPath)) << log().toStdString();
    EXPECT_EQ(wholeTables(stored), once);

    EXPECT_EQ(entries(inPath), QStringList());
}

// The whole round trip runs once on each engine.
INSTANTIATE_TEST_SUITE_P(Engines, FromHub, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
