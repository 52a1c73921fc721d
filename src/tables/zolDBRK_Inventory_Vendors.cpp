#include "zolDBRK_Inventory_Vendors.h"

#include "records/ZolDBRK_MSDE.h"
#include "zolTables.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_Inventory_Vendors {

::InventoryVendorsRecord gInventoryVendorsRec;

namespace {

constexpr int kItemID = 2;
constexpr qint64 kLargestCost = 999'999'999LL * 10'000;

// Keyed reads on ItemID compare it without its leading blanks; this index answers them
// (SQL Server takes no expression index: nothing there).
void ensureTrimmedItemIndex(const QString& table) {
    const SqlDialect& d = M::dialect();
    if (d.engine() == SqlDialect::Engine::SQLServer) return;
    QString trimmed = d.ltrimColumn(QStringLiteral("ItemID"));
    if (d.engine() == SqlDialect::Engine::PostgreSQL) trimmed = QLatin1Char('(') + trimmed + QLatin1Char(')');
    M::ExecuteSQL(QStringLiteral("Create Index idx_trim3 On ") + table + QStringLiteral(" (") + trimmed + QLatin1Char(')'), {},
                  M::ExecMode::Upgrade);
}

// ItemID and CatalogID were 15 wide. Widened only while the table still has the old
// width (the first row's ItemID reads back 15 long, or, in an empty table, the column
// is declared so), so a table already up to date runs nothing.
void widenItemID(int t) {
    const QString table = M::gTableDefs().at(t).TableName;
    ensureTrimmedItemIndex(table);
    if (!M::OpenTable(t)) return;  // no upgrade this time
    bool narrow = false;
    if (M::CountRows(t) == 0) {
        for (const zolColumnInfo& c : M::Columns(table))
            if (c.name.compare(QLatin1String("ItemID"), Qt::CaseInsensitive) == 0) narrow = c.width != 25;
    } else {
        narrow = M::GetFieldValue(t, kItemID).toString().size() == 15;
    }
    if (!narrow) return;
    M::ExecuteSQL(QStringLiteral("Drop index ") + table + QStringLiteral(".idx_2"), {}, M::ExecMode::Upgrade);
    M::ExecuteSQL(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN itemID CHAR(25)"), {}, M::ExecMode::Upgrade);
    M::ExecuteSQL(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN CatalogID CHAR(25)"), {},
                  M::ExecMode::Upgrade);
    const QString idx = QStringLiteral("Create UNIQUE  Index idx_2 On ") + table + QStringLiteral(" (ItemID,APCode);");
    M::gTableDefs().at(t).IndexSQL = idx;
    M::ExecuteSQL(idx, {}, M::ExecMode::Upgrade);
    ensureTrimmedItemIndex(table);
    M::OpenTable(t);
}

Spec<::InventoryVendorsRecord> spec() {
    using R = ::InventoryVendorsRecord;
    Spec<::InventoryVendorsRecord> s;
    s.baseName = QStringLiteral("InvtVendors");
    s.sqlName = QStringLiteral("InvtVendors");
    s.displayName = QStringLiteral("Inventory Vendors");
    s.legacyFile = QStringLiteral("InvtVendors");
    s.perStore = true;
    s.fields = {longInt(&R::RecordNum, "RecordNum"), text(&R::APCode, "APCode", 15), text(&R::ItemID, "ItemID", 25),
                text(&R::CatalogID, "CatalogID", 25), currency(&R::Cost, "Cost")};
    s.columns = QStringLiteral(
        "RecordNum INTEGER , APCode CHAR (15) NOT NULL , ItemID CHAR (25) DEFAULT  ' ', "
        "CatalogID CHAR (25) DEFAULT  ' ', Cost DECIMAL (18,4),");
    s.indexes = {QStringLiteral("Create Index idx_0 On %T (recordNum);"),
                 QStringLiteral("Create UNIQUE  CLUSTERED Index idx_1 On %T(recordNum,APCode );"),
                 QStringLiteral("Create UNIQUE Index idx_2 On %T (ItemID, APCode);")};
    s.keys = {{0, {QStringLiteral("RecordNum")}},
              {1, {QStringLiteral("RecordNum"), QStringLiteral("APCode")}},
              {2, {QStringLiteral("APCode")}},
              {3, {QStringLiteral("ItemID")}},
              {4, {QStringLiteral("CatalogID")}}};
    s.upgrades = {custom(widenItemID)};
    return s;
}

bool hook(Table<::InventoryVendorsRecord>& table) {
    table.afterLoad = [](int) {
        if (gInventoryVendorsRec.Cost > kLargestCost) gInventoryVendorsRec.Cost = 0;
    };
    table.seed = [](int t) { ensureTrimmedItemIndex(M::gTableDefs().at(t).TableName); };
    return true;
}

Table<::InventoryVendorsRecord>& frame() {
    static Table<::InventoryVendorsRecord> table(gInventoryVendorsRec, spec());
    static const bool hooked = hook(table);
    (void)hooked;
    return table;
}

}  // namespace


ZOL_FRAME_FORWARD(InitTableForStore)
ZOL_FRAME_CONTRACT
ZOL_FRAME_FORWARD(EscapeRecord)
ZOL_FRAME_FORWARD(ClearRecord)

void reset() {
    gInventoryVendorsRec = ::InventoryVendorsRecord{};
    frame().ClearRecord();
}

}  // namespace zolDBRK_Inventory_Vendors
