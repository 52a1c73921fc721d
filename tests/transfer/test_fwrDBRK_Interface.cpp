// zolFwr's table registry on a real database: what OpenAllTables creates for this store,
// the road without a company row, and ReopenAllTables' stop at the first failing slot.
#include "fwrFixture.h"

#include "tables/zolDBRK_Inventory.h"

namespace {

using namespace fwrTest;

// Runs zolFwr's table registry against a real SQLite or PostgreSQL database. A case starts from
// the site that FwrSite builds; where it needs open tables it seeds the COMMON row, resets the
// engine's state and calls OpenAllTables again, because the per-store table names follow the store
// number in that row. The cases then look at the shared descriptors and record globals, which is
// where opening and reading leave their results.
class FwrRegistry : public FwrSite {};

TEST_P(FwrRegistry, OpensThisStoresTablesAndTheSharedOnes) {
    seedCommon(12);
    // seedCommon has already made one open that failed for lack of a company row; the reset lets
    // the next open start afresh.
    M::reset();
    fwrGlobal::reset();
    ASSERT_TRUE(F::OpenAllTables());
    const QStringList t = tables();
    for (const char* name : {"common", "invt12", "upc12", "invtvendors12", "pohistory12", "notes", "salescode",
                             "vendor", "stores", "loginsec", "departments", "poheader", "poline"})
        EXPECT_TRUE(t.contains(QLatin1String(name))) << name << " missing from " << t.join(' ').toStdString();
    // A store number of 0 would give this name, so its absence shows that no per-store table was
    // made before the COMMON row was read.
    EXPECT_FALSE(t.contains("invt0"));
    EXPECT_EQ(fwrGlobal::gsSourceStore, "12");
    EXPECT_EQ(fwrGlobal::gsDestinationStore, "12");
    EXPECT_EQ(fwrGlobal::gsViewStore, "12");
    EXPECT_EQ(M::giTableCount, 24);
    EXPECT_EQ(M::gTableDefs().at(F::fwrInventory).TableName, "invt12");
    EXPECT_EQ(M::gTableDefs().at(F::fwrPOHistory).TableName, "POHistory12");
    // The second database open empties slot 0's descriptor; the row stays in the record.
    EXPECT_EQ(M::gTableDefs().at(F::fwrCommon).TableName, "");
    EXPECT_EQ(zolDBRK_Common::gCommonRec.StoreNumber, 12);
    EXPECT_TRUE(F::ReopenAllTables());
}

TEST_P(FwrRegistry, WithoutACompanyRowNothingElseIsDescribed) {
    goDataPath().setDataPath(data);
    // A value that differs from this site's store, so that a failing open that touched it would
    // show.
    fwrGlobal::gsSourceStore = "7";
    EXPECT_FALSE(F::OpenAllTables());
    const QStringList t = tables();
    EXPECT_TRUE(t.contains("common"));
    for (const char* name : {"invt0", "upc0", "invtvendors0", "pohistory0", "salescode"})
        EXPECT_FALSE(t.contains(QLatin1String(name))) << name;
    EXPECT_EQ(fwrGlobal::gsSourceStore, "7") << "the store values keep what they held";
}

TEST_P(FwrRegistry, ReopenStopsAtTheFirstSlotThatDoesNotOpen) {
    seedCommon(12);
    M::reset();
    ASSERT_TRUE(F::OpenAllTables());
    auto& defs = M::gTableDefs();
    // The start-up slots are all marked closed, so a nonzero IsOpen afterwards must come from the
    // reopening.
    for (int s = 0; s < F::kStartupSlots; ++s) defs.at(s).IsOpen = 0;
    defs.at(F::fwrUpc).TableName = QStringLiteral("no such;table");
    EXPECT_FALSE(F::ReopenAllTables());
    EXPECT_NE(defs.at(F::fwrInventory).IsOpen, 0) << "slots before it opened";
    EXPECT_EQ(defs.at(F::fwrVendors).IsOpen, 0) << "slots after it were not tried";
    EXPECT_EQ(defs.at(F::fwrPOLine).IsOpen, 0);
}

TEST_P(FwrRegistry, OneModuleAndRecordServeSeveralSlots) {
    seedCommon(12);
    M::reset();
    ASSERT_TRUE(F::OpenAllTables());
    auto& r = F::registry();
    EXPECT_EQ(r.Module(F::fwrDestInventory), r.Module(F::fwrInventory));
    EXPECT_EQ(r.Module(F::fwrSourcePOHistory), r.Module(F::fwrPOHistory));
    EXPECT_EQ(r.Module(99), nullptr);
    EXPECT_EQ(F::InsertValues(99), "");
    F::SetKey(99, 1);  // nothing, no error
    // Slot 19 names the destination's items; a read through it fills this store's record.
    zolDBRK_Inventory::module().reset();
    zolDBRK_Inventory::gInventoryRec.SL = "00000017";
    zolDBRK_Inventory::gInventoryRec.Description = "Claw hammer";
    zolDBRK_Inventory::gInventoryRec.RecordNum = 17;
    ASSERT_TRUE(M::DBOperation(F::fwrInventory, opInsert, 0));
    // Described for store 12, this slot names the same invt12 table as fwrInventory, so the row
    // just inserted can be found through it.
    r.Module(F::fwrDestInventory)->InitTable(F::fwrDestInventory, {data, "12", {}, {}});
    // Emptying the shared record first means that the description checked below must come from the
    // read, not from the insert.
    zolDBRK_Inventory::module().reset();
    zolDBRK_Inventory::gInventoryRec.SL = "00000017";
    ASSERT_TRUE(M::DBOperation(F::fwrDestInventory, opGetEqual, 1));
    EXPECT_EQ(zolDBRK_Inventory::gInventoryRec.Description.trimmed(), "Claw hammer");
}

INSTANTIATE_TEST_SUITE_P(Engines, FwrRegistry, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

}  // namespace
