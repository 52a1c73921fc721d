#pragma once
// Task SXFDRCV: the store takes the transfer lines another store sent it directly (HBXD:
// "[TRANSFER]" sections of 15 value lines, in HBXD<MMDDhhmm><store>.ZIP) into its
// transfer table, as the hub's lines (pellStore_Rcv_Transfers), always in status "R".
// A line whose receiving store (ToStore, as a number) is not this store is refused and
// fails its package: a store's direct file carries only that store's lines.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_TransferDirect {

// HBXD, from another store.
const pellStore_Rcv_Frame::Kind& kind();
pellStore_Rcv_Frame::StoreImport& importer();
bool RunTask();
// Refuses a line for another store (`store` the receiving store of the run); else writes
// gInvtXferRec as told above (the kind shows "Transfer InvtXfer[...] Saved" once it is).
bool SaveDirectTransfer(const QString& store);

}  // namespace pellStore_Rcv_TransferDirect
