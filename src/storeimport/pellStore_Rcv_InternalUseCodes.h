#pragma once
// Task SIUCRCV: the store takes the hub's internal use codes (HBIU, plain lines, in
// HBIU<store>.ZIP) as its INTUSE.ZOL in the data folder of DATAPATH=: the payload's lines
// as they came, each ended by CR LF. The new file is written beside the old one and
// renamed into place once the whole payload is copied, so a Stop or a failure leaves the
// old file as it was.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_InternalUseCodes {

inline const QString kFileName = QStringLiteral("INTUSE.ZOL");

const pellStore_Rcv_Frame::Kind& kind();
pellStore_Rcv_Frame::StoreImport& importer();
bool RunTask();

}  // namespace pellStore_Rcv_InternalUseCodes
