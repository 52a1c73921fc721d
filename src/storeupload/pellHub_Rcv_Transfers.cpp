#include "storeupload/pellHub_Rcv_Transfers.h"

#include "common/zolError.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "storeimport/pellStore_Rcv_Transfers.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_InvtXfer.h"

namespace M = ZolDBRK_MSDE;
namespace X = zolDBRK_InvtXfer;

namespace pellHub_Rcv_Transfers {

namespace {

using X::gInvtXferRec;

// The key the hub finds a line by: XferID and InvUID.
constexpr int kLineKey = 4;
constexpr int kXfer = pellDBRK_Interface::tblInvtXfer;

bool refused = false;  // the line being saved was refused for its store

// A line sent ("S") is stored as received, any other status as blank.
QString storedStatus() {
    return gInvtXferRec.Status.trimmed() == QLatin1String(X::kSent) ? QLatin1String(X::kPendingReceive) : QString();
}

// The line as the activity list shows it, with the status the hub stores.
QString lineText() { return gInvtXferRec.XferID + QLatin1Char(' ') + gInvtXferRec.ItemID + QLatin1Char(' ') + storedStatus(); }

void rewriteLine(pellHub_Rcv_Frame::HubImport&) {
    static const int status = X::module().fieldIndex(QStringLiteral("Status"));
    static const int poll = X::module().fieldIndex(QStringLiteral("Poll"));
    static const int from = X::module().fieldIndex(QStringLiteral("FromStore"));
    static const int to = X::module().fieldIndex(QStringLiteral("ToStore"));
    X::module().set(status, storedStatus());
    X::module().set(poll, QString());
    // Store numbers as the table keeps them ("12" and "0012" as "  12"), inserted or
    // written over, so the same line sent again is the same row.
    X::module().set(from, X::AlignedStore(gInvtXferRec.FromStore));
    X::module().set(to, X::AlignedStore(gInvtXferRec.ToStore));
}

// A store sends only the lines it sent off.
void vetLine(pellHub_Rcv_Frame::HubImport& hub) {
    refused = X::AlignedStore(gInvtXferRec.FromStore) != X::AlignedStore(hub.store());
    if (refused)
        throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed,
                              QStringLiteral("The line is from store ") + gInvtXferRec.FromStore.trimmed() +
                                  QStringLiteral(", not from store ") + hub.store() + QStringLiteral(" - refused"));
}

// A line is written over with the file's values, except a line for the hub itself that
// the hub has received (all or part) and the store sent again: it is never offered for
// receipt again for what came in (the stores' imports keep the same rule).
bool upsertLine(pellHub_Rcv_Frame::HubImport& hub) {
    const auto held = [] {
        return pellHub_Rcv_Frame::KeptAside(gInvtXferRec, [] { return M::DBOperation(kXfer, opGetEqual, kLineKey); });
    };
    bool leave = false;
    if (!pellStore_Rcv_Transfers::KeepEarlierReceipt(QString::number(zolDBRK_Common::gCommonRec.StoreNumber), held,
                                                     leave))
        return false;
    return leave || hub.UpsertTelling(kLineKey);
}

// Record by record (and a page's records again after it failed): the line shown just
// before it is vetted and saved.
bool saveLine(pellStore_Rcv_Frame::StoreImport& i) {
    auto& hub = static_cast<pellHub_Rcv_Frame::HubImport&>(i);
    const QString line = lineText();
    rewriteLine(hub);
    pellLog::ShowActivity(line, false);
    vetLine(hub);
    return upsertLine(hub);
}

// The block of an older file form: a "[PO Head]" marker and seven lines, read and passed
// over whatever they hold.
const pellRecordCodec::SectionLayout& legacyPOHead() {
    static const pellRecordCodec::SectionLayout layout{QLatin1String(pellExchangeKinds::kPOHeadSection),
                                                       std::vector<pellRecordCodec::LineSpec>(7, {QStringLiteral("Spare3")}),
                                                       /*linesMayBeMarkers=*/true};
    return layout;
}

}  // namespace

const pellHub_Rcv_Frame::HubKind& kind() {
    static const pellHub_Rcv_Frame::HubKind k{
        .kind = {.taskCode = QStringLiteral("HXFRRCV"),
                 .header = QStringLiteral("Importing Completed Transfers"),
                 .what = QStringLiteral("Completed Transfers"),
                 .code = QLatin1String(pellExchangeKinds::kStoreTransfers),
                 .table = kXfer,
                 .key = kLineKey,
                 .saveFailedText =
                     [](const zolDBRK_Frame::TableModule&) {
                         return QStringLiteral("Transfer [") + gInvtXferRec.XferID + QStringLiteral("] ") +
                                (refused ? QStringLiteral("Refused") : importer().Operation() + QStringLiteral(" Failed"));
                     },
                 .sections = {{.layout = pellExchangeKinds::StoreTransferSection(), .save = saveLine},
                              {.layout = legacyPOHead(), .skip = [](const zolDBRK_Frame::TableModule&) { return true; }}}},
        .noneFound = QStringLiteral("Completed Transfers"),
        .recordLine = lineText,
        .paged = true,
        .vet = vetLine,
        .rewrite = rewriteLine,
        .upsert = upsertLine,
        .keepRecord = pellHub_Rcv_Frame::KeepByCopy(gInvtXferRec),
    };
    return k;
}

pellHub_Rcv_Frame::HubImport& importer() {
    static pellHub_Rcv_Frame::HubImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_Transfers
