// The item-vendors and UPC tables of a store: names per store, the widening of the old
// 15-wide item code with its rows kept, loads, keys, the packed UPC record.
#include "tablesFixture.h"
#include "tables/zolDBRK_Inventory_Vendors.h"
#include "tables/zolDBRK_Upc.h"

#include <QtEndian>

using namespace tablesTest;
using zolDBRK_Inventory_Vendors::gInventoryVendorsRec;
using zolDBRK_Upc::gUpcRec;
namespace InvVendors = zolDBRK_Inventory_Vendors;
namespace U = zolDBRK_Upc;

// Checks the vendor and UPC records as packed bytes and insert text, then as real tables on a
// database engine. The database tests fill a global record, call M::DBOperation with a table slot
// and read the answer from that same global, so values left from an insert have to be cleared or
// overwritten before a read can prove anything. InitTable comes ahead of those operations because
// it gives the slot its table name and creates or widens the table.
TEST(UpcRecordLayout, AUpcRowPacksTo58Bytes) {
    U::module().reset();
    gUpcRec.SL = QStringLiteral("SL1");
    gUpcRec.UPC = QStringLiteral("012345678905");
    // The character 0xC4 has to pack as one byte, as the expected bytes below show; a two-byte
    // encoding would shift the fields after LABEL.
    gUpcRec.LABEL = QStringLiteral("Label \xC4");
    gUpcRec.POLL = QStringLiteral("Y");
    gUpcRec.InvUID = -70001;
    QByteArray want;
    want += QByteArray("SL1").leftJustified(8, ' ');
    want += QByteArray("012345678905").leftJustified(15, ' ');
    want += QByteArray("Label \xC4").leftJustified(30, ' ');
    want += 'Y';
    char n[4];
    // -70001 is FFFEEE8F in hex, so the low byte comes first: 8F EE FE FF. The value does not fit
    // in 16 bits, so a field packed too short would show.
    qToLittleEndian<qint32>(-70001, n);
    want += QByteArray(n, 4);
    // 8 + 15 + 30 + 1 + 4 makes 58, with no filler between the fields.
    ASSERT_EQ(want.size(), U::kPackedSize);
    EXPECT_EQ(U::module().Pack().toHex(), want.toHex());
    // The record still holds the values just packed, so it is emptied first; otherwise an Unpack
    // that did nothing would pass.
    U::module().reset();
    rk_Packed::Reader r(want.constData(), want.size());
    ASSERT_TRUE(U::module().Unpack(r));
    EXPECT_EQ(gUpcRec.InvUID, -70001);
    EXPECT_EQ(gUpcRec.POLL, QStringLiteral("Y"));
}

TEST(InventoryVendorsRecordLayout, ClearedValueList) {
    InvVendors::module().reset();
    InvVendors::ClearRecord();
    // Cleared text fields go out as blanks at full width, 15 for the vendor code and 25 for the
    // item code and catalogue number, while the two numbers go out as a bare 0.
    EXPECT_EQ(InvVendors::module().InsertValues(), QStringLiteral("0,'") + QString(15, QLatin1Char(' ')) + QStringLiteral("','") +
                                     QString(25, QLatin1Char(' ')) + QStringLiteral("','") + QString(25, QLatin1Char(' ')) +
                                     QStringLiteral("',0"));
    EXPECT_EQ(InvVendors::module().PackedSize(), InvVendors::kPackedSize);
}

class ItemVendors : public TablesTest {
protected:
    static constexpr int kV = R::tblInventoryVendors;
    static constexpr int kU = R::tblUpc;
    void SetUp() override {
        TablesTest::SetUp();
        // A skip inside the base SetUp returns from that function alone, so it has to be asked for
        // here before an engine is opened.
        if (IsSkipped()) return;
        InvVendors::module().reset();
        U::module().reset();
        openEngine();
        R::registry().install();
    }
    // Starts from a cleared record so nothing from an earlier read leaks into the row, and returns
    // false when the insert is refused. Cost counts ten-thousandths: the default 12345 stands for
    // 1.2345.
    bool insertVendor(int recordNum, const QString& ap, const QString& item, const QString& catalog, qint64 cost = 12345) {
        InvVendors::ClearRecord();
        gInventoryVendorsRec.RecordNum = recordNum;
        gInventoryVendorsRec.APCode = ap;
        gInventoryVendorsRec.ItemID = item;
        gInventoryVendorsRec.CatalogID = catalog;
        gInventoryVendorsRec.Cost = cost;
        return M::DBOperation(kV, opInsert, 0);
    }
};

TEST_P(ItemVendors, EachStoreHasItsTablesAndTheSlotNamesTheLast) {
    // Both stores share one slot. The second call points it at InvtVendors14, yet InvtVendors12
    // stays in the database with its five columns.
    InvVendors::InitTable(kV, dataPath, QStringLiteral("12"));
    InvVendors::InitTable(kV, dataPath, QStringLiteral("14"));
    EXPECT_EQ(M::gTableDefs().at(kV).TableName, QStringLiteral("InvtVendors14"));
    EXPECT_EQ(M::gTableDefs().at(kV).DisplayName, QStringLiteral("Inventory Vendors"));
    EXPECT_EQ(columnsOf(QStringLiteral("InvtVendors12")).size(), 5);
    EXPECT_EQ(indexesOf(QStringLiteral("InvtVendors14")).size(), 3 + 1);
    U::module().InitTable(kU, {dataPath, QStringLiteral("12")});
    EXPECT_EQ(M::gTableDefs().at(kU).TableName, QStringLiteral("UPC12"));
    EXPECT_EQ(M::gTableDefs().at(kU).DisplayName, QStringLiteral("UPC Lookup"));
    EXPECT_EQ(indexesOf(QStringLiteral("UPC12")).size(), 5);
    // Every start after the first runs nothing that changes the schema.
    const QStringList once = schema();
    InvVendors::InitTable(kV, dataPath, QStringLiteral("14"));
    U::module().InitTable(kU, {dataPath, QStringLiteral("12")});
    EXPECT_EQ(schema(), once);
    // A six-digit store and one with a letter are both refused: the slot's earlier table name is
    // emptied and no table is created.
    for (const char* bad : {"123456", "x1"}) {
        InvVendors::InitTable(kV, dataPath, QLatin1String(bad));
        U::module().InitTable(kU, {dataPath, QLatin1String(bad)});
        EXPECT_TRUE(M::gTableDefs().at(kV).TableName.isEmpty());
        EXPECT_TRUE(M::gTableDefs().at(kU).TableName.isEmpty());
    }
    EXPECT_EQ(schema(), once);
}

TEST_P(ItemVendors, AnOldNarrowTableIsWidenedWithItsRows) {
    exec(QStringLiteral("Create Table InvtVendors5 (RecordNum INTEGER , APCode CHAR (15) NOT NULL , "
                        "ItemID CHAR (15) DEFAULT  ' ', CatalogID CHAR (15) DEFAULT  ' ', Cost DECIMAL (18,4),)"));
    // The unique index exists before the widening, so InitTable has to bring it through along with
    // the rows.
    exec(QStringLiteral("Create UNIQUE Index idx_2 On InvtVendors5 (ItemID, APCode)"));
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("INSERT INTO InvtVendors5 (RecordNum, APCode, ItemID, CatalogID, Cost) VALUES (?, ?, ?, ?, ?)"),
             {i, QStringLiteral("VEND%1").arg(i), QStringLiteral("ITEM%1").arg(i), QStringLiteral("CAT%1").arg(i), 1.5 * i});
    InvVendors::InitTable(kV, dataPath, QStringLiteral("5"));
    EXPECT_EQ(M::CountRows(kV), 3);
    EXPECT_TRUE(indexesOf(QStringLiteral("InvtVendors5")).join(QLatin1Char(',')).contains(QStringLiteral("idx_2"), Qt::CaseInsensitive));
    // Both codes are exactly 25 characters, filling the new width, so a column still 15 wide could
    // not hand them back whole.
    ASSERT_TRUE(insertVendor(9, QStringLiteral("V9"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"),
                             QStringLiteral("abcdefghijklmnopqrstuvwxy")));
    // The record number and catalogue number differ from the row before; the repeated pair of item
    // code and vendor is what the unique index refuses.
    EXPECT_FALSE(insertVendor(10, QStringLiteral("V9"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"), QString()))
        << "idx_2 over the widened column";
    // Without the reset, the catalogue number left by the inserts could be mistaken for one that
    // was read.
    InvVendors::module().reset();
    gInventoryVendorsRec.ItemID = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");
    ASSERT_TRUE(M::DBOperation(kV, opGetEqual, 3));
    EXPECT_EQ(gInventoryVendorsRec.CatalogID, QStringLiteral("abcdefghijklmnopqrstuvwxy"));
    gInventoryVendorsRec.ItemID = QStringLiteral("ITEM2");
    ASSERT_TRUE(M::DBOperation(kV, opGetEqual, 3));
    EXPECT_EQ(gInventoryVendorsRec.RecordNum, 2);
    // Row 2 was stored as 1.5 * 2 = 3.0 and reads back as 30000 ten-thousandths, so the old costs
    // survive the widening.
    EXPECT_EQ(gInventoryVendorsRec.Cost, 30000);
    const QStringList once = schema();
    InvVendors::InitTable(kV, dataPath, QStringLiteral("5"));
    EXPECT_EQ(schema(), once) << "the next start finds the item code 25 long and does nothing";
}

TEST_P(ItemVendors, KeysThreeAndFourAndTheCostCap) {
    InvVendors::InitTable(kV, dataPath, QStringLiteral("1"));
    // The two costs sit on either side of the cap: 999,999,999.0000 and 1,000,000,000.0000. Both
    // inserts succeed; the difference shows when the rows are read.
    ASSERT_TRUE(insertVendor(1, QStringLiteral("V1"), QStringLiteral("SAME"), QStringLiteral("C1"), 9'999'999'990'000LL));
    ASSERT_TRUE(insertVendor(2, QStringLiteral("V2"), QStringLiteral("I2"), QStringLiteral("SAME"), 10'000'000'000'000LL));
    InvVendors::module().reset();
    // SAME is the item code of row 1 and the catalogue number of row 2. With both fields set, the
    // row that comes back tells which field the key searches by.
    gInventoryVendorsRec.ItemID = QStringLiteral("SAME");
    gInventoryVendorsRec.CatalogID = QStringLiteral("SAME");
    ASSERT_TRUE(M::DBOperation(kV, opGetEqual, 3));
    EXPECT_EQ(gInventoryVendorsRec.RecordNum, 1) << "key 3 is the item code";
    EXPECT_EQ(gInventoryVendorsRec.Cost, 9'999'999'990'000LL) << "999,999,999 is kept";
    InvVendors::module().reset();
    gInventoryVendorsRec.CatalogID = QStringLiteral("SAME");
    ASSERT_TRUE(M::DBOperation(kV, opGetEqual, 4));
    EXPECT_EQ(gInventoryVendorsRec.RecordNum, 2) << "key 4 is the catalogue number";
    EXPECT_EQ(gInventoryVendorsRec.Cost, 0) << "above 999,999,999 loads as 0";
}

TEST_P(ItemVendors, UpcCodesAreUniqueAndKeyOneReadsByItemThenCode) {
    U::module().InitTable(kU, {dataPath, QStringLiteral("2")});
    // Changes the global record and leaves it as the insert left it, which lets the test look at
    // LABEL afterwards.
    auto put = [&](const QString& sl, const QString& upc, const QString& label) {
        gUpcRec.SL = sl;
        gUpcRec.UPC = upc;
        gUpcRec.LABEL = label;
        gUpcRec.POLL = QStringLiteral("Y");
        gUpcRec.InvUID = 7;
        return M::DBOperation(kU, opInsert, 0);
    };
    // Code 222 goes in before 111, so the ordered read further down cannot pass on insertion
    // order.
    ASSERT_TRUE(put(QStringLiteral("A"), QStringLiteral("222"), QStringLiteral("Bob's")));
    EXPECT_EQ(gUpcRec.LABEL.trimmed(), QStringLiteral("Bob's"));
    ASSERT_TRUE(put(QStringLiteral("A"), QStringLiteral("111"), QString()));
    EXPECT_FALSE(put(QStringLiteral("B"), QStringLiteral("111"), QString())) << "a bar code names one row";
    // The record in memory keeps its apostrophe, but the stored text has a blank in its place, so
    // the column is read with plain SQL.
    EXPECT_EQ(column(QStringLiteral("SELECT LABEL FROM UPC2 WHERE UPC = '222'")).value(0).trimmed(), QStringLiteral("Bob s"));
    // Both rows have item code A, so the second key segment, the bar code, decides their order.
    U::module().SetKey(kU, 1);
    EXPECT_EQ(M::gTableDefs().at(kU).KeySegments, 2);
    ASSERT_TRUE(M::DBOperation(kU, opGetFirst, 1));
    EXPECT_EQ(gUpcRec.UPC.trimmed(), QStringLiteral("111")) << "item code, then bar code";
    // Goes on from the position opGetFirst set, so it has to use the same key number.
    ASSERT_TRUE(M::DBOperation(kU, opGetNext, 1));
    EXPECT_EQ(gUpcRec.UPC.trimmed(), QStringLiteral("222"));
}

// Runs each TEST_P above once per engine; the two plain TEST cases need no database and stay
// outside.
INSTANTIATE_TEST_SUITE_P(Engines, ItemVendors, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
