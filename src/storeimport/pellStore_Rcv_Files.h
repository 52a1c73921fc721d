#pragma once
// Task SFILERCV: the store takes the hub's bundle of user files (HBUF<store>.ZIP) from the
// import folder. UNZIP=Y unpacks it into UNZIPPATH= (blank: DATAPATH=), every entry by
// its bare name, all or nothing: an entry with a folder part, "..", an absolute name, a
// drive or a colon, a name that stands twice (case aside), or one named as a file of the
// site's own (settings and the settings file, task lists, the database, the log), refuses
// the bundle, which is kept as HBUF<store>.ERROR. When
// UNZIPPATH= is not the import folder a copy of the bundle is left there. Without UNZIP=Y
// the bundle is copied into UNZIPPATH=. A bundle placed is removed from the import folder.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_Files {

const pellStore_Rcv_Frame::Kind& kind();
pellStore_Rcv_Frame::StoreImport& importer();
bool RunTask();

}  // namespace pellStore_Rcv_Files
