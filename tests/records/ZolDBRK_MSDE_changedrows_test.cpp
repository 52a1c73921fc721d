// A PostgreSQL batch that updates only the rows whose number it changes, telling which of its
// keys found a row: a row of an equal number (also a stored NULL against 0) is left alone, a
// row of another number is written over, a key of no row is found by none, and a refused row
// leaves the table as it was.
#include "recordsFixture.h"
#include "testTableModule.h"
#include "updateRowsFixture.h"

#include "common/zolError.h"
#include "records/zolBatch.h"

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;

class ChangedRows : public TestModuleTest {};

TEST_P(ChangedRows, OnlyTheRowsOfAnotherNumberAreWrittenAndEachKeyTellsWhetherItFoundOne) {
    if (!isPg()) GTEST_SKIP() << "the folded update is PostgreSQL's";
    storeUpdateBase(5);
    ASSERT_GE(M::Execute(QStringLiteral("UPDATE TestRows SET Weight = NULL WHERE Id = 3")), 0);
    const QStringList columns = updateColumnsOf(1);  // Name, Memo, Weight, Id
    const auto row = [](int id, double weight) {
        return QVariantList{QStringLiteral("new"), QStringLiteral("new"), weight, id};
    };
    const std::vector<QVariantList> rows{row(1, 0.5), row(2, 0.75), row(3, 0), row(9, 2), row(5, 1), row(4, 0.5)};
    const QStringList against{QStringLiteral("0.5"), QStringLiteral("0.75"), QStringLiteral("0"),
                              QStringLiteral("2"),   QStringLiteral("1.0000"), QStringLiteral("0.5001")};
    const std::vector<char> found = M::UpdateChangedRowsFinding(T, columns, 1, QStringLiteral("Weight"), against, rows);
    EXPECT_EQ(found, (std::vector<char>{1, 1, 1, 0, 1, 1}));
    const std::map<int, QString> names = storedNames();
    EXPECT_EQ(names, (std::map<int, QString>{{1, QStringLiteral("old")},
                                             {2, QStringLiteral("new")},
                                             {3, QStringLiteral("old")},
                                             {4, QStringLiteral("new")},  // a number the column may round: another all the same
                                             {5, QStringLiteral("new")}}));

    // A row the column's check refuses: none of the batch is kept.
    storeUpdateBase(3);
    bool refused = false;
    try {
        M::UpdateChangedRowsFinding(T, columns, 1, QStringLiteral("Weight"), {QStringLiteral("1"), QStringLiteral("-1")},
                                    {row(1, 1), row(2, -1)});
    } catch (const zolRuntimeError&) {
        refused = true;
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(storedNames(), (std::map<int, QString>{{1, QStringLiteral("old")}, {2, QStringLiteral("old")}, {3, QStringLiteral("old")}}));
}

ZOL_ON_EVERY_ENGINE(ChangedRows);
