/*
 * Binds one sales line record to two tables, the hub's and a store's, which share their columns
 * and differ in name, keys and indexes. module() turns a table number into one of two long-lived
 * objects; both work on gSalesItemRec, so a read through either replaces what the other left
 * there. InitTable has to point a table number at its table before lines are read from it.
 * ReadSaleLine then puts the search values into that same record and picks the key.
 */
#include "zolDBRK_SalesItem.h"

#include "records/ZolDBRK_MSDE.h"
#include "zolDBRK_SalesHead.h"
#include "zolTableRules.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_SalesItem {

SalesItemRecord gSalesItemRec;

namespace {

constexpr int kHubTable = 9;
constexpr int kStoreTable = 11;
// Has to equal the number of entries in s.columns; a column added there needs this count raised
// too.
constexpr int kColumnCount = 33;

Layout<SalesItemRecord> layout(bool hub) {
    using R = SalesItemRecord;
    Layout<SalesItemRecord> s;
    s.baseName = hub ? QStringLiteral("SALEHUBITEM") : QStringLiteral("SALESITEM");
    s.sqlName = s.baseName;
    // The order is also that of the packed upload record, so moving or widening a column changes
    // the file format. SaleID 4, StoreNum 2, Invoice 7 and LineNum 2 bytes put SCode at offset 15,
    // and the last field ends at 231, which is kPackedSize.
    s.columns = {
        {longInt(&R::SaleID, "SaleID"), "INTEGER NOT NULL"},
        {integer(&R::StoreNum, "StoreNum"), "smallint"},
        {text(&R::Invoice, "Invoice", 7), "CHAR (7) NOT NULL"},
        {integer(&R::LineNum, "LineNum"), "NUMERIC NOT NULL"},
        {text(&R::SCode, "SCode", 8), "CHAR (8) NOT NULL"},
        {longInt(&R::InvUID, "InvUID"), "INTEGER NOT NULL"},
        {text(&R::Dept, "Dept", 11), "CHAR (11) DEFAULT ' '"},
        {text(&R::Vendor, "Vendor", 15), "CHAR (15) DEFAULT ' '"},
        {single(&R::Ordered, "Ordered"), "REAL NOT NULL"},
        {single(&R::Shipped, "Shipped"), "REAL NOT NULL"},
        {currency(&R::Cost, "Cost"), "DECIMAL(18,3) NOT NULL"},
        {currency(&R::ListPrice, "ListPrice"), "DECIMAL (18,3) NOT NULL"},
        {currency(&R::ItemPrice, "ItemPrice"), "DECIMAL (18,3) NOT NULL"},
        {currency(&R::LineTotal, "LineTotal"), "DECIMAL (18,3) NOT NULL"},
        {text(&R::Taxed, "Taxed", 1), "CHAR (1) DEFAULT ' '"},
        {single(&R::DiscountPC, "DiscountPC"), "REAL NOT NULL"},
        {currency(&R::DiscountAmt, "DiscountAmt"), "DECIMAL (18,3) NOT NULL"},
        {integer(&R::DiscountType, "DiscountType"), "INTEGER"},
        {text(&R::Description, "Description", 30), "CHAR (30) DEFAULT ' '"},
        {text(&R::Kit, "Kit", 1), "CHAR (1) DEFAULT ' '"},
        {currency(&R::KitPrice, "KitPrice"), "DECIMAL(18,3) NOT NULL"},
        {currency(&R::ListCost, "ListCost"), "DECIMAL (18,3) NOT NULL"},
        {single(&R::TaxRate, "TaxRate"), "REAL NOT NULL"},
        {currency(&R::Linetax, "Linetax"), "DECIMAL (18,3) NOT NULL"},
        {text(&R::Poll, "Poll", 1), "CHAR (1) DEFAULT ' '"},
        {text(&R::Status, "Status", 1), "CHAR (1) DEFAULT ' '"},
        {text(&R::SaleDate, "SaleDate", 8), "CHAR (8) DEFAULT ' '"},
        {currency(&R::Spare1, "Spare1"), "DECIMAL (18,3) NOT NULL"},
        {text(&R::Exception, "Exception", 2), "CHAR (2) DEFAULT ' '"},
        {text(&R::Reference, "Reference", 20), "CHAR (20) DEFAULT ' '"},
        {text(&R::SL, "SL", 8), "CHAR (8) NOT NULL"},
        {text(&R::Spare2, "Spare2", 12), "CHAR (12) DEFAULT ' '"},
        {longInt(&R::HubUID, "HubUID"), "INTEGER NOT NULL"},
    };
    if (hub) {
        // StoreNum precedes SaleID because sale numbers count per store: sale 500 may exist in
        // stores 1 and 2. ReadSaleLine uses keys 0 and 4 by number, so these must keep their
        // places.
        s.keys = {
            {0, {"StoreNum", "SaleID", "LineNum"}},
            {1, {"InvUID", "StoreNum", "SaleID", "LineNum"}},
            {2, {"Vendor", "StoreNum", "SaleID", "LineNum"}},
            {3, {"Dept", "StoreNum", "SaleID", "LineNum"}},
            {4, {"HubUID", "LineNum"}},
        };
        // The trailing StoreNum, saleid and LineNum let idx_1 to idx_3 be unique though many lines
        // share an item, vendor or department. idx_4 has no store: two first lines that both carry
        // HubUID 0 cannot stand in the table together.
        s.indexes = {
            QStringLiteral("Create UNIQUE  CLUSTERED Index idx_0 On %T (StoreNum, saleid, LineNum);"),
            QStringLiteral("Create UNIQUE Index idx_1 On %T (InvUID,StoreNum, saleid, LineNum);"),
            QStringLiteral("Create UNIQUE Index idx_2 On %T (Vendor,StoreNum, saleid, LineNum);"),
            QStringLiteral("Create UNIQUE Index idx_3 On %T (Dept,StoreNum, saleid, LineNum);"),
            QStringLiteral("Create UNIQUE Index idx_4 On %T (HubUID, LineNum);"),
        };
    } else {
        s.keys = {
            {0, {"SaleID", "LineNum"}},
            {1, {"InvUID", "SaleID", "LineNum"}},
            {2, {"Poll", "SaleID", "LineNum"}},
            {3, {"Vendor", "SaleID", "LineNum"}},
            {4, {"Dept", "SaleID", "LineNum"}},
            {5, {"SCode", "SaleID", "LineNum"}},
        };
        s.indexes = {
            QStringLiteral("Create UNIQUE  CLUSTERED Index idx_0 On %T (saleid, LineNum);"),
            QStringLiteral("Create UNIQUE Index idx_1 On %T (InvUID, saleid, LineNum);"),
            QStringLiteral("Create UNIQUE Index idx_2 On %T (Poll, saleid, LineNum);"),
            QStringLiteral("Create UNIQUE Index idx_3 On %T (Vendor, saleid, LineNum);"),
            QStringLiteral("Create UNIQUE Index idx_4 On %T (Dept, saleid, LineNum);"),
            QStringLiteral("Create UNIQUE Index idx_5 On %T (SCode, saleid, LineNum);"),
        };
    }
    s.tableNameFor = [hub](int, const InitArgs& a) {
        return zolTableRules::CheckedTableName(a.name, hub ? QStringLiteral("SALEHUBITEM") : QStringLiteral("SALESITEM"),
                                               a.store, !hub, QStringLiteral("zolDBRK_SalesItem.InitTable"));
    };
    // A column an older table lacks loads as 0 or blanks, as a cleared record holds it.
    s.afterLoad = [hub](int t) { zolTableRules::ClearMissingColumns(module(hub ? kHubTable : kStoreTable), t, kColumnCount); };
    return s;
}

}  // namespace

// Both tables are built on the first call. layout() must not call module() directly, as that would
// re-enter a static still being built; its afterLoad lambda may, because it runs later.
zolDBRK_Frame::TableModule& module(int t) {
    static zolTableRules::NarrowIntTable<SalesItemRecord> hub(gSalesItemRec, layout(true));
    static zolTableRules::NarrowIntTable<SalesItemRecord> store(gSalesItemRec, layout(false));
    if (t == kHubTable) return hub;
    return store;
}

void InitTable(int t, const QString& dataPath, const QString& store, const QString& name) {
    module(t).InitTable(t, {.dataPath = dataPath, .store = store, .name = name});
}

// The store's module serves for the hub too, since both clear the same record.
void ClearRecord() { module(kStoreTable).ClearRecord(); }

bool ReadSaleLine(qint32 sale, qint16& line, qint16& table, qint32 hubUID) {
    if (line == 0) line = 1;
    if (table == 0) table = kStoreTable;
    gSalesItemRec.LineNum = line;
    int key = 0;
    if (table == kStoreTable) {
        gSalesItemRec.SaleID = sale;
    } else if (hubUID > 0) {
        // On this path sale and the header's store are not used. Key 4 means HubUID in the hub
        // layout only; in a store's it is the department.
        gSalesItemRec.HubUID = hubUID;
        key = 4;
    } else {
        // The caller holds the sale's header: its store names the sale at the hub.
        gSalesItemRec.StoreNum = zolDBRK_SalesHead::gSalesHeadRec.Store;
        gSalesItemRec.SaleID = sale;
    }
    // The search values are already in the record here, so after a false it no longer holds the
    // previous line's key.
    return M::DBOperation(table, opGetEqual, key);
}

}  // namespace zolDBRK_SalesItem
