#pragma once
// The FTP-site transport (transport letter "I"): the logon file PELLWEB.SET, one FTP
// session that a web poll keeps open from store to store, the upload loop (which the
// SFTP transport shares), the download by file pattern, the status lines of the web
// window, the wait for a start time and the web cancel flag. Every FTP call goes
// through cFTP.
//
// Files cross over only whole: an upload goes to "~" + its name on the server and is
// renamed when complete, so a poll at the other side never takes half a file; a
// download goes to a temporary file renamed when complete, and only then is the server
// copy deleted. A server copy that cannot be put aside as ...OLD is never overwritten.
// A listed name becomes a local file only as a bare name. No password reaches a status
// line, the log or an error text.
//
// What the transport needs of the running task (the log under the running task code
// and the yield to the window system) comes through Hooks, which the web poll installs;
// the status lines go to the pellStatusList installed (the web window, or a test's).
#include "transport/pellStatusList.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace pellWeb_wMabry_Ops {

inline const QString kLogonFile = QStringLiteral("PELLWEB.SET");

// One store's line of PELLWEB.SET.
struct LogonInfo {
    QString store;       // [STORE] four digits
    QString folder;      // [FOLDER] made current after the logon (blank: the logon folder)
    QString address;     // [ADDRESS] the server
    QString userId;      // [USERID]
    QString password;    // [PASSWORD] as stored: sealed (rk_Secret), or clear from an older installation
    QString port;        // [PORT] the port text (see LogonPort)
    QString actConnect;  // [ACTCONNECT] "1" active mode (see ActiveMode)
};

// The reading rule: the text after `key` (found without regard to case) up to the next
// "[" or the end of the line, blanks removed at both ends; "" when the key is missing.
QString LogonValue(const QString& line, const QString& key);
LogonInfo ParseLogonLine(const QString& line);
// The line of one store: "[STORE]0012 [FOLDER]f [ADDRESS]a [USERID]u [PASSWORD]p
// [PORT]21 [ACTCONNECT]0 " (each item followed by a blank), the password sealed unless
// it already is. "" (and *ok false) when a password could not be sealed.
QString LogonLine(const LogonInfo& info, bool* ok = nullptr);
// Rewrites the logon file at `path` as the store editor saves it: the non-empty `kept`
// lines, then the line of `info` last; Windows-1252, CR LF, through a temporary file.
bool SaveLogonFile(const QString& path, const QStringList& kept, const LogonInfo& info);
// The port of a [PORT] text: 21 when blank or not a port number.
quint16 LogonPort(const QString& portText);
// Active mode when the [ACTCONNECT] text reads as a number other than 0 (one beyond a
// Double included).
bool ActiveMode(const QString& actConnectText);

// Module state (see the transport's rules): the store of the line read last, the tries
// allowed for the store polled, the open session, a usable connection, the web cancel
// flag (set by the web window's Cancel, cleared by the web tasks).
extern QString gsWebStore;
extern qint16 giWebMaxTrys;
extern bool gbFtpSession;
extern bool gbWebConnected;
extern bool gbWebCancel;

// The logon values ReadLogonInfo filled last.
const LogonInfo& CurrentLogon();

// Reads `fileName` in `dataFolder`: the first line whose [STORE] number is `store` or
// this site's own store number fills the logon values. False (and "Log On Info is
// missing for Store #" + store, logged) when there is none. A line that cannot be read
// (a tag in a line over 32,767 characters, a store number beyond a Double) is reported
// (rk_Messages::gfs_ReportUnreadableLine, and a logged status line) and passed over.
bool ReadLogonInfo(const QString& dataFolder, int store, const QString& fileName);
// Opens the session once (while one is open: True at once) and makes [FOLDER] current.
// True when the folder change succeeded too. A sealed password that cannot be opened
// is never sent: False with a logged line.
bool ConnectFtp();
void DisconnectFtp();
// The text of the last failed FTP call of the session (never a password).
QString LastFtpError();

// Sends every file of `folder` matching the ";"-separated patterns by the transport
// letter `letter` (blank: the Stores row held): "I" over FTP, stopping at the first
// failure; "F" encrypted and over SFTP (pellSFTP), a failed file leaving the others to
// go; any other letter sends nothing and fails. True when every file went. The rename
// flag has no effect.
bool UploadFiles(const QString& folder, const QString& patterns, bool rename, const QString& letter = {});
// Sends one file over FTP (see the header note); on success the local file is deleted
// and noted in the kill list.
bool UploadFile(const QString& path);
// Fetches every remote file matching `pattern` into `targetFolder` and deletes each on
// the server once it is complete here. True when nothing matched or every listed file
// came; False when the listing failed or a file could not be fetched (or was refused).
bool DownloadFiles(const QString& targetFolder, const QString& pattern);
// Writes the names of the remote files matching `pattern` to PELLRECV.LST. True when
// at least one usable name was written.
bool ListRemoteFiles(const QString& pattern);
// Fetches one remote file (a bare name) into `targetFolder` and then deletes it on the
// server. A name that is not bare stays on the server: "Refused File: ", False.
bool DownloadFile(const QString& targetFolder, const QString& name);
// True when the transport letter `letter` (blank: the Stores row held's) is "F", else
// when the last connection is usable and the web cancel flag is clear.
bool IsWebConnected(const QString& letter = {});
// Waits until the start time ("hh:mm", "h:mm AM/PM" or HHMM) showing "Web Poll at h:mm
// AM/PM..."; a blank or passed time does not wait. False when cancelled.
bool WaitForStartTime(const QString& startTime);

// Adds a status line: with `log`, first written to the log; with `indent`, a Tab in
// front; then yields.
void ShowWebStatus(const QString& text, bool indent, bool log);
void ClearWebStatus();
void LogWebCancel();

// A name that may become a local file name: not empty, no "/", "\", ":", "..", or
// control character.
bool IsBareName(const QString& name);

struct Hooks {
    std::function<void(const QString& text)> log;  // the log under the running task code
    std::function<void()> yield;                    // unset: the Qt event loop is served
};
void SetHooks(Hooks hooks);
// The status list shown (not owned); nullptr: none.
void SetStatusList(pellStatusList* list);

// Tests: the clock (unset: now), the pause after a connection (1000 ms), a fresh module
// (the session closed).
void SetClockForTests(std::function<QDateTime()> clock);
void SetConnectPauseForTests(int ms);
void reset();

}  // namespace pellWeb_wMabry_Ops
