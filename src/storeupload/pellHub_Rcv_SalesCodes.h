#pragma once
// Task HCODERCV: the stores' STSC packages (STSC<store>.ZIP, the store taken from the
// digits of the name) of "[SALES CODE]" sections into the hub's SalesCode table, by sales
// code and store. Each section is read into a cleared record. A user the hub has keeps
// the hub's UserID, Password, reset questions and answers, and its ResetPwdDate when the
// section's date line is blank; every other field, the earlier passwords included,
// follows the store. A new user gets the highest UserID + 1. A section of another store
// than the package's is refused: a store never changes another store's users. Password
// fields never reach the activity list or the log.
#include "storeupload/pellHub_Rcv_Frame.h"

namespace pellHub_Rcv_SalesCodes {

const pellHub_Rcv_Frame::HubKind& kind();
pellHub_Rcv_Frame::HubImport& importer();
bool RunTask();

}  // namespace pellHub_Rcv_SalesCodes
