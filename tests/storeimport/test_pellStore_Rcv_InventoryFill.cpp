// The store's item import filling an empty item table on PostgreSQL while another session
// analyses the table (see tableFillFixture.h).
#include "storeImportFixture.h"
#include "tableFillFixture.h"
#include "common/rk_Packed.h"
#include "storeimport/pellStore_Rcv_Inventory.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_Inventory_Vendors.h"

#include <QSqlError>

using namespace storeImportTest;

namespace {

// A new item of the 328-byte layout: its stock number, item code, text and record number;
// every other text blank and every number zero.
QByteArray newItem(qint32 num) {
    QByteArray b(328, ' ');
    const auto text = [&](int at, int width, const QByteArray& v) { b.replace(at, width, v.leftJustified(width, ' ', true)); };
    const auto zero = [&](int at, int width) { b.replace(at, width, QByteArray(width, '\0')); };
    text(0, 8, QByteArray::number(1000000 + num));
    text(8, 25, "ID-" + QByteArray::number(num));
    text(33, 30, "Item " + QByteArray::number(num));
    for (const auto& [at, width] : std::initializer_list<std::pair<int, int>>{
             {101, 8}, {109, 8}, {117, 4}, {121, 2}, {123, 4}, {127, 2}, {142, 2}, {144, 8}, {204, 2}, {206, 8},
             {304, 8}, {312, 2}, {314, 4}, {318, 4}, {322, 2}, {324, 4}})
        zero(at, width);
    qToLittleEndian(num, b.data() + 280);
    return b;
}

}  // namespace

class InventoryFill : public StoreImportTest {
protected:
    void SetUp() override {
        StoreImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        R::Register(R::tblCommon, zolDBRK_Common::module());
        R::Register(R::tblInventory, zolDBRK_Inventory::module());
        R::Register(R::tblInventoryVendors, zolDBRK_Inventory_Vendors::module());
        R::registry().install();
        zolDBRK_Common::InitTable(R::tblCommon, dataPath);
        zolDBRK_Inventory::InitTable(R::tblInventory, dataPath, QStringLiteral("12"));
        zolDBRK_Inventory_Vendors::InitTable(R::tblInventoryVendors, dataPath, QStringLiteral("12"));
        ASSERT_TRUE(M::OpenTable(R::tblInventory));
        M::gsDBDataPath = dataPath;
    }
    void TearDown() override {
        pellStore_Rcv_Frame::setPageWrittenHook(nullptr);
        if (!IsSkipped())
            for (int t : {R::tblInventory, R::tblInventoryVendors, R::tblCommon}) R::registry().Unregister(t);
        StoreImportTest::TearDown();
    }
    void importWhileAnalysed(int refused);
};

// Imports four pages of new items while, after the first page written, another session
// analyses the table; the database refuses the item of record number `refused` (0: none).
void InventoryFill::importWhileAnalysed(int refused) {
    constexpr int kPage = 50, kPages = 4;
    if (refused) {
        exec(QStringLiteral("CREATE FUNCTION zol_refuse_one() RETURNS trigger AS $$ BEGIN IF NEW.recordnum = %1 THEN "
                            "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                 .arg(refused));
        exec(QStringLiteral("CREATE TRIGGER refuse_one BEFORE INSERT OR UPDATE ON invt12 FOR EACH ROW "
                            "EXECUTE FUNCTION zol_refuse_one()"));
    }
    QByteArray payload;
    for (int n = 1; n <= kPage * kPages; ++n) payload += newItem(n);
    makeZip(in(QStringLiteral("HBIV121714300012.ZIP")), {{QStringLiteral("HBIV0012.EXP"), payload}});

    FillWatch watch(dbName, QStringLiteral("invt12"), {
        {"record number", QStringLiteral("SELECT * FROM invt12 WHERE RecordNum = 7"), QStringLiteral("invt12_idx_0")},
        {"stock number", QStringLiteral("SELECT * FROM invt12 WHERE SL = CAST('1000007' AS bpchar)"),
         QStringLiteral("invt12_idx_1")},
        {"item code", QStringLiteral("SELECT * FROM invt12 WHERE ltrim(ItemID::text) = 'ID-7'"),
         QStringLiteral("invt12_idx_trim2")},
    });
    pellGlobal::gsTaskParameters = QStringLiteral("STORE=12 IMPORTPATH=") + inPath;
    pellStore_Rcv_Inventory::ReadParameters();
    pellStore_Rcv_Frame::Kind kind = pellStore_Rcv_Inventory::kind();
    kind.pageSize = kPage;
    pellStore_Rcv_Frame::StoreImport imp(kind);
    imp.ReadParameters();
    EXPECT_EQ(imp.ImportFile(), refused == 0);
    EXPECT_EQ(imp.FailedRecords(), refused ? 1 : 0);

    // A page that a refused record sent back to its savepoint is saved record by record.
    ASSERT_EQ(watch.pages(), refused ? kPages - 1 : kPages);
    EXPECT_GE(watch.rowsPlanned(), kPage) << "the planner holds the table for empty while it holds the first page";
    watch.expectOwnIndexes();
    QSqlQuery q(M::goConnection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*), count(DISTINCT SL), min(RecordNum), max(RecordNum) FROM invt12")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), kPage * kPages - (refused ? 1 : 0));
    EXPECT_EQ(q.value(1).toInt(), kPage * kPages - (refused ? 1 : 0));
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_EQ(q.value(3).toInt(), kPage * kPages);
    if (refused) {
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM invt12 WHERE RecordNum = %1").arg(refused)) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 0) << "the refused item alone is left out";
    }
}

TEST_P(InventoryFill, AnotherSessionsAnalysisMidImportLeavesEachKeyOnItsOwnIndex) { importWhileAnalysed(0); }

// The first page goes back to its savepoint and is saved record by record; the plans are
// held from the next page written.
TEST_P(InventoryFill, ARefusedItemInTheFirstPageLeavesTheLaterLookupsOnTheirOwnIndexes) { importWhileAnalysed(7); }

// The analysis is of the other engines' no concern: PostgreSQL alone.
INSTANTIATE_TEST_SUITE_P(Engines, InventoryFill, testing::Values(QStringLiteral("PSQL")),
                         engineName);
