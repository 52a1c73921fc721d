#include "zolDBRK_MixGroups.h"

#include "records/ZolDBRK_MSDE.h"
#include "zolTableRules.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_MixGroups {

::MixGroupsRecord gMixGroupsRec;

namespace {

constexpr int kCodeWidth = 3;
constexpr int kColumnsBeforeLoyalty = 7;

// Each step is guarded by the layout it changes, so a table already current runs nothing.
void upgradeOldLayout(int t) {
    const QString table = M::gTableDefs().at(t).TableName;
    if (M::CountRows(t) == 0) {
        // Nothing to keep: an empty table of any layout is made anew in the current one.
        M::ExecuteSQL(QStringLiteral("DROP TABLE ") + table, {}, M::ExecMode::Upgrade);
        module().BuildCreateSQL(t);
        M::CreateTableAndIndexes(t);
        return;
    }
    // The code's width is the column's, as the catalogue declares it: a row's value says
    // nothing on engines that keep CHAR values without their trailing blanks, and a Null
    // code says nothing at all.
    for (const zolColumnInfo& c : M::Columns(table)) {
        if (c.name.compare(QLatin1String("Code"), Qt::CaseInsensitive) != 0) continue;
        if (c.kind == zolColumnInfo::Kind::Char && c.width < kCodeWidth) {
            M::ExecuteSQL(QStringLiteral("Drop index ") + table + QStringLiteral(".index2"), {}, M::ExecMode::Upgrade);
            M::ExecuteSQL(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN code CHAR(3)"), {},
                          M::ExecMode::Upgrade);
            M::ExecuteSQL(QStringLiteral("Create UNIQUE Index Index2 On ") + table + QStringLiteral(" (Code)"), {},
                          M::ExecMode::Upgrade);
        }
        break;
    }
    if (M::Columns(table).size() != kColumnsBeforeLoyalty) return;
    zolTableRules::AddBlankColumns(t, {{QStringLiteral("Loyalty"), QStringLiteral("CHAR (1)")},
                                       {QStringLiteral("AddlInfo"), QStringLiteral("CHAR (30)")}});
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    using R = ::MixGroupsRecord;
    static Table<R> table(gMixGroupsRec, {
        .baseName = QStringLiteral("MixGroups"), .sqlName = QStringLiteral("MIXGROUPS"),
        .displayName = QStringLiteral("Mix Match Groups"), .legacyFile = QStringLiteral("MIXGROUPS"),
        .columns = {{longInt(&R::MixGroupUID, "MixGroupUID"), "Integer not NULL"},
                    {text(&R::Label, "Label", 32), "CHAR (32)"},
                    {text(&R::Code, "Code", 3), "CHAR (3)"},
                    {integer(&R::Built, "Built"), "smallint not NULL"},
                    {date(&R::StartDate, "StartDate"), "DATE"},
                    {date(&R::EndDate, "EndDate"), "DATE"},
                    {text(&R::Spare, "Spare", 20), "CHAR (20)"},
                    {text(&R::Loyalty, "Loyalty", 1), "CHAR (1) not null"},
                    {text(&R::AddlInfo, "AddlInfo", 30), "CHAR (30) not null"}},
        .indexes = {QStringLiteral("Create UNIQUE  CLUSTERED Index Index0 On %T (MixGroupUID)"),
                    QStringLiteral("Create UNIQUE Index Index1 On %T (Label)"),
                    QStringLiteral("Create UNIQUE Index Index2 On %T (Code)")},
        .upgrades = {custom(upgradeOldLayout)},
        .hasStoreRecord = false,
        .hasSetKey = false,
    });
    return table;
}

}  // namespace zolDBRK_MixGroups
