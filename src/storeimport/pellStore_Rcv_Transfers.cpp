#include "storeimport/pellStore_Rcv_Transfers.h"

#include "common/rk_Conv.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "tables/zolDBRK_InvtXfer.h"

namespace M = ZolDBRK_MSDE;
using zolDBRK_InvtXfer::gInvtXferRec;

namespace pellStore_Rcv_Transfers {

namespace {
constexpr int kXfer = pellDBRK_Interface::tblInvtXfer;
constexpr int kByLine = 4;  // XferID and InvUID
QString gFailure;
}  // namespace

QString LineText(const QString& xferId, const QString& tail) {
    return QStringLiteral("Transfer InvtXfer[") + rk_Conv::RTrim(xferId) + tail;
}

bool WriteTransferLine(QString& failure) {
    // Store numbers as the table keeps them ("12" and "0012" as "  12"), so the line is
    // found by its stores whether it was added or written over.
    gInvtXferRec.FromStore = zolDBRK_InvtXfer::AlignedStore(gInvtXferRec.FromStore);
    gInvtXferRec.ToStore = zolDBRK_InvtXfer::AlignedStore(gInvtXferRec.ToStore);
    const InvtXferRecord fromFile = gInvtXferRec;
    failure = LineText(fromFile.XferID, QStringLiteral("] Save Failed"));
    const bool found = M::DBOperation(kXfer, opGetEqual, kByLine);
    const bool same = found && gInvtXferRec.QtyOnXfer == fromFile.QtyOnXfer &&
                      gInvtXferRec.QtyReceived == fromFile.QtyReceived;
    gInvtXferRec = fromFile;
    return same || M::DBOperation(kXfer, found ? opUpdate : opInsert, kByLine);
}

pellStore_Rcv_Frame::Kind TransferKind(const char* taskCode, const char* what, const char* code,
                                       std::function<bool(pellStore_Rcv_Frame::StoreImport&)> save,
                                       const QString* failure) {
    return {
        .taskCode = QLatin1String(taskCode),
        .header = QStringLiteral("Importing ") + QLatin1String(what),
        .what = QLatin1String(what),
        .code = QLatin1String(code),
        .table = kXfer,
        .saveFailedText = [failure](const zolDBRK_Frame::TableModule&) { return *failure; },
        .sections = {{.layout = pellExchangeKinds::Get(code).sections.front(), .save = std::move(save)}},
    };
}

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k =
        TransferKind("SXFRRCV", "Transfers", "HBXF", [](pellStore_Rcv_Frame::StoreImport&) { return SaveTransfer(); },
                     &gFailure);
    return k;
}

bool SaveTransfer() {
    InvtXferRecord& x = gInvtXferRec;
    // What the hub sent is for this store to receive.
    if (rk_Conv::Trim(x.Status) == QLatin1String(zolDBRK_InvtXfer::kSent))
        x.Status = QLatin1String(zolDBRK_InvtXfer::kPendingReceive);
    // The item's one-letter mark.
    x.Spare2 = pellRecordCodec::FixedText(x.Spare2.left(1), 23);
    return WriteTransferLine(gFailure);
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static pellStore_Rcv_Frame::StoreImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_Transfers

