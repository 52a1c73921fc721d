#pragma once
// Task HUPCRCV: the stores' STUP packages (packed 58-byte bar-code records) into the hub's
// copy of each store's UPC table (UPC<store as four digits>), inserted or updated by the
// bar code, which the table holds once: a code held under another stock number moves to
// the record's. A refused write is reported ("UPC Item [<UPC>] Insert Failed").
#include "storeupload/pellHub_Rcv_Frame.h"

namespace pellHub_Rcv_Upc {

const pellHub_Rcv_Frame::HubKind& kind();
pellHub_Rcv_Frame::HubImport& importer();
bool RunTask();

}  // namespace pellHub_Rcv_Upc
