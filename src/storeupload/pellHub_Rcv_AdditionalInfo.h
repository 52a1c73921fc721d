#pragma once
// Task HAIRCV: "[ADDITIONAL INFO]" sections of the stores' STNI packages (STNI<store>.ZIP,
// the store taken from the digits of the name) into the hub's customer additional-info
// table, by customer code and definition. A value the hub has keeps the hub's UID; a new
// pair takes the next UID (the highest + 1).
#include "storeupload/pellHub_Rcv_Frame.h"

namespace pellHub_Rcv_AdditionalInfo {

const pellHub_Rcv_Frame::HubKind& kind();
pellHub_Rcv_Frame::HubImport& importer();
bool RunTask();

}  // namespace pellHub_Rcv_AdditionalInfo
