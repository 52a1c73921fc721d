#include "transferedit/fwrTransferItems.h"

#include "common/rk_Conv.h"
#include "common/zolFormats.h"
#include "lookup/rk_DataGrid.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "transfer/fwrDBRK_Interface.h"
#include "transfer/fwrGlobal.h"
#include "transfer/fwrStoreCombo.h"
#include "transfer/fwrTransferLines.h"
#include "transfer/fwrTransferSave.h"
#include "transfer/fwrTransferList.h"
#include "transfer/zolDBRK_InvtXfer_ops.h"

#include <algorithm>
#include <cmath>

namespace M = ZolDBRK_MSDE;
namespace F = fwrDBRK_Interface;
namespace X = zolDBRK_InvtXfer_ops;
using fwrTransferLines::gTransferLines;
using zolDBRK_Inventory::gInventoryRec;

namespace fwrTransferItems {

bool gbDefaultQtyOne = false;
qint16 giMode = 1;
bool mbHasLines = false;
bool mbChanged = false;
int miLineCount = 0;
qint64 mcGrandTotal = 0;

namespace {

std::function<void()>& displayHook() {
    static std::function<void()> d;
    return d;
}

// A quantity as the table's two decimals give it back ("#####.00" and read again).
float twoDecimals(float q) { return static_cast<float>(rk_Conv::Val(rk_Conv::Format(q, u"#####.00"))); }

// Line i, the array grown to hold it (the lines before kept).
TransferLine& lineAt(int i) {
    while (fwrTransferLines::UBound() < i) {
        TransferLine blank;
        fwrTransferLines::gpXferItem_LineItem_clear(blank);
        gTransferLines.append(blank);
    }
    return gTransferLines[i];
}

// The item of a pick: by stock number, then by its ItemID key; False when neither finds
// one (the record is then cleared).
bool readPickedItem(const QString& code) {
    const QString sl = StoredSL(code);
    if (!sl.isEmpty() && zolDBRK_Inventory::ReadBySL(sl, false) > 0) return true;
    zolDBRK_Inventory::ClearRecord();
    gInventoryRec.ItemID = zolFormats::gfs_ItemIDKey(code, fwrGlobal::gbAlphaItemCodes);
    if (rk_Conv::Trim(code).size() <= 25 && M::DBOperation(F::fwrInventory, opGetEqual, 2) && gInventoryRec.RecordNum != 0)
        return true;
    zolDBRK_Inventory::ClearRecord();
    return false;
}

bool hasLine(int i) { return i >= 1 && i <= fwrTransferLines::UBound() && !gTransferLines[i].SL.isEmpty(); }

}  // namespace

void gp_Open(qint16 mode) {
    giMode = mode;
    gp_Close();
    fwrTransferLines::gp_ResetLines();
    if (mode == 1) fwrGlobal::gsStorePOReq.clear();
}

void gp_Close() {
    mbHasLines = mbChanged = false;
    miLineCount = 0;
    mcGrandTotal = 0;
}

void gp_SetDisplay(std::function<void()> display) { displayHook() = std::move(display); }

void gpXferItem_toGrid_display() {
    mcGrandTotal = GrandTotal();
    if (displayHook()) displayHook()();
}

qint64 GrandTotal() {
    qint64 sum = 0;
    for (int i = 1; i <= fwrTransferLines::UBound(); ++i) sum += gTransferLines[i].ExtCost;
    return sum;
}

qint64 ExtCost(qint64 cost, double qty) { return rk_Conv::CCur(rk_Conv::CurToDouble(cost) * qty); }

QString StoredSL(const QString& code) {
    const QString shown = zolFormats::gfs_NormalizeSLEntry(code);
    return shown.isEmpty() ? QString() : zolFormats::gfs_UnformatSL(shown);
}

bool LoadTransferLines(const QString& xferID, const QString& status) {
    const QString table = M::gTableDefs().at(F::fwrInvtXfer).TableName;
    if (!M::OpenBySQL(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE xferid = ? AND status = ?"),
                      F::fwrInvtXfer, false, {xferID, status}))
        return false;
    const auto& row = zolDBRK_InvtXfer::gInvtXferRec;
    const qint16 thisStore = zolDBRK_Common::gCommonRec.StoreNumber;
    zolRowSet& rows = M::goTableRS(F::fwrInvtXfer);
    int i = 0;
    for (rows.MoveFirst(); !rows.eof(); rows.MoveNext()) {
        F::LoadRecord(F::fwrInvtXfer);
        mbHasLines = true;
        TransferLine& line = lineAt(++i);
        fwrTransferLines::gpXferItem_LineItem_clear(line);
        fwrGlobal::gsXferID = row.XferID;
        fwrGlobal::gsStorePOReq = rk_Conv::Trim(row.PO);
        line.XferID = row.XferID;
        line.FromStore = row.FromStore;
        line.ToStore = row.ToStore;
        line.Issued = row.Issued;
        if (zolDBRK_Inventory::ReadByRecordNum(row.InvUID)) line.SL = gInventoryRec.SL;
        else zolDBRK_Inventory::ClearRecord();
        line.LineCount = static_cast<qint16>(i);
        line.ItemID = rk_Conv::Trim(row.ItemID).isEmpty() ? gInventoryRec.ItemID : row.ItemID;
        // A line whose item is not in this store's inventory keeps its row's item number,
        // so that it is still saved, received or refused as the line it is.
        line.InvUID = gInventoryRec.RecordNum != 0 ? gInventoryRec.RecordNum : row.InvUID;
        line.Description = gInventoryRec.Description;
        line.SubDescription = gInventoryRec.SubDescription;
        line.QtyOnXfer = twoDecimals(row.QtyOnXfer);
        line.QtyReceived = rk_Conv::ValOrZero(row.ToStore) == thisStore ? twoDecimals(row.QtyOnXfer) : 0.0f;
        if (giMode == 2) line.BaseQty = line.QtyOnXfer;
        // Receiving: what earlier receipts of the line added here (a transfer sent again
        // after it was received, all or part) is received before; only the rest is to come.
        if (giMode == 4 && !fwrTransferSave::ReceivedQuantity(line, line.BaseQty)) line.BaseQty = 0;
        line.UnitsPerPack = gInventoryRec.QTYINPACK;
        line.Cost = gInventoryRec.Cost;
        line.ExtCost = ExtCost(line.Cost, row.QtyOnXfer);
        line.Status = row.Status;
        line.StoredStatus = row.Status;
        line.SCode = row.SCode;
        if (rk_Conv::Trim(row.Spare2) == QLatin1String("D")) fwrGlobal::gbStoreToStore = true;
    }
    if (i == 0) return false;
    miLineCount = i;
    gpXferItem_toGrid_display();
    return true;
}

void gpXferItem_wNewItems_populate() {
    zolDBRK_Inventory::ClearRecord();
    auto& picks = rk_DataGrid::gLookupSelections;
    for (size_t p = 1; p < picks.size(); ++p) {
        const LookupSelection pick = picks[p];
        if (pick.Quantity == 0 || pick.ItemCode.isEmpty()) continue;
        const QString sl = StoredSL(pick.ItemCode);
        int match = 0;
        if (mbHasLines && !sl.isEmpty())
            for (int i = 1; i <= fwrTransferLines::UBound() && !match; ++i)
                if (!gTransferLines[i].SL.isEmpty() && StoredSL(zolFormats::gfs_FormatSL(gTransferLines[i].SL)) == sl)
                    match = i;
        if (match) {
            TransferLine& line = gTransferLines[match];
            line.BaseQty = line.QtyOnXfer;
            line.QtyOnXfer += static_cast<float>(pick.Quantity);
            line.ExtCost = ExtCost(line.Cost, line.QtyOnXfer);
            continue;
        }
        // A line with no item behind it could never be saved or shown.
        if (!readPickedItem(pick.ItemCode)) continue;
        TransferLine& line = lineAt(++miLineCount);
        fwrTransferLines::gpXferItem_LineItem_clear(line);
        line.SL = gInventoryRec.SL;
        line.ItemID = gInventoryRec.ItemID;
        line.Description = gInventoryRec.Description;
        line.SubDescription = gInventoryRec.SubDescription;
        line.Cost = gInventoryRec.Cost;
        line.InvUID = gInventoryRec.RecordNum;
        line.UnitsPerPack = gInventoryRec.QTYINPACK;
        line.FromStore = fwrGlobal::gsSourceStore;
        line.ToStore = fwrGlobal::gsDestinationStore;
        line.Issued = X::gfd_Now().toString(QStringLiteral("yyyyMMdd"));
        line.SCode = gsUserID;
        line.LineCount = static_cast<qint16>(miLineCount);
        line.QtyOnXfer = static_cast<float>(pick.Quantity);
        line.ExtCost = ExtCost(line.Cost, line.QtyOnXfer);
        line.Status = QStringLiteral("A");
        mbHasLines = true;
    }
    if (mbHasLines) gpXferItem_toGrid_display();
    picks.assign(1, LookupSelection{});
}

void gp_SetSinglePick(const QString& code, double quantity) {
    rk_DataGrid::gLookupSelections.resize(2);
    LookupSelection& pick = rk_DataGrid::gLookupSelections[1];
    pick = LookupSelection{};
    pick.Index = 1;
    pick.ItemCode = code;
    pick.Quantity = quantity;
}

double PickedQuantity(const QString& typed) {
    return rk_Conv::Val(rk_Conv::Format(std::abs(rk_Conv::ValOrZero(typed)), u"#####.00##"));
}

void gpXferItem_delete(int i) {
    const int last = fwrTransferLines::UBound();
    if (i < 1 || i > last) return;
    fwrTransferLines::gpXferItem_LineItem_clear(gTransferLines[i]);
    for (int k = i; k < last; ++k) gTransferLines[k] = gTransferLines[k + 1];
    if (last > 1) gTransferLines.resize(last);
    else fwrTransferLines::gpXferItem_LineItem_clear(gTransferLines[1]);
}

QString DeleteLine(int i) {
    if (!hasLine(i)) return {};
    const TransferLine line = gTransferLines[i];
    if (line.QtyReceived > 0) return kInTransit;
    // The stored row is read again inside the transaction that marks it, held so that
    // another station's save of the same line waits: a line another station (or zolPell)
    // moved on since this window read it stays as it is now, and stays in the window.
    bool movedOn = false, inTransit = false;
    const bool written = X::RunInTransaction([&] {
        if (!X::HoldLine(line.XferID, line.InvUID)) return false;
        zolDBRK_InvtXfer::module().ClearRecord();
        auto& rec = zolDBRK_InvtXfer::gInvtXferRec;
        // A line added in this window still holds the cleared "0": it has no row to mark.
        rec.XferID = line.XferID;
        rec.InvUID = line.InvUID;
        if (!M::DBOperation(F::fwrInvtXfer, opGetEqual, 4)) return true;
        if (fwrTransferSave::MovedOnSince(line, rec.Status)) {
            movedOn = true;
            return false;
        }
        // Stock that has left this store under the line is on the road: a line marked
        // removed is never carried, so that stock would be lost.
        if (fwrTransferSave::IssuedQuantity(line) != 0) {
            inTransit = true;
            return false;
        }
        rec.Status = QStringLiteral("V");
        rec.LineCount = -1;
        // A failed update is not reported: the line leaves the window all the same.
        M::DBOperation(F::fwrInvtXfer, opUpdate, 4);
        return true;
    });
    if (movedOn)
        return fwrTransferSave::ChangedElsewhereText(rk_Conv::Trim(fwrGlobal::gsXferID), {rk_Conv::Trim(line.ItemID)});
    if (inTransit) return kInTransit;
    // The row could not be read or held: the line stays, in the window as in the table.
    if (!written) return fwrTransferSave::kCouldNotSave;
    mbChanged = true;
    mcGrandTotal -= line.ExtCost;
    miLineCount = std::max(0, miLineCount - 1);
    gpXferItem_delete(i);
    return {};
}

QString EditRefusal(int i) {
    if (!hasLine(i)) return {};
    const QString st = gTransferLines[i].Status.trimmed();
    return st == QLatin1String("R") || st == QLatin1String("C") ? kInTransit : QString();
}

void TakeEditedLine(int i) {
    if (i < 1 || i > fwrTransferLines::UBound()) return;
    TransferLine& line = gTransferLines[i];
    line = fwrTransferLines::gTransferLineEdit;
    line.ExtCost = ExtCost(line.Cost, line.QtyOnXfer);
    mcGrandTotal = GrandTotal();
}

QString ColumnText(const TransferLine& line, int column) {
    switch (column) {
    case 2: return zolFormats::gfs_FormatSL(line.SL);
    case 3: return line.ItemID;
    case 4: return line.Description;
    case 5: return line.SubDescription;
    case 10: return X::gfs_StatusText(line.Status);
    default: return {};
    }
}

void SortLines(int column) {
    const int n = std::min(miLineCount, fwrTransferLines::UBound());
    if (n < 1 || !hasLine(1)) return;
    QVector<TransferLine> lines(gTransferLines.begin() + 1, gTransferLines.begin() + 1 + n);
    std::stable_sort(lines.begin(), lines.end(), [column](const TransferLine& a, const TransferLine& b) {
        return ColumnText(a, column).compare(ColumnText(b, column), Qt::CaseInsensitive) < 0;
    });
    for (int r = 1; r <= n; ++r) gTransferLines[r] = lines[r - 1];
}

QString TakeTypedIssueTo(const QString& text) {
    if (giMode == 4 || rk_Conv::Trim(text) == rk_Conv::Trim(fwrGlobal::gsDestinationStore)) return {};
    return TakeIssueTo(text);
}

QString TakeIssueTo(const QString& text) {
    const QString t = rk_Conv::Trim(text);
    if (!rk_Conv::IsNumeric(t) || rk_Conv::CDbl(t) < 0) return kValidNumber;
    const double wanted = rk_Conv::CDbl(t);
    StoreComboMemoryList offered;
    rk_Stores_Path::gp_FillStoreCombo(offered, {}, false);
    const auto it = std::find_if(offered.items.begin(), offered.items.end(),
                                 [wanted](const StoreComboMemoryList::Item& s) { return s.itemData == wanted; });
    if (it == offered.items.end()) return kValidNumber;
    if (it->itemData == rk_Conv::ValOrZero(fwrGlobal::gsSourceStore)) return kSameStore;
    fwrGlobal::gsDestinationStore = QString::number(it->itemData);
    fwrGlobal::gbStoreToStore = fwrTransferList::IsStoreToStore(fwrGlobal::gsSourceStore, fwrGlobal::gsDestinationStore,
                                                                fwrGlobal::gsHubStoreNumber);
    return {};
}

}  // namespace fwrTransferItems
