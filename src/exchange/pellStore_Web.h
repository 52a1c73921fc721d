#pragma once
// PELLSWEB: a store's exchange over the FTP site ("I") or the SFTP site ("F"): one
// session that uploads its ST zips and its transfer files and, over FTP, downloads the
// hub's files for it (an SFTP store fetches those in its receive-all runner, SALLRCV).
// Unattended runs wait for STARTTIME= first. The web session (parameters, window,
// hooks) is pellHub_Web's.
#include <QString>

namespace pellStore_Web {

// Entry of PELLSWEB; False when the poll failed.
bool RunTask();
// The unattended or the manual poll; then the window closes.
bool RunStoreWebPoll();
bool RunManualStoreWebPoll();
bool RunAutoStoreWebPoll();
// Connect, upload ST*<st>.ZIP and HBXD*.ZIP, download HB*<st>.ZIP* (FTP), disconnect.
bool PollWeb();

}  // namespace pellStore_Web
