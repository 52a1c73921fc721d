#pragma once
// Task SDEPTRCV: the store takes the hub's departments (HBDP, packed 93-byte department
// records, in HBDP<MMDDhhmm><store>.ZIP) into its departments table. Each record is
// matched by its department code, so a department renamed at the hub is updated in
// place; the poll flag of every row written is a blank. A record with a blank code is
// passed over.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_Departments {

// The kind's data.
const pellStore_Rcv_Frame::Kind& kind();
// The import with its run state (parameters of the last run).
pellStore_Rcv_Frame::StoreImport& importer();
// The task entry (see StoreImport::RunTask).
bool RunTask();

}  // namespace pellStore_Rcv_Departments
