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
                 .key = 4},
        .failedItem = QStringLiteral("PO History"),
        .failedKey = [] { return rk_Conv::RTrim(gPOHistoryRec.PONumber) + QLatin1Char('/') + QString::number(gPOHistoryRec.UniqueID); },
    };
    return k;
}

pellHub_Rcv_Frame::HubImport& importer() {
    static pellHub_Rcv_Frame::HubImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_POHistory
