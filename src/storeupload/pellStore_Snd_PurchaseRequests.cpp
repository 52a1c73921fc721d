/*
 * Reuses the purchase-order upload for purchase requests, changing only its texts, its result
 * display and its two options.
 */
#include "storeupload/pellStore_Snd_PurchaseRequests.h"

namespace pellStore_Snd_PurchaseRequests {

const pellStore_Snd_Frame::UploadKind& kind() {
    static const pellStore_Snd_Frame::UploadKind k = [] {
        pellStore_Snd_Frame::UploadKind requests = pellStore_Snd_PO::kind();
        requests.kind.taskCode = QStringLiteral("SPREQSND");
        requests.kind.title.clear();
        // Purchase orders turn this off because each store shows its own result; with perStore
        // false, none does.
        requests.kind.showResult = true;
        requests.resultWhat = QStringLiteral("Purchase Requests");
        return requests;
    }();
    return k;
}

pellStore_Snd_PO::POUpload& uploader() {
    static pellStore_Snd_PO::POUpload u(kind(), {.pollWalk = false, .perStore = false});
    return u;
}

bool RunTask() { return uploader().RunTask(); }

}  // namespace pellStore_Snd_PurchaseRequests
