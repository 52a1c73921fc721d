/*
 * Defines the quantity and discount levels of mix-and-match groups and binds them to
 * gMixGroupLevelsRec. An older table is completed by addChangeBy, which supplies the one column it
 * lacks.
 */
#include "zolDBRK_MIXGroupLevels.h"

#include "records/ZolDBRK_MSDE.h"
#include "zolTableRules.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_MIXGroupLevels {

::MixGroupLevelsRecord gMixGroupLevelsRec;

namespace {

constexpr int kColumnsBeforeChangeBy = 4;

// The age of the table is judged by its column count alone: exactly four columns means ChangeBy is
// absent and is added. Five means it is there already, and any other count is left untouched, so
// running this again changes nothing.
void addChangeBy(int t) {
    const QString table = M::gTableDefs().at(t).TableName;
    if (M::Columns(table).size() != kColumnsBeforeChangeBy) return;
    zolTableRules::AddBlankColumns(t, {{QStringLiteral("ChangeBy"), QStringLiteral("CHAR (1)")}});
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    using R = ::MixGroupLevelsRecord;
    // Index2 lets a group have only one level for a given QtyLevel; a second row with the same
    // pair is refused, even under a new MixGroupLevelUID.
    static Table<R> table(gMixGroupLevelsRec, {
        .baseName = QStringLiteral("MixGroupLevels"), .sqlName = QStringLiteral("MIXGRPLV"),
        .displayName = QStringLiteral("Mix Match Group Levels"), .legacyFile = QStringLiteral("MIXGRPLV"),
        .columns = {{longInt(&R::MixGroupLevelUID, "MixGroupLevelUID"), "INTEGER"},
                    {longInt(&R::MixGroupUID, "MixGroupUID"), "INTEGER"},
                    {single(&R::QtyLevel, "QtyLevel"), "Decimal (10,3)"},
                    {single(&R::DiscountLevel, "DiscountLevel"), "Decimal (10,3)"},
                    // A quote is doubled in the value list, never turned into a blank.
                    {text(&R::ChangeBy, "ChangeBy", 1, Quote::Keep), "CHAR(1) NOT NULL"}},
        .indexes = {QStringLiteral("Create UNIQUE  CLUSTERED Index Index0 On %T (MixGroupLevelUID)"),
                    QStringLiteral("Create Index Index1 On %T (MixGroupUID)"),
                    QStringLiteral("Create UNIQUE Index Index2 On %T (MixGroupUID, QtyLevel)")},
        .upgrades = {custom(addChangeBy)},
        .hasStoreRecord = false,
        .hasSetKey = false,
    });
    return table;
}

}  // namespace zolDBRK_MIXGroupLevels
