// Finding an item from a typed code on a real database: the lookup orders, the special
// stock numbers, UPCs with and without their outer digits, price-embedded bar codes,
// aliases, and the quantity of an item at another store.
#include "fwrFixture.h"

#include "common/zolFormats.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtQuantity.h"
#include "tables/zolDBRK_Upc.h"
#include "transfer/zolInventory_Ops.h"

namespace {

using namespace fwrTest;
namespace I = zolDBRK_Inventory;
namespace Ops = zolInventory_Ops;

class FwrFindItem : public FwrStore12 {
protected:
    void SetUp() override {
        FwrStore12::SetUp();
        if (IsSkipped()) return;
        fwrGlobal::gbAlphaItemCodes = false;
    }
    // An item of this store; `sl` in typed form, `itemID` as typed (keyed as stored).
    void item(qint32 recordNum, const char* sl, const char* itemID, const QString& description = "ITEM",
              float qty = 0) {
        I::ClearRecord();
        auto& r = I::gInventoryRec;
        r.RecordNum = recordNum;
        r.SL = zolFormats::gfs_UnformatSL(zolFormats::gfs_NormalizeSLEntry(sl));
        r.ItemID = zolFormats::gfs_ItemIDKey(itemID, false);
        r.Description = description;
        r.QtyOnHand = qty;
        ASSERT_TRUE(M::DBOperation(F::fwrInventory, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    void upc(const char* code, const char* sl) {
        zolDBRK_Upc::module().reset();
        zolDBRK_Upc::gUpcRec.UPC = code;
        zolDBRK_Upc::gUpcRec.SL = zolFormats::gfs_UnformatSL(zolFormats::gfs_NormalizeSLEntry(sl));
        ASSERT_TRUE(M::DBOperation(F::fwrUpc, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    void order(const char* letter) { zolDBRK_Common::gCommonRec.OrderOfLookup = letter; }
    // The RecordNum of the item found, 0 when none.
    qint32 find(const QString& code) {
        I::gInventoryRec.RecordNum = 0;
        return Ops::gfb_FindItem(code) ? I::gInventoryRec.RecordNum : 0;
    }
};

TEST_P(FwrFindItem, LookupOrderDecidesWhichKindWins) {
    item(101, "123", "AAA");   // SL 123
    item(102, "77", "123");    // item ID 123
    item(103, "88", "BBB");
    upc("123", "88");          // UPC 123
    const struct { const char* order; qint32 found; } table[] = {
        {"S", 101}, {"I", 102}, {"U", 103}, {" ", 0}, {"X", 0},
    };
    for (const auto& row : table) {
        order(row.order);
        EXPECT_EQ(find("123"), row.found) << "order " << row.order;
    }
    order("S");
    EXPECT_EQ(find("BBB"), 103) << "an item ID when no SL matches";
    EXPECT_EQ(find("  77.0"), 102);
    EXPECT_EQ(find("nothing"), 0);
}

TEST_P(FwrFindItem, SpecialStockNumbersAndRecordNumbers) {
    item(7, "5", "SEVEN");
    item(200, "~POUT", "NOTPOUT");  // a row that holds a special number is found as a row
    order("S");
    EXPECT_FALSE(Ops::gfb_FindItemBySL("5")) << "record numbers up to 10 are never found";
    EXPECT_EQ(I::ReadBySL("      5 ", false), 7);
    EXPECT_EQ(I::ReadBySL("~VCOUPN ", true), 7);
    EXPECT_EQ(I::ReadBySL("~VCOUPN ", false), 0);
    EXPECT_EQ(I::ReadBySL("~DPOUT  ", true), -1);
    EXPECT_EQ(I::ReadBySL("~ROA    ", true), 2);
    EXPECT_EQ(I::ReadBySL("       0", true), 0);
    EXPECT_EQ(I::ReadBySL("    4242", true), 999999);
    EXPECT_EQ(I::ReadBySL("it's   ", true), 999999) << "a quote is a value, not SQL";
    // ~POUT is a stored SL here: "~POUT" normalises to "~POUT  " + " " only as typed text.
    EXPECT_TRUE(I::ReadByRecordNum(200));
    EXPECT_EQ(I::gInventoryRec.ItemID.trimmed(), "NOTPOUT");
    EXPECT_EQ(I::SLByRecordNum(7), "      5 ");
    EXPECT_EQ(I::SLByRecordNum(999), "");
    EXPECT_FALSE(I::ReadByRecordNum(999));
}

TEST_P(FwrFindItem, UpcWithAndWithoutOuterDigits) {
    item(301, "300", "UPCITEM");
    upc("1234567890", "300");
    order("U");
    const struct { const char* code; qint32 found; } table[] = {
        {"012345678905", 301},  // number-system and check digit dropped
        {"01234567890", 301},   // number-system digit dropped
        {"1234567890", 301},
        {" 1234567890 ", 301},
        {"0123456789", 0},      // ten characters: not tried again
        {"9123456789051", 0},   // thirteen: not tried again
        {"1234567890123456", 0},
    };
    for (const auto& row : table) EXPECT_EQ(Ops::gfb_FindItemByUPC(row.code) ? I::gInventoryRec.RecordNum : 0, row.found) << row.code;
}

TEST_P(FwrFindItem, PriceEmbeddedBarCodes) {
    item(401, "4567", "PRICED");
    order("S");
    // 2 0 4567 | price check 0 | price 0199 | UPC check 3.
    EXPECT_TRUE(Ops::gfb_FindItemByPriceUPC("204567001993"));
    EXPECT_EQ(I::gInventoryRec.RecordNum, 401);
    EXPECT_EQ(find("204567001993"), 401) << "the last kind gfb_FindItem tries";
    EXPECT_FALSE(Ops::gfb_FindItemByPriceUPC("204567101990")) << "price check digit wrong (UPC check right)";
    EXPECT_FALSE(Ops::gfb_FindItemByPriceUPC("204567001994")) << "UPC check digit wrong";
    EXPECT_FALSE(Ops::gfb_FindItemByPriceUPC("304567001990")) << "not a price code";
    EXPECT_FALSE(Ops::gfb_FindItemByPriceUPC("20456700199")) << "eleven digits";
    EXPECT_FALSE(Ops::gfb_FindItemByPriceUPC("2045670019A3"));
    // A right price code whose item is missing.
    EXPECT_FALSE(Ops::gfb_FindItemByPriceUPC("209999001992"));
}

TEST_P(FwrFindItem, AliasesAreFollowedAndLoopsEnd) {
    item(501, "12345", "REAL");
    item(502, "900", "ALIAS", "ALT#12345");
    item(503, "901", "LOOPA", "ALT#902");
    item(504, "902", "LOOPB", "ALT#901");
    item(505, "903", "SELF", "ALT#903");
    order("S");
    EXPECT_EQ(find("900"), 501);
    EXPECT_EQ(find("901"), 0);
    EXPECT_EQ(find("903"), 0);
}

TEST_P(FwrFindItem, AlphanumericItemCodesTryTheEqualsForm) {
    fwrGlobal::gbAlphaItemCodes = true;
    I::ClearRecord();
    I::gInventoryRec.RecordNum = 601;
    I::gInventoryRec.SL = "    601 ";
    I::gInventoryRec.ItemID = zolFormats::gfs_ItemIDKey("=abc", true);
    ASSERT_TRUE(M::DBOperation(F::fwrInventory, opInsert, 0));
    order("I");
    EXPECT_EQ(find("ABC"), 601);
    EXPECT_TRUE(Ops::gfv_FindItemByItemID("abc"));
    fwrGlobal::gbAlphaItemCodes = false;
    EXPECT_FALSE(Ops::gfv_FindItemByItemID("abc"));
    EXPECT_FALSE(Ops::gfv_FindItemBySubDescription("ITEM"));
}

// Items as a store holds them after the hub's item export (stock numbers and item IDs as
// the hub keyed them): an item ID is found by itself, letters or not, whatever VRB.SET
// says; a stock number by its stored (00000001) or shown (0000000.1) form; "1" is stock
// number 1, another item's. VRB.SET (gbAlphaItemCodes) adds the "=" form: a code not found
// is tried once more as "=" and the code, the item ID some sites give an item.
TEST_P(FwrFindItem, ItemsAsTheHubSentThemAreFoundByItemIDAndStockNumber) {
    const auto stored = [](qint32 recordNum, const char* sl, const char* itemID) {
        I::ClearRecord();
        I::gInventoryRec.RecordNum = recordNum;
        I::gInventoryRec.SL = QLatin1String(sl);
        I::gInventoryRec.ItemID = QLatin1String(itemID);
        ASSERT_TRUE(M::DBOperation(F::fwrInventory, opInsert, 0)) << M::gsDBMessage.toStdString();
    };
    stored(11, "00000001", "APPLE-1");
    stored(12, "00000002", "=12345");
    stored(14, "00000004", "777");
    stored(3, "00000003", "MERLOT-75");  // a record number kept for the special stock numbers
    order("I");
    const struct {
        const char* typed;
        qint32 found, withVrb;
    } table[] = {
        {"APPLE-1", 11, 11}, {"apple-1", 11, 11}, {"00000001", 11, 11}, {"0000000.1", 11, 11},
        {"1", 0, 0},         {"12345", 0, 12},    {"00000002", 12, 12}, {"MERLOT-75", 3, 3},
        {"00000003", 0, 0},  {"777", 14, 14},
    };
    for (bool vrb : {false, true}) {
        fwrGlobal::gbAlphaItemCodes = vrb;
        for (const auto& row : table)
            EXPECT_EQ(find(QLatin1String(row.typed)), vrb ? row.withVrb : row.found) << row.typed << (vrb ? " with VRB.SET" : "");
    }
    order(" ");
    EXPECT_EQ(find("APPLE-1"), 0) << "a company row without a lookup order tries none of the three kinds";
}

TEST_P(FwrFindItem, QuantityOnHandAtStore) {
    item(701, "70", "QTY", "ITEM", 4.5f);
    zolDBRK_InvtQuantity::module().reset();
    auto& q = zolDBRK_InvtQuantity::gInvtQuantityRec;
    q.InvUID = 701;
    q.Store = 3;
    q.Quantity = 125000;  // 12.5
    ASSERT_TRUE(M::DBOperation(F::fwrInvtQuantity, opInsert, 0)) << M::gsDBMessage.toStdString();
    const QString sl = "     70 ";
    I::ClearRecord();
    I::gInventoryRec.QtyOnHand = 2.25f;
    EXPECT_EQ(fwrGlobal::QtyOnHandText(fwrGlobal::QtyOnHandAtStore(sl, 12)), "2.25") << "this store: nothing read";
    const QVariant at3 = fwrGlobal::QtyOnHandAtStore(sl, 3);
    EXPECT_EQ(fwrGlobal::QtyOnHandText(at3), "12.5");
    EXPECT_EQ(I::gInventoryRec.RecordNum, 701) << "the item is loaded";
    EXPECT_FALSE(fwrGlobal::QtyOnHandAtStore(sl, 4).isValid()) << "no row: Empty";
    EXPECT_EQ(fwrGlobal::QtyOnHandText(QVariant()), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, FwrFindItem, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

}  // namespace
