/*
 * Checks each directly sent line in the shared gInvtXferRec and marks it, then hands it to the
 * writer the hub's transfers use; a refusal or failed write leaves its text in gFailure, which the
 * kind reads afterwards.
 */
#include "storeimport/pellStore_Rcv_TransferDirect.h"

#include "common/rk_Conv.h"
#include "storeimport/pellStore_Rcv_Transfers.h"
#include "tables/zolDBRK_InvtXfer.h"

using zolDBRK_InvtXfer::gInvtXferRec;
namespace T = pellStore_Rcv_Transfers;

namespace pellStore_Rcv_TransferDirect {

namespace {
QString gFailure;

// A line for `store` is stored pending its receipt; another store's is refused (the reason
// in gFailure).
bool forThisStore(const QString& store) {
    InvtXferRecord& x = gInvtXferRec;
    // Compared as numbers, so "0012" and "12" are the same store.
    if (rk_Conv::Val(rk_Conv::Trim(x.ToStore)) != rk_Conv::Val(rk_Conv::Trim(store))) {
        gFailure = T::LineText(x.XferID, QStringLiteral("] Refused: for Store #")) + rk_Conv::Trim(x.ToStore) +
                   QStringLiteral(", not this store");
        return false;
    }
    // Set before the write compares the line with the held row: a line sent again as "S" can then
    // match its "R" row and be left alone.
    x.Status = QLatin1String(zolDBRK_InvtXfer::kPendingReceive);
    return true;
}
}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k = T::TransferKind(
        "SXFDRCV", "Transfers Direct", "HBXD",
        [](pellStore_Rcv_Frame::StoreImport& i) { return SaveDirectTransfer(i.params().targetStore); }, &gFailure,
        [] { return forThisStore(importer().params().targetStore); },
        [](const zolDBRK_Frame::TableModule&) { return T::LineText(gInvtXferRec.XferID, QStringLiteral("] Saved")); });
    return k;
}

bool SaveDirectTransfer(const QString& store) {
    if (!forThisStore(store)) return false;
    return T::WriteTransferLine(store, gFailure);
}

pellStore_Rcv_Frame::StoreImport& importer() {
    // kind() stores the callback that calls importer() without running it; run during this
    // initialisation, it would re-enter it.
    static pellStore_Rcv_Frame::StoreImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_TransferDirect
