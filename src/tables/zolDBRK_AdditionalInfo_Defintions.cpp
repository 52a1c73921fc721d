#include "zolDBRK_AdditionalInfo_Defintions.h"

#include "zolTables.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_AdditionalInfo_Defintions {

AdditionalInfoDefinitionsRecord gAdditionalInfoDefinitionsRec;

namespace {

Spec<AdditionalInfoDefinitionsRecord> spec() {
    using R = AdditionalInfoDefinitionsRecord;
    Spec<AdditionalInfoDefinitionsRecord> s;
    s.baseName = QStringLiteral("AIDefs");
    s.sqlName = QStringLiteral("AIDEF");
    s.displayName = QStringLiteral("AIDEF");
    s.legacyFile = QStringLiteral("AIDEF");
    // The definitions carry their own separators (the doubled blanks are the table's own).
    zolTables::setColumns<AdditionalInfoDefinitionsRecord>(s, {
        {integer(&R::DefinitionID, "DefinitionID"), "SMALLINT NOT NULL,  "},
        {text(&R::Description, "Description", 20), "CHAR (20)  NOT NULL DEFAULT  ' ', "},
        {text(&R::Spare, "Spare", 10), "CHAR (10) DEFAULT  ' ' "},
    }, QString(), QString());
    s.keys = {{0, {QStringLiteral("DefinitionID")}}, {1, {QStringLiteral("Description")}}};
    s.indexes = {
        QStringLiteral("Create UNIQUE CLUSTERED Index idx_0 On %T (DefinitionID)"),
        QStringLiteral("Create UNIQUE Index idx_1 On %T (Description)"),
    };
    return s;
}

Table<AdditionalInfoDefinitionsRecord>& frame() {
    static Table<AdditionalInfoDefinitionsRecord> table(gAdditionalInfoDefinitionsRec, spec());
    return table;
}

}  // namespace

ZOL_FRAME_FORWARD(InitTable)
ZOL_FRAME_CONTRACT
ZOL_FRAME_FORWARD(EscapeRecord)

ZOL_FRAME_RESET(gAdditionalInfoDefinitionsRec)

}  // namespace zolDBRK_AdditionalInfo_Defintions
