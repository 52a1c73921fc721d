#pragma once
// Task HPREQRCV: the STRP packages (STRP<store>.ZIP, "[PO Head]" and "[PO Line]" sections
// as the purchase-order upload writes them) into the hub's copy of the store's purchase
// orders (POHeader<n>, POLine<n>: the store is all the digits of the name, 0012 gives 12).
// The purchase-order import with other options: a present head or line is always
// overwritten. A name whose digits are no store number of one to four digits (a stamped
// name) is reported and left alone; no listed package is renamed or put aside before it
// was imported.
#include "storeupload/pellHub_Rcv_PO.h"

namespace pellHub_Rcv_PurchaseRequests {

const pellHub_Rcv_Frame::HubKind& kind();
pellHub_Rcv_PO::POImport& importer();
bool RunTask();

}  // namespace pellHub_Rcv_PurchaseRequests
