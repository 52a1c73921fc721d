#pragma once
// Task SEHSTSND: the sale exceptions the store's tills flagged (Poll "Y") go to the hub
// as packed 114-byte SaleExceptions records, Poll blank, in STEH<store>.EXP, zipped as
// STEH<MMDDhhmm><store>.ZIP, in the order the poll key holds them; the rows written then
// get Poll " ". Only flagged rows ever go (there is no SENDALL=), and the exceptions
// table is the one the start-up prepared (DATAPATH= names no other).
#include "storeupload/pellStore_Snd_Frame.h"

namespace pellStore_Snd_ExceptionsHistory {

const pellStore_Snd_Frame::UploadKind& kind();
pellStore_Snd_Frame::StoreUpload& uploader();
bool RunTask();

}  // namespace pellStore_Snd_ExceptionsHistory
