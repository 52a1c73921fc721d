#pragma once
// What the tests of batched updates share: the stored rows a batch updates, the columns it
// writes, and each row's Name as the table holds it.
#include "recordsFixture.h"

#include "records/ZolDBRK_MSDE.h"
#include "records/zolBatch.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <map>
#include <vector>

namespace recordsTest {

// TestRows holding `rows` rows: Id 1..rows, Code "C<Id>", Name and Memo "old", Weight 0.5.
inline void storeUpdateBase(int rows) {
    namespace M = ZolDBRK_MSDE;
    ASSERT_GE(M::Execute(QStringLiteral("DELETE FROM TestRows")), 0);
    std::vector<QVariantList> base;
    for (int r = 0; r < rows; ++r)
        base.push_back({QStringLiteral("C%1").arg(r + 1), QStringLiteral("old"), QStringLiteral("old"), 0.5, r + 1});
    M::WriteRows(T, M::RowsWrite::Insert,
                 {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Memo"), QStringLiteral("Weight"), QStringLiteral("Id")},
                 base);
}

// The columns a batch writes: Name, Memo, Weight, then the key (1: Id; 2: Code and Id).
inline QStringList updateColumnsOf(int keyColumns) {
    QStringList columns{QStringLiteral("Name"), QStringLiteral("Memo"), QStringLiteral("Weight")};
    if (keyColumns == 2) columns << QStringLiteral("Code");
    return columns << QStringLiteral("Id");
}

// What a test's batches left: the stored rows (by Id), the rows written, and whether one
// was refused.
struct UpdateOutcome {
    std::vector<QStringList> rows;
    size_t written = 0;
    bool refused = false;
};

// `rows` updated by the last `keyColumns` of `columns`, `perCall` rows to a call of
// UpdateRows (0: all in one); raises a refusal.
inline void updateInParts(const std::vector<QVariantList>& rows, const QStringList& columns, int keyColumns, int perCall,
                          size_t& written) {
    const size_t step = perCall > 0 ? size_t(perCall) : rows.size();
    for (size_t from = 0; from < rows.size(); from += step) {
        const std::vector<QVariantList> part(rows.begin() + qsizetype(from),
                                             rows.begin() + qsizetype(std::min(rows.size(), from + step)));
        ZolDBRK_MSDE::UpdateRows(T, columns, keyColumns, part, &written);
    }
}

// Each row's Name by its Id, trimmed ("<null>" for NULL).
inline std::map<int, QString> storedNames() {
    std::map<int, QString> out;
    QSqlQuery q(ZolDBRK_MSDE::goConnection());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT Id, Name FROM TestRows")));
    while (q.next()) out[q.value(0).toInt()] = q.value(1).isNull() ? QStringLiteral("<null>") : q.value(1).toString().trimmed();
    return out;
}

}  // namespace recordsTest
