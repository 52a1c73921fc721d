// Purchase-order lines: one line per item in an order, key 3's own order, the amounts
// and quantities, and a record cleared of every number.
#include "tablesFixture.h"

#include "tables/zolDBRK_POLine.h"

using namespace tablesTest;
using zolDBRK_POLine::gPOLineRec;
namespace PoLine = zolDBRK_POLine;

class POLine : public TablesTest {
protected:
    static constexpr int kT = R::tblPOLine;
    void SetUp() override {
        TablesTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it is tested again
        // here; otherwise the steps below would run without an engine.
        if (IsSkipped()) return;
        PoLine::module().reset();
        openEngine();
        R::registry().install();
        PoLine::module().InitTable(kT, {dataPath});
    }
    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper: the
    // calling test goes on and is marked failed.
    void set(const char* field, const QString& v) { ASSERT_TRUE(PoLine::module().setFieldValue(QLatin1String(field), v)); }
    // Clears the record first, so fields not given here are blank or zero, and returns the
    // insert's own result so that a test can expect a refusal. The code follows from the item: 500
    // gives ITEM500.
    bool line(const char* po, int lineNum, qint32 item, const char* status = "P") {
        PoLine::module().ClearRecord();
        set("PO", QLatin1String(po));
        gPOLineRec.LineNum = static_cast<qint16>(lineNum);
        gPOLineRec.InvUID = item;
        set("Status", QLatin1String(status));
        set("ARCode", QStringLiteral("ITEM%1").arg(item));
        return M::DBOperation(kT, opInsert, 0);
    }
};

TEST_P(POLine, OneLinePerItemInAnOrder) {
    ASSERT_TRUE(line("1001", 1, 500)) << sqlErrLog().toStdString();
    ASSERT_TRUE(line("1001", 2, 501));
    ASSERT_TRUE(line("1002", 1, 500)) << "the same item in another order";
    EXPECT_FALSE(line("1001", 3, 500));
    EXPECT_EQ(M::gsDBMessage, QStringLiteral("Duplicate Key"));
    EXPECT_FALSE(line("1001", 2, 502)) << "a line number taken";
    // Five inserts were tried and two refused; the count shows that a refused line leaves no row.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM POLine")), QStringList{QStringLiteral("3")});
}

TEST_P(POLine, AmountsAndQuantitiesRoundTripAndClearRecordLeavesNoNumber) {
    PoLine::module().ClearRecord();
    set("PO", QStringLiteral("1001"));
    gPOLineRec.LineNum = 1;
    set("ARCode", QStringLiteral("AB'C"));
    // The quantities 12.5, 10.25 and 2.25 are exact in binary, so the exact comparisons after the
    // read are sound for floats.
    gPOLineRec.Quantity2Order = 12.5f;
    gPOLineRec.Cost = 123456;       // 12.3456
    gPOLineRec.LineTotal = 1543200;  // 154.32
    gPOLineRec.Tags = 3;
    gPOLineRec.Store = 12;
    gPOLineRec.InvUID = 77;
    gPOLineRec.Spare = -5;
    gPOLineRec.OnOrder = 10.25f;
    gPOLineRec.Received = 2.25f;
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    EXPECT_EQ(gPOLineRec.ARCode.trimmed(), QStringLiteral("AB'C")) << "the record is not changed";

    // With the record emptied and only the order and line number set for key 0, every other value
    // checked below must come from the table.
    PoLine::module().ClearRecord();
    set("PO", QStringLiteral("1001"));
    gPOLineRec.LineNum = 1;
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 0));
    EXPECT_EQ(gPOLineRec.ARCode.trimmed(), QStringLiteral("AB C"));
    EXPECT_EQ(gPOLineRec.Quantity2Order, 12.5f);
    EXPECT_EQ(gPOLineRec.Cost, 123456);
    EXPECT_EQ(gPOLineRec.LineTotal, 1543200);
    EXPECT_EQ(gPOLineRec.Tags, 3.0f);
    EXPECT_EQ(gPOLineRec.Store, 12);
    EXPECT_EQ(gPOLineRec.InvUID, 77);
    EXPECT_EQ(gPOLineRec.Spare, -5);
    EXPECT_EQ(gPOLineRec.OnOrder, 10.25f);
    EXPECT_EQ(gPOLineRec.Received, 2.25f);

    PoLine::module().ClearRecord();
    EXPECT_EQ(gPOLineRec.Cost, 0);
    EXPECT_EQ(gPOLineRec.LineTotal, 0);
    EXPECT_EQ(gPOLineRec.Quantity2Order, 0.0f);
    EXPECT_EQ(gPOLineRec.Received, 0.0f);
    EXPECT_EQ(gPOLineRec.LineNum, 0);
    EXPECT_EQ(gPOLineRec.InvUID, 0);
    // A cleared text is blanks to its full width of 8, not an empty string.
    EXPECT_EQ(gPOLineRec.PO, QString(8, QLatin1Char(' ')));
}

TEST_P(POLine, KeyThreeOrdersByOrderThenStatusThenLine) {
    ASSERT_TRUE(line("1002", 1, 10, "C"));
    ASSERT_TRUE(line("1001", 2, 11, "A"));
    ASSERT_TRUE(line("1001", 1, 12, "C"));
    ASSERT_TRUE(line("1001", 3, 13, "C"));
    QStringList order;
    for (bool ok = M::DBOperation(kT, opGetFirst, 3); ok; ok = M::DBOperation(kT, opGetNext, 3))
        order << gPOLineRec.PO.trimmed() + QLatin1Char('/') + gPOLineRec.Status + QLatin1Char('/') +
                     QString::number(gPOLineRec.LineNum);
    EXPECT_EQ(order, (QStringList{"1001/A/2", "1001/C/1", "1001/C/3", "1002/C/1"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, POLine, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
