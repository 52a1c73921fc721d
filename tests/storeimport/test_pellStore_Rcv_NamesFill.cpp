// The store's names import filling an empty names table on PostgreSQL while another session
// analyses the table (see tableFillFixture.h): the frame's pages of new rows hold the
// table's plans as the item import's pages do. The names table keeps its code second in
// most of its indexes.
#include "storeKindsFixture.h"
#include "tableFillFixture.h"
#include "storeimport/pellStore_Rcv_Names.h"
#include "tables/zolDBRK_Names.h"

using namespace storeImportTest;

namespace {

// HBNA: a new customer (502 bytes), every figure zero.
QByteArray newCustomer(qint32 id) {
    return Bytes(502)
        .i32(0, id)
        .text(4, 15, "C" + QByteArray::number(id))
        .text(19, 40, "Customer " + QByteArray::number(id))
        .i16(192, 0)
        .cur(194, 0)
        .cur(210, 0)
        .cur(219, 0)
        .i16(262, 1)
        .cur(264, 0)
        .i16(285, 0)
        .cur(287, 0)
        .text(315, 1, "Y")
        .cur(317, 0)
        .cur(325, 0)
        .i16(408, 0)
        .cur(464, 0);
}

}  // namespace

class NamesFill : public StoreKindsTest {
protected:
    void SetUp() override {
        StoreKindsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_Names::module().InitTable(R::tblNames, {dataPath});
    }
    void TearDown() override {
        pellStore_Rcv_Frame::setPageWrittenHook(nullptr);
        StoreKindsTest::TearDown();
    }
    void importWhileAnalysed(bool refuseOne);
};

// Imports three pages of new customers (the kind's own page size) while, after the first
// page written, another session analyses the table. With `refuseOne`, the store already
// holds one customer of the first page, after the page's first new rows (its inserts hold
// the plans), and the database refuses its update: the page goes back to its savepoint.
void NamesFill::importWhileAnalysed(bool refuseOne) {
    const int page = pellStore_Rcv_Names::kind().pageSize, count = 2 * page + page / 2;
    const int held = page / 2;
    if (refuseOne) {
        zolDBRK_Names::ClearRecord();
        zolDBRK_Names::gNamesRec.NameID = held;
        zolDBRK_Names::gNamesRec.ARCode = QStringLiteral("C%1").arg(held);
        zolDBRK_Names::gNamesRec.BUSINESS = QStringLiteral("Store own");
        ASSERT_TRUE(M::DBOperation(R::tblNames, opInsert, 1));
        exec(QStringLiteral("CREATE FUNCTION zol_refuse_update() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; "
                            "END $$ LANGUAGE plpgsql"));
        exec(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON Names FOR EACH ROW "
                            "EXECUTE FUNCTION zol_refuse_update()"));
    }
    QByteArray payload;
    for (int n = 1; n <= count; ++n) payload += newCustomer(n);
    package("HBNA", payload);

    FillWatch watch(dbName, QStringLiteral("Names"), {
        {"code", QStringLiteral("SELECT * FROM Names WHERE ARCode = CAST('C7' AS bpchar)"), QStringLiteral("names_idx_1")},
        {"number", QStringLiteral("SELECT * FROM Names WHERE NameID = 7"), QStringLiteral("names_idx_0")},
    });
    EXPECT_EQ(import(QStringLiteral("SNAMERCV")), !refuseOne);

    // A page that a refused record sent back to its savepoint is saved record by record.
    ASSERT_EQ(watch.pages(), refuseOne ? 2 : 3);
    EXPECT_GE(watch.rowsPlanned(), page) << "the planner holds the table for empty while it holds the first page";
    watch.expectOwnIndexes();
    const QStringList counted = rowsOf(QStringLiteral("SELECT count(*), count(DISTINCT ARCode), min(NameID), max(NameID) FROM Names"));
    EXPECT_EQ(counted, QStringList{QStringLiteral("%1|%1|1|%1").arg(count)});
    if (refuseOne) {
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT BUSINESS FROM Names WHERE NameID = %1").arg(held)),
                  QStringList{QStringLiteral("Store own")})
            << "the refused customer alone is left as it was";
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT BUSINESS FROM Names WHERE NameID = %1").arg(held + 1)),
                  QStringList{QStringLiteral("Customer %1").arg(held + 1)});
    }
}

TEST_P(NamesFill, AnotherSessionsAnalysisMidImportLeavesEachKeyOnItsOwnIndex) { importWhileAnalysed(false); }

// The first page goes back to its savepoint and is saved record by record; the plans are
// held from the next page written.
TEST_P(NamesFill, ARefusedCustomerInTheFirstPageLeavesTheLaterLookupsOnTheirOwnIndexes) { importWhileAnalysed(true); }

// The analysis is of the other engines' no concern: PostgreSQL alone.
INSTANTIATE_TEST_SUITE_P(Engines, NamesFill, testing::Values(QStringLiteral("PSQL")), engineName);
