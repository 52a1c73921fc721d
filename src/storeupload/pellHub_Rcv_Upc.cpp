#include "storeupload/pellHub_Rcv_Upc.h"

#include "common/zolFormats.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Upc.h"

namespace pellHub_Rcv_Upc {

namespace {

using zolDBRK_Upc::gUpcRec;

QString codeLine() { return gUpcRec.UPC + QLatin1Char(' ') + zolFormats::gfs_FormatSL(gUpcRec.SL); }

}  // namespace

const pellHub_Rcv_Frame::HubKind& kind() {
    static const pellHub_Rcv_Frame::HubKind k{
        .kind = {.taskCode = QStringLiteral("HUPCRCV"),
                 .header = QStringLiteral("Importing Store UPC"),
                 .what = QStringLiteral("UPC"),
                 .code = QStringLiteral("STUP"),
                 .table = pellDBRK_Interface::tblUpc,
                 // By the code alone: the table holds a code once, so a code the store
                 // now holds under another stock number (its item renumbered, or the code
                 // given to another item) moves there rather than being refused for ever.
                 .key = 2,
                 .readPayload =
                     [](pellStore_Rcv_Frame::StoreImport& i, QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) {
                         // The empty report the store's UPC package leaves beside it; nothing
                         // is written into it here and nothing deletes it.
                         pellHub_Rcv_Frame::WriteEmptyReport(i.BaseName() + QStringLiteral(".ERR"));
                         i.ReadPackedPayload(payload, tally);
                     }},
        .failedItem = QStringLiteral("UPC Item"),
        .failedKey = [] { return gUpcRec.UPC; },
        .recordLine = codeLine,
        .paged = true,
        .keepRecord = pellHub_Rcv_Frame::KeepByCopy(gUpcRec),
    };
    return k;
}

pellHub_Rcv_Frame::HubImport& importer() {
    static pellHub_Rcv_Frame::HubImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_Upc
