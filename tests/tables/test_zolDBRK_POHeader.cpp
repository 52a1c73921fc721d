// Purchase-order headers: the numbered copy per store, the vendor code that keeps its
// quote, the blanked "0" in Spare1, the unique order and vendor order numbers, and a
// shipment number beyond 16 bits.
#include "tablesFixture.h"

#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"

using namespace tablesTest;
using zolDBRK_POHeader::gPOHeaderRec;
namespace PO = zolDBRK_POHeader;

// Fixture for the header table. Its tests work through gPOHeaderRec, and kT names the table slot
// whose definition InitTable() points at the hub table or at a store's copy.
class POHeader : public TablesTest {
protected:
    static constexpr int kT = R::tblPOHeader;
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        PO::module().reset();
        openEngine();
        R::registry().install();
        // With the data path alone and no store number, the slot gets the plain POHeader table,
        // which is where the tests start.
        PO::module().InitTable(kT, {dataPath});
    }
    // ASSERT_TRUE leaves only this helper when a field name is refused: the test is marked as
    // failed, but the lines after the call still run.
    void set(const char* field, const QString& v) { ASSERT_TRUE(PO::module().setFieldValue(QLatin1String(field), v)); }
    // Clears the record first, so nothing set before the call reaches the new row; a field not
    // named here has to be changed after the insert. The result is that of the insert, and false
    // is what the uniqueness test expects for a duplicate.
    bool order(const char* po, const char* vendorPO, const QString& vendor = QStringLiteral("ACME")) {
        PO::module().ClearRecord();
        set("PO", QLatin1String(po));
        set("VendorPONum", QLatin1String(vendorPO));
        set("VENDORCODE", vendor);
        set("STATUS", QStringLiteral("P"));
        gPOHeaderRec.Store = 12;
        return M::DBOperation(kT, opInsert, 0);
    }
    // Key 0 needs the order number alone. The record is cleared first, so the values checked
    // afterwards come from the row.
    bool find(const char* po) {
        PO::module().ClearRecord();
        set("PO", QLatin1String(po));
        return M::DBOperation(kT, opGetEqual, 0);
    }
};

TEST_P(POHeader, NumberedCopiesForAStoreAndBackToTheHubTable) {
    EXPECT_EQ(M::gTableDefs().at(kT).TableName, QStringLiteral("POHeader"));
    EXPECT_EQ(indexesOf(QStringLiteral("POHeader")).size(), 7);
    // A second element is the store number and is appended to the table name: 12 gives POHeader12.
    // From here on DBOperation(kT, ...) works on that copy.
    PO::module().InitTable(kT, {dataPath, QString::number(12)});
    zolDBRK_POLine::module().InitTable(R::tblPOLine, {dataPath, QString::number(12)});
    EXPECT_EQ(M::gTableDefs().at(kT).TableName, QStringLiteral("POHeader12"));
    EXPECT_EQ(M::gTableDefs().at(R::tblPOLine).TableName, QStringLiteral("POLine12"));
    // A store's copy gets the same seven indexes as the hub table, not just its columns.
    EXPECT_EQ(indexesOf(QStringLiteral("POHeader12")).size(), 7);
    EXPECT_EQ(indexesOf(QStringLiteral("POLine12")).size(), 5);
    EXPECT_EQ(columnsOf(QStringLiteral("POHeader12")).size(), 23);
    EXPECT_EQ(columnsOf(QStringLiteral("POLine12")).size(), 18);
    ASSERT_TRUE(order("1001", "V1")) << sqlErrLog().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM POHeader12")), QStringList{QStringLiteral("1")});
    // The same kT was used for the insert, so an empty hub table shows that the operation followed
    // the current definition.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM POHeader")), QStringList{QStringLiteral("0")});

    PO::module().InitTable(kT, {dataPath});
    EXPECT_EQ(M::gTableDefs().at(kT).TableName, QStringLiteral("POHeader"));
    EXPECT_EQ(M::gTableDefs().at(kT).DisplayName, QStringLiteral("POHeader"));

    // Taken after the valid tables exist, so any table or index made by a refused number would
    // show as a difference.
    const QStringList before = schema();
    // A negative number and numbers of five and six digits. Each is refused by leaving the slot's
    // table name empty, without an SQL error.
    for (int bad : {-1, 10000, 123456}) {
        PO::module().InitTable(kT, {dataPath, QString::number(bad)});
        EXPECT_TRUE(M::gTableDefs().at(kT).TableName.isEmpty()) << bad;
    }
    EXPECT_EQ(schema(), before);
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

TEST_P(POHeader, AVendorCodeKeepsItsQuoteAndOtherTextsTurnItIntoABlank) {
    PO::module().ClearRecord();
    set("PO", QStringLiteral("1001"));
    set("VendorPONum", QStringLiteral("V'1"));
    set("VENDORCODE", QStringLiteral("O'NEIL"));
    set("REMARKS", QStringLiteral("'"));
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    // O'NEIL has six characters and is padded with nine blanks to the column's 15. The quote is
    // doubled only in the SQL text, so the stored value still has 15 characters.
    EXPECT_TRUE(PO::module().InsertValues().contains(QStringLiteral("'O''NEIL         '")));
    EXPECT_EQ(gPOHeaderRec.VENDORCODE.trimmed(), QStringLiteral("O'NEIL")) << "the record is not changed";

    // Fifteen characters with a quote among them: stored whole.
    PO::module().ClearRecord();
    set("PO", QStringLiteral("1002"));
    set("VendorPONum", QStringLiteral("V2"));
    set("VENDORCODE", QStringLiteral("O'NEIL & SONS15"));
    // Doubling the quote makes 16 characters between the outer quotes. If the text were cut to 15
    // after the doubling, the final 5 would be lost.
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();

    // Joining with NULL gives NULL for the whole row, hence the coalesce. The expected 1001 line
    // ends right after its last bar: the lone quote in REMARKS was stored as blank text, not as
    // NULL.
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(PO) || '|' || rtrim(VendorPONum) || '|' || rtrim(VENDORCODE) || '|' "
                                    "|| coalesce(rtrim(REMARKS), 'NULL') FROM POHeader ORDER BY PO")),
              (QStringList{QStringLiteral("1001|V 1|O'NEIL|"), QStringLiteral("1002|V2|O'NEIL & SONS15|")}));
    // Key 2 finds the order again by the vendor code with its quote.
    PO::module().ClearRecord();
    set("VENDORCODE", QStringLiteral("O'NEIL"));
    set("PO", QStringLiteral("1001"));
    // The lookup has to treat the quote as the insert did; a blank in its place would search for O
    // NEIL and miss the row.
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 2));
    EXPECT_EQ(gPOHeaderRec.VendorPONum.trimmed(), QStringLiteral("V 1"));
}

TEST_P(POHeader, SpareOneHoldingZeroLoadsAsBlanks) {
    struct Case { const char* spare; const char* loaded; };
    int n = 0;
    // The rule looks at the trimmed text: "0" and " 0" load as blanks, while "00" and "10" merely
    // contain a zero and stay.
    for (const Case& c : {Case{"0", ""}, Case{"00", "00"}, Case{" 0", ""}, Case{"10", "10"}}) {
        // Gives 2000 to 2003. The number serves as both order and vendor order number, and both
        // must be unique.
        const QByteArray po = QByteArray::number(2000 + n++);
        ASSERT_TRUE(order(po.constData(), po.constData()));
        // Written by SQL, so the raw text is in the column and the blanking can only happen while
        // the row is loaded.
        exec(QStringLiteral("UPDATE POHeader SET Spare1 = ? WHERE PO = ?"), {QLatin1String(c.spare), QLatin1String(po)});
        ASSERT_TRUE(find(po.constData()));
        EXPECT_EQ(gPOHeaderRec.Spare1.trimmed(), QLatin1String(c.loaded)) << c.spare;
        // Blanking keeps the field at its full width of 19 characters.
        EXPECT_EQ(gPOHeaderRec.Spare1.size(), 19);
    }
}

TEST_P(POHeader, AnOrderNumberAndAVendorOrderNumberAreUnique) {
    ASSERT_TRUE(order("1001", "V1"));
    ASSERT_TRUE(order("1002", "")) << "a blank vendor order number";
    // One number repeats while the other is new, here and in the V1 case below, so each of the two
    // unique indexes is tested by itself.
    EXPECT_FALSE(order("1001", "V9"));
    EXPECT_EQ(M::gsDBMessage, QStringLiteral("Duplicate Key"));
    EXPECT_FALSE(order("1003", "V1"));
    // A blank vendor order number is stored as a value, not as NULL, so the unique index lets only
    // one order have it.
    EXPECT_FALSE(order("1004", "")) << "a second blank vendor order number";
    // Only the first two inserts count; the three refused ones left no row.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM POHeader")), QStringList{QStringLiteral("2")});
}

TEST_P(POHeader, AShipmentNumberBeyondSixteenBitsAndTheTotalRoundTrip) {
    ASSERT_TRUE(order("1001", "V1"));
    // 100000 is above 65535, the largest unsigned 16-bit number, so a narrower field would return
    // something else.
    exec(QStringLiteral("UPDATE POHeader SET ShipUID = 100000, TOTAL = 1234.56 WHERE PO = '1001'"));
    ASSERT_TRUE(find("1001"));
    EXPECT_EQ(gPOHeaderRec.ShipUID, 100000);
    // Amounts are held as whole ten-thousandths: 1234.56 times 10000 is 12345600.
    EXPECT_EQ(gPOHeaderRec.TOTAL, 12345600);
    EXPECT_EQ(gPOHeaderRec.Store, 12);
    // order() sets no ship date; an unset date reads back as eight blanks, not as an empty string.
    EXPECT_EQ(gPOHeaderRec.SHIPDATE, QString(8, QLatin1Char(' ')));
    // An update writes the 32-bit number back, the total to its two decimals.
    gPOHeaderRec.ShipUID = 70001;
    gPOHeaderRec.TOTAL = 10005;  // 1.0005
    ASSERT_TRUE(M::DBOperation(kT, opUpdate, 0)) << sqlErrLog().toStdString();
    ASSERT_TRUE(find("1001"));
    EXPECT_EQ(gPOHeaderRec.ShipUID, 70001);
    // 10005 stands for 1.0005, which the two-decimal column keeps as 1.00, so it reads back as
    // 10000.
    EXPECT_EQ(gPOHeaderRec.TOTAL, 10000);
    PO::module().ClearRecord();
    EXPECT_EQ(gPOHeaderRec.ShipUID, 0);
    EXPECT_EQ(gPOHeaderRec.TOTAL, 0);
    EXPECT_EQ(gPOHeaderRec.Store, 0);
    EXPECT_EQ(gPOHeaderRec.VENDORCODE, QString(15, QLatin1Char(' ')));
}

TEST_P(POHeader, KeySixWalksTheOrdersFlaggedForTheNextExport) {
    ASSERT_TRUE(order("1003", "V3"));
    ASSERT_TRUE(order("1001", "V1"));
    set("POLL", QStringLiteral("Y"));
    ASSERT_TRUE(order("1002", "V2"));
    // 1001 stays unflagged, and 1003 was inserted before 1002, so the walk has to both select and
    // sort.
    exec(QStringLiteral("UPDATE POHeader SET POLL = 'Y' WHERE PO IN ('1002', '1003')"));
    PO::module().ClearRecord();
    set("POLL", QStringLiteral("Y"));
    // With POLL at Y and the rest of the record cleared, the read lands on the first flagged
    // order, 1002.
    ASSERT_TRUE(M::DBOperation(kT, opGetGreaterOrEqual, 6));
    EXPECT_EQ(gPOHeaderRec.PO.trimmed(), QStringLiteral("1002"));
    ASSERT_TRUE(M::DBOperation(kT, opGetNext, 6));
    EXPECT_EQ(gPOHeaderRec.PO.trimmed(), QStringLiteral("1003"));
    // No flagged order follows 1003, so the walk ends with false.
    EXPECT_FALSE(M::DBOperation(kT, opGetNext, 6));
}

INSTANTIATE_TEST_SUITE_P(Engines, POHeader, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
