#pragma once
// Task HTIMERCV: the stores' STTC packages (packed 34-byte ClockInOut records) into the
// hub's ClockInOut, inserted or updated by code, date-time, direction and store; the
// hub numbers its own rows. A punch of another store than the package's is refused.
#include "storeupload/pellHub_Rcv_Frame.h"

namespace pellHub_Rcv_TimeClock {

const pellHub_Rcv_Frame::HubKind& kind();
pellHub_Rcv_Frame::HubImport& importer();
bool RunTask();
// The activity line of the punch in the module's record: its code, date-time and direction.
QString PunchLine();

}  // namespace pellHub_Rcv_TimeClock
