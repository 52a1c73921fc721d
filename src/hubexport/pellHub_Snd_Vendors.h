#pragma once
// Task HVENDSND: the customer export's work (pellHub_Snd_Names) over the VENDOR table:
// packed 383-byte vendor records (HBVN), the vendors' notes (HBNV, file code "V") and the
// additional info an earlier export left (HBVI), zipped under one stamp per store. No line
// of STORES.LST is passed over. The kind text names additional info before notes; the
// vendors' additional-info request is raised only with SENDAI=Y, just before the
// additional-info export runs (a customers' request still pending goes first).
#include "hubexport/pellHub_Snd_Names.h"

namespace pellHub_Snd_Vendors {

const pellHub_Snd_Frame::Kind& kind();
pellHub_Snd_Names::AccountsExport& exporter();
// The task entry (see HubExport::RunTask).
bool RunTask();

}  // namespace pellHub_Snd_Vendors
