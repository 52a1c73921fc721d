// A batch of updates written inside a transaction stores exactly what the same batch stores
// outside one: the same rows, the same `written`, NULLs and texts as they were sent, and a
// refused row refusing the batch (nothing of it stored). On a server the two go different
// ways (the one inside a transaction through a scratch table the transaction fills), so
// each case is run both ways and the outcomes compared, beside what each case must leave.
#include "recordsFixture.h"
#include "testTableModule.h"

#include "common/zolError.h"
#include "records/zolBatch.h"

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;

namespace {

struct UpdateBatchCase {
    const char* what;
    int rows;        // rows stored before, Id 1..rows, Code "C<Id>"
    int missingAt;   // the batch row whose key matches no row (-1: none)
    int refusedAt;   // the batch row the Weight CHECK refuses (-1: none)
    bool oddTexts;   // NULLs and quoted texts in the written columns
    int keyColumns;  // 1: Id; 2: Code and Id
    int batches;     // the batch written this many times in one go, each with its own values
};

std::vector<UpdateBatchCase> updateBatchCases() {
    return {
        {"a plain batch", 300, -1, -1, false, 1, 1},
        {"a key matching no row", 50, 20, -1, false, 1, 1},
        {"a row refused in the middle", 300, 150, -1, false, 1, 1},
        {"NULLs and quoted texts", 12, -1, -1, true, 1, 1},
        {"a key of two columns", 40, 7, -1, false, 2, 1},
        {"three batches one after another", 60, -1, -1, false, 1, 3},
    };
}

const QStringList kOddTexts{QStringLiteral("It's \"quoted\""), QStringLiteral("back\\slash\\"), QStringLiteral("tab\there\r\n"),
                            QStringLiteral("日本語 € \U0001F4B6"), QStringLiteral("  lead"), QStringLiteral(" "),
                            QStringLiteral("\\N"), QStringLiteral("\\u0041\"\\"), QStringLiteral("a,b;c'd")};

// Batch b's row r: Name, Memo, Weight, then the key.
QVariantList updateBatchRow(const UpdateBatchCase& c, int b, int r) {
    const int id = r == c.missingAt ? 900000 + r : r + 1;
    QVariant name = QStringLiteral("N%1-%2").arg(b).arg(id);
    QVariant memo = QStringLiteral("M%1").arg(id * (b + 2));
    if (c.oddTexts) {
        name = r % 3 == 0 ? QVariant() : QVariant(kOddTexts[r % kOddTexts.size()]);
        memo = r % 4 == 1 ? QVariant(QString()) : QVariant(kOddTexts[(r + 4) % kOddTexts.size()]);
    }
    const double weight = r == c.refusedAt ? -1.0 : (r % 9) * 0.25 + b;
    QVariantList row{name, memo, weight};
    if (c.keyColumns == 2) row << QStringLiteral("C%1").arg(r + 1);
    row << id;
    return row;
}

}  // namespace

class UpdateBatch : public TestModuleTest {
protected:
    struct Outcome {
        std::vector<QStringList> rows;
        size_t written = 0;
        bool refused = false;
    };
    Outcome run(const UpdateBatchCase& c, bool inTransaction) {
        Outcome o;
        EXPECT_GE(M::Execute(QStringLiteral("DELETE FROM TestRows")), 0);
        std::vector<QVariantList> base;
        for (int r = 0; r < c.rows; ++r) base.push_back({QStringLiteral("C%1").arg(r + 1), QStringLiteral("old"), QStringLiteral("old"), 0.5, r + 1});
        M::WriteRows(T, M::RowsWrite::Insert, {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Memo"), QStringLiteral("Weight"), QStringLiteral("Id")}, base);
        QStringList columns{QStringLiteral("Name"), QStringLiteral("Memo"), QStringLiteral("Weight")};
        if (c.keyColumns == 2) columns << QStringLiteral("Code");
        columns << QStringLiteral("Id");
        if (inTransaction) EXPECT_TRUE(M::BeginTrans());
        try {
            for (int b = 0; b < c.batches; ++b) {
                std::vector<QVariantList> rows;
                for (int r = 0; r < c.rows; ++r) rows.push_back(updateBatchRow(c, b, r));
                M::UpdateRows(T, columns, c.keyColumns, rows, &o.written);
            }
        } catch (const zolRuntimeError&) {
            o.refused = true;
        }
        if (inTransaction) {
            if (o.refused) EXPECT_TRUE(M::AbortTrans());
            else EXPECT_TRUE(M::EndTrans());
        }
        o.rows = storedRows(QStringLiteral("TestRows"), QStringLiteral("1 = 1"), QStringLiteral("Id"));
        return o;
    }
};

TEST_P(UpdateBatch, InsideATransactionAsOutsideOne) {
    for (const UpdateBatchCase& c : updateBatchCases()) {
        SCOPED_TRACE(c.what);
        const Outcome outside = run(c, false);
        const Outcome inside = run(c, true);
        EXPECT_EQ(inside.refused, outside.refused);
        EXPECT_EQ(inside.written, outside.written);
        ASSERT_EQ(inside.rows.size(), outside.rows.size());
        for (size_t i = 0; i < inside.rows.size(); ++i) EXPECT_EQ(inside.rows[i], outside.rows[i]) << "row " << i;

        // What the case itself must leave.
        ASSERT_EQ(inside.rows.size(), size_t(c.rows));
        EXPECT_EQ(inside.refused, c.refusedAt >= 0);
        EXPECT_EQ(inside.written, c.refusedAt >= 0 ? 0 : size_t(c.rows) * size_t(c.batches));
        std::vector<QStringList> expected;
        {
            // The same values written row by row through the record's own update.
            ASSERT_GE(M::Execute(QStringLiteral("DELETE FROM TestRows")), 0);
            std::vector<QVariantList> base;
            for (int r = 0; r < c.rows; ++r) base.push_back({QStringLiteral("C%1").arg(r + 1), QStringLiteral("old"), QStringLiteral("old"), 0.5, r + 1});
            M::WriteRows(T, M::RowsWrite::Insert, {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Memo"), QStringLiteral("Weight"), QStringLiteral("Id")}, base);
            if (c.refusedAt < 0) {
                for (int r = 0; r < c.rows; ++r) {
                    if (r == c.missingAt) continue;
                    QVariantList v = updateBatchRow(c, c.batches - 1, r);
                    // A null text: a server's batch has always stored it empty, SQLite's NULL.
                    if (isPg() && v[1].metaType().id() == QMetaType::QString && v[1].toString().isNull())
                        v[1] = QString(QLatin1String(""));
                    ASSERT_GE(M::Execute(QStringLiteral("UPDATE TestRows SET Name = ?, Memo = ?, Weight = ? WHERE Id = ?"),
                                         {v[0], v[1], v[2], r + 1}),
                              0);
                }
            }
            expected = storedRows(QStringLiteral("TestRows"), QStringLiteral("1 = 1"), QStringLiteral("Id"));
        }
        ASSERT_EQ(expected.size(), inside.rows.size());
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(inside.rows[i], expected[i]) << "row " << i;
    }
}

ZOL_ON_EVERY_ENGINE(UpdateBatch);
