#pragma once
// Task SVENDRCV: the store takes the hub's vendors (HBVN, packed 383-byte vendor
// records, in HBVN<MMDDhhmm><store>.ZIP) into its VENDOR table. A vendor is matched by
// its code: the same vendor number is updated in place; a store row of the same code
// under another number is replaced by the hub's row, its number included (the delete and
// the insert stand or fall together, so a refused insert keeps the store's row). The
// poll flag of every row written is a blank; a record with a blank code is passed over.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_Vendors {

const pellStore_Rcv_Frame::Kind& kind();
pellStore_Rcv_Frame::StoreImport& importer();
// The task entry (see StoreImport::RunTask).
bool RunTask();

// Writes gVendorsRec as told above; True when it was stored.
bool SaveVendor();

}  // namespace pellStore_Rcv_Vendors
