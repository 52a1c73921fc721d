#pragma once
// Task HNOTERCV: the customer notes of the stores' customer uploads (STNN packages,
// stamped, the store the last four characters of the name) of "[NOTE]" sections into the
// hub's Notes table, each note line inserted or updated by file code, reference code and
// line number; lines a store deleted stay at the hub. A store sends customer notes only:
// a section whose file code is not "N" is refused (item and vendor notes are the hub's).
#include "storeupload/pellHub_Rcv_Frame.h"

namespace pellHub_Rcv_Notes {

const pellHub_Rcv_Frame::HubKind& kind();
pellHub_Rcv_Frame::HubImport& importer();
bool RunTask();

}  // namespace pellHub_Rcv_Notes
