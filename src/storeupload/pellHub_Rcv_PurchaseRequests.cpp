/*
 * Runs the purchase-order import under a second task, by changing a copy of its kind and passing
 * other options.
 */
#include "storeupload/pellHub_Rcv_PurchaseRequests.h"

#include "exchange/pellExchangeKinds.h"

namespace pellHub_Rcv_PurchaseRequests {

const pellHub_Rcv_Frame::HubKind& kind() {
    static const pellHub_Rcv_Frame::HubKind k = [] {
        // A copy, so the order import's kind stays unchanged; its table and payload reader carry
        // over. That reader casts the importer to POImport, so importer() must construct one.
        pellHub_Rcv_Frame::HubKind requests = pellHub_Rcv_PO::kind();
        requests.kind.taskCode = QStringLiteral("HPREQRCV");
        requests.kind.header = QStringLiteral("Importing Purchase Requests");
        requests.kind.code = QLatin1String(pellExchangeKinds::kStoreRequests);
        requests.kind.names = pellStore_Rcv_Frame::PackageNames::Exact;
        requests.storeInName = pellHub_Rcv_Frame::StoreInName::Digits;
        requests.runResult.clear();  // each store's line alone
        return requests;
    }();
    return k;
}

pellHub_Rcv_PO::POImport& importer() {
    static pellHub_Rcv_PO::POImport i(kind(), {.protectClosed = false, .lineUpdateItem = QStringLiteral("PO")});
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_PurchaseRequests
