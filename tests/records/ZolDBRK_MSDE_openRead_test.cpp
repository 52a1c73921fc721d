// A batch of new rows written while a keyed read of the table is still positioned on a row
// (a record saved alone just before, as an import does for a key the table already holds):
// the rows are stored and counted exactly as on a connection with no read open, and a
// refused row still leaves none of them.
#include "recordsFixture.h"
#include "testTableModule.h"

#include "common/zolError.h"
#include "records/zolBatch.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;
using testTableModule::gTestRec;

namespace {

constexpr int kOpenReadById = 7;

void fillOpenReadRow(int id, bool refused = false) {
    testTableModule::frame().ClearRecord();
    gTestRec.Id = id;
    gTestRec.Code = QStringLiteral("R%1").arg(id);
    gTestRec.Name = QStringLiteral("Name %1").arg(id);
    gTestRec.Grp = qint16(id % 5);
    gTestRec.Seq = id;
    gTestRec.Weight = refused ? -1 : float(id % 9) / 2;
    gTestRec.Price = id * 7;
}

struct OpenReadCase {
    const char* what;
    bool update;     // the row read is then updated, as a record saved alone is
    int refused;     // the row (0-based) of the batch the column's CHECK refuses; -1: none
};

class InsertsBesideAnOpenRead : public TestModuleTest {
protected:
    using Writer = void (*)(int, const QStringList&, size_t, const M::InsertValues&, size_t*);
    // Rows 1..rows stored in `table`, outside any transaction.
    static void seed(int table, int rows) {
        size_t seeded = 0;
        M::WriteInserts(table, testTableModule::frame().InsertColumns(), size_t(rows),
                        [](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
                            fillOpenReadRow(int(r) + 1);
                            testTableModule::frame().InsertFields(each);
                        },
                        &seeded);
        ASSERT_EQ(seeded, size_t(rows));
    }
    // A transaction begun, the row of Id 2 read by its key (and updated, as a record saved
    // alone is): on PostgreSQL the update's RETURNING is left for the driver to finish.
    static void readRowTwo(bool update) {
        ASSERT_TRUE(M::BeginTrans());
        testTableModule::frame().ClearRecord();
        gTestRec.Id = 2;
        ASSERT_TRUE(M::DBOperation(T, opGetEqual, kOpenReadById));
        ASSERT_EQ(gTestRec.Code.trimmed(), QStringLiteral("R2"));
        if (!update) return;
        gTestRec.Name = QStringLiteral("Changed");
        ASSERT_TRUE(M::DBOperation(T, opUpdate, kOpenReadById));
    }
    // Rows 1..5 stored, then in one transaction the row of Id 2 read by its key (and updated),
    // then the batch of rows 101..(100 + rows) written by `writer`.
    void check(const OpenReadCase& c, Writer writer, int rows) {
        seed(T, 5);
        readRowTwo(c.update);
        if (HasFatalFailure()) return;
        size_t written = 0;
        bool threw = false;
        QString why;
        try {
            writer(T, testTableModule::frame().InsertColumns(), size_t(rows),
                   [&](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
                       fillOpenReadRow(101 + int(r), int(r) == c.refused);
                       testTableModule::frame().InsertFields(each);
                   },
                   &written);
        } catch (const zolRuntimeError& e) {
            threw = true;
            why = e.description();
        }
        if (c.refused < 0) {
            EXPECT_FALSE(threw) << "raised: " << why.toStdString();
            EXPECT_EQ(written, size_t(rows));
            ASSERT_TRUE(M::EndTrans());
        } else {
            EXPECT_TRUE(threw);
            EXPECT_FALSE(why.isEmpty()) << "the server's refusal is told";
            // A server keeps none of a refused batch; SQLite keeps the rows before the refused one.
            EXPECT_EQ(written, isPg() ? 0u : size_t(c.refused));
            ASSERT_TRUE(M::AbortTrans());
        }
        const std::vector<QStringList> stored =
            storedRows(QStringLiteral("TestRows"), QStringLiteral("Id > 100"), QStringLiteral("Id"));
        EXPECT_EQ(stored.size(), c.refused < 0 ? size_t(rows) : 0u) << "the transaction's rollback leaves none";
        EXPECT_EQ(storedRows(QStringLiteral("TestRows"), QStringLiteral("Id <= 100"), QStringLiteral("Id")).size(), 5u);
        EXPECT_GE(M::Execute(QStringLiteral("DELETE FROM TestRows")), 0);
    }
};

TEST_P(InsertsBesideAnOpenRead, StoreAndCountTheBatchAsOnAFreeConnection) {
    const std::vector<OpenReadCase> cases{
        {"the row only read", false, -1},
        {"the row read and updated", true, -1},
        {"the row read and updated, a row of the batch refused", true, 2},
    };
    const std::pair<const char*, Writer> writers[] = {{"WriteInserts", &M::WriteInserts},
                                                      {"WriteInsertsAskingAgain", &M::WriteInsertsAskingAgain}};
    for (const auto& [name, writer] : writers)
        for (const OpenReadCase& c : cases)
            for (int rows : {1, 300}) {
                SCOPED_TRACE(std::string(name) + ", " + c.what + ", rows " + std::to_string(rows));
                if (c.refused >= rows) continue;
                check(c, writer, rows);
            }
}

// WriteRows' COPY of new rows beside the same open read.
TEST_P(InsertsBesideAnOpenRead, WriteRowsStoresTheBatchAsOnAFreeConnection) {
    seed(T, 3);
    readRowTwo(true);
    if (HasFatalFailure()) return;
    std::vector<QVariantList> rows;
    for (int id = 101; id <= 110; ++id) rows.push_back({id, QStringLiteral("W%1").arg(id), 0});
    size_t written = 0;
    EXPECT_NO_THROW(M::WriteRows(T, M::RowsWrite::Insert, {QStringLiteral("Id"), QStringLiteral("Code"), QStringLiteral("Grp")},
                                 rows, &written));
    EXPECT_EQ(written, rows.size());
    ASSERT_TRUE(M::EndTrans());
    EXPECT_EQ(storedRows(QStringLiteral("TestRows"), QStringLiteral("Id > 100"), QStringLiteral("Id")).size(), rows.size());
}

// WriteInsertsTwice beside the same open read: each table holds the page, the second with
// its own value of the swapped column.
TEST_P(InsertsBesideAnOpenRead, WriteInsertsTwiceStoresBothTablesAsOnAFreeConnection) {
    constexpr int U = pellDBRK_Interface::tblVendors;
    MakeSecondTestTable(U);
    if (HasFatalFailure()) return;
    const QStringList columns = testTableModule::frame().InsertColumns();
    const int seq = int(columns.indexOf(QStringLiteral("Seq")));
    ASSERT_GE(seq, 0);
    // Both tables seeded, so that each one's columns are known before the page (reading
    // them would let the driver finish its read).
    seed(T, 3);
    seed(U, 3);
    readRowTwo(true);
    if (HasFatalFailure()) return;
    constexpr int kRows = 200;
    EXPECT_NO_THROW(M::WriteInsertsTwice(
        T, U, columns, kRows,
        [](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
            fillOpenReadRow(101 + int(r));
            testTableModule::frame().InsertFields(each);
        },
        seq, [](size_t r) {
            zolInsertValue v;
            v.kind = zolInsertValue::Kind::Whole;
            v.whole = 5000 + qint64(r);
            return v;
        }));
    ASSERT_TRUE(M::EndTrans());
    EXPECT_EQ(storedRows(QStringLiteral("TestRows"), QStringLiteral("Id > 100"), QStringLiteral("Id")).size(), size_t(kRows));
    const std::vector<QStringList> second =
        storedRows(QStringLiteral("TestRows2"), QStringLiteral("Seq >= 5000"), QStringLiteral("Id"));
    EXPECT_EQ(second.size(), size_t(kRows));
    EXPECT_EQ(storedRows(QStringLiteral("TestRows2"), QStringLiteral("1 = 1"), QStringLiteral("Id")).size(), size_t(kRows) + 3);
}

ZOL_ON_EVERY_ENGINE(InsertsBesideAnOpenRead);

}  // namespace
