#include "storeupload/pellHub_Rcv_POHistory.h"

#include "common/rk_Conv.h"
#include "exchange/pellLog.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_POHistory.h"

namespace pellHub_Rcv_POHistory {

namespace {

using zolDBRK_POHistory::gPOHistoryRec;

bool showReceipt(zolDBRK_Frame::TableModule&) {
    pellLog::ShowActivity(gPOHistoryRec.PONumber + QLatin1Char('\t') + QString::number(gPOHistoryRec.InvUID), false);
    return true;
}

}  // namespace

const pellHub_Rcv_Frame::HubKind& kind() {
    static const pellHub_Rcv_Frame::HubKind k{
        .kind = {.taskCode = QStringLiteral("HPHSTRCV"),
                 .header = QStringLiteral("Importing PO History B"),
                 .what = QStringLiteral("PO History B"),
                 .code = QStringLiteral("STPB"),
                 .table = pellDBRK_Interface::tblPOHistory,
                 .prepare = showReceipt,
                 .save = [](pellStore_Rcv_Frame::StoreImport& i) {
                     return static_cast<pellHub_Rcv_Frame::HubImport&>(i).UpsertTelling(4);
                 },
                 .saveFailedText =
                     [](const zolDBRK_Frame::TableModule&) {
                         return QStringLiteral("PO History [") + rk_Conv::RTrim(gPOHistoryRec.PONumber) + QLatin1Char('/') +
                                QString::number(gPOHistoryRec.UniqueID) + QStringLiteral("] ") + importer().Operation() +
                                QStringLiteral(" Failed");
                     }},
    };
    return k;
}

pellHub_Rcv_Frame::HubImport& importer() {
    static pellHub_Rcv_Frame::HubImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_POHistory
