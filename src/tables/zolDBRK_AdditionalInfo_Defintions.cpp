/*
 * Describes the AIDEF table to the record engine: the layout gives columns, indexes and keys, and
 * the module built from it on first use is bound to the one global record.
 */
#include "zolDBRK_AdditionalInfo_Defintions.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_AdditionalInfo_Defintions {

AdditionalInfoDefinitionsRecord gAdditionalInfoDefinitionsRec;

namespace {

Layout<AdditionalInfoDefinitionsRecord> layout() {
    using R = AdditionalInfoDefinitionsRecord;
    Layout<AdditionalInfoDefinitionsRecord> s;
    s.baseName = QStringLiteral("AIDefs");
    s.sqlName = QStringLiteral("AIDEF");
    s.displayName = QStringLiteral("AIDEF");
    s.legacyFile = QStringLiteral("AIDEF");
    // The definitions carry their own separators (the doubled blanks are the table's own).
    s.columns = {
        {integer(&R::DefinitionID, "DefinitionID"), "SMALLINT NOT NULL,  "},
        {text(&R::Description, "Description", 20), "CHAR (20)  NOT NULL DEFAULT  ' ', "},
        {text(&R::Spare, "Spare", 10), "CHAR (10) DEFAULT  ' ' "},
    };
    // Both are empty because the first two column definitions end in their own comma; an added
    // separator would double it.
    s.separator = QString();
    s.end = QString();
    // Keys 0 and 1 name the same columns as the unique indexes idx_0 and idx_1 below, so a key
    // value finds at most one row.
    s.keys = {{0, {QStringLiteral("DefinitionID")}}, {1, {QStringLiteral("Description")}}};
    s.indexes = {
        QStringLiteral("Create UNIQUE CLUSTERED Index idx_0 On %T (DefinitionID)"),
        QStringLiteral("Create UNIQUE Index idx_1 On %T (Description)"),
    };
    return s;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<AdditionalInfoDefinitionsRecord> table(gAdditionalInfoDefinitionsRec, layout());
    return table;
}

}  // namespace zolDBRK_AdditionalInfo_Defintions
