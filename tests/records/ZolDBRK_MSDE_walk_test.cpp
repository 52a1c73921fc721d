// Walks that update the rows they visit, on a table without a NOT NULL unique key (on
// PostgreSQL the engine's own walk id breaks the ties), on SQLite and PostgreSQL alike.
#include "recordsFixture.h"
#include "testTableModule.h"

#include <algorithm>

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;
using testTableModule::gTestRec;

namespace {

// Row i: Code "Ci", the i-th name, Seq i, Id 100 + i.
void insertNamed(const QStringList& names) {
    for (int i = 0; i < names.size(); ++i) {
        testTableModule::frame().ClearRecord();
        testTableModule::frame().setFieldValue(QStringLiteral("Code"), QStringLiteral("C%1").arg(i));
        testTableModule::frame().setFieldValue(QStringLiteral("Name"), names[i]);
        gTestRec.Seq = i;
        gTestRec.Id = 100 + i;
        ASSERT_TRUE(M::DBOperation(T, opInsert, 0));
    }
}
}  // namespace

class WalkUpdates : public TestModuleTest {};

TEST_P(WalkUpdates, EveryRowOnceInBothDirectionsWhileEachVisitUpdatesTheRow) {
    // Nine rows, seven of them sharing the Name key; Id is NULL on one of them (its
    // unique index then cannot break ties).
    const QStringList names = {QStringLiteral("Alpha"), QStringLiteral("Same"), QStringLiteral("Same"), QStringLiteral("SAME"),
                               QStringLiteral("Same"), QStringLiteral("same  "), QStringLiteral("Same"), QStringLiteral("Same"),
                               QStringLiteral("Zulu")};
    ASSERT_NO_FATAL_FAILURE(insertNamed(names));
    ASSERT_GE(M::ExecuteSQL(QStringLiteral("UPDATE TestRows SET Id = NULL WHERE Seq = 2")), 0);
    const int columns = M::FieldCount(T);
    struct Case {
        bool forward, inTransaction;
    } cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.forward ? "forward" : "backward") + (c.inTransaction ? " in a transaction" : ""));
        const QString memo = QStringLiteral("visit %1").arg(++round);
        if (c.inTransaction) ASSERT_TRUE(M::BeginTrans());
        std::vector<int> seen;
        bool ok = M::DBOperation(T, c.forward ? opGetFirst : opGetLast, 5);
        while (ok && seen.size() < 50) {
            seen.push_back(gTestRec.Seq);
            testTableModule::frame().setFieldValue(QStringLiteral("Memo"), memo);
            ASSERT_TRUE(M::DBOperation(T, opUpdate, 0));
            ok = M::DBOperation(T, c.forward ? opGetNext : opGetPrevious, 5);
        }
        if (c.inTransaction) ASSERT_TRUE(M::EndTrans());
        std::vector<int> sorted = seen;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8})) << "every row once";
        EXPECT_EQ(c.forward ? seen.front() : seen.back(), 0);
        EXPECT_EQ(c.forward ? seen.back() : seen.front(), 8);
        QString where = QStringLiteral("TestRows WHERE Memo = ?");
        EXPECT_EQ(M::CountRows(T, where, {memo}), 9);
    }
    EXPECT_EQ(M::FieldCount(T), columns) << "the walk's tie-break is never one of the table's fields";
    ASSERT_TRUE(M::OpenBySQL(QStringLiteral("SELECT * FROM TestRows"), T));
    EXPECT_EQ(M::goTableRS(T).FieldCount(), columns);
}

TEST_P(WalkUpdates, PagesOfSomeColumnsContinueFromTheirRowsAndPadTextsAsARecordDoes) {
    // Ties on the Name key (and names that differ only in their trailing blanks) are
    // broken by the row identity each row carries in its position.
    const QStringList names = {QStringLiteral("Same"), QStringLiteral("Alpha"), QStringLiteral("Same"), QStringLiteral("Same  "),
                               QStringLiteral("Zulu"), QStringLiteral("Same"), QStringLiteral("Mid"), QStringLiteral("Same")};
    ASSERT_NO_FATAL_FAILURE(insertNamed(names));
    const int name = testTableModule::frame().fieldIndex(QStringLiteral("Name"));
    const int seq = testTableModule::frame().fieldIndex(QStringLiteral("Seq"));
    const int memo = testTableModule::frame().fieldIndex(QStringLiteral("Memo"));
    for (const bool backward : {false, true}) {
        SCOPED_TRACE(backward ? "backward" : "forward");
        std::vector<int> seen;
        QStringList shownNames;
        M::zolPageFrom from;
        for (int page = 0; page < 10; ++page) {
            std::vector<M::zolPageRow> rows;
            ASSERT_TRUE(M::ReadPage(T, 5, backward, from, {}, {}, 3, rows, {}, {seq}));
            if (rows.empty()) break;
            for (const M::zolPageRow& row : rows) {
                seen.push_back(row.values.value(seq).toInt());
                // Read as a record reads it: padded to the column's width; as held, the
                // same letters (their trimmed forms agree).
                const QString padded = row.values.value(name).toString();
                EXPECT_EQ(padded.size(), 20) << padded.toStdString();
                EXPECT_EQ(row.values.stored(name).toString().trimmed(), padded.trimmed());
                EXPECT_FALSE(row.values.value(memo).isValid()) << "a column not read";
                shownNames << padded.trimmed();
            }
            zolRowValues last = rows.back().values;
            const QVariantList position = last.position();
            EXPECT_EQ(position.size(), 2) << "the key's value, then the row identity";
            // A column set on the row that is not the key's leaves where the walk goes on
            // from it; the key's own value is the position's.
            last.set(memo, QStringLiteral("Held now"));
            EXPECT_EQ(last.value(memo).toString().trimmed(), QStringLiteral("Held now"));
            EXPECT_EQ(last.position(), position);
            last.set(name, QStringLiteral("Changed"));
            EXPECT_EQ(last.position().value(0).toString().trimmed(), QStringLiteral("Changed"));
            EXPECT_EQ(last.position().value(1), position.value(1));
            from = {position, {}, true};
        }
        std::vector<int> sorted = seen;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7})) << "every row once";
        QStringList inOrder = shownNames;
        std::sort(inOrder.begin(), inOrder.end());
        if (backward) std::reverse(inOrder.begin(), inOrder.end());
        EXPECT_EQ(shownNames, inOrder) << "in the key's order";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, WalkUpdates, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
