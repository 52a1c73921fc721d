#pragma once
// Task SPICRCV: the store takes the hub's picture folder (the bundle HBPT<store>.ZIP)
// into the data folder of DATAPATH=, sub-folders made as the bundle holds them. All or
// nothing: an entry with "..", an absolute name, a drive or a colon, or one that would
// replace a file of the site's own, refuses the bundle (kept as HBPT<store>.ERROR).
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_rcv_Pictures {

const pellStore_Rcv_Frame::Kind& kind();
pellStore_Rcv_Frame::StoreImport& importer();
bool RunTask();

}  // namespace pellStore_rcv_Pictures
