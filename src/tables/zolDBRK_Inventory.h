#pragma once
// Table 5, the item table of one store ("invt" + store number): codes, descriptions,
// vendor, prices, costs, quantities, department, flags, locations and the send flag
// Poll. Its packed record (328 bytes) is the item record of the exchange files HBIV and
// STIV. Table 5 names one store's table at a time: InitTable points it at a store.
#include "records/zolDBRK_Frame.h"

// One item row, in column order (which is also the packed order).
struct InventoryRecord {
    QString SL;              // text 8: the item code
    QString ItemID;          // text 25: the longer item identifier
    QString Description;     // text 30
    QString SubDescription;  // text 20
    QString ReorderFlag, Serialized, HasSold;  // text 1 each
    QString VendorCode;      // text 15: the main vendor
    qint64 Price{}, Cost{};  // currency
    float QtyOnHand{};       // DECIMAL(18,4) in the table, a single in the record
    qint16 MinQ{};
    qint32 MaxQ{};
    qint16 QTYINPACK{};      // 0 loads as 1
    QString TaxCode;         // text 1
    QString DeptCode;        // text 11
    QString NotUsed;         // text 1: carries nothing (the old price factor's column)
    qint16 OnOrder{};
    qint64 AvgCost{};
    QString Notes, Kit, Poll, Scalable, FoodStamp;  // text 1 each; Poll "Y": to be sent
    QString LinkBreakPack, LinkItem, LinkStock;     // text 8 each
    QString FlgMatrix, FlgMatrixItem, AllowDiscounts;  // text 1 each
    QString FLAGS;           // text 20
    qint16 RegionID{};
    qint64 PriceIncTax{};    // two decimals in the table
    QString LastSold;        // text 8
    QString Status;          // text 1
    QString VolumetrcUnit;   // text 6
    QString UOM;             // text 5
    QString StoreRef;        // text 30
    QString LocFront, LocBack;  // text 8 each
    qint32 RecordNum{};      // the item's unique number (InvUID elsewhere)
    QString NonDecrement, FlgPromoPrice, FlgQtyPrice, FlgWebEnable, FlgPriceLevel, FlgBPL, NeverOrder;  // text 1
    QString SaleCommission;  // text 5
    QString Class;           // text 2
    QString PriceFactor;     // text 6
    qint64 Price2{};
    qint16 UnitsPerUOM{};
    qint32 BPL1{}, BPL2{};
    qint16 PenLiqorUnit{};   // Null loads as 0
    qint32 BPL3{};           // Null loads as 0
};

namespace zolDBRK_Inventory {

inline constexpr int kPackedSize = 328;
inline constexpr int kColumnCount = 57;

extern ::InventoryRecord gInventoryRec;

zolDBRK_Frame::TableModule& module();

// Points slot t at invt<store> (store: 1-4 digits; anything else names no table and
// nothing runs). A missing table is created with its 13 indexes; an empty one is left as
// it is; one with rows is brought to the present layout (QtyOnHand DECIMAL(18,4), the
// PenLiqorUnit and BPL3 columns, Flg2 renamed NeverOrder, the price factor moved to
// column 50, ItemID widened from 15 to 25). Every start also makes sure of the indexes on
// the left-trimmed ItemID that keyed reads on ItemID use. A failing create raises.
void InitTable(int t, const QString& dataPath, const QString& store);
// The texts made safe for a quoted literal, in place: Description and SubDescription
// double their quotes while they have a leading or trailing blank (cut to the width),
// else (and every other text) a lone quote becomes a blank; a text holding a NUL becomes
// blanks.
void EscapeRecord();
// A new item: blanks and zeros, QTYINPACK 1, AllowDiscounts "Y", StoreRef "0".
void ClearRecord();

// The expression index names the module adds beside the table's own 13 indexes.
QStringList TrimmedItemIndexes();

// ---- zolFwr's reads of this store's items (slot 5 of its registry) ----
inline constexpr int kFwrItemSlot = 5;
// The item with this stored 8-character SL (bound, compared as the table compares) into
// gInventoryRec; its RecordNum. Not there: 0, or with `wantCode` the number of a special
// stock number ("~NONSTK" 1 ... "~ROALTX" 10, "~DPOUT" -1, "0" 0, any other 999999).
// A failing statement is logged and counts as not there.
qint32 ReadBySL(const QString& sl, bool wantCode, int t = kFwrItemSlot);
// The item with this RecordNum into gInventoryRec; False when there is none.
bool ReadByRecordNum(qint32 recordNum, int t = kFwrItemSlot);
// The 8-character SL of the item with this RecordNum (loaded into gInventoryRec); ""
// when there is none.
QString SLByRecordNum(qint32 recordNum, int t = kFwrItemSlot);

// ---- zolFwr's lookup search ----
// Blanks every column of t's current row (not saved): numbers 0, texts empty or a blank.
void BlankRow(int t);

}  // namespace zolDBRK_Inventory
