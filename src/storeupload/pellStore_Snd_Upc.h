#pragma once
// Task SUPCSND: the store's changed bar codes (POLL "Y"; every code with SENDALL=Y, each
// shown as "Checking: <SL> <UPC>") of its table UPC<store> go to the hub as packed
// 58-byte records, POLL "N", in STUP<store>.EXP, zipped as STUP<MMDDhhmm><store>.ZIP;
// the codes written are then marked "N" (by the bar code, unique in the table).
#include "storeupload/pellStore_Snd_Frame.h"

namespace pellStore_Snd_Upc {

const pellStore_Snd_Frame::UploadKind& kind();
pellStore_Snd_Frame::StoreUpload& uploader();
bool RunTask();

}  // namespace pellStore_Snd_Upc
