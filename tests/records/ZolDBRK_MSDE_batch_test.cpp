// Many rows written at once (an import's page): every row stored exactly as the insert of
// that record alone stores it, whatever its texts hold, and a refused row taking none of
// the batch with it on a server, the rows before it on SQLite.
#include "recordsFixture.h"
#include "testTableModule.h"

#include "common/zolError.h"
#include "records/zolBatch.h"

#include <QSqlQuery>
#include <limits>

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;
using testTableModule::gTestRec;

namespace {

struct BatchCase {
    const char* what;
    QString code, name, memo, sub, itemId;
    qint16 grp;
    qint32 seq;
    float weight;
    qint64 price;
    double stamp;
};

// Texts that COPY's and JSON's forms both escape, texts past ASCII, blanks, quotes, and
// numbers whose shortest form is long.
std::vector<BatchCase> batchCases() {
    return {
        {"plain", QStringLiteral("A1"), QStringLiteral("Plain"), QStringLiteral("m"), QStringLiteral("s"),
         QStringLiteral("I1"), 1, 1, 1.5f, 12345, 45000.5},
        {"tab", QStringLiteral("a\tb"), QStringLiteral("x\ty"), QStringLiteral("\t"), QStringLiteral("\t"),
         QStringLiteral("\tI"), 2, -7, 0.1f, -1, 0},
        {"newline and return", QStringLiteral("l\nm"), QStringLiteral("r\rs\r\n"), QStringLiteral("\n"),
         QStringLiteral("\r"), QStringLiteral("n\n"), 3, 0, 3.4e38f, 0, 1.0 / 3},
        {"backslash", QStringLiteral("x\\y"), QStringLiteral("\\N"), QStringLiteral("\\\\"), QStringLiteral("\\."),
         QStringLiteral("\\t"), 4, 2147483647, 1e-30f, std::numeric_limits<qint32>::max() * qint64(1000), 2958465.99999},
        {"past ASCII", QStringLiteral("é\u00fc"), QStringLiteral("日本語の名前"), QStringLiteral("€ \U0001F4B6"),
         QStringLiteral("ß"), QStringLiteral("Ω1"), -5, 9, 2.0f, 99, 36526.25},
        {"quotes", QStringLiteral("O'B"), QStringLiteral("It's"), QStringLiteral("''x'"), QStringLiteral("\""),
         QStringLiteral("\"q\""), 6, 10, 0.0f, 1, 1},
        {"blanks", QStringLiteral("  lead"), QStringLiteral(" "), QString(), QStringLiteral("    "),
         QStringLiteral("   x  "), 0, 11, 7.25f, 5, 0.000011574},
        {"controls", QStringLiteral("c\x01\x1f"), QStringLiteral("\x7f"), QStringLiteral("\x08\x0c"),
         QStringLiteral("\x0b"), QStringLiteral("\x1b"), 7, 12, 100.0f, 7, 2},
    };
}

void fillCase(const BatchCase& c, qint32 id) {
    testTableModule::frame().ClearRecord();
    gTestRec.Code = c.code;
    gTestRec.Name = c.name;
    gTestRec.Memo = c.memo;
    gTestRec.Sub = c.sub;
    gTestRec.ItemID = c.itemId;
    gTestRec.Grp = c.grp;
    gTestRec.Seq = c.seq;
    gTestRec.Id = id;
    gTestRec.Weight = c.weight;
    gTestRec.Price = c.price;
    gTestRec.Stamp = c.stamp;
}

}  // namespace

class Batches : public TestModuleTest {
protected:
    // The cases' records (Ids from `firstId`) written at once by WriteInserts, straight from
    // each record as an import's page writes them.
    static void insertFromRecords(const std::vector<BatchCase>& cases, qint32 firstId, size_t* written = nullptr) {
        M::WriteInserts(T, testTableModule::frame().InsertColumns(), cases.size(),
                        [&](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
                            fillCase(cases[r], firstId + qint32(r));
                            testTableModule::frame().InsertFields(each);
                        },
                        written);
    }
    std::vector<QStringList> stored() { return storedRows(QStringLiteral("TestRows"), QStringLiteral("1 = 1"), QStringLiteral("Id")); }
    // The batch of the cases' records, as an import's page builds it.
    std::vector<QVariantList> batchOf(const std::vector<BatchCase>& cases, QStringList& columns) {
        std::vector<QVariantList> rows;
        qint32 id = 0;
        for (const BatchCase& c : cases) {
            fillCase(c, ++id);
            QVariantList values;
            columns.clear();
            testTableModule::frame().InsertRow(columns, values);
            rows.push_back(values);
        }
        return rows;
    }
};

TEST_P(Batches, EveryRowOfABatchIsStoredAsTheInsertOfItsRecordAloneStoresIt) {
    const std::vector<BatchCase> cases = batchCases();
    qint32 id = 0;
    for (const BatchCase& c : cases) {
        fillCase(c, ++id);
        ASSERT_TRUE(M::DBOperation(T, opInsert, 0)) << c.what << sqlErrLog().toStdString();
    }
    const std::vector<QStringList> alone = stored();
    ASSERT_EQ(alone.size(), cases.size());
    ASSERT_GE(M::Execute(QStringLiteral("DELETE FROM TestRows")), 0);

    QStringList columns;
    const std::vector<QVariantList> rows = batchOf(cases, columns);
    size_t written = 0;
    ASSERT_TRUE(M::BeginTrans());
    M::WriteRows(T, M::RowsWrite::Insert, columns, rows, &written);
    ASSERT_TRUE(M::EndTrans());
    EXPECT_EQ(written, cases.size());
    const std::vector<QStringList> batched = stored();
    ASSERT_EQ(batched.size(), alone.size());
    for (size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(batched[i], alone[i]) << cases[i].what;

    // The same rows written straight from the records.
    ASSERT_GE(M::Execute(QStringLiteral("DELETE FROM TestRows")), 0);
    written = 0;
    ASSERT_TRUE(M::BeginTrans());
    insertFromRecords(cases, 1, &written);
    ASSERT_TRUE(M::EndTrans());
    EXPECT_EQ(written, cases.size());
    const std::vector<QStringList> fromRecords = stored();
    ASSERT_EQ(fromRecords.size(), alone.size());
    for (size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(fromRecords[i], alone[i]) << cases[i].what;
}

// A page whose middle row the database refuses: on a server the batch is one write, none of
// it stays and the connection writes on; on SQLite the rows before the refused one stay.
TEST_P(Batches, ARefusedRowInTheMiddleOfABatchTakesTheRestOfItsWriteBack) {
    std::vector<BatchCase> cases = batchCases();
    cases[4].weight = -1;  // the column's CHECK refuses it
    QStringList columns;
    const std::vector<QVariantList> rows = batchOf(cases, columns);
    size_t written = 0;
    EXPECT_THROW(M::WriteRows(T, M::RowsWrite::Insert, columns, rows, &written), zolRuntimeError);
    const size_t kept = isPg() ? 0 : 4;
    EXPECT_EQ(written, kept);
    EXPECT_EQ(M::CountRows(T), qint64(kept));
    // A key the table holds twice is refused the same way.
    std::vector<QVariantList> twice = rows;
    twice.erase(twice.begin() + 4);
    twice.push_back(twice.back());
    if (!isPg()) twice.erase(twice.begin(), twice.begin() + 4);
    written = 0;
    EXPECT_THROW(M::WriteRows(T, M::RowsWrite::Insert, columns, twice, &written), zolRuntimeError);
    EXPECT_EQ(M::CountRows(T), qint64(kept + written));
    // The connection goes on: the rows without the refused ones go in.
    twice.pop_back();
    if (!isPg()) twice.erase(twice.begin(), twice.begin() + qsizetype(written));
    M::WriteRows(T, M::RowsWrite::Insert, columns, twice);
    EXPECT_EQ(M::CountRows(T), qint64(cases.size() - 1));
}


// The same straight from the records: a row the database refuses, and on a server a value a
// batch cannot carry (found while the rows before it are already sent), take the write back.
TEST_P(Batches, ARefusedRowWrittenStraightFromItsRecordTakesTheRestOfItsWriteBack) {
    std::vector<BatchCase> cases = batchCases();
    cases[4].weight = -1;  // the column's CHECK refuses it
    size_t written = 0;
    EXPECT_THROW(insertFromRecords(cases, 1, &written), zolRuntimeError);
    const size_t kept = isPg() ? 0 : 4;
    EXPECT_EQ(written, kept);
    EXPECT_EQ(M::CountRows(T), qint64(kept));
    if (isPg()) {
        // Far enough into the batch that the rows before it went in slices of their own.
        std::vector<BatchCase> many;
        for (int i = 0; i < 8000; ++i) many.push_back(batchCases()[size_t(i) % 8]);
        many[7000].weight = std::numeric_limits<float>::quiet_NaN();
        written = 0;
        EXPECT_THROW(insertFromRecords(many, 1, &written), zolRuntimeError);
        EXPECT_EQ(written, 0u);
        EXPECT_EQ(M::CountRows(T), 0);
    }
    // The connection writes on.
    cases[4].weight = 1;
    written = 0;
    insertFromRecords(std::vector<BatchCase>(cases.begin() + qsizetype(kept), cases.end()), qint32(kept) + 1, &written);
    EXPECT_EQ(written, cases.size() - kept);
    EXPECT_EQ(M::CountRows(T), qint64(cases.size()));
}

ZOL_ON_EVERY_ENGINE(Batches);
