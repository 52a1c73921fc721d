/*
 * Sends the store's time-clock rows through the plain StoreUpload frame: kind() is all that sets
 * this upload apart, and uploader() holds the one instance that RunTask() starts.
 */
#include "storeupload/pellStore_Snd_TimeClock.h"

#include "records/pellDBRK_Interface.h"

namespace pellStore_Snd_TimeClock {

const pellStore_Snd_Frame::UploadKind& kind() {
    static const pellStore_Snd_Frame::UploadKind k{
        .kind = {.taskCode = QStringLiteral("STIMESND"),
                 .what = QStringLiteral("Time Clock Entries"),
                 .site = QStringLiteral("STORE"),
                 .files = {pellHub_Snd_Frame::SendFile::Of("STTC")},
                 .table = pellDBRK_Interface::tblTimeClock,
                 .markColumn = QStringLiteral("Poll"),
                 .pageKey = QStringLiteral("ClockUID"),
                 .workList = false},
        .markInFile = QStringLiteral("N"),
    };
    return k;
}

pellStore_Snd_Frame::StoreUpload& uploader() {
    // Built on the first call and kept, so later runs in the same process use this same object.
    static pellStore_Snd_Frame::StoreUpload u(kind());
    return u;
}

bool RunTask() { return uploader().RunTask(); }

}  // namespace pellStore_Snd_TimeClock
