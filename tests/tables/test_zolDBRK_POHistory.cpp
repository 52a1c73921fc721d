// PO history: the 110-byte STPB record, the table per store number, the quote rule, the
// unique row number and the keys.
#include "tablesFixture.h"

#include "tables/zolDBRK_POHistory.h"

#include <QtEndian>

using namespace tablesTest;
using zolDBRK_POHistory::gPOHistoryRec;
namespace PH = zolDBRK_POHistory;

namespace {

// One received quantity; "CAFÉ" holds the code page's 0xC9. Offsets as the layout states.
QByteArray goldenHistory(qint32 uniqueID = 90001) {
    // Each call appends one field, so an offset is the sum of the widths before it: InvUID starts
    // at 8 + 10 = 18. There are no alignment gaps; the 8-byte UnitCost sits at 28, so the record
    // has to be read field by field and not copied over a plain struct. Changing one width moves
    // every later field.
    return Bytes{}
        .text("20260314", 8)            // DateReceived, 0
        .text("PO-4411", 10)            // PONumber, 8
        .le<qint32>(123456)             // InvUID, 18
        .le<qint16>(-7)                 // Spare, 22
        .le<float>(2.5f)                // UnitQty, 24
        .le<qint64>(123450)             // UnitCost 12.345, 28
        .le<qint16>(6)                  // Pack, 36
        .text("CAF\xC9", 15)            // VendorCode, 38
        .text("R", 1)                   // Status, 53
        .text("Y", 1)                   // Poll, 54
        .text("0001234567", 15)         // ARCode, 55
        .text("MGR", 8)                 // SalesCode, 70
        .le<qint32>(uniqueID)           // UniqueID, 78
        .text("20260301", 8)            // DateOrdered, 82
        .text("twenty characters ok", 20)  // SPARE2, 90
        .b;
}

// Loads the record through Unpack(), as bytes rather than by field name. ASSERT macros need a void
// function, so the result is left in gPOHistoryRec, and a failure here ends only this helper, not
// the calling test.
void fillFromGolden(qint32 uniqueID = 90001) {
    PH::module().reset();
    const QByteArray golden = goldenHistory(uniqueID);
    rk_Packed::Reader r(golden);
    ASSERT_TRUE(PH::module().Unpack(r));
}

}  // namespace

// A plain TEST: packing needs no database, so it runs once and not per engine.
TEST(POHistoryRecordLayout, PacksToTheHundredTenByteSTPBRecordAndBack) {
    // Checks the sample itself first; a sample of the wrong length would make the field checks
    // below meaningless.
    ASSERT_EQ(goldenHistory().size(), 110);
    fillFromGolden();
    EXPECT_EQ(gPOHistoryRec.DateReceived, QStringLiteral("20260314"));
    EXPECT_EQ(gPOHistoryRec.PONumber, QStringLiteral("PO-4411   "));
    EXPECT_EQ(gPOHistoryRec.InvUID, 123456);
    EXPECT_EQ(gPOHistoryRec.Spare, -7);
    // 2.5 has an exact binary form, so comparing floats for equality is sound here.
    EXPECT_EQ(gPOHistoryRec.UnitQty, 2.5f);
    // The cost is held in ten-thousandths: 12.345 times 10000 is 123450.
    EXPECT_EQ(gPOHistoryRec.UnitCost, 123450);
    EXPECT_EQ(gPOHistoryRec.Pack, 6);
    // The single byte 0xC9 must become one É. Four letters and 11 blanks fill the 15-character
    // field; counting UTF-8 bytes instead would put the padding one off.
    EXPECT_EQ(gPOHistoryRec.VendorCode, QString::fromUtf8("CAFÉ") + QString(11, QLatin1Char(' ')));
    EXPECT_EQ(gPOHistoryRec.Status, QStringLiteral("R"));
    EXPECT_EQ(gPOHistoryRec.Poll, QStringLiteral("Y"));
    EXPECT_EQ(gPOHistoryRec.ARCode, QStringLiteral("0001234567     "));
    EXPECT_EQ(gPOHistoryRec.SalesCode, QStringLiteral("MGR     "));
    EXPECT_EQ(gPOHistoryRec.UniqueID, 90001);
    EXPECT_EQ(gPOHistoryRec.DateOrdered, QStringLiteral("20260301"));
    EXPECT_EQ(gPOHistoryRec.SPARE2, QStringLiteral("twenty characters ok"));
    // Packing what was unpacked must give the same bytes, which also covers the padding.
    EXPECT_EQ(PH::module().Pack(), goldenHistory());

    // A text longer than its field keeps its first characters; the record stays 110 bytes.
    PH::module().setFieldValue(QStringLiteral("SPARE2"), QStringLiteral("twenty characters ok, and more"));
    EXPECT_EQ(gPOHistoryRec.SPARE2, QStringLiteral("twenty characters ok"));
    EXPECT_EQ(PH::module().Pack().size(), 110);

    PH::module().ClearRecord();
    EXPECT_EQ(gPOHistoryRec.UnitCost, 0);
    EXPECT_EQ(gPOHistoryRec.UniqueID, 0);
    EXPECT_EQ(gPOHistoryRec.VendorCode, QString(15, QLatin1Char(' ')));
}

// Unlike the header fixture, this one sets up no table. Each test calls InitTable() with its own
// store suffix, or opens all tables, before its first database operation.
class POHistory : public TablesTest {
protected:
    static constexpr int kT = R::tblPOHistory;
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        PH::module().reset();
        openEngine();
        R::registry().install();
    }
    // Rows made here differ only in UniqueID, so a refused insert points to that number.
    bool insertGolden(qint32 uniqueID) {
        fillFromGolden(uniqueID);
        return M::DBOperation(kT, opInsert, 0);
    }
};

TEST_P(POHistory, EachStoreHasItsOwnTableAndAStoreNumberIsValidatedFirst) {
    struct Case { const char* suffix; const char* table; };
    // An empty suffix gives the plain name, while "0" is a store number of its own and gives
    // POHistory0. 9999 is the largest number of four digits.
    for (const Case& c : {Case{"12", "POHistory12"}, Case{"", "POHistory"}, Case{"0", "POHistory0"},
                          Case{"9999", "POHistory9999"}}) {
        PH::module().InitTable(kT, {dataPath, QLatin1String(c.suffix)});
        EXPECT_EQ(M::gTableDefs().at(kT).TableName, QLatin1String(c.table));
        EXPECT_TRUE(M::TableExists(QLatin1String(c.table))) << c.table;
        EXPECT_EQ(indexesOf(QLatin1String(c.table)).size(), 8) << c.table;
    }
    EXPECT_EQ(M::gTableDefs().at(kT).DisplayName, QStringLiteral("PO History"));
    // Taken after the four valid tables were made, so the comparison below covers only the refused
    // suffixes.
    const QStringList before = schema();
    // The suffix becomes part of a table name, which SQL cannot take as a bound value, so it is
    // checked before any statement is built. Five digits, a sign, an inner blank, a letter and
    // trailing text are each refused.
    for (const char* bad : {"12345", "1;DROP TABLE POHistory12", "-1", "1 2", "x"}) {
        PH::module().InitTable(kT, {dataPath, QLatin1String(bad)});
        EXPECT_TRUE(M::gTableDefs().at(kT).TableName.isEmpty()) << bad;
    }
    EXPECT_EQ(schema(), before) << "a refused store number creates and drops nothing";
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

TEST_P(POHistory, AnExistingTableIsLeftAsItIs) {
    PH::module().InitTable(kT, {dataPath, QStringLiteral("12")});
    ASSERT_TRUE(insertGolden(1));
    const QStringList before = schema();
    const QStringList rows = rowsOf(QStringLiteral("POHistory12"), QStringLiteral("UniqueID"));
    // Start-up may meet a table that already holds data, so a second call with the same store must
    // neither rebuild the table nor touch its row.
    PH::module().InitTable(kT, {dataPath, QStringLiteral("12")});
    EXPECT_EQ(schema(), before);
    EXPECT_EQ(rowsOf(QStringLiteral("POHistory12"), QStringLiteral("UniqueID")), rows);
}

TEST_P(POHistory, AnSTPBRecordIsStoredAndReadBackByteForByte) {
    PH::module().InitTable(kT, {dataPath, QStringLiteral("7")});
    ASSERT_TRUE(insertGolden(90001)) << sqlErrLog().toStdString();
    PH::module().reset();
    // Key 4 needs only the unique number. The record was reset, so the bytes compared below come
    // from the database.
    gPOHistoryRec.UniqueID = 90001;
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 4));
    EXPECT_EQ(PH::module().Pack(), goldenHistory());
    // The unit cost is kept to its column's three decimals.
    gPOHistoryRec.UnitCost = 12346;  // 1.2346
    // The record still holds the row just read, so apart from the cost the update writes back the
    // same values.
    ASSERT_TRUE(M::DBOperation(kT, opUpdate, 0)) << sqlErrLog().toStdString();
    PH::module().reset();
    gPOHistoryRec.UniqueID = 90001;
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 4));
    // 12346 stands for 1.2346; three decimals round it to 1.235, which reads back as 12350.
    EXPECT_EQ(gPOHistoryRec.UnitCost, 12350);
    // The writer's number is unique.
    EXPECT_FALSE(insertGolden(90001));
    EXPECT_EQ(M::gsDBMessage, QStringLiteral("Duplicate Key"));
    // The refused insert neither added a row nor replaced the first one.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM POHistory7")), QStringList{QStringLiteral("1")});
}

TEST_P(POHistory, AQuoteInAnyTextBecomesABlank) {
    PH::module().InitTable(kT, {dataPath, QStringLiteral("7")});
    fillFromGolden(5);
    PH::module().setFieldValue(QStringLiteral("VendorCode"), QStringLiteral("O'NEIL"));
    PH::module().setFieldValue(QStringLiteral("SalesCode"), QStringLiteral("D'ARCY"));
    PH::module().setFieldValue(QStringLiteral("SPARE2"), QStringLiteral("two '' quotes"));
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(VendorCode) || '|' || rtrim(SalesCode) || '|' || rtrim(SPARE2) "
                                    "FROM POHistory7")),
              QStringList{QStringLiteral("O NEIL|D ARCY|two ' quotes")});
    // The blank takes the quote's place one for one, so O NEIL still has six characters and nine
    // blanks of padding. POHeader's vendor code differs here: it keeps its quote.
    EXPECT_TRUE(PH::module().InsertValues().contains(QStringLiteral("'O NEIL         '")));
    // The same text finds the row again by a key that holds it.
    gPOHistoryRec.UniqueID = 5;
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 5));
    // The read brings the stored form into the record, so from here on it holds the blank.
    EXPECT_EQ(gPOHistoryRec.VendorCode.trimmed(), QStringLiteral("O NEIL"));
}

TEST_P(POHistory, KeySevenWalksByStatusVendorDateAndNumber) {
    PH::module().InitTable(kT, {dataPath, QStringLiteral("7")});
    struct Row { const char* status; const char* vendor; const char* date; qint32 uid; qint32 inv; };
    // The rows are chosen so that the two keys give different orders and neither matches the
    // insertion order. The X row has the oldest date and the lowest InvUID, yet comes last under
    // both keys because Status leads them.
    const Row rows[] = {{"R", "ZED", "20260101", 1, 10}, {"R", "ACME", "20260301", 2, 5},
                        {"R", "ACME", "20260201", 3, 99}, {"X", "ACME", "20250101", 4, 1}};
    for (const Row& r : rows) {
        // Clears what the previous row left behind, so the rows differ only in the five values set
        // here.
        PH::module().ClearRecord();
        PH::module().setFieldValue(QStringLiteral("Status"), QLatin1String(r.status));
        PH::module().setFieldValue(QStringLiteral("VendorCode"), QLatin1String(r.vendor));
        PH::module().setFieldValue(QStringLiteral("DateReceived"), QLatin1String(r.date));
        gPOHistoryRec.UniqueID = r.uid;
        gPOHistoryRec.InvUID = r.inv;
        ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    }
    QList<qint32> order;
    // opGetFirst starts the walk and opGetNext continues it on the same key until a read returns
    // false.
    for (bool ok = M::DBOperation(kT, opGetFirst, 7); ok; ok = M::DBOperation(kT, opGetNext, 7))
        order << gPOHistoryRec.UniqueID;
    // Among the R rows ACME comes before ZED; the two ACME rows go by date, February (3) before
    // March (2). Then ZED (1) and last the X row (4).
    EXPECT_EQ(order, (QList<qint32>{3, 2, 1, 4}));
    order.clear();
    for (bool ok = M::DBOperation(kT, opGetFirst, 1); ok; ok = M::DBOperation(kT, opGetNext, 1))
        order << gPOHistoryRec.UniqueID;
    // Among the R rows InvUID decides: 5, 10 and 99 belong to numbers 2, 1 and 3.
    EXPECT_EQ(order, (QList<qint32>{2, 1, 3, 4})) << "key 1: Status, InvUID, DateReceived";
}

// The first start of a new database names the table by the store number of the empty
// settings record; once a settings row is stored, the next start uses its number.
TEST_P(POHistory, StartUpNamesTheTableByTheSettingsStoreNumber) {
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_EQ(M::gTableDefs().at(kT).TableName, QStringLiteral("POHistory0"));
    EXPECT_TRUE(M::TableExists(QStringLiteral("POHistory0")));
    // Written by SQL, so the settings record in memory does not have the 12 until
    // ReadCommonRecord() loads the row.
    exec(QStringLiteral("INSERT INTO COMMON (DupID, StoreNumber) VALUES ('1', 12)"));
    ASSERT_TRUE(R::ReadCommonRecord());  // the settings row as the start-up reads it
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    // The second start makes a table for store 12 under its own name; it does not go on using
    // POHistory0.
    EXPECT_EQ(M::gTableDefs().at(kT).TableName, QStringLiteral("POHistory12"));
    EXPECT_TRUE(M::TableExists(QStringLiteral("POHistory12")));
}

INSTANTIATE_TEST_SUITE_P(Engines, POHistory, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
