/*
 * Describes one table's upload to the shared store upload class and runs it; the class does the
 * work, guided by the settings in kind().
 */
#include "storeupload/pellStore_Snd_Upc.h"

#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Upc.h"

namespace pellStore_Snd_Upc {

const pellStore_Snd_Frame::UploadKind& kind() {
    static const pellStore_Snd_Frame::UploadKind k{
        .kind = {.taskCode = QStringLiteral("SUPCSND"),
                 .title = QStringLiteral("Store Send UPC"),
                 .what = QStringLiteral("UPC"),
                 .site = QStringLiteral("STORE"),
                 .files = {pellHub_Snd_Frame::SendFile::Of("STUP")},
                 .table = pellDBRK_Interface::tblUpc,
                 .markColumn = QStringLiteral("POLL"),
                 .pageKey = QStringLiteral("UPC"),
                 .workList = false},
        .markInFile = QStringLiteral("N"),
        .sendAllLine =
            [](const zolDBRK_Frame::TableModule&) {
                // The text comes from gUpcRec, not from the argument, so the row to show must
                // already be loaded in that global record.
                return QStringLiteral("Checking: ") + zolDBRK_Upc::gUpcRec.SL + QLatin1Char(' ') + zolDBRK_Upc::gUpcRec.UPC;
            },
    };
    return k;
}

pellStore_Snd_Frame::StoreUpload& uploader() {
    // Built at the first call and kept, so every run uses the same object.
    static pellStore_Snd_Frame::StoreUpload u(kind());
    return u;
}

bool RunTask() { return uploader().RunTask(); }

}  // namespace pellStore_Snd_Upc
