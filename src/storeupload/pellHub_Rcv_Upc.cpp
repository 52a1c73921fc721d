#include "storeupload/pellHub_Rcv_Upc.h"

#include "common/zolFormats.h"
#include "exchange/pellLog.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Upc.h"

namespace pellHub_Rcv_Upc {

namespace {

using zolDBRK_Upc::gUpcRec;

bool showCode(zolDBRK_Frame::TableModule&) {
    pellLog::ShowActivity(gUpcRec.UPC + QLatin1Char(' ') + zolFormats::gfs_FormatSL(gUpcRec.SL), false);
    return true;
}

}  // namespace

const pellHub_Rcv_Frame::HubKind& kind() {
    static const pellHub_Rcv_Frame::HubKind k{
        .kind = {.taskCode = QStringLiteral("HUPCRCV"),
                 .header = QStringLiteral("Importing Store UPC"),
                 .what = QStringLiteral("UPC"),
                 .code = QStringLiteral("STUP"),
                 .table = pellDBRK_Interface::tblUpc,
                 .prepare = showCode,
                 .save = [](pellStore_Rcv_Frame::StoreImport& i) {
                     return static_cast<pellHub_Rcv_Frame::HubImport&>(i).UpsertTelling(1);
                 },
                 .saveFailedText =
                     [](const zolDBRK_Frame::TableModule&) {
                         return QStringLiteral("UPC Item [") + gUpcRec.UPC + QStringLiteral("] ") + importer().Operation() +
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

}  // namespace pellHub_Rcv_Upc
