/*
 * Works on the one line held in fwrTransferLines::gTransferLineEdit, which these functions share.
 * CheckOut and CheckIn judge a typed quantity and Accept then writes it to the line. Accept does
 * not ask what the check found, so a quantity that only drew Warn still goes through.
 */
#include "transferedit/fwrQtyAdjust.h"

#include "common/rk_Conv.h"
#include "tables/zolDBRK_Inventory.h"
#include "transfer/fwrTransferLines.h"

namespace fwrQtyAdjust {

namespace {

TransferLine& line() { return fwrTransferLines::gTransferLineEdit; }

}  // namespace

double ReadItem() {
    if (zolDBRK_Inventory::ReadBySL(line().SL, false) <= 0) return 0;
    line().InvUID = zolDBRK_Inventory::gInventoryRec.RecordNum;
    return zolDBRK_Inventory::gInventoryRec.QtyOnHand;
}

QStringList StatusEntries(const QString& status) {
    const QString st = status.trimmed();
    if (st == QLatin1String("C")) return {QStringLiteral("C-Completed")};
    if (st == QLatin1String("V")) return {QStringLiteral("V-Cancel")};
    if (st == QLatin1String("S")) return {QStringLiteral("S-Sent")};
    return {QStringLiteral("A-Active"), QStringLiteral("S-Sent")};
}

int StatusIndex(const QStringList& entries, const QString& status) {
    const QString st = status.trimmed();
    // Every entry starts with the empty string, so without this a blank status would select entry
    // 0.
    if (st.isEmpty()) return -1;
    for (int k = 0; k < entries.size(); ++k)
        if (entries[k].startsWith(st)) return k;
    return -1;
}

Check CheckOut(const QString& typed, double onHand) {
    if (!rk_Conv::IsNumeric(typed)) return Check::NotNumber;
    const double q = rk_Conv::CDbl(typed);
    // Tested before the received quantity: 3 typed with 2 on hand and 5 received gives Warn here,
    // and it is Accept that refuses it.
    if (q > onHand) return Check::Warn;
    if (q < line().QtyReceived) return Check::Refuse;
    return Check::Ok;
}

double StillToCome() { return static_cast<double>(line().QtyOnXfer) - line().BaseQty; }

Check CheckIn(const QString& typed) {
    if (!rk_Conv::IsNumeric(typed)) return Check::NotNumber;
    const double t = rk_Conv::CDbl(typed), o = StillToCome();
    // With 10 on the transfer and 4 received before, 6 are to come: 6 typed gives C, 5 gives P and
    // 7 gives E.
    line().Status = t == o ? QStringLiteral("C") : t < o ? QStringLiteral("P") : QStringLiteral("E");
    return t > o ? Check::Warn : Check::Ok;
}

bool Accept(int mode, const QString& typed) {
    const double q = rk_Conv::ValOrZero(typed);
    if (mode == 0) {
        if (q < line().QtyReceived) return false;
        line().QtyOnXfer = static_cast<float>(q);
        return true;
    }
    // QtyReceived is a running total: 5 typed over a BaseQty of 4 is stored as 9.
    line().QtyReceived = static_cast<float>(q + line().BaseQty);
    line().RcvChanged = true;
    return true;
}

}  // namespace fwrQtyAdjust
