/*
 * Sets up the item upload purely as data: kind() describes the table, the mark column and the
 * file, and a plain StoreUpload built from it does all the work, with no step overridden.
 */
#include "storeupload/pellStore_Snd_Inventory.h"

#include "records/pellDBRK_Interface.h"

namespace pellStore_Snd_Inventory {

const pellStore_Snd_Frame::UploadKind& kind() {
    static const pellStore_Snd_Frame::UploadKind k{
        .kind = {.taskCode = QStringLiteral("SINVTSND"),
                 .title = QStringLiteral("Store Send Inventory"),
                 .what = QStringLiteral("Inventory"),
                 .site = QStringLiteral("STORE"),
                 .files = {pellHub_Snd_Frame::SendFile::Of("STIV")},
                 .table = pellDBRK_Interface::tblInventory,
                 .markColumn = QStringLiteral("Poll"),
                 .pageKey = QStringLiteral("RecordNum"),
                 .workList = false},
    };
    return k;
}

pellStore_Snd_Frame::StoreUpload& uploader() {
    // Built on the first call and kept, so later runs in the process reuse this object.
    static pellStore_Snd_Frame::StoreUpload u(kind());
    return u;
}

bool RunTask() { return uploader().RunTask(); }

}  // namespace pellStore_Snd_Inventory
