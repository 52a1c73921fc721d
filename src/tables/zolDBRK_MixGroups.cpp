#include "zolDBRK_MixGroups.h"

#include "common/zolError.h"
#include "records/ZolDBRK_MSDE.h"
#include "zolTableRules.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_MixGroups {

::MixGroupsRecord gMixGroupsRec;

namespace {

constexpr int kCodeWidth = 3;
constexpr int kColumnsBeforeLoyalty = 7;

// The code's width is the column's, as the catalogue declares it: a row's value says
// nothing on engines that keep CHAR values without their trailing blanks, and a Null
// code says nothing at all.
bool narrowCode(const QString& table) {
    for (const zolColumnInfo& c : M::Columns(table))
        if (c.name.compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0)
            return c.kind == zolColumnInfo::Kind::Char && c.width < kCodeWidth;
    return false;
}

// Each step is guarded by the layout it changes, so a table already current runs nothing:
// a start drops nothing it does not have to (a full disk or a busy database would make
// every start a rebuild that can fail).
void upgradeOldLayout(int t) {
    const QString table = M::gTableDefs().at(t).TableName;
    const bool older = narrowCode(table) || M::Columns(table).size() == kColumnsBeforeLoyalty;
    if (!older) return;
    if (M::CountRows(t) == 0) {
        // Nothing to keep: an empty table of an older layout is made anew in the current
        // one, whole or not at all; what refuses it ends the start with its reason.
        if (!M::BeginWriteTrans()) throw zolRuntimeError(-1, QStringLiteral("The table ") + table +
                                                               QStringLiteral(" cannot be upgraded: no transaction"));
        try {
            M::Execute(QStringLiteral("DROP TABLE ") + table);
            module().BuildCreateSQL(t);
            M::CreateTableAndIndexes(t);
        } catch (...) {
            M::AbortTrans();
            throw;
        }
        if (!M::EndTrans()) throw zolRuntimeError(-1, QStringLiteral("The table ") + table +
                                                        QStringLiteral(" cannot be upgraded: the commit failed"));
        return;
    }
    if (narrowCode(table)) {
        M::ExecuteSQL(QStringLiteral("Drop index ") + table + QStringLiteral(".index2"), {}, M::ExecMode::Upgrade);
        M::ExecuteSQL(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN code CHAR(3)"), {},
                      M::ExecMode::Upgrade);
        M::ExecuteSQL(QStringLiteral("Create UNIQUE Index Index2 On ") + table + QStringLiteral(" (Code)"), {},
                      M::ExecMode::Upgrade);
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
