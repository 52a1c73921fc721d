// WriteInsertsAskingAgain stores what WriteInserts stores, row for row, and stops at the same
// refused row with the same count written; on SQLite the rows of a refused statement are
// asked for a second time (once as the statement's, once alone), every other row once.
#include "recordsFixture.h"
#include "testTableModule.h"

#include "common/zolError.h"
#include "records/zolBatch.h"

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;
using testTableModule::gTestRec;

namespace {

struct AskingAgainCase {
    const char* what;
    int rows;
    int refused;  // the row (0-based) the column's CHECK refuses; -1: none
};

void fillAskingAgainRow(const AskingAgainCase& c, int r) {
    testTableModule::frame().ClearRecord();
    gTestRec.Id = r + 1;
    gTestRec.Code = QStringLiteral("A%1").arg(r + 1);
    gTestRec.Name = QStringLiteral("Name %1").arg(r + 1);
    gTestRec.Grp = qint16(r % 5);
    gTestRec.Seq = r;
    gTestRec.Weight = r == c.refused ? -1 : float(r % 9) / 2;
    gTestRec.Price = r * 7;
}

class InsertsAskingAgain : public TestModuleTest {
protected:
    // The rows that `write` leaves (in Id order), the rows it says it wrote, whether it threw,
    // and how often each row was asked for.
    struct Outcome {
        std::vector<QStringList> rows;
        size_t written = 0;
        bool threw = false;
        std::vector<int> asked;
    };
    using Writer = void (*)(int, const QStringList&, size_t, const M::InsertValues&, size_t*);
    Outcome write(const AskingAgainCase& c, Writer writer) {
        Outcome o;
        o.asked.assign(size_t(c.rows), 0);
        const bool inTransaction = !isPg();
        if (inTransaction) EXPECT_TRUE(M::BeginTrans());
        try {
            writer(T, testTableModule::frame().InsertColumns(), size_t(c.rows),
                   [&](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
                       ++o.asked[r];
                       fillAskingAgainRow(c, int(r));
                       testTableModule::frame().InsertFields(each);
                   },
                   &o.written);
        } catch (const zolRuntimeError&) {
            o.threw = true;
        }
        if (inTransaction) EXPECT_TRUE(M::EndTrans());
        o.rows = storedRows(QStringLiteral("TestRows"), QStringLiteral("1 = 1"), QStringLiteral("Id"));
        EXPECT_GE(M::Execute(QStringLiteral("DELETE FROM TestRows")), 0);
        return o;
    }
};

TEST_P(InsertsAskingAgain, StoreWhatWriteInsertsStoresAndAskOnlyARefusedStatementsRowsAgain) {
    const std::vector<AskingAgainCase> cases{
        {"a page without a refusal", 1001, -1},
        {"one row refused alone", 1, 0},
        {"the first row of a statement refused", 300, 128},
        {"a row in the middle of the first statement refused", 300, 5},
        {"the very last row refused", 300, 299},
    };
    for (const AskingAgainCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome once = write(c, &M::WriteInserts);
        const Outcome again = write(c, &M::WriteInsertsAskingAgain);
        EXPECT_EQ(again.threw, c.refused >= 0);
        EXPECT_EQ(again.threw, once.threw);
        EXPECT_EQ(again.written, once.written);
        ASSERT_EQ(again.rows.size(), once.rows.size());
        for (size_t i = 0; i < once.rows.size(); ++i) ASSERT_EQ(again.rows[i], once.rows[i]) << "row " << i;
        if (c.refused < 0) {
            EXPECT_EQ(again.written, size_t(c.rows));
            for (size_t r = 0; r < again.asked.size(); ++r) ASSERT_EQ(again.asked[r], 1) << "row " << r;
            continue;
        }
        // The rows before the refused one stay (SQLite), or none does (a server).
        EXPECT_EQ(again.written, isPg() ? 0u : size_t(c.refused));
        for (size_t r = 0; r < again.asked.size(); ++r) ASSERT_LE(again.asked[r], isPg() ? 1 : 2) << "row " << r;
        // A statement of one row is that row alone.
        if (!isPg() && c.rows > 1) EXPECT_EQ(again.asked[size_t(c.refused)], 2) << "the refused row asked again alone";
    }
}

ZOL_ON_EVERY_ENGINE(InsertsAskingAgain);

}  // namespace
