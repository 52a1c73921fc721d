#pragma once
// Task SUPCRCV: the store takes the hub's bar codes (HBUP, packed 58-byte UPC records, in
// HBUP<MMDDhhmm><store>.ZIP) into UPC<TOSTORE>. A record is matched by its bar code, which
// the table holds once: found (under its item or another), the row takes the hub's record
// (its stock number and poll flag included); not found, it is inserted with a blank poll
// flag. A bar code that begins with "D" or "I" asks for the rest of it to be deleted from
// the item; one the store does not hold under that item is done already.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_UPC {

const pellStore_Rcv_Frame::Kind& kind();
pellStore_Rcv_Frame::StoreImport& importer();
// The task entry (see StoreImport::RunTask).
bool RunTask();

// Writes or deletes gUpcRec as told above; True when done (a delete of a missing code
// included), False when the write or delete was refused.
bool SaveUpc();

}  // namespace pellStore_Rcv_UPC
