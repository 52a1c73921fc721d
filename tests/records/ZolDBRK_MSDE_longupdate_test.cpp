// A batch of updates many pages long stores exactly what the same rows store sent in
// page-sized batches: the same rows, NULLs and texts as sent, the later of two rows of one
// key, `written`, and a refused row refusing its statement. Batch after batch in one
// transaction, each stores its own rows only; a batch after a rolled-back one stores as on
// a connection that never ran one. (A server's way of sending a long batch may differ from a
// short one's: these cases hold whichever it is.)
#include "recordsFixture.h"
#include "testTableModule.h"
#include "updateRowsFixture.h"

#include "common/zolError.h"
#include "records/zolBatch.h"

#include <QSqlQuery>
#include <map>

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;

namespace {

// Nine pages of an import, and more than a server's statement of a thousand rows.
constexpr int kLongUpdateRows = 9000;

const QStringList kLongUpdateOddTexts{QStringLiteral("It's \"quoted\""), QStringLiteral("back\\slash\\"),
                                  QStringLiteral("tab\there\r\n"), QStringLiteral("日本語 € \U0001F4B6"),
                                  QStringLiteral("  lead"), QStringLiteral(" "), QStringLiteral("\\N"),
                                  QStringLiteral("a,b;c'd")};

struct LongUpdateCase {
    const char* what;
    int keyColumns;  // 1: Id; 2: Code and Id
    int againAt;     // the row whose key is the row's ten before, in another case (-1: none)
    int missingAt;   // the row whose key matches no stored row (-1: none)
    int refusedAt;   // the row whose Weight the CHECK refuses (-1: none)
};

std::vector<LongUpdateCase> longUpdateCases() {
    return {
        {"NULLs, null texts and quoted texts", 1, -1, -1, -1},
        {"a key of two columns", 2, -1, -1, -1},
        {"a key again in another case late in the batch", 2, 8600, -1, -1},
        {"a key again early in the batch", 2, 300, -1, -1},
        {"a key matching no row", 1, -1, 4000, -1},
        {"a row refused late in the batch", 2, -1, -1, 8100},
    };
}

// Batch b's row r of the case: Name, Memo, Weight, then the key.
QVariantList longUpdateRow(const LongUpdateCase& c, int b, int r) {
    int id = r + 1;
    if (r == c.againAt) id = r - 10 + 1;
    if (r == c.missingAt) id = 900000;
    const QVariant name = r % 7 == 3 ? QVariant() : QVariant(QStringLiteral("N%1-%2").arg(b).arg(r));
    const QVariant memo = r % 5 == 1 ? QVariant(QString()) : QVariant(kLongUpdateOddTexts[(r + b) % kLongUpdateOddTexts.size()]);
    const double weight = r == c.refusedAt ? -1.0 : (r % 9) * 0.25 + b;
    QVariantList row{name, memo, weight};
    if (c.keyColumns == 2) row << (r == c.againAt ? QStringLiteral("c%1").arg(id) : QStringLiteral("C%1").arg(id));
    row << id;
    return row;
}

}  // namespace

class LongUpdateRows : public TestModuleTest {
protected:
    void storeBase() { storeUpdateBase(kLongUpdateRows); }
    static QStringList columnsOf(const LongUpdateCase& c) { return updateColumnsOf(c.keyColumns); }
    static std::vector<QVariantList> batchOf(const LongUpdateCase& c, int b) {
        std::vector<QVariantList> rows;
        for (int r = 0; r < kLongUpdateRows; ++r) rows.push_back(longUpdateRow(c, b, r));
        return rows;
    }
    using Outcome = UpdateOutcome;
    // Batches 0..batches-1 of the case, each `perCall` rows to a call (0: all in one).
    Outcome write(const LongUpdateCase& c, int perCall, int batches = 1) {
        Outcome o;
        storeBase();
        try {
            for (int b = 0; b < batches; ++b) updateInParts(batchOf(c, b), columnsOf(c), c.keyColumns, perCall, o.written);
        } catch (const zolRuntimeError&) {
            o.refused = true;
        }
        o.rows = storedRows(QStringLiteral("TestRows"), QStringLiteral("1 = 1"), QStringLiteral("Id"));
        return o;
    }
    std::map<int, QString> names() const { return storedNames(); }
    // What a statement a row leaves of batch b: each key's last row's Name.
    static std::map<int, QString> expectedNames(const LongUpdateCase& c, int b, int upTo) {
        std::map<int, QString> expected;
        for (int id = 1; id <= kLongUpdateRows; ++id) expected[id] = QStringLiteral("old");
        for (int r = 0; r < upTo; ++r) {
            const QVariantList v = longUpdateRow(c, b, r);
            const int id = v.last().toInt();
            if (expected.count(id)) expected[id] = v[0].isNull() ? QStringLiteral("<null>") : v[0].toString();
        }
        return expected;
    }
};

TEST_P(LongUpdateRows, ALongBatchStoresWhatShortBatchesStore) {
    for (const LongUpdateCase& c : longUpdateCases()) {
        SCOPED_TRACE(c.what);
        const Outcome whole = write(c, 0);
        const bool refused = c.refusedAt >= 0;
        EXPECT_EQ(whole.refused, refused);
        if (refused) {
            // A server keeps none of a refused statement; SQLite the rows before the refused one.
            EXPECT_EQ(whole.written, isPg() ? 0 : size_t(c.refusedAt));
            const std::map<int, QString> expected = expectedNames(c, 0, isPg() ? 0 : c.refusedAt);
            ASSERT_EQ(names(), expected);
            continue;
        }
        EXPECT_EQ(whole.written, size_t(kLongUpdateRows));
        ASSERT_EQ(names(), expectedNames(c, 0, kLongUpdateRows));
        const Outcome parts = write(c, 1000);
        EXPECT_FALSE(parts.refused);
        EXPECT_EQ(parts.written, whole.written);
        ASSERT_EQ(parts.rows.size(), whole.rows.size());
        for (size_t i = 0; i < whole.rows.size(); ++i) ASSERT_EQ(whole.rows[i], parts.rows[i]) << "row " << i;
    }
}

TEST_P(LongUpdateRows, OneBatchAfterAnotherInATransaction) {
    const LongUpdateCase c = longUpdateCases()[1];
    storeBase();
    ASSERT_TRUE(M::BeginTrans());
    size_t written = 0;
    for (int b = 0; b < 3; ++b) M::UpdateRows(T, columnsOf(c), c.keyColumns, batchOf(c, b), &written);
    ASSERT_TRUE(M::EndTrans());
    EXPECT_EQ(written, size_t(3 * kLongUpdateRows));
    // The last batch's rows alone: none of an earlier batch's left over to join.
    ASSERT_EQ(names(), expectedNames(c, 2, kLongUpdateRows));
    const std::vector<QStringList> inOne = storedRows(QStringLiteral("TestRows"), QStringLiteral("1 = 1"), QStringLiteral("Id"));
    const Outcome apart = write(c, 1000, 3);
    ASSERT_EQ(apart.rows.size(), inOne.size());
    for (size_t i = 0; i < inOne.size(); ++i) ASSERT_EQ(apart.rows[i], inOne[i]) << "row " << i;
}

TEST_P(LongUpdateRows, ABatchAfterATransactionRolledBack) {
    const LongUpdateCase c = longUpdateCases()[0];
    if (isPg()) {
        // From a session without a temporary table: what the first round's transaction makes
        // goes with it, what the second round's finds it may empty inside its own.
        QSqlQuery q(M::goConnection());
        ASSERT_TRUE(q.exec(QStringLiteral("DISCARD TEMP")));
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        storeBase();
        ASSERT_TRUE(M::BeginTrans());
        M::UpdateRows(T, columnsOf(c), c.keyColumns, batchOf(c, 0));
        ASSERT_TRUE(M::AbortTrans());
        ASSERT_EQ(names(), expectedNames(c, 0, 0));
        // Whatever the rolled-back transaction made or filled is gone with it.
        size_t written = 0;
        M::UpdateRows(T, columnsOf(c), c.keyColumns, batchOf(c, 1), &written);
        EXPECT_EQ(written, size_t(kLongUpdateRows));
        ASSERT_EQ(names(), expectedNames(c, 1, kLongUpdateRows));
    }
}

ZOL_ON_EVERY_ENGINE(LongUpdateRows);
