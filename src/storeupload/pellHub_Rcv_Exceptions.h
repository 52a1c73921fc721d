#pragma once
// Task HEHSTRCV: the stores' STEH packages (packed 114-byte SaleExceptions records) into
// the hub's exceptions table, insert only: a row the hub already holds (its exception
// number and store) is present and left as it is. A package is imported when none of its
// records failed and at least one was new; one whose rows were all present is kept as
// STEH<store>.ERROR ("No Store #<store> Exceptions History Imported"). An exception of
// another store than the package's is refused. The names found go through the work list
// HEHSTRCV.LST; with none waiting the line reads "No Store Exceptions History Imported".
#include "storeupload/pellHub_Rcv_Frame.h"

namespace pellHub_Rcv_Exceptions {

const pellHub_Rcv_Frame::HubKind& kind();
pellHub_Rcv_Frame::HubImport& importer();
bool RunTask();

}  // namespace pellHub_Rcv_Exceptions
