// Quantity prices and kits: the 25-byte quantity-price record against bytes written out
// by hand, the keys that order an item's breaks, the kit rows a non-unique key admits and
// the value lists of both.
#include "tablesFixture.h"

#include "common/rk_Conv.h"
#include "tables/zolDBRK_Kits.h"
#include "tables/zolDBRK_QPrice.h"

using namespace tablesTest;
using zolDBRK_Kits::gKitsRec;
using zolDBRK_QPrice::gQPriceRec;
namespace Q = zolDBRK_QPrice;
namespace Kits = zolDBRK_Kits;

TEST(QPriceRecordLayout, TwentyFiveBytesBothWays) {
    // The bytes follow the record's order, little-endian: the code padded to 8, the quantity 12 as
    // a 4-byte float (41400000 hex, low byte first), the price as an 8-byte count of
    // ten-thousandths (4.5 is 45000, hex AFC8), one blank for the type and the item 77 (hex 4D) in
    // 4 bytes. That makes 8 + 4 + 8 + 1 + 4 = 25.
    const QByteArray bytes = QByteArray("ABC     ") + QByteArray::fromHex("00004041") +
                             QByteArray::fromHex("C8AF000000000000") + QByteArray::fromHex("20") +
                             QByteArray::fromHex("4D000000");
    ASSERT_EQ(bytes.size(), Q::kPackedSize);
    Q::module().reset();
    Q::module().setFieldValue(QStringLiteral("SL"), QStringLiteral("ABC"));
    gQPriceRec.QTY = 12;
    gQPriceRec.PRICE = 45000;  // 4.5
    // An empty type is packed as a blank, the byte 20 hex, and not as a zero byte.
    Q::module().setFieldValue(QStringLiteral("QPTYPE"), QString());
    gQPriceRec.InvUID = 77;
    EXPECT_EQ(Q::module().Pack().toHex(' '), bytes.toHex(' '));

    // The record is emptied first, so the values compared below can only come from the bytes.
    Q::module().reset();
    rk_Packed::Reader r(bytes);
    ASSERT_TRUE(Q::module().Unpack(r));
    EXPECT_EQ(gQPriceRec.SL, QStringLiteral("ABC     "));
    EXPECT_EQ(gQPriceRec.QTY, 12.0f);
    EXPECT_EQ(gQPriceRec.PRICE, 45000);
    EXPECT_EQ(gQPriceRec.QPTYPE, QStringLiteral(" "));
    EXPECT_EQ(gQPriceRec.InvUID, 77);
}

class QPriceAndKits : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        Q::module().reset();
        Kits::module().reset();
        openEngine();
        R::registry().install();
        // Both tables are made after the registry is installed, since the tests insert through
        // M::DBOperation by table number.
        Q::module().InitTable(R::tblQPrice, {dataPath});
        Kits::module().InitTable(R::tblKits, {dataPath});
    }
    // Sets all five columns of qprice, so nothing of the row before is carried into the new one
    // although the record is not cleared. The price is in ten-thousandths: 45000 is 4.5.
    bool price(const char* sl, float qty, qint64 price, const char* type, qint32 item) {
        Q::module().setFieldValue(QStringLiteral("SL"), QLatin1String(sl));
        gQPriceRec.QTY = qty;
        gQPriceRec.PRICE = price;
        Q::module().setFieldValue(QStringLiteral("QPTYPE"), QLatin1String(type));
        gQPriceRec.InvUID = item;
        return M::DBOperation(R::tblQPrice, opInsert, 0);
    }
    // Sets the three columns of kit, so no clearing is needed between calls; the result is that of
    // the insert.
    bool kit(const char* kitSl, const char* sl, qint16 qty) {
        Kits::module().setFieldValue(QStringLiteral("KitSL"), QLatin1String(kitSl));
        Kits::module().setFieldValue(QStringLiteral("SL"), QLatin1String(sl));
        gKitsRec.Qty = qty;
        return M::DBOperation(R::tblKits, opInsert, 0);
    }
};

TEST_P(QPriceAndKits, TheTableIsMadeAsDescribedAndAnExistingOneIsLeftAlone) {
    // The definitions read here were filled by the InitTable calls in SetUp. The table's name in
    // the database and its base name differ, so neither can stand in for the other.
    const TableDef& d = M::gTableDefs().at(R::tblQPrice);
    EXPECT_EQ(d.TableName, QStringLiteral("qprice"));
    EXPECT_EQ(d.BaseName, QStringLiteral("QTYPRICE"));
    EXPECT_EQ(d.DisplayName, QStringLiteral("Qty Pricing"));
    EXPECT_TRUE(d.FilePath.endsWith(QStringLiteral("qprice.ZOL")));
    EXPECT_EQ(d.CreateSQL, QStringLiteral("Create Table qprice (SL CHAR (8), QTY REAL, PRICE Decimal (10,4), "
                                          "QPTYPE CHAR (1), InvUID Integer not null);"));
    EXPECT_EQ(d.IndexSQL, QStringLiteral("Create Index idx_0 On qprice (SL);Create Index idx_1 On qprice (InvUID);"));
    EXPECT_EQ(M::gTableDefs().at(R::tblKits).IndexSQL, QStringLiteral("Create Index idx_0 On kit (KitSL,sl);"));

    exec(QStringLiteral("DROP TABLE qprice"));
    // This table has SL but no InvUID. Of the two indexes in the definition only idx_0 can be
    // built on it, and that is what the last check expects.
    exec(QStringLiteral("CREATE TABLE qprice (SL CHAR(8), Other INTEGER)"));
    const QStringList columns = columnsOf(QStringLiteral("qprice"));
    Q::module().InitTable(R::tblQPrice, {dataPath});
    EXPECT_EQ(columnsOf(QStringLiteral("qprice")), columns) << "no upgrade, whatever the columns";
    // Only the index it lacks over a column it has is made.
    EXPECT_EQ(indexesOf(QStringLiteral("qprice")), QStringList{QStringLiteral("qprice_idx_0")});
}

TEST_P(QPriceAndKits, KeyOneWalksAnItemsBreaksByQuantity) {
    // The rows go in out of quantity order and with mixed types, so the order found below comes
    // from the key and not from the inserts.
    ASSERT_TRUE(price("B", 10, 30000, "A", 5)) << sqlErrLog().toStdString();
    ASSERT_TRUE(price("B", 2, 45000, "A", 5));
    ASSERT_TRUE(price("A", 5, 10000, "B", 2));
    ASSERT_TRUE(price("B", 5, 40000, "B", 5));
    // Item 5 with quantity 0 stands before the item's first break, so the search starts at
    // quantity 2 and passes over item 2, which sorts lower.
    gQPriceRec.InvUID = 5;
    gQPriceRec.QTY = 0;
    QStringList walk;
    // The key runs on into the next item, so the loop must also test the item number and not only
    // the result of the read.
    for (bool ok = M::DBOperation(R::tblQPrice, opGetGreaterOrEqual, 1); ok && gQPriceRec.InvUID == 5;
         ok = M::DBOperation(R::tblQPrice, opGetNext, 1))
        walk << QStringLiteral("%1@%2").arg(gQPriceRec.QTY).arg(rk_Conv::CurText(gQPriceRec.PRICE));
    EXPECT_EQ(walk, (QStringList{"2@4.5", "5@4", "10@3"}));
    EXPECT_EQ(keyOrdinals(Q::module(), R::tblQPrice, 0), (std::vector<int>{0, 1}));
    EXPECT_EQ(keyOrdinals(Q::module(), R::tblQPrice, 2), std::vector<int>{-1}) << "the key before stays in force";
}

TEST_P(QPriceAndKits, ANullColumnLoadsAsBlankOrZeroNeverAsTheRowBefore) {
    ASSERT_TRUE(price("FULL", 3, 12500, "Q", 9));
    exec(QStringLiteral("INSERT INTO qprice (InvUID) VALUES (10)"));
    // The full row of item 9 is loaded first and the row with Nulls second, so a field that the
    // load skipped would still show the values of item 9.
    ASSERT_TRUE(M::OpenBySQL(QStringLiteral("SELECT * FROM qprice ORDER BY InvUID"), R::tblQPrice));
    R::LoadRecord(R::tblQPrice);
    ASSERT_EQ(gQPriceRec.QPTYPE, QStringLiteral("Q"));
    M::goTableRS(R::tblQPrice).MoveNext();
    R::LoadRecord(R::tblQPrice);
    EXPECT_EQ(gQPriceRec.SL, QString(8, QLatin1Char(' ')));
    EXPECT_EQ(gQPriceRec.QTY, 0.0f);
    EXPECT_EQ(gQPriceRec.PRICE, 0);
    EXPECT_EQ(gQPriceRec.QPTYPE, QStringLiteral(" "));
    EXPECT_EQ(gQPriceRec.InvUID, 10);
}

TEST_P(QPriceAndKits, ValueListsAndQuotesInCodes) {
    Q::module().reset();
    Q::module().setFieldValue(QStringLiteral("SL"), QStringLiteral("A'B"));
    gQPriceRec.QTY = 2.5f;
    gQPriceRec.PRICE = 45000;
    Q::module().setFieldValue(QStringLiteral("QPTYPE"), QStringLiteral("'"));
    gQPriceRec.InvUID = 77;
    // In the literal list a quote within the code and a type that is only a quote both become
    // blanks, the code keeps its width of 8, and the price 45000 is written as 4.5.
    EXPECT_EQ(Q::module().InsertValues(), QStringLiteral("'A B     ',2.5,4.5,' ',77"));

    Kits::module().reset();
    Kits::module().setFieldValue(QStringLiteral("KitSL"), QStringLiteral("K1"));
    Kits::module().setFieldValue(QStringLiteral("SL"), QStringLiteral("C2"));
    gKitsRec.Qty = 2;
    EXPECT_EQ(Kits::module().InsertValues(), QStringLiteral("'K1      ','C2      ',2"));
    ASSERT_TRUE(kit("K'1", "C2", 2));
    EXPECT_EQ(rowsOf(QStringLiteral("kit"), QStringLiteral("SL")).value(0).left(3), QStringLiteral("K 1"))
        << "a quote in a code is stored as a blank";
}

TEST_P(QPriceAndKits, TwoEqualKitRowsAreBothAccepted) {
    ASSERT_TRUE(kit("K1", "C2", 2)) << sqlErrLog().toStdString();
    // The index on KitSL and SL is not unique, so a kit may list the same component twice.
    ASSERT_TRUE(kit("K1", "C2", 2));
    ASSERT_TRUE(kit("K1", "A1", 1));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM kit")), QStringList{QStringLiteral("3")});
    Kits::module().setFieldValue(QStringLiteral("KitSL"), QStringLiteral("K1"));
    // An empty component sorts before any code, so the search begins at the first row of the kit.
    Kits::module().setFieldValue(QStringLiteral("SL"), QString());
    QStringList walk;
    for (bool ok = M::DBOperation(R::tblKits, opGetGreaterOrEqual, 0); ok && gKitsRec.KitSL.trimmed() == "K1";
         ok = M::DBOperation(R::tblKits, opGetNext, 0))
        walk << gKitsRec.SL.trimmed();
    EXPECT_EQ(walk, (QStringList{"A1", "C2", "C2"})) << "key 0 visits every row of a repeated component";
}

ZOL_ON_EVERY_ENGINE(QPriceAndKits);
