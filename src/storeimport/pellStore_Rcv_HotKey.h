#pragma once
// Task SHOTKRCV: the store replaces its hot-key sets (HKSET*.SDF in the data folder of
// DATAPATH=) with the hub's bundle HBHK<store>.ZIP. The bundle is expanded into a private
// folder first (bare HKSET*.SDF entries only; any unsafe entry refuses the bundle); only
// after a clean expansion are the old sets removed and the new ones moved in, so a bundle
// that fails leaves the store's sets as they were and is kept as HBHK<store>.ERROR.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_HotKey {

const pellStore_Rcv_Frame::Kind& kind();
pellStore_Rcv_Frame::StoreImport& importer();
bool RunTask();
// Removes every hot-key set file of `folder`; False when one could not be removed.
bool DeleteOldHotKeySets(const QString& folder);

}  // namespace pellStore_Rcv_HotKey
