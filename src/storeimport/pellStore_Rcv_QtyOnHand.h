#pragma once
// Task SQTYRCV: the store takes the hub's quantities on hand (HBIQ, packed 35-byte
// quantity records, in HBIQ<MMDDhhmm><store>.ZIP) into InvtQuantity. A row of the same
// item and store is written only when its quantity differs (then with poll flag "N"); an
// equal quantity leaves the row as it is, its poll flag included. A new item and store is
// inserted with poll flag "N".
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_QtyOnHand {

const pellStore_Rcv_Frame::Kind& kind();
pellStore_Rcv_Frame::StoreImport& importer();
// The task entry (see StoreImport::RunTask).
bool RunTask();

// Writes gInvtQuantityRec as told above; True when done (an equal quantity included).
bool SaveQuantity();

}  // namespace pellStore_Rcv_QtyOnHand
