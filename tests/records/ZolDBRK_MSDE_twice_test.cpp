// The same page of rows into two tables of one layout (an import's own copy and the hub's),
// the second with its own value of one column: each table holds exactly what WriteInserts
// alone would have written there, whatever the rows' texts hold.
#include "recordsFixture.h"
#include "testTableModule.h"

#include "common/zolError.h"
#include "records/zolBatch.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;
using testTableModule::gTestRec;

namespace {

// Texts that the COPY form escapes around the swapped column, blanks, past ASCII.
struct TwiceCase {
    QString code, name, memo;
    qint32 seq;
};

std::vector<TwiceCase> twiceCases() {
    std::vector<TwiceCase> out = {
        {QStringLiteral("a\tb"), QStringLiteral("x\\ty"), QStringLiteral("\n"), 1},
        {QStringLiteral("\\N"), QStringLiteral("r\rs\r\n"), QStringLiteral("\t"), -7},
        {QStringLiteral("  lead"), QStringLiteral(" "), QString(), 0},
        {QStringLiteral("é\u00fc"), QStringLiteral("日本語"), QStringLiteral("O'B"), 2147483647},
    };
    // Enough rows for the first table's text to go in several slices.
    for (int i = 0; i < 6000; ++i)
        out.push_back({QStringLiteral("C%1").arg(i), QStringLiteral("N\t%1").arg(i), QStringLiteral("memo %1").arg(i), i});
    return out;
}

}  // namespace

class InsertsTwice : public TestModuleTest {
protected:
    // The second table: table number U, a copy of TestRows's layout under another name.
    static constexpr int U = pellDBRK_Interface::tblVendors;
    void SetUp() override {
        TestModuleTest::SetUp();
        if (IsSkipped()) return;
        MakeSecondTestTable(U);
    }
    static void fill(const TwiceCase& c, qint32 id) {
        testTableModule::frame().ClearRecord();
        gTestRec.Code = c.code;
        gTestRec.Name = c.name;
        gTestRec.Memo = c.memo;
        gTestRec.Seq = c.seq;
        gTestRec.Id = id;
    }
    static M::InsertValues valuesOf(const std::vector<TwiceCase>& cases, std::vector<size_t>* asked = nullptr) {
        return [&cases, asked](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
            if (asked) ++(*asked)[r];
            fill(cases[r], qint32(r) + 1);
            testTableModule::frame().InsertFields(each);
        };
    }
    std::vector<QStringList> stored(const QString& table) { return storedRows(table, QStringLiteral("1 = 1"), QStringLiteral("Id")); }
};

TEST_P(InsertsTwice, EachTableHoldsWhatItsOwnWriteWouldHoldTheSecondWithItsOwnColumn) {
    const std::vector<TwiceCase> cases = twiceCases();
    const QStringList& columns = testTableModule::frame().InsertColumns();
    const int seq = int(columns.indexOf(QStringLiteral("Seq")));
    ASSERT_GE(seq, 0);

    // What each table holds when written by WriteInserts alone, the second's Seq swapped.
    std::vector<TwiceCase> swapped = cases;
    for (size_t r = 0; r < swapped.size(); ++r) swapped[r].seq = 5000 + qint32(r);
    ASSERT_TRUE(M::BeginTrans());
    M::WriteInserts(T, columns, cases.size(), valuesOf(cases));
    M::WriteInserts(U, columns, swapped.size(), valuesOf(swapped));
    ASSERT_TRUE(M::EndTrans());
    const std::vector<QStringList> first = stored(QStringLiteral("TestRows")), second = stored(QStringLiteral("TestRows2"));
    ASSERT_EQ(first.size(), cases.size());
    ASSERT_EQ(second.size(), cases.size());
    ASSERT_GE(M::Execute(QStringLiteral("DELETE FROM TestRows")), 0);
    ASSERT_GE(M::Execute(QStringLiteral("DELETE FROM TestRows2")), 0);

    std::vector<size_t> asked(cases.size(), 0);
    ASSERT_TRUE(M::BeginTrans());
    M::WriteInsertsTwice(T, U, columns, cases.size(), valuesOf(cases, &asked), seq, [](size_t r) {
        zolInsertValue v;
        v.kind = zolInsertValue::Kind::Whole;
        v.whole = 5000 + qint64(r);
        return v;
    });
    ASSERT_TRUE(M::EndTrans());
    EXPECT_EQ(stored(QStringLiteral("TestRows")), first);
    EXPECT_EQ(stored(QStringLiteral("TestRows2")), second);
    // On PostgreSQL each row's values were made once for both tables, elsewhere once a table.
    const size_t times = isPg() ? 1 : 2;
    EXPECT_EQ(std::count(asked.begin(), asked.end(), times), qsizetype(cases.size()));
}

// A row the second table refuses: the write raises, and the transaction taken back leaves
// neither table any row of the page.
TEST_P(InsertsTwice, ARowTheSecondTableRefusesRaisesAndTheRollbackLeavesBothEmpty) {
    const std::vector<TwiceCase> cases = twiceCases();
    const QStringList& columns = testTableModule::frame().InsertColumns();
    const int id = int(columns.indexOf(QStringLiteral("Id")));
    ASSERT_GE(id, 0);
    ASSERT_TRUE(M::BeginTrans());
    QString raised;
    try {
        // Every row of the second table under one Id: its unique index refuses the second.
        M::WriteInsertsTwice(T, U, columns, cases.size(), valuesOf(cases), id, [](size_t) {
            zolInsertValue v;
            v.kind = zolInsertValue::Kind::Whole;
            v.whole = 7;
            return v;
        });
    } catch (const zolRuntimeError& e) {
        raised = e.description();
    }
    M::AbortTrans();
    EXPECT_TRUE(raised.contains(QStringLiteral("unique"), Qt::CaseInsensitive)) << raised.toStdString();
    EXPECT_TRUE(stored(QStringLiteral("TestRows")).empty());
    EXPECT_TRUE(stored(QStringLiteral("TestRows2")).empty());
}

ZOL_ON_EVERY_ENGINE(InsertsTwice);
