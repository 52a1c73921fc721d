#pragma once
// PELLHWEB: the hub's exchange over the FTP site ("I") or the SFTP site ("F"): a manual
// walk over the Stores table (MANUAL= one store, or every web store), or in run mode
// "UA" an automatic exchange over the call list within this site's polling window. The
// store's task PELLSWEB (pellStore_Web) shares the web session kept here: the task
// parameters, the web window (frmWeb, shown modally in the interactive modes; an
// unattended run has none and the exchange runs in the task call, its lines to the log)
// and the transport's hooks.
//
// Both tasks return their real result (a failed poll, or stores left failing in the
// automatic walk, fail the task), so the closing line and the exit status tell it.
#include <QString>
#include <functional>

namespace pellHub_Web {

// The task parameters of PELLHWEB and PELLSWEB.
struct Parameters {
    QString dataPath;    // DATAPATH=: the folder of the FTP logon file
    QString exportPath;  // EXPORTPATH=: the zips uploaded
    QString importPath;  // IMPORTPATH=: where downloads land
    QString webFile;     // WEBFILE=: the FTP logon file (PELLWEB.SET)
    QString upload;      // UPLOAD=: "Y" uploads
    QString dnload;      // DNLOAD=: "Y" downloads
    QString startTime;   // STARTTIME=
    QString manual;      // MANUAL= (hub)
    QString store;       // STORE= (store; this site's number when blank)
};
extern Parameters gParameters;
// Reads gParameters from the running task line.
void ReadParameters();

// "SFTP" when the transport letter held was "F" when the web session began, else "FTP".
extern QString gsCurrentPollingMethod;

// What the web window does. `show` shows frmWeb modally for the site flag ("H", "S")
// and store, runs `exchange` at its first activation and returns once it is unloaded;
// `close` unloads it. Unset (or an unattended run): no window.
struct WebForm {
    std::function<void(const QString& siteFlag, const QString& store, const std::function<void()>& exchange)> show;
    std::function<void()> close;
};
void SetWebForm(WebForm form);

// Shows the web window (or, without one, runs at once) and runs `exchange` in it;
// returns the exchange's result.
bool ShowWebForm(const QString& siteFlag, const QString& store, const std::function<bool()>& exchange);
// After the exchange: a second's pause for the reader, then the window unloads.
void CloseWebForm();
// Installs the transport's hooks: its log lines under the running task code, its yield.
void InstallTransportHooks();
// The task entry both sites share: clears the web cancel flag, shows the header "Web
// Poll" with `site`, reads the parameters, runs `exchange` in the web window and shows
// the result line. Returns the exchange's result.
bool RunWebTask(const QString& siteFlag, const std::function<bool()>& exchange);

// Entry of PELLHWEB.
bool RunTask();
// The exchange: the manual walk when MANUAL= is given or the run mode is not "UA", else
// the automatic exchange; then the window closes.
bool RunHubWebPoll();
// Polls the Stores rows of the web transports (not this site's own), only MANUAL= when
// given. False when a polled store failed (a try again answers for its own store only),
// when MANUAL= names no web store of the table, or when the table cannot be read.
bool RunManualWebMode();
// Polls the call list of this site's transport letter until it is empty, the polling
// window is over (a hub row without a window: after its Max Tries passes, one at least)
// or the session is cancelled; a failed connection waits PELL/WebRetrySeconds (5 minutes)
// and says so. False when stores are left in it, each named in the log.
bool RunAutoExchange();
// Up to giWebMaxTrys tries of PollStore ("n of m for Store #s" each) over `method`.
bool PollStoreWithRetries(const QString& method);
// One store (gsWebStore) over the transport letter `method` ("I" FTP, "F" SFTP; the
// walked row's in the manual walk, the hub's own row's in the automatic exchange):
// connect, upload HB*<st>.ZIP, download its ST zips (and, over FTP, the transfer files
// for the hub). True when both halves went; a download that failed fails it over either
// transport.
bool PollStore(const QString& method);

// Tests: the wait after a failed connection in the automatic mode (below 0: the
// setting's) and the pause before the window closes (1000 ms).
void SetRetryPauseForTests(int ms);
void SetClosePauseForTests(int ms);
void reset();

}  // namespace pellHub_Web
