#pragma once
// Task SAIDRCV: the store takes the hub's additional-info definitions (HBAD, "[ADDITIONAL
// INFO DEF]" sections, in HBAD<store>.ZIP) into its definitions table: a definition is
// updated by its number, or added. A definition refused (its description another's) is
// reported and counted; the others are saved.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_AdditionalInfo_Defs {

const pellStore_Rcv_Frame::Kind& kind();
pellStore_Rcv_Frame::StoreImport& importer();
bool RunTask();

}  // namespace pellStore_Rcv_AdditionalInfo_Defs
