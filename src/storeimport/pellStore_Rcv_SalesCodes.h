#pragma once
// Task SCODERCV: the store takes its users as the hub keeps them (HBSC, "[SALES CODE]"
// sections, in HBSC<store>.ZIP) into its sales-code table. A user is known by its sales
// code and store: a known user takes the hub's values but keeps the store's current
// password and its reset questions and answers (which never travel); one known under
// another user id is replaced (the delete and the insert stand or fall together); a new
// user is added with the hub's password. Passwords pass as the table stores them: never
// deciphered, shown or logged. A user of another store is refused: the hub sends a store
// its own users only.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_SalesCodes {

const pellStore_Rcv_Frame::Kind& kind();
pellStore_Rcv_Frame::StoreImport& importer();
bool RunTask();
// Saves the user read into gSalesCodesRec as told above; True when written.
bool SaveSalesCode(pellStore_Rcv_Frame::StoreImport& import);

}  // namespace pellStore_Rcv_SalesCodes
