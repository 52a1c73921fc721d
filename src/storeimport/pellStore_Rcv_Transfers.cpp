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

namespace {
// Store numbers as the table keeps them ("12" and "0012" as "  12"), so the line is found
// by its stores whether it was added or written over.
void alignStores() {
    gInvtXferRec.FromStore = zolDBRK_InvtXfer::AlignedStore(gInvtXferRec.FromStore);
    gInvtXferRec.ToStore = zolDBRK_InvtXfer::AlignedStore(gInvtXferRec.ToStore);
}
}  // namespace

bool WriteTransferLine(QString& failure) {
    alignStores();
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
                                       const QString* failure, std::function<bool()> prepare,
                                       std::function<QString(const zolDBRK_Frame::TableModule&)> saved) {
    using Found = pellStore_Rcv_Frame::Kind::Paged::Found;
    const zolDBRK_Frame::TableModule& m = zolDBRK_InvtXfer::module();
    return {
        .taskCode = QLatin1String(taskCode),
        .header = QStringLiteral("Importing ") + QLatin1String(what),
        .what = QLatin1String(what),
        .code = QLatin1String(code),
        .table = kXfer,
        .key = kByLine,
        .saveFailedText = [failure](const zolDBRK_Frame::TableModule&) { return *failure; },
        .saved = std::move(saved),
        // A new line is inserted as WriteTransferLine inserts it; a known one of the same
        // quantities is left as it is; any other (a refused one, a line written over, whose
        // longer PO the update keeps) goes by the save.
        .paged = pellStore_Rcv_Frame::Kind::Paged{
            .key = kByLine,
            .asNew =
                [prepare](zolDBRK_Frame::TableModule&) {
                    if (!prepare()) return false;
                    alignStores();
                    return true;
                },
            .compared = {m.fieldIndex(QStringLiteral("QtyReceived")), m.fieldIndex(QStringLiteral("QtyOnXfer"))},
            .asFound =
                [prepare](const zolDBRK_Frame::TableModule&, const QVariantList& row) {
                    if (!prepare()) return Found::Save;
                    return row.at(0).toFloat() == gInvtXferRec.QtyReceived && row.at(1).toFloat() == gInvtXferRec.QtyOnXfer
                               ? Found::Keep
                               : Found::Save;
                },
        },
        .sections = {{.layout = pellExchangeKinds::Get(code).sections.front(), .save = std::move(save)}},
    };
}

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k =
        TransferKind("SXFRRCV", "Transfers", "HBXF", [](pellStore_Rcv_Frame::StoreImport&) { return SaveTransfer(); },
                     &gFailure, [] { return PrepareTransfer(), true; }, {});
    return k;
}

void PrepareTransfer() {
    InvtXferRecord& x = gInvtXferRec;
    // What the hub sent is for this store to receive.
    if (rk_Conv::Trim(x.Status) == QLatin1String(zolDBRK_InvtXfer::kSent))
        x.Status = QLatin1String(zolDBRK_InvtXfer::kPendingReceive);
    // The item's one-letter mark.
    x.Spare2 = pellRecordCodec::FixedText(x.Spare2.left(1), 23);
}

bool SaveTransfer() {
    PrepareTransfer();
    return WriteTransferLine(gFailure);
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static pellStore_Rcv_Frame::StoreImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_Transfers

