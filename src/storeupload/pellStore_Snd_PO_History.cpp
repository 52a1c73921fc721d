/*
 * Describes the receipt-history upload as data for a plain StoreUpload, which is built from kind()
 * on first use and then kept for every later run.
 */
#include "storeupload/pellStore_Snd_PO_History.h"

#include "records/pellDBRK_Interface.h"

namespace pellStore_Snd_PO_History {

const pellStore_Snd_Frame::UploadKind& kind() {
    static const pellStore_Snd_Frame::UploadKind k{
        .kind = {.taskCode = QStringLiteral("SPHSTSND"),
                 .title = QStringLiteral("Store Send PO History"),
                 .what = QStringLiteral("PO History"),
                 .site = QStringLiteral("STORE"),
                 .files = {pellHub_Snd_Frame::SendFile::Of("STPB")},
                 .table = pellDBRK_Interface::tblPOHistory,
                 .markColumn = QStringLiteral("Poll"),
                 .pageKey = QStringLiteral("UniqueID"),
                 .workList = false},
        .markWithSendAll = false,
        .resultWhat = QStringLiteral("PO History B"),
    };
    return k;
}

pellStore_Snd_Frame::StoreUpload& uploader() {
    // Built once from kind(), so a change to the description must be made there, before the first
    // call.
    static pellStore_Snd_Frame::StoreUpload u(kind());
    return u;
}

bool RunTask() { return uploader().RunTask(); }

}  // namespace pellStore_Snd_PO_History
