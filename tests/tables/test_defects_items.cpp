// Table rules seen through the table modules, on SQLite and PostgreSQL: the password
// reset date keeps no time of day, an item code is searched without its leading blanks,
// the items' unused column 16 is never loaded, and the station answers every key number.
#include "common/rk_Conv.h"
#include "tablesFixture.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_SalesCodes.h"
#include "tables/zolDBRK_Station.h"

using namespace tablesTest;
using zolDBRK_SalesCodes::gSalesCodesRec;
namespace SC = zolDBRK_SalesCodes;

class TableItems : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        zolDBRK_Common::gCommonRec.StoreNumber = 7;
        ASSERT_TRUE(R::OpenAllTables());
    }
};

// ResetPwdDate is a DATE: an insert and an update store the day alone, on every engine.
TEST_P(TableItems, PasswordResetDateIsStoredWithoutItsTimeOfDay) {
    const int kT = R::tblSalesCodes;
    const QDateTime moment(QDate(2026, 5, 17), QTime(13, 45, 10));
    SC::ClearRecord();
    gSalesCodesRec.UserID = 91;
    gSalesCodesRec.SalesCode = QStringLiteral("RESETTER");
    gSalesCodesRec.StoreNumber = 7;
    gSalesCodesRec.ShortCut = QStringLiteral("RST");
    gSalesCodesRec.ResetPwdDate = rk_Conv::DateTimeToOle(moment);
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    auto stored = [&] {
        return column(QStringLiteral("SELECT CAST(ResetPwdDate AS TEXT) FROM SalesCode WHERE UserID = 91")).value(0);
    };
    EXPECT_EQ(stored(), QStringLiteral("2026-05-17")) << "insert";
    gSalesCodesRec.SalesCode = QStringLiteral("RESETTER");
    gSalesCodesRec.StoreNumber = 7;
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 1));
    gSalesCodesRec.ResetPwdDate = rk_Conv::DateTimeToOle(moment.addDays(3).addSecs(3600));
    ASSERT_TRUE(M::DBOperation(kT, opUpdate, 0));
    EXPECT_EQ(stored(), QStringLiteral("2026-05-20")) << "update";
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 1));
    EXPECT_EQ(rk_Conv::OleToDateTime(gSalesCodesRec.ResetPwdDate), QDateTime(QDate(2026, 5, 20), QTime(0, 0)));
}

namespace {
void item(int recordNum, const QString& sl, const QString& itemId) {
    auto& rec = zolDBRK_Inventory::gInventoryRec;
    zolDBRK_Inventory::ClearRecord();
    rec.RecordNum = recordNum;
    rec.SL = sl.leftJustified(8, QLatin1Char(' '), true);
    rec.ItemID = itemId.leftJustified(25, QLatin1Char(' '), true);
    rec.VendorCode = QStringLiteral("VEND");
    rec.DeptCode = QStringLiteral("001.000.000");
    rec.Description = QStringLiteral("Item ") + QString::number(recordNum);
    rec.LocFront = rec.LocBack = QStringLiteral("L");
}
}  // namespace

// Keys 2, 7 and 8 search the item code without its leading blanks, whichever form the
// record or the row holds; the walk on those keys uses the same form.
TEST_P(TableItems, ItemCodeWithLeadingBlanksIsFoundByEveryItemKey) {
    const int kT = R::tblInventory;
    auto& rec = zolDBRK_Inventory::gInventoryRec;
    zolDBRK_Inventory::InitTable(kT, dataPath, QStringLiteral("1"));
    item(1, QStringLiteral("S1"), QStringLiteral("AAA"));
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    item(2, QStringLiteral("S2"), QStringLiteral("  ABC"));
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    item(3, QStringLiteral("S3"), QStringLiteral("ABD"));
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    for (const int key : {2, 7, 8})
        for (const QString& code : {QStringLiteral("  ABC"), QStringLiteral("ABC"), QStringLiteral(" abc ")}) {
            SCOPED_TRACE("key " + std::to_string(key) + " '" + code.toStdString() + "'");
            item(0, QString(), code);
            ASSERT_TRUE(M::DBOperation(kT, opGetEqual, key));
            EXPECT_EQ(rec.RecordNum, 2);
            // The walk goes on in the trimmed order: AAA, ABC, ABD.
            ASSERT_TRUE(M::DBOperation(kT, opGetNext, key));
            EXPECT_EQ(rec.RecordNum, 3);
            ASSERT_TRUE(M::DBOperation(kT, opGetPrevious, key));
            EXPECT_EQ(rec.RecordNum, 2);
            ASSERT_TRUE(M::DBOperation(kT, opGetPrevious, key));
            EXPECT_EQ(rec.RecordNum, 1);
        }
    // A walk from the first item visits each once, in the trimmed order.
    std::vector<int> seen;
    for (bool ok = M::DBOperation(kT, opGetFirst, 2); ok && seen.size() < 10; ok = M::DBOperation(kT, opGetNext, 2))
        seen.push_back(rec.RecordNum);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    // A save of the item found by its blank-led code updates it: no duplicate insert.
    item(0, QString(), QStringLiteral("  ABC"));
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 2));
    rec.Description = QStringLiteral("Renamed");
    ASSERT_TRUE(M::DBOperation(kT, opUpdate, 0));
    const QString table = M::gTableDefs().at(kT).TableName;
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(Description) FROM %1 WHERE RecordNum = 2").arg(table)).value(0),
              QStringLiteral("Renamed"));
}

// Column 16 (NotUsed, the old price factor of upgraded tables) is never loaded: the field
// keeps what the record held, so the packed record's byte 141 does not carry the column.
TEST_P(TableItems, UnusedColumnSixteenIsNotLoaded) {
    const int kT = R::tblInventory;
    auto& rec = zolDBRK_Inventory::gInventoryRec;
    zolDBRK_Inventory::InitTable(kT, dataPath, QStringLiteral("1"));
    item(5, QStringLiteral("S5"), QStringLiteral("I5"));
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    exec(QStringLiteral("UPDATE %1 SET NotUsed = 'P' WHERE RecordNum = 5").arg(M::gTableDefs().at(kT).TableName));
    item(0, QStringLiteral("S5"), QString());
    rec.NotUsed = QStringLiteral("k");
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 1));
    EXPECT_EQ(rec.RecordNum, 5);
    EXPECT_EQ(rec.NotUsed, QStringLiteral("k"));
    EXPECT_EQ(zolDBRK_Inventory::module().Pack().mid(141, 1), QByteArray("k"));
}

// The station table answers every key number with its one segment, the station number.
TEST_P(TableItems, StationAnswersEveryKeyNumber) {
    for (const int key : {0, 1, 9, 10, 11, 42, 255, 32767, -1})
        EXPECT_EQ(keyOrdinals(zolDBRK_Station::module(), R::tblStation, key), std::vector<int>{119}) << key;
}

INSTANTIATE_TEST_SUITE_P(Engines, TableItems, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
