/*
 * Describes one store's item-vendor table to the record engine and widens its item columns where a
 * table still has the old width. InitTable passes path and store to module(), whose static table
 * carries the layout and its hooks: widenItemID upgrades, seed adds the trimmed index, afterLoad
 * limits the cost. Rows travel through the shared gInventoryVendorsRec, so a load replaces what
 * the previous one left there.
 */
#include "zolDBRK_Inventory_Vendors.h"

#include "records/ZolDBRK_MSDE.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_Inventory_Vendors {

::InventoryVendorsRecord gInventoryVendorsRec;

namespace {

// Position of ItemID in the column list of layout(), counted from 0.
constexpr int kItemID = 2;
// Costs are whole ten-thousandths, matching the column's four decimals, so this is
// 999,999,999.0000. The LL suffix keeps the product in 64 bits; it would overflow 32.
constexpr qint64 kLargestCost = 999'999'999LL * 10'000;

// Keyed reads on ItemID compare it without its leading blanks; this index answers them.
void ensureTrimmedItemIndex(const QString& table) {
    const QString sql = M::dialect().trimmedColumnIndex(QStringLiteral("idx_trim3"), table, {}, QStringLiteral("ItemID"));
    // An empty statement means the dialect has nothing to create here.
    if (!sql.isEmpty()) M::ExecuteSQL(sql, {}, M::ExecMode::Upgrade);
}

// ItemID and CatalogID were 15 wide. Widened only while the table still has the old
// width (the first row's ItemID reads back 15 long, or, in an empty table, the column
// is declared so), so a table already up to date runs nothing.
void widenItemID(int t) {
    const QString table = M::gTableDefs().at(t).TableName;
    // Done before the table is opened, so the index is seen to even when the upgrade stops at the
    // next line.
    ensureTrimmedItemIndex(table);
    if (!M::OpenTable(t)) return;  // no upgrade this time
    bool narrow = false;
    // An empty table has no value to measure, so the declared width decides, and anything but 25
    // counts as narrow.
    if (M::CountRows(t) == 0) {
        for (const zolColumnInfo& c : M::Columns(table))
            if (c.name.compare(QLatin1String("ItemID"), Qt::CaseInsensitive) == 0) narrow = c.width != 25;
    } else {
        narrow = M::GetFieldValue(t, kItemID).toString().size() == 15;
    }
    if (!narrow) return;
    // SQL Server refuses to alter a CHAR column while an index uses it, so idx_2 goes first and is
    // rebuilt after both columns are widened. CatalogID is in no index and needs no such step.
    M::ExecuteSQL(QStringLiteral("Drop index ") + table + QStringLiteral(".idx_2"), {}, M::ExecMode::Upgrade);
    M::ExecuteSQL(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN itemID CHAR(25)"), {}, M::ExecMode::Upgrade);
    M::ExecuteSQL(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN CatalogID CHAR(25)"), {},
                  M::ExecMode::Upgrade);
    // Keep this in step with idx_2 in layout(), so that widened and newly created tables carry the
    // same index.
    const QString idx = QStringLiteral("Create UNIQUE  Index idx_2 On ") + table + QStringLiteral(" (ItemID,APCode);");
    M::gTableDefs().at(t).IndexSQL = idx;
    M::ExecuteSQL(idx, {}, M::ExecMode::Upgrade);
    ensureTrimmedItemIndex(table);
    M::OpenTable(t);
}

Layout<::InventoryVendorsRecord> layout() {
    using R = ::InventoryVendorsRecord;
    Layout<::InventoryVendorsRecord> s;
    s.baseName = QStringLiteral("InvtVendors");
    s.sqlName = QStringLiteral("InvtVendors");
    s.displayName = QStringLiteral("Inventory Vendors");
    s.legacyFile = QStringLiteral("InvtVendors");
    s.perStore = true;
    s.columns = {{longInt(&R::RecordNum, "RecordNum"), "INTEGER "},
                 {text(&R::APCode, "APCode", 15), "CHAR (15) NOT NULL "},
                 {text(&R::ItemID, "ItemID", 25), "CHAR (25) DEFAULT  ' '"},
                 {text(&R::CatalogID, "CatalogID", 25), "CHAR (25) DEFAULT  ' '"},
                 {currency(&R::Cost, "Cost"), "DECIMAL (18,4)"}};
    s.end = QStringLiteral(",");
    s.indexes = {QStringLiteral("Create Index idx_0 On %T (recordNum);"),
                 QStringLiteral("Create UNIQUE  CLUSTERED Index idx_1 On %T(recordNum,APCode );"),
                 QStringLiteral("Create UNIQUE Index idx_2 On %T (ItemID, APCode);")};
    // Key numbers are not index numbers: key 3 reads by ItemID, the leading column of idx_2, while
    // key 2 reads by APCode.
    s.keys = {{0, {QStringLiteral("RecordNum")}},
              {1, {QStringLiteral("RecordNum"), QStringLiteral("APCode")}},
              {2, {QStringLiteral("APCode")}},
              {3, {QStringLiteral("ItemID")}},
              {4, {QStringLiteral("CatalogID")}}};
    s.upgrades = {custom(widenItemID)};
    s.afterLoad = [](int) {
        // Only the record in memory is changed, not the row. A cost exactly at the limit is kept;
        // one ten-thousandth more loads as 0.
        if (gInventoryVendorsRec.Cost > kLargestCost) gInventoryVendorsRec.Cost = 0;
    };
    // A new table gets no rows here, just the index that widenItemID gives an existing one.
    s.seed = [](int t) { ensureTrimmedItemIndex(M::gTableDefs().at(t).TableName); };
    return s;
}


}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<::InventoryVendorsRecord> table(gInventoryVendorsRec, layout());
    return table;
}

void InitTable(int t, const QString& dataPath, const QString& store) { module().InitTable(t, {dataPath, store}); }
void ClearRecord() { module().ClearRecord(); }


}  // namespace zolDBRK_Inventory_Vendors
