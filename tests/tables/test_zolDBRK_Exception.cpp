// The sale exceptions table: made once with its indexes; a load keeps no value of the
// row read before (a Null column, a SaleTime beyond 16 bits); the insert's quote rule.
#include "tablesFixture.h"

#include "tables/zolDBRK_Exception.h"

using namespace tablesTest;
using zolDBRK_Exception::gExceptionRec;
namespace EX = zolDBRK_Exception;

// Checks the SaleExceptions table by inserting rows from the global gExceptionRec, changing some
// columns by plain SQL and loading them back into the same record. Because that record is shared,
// a column that a load skipped would still show the value of an earlier row, and the tests are
// built to reveal this. The table is made in SetUp, after the engine is open and the registry
// installed, so a test body starts with it in place.
class Exception : public TablesTest {
protected:
    static constexpr int kT = R::tblException;
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        openEngine();
        R::registry().install();
        EX::module().reset();
        EX::module().InitTable(kT, {dataPath});
    }
    // Inserts one row and leaves the record filled with it. The assertion ends this helper alone:
    // after a failed insert the calling test still goes on.
    void exception(qint32 id, qint16 time, const QString& description) {
        EX::module().reset();
        gExceptionRec.ExceptID = id;
        gExceptionRec.SaleTime = time;
        gExceptionRec.Store = 4;
        gExceptionRec.Station = 2;
        EX::module().setFieldValue(QStringLiteral("SaleDate"), QStringLiteral("20260314"));
        EX::module().setFieldValue(QStringLiteral("sCode"), QStringLiteral("ANN"));
        EX::module().setFieldValue(QStringLiteral("Description"), description);
        gExceptionRec.Qty = 2.5f;
        gExceptionRec.NetPrice = 19900;
        ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    }
    // Loads the row with number `id` over a record that holds another row's values.
    void load(qint32 id) {
        // These values occur in neither inserted row, so a column that the load left untouched
        // would fail the comparison that follows.
        gExceptionRec.SaleTime = 1234;
        gExceptionRec.Station = 9;
        EX::module().setFieldValue(QStringLiteral("Description"), QStringLiteral("PREVIOUS"));
        ASSERT_TRUE(M::OpenBySQL(QStringLiteral("SELECT * FROM SaleExceptions WHERE ExceptID = ?"), kT, false, {id}));
        R::LoadRecord(kT);
    }
};

TEST_P(Exception, TheTableIsMadeOnceWithItsNamesAndIndexes) {
    const TableDef& d = M::gTableDefs().at(kT);
    EXPECT_EQ(d.TableName, QStringLiteral("SaleExceptions"));
    EXPECT_EQ(d.DisplayName, QStringLiteral("EXCEPTIONS SALES"));
    EXPECT_EQ(d.FilePath, QDir::toNativeSeparators(dataPath + QStringLiteral("/SaleExceptions.ZOL")));
    const QStringList cols = columnsOf(QStringLiteral("SaleExceptions"));
    ASSERT_EQ(cols.size(), 17);
    EXPECT_EQ(cols.value(15), QStringLiteral("exceptid"));
    EXPECT_EQ(indexesOf(QStringLiteral("SaleExceptions")).size(), 4);
    // SetUp has already made the table, so this is the state after the first InitTable; the second
    // call must add no table, column or index to it.
    const QStringList once = schema();
    EX::module().InitTable(kT, {dataPath});
    EXPECT_EQ(schema(), once);
}

TEST_P(Exception, ALoadKeepsNothingOfThePreviousRowAndNeverWrapsSaleTime) {
    exception(1, 930, QStringLiteral("VOID"));
    exception(2, 1015, QStringLiteral("PRICE"));
    // Plain SQL is needed here because the record's 16-bit SaleTime cannot hold 40000. Cut to 16
    // bits it would become 40000 - 65536 = -25536, which the load must not produce.
    exec(QStringLiteral("UPDATE SaleExceptions SET SaleTime = 40000, Station = NULL WHERE ExceptID = 2"));
    load(1);
    EXPECT_EQ(gExceptionRec.SaleTime, 930);
    EXPECT_EQ(gExceptionRec.Station, 2);
    load(2);
    EXPECT_EQ(gExceptionRec.SaleTime, 0) << "beyond 16 bits: 0, not -25536 nor the previous row's";
    EXPECT_EQ(gExceptionRec.Station, 0) << "a Null station";
    EXPECT_EQ(gExceptionRec.Description.trimmed(), QStringLiteral("PRICE"));
    EXPECT_EQ(gExceptionRec.ExceptID, 2);
    EXPECT_EQ(gExceptionRec.Qty, 2.5f);
    EXPECT_EQ(gExceptionRec.NetPrice, 19900);
    // The packed record of the loaded row: ExceptID first, Poll last.
    const QByteArray packed = EX::module().Pack();
    ASSERT_EQ(packed.size(), EX::kPackedSize);
    // The number 2 is stored with its low byte first. The length 4 is passed because the literal
    // holds zero bytes, and without it the array would end at the first of them.
    EXPECT_EQ(packed.left(4), QByteArray("\x02\x00\x00\x00", 4));
    EXPECT_EQ(packed.mid(12, 2), QByteArray(2, '\0'));
}

TEST_P(Exception, ADescriptionsLoneQuoteIsStoredAsABlank) {
    exception(3, 800, QStringLiteral("MGR'S OK"));
    EXPECT_EQ(gExceptionRec.Description.trimmed(), QStringLiteral("MGR'S OK")) << "the record keeps it";
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(Description) FROM SaleExceptions")), QStringList{QStringLiteral("MGR S OK")});
    // The count works because no value in this record contains a comma: 16 separators make 17
    // values. A comma inside a text would be counted too.
    EXPECT_EQ(EX::module().InsertValues().count(QLatin1Char(',')), 16) << "17 values";
}

ZOL_ON_EVERY_ENGINE(Exception);
