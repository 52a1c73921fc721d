/*
 * Describes the import of receipt history to the shared HubImport frame, setting no payload
 * reader, vet or upsert of its own. Both text callbacks read the global gPOHistoryRec, so they
 * describe whichever record it holds when called.
 */
#include "storeupload/pellHub_Rcv_POHistory.h"

#include "common/rk_Conv.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_POHistory.h"

namespace pellHub_Rcv_POHistory {

namespace {

using zolDBRK_POHistory::gPOHistoryRec;

QString receiptLine() { return gPOHistoryRec.PONumber + QLatin1Char('\t') + QString::number(gPOHistoryRec.InvUID); }

}  // namespace

const pellHub_Rcv_Frame::HubKind& kind() {
    // failedKey drops the number's trailing blanks, which receiptLine keeps: "1234  " with
    // UniqueID 56 gives "1234/56".
    static const pellHub_Rcv_Frame::HubKind k{
        .kind = {.taskCode = QStringLiteral("HPHSTRCV"),
                 .header = QStringLiteral("Importing PO History B"),
                 .what = QStringLiteral("PO History B"),
                 .code = QStringLiteral("STPB"),
                 .table = pellDBRK_Interface::tblPOHistory,
                 .key = 4},
        .failedItem = QStringLiteral("PO History"),
        .failedKey = [] { return rk_Conv::RTrim(gPOHistoryRec.PONumber) + QLatin1Char('/') + QString::number(gPOHistoryRec.UniqueID); },
        .recordLine = receiptLine,
        .paged = true,
        .keepRecord = pellHub_Rcv_Frame::KeepByCopy(gPOHistoryRec),
    };
    return k;
}

pellHub_Rcv_Frame::HubImport& importer() {
    static pellHub_Rcv_Frame::HubImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_POHistory
