// The store combo of the transfer screens on a real database: store-table rows with and
// without the VRB.SET marker, names holding their number, the hub listed once, the
// STORES.PTH stores after them, and this store's number.
#include "fwrFixture.h"

#include "tables/zolDBRK_Store.h"
#include "transfer/fwrStoreCombo.h"
#include "transport/rk_Stores_Path.h"

namespace {

using namespace fwrTest;
using Item = StoreComboMemoryList::Item;

class FwrStoreCombo : public FwrSite {
protected:
    void SetUp() override {
        FwrSite::SetUp();
        // A skip raised in FwrSite::SetUp only returns from that function, so this one must stop
        // by itself or it would go on to seed and open tables for a skipped test.
        if (IsSkipped()) return;
        seedCommon(12);
        M::reset();
        ASSERT_TRUE(F::OpenAllTables());
        rk_Stores_Path::reset();
    }
    // The number goes in exactly as given, with its blanks or zeros, since the tests depend on how
    // "  12" and "0000" are read back.
    void store(const char* number, const char* name, int hub = 0) {
        zolDBRK_Store::module().reset();
        auto& s = zolDBRK_Store::gStoreRec;
        s.StoreNumber = number;
        s.Name = name;
        s.Hub = static_cast<qint16>(hub);
        ASSERT_TRUE(M::DBOperation(F::fwrStore, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    // Each item as its text, "=" and its ItemData.
    QStringList fill(bool all, int* listIndex = nullptr) {
        StoreComboMemoryList list;
        // The stale item shows that a fill clears the list first: were it kept, "stale=99" would
        // turn up among the items compared.
        list.addItem("stale", 99);
        rk_Stores_Path::gp_FillStoreCombo(list, QString(), all);
        if (listIndex) *listIndex = list.listIndex;
        QStringList out;
        for (const Item& i : list.items) out << i.text + "=" + QString::number(i.itemData);
        return out;
    }
    static QString named(const char* name) { return QString::fromLatin1(name).leftJustified(40, ' '); }
};

TEST_P(FwrStoreCombo, StoreTableThenPathsFileEachStoreOnce) {
    store("0000", "Head office", 1);
    store("  12", "Harbor");
    store("   3", "Store 0003 Riverside");
    // Store 3 is already in the table, 45 has no path and the second 44 repeats 0044 as a number,
    // so of these four entries only 0044 adds an item.
    ASSERT_TRUE(zolTest::writeAll(data + "/STORES.PTH",
                                  "[STORE]3 [DATAPATH]/s3 \r\n[STORE]0044 [DATAPATH]/s44 \r\n"
                                  "[STORE]45 [DATAPATH]  \r\n[STORE]44 [DATAPATH]/again \r\n"));
    fwrGlobal::gbVrbMarker = true;
    int index = -1;
    EXPECT_EQ(fill(true, &index), (QStringList{"*All=-1",
                                               named("Store 0003 Riverside") + "=3",
                                               "Store 0012  " + named("Harbor") + "=12",
                                               "Store 0044\t=44"}));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(fwrGlobal::gsHubStoreNumber, "0000") << "a hub numbered 0 is not listed but is the hub";
    // The value is this store's number, not its row: the list filled above has only rows 0 to 3.
    EXPECT_EQ(fwrGlobal::giThisStoreIndex, 12);
    fwrGlobal::gbVrbMarker = false;
    EXPECT_EQ(fill(false), (QStringList{named("Store 0003 Riverside") + "=3",
                                        "Store   12  " + named("Harbor") + "=12",
                                        "Store 0044\t=44"}))
        << "without the marker the number stands as stored; a name holding it is the item";
}

TEST_P(FwrStoreCombo, TheHubIsListedOnce) {
    store("   1", "Central", 1);
    store("   2", "North");
    // Entries 0001 and 0002 equal the table's "   1" and "   2" once read as numbers, so neither
    // is added a second time.
    ASSERT_TRUE(zolTest::writeAll(data + "/STORES.PTH",
                                  "[STORE]0001 [DATAPATH]/s1 \r\n[STORE]0002 [DATAPATH]/s2 \r\n"));
    fwrGlobal::gbVrbMarker = true;
    EXPECT_EQ(fill(false), (QStringList{"Store 0001(Hub)  " + named("Central") + "=1", "Store 0002  " + named("North") + "=2"}));
    // Stored as "   1", the hub number comes back without its blanks, while the zeros of "0000" in
    // the test above stay.
    EXPECT_EQ(fwrGlobal::gsHubStoreNumber, "1");
    EXPECT_EQ(fwrGlobal::giThisStoreIndex, 0) << "this store (12) is not listed";
}

INSTANTIATE_TEST_SUITE_P(Engines, FwrStoreCombo, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

}  // namespace
