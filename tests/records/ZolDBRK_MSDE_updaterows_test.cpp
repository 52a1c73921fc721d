// A batch of updates as long as an import's page, written many rows to a statement on either
// engine: whatever the sizes of those statements, the rows stored, `written` and the refusal are
// exactly those of one statement a row: a later row of a key (also of a key spelt otherwise
// that finds the same row) writes over an earlier one, a key matching no row changes
// nothing, the rows before a refused one stay and the refused one and every row after it do
// not. A server keeps none of a refused batch.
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

// SameKeyWide and SameKeyHidden: a key PostgreSQL's case-blind collation takes as an earlier
// row's (a full-width letter; a zero-width space) and SQLite's NOCASE as no stored row's.
enum class UpdateFault { None, Check, SameKey, SameKeyOtherCase, SameKeyWide, SameKeyHidden, SameKeyAsText, NoSuchKey };

struct UpdateRowsCase {
    const char* what;
    int rows;
    UpdateFault fault;
    int at;          // the row (0-based) the fault is in
    int keyColumns;  // 1: Id; 2: Code and Id
};

std::vector<UpdateRowsCase> updateRowsCases() {
    return {
        {"one row", 1, UpdateFault::None, 0, 1},
        {"one short of a whole statement", 127, UpdateFault::None, 0, 1},
        {"a whole statement", 128, UpdateFault::None, 0, 1},
        {"a statement and one row", 129, UpdateFault::None, 0, 2},
        {"a page of odd size", 1001, UpdateFault::None, 0, 1},
        {"the first row refused", 300, UpdateFault::Check, 0, 1},
        {"a row in the middle of the first statement refused", 300, UpdateFault::Check, 5, 2},
        {"the last row of a statement refused", 300, UpdateFault::Check, 127, 1},
        {"the first row of the second statement refused", 300, UpdateFault::Check, 128, 1},
        {"the very last row refused", 300, UpdateFault::Check, 299, 2},
        {"a key written twice in one statement", 300, UpdateFault::SameKey, 50, 1},
        {"a key written twice across statements", 300, UpdateFault::SameKey, 131, 2},
        {"a key again in another case", 300, UpdateFault::SameKeyOtherCase, 60, 2},
        {"a key again with a full-width letter", 300, UpdateFault::SameKeyWide, 64, 2},
        {"a key again with a zero-width space", 300, UpdateFault::SameKeyHidden, 66, 2},
        {"a key again as a text", 300, UpdateFault::SameKeyAsText, 70, 1},
        {"a key matching no row", 300, UpdateFault::NoSuchKey, 90, 2},
    };
}

constexpr int kStoredRows = 1001;
const QStringList kOddUpdateTexts{QStringLiteral("It's \"quoted\""), QStringLiteral("back\\slash\\"), QStringLiteral(" "),
                                  QStringLiteral("日本語 €"), QStringLiteral("a,b;c'd")};

// Row r of the case's batch: Name, Memo, Weight, then the key.
QVariantList updateRowsRow(const UpdateRowsCase& c, int r) {
    int id = r + 1;
    const bool again = r == c.at && c.fault != UpdateFault::None && c.fault != UpdateFault::Check &&
                       c.fault != UpdateFault::NoSuchKey;
    if (again) id = r - 10 + 1;
    if (r == c.at && c.fault == UpdateFault::NoSuchKey) id = 900000;
    QVariant name = QStringLiteral("N%1").arg(r);
    if (r % 7 == 3) name = QVariant();  // a NULL written over a text
    const QVariant memo = kOddUpdateTexts[r % kOddUpdateTexts.size()];
    const double weight = r == c.at && c.fault == UpdateFault::Check ? -1.0 : (r % 9) * 0.25;
    QVariantList row{name, memo, weight};
    if (c.keyColumns == 2) {
        QString code = QStringLiteral("C%1").arg(id);
        if (r == c.at && c.fault == UpdateFault::SameKeyOtherCase) code = QStringLiteral("c%1").arg(id);
        if (r == c.at && c.fault == UpdateFault::SameKeyWide) code = QStringLiteral(u"\uFF43%1").arg(id);
        if (r == c.at && c.fault == UpdateFault::SameKeyHidden) code = QStringLiteral(u"C%1\u200B").arg(id);
        row << code;
    }
    row << (r == c.at && c.fault == UpdateFault::SameKeyAsText ? QVariant(QString::number(id)) : QVariant(id));
    return row;
}

}  // namespace

class UpdateRowsBatch : public TestModuleTest {
protected:
    void storeBase() { storeUpdateBase(kStoredRows); }
    static QStringList columnsOf(const UpdateRowsCase& c) { return updateColumnsOf(c.keyColumns); }
    using Outcome = UpdateOutcome;
    // The case's rows written `perCall` to a call (0: all in one).
    Outcome write(const UpdateRowsCase& c, int perCall) {
        Outcome o;
        storeBase();
        // A server's refused batch ends its transaction: there the batch goes alone.
        const bool inTransaction = !isPg();
        if (inTransaction) EXPECT_TRUE(M::BeginTrans());
        std::vector<QVariantList> rows;
        for (int r = 0; r < c.rows; ++r) rows.push_back(updateRowsRow(c, r));
        try {
            updateInParts(rows, columnsOf(c), c.keyColumns, perCall, o.written);
        } catch (const zolRuntimeError&) {
            o.refused = true;
        }
        if (inTransaction) EXPECT_TRUE(M::EndTrans());
        o.rows = storedRows(QStringLiteral("TestRows"), QStringLiteral("1 = 1"), QStringLiteral("Id"));
        return o;
    }
    std::map<int, QString> names() const { return storedNames(); }
};

// The ways a server may join a batch to its table, each forced in turn: which of two rows of
// one key an UPDATE ... FROM takes depends on the join, so the batch must not leave it to one.
std::vector<QStringList> serverJoins() {
    const QString custom = QStringLiteral("SET plan_cache_mode = force_custom_plan");
    return {
        {custom, QStringLiteral("SET enable_nestloop = on"), QStringLiteral("SET enable_hashjoin = off"), QStringLiteral("SET enable_mergejoin = off")},
        {custom, QStringLiteral("SET enable_nestloop = off"), QStringLiteral("SET enable_hashjoin = on"), QStringLiteral("SET enable_mergejoin = off")},
        {custom, QStringLiteral("SET enable_nestloop = off"), QStringLiteral("SET enable_hashjoin = off"), QStringLiteral("SET enable_mergejoin = on")},
    };
}

TEST_P(UpdateRowsBatch, ABatchStoresWhatAStatementPerRowStores) {
    for (const QStringList& join : isPg() ? serverJoins() : std::vector<QStringList>{{}})
    for (const UpdateRowsCase& c : updateRowsCases()) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(join.join(QStringLiteral("; ")).toStdString());
        for (const QString& set : join) {
            QSqlQuery q(M::goConnection());
            ASSERT_TRUE(q.exec(set)) << set.toStdString();
        }
        const Outcome alone = write(c, 1);
        const Outcome batched = write(c, 0);
        const bool refused = c.fault == UpdateFault::Check;
        EXPECT_EQ(batched.refused, refused);
        EXPECT_EQ(alone.refused, refused);
        EXPECT_EQ(batched.written, !refused ? size_t(c.rows) : isPg() ? 0 : size_t(c.at));
        if (isPg() && refused) {
            // Nothing of the refused batch: every row as stored before it.
            for (const auto& [id, name] : names()) ASSERT_EQ(name, QStringLiteral("old")) << "row " << id;
            continue;
        }
        ASSERT_EQ(batched.rows.size(), alone.rows.size());
        for (size_t i = 0; i < alone.rows.size(); ++i) ASSERT_EQ(batched.rows[i], alone.rows[i]) << "row " << i;

        // What a statement per row must leave: each key's last row up to the refused one.
        std::map<int, QString> expected;
        for (int id = 1; id <= kStoredRows; ++id) expected[id] = QStringLiteral("old");
        for (int r = 0; r < (refused ? c.at : c.rows); ++r) {
            const QVariantList v = updateRowsRow(c, r);
            const int id = v.last().toInt();
            const bool foundOnlyByServer = c.fault == UpdateFault::SameKeyWide || c.fault == UpdateFault::SameKeyHidden;
            if (r == c.at && foundOnlyByServer && !isPg()) continue;
            if (expected.count(id)) expected[id] = v[0].isNull() ? QStringLiteral("<null>") : v[0].toString();
        }
        const std::map<int, QString> got = names();  // the batched write's rows
        ASSERT_EQ(got.size(), expected.size());
        for (const auto& [id, name] : expected) ASSERT_EQ(got.at(id), name) << "row " << id;
    }
    if (isPg()) {
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("RESET ALL")));
    }
}

ZOL_ON_EVERY_ENGINE(UpdateRowsBatch);
