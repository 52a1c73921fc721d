/*
 * Builds the module for the customers' additional information and works out the number of a new
 * row. layout() supplies columns, keys, indexes and upgrade steps, and module() makes one table of
 * them over gNameAdditionalInfoRec on its first call. NextUID reads the table itself and leaves
 * that record alone.
 */
#include "zolDBRK_Name_AdditionallInfo.h"

#include "records/ZolDBRK_MSDE.h"
#include "zolTableRules.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_Name_AdditionallInfo {

NameAdditionalInfoRecord gNameAdditionalInfoRec;

namespace {

// The indexes of a new table; an old table is given the same.
const QStringList kIndexes = {
    QStringLiteral("Create UNIQUE Index idx_3 On %T (UID)"),
    QStringLiteral("Create Index idx_0 On %T (ARCode)"),
    QStringLiteral("Create UNIQUE Index idx_1 On %T (ARCode,DefinitionID)"),
    QStringLiteral("Create Index idx_2 On %T (DefinitionID)"),
};

Layout<NameAdditionalInfoRecord> layout() {
    using R = NameAdditionalInfoRecord;
    Layout<NameAdditionalInfoRecord> s;
    s.baseName = QStringLiteral("NameAdditionalInfo");
    s.sqlName = QStringLiteral("NameAdditionalInfo");
    s.displayName = QStringLiteral("NameAdditionalInfo");
    s.legacyFile = QStringLiteral("NameAdditionalInfo");
    s.columns = {
        {text(&R::ARCode, "ARCode", 15), "CHAR (15), "},
        {integer(&R::DefinitionID, "DefinitionID"), "SMALLINT, "},
        {text(&R::Info, "Info", 100), "CHAR (100),"},
        {longInt(&R::UID, "UID"), "INTEGER, "},
        {text(&R::Origin, QLatin1String(zolTableRules::kPlacedColumn), 1), "CHAR (1)"},
    };
    // Column 4, Origin, is left out, which keeps the packed record at 15 + 2 + 100 + 4 = 121
    // bytes.
    s.packedOrder = {0, 1, 2, 3};
    // The column declarations above carry their own commas, so a separator here would double them.
    s.separator = QString();
    s.end = QString();
    s.keys = {
        {0, {QStringLiteral("ARCode")}},
        {1, {QStringLiteral("ARCode"), QStringLiteral("DefinitionID")}},
        {2, {QStringLiteral("DefinitionID")}},
        {3, {QStringLiteral("UID")}},
    };
    s.indexes = kIndexes;
    s.upgrades = {custom([](int t) { zolTableRules::NumberRows(t, kIndexes); }),
                  custom([](int t) { zolTableRules::AddPlacedColumn(t); })};
    return s;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<NameAdditionalInfoRecord> table(gNameAdditionalInfoRec, layout());
    return table;
}


qint32 NextUID(int t) {
    const QString table = M::gTableDefs().at(t).TableName;
    // Rows the numbering never reached hold no UID; PostgreSQL would sort them first.
    if (!M::OpenBySQL(QStringLiteral("SELECT top 1 * from ") + table +
                          QStringLiteral(" WHERE UID IS NOT NULL ORDER BY UID DESC"),
                      t))
        return 1;
    // Ordinal 3 is UID in the column list above; a highest UID of 41 gives 42. Nothing is
    // reserved: two calls with no insert between them return the same number, and the unique index
    // on UID refuses the second row.
    return M::GetFieldValue(t, 3).toInt() + 1;
}

}  // namespace zolDBRK_Name_AdditionallInfo
