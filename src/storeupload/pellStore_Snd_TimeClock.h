#pragma once
// Task STIMESND: the store's new time-clock punches (Poll "Y"; every punch with
// SENDALL=Y) go to the hub as packed 34-byte ClockInOut records, Poll "N", in
// STTC<store>.EXP, zipped as STTC<MMDDhhmm><store>.ZIP; the punches written are then
// marked "N" by their ClockUID.
#include "storeupload/pellStore_Snd_Frame.h"

namespace pellStore_Snd_TimeClock {

const pellStore_Snd_Frame::UploadKind& kind();
pellStore_Snd_Frame::StoreUpload& uploader();
bool RunTask();

}  // namespace pellStore_Snd_TimeClock
