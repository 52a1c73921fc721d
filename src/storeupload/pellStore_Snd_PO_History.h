#pragma once
// Task SPHSTSND: the store's changed receipt-history rows (Poll "Y") of its table
// POHistory<store> go to the hub as packed 110-byte records, as the table holds them, in
// STPB<store>.EXP, zipped as STPB<MMDDhhmm><store>.ZIP, in UniqueID order; the rows
// written are then marked "N" by their UniqueID. SENDALL=Y resends every row and leaves
// the marks as they are.
#include "storeupload/pellStore_Snd_Frame.h"

namespace pellStore_Snd_PO_History {

const pellStore_Snd_Frame::UploadKind& kind();
pellStore_Snd_Frame::StoreUpload& uploader();
bool RunTask();

}  // namespace pellStore_Snd_PO_History
