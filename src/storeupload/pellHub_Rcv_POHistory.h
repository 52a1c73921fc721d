#pragma once
// Task HPHSTRCV: the stores' STPB packages (packed 110-byte receipt-history records) into
// the hub's copy of each store's PO-history table (POHistory<store as four digits>),
// inserted or updated by UniqueID; a row that cannot be saved is reported.
#include "storeupload/pellHub_Rcv_Frame.h"

namespace pellHub_Rcv_POHistory {

const pellHub_Rcv_Frame::HubKind& kind();
pellHub_Rcv_Frame::HubImport& importer();
bool RunTask();

}  // namespace pellHub_Rcv_POHistory
