/*
 * Describes the item change log to the record engine and writes one row of it from the inventory
 * record currently loaded. layout() supplies the columns, keys and indexes, along with the steps
 * that add the primary key to a new table and bring an older one up to date. AddFromInventory
 * copies from gInventoryRec, gsUserID, gsStore and gCommonRec into gInvtHistoryRec and inserts
 * that, so those globals must hold the right item, user and store before the call. InitTable must
 * already have pointed slot 39 at the table.
 */
#include "zolDBRK_InvtHistory.h"

#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/zolError.h"
#include "records/ZolDBRK_MSDE.h"
#include "zolDBRK_Common.h"
#include "zolDBRK_Inventory.h"
#include "zolTableRules.h"

QString gsStore;

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_InvtHistory {

InvtHistoryRecord gInvtHistoryRec;

namespace {

// The insert uses this slot whatever slot InitTable was given, so the two have to agree.
constexpr int kTable = 39;
// Zero-based place of ItemID in the column list below (SL is 0, InvUID 16); a column put in ahead
// of it must move this number too.
constexpr int kItemID = 12;
const QString kUniqueID = QStringLiteral("UniqueID");
const QString kPrimaryKey = QStringLiteral("PK_Invthistory");

// A default-made QDateTime is invalid, which AddFromInventory takes as "use the real clock".
QDateTime& clockOverride() {
    static QDateTime now;
    return now;
}

// An older table: the row number and its key, then (once it holds rows) the ItemID of 15
// characters widened to 25.
void upgrade(int t) {
    // The table is opened before the key step and again after it; if the second open fails, the
    // width check is skipped.
    M::OpenTable(t);
    zolTableRules::AddIdentityKey(t, module(), kUniqueID, kPrimaryKey);
    if (!M::OpenTable(t)) return;
    try {
        // The width is measured on a stored value, so a table without rows gives nothing to
        // measure and is left as it is.
        if (M::CountRows(t) <= 0) return;
    } catch (const zolRuntimeError&) {
        return;  // the test cannot be made: the table is used as it is this start
    }
    // A CHAR column returns its values blank-filled to its full width, so even a short code read
    // from a 15-wide column has size 15. A column already widened gives 25 and a null gives 0;
    // neither is altered, so the step can run at every start.
    if (M::GetFieldValue(t, kItemID).toString().size() == 15)
        M::ExecuteSQL(QStringLiteral("ALTER TABLE ") + M::gTableDefs().at(t).TableName +
                          QStringLiteral(" ALTER COLUMN itemID CHAR(25)"),
                      {}, M::ExecMode::Upgrade);
}

Layout<InvtHistoryRecord> layout() {
    using R = InvtHistoryRecord;
    Layout<InvtHistoryRecord> s;
    s.baseName = s.sqlName = s.displayName = QStringLiteral("InvtHistory");
    s.legacyFile = QStringLiteral("InvtHistory");
    s.columns = {
        {text(&R::SL, "SL", 8), "CHAR(8) NOT NULL"},
        {text(&R::Operation, "Operation", 6), "CHAR(6) NOT NULL"},
        {text(&R::SCode, "SCode", 8).ownColumn(), "CHAR(15) NOT NULL"},
        {text(&R::DateChange, "DateChange", 8), "CHAR(8) NOT NULL"},
        {integer(&R::Time, "Time"), "SMALLINT NOT NULL"},
        {currency(&R::LastCost, "LastCost"), "DECIMAL(18,3)"},
        {currency(&R::AvgCost, "AvgCost"), "DECIMAL(18,3)"},
        {currency(&R::Price, "Price"), "DECIMAL(18,3)"},
        {single(&R::QtyOnHand, "QtyOnHand"), "REAL NOT NULL"},
        {varText(&R::TaxCode, "TaxCode"), "CHAR(1) NOT NULL"},
        {text(&R::DeptCode, "DeptCode", 11), "CHAR(11) NOT NULL"},
        {integer(&R::Store, "Store"), "SMALLINT NOT NULL"},
        {text(&R::ItemID, "ItemID", 25), "CHAR(25) NOT NULL"},
        {text(&R::ChangeType, "ChangeType", 1), "CHAR(1) NOT NULL"},
        {text(&R::AllowDiscount, "AllowDiscount", 1), "CHAR(1) NOT NULL"},
        {text(&R::NonDecrement, "NonDecrement", 1), "CHAR(1) NOT NULL"},
        {longInt(&R::InvUID, "InvUID"), "INTEGER NOT NULL"},
        {text(&R::PriceCode, "PriceCode", 1), "CHAR(1) NOT NULL"},
        {text(&R::Spare2, "Spare2", 19), "CHAR(19) NOT NULL"},
        // Left out of every insert and update: the table numbers its own rows.
        {longInt(&R::UniqueID, "UniqueID", true), "INT IDENTITY"},
    };
    // Each key number has an index of the same number and the same columns below; change the two
    // lists together.
    s.keys = {
        {0, {"InvUID", "DateChange"}},
        {1, {"DateChange", "Time"}},
        {2, {"SCode", "DateChange"}},
        {3, {"DeptCode", "InvUID", "DateChange"}},
        {4, {"Operation", "DateChange"}},
        {5, {"InvUID", "Operation"}},
    };
    s.indexes = {
        QStringLiteral("Create Index idx_0 On %T (InvUID, DateChange);"),
        QStringLiteral("Create  Index idx_1 On %T (DateChange, Time);"),
        QStringLiteral("Create  Index idx_2 On %T (SCode,DateChange);"),
        QStringLiteral("Create  Index idx_3 On %T (DeptCode,InvUID,DateChange);"),
        QStringLiteral("Create  Index idx_4 On %T (Operation,DateChange);"),
        QStringLiteral("Create  Index idx_5 On %T (Invuid,Operation);"),
    };
    // The column list already makes UniqueID an identity column, so a new table needs just the
    // primary key constraint added.
    s.seed = [](int t) { zolTableRules::AddPrimaryKey(kUniqueID, kPrimaryKey, M::gTableDefs().at(t).TableName); };
    s.upgrades = {custom(upgrade)};
    return s;
}

// The store a history row carries: gsStore when it holds a 16-bit number, else this site's.
qint16 historyStore() {
    // The range is tested on the double, before the 16-bit conversion: "12" gives store 12, while
    // "40000" is numeric but above 32767 and so falls back to this site's number.
    if (rk_Conv::IsNumeric(gsStore)) {
        const double v = rk_Conv::Val(gsStore);
        if (v >= -32768.0 && v <= 32767.0) return rk_Conv::CInt(v);
    }
    return zolDBRK_Common::gCommonRec.StoreNumber;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    // Built on the first call and shared by later ones; it works on gInvtHistoryRec itself, so a
    // load or a store through the module uses that one global.
    static zolTableRules::NarrowIntTable<InvtHistoryRecord> table(gInvtHistoryRec, layout());
    return table;
}

void InitTable(int t, const QString& dataPath) { module().InitTable(t, {dataPath}); }

// Numbers and TaxCode are assigned straight to the record, while the fixed-width texts go through
// setFieldValue by column name, so a column renamed in layout() must be renamed here as well.
void AddFromInventory(const QString& operation, QString& changeType) {
    if (changeType.isEmpty()) changeType = QStringLiteral("M");
    const InventoryRecord& item = zolDBRK_Inventory::gInventoryRec;
    // One reading serves both date and time; two readings around midnight could pair the old date
    // with the new day's time.
    const QDateTime now = clockOverride().isValid() ? clockOverride() : rk_DateTime::gfd_Now();
    TableModule& m = module();
    InvtHistoryRecord& h = gInvtHistoryRec;
    h.AvgCost = item.AvgCost;
    // Year first, so that the text sorts by date in the keys that contain DateChange.
    m.setFieldValue(QStringLiteral("DateChange"), now.date().toString(QStringLiteral("yyyyMMdd")));
    m.setFieldValue(QStringLiteral("DeptCode"), item.DeptCode);
    h.LastCost = item.Cost;
    m.setFieldValue(QStringLiteral("Operation"), operation);
    h.Price = item.Price;
    h.QtyOnHand = item.QtyOnHand;
    // Cut to the record's 8 characters, though the column has room for 15.
    m.setFieldValue(QStringLiteral("SCode"), gsUserID.left(8));
    m.setFieldValue(QStringLiteral("SL"), item.SL);
    h.TaxCode = item.TaxCode;
    // 14:05 becomes 1405 and 9:07 becomes 907; the highest value, 2359, fits 16 bits. Seconds are
    // dropped, so changes within one minute share the same Time.
    h.Time = static_cast<qint16>(now.time().hour() * 100 + now.time().minute());
    h.Store = historyStore();
    m.setFieldValue(QStringLiteral("ItemID"), item.ItemID);
    m.setFieldValue(QStringLiteral("ChangeType"), changeType);
    m.setFieldValue(QStringLiteral("AllowDiscount"), item.AllowDiscounts);
    m.setFieldValue(QStringLiteral("NonDecrement"), item.NonDecrement);
    m.setFieldValue(QStringLiteral("Spare2"), item.PriceFactor);
    // The item's unique number, as every other table carries it, and no price code.
    h.InvUID = item.RecordNum;
    m.setFieldValue(QStringLiteral("PriceCode"), QString());
    try {
        M::DBOperation(kTable, opInsert, 0);  // a refused row is reported by the engine
    } catch (const zolRuntimeError& e) {
        // The error is logged and goes no further, so the item change being recorded carries on
        // without its history row.
        M::LogSqlError(QString::number(e.number()), e.description(), e.source(),
                       QStringLiteral("zolDBRK_InvtHistory.AddFromInventory"));
    }
}

// The moment set here stays in force for all later rows until another call replaces it.
void setClockForTests(const QDateTime& now) { clockOverride() = now; }

}  // namespace zolDBRK_InvtHistory
