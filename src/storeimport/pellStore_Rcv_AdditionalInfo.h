#pragma once
// Task SAIRCV: the store takes the hub's additional-info values of customers (HBNI) and
// of vendors (HBVI), packed 121-byte records in <code><MMDDhhmm><store>.ZIP, into its
// tables of them: a value is updated by its code and definition, or added. Two passes,
// each with its own header and result line.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_AdditionalInfo {

const pellStore_Rcv_Frame::Kind& namesKind();
const pellStore_Rcv_Frame::Kind& vendorsKind();
pellStore_Rcv_Frame::StoreImport& namesImporter();
pellStore_Rcv_Frame::StoreImport& vendorsImporter();
// Both passes; True when neither failed.
bool RunTask();

}  // namespace pellStore_Rcv_AdditionalInfo
