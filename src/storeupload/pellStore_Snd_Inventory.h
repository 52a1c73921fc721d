#pragma once
// Task SINVTSND: the store's changed items (Poll "Y"; every item with SENDALL=Y) of its
// item table invt<store> go to the hub as packed 328-byte item records, as the table
// holds them, in STIV<store>.EXP, zipped as STIV<MMDDhhmm><store>.ZIP, in record-number
// order; the items written are then marked "N" by their record number. No notes travel
// with the items (SENDNOTES= changes nothing).
#include "storeupload/pellStore_Snd_Frame.h"

namespace pellStore_Snd_Inventory {

const pellStore_Snd_Frame::UploadKind& kind();
pellStore_Snd_Frame::StoreUpload& uploader();
bool RunTask();

}  // namespace pellStore_Snd_Inventory
