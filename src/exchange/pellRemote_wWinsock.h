#pragma once
// PELLSTCP: a store's side of TCP polling with the hub. Answer mode (the default) listens
// on the Port of the store's own Stores row and serves one session of the hub's; call
// mode (CALLHUB=Y) calls the hub at HUBPHONE=, PORTNUM=. Either way the store's upload
// zips (ST*<store>.ZIP*, and the hub's HBXD*.ZIP not of its own number) go to the hub and
// the hub's zips for it arrive in its import folder.
//
// Also the pieces the hub's task (pellHub_TCP) shares: the session with its hooks into
// the display and log, the caller checks, the masked parameter line.
#include "transport/TcpPollSession.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QString>
#include <functional>
#include <memory>

namespace pellRemote_wWinsock {

// Entry of PELLSTCP: the session's result (False when no session was served or a batch
// failed).
bool RunTask();

// ---- shared with the hub's task ----

// The session of a TCP task: "TCP" becomes the connection type and the polling status
// lines go to the activity list while it lives; Stop (gbCancel) cancels every wait; the
// transfer's progress shows on the display's progress bar.
struct TaskSession {
    TaskSession(const TcpPollSession::Site& site);
    ~TaskSession();
    std::unique_ptr<TcpPollSession> session;
};

// How long an unattended answer waits: until this site's polling window is over (its own
// Stores row's PollAfter and PollBefore), or, when the row gives no window, for 23 hours,
// so it ends before the same start comes round the next day. An interactive run waits
// until Stop.
struct AnswerDeadline {
    QString start, end;
    bool window = false;
    QElapsedTimer started;
    bool over() const;
    // The end as the log tells it: "6:00 AM", or a date and time without a window.
    QString text() const;
};
inline constexpr qint64 kNoWindowWaitMs = 23LL * 60 * 60 * 1000;
AnswerDeadline OwnAnswerDeadline();

// The fixed pauses of the wire ("ZOL Settings" / PELL / TcpPauses "N" skips them: our own
// programs cut the stream into lines themselves, so only an older peer needs them; tests
// run without them). The pace of retries (RetrySeconds) is not one of them.
bool WirePauses();
// A blocking pause of `ms` (5 ms for 0) unless the pauses are skipped.
void WirePause(int ms);

// The parameter line with the values of secret keys (TVPW=, any key holding "PW=" or
// "PASSWORD") written as "****".
QString MaskSecrets(const QString& parameters);
// Writes the task's parameter line, masked, to the log under the task code.
void LogParameters();
// The registry value "ZOL Settings" / PELL / AcceptAnyCaller is "Y".
bool AcceptAnyCaller();
// "Call Refused From " and the address, shown and logged.
void LogRefusedCall(const QHostAddress& from);
// "TCP Session Canceled" shown; "TCP Session Canceled by " and the user logged.
void LogTcpCancel();
// A blank address: "Can't Connect - No IP Address: Store #" and the store (logged), False.
bool CheckStoreAddress(const QString& address, const QString& store);
// "Sending '" and the text shown; the line sent.
void SendTcpCommand(TcpPollSession& s, const QString& text);
// "CONNECT" as SendTcpCommand sends it, then the offer to name at the session's end what
// this site placed (TcpPollProtocol::kPlacesAtEnd).
void SendConnect(TcpPollSession& s);
// The program's major and minor version joined by ".".
QString VersionMajorMinor();

// Listens on `port` until one session with a caller that `accept` takes has succeeded:
// "CONNECT" and the answering loop (`hub`: the hub's actions), after `beforeSession`. A
// session that failed is answered again (the caller retries after a cut link) unless
// `endAfterFailure` says otherwise. A port that cannot be taken is reported (why, by
// ListenTcp) and tried again after WaitBeforeRetry; a Stop is reported by LogTcpCancel; a
// refused caller is logged and the wait goes on. Unattended, the whole wait ends at the
// AnswerDeadline (said once in the log). `waitingText` (when not blank) is shown before
// each listen. The last session's result; False when none succeeded (Stop, the deadline).
bool ServeOneCall(TcpPollSession& s, quint16 port, const std::function<bool(const QHostAddress&)>& accept, bool hub,
                  const QString& waitingText, const std::function<void()>& beforeSession,
                  const std::function<bool()>& endAfterFailure = {});

// The pause before a listen or a call is tried again (10 s; TcpPauses does not change it).
// Tests may set it.
void SetRetrySecondsForTests(int seconds);
int RetrySeconds();

}  // namespace pellRemote_wWinsock
