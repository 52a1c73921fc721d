#pragma once
// Task HXFRRCV: the stores' STXF packages ("[TRANSFER]" sections, the STXF layout) into
// the hub's transfer table: a line found by XferID and InvUID is overwritten with the
// file's values, else inserted; a line sent ("S") is stored as received ("R"), any other
// status as blank, and its Poll blank. A line for the hub itself that the hub has already
// received (a transfer the store sent again) is never offered for receipt again for what
// came in: received whole it is left as it is, in part only the rest waits
// (pellStore_Rcv_Transfers::KeepEarlierReceipt, the stores' rule). The seven lines after a
// "[PO Head]" marker (a block of an older file form), whatever they hold, and every other
// line are passed over, so a package without a "[TRANSFER]" section stores nothing and is
// kept as .ERROR.
//
// A line whose FromStore is not the package's store is refused and reported; a failed
// insert or update ("Transfer [<XferID>] Update Failed") is a failed record. Both keep the
// package as .ERROR (the frame's rules) while the rest is stored.
#include "storeupload/pellHub_Rcv_Frame.h"

namespace pellHub_Rcv_Transfers {

const pellHub_Rcv_Frame::HubKind& kind();
pellHub_Rcv_Frame::HubImport& importer();
bool RunTask();

}  // namespace pellHub_Rcv_Transfers
