#pragma once
// Task SPREQSND: the store's purchase requests (POTYPE "S", Store equal to the store's
// number) not yet sent (SENTOUT not "Y"), or with FILE=Y every purchase order of the
// store, go to the hub in the purchase-order upload's file STPO<store>.EXP (zipped as
// STPO<MMDDhhmm><store>.ZIP, read by HPORCV), in STATUS, PO order, each head followed by
// its lines as stored. Once the zip was made the heads written get SENTOUT "Y"; no poll
// flag is read or changed. One store (FROMSTORE=, else STORE=), one result line
// "Purchase Requests Exported" (with "No " in front when nothing went out).
#include "storeupload/pellStore_Snd_PO.h"

namespace pellStore_Snd_PurchaseRequests {

const pellStore_Snd_Frame::UploadKind& kind();
pellStore_Snd_PO::POUpload& uploader();
bool RunTask();

}  // namespace pellStore_Snd_PurchaseRequests
