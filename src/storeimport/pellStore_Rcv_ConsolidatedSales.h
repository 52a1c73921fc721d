#pragma once
// Task SCOSRCV: the store takes the hub's consolidated account history (HBCS, packed
// 68-byte records, in HBCS<MMDDhhmm><store>.ZIP) into ConsolidatedSales. A record is
// the hub's row of one posting (customer, day, store, invoice), which the hub corrects in
// place: it takes the place of the store's rows of that posting, so the store holds the
// hub's history row for row and a package delivered twice adds nothing. The poll flag of
// every row written is a blank; records of store 0 or less are passed over.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_ConsolidatedSales {

const pellStore_Rcv_Frame::Kind& kind();
pellStore_Rcv_Frame::StoreImport& importer();
// The task entry (see StoreImport::RunTask).
bool RunTask();

// Writes gConsolidatedHistoryRec as told above; True when stored.
bool SaveConsolidatedSale();

}  // namespace pellStore_Rcv_ConsolidatedSales
