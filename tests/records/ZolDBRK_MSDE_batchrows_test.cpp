// A batch of new rows as long as an import's page: SQLite writes it many rows to a statement,
// and whatever the sizes of those statements, the rows stored, `written` and the refusal are
// exactly those of one statement a row (the rows before a refused one stay, the refused one
// and every row after it do not); a server keeps none of a refused batch. A row's values are
// asked for once, also when its statement is refused and its rows go again one by one.
#include "recordsFixture.h"
#include "testTableModule.h"

#include "common/zolError.h"
#include "records/zolBatch.h"

#include <QSqlQuery>

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;
using testTableModule::gTestRec;

namespace {

void fillBatchRow(qint32 id) {
    testTableModule::frame().ClearRecord();
    gTestRec.Id = id;
    gTestRec.Code = QStringLiteral("C%1").arg(id);
    gTestRec.Name = QStringLiteral("Name %1").arg(id);
    gTestRec.Grp = qint16(id % 7);
    gTestRec.Seq = id;
    gTestRec.Weight = float(id % 13) / 4;
    gTestRec.Price = id * 3;
}

// How the rows' batch goes wrong, if it does.
enum class RowsFault { None, Check, RepeatedKey, KeyAlreadyStored };

struct BatchRowsCase {
    const char* what;
    int rows;
    RowsFault fault;
    int at;  // the row (0-based) that is refused
};

std::vector<BatchRowsCase> batchRowsCases() {
    return {
        {"one row", 1, RowsFault::None, 0},
        {"two rows", 2, RowsFault::None, 0},
        {"one short of a whole statement", 127, RowsFault::None, 0},
        {"a whole statement", 128, RowsFault::None, 0},
        {"a statement and one row", 129, RowsFault::None, 0},
        {"a page of odd size", 1001, RowsFault::None, 0},
        {"the first row refused", 300, RowsFault::Check, 0},
        {"a row in the middle of the first statement refused", 300, RowsFault::Check, 5},
        {"the last row of a statement refused", 300, RowsFault::Check, 127},
        {"the first row of the second statement refused", 300, RowsFault::Check, 128},
        {"a row of the short statements at the end refused", 300, RowsFault::Check, 290},
        {"the very last row refused", 300, RowsFault::Check, 299},
        {"a key repeated within one statement", 300, RowsFault::RepeatedKey, 150},
        {"a key repeated across statements", 300, RowsFault::RepeatedKey, 260},
        {"a key the table already holds", 300, RowsFault::KeyAlreadyStored, 140},
        // Long enough that a server takes the first rows while the last are still being made.
        {"several pages of rows", 3000, RowsFault::None, 0},
        {"a row refused long after the first rows were sent", 3000, RowsFault::Check, 2990},
    };
}

// Row r's Id: from 1 on, a repeated key taking the Id of the row ten before it, and a key
// already stored the Id of the row stored before the batch.
constexpr qint32 kBatchRowsStoredId = 100000;
qint32 batchRowId(const BatchRowsCase& c, int r) {
    if (r == c.at && c.fault == RowsFault::RepeatedKey) return r - 10 + 1;
    if (r == c.at && c.fault == RowsFault::KeyAlreadyStored) return kBatchRowsStoredId;
    return r + 1;
}
void fillBatchRowsCase(const BatchRowsCase& c, int r) {
    fillBatchRow(batchRowId(c, r));
    if (r == c.at && c.fault == RowsFault::Check) gTestRec.Weight = -1;  // the column's CHECK refuses it
}

}  // namespace

class BatchRows : public TestModuleTest {
protected:
    void storeOneBefore() {
        fillBatchRow(kBatchRowsStoredId);
        ASSERT_TRUE(M::DBOperation(T, opInsert, 0)) << sqlErrLog().toStdString();
    }
    std::vector<QStringList> stored() {
        return storedRows(QStringLiteral("TestRows"), QStringLiteral("Id <> ") + QString::number(kBatchRowsStoredId), QStringLiteral("Id"));
    }
    // The rows a statement per row leaves: each row inserted alone up to the refused one.
    std::vector<QStringList> storedOneByOne(const BatchRowsCase& c) {
        const int upTo = c.fault == RowsFault::None ? c.rows : c.at;
        EXPECT_TRUE(M::BeginTrans());
        for (int r = 0; r < upTo; ++r) {
            fillBatchRowsCase(c, r);
            EXPECT_TRUE(M::DBOperation(T, opInsert, 0)) << c.what << " row " << r;
        }
        EXPECT_TRUE(M::EndTrans());
        std::vector<QStringList> rows = stored();
        EXPECT_GE(M::Execute(QStringLiteral("DELETE FROM TestRows WHERE Id <> ") + QString::number(kBatchRowsStoredId)), 0);
        return rows;
    }
};

TEST_P(BatchRows, ABatchStoresWhatAStatementPerRowStoresAndStopsAtTheSameRefusedRow) {
    storeOneBefore();
    for (const BatchRowsCase& c : batchRowsCases()) {
        SCOPED_TRACE(c.what);
        const std::vector<QStringList> alone = storedOneByOne(c);
        const bool refused = c.fault != RowsFault::None;
        // The rows as a page hands them over: value lists, then straight from the records.
        for (const bool fromRecords : {false, true}) {
            SCOPED_TRACE(fromRecords ? "straight from the records" : "value lists");
            const QStringList columns = testTableModule::frame().InsertColumns();
            std::vector<int> asked(size_t(c.rows), 0);
            size_t written = 0;
            // A server's refused batch ends its transaction: there the batch goes alone.
            const bool inTransaction = !isPg();
            if (inTransaction) ASSERT_TRUE(M::BeginTrans());
            try {
                if (fromRecords) {
                    M::WriteInserts(T, columns, size_t(c.rows),
                                    [&](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
                                        ++asked[r];
                                        fillBatchRowsCase(c, int(r));
                                        testTableModule::frame().InsertFields(each);
                                    },
                                    &written);
                } else {
                    std::vector<QVariantList> rows;
                    for (int r = 0; r < c.rows; ++r) {
                        fillBatchRowsCase(c, r);
                        QVariantList values;
                        QStringList names;
                        testTableModule::frame().InsertRow(names, values);
                        ASSERT_EQ(names, columns);
                        rows.push_back(values);
                    }
                    M::WriteRows(T, M::RowsWrite::Insert, columns, rows, &written);
                }
                EXPECT_FALSE(refused) << "the batch was not refused";
            } catch (const zolRuntimeError&) {
                EXPECT_TRUE(refused) << "a batch without a fault was refused";
            }
            if (inTransaction) ASSERT_TRUE(M::EndTrans());
            const size_t kept = !refused ? size_t(c.rows) : isPg() ? 0 : size_t(c.at);
            EXPECT_EQ(written, kept);
            const std::vector<QStringList> batched = stored();
            if (isPg() && refused) {
                EXPECT_TRUE(batched.empty());
            } else {
                ASSERT_EQ(batched.size(), alone.size());
                for (size_t i = 0; i < alone.size(); ++i) ASSERT_EQ(batched[i], alone[i]) << "row " << i;
            }
            if (fromRecords) {
                // Each row asked for once, up to the refused one (the rows after it need not be).
                for (size_t r = 0; r < kept; ++r) ASSERT_EQ(asked[r], 1) << "row " << r;
                for (size_t r = kept; r < asked.size(); ++r) ASSERT_LE(asked[r], 1) << "row " << r;
            }
            ASSERT_GE(M::Execute(QStringLiteral("DELETE FROM TestRows WHERE Id <> ") + QString::number(kBatchRowsStoredId)), 0);
        }
    }
    // The row stored before every batch is still the one row under its key.
    EXPECT_EQ(M::CountRows(T), 1);
}

ZOL_ON_EVERY_ENGINE(BatchRows);

// A batch of updates carries every text as a batch of inserts stores it (a server reads
// the one from a document, the other from COPY's text): quotes, backslashes, controls,
// blanks and texts past ASCII.
TEST_P(BatchRows, TextsABatchUpdatesWriteAreStoredAsTheirInsertStoresThem) {
    const QStringList texts{QStringLiteral("plain"),        QStringLiteral("It's \"quoted\""), QStringLiteral("back\\slash\\"),
                            QStringLiteral("tab\there\r\n"), QStringLiteral("c\x01\x1f\x7f"),   QStringLiteral("日本語 € \U0001F4B6"),
                            QStringLiteral("  lead"),        QStringLiteral(" "),               QStringLiteral("\\u0041\"\\")};
    const QStringList written{QStringLiteral("Name"), QStringLiteral("Memo"), QStringLiteral("Id")};
    std::vector<QVariantList> rows, ids, full;
    for (int r = 0; r < texts.size(); ++r) {
        rows.push_back({texts[r], texts[texts.size() - 1 - r], r + 1});
        ids.push_back({QStringLiteral("C"), r + 1});
        full.push_back({QStringLiteral("C"), texts[r], texts[texts.size() - 1 - r], r + 1});
    }
    M::WriteRows(T, M::RowsWrite::Insert, {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Memo"), QStringLiteral("Id")}, full);
    const std::vector<QStringList> inserted = stored();
    ASSERT_EQ(inserted.size(), size_t(texts.size()));
    ASSERT_GE(M::Execute(QStringLiteral("DELETE FROM TestRows")), 0);

    M::WriteRows(T, M::RowsWrite::Insert, {QStringLiteral("Code"), QStringLiteral("Id")}, ids);
    size_t count = 0;
    M::UpdateRows(T, written, 1, rows, &count);
    EXPECT_EQ(count, size_t(texts.size()));
    const std::vector<QStringList> updated = stored();
    ASSERT_EQ(updated.size(), inserted.size());
    for (size_t i = 0; i < inserted.size(); ++i) EXPECT_EQ(updated[i], inserted[i]) << texts[qsizetype(i)].toStdString();
}
