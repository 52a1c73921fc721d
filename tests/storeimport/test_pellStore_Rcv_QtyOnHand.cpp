// SQTYRCV: HBIQ packages built from the 35-byte quantity layout: a quantity written only
// when it differs, a new item and store inserted, and a payload that ends in a part of a
// record.
#include "hubRecordsFixture.h"
#include "tables/zolDBRK_InvtQuantity.h"

using namespace storeImportTest;
namespace Q = zolDBRK_InvtQuantity;

// Feeds packed quantity records to the import and compares the whole table with what each record
// should have done. A row is identified by item and store together, and its poll flag tells
// whether the import wrote it: seeded rows have "Y", written ones "N". Bad records are counted and
// turn the package into an .ERROR file, but do not undo the good ones.
class QtyOnHand : public HubRecordsTest {
protected:
    void SetUp() override {
        HubRecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Q::module().InitTable(R::tblInvtQuantity, {dataPath});
    }
    // Quantities are ten-thousandths, so 50000 reads back as 5. The module's record is shared,
    // hence the clearing before it is filled.
    void storeQuantity(qint32 item, qint16 store, qint64 qty, const char* poll) {
        Q::module().ClearRecord();
        Q::gInvtQuantityRec.InvUID = item;
        Q::gInvtQuantityRec.Store = store;
        Q::gInvtQuantityRec.Quantity = qty;
        Q::module().setFieldValue(QStringLiteral("Poll"), QLatin1String(poll));
        ASSERT_TRUE(M::DBOperation(R::tblInvtQuantity, opInsert, 0));
    }
    QStringList quantities() {
        return rowsOf(QStringLiteral("SELECT InvUID, Store, Quantity, Poll FROM InvtQuantity ORDER BY InvUID, Store"));
    }
};

TEST_P(QtyOnHand, WrittenWhenTheQuantityDiffersInsertedWhenNew) {
    storeQuantity(77, 12, 50000, "Y");
    storeQuantity(78, 12, 30000, "Y");
    // The payload has nothing for item 78 in store 3, so this row must come through unchanged.
    storeQuantity(78, 3, 10000, "Y");
    const struct {
        QByteArray record;
        const char* rule;
    } cases[] = {
        {packedQuantity(77, 12, 50000), "equal: the row untouched, its poll flag included"},
        {packedQuantity(78, 12, 75000), "changed: written with poll N"},
        {packedQuantity(79, 12, 20000), "new: inserted with poll N"},
        {packedQuantity(79, 3, -15000), "another store's quantity of the item: its own row"},
    };
    QByteArray payload;
    // Records follow one another with no separator, so the reader can find them only by their
    // length of 35 bytes.
    for (const auto& c : cases) payload += c.record;
    package("HBIQ", payload);

    EXPECT_TRUE(import(QStringLiteral("SQTYRCV")));

    // Store sorts as a number, which puts 3 before 12. The row of item 77 still has "Y" because an
    // equal quantity is not written at all.
    EXPECT_EQ(quantities(), (QStringList{"77|12|5|Y", "78|3|1|Y", "78|12|7.5|N", "79|3|-1.5|N", "79|12|2|N"}));
    EXPECT_EQ(entries(inPath), QStringList());
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Inventory Qty Imported")));
}

TEST_P(QtyOnHand, APayloadEndingInAPartOfARecordIsKeptAndNoRowIsMadeOfThePart) {
    // Two whole records and the first 10 bytes of a third: 35 + 35 + 10 = 80.
    const QByteArray payload = packedQuantity(80, 12, 10000) + packedQuantity(81, 12, 20000) +
                               packedQuantity(82, 12, 30000).left(10);
    ASSERT_EQ(payload.size(), 80);
    package("HBIQ", payload);

    EXPECT_FALSE(import(QStringLiteral("SQTYRCV")));

    // The whole records ahead of the broken end are kept, although the import as such fails.
    EXPECT_EQ(quantities(), (QStringList{"80|12|1|N", "81|12|2|N"}));
    EXPECT_EQ(entries(inPath), QStringList{"HBIQ0012.ERROR"});
    // The error file holds the entire payload, including the records already imported.
    EXPECT_EQ(zolTest::readAll(in(QStringLiteral("HBIQ0012.ERROR"))), payload);
    EXPECT_TRUE(log().contains("SQTYRCV  Inventory Qty: the last 10 bytes of HBIQ0012.EXP are not a whole record of 35 "
                               "bytes - not imported\r\n"))
        << log().toStdString();
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Inventory Qty Imported (1 record failed)")));
}

TEST_P(QtyOnHand, AQuantityTheColumnCannotHoldIsAFailedRecord) {
    // The existing row shows that a refused update leaves both the old quantity and the "Y" flag
    // in place.
    storeQuantity(83, 12, 10000, "Y");
    package("HBIQ", packedQuantity(83, 12, 100000000000LL) + packedQuantity(84, 12, 20000));  // 10,000,000

    EXPECT_FALSE(import(QStringLiteral("SQTYRCV")));

    // The record after the refused one is still inserted.
    EXPECT_EQ(quantities(), (QStringList{"83|12|1|Y", "84|12|2|N"}));
    EXPECT_EQ(entries(inPath), QStringList{"HBIQ0012.ERROR"});
    EXPECT_TRUE(log().contains("SQTYRCV  Inventory Qty [83 Store 12] Save Failed\r\n")) << log().toStdString();
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Inventory Qty Imported (1 record failed)")));
}

TEST_P(QtyOnHand, AnEmptyPayloadEndsAsError) {
    package("HBIQ", QByteArray());
    // A payload without a single record counts as a failure, not as an import with nothing to do.
    EXPECT_FALSE(import(QStringLiteral("SQTYRCV")));
    EXPECT_EQ(entries(inPath), QStringList{"HBIQ0012.ERROR"});
}

INSTANTIATE_TEST_SUITE_P(Engines, QtyOnHand, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
