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
                 .key = 1},
        .failedItem = QStringLiteral("UPC Item"),
        .failedKey = [] { return gUpcRec.UPC; },
    };
    return k;
}

pellHub_Rcv_Frame::HubImport& importer() {
    static pellHub_Rcv_Frame::HubImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_Upc
