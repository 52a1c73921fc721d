/*
 * Runs a store's side of a TCP poll, either waiting for the hub to call or calling the hub.
 * RunTask reads the task parameters, builds a TaskSession that ties the session's hooks to the
 * display, the log and the cancel flag, and then takes one of the two modes. Both modes send the
 * connect lines, time the protocol exchange, settle what was received and close the link. The
 * Stores record gStoreRec is shared with other modules, so helpers that read other rows save it
 * first and put it back.
 */
#include "exchange/pellRemote_wWinsock.h"

#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "exchange/pellAutoPoll.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellPell_Ops.h"
#include "exchange/pellPolling_Status_ops.h"
#include "exchange/pellRunAll_Frame.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"

#include <QCoreApplication>
#include <QThread>

namespace pellRemote_wWinsock {

namespace G = pellGlobal;
namespace F = pellRunAll_Frame;
namespace S = pellPolling_Status_ops;

namespace {

int gRetrySeconds = 10;

void show(const QString& text, bool indent, bool logged) {
    if (indent) pellMessage::ShowActivityIndented(text, logged);
    else pellLog::ShowActivity(text, logged);
}

// The polling status lines of the session: it has no window, so they join the activity list.
class ActivityStatusList : public pellStatusList {
public:
    void addStatusLine(const QString& line) override { pellLog::AddActivityLine(line); }
};
// Lives as long as the program, because the status module keeps only its address while a session
// has it installed.
ActivityStatusList gStatusList;

// The end of the table, a missing row and a database exception all come back as false, which ends
// a GetFirst/GetNext walk.
bool readStoresRow(int op) {
    try {
        return ZolDBRK_MSDE::DBOperation(G::kStoresTable, op, 0);
    } catch (const std::exception&) {
        return false;
    }
}

QString plainStore(qint64 n) { return QString::number(n); }

}  // namespace

TaskSession::TaskSession(const TcpPollSession::Site& site) {
    // Status lines are looked up by the running connection type, so this must match the key under
    // which the list is installed next.
    G::gsConnectionType = QStringLiteral("TCP");
    S::SetStatusList(QStringLiteral("TCP"), &gStatusList);
    // Worked out once and copied into the hook below, so its clock runs from here and later reads
    // of the Stores table do not move it.
    const AnswerDeadline deadline = OwnAnswerDeadline();
    TcpPollSession::Hooks h;
    h.link.cancelled = [] { return G::gbCancel; };
    h.link.yield = [] { pellDisplay::yieldOnce(); };
    h.link.pause = [](int ms) { WirePause(ms); };
    h.link.progress = [](qint64 done, qint64 total) {
        // A total of zero would divide by zero, so it shows as 100. Multiplying first keeps the
        // fraction: 512 of 2048 gives 25.
        if (pellDisplay* d = pellDisplay::current()) d->setProgress(total > 0 ? int(done * 100 / total) : 100);
    };
    h.link.stopWaitingForCaller = [deadline] { return deadline.over(); };
    h.status = show;
    session = std::make_unique<TcpPollSession>(site, std::move(h));
}

bool AnswerDeadline::over() const {
    // With a user present, time alone does not end the wait.
    if (!G::gbUnattended) return false;
    if (!window) return started.elapsed() >= kNoWindowWaitMs;
    return pellPell_Ops::IsPollingWindowOver(start, end);
}

QString AnswerDeadline::text() const {
    if (window) return pellPell_Ops::FormatHHMM(end);
    // Without a window the end is the present time plus what is left of the wait: after 2 minutes,
    // kNoWindowWaitMs less 120000 ms is added.
    return pellPell_Ops::Now().addMSecs(kNoWindowWaitMs - started.elapsed()).toString(QStringLiteral("M/d/yyyy h:mm AP"));
}

AnswerDeadline OwnAnswerDeadline() {
    AnswerDeadline d;
    // Reading the own row overwrites the shared record, which the caller may still be using, so it
    // is put back below.
    const StoreRecord keep = zolDBRK_Store::gStoreRec;
    if (pellAutoPoll::ReadOwnStoreRow()) {
        d.start = zolDBRK_Store::gStoreRec.PollAfter;
        d.end = zolDBRK_Store::gStoreRec.PollBefore;
    }
    zolDBRK_Store::gStoreRec = keep;
    // Both ends must read as times. With either one unusable, over() and text() fall back to the
    // fixed wait counted from started.
    d.window = pellPell_Ops::MinutesOfHHMM(d.start).has_value() && pellPell_Ops::MinutesOfHHMM(d.end).has_value();
    d.started.start();
    return d;
}

// The pauses are on unless the setting is "N" in either case; a missing setting leaves them on. It
// is read again at each pause, so a change takes effect during a session.
bool WirePauses() {
    return rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("PELL"), QStringLiteral("TcpPauses"))
               .trimmed()
               .compare(QStringLiteral("N"), Qt::CaseInsensitive) != 0;
}

void WirePause(int ms) {
    if (!WirePauses()) return;
    // A zero or negative length still sleeps 5 ms, which also keeps a negative number from turning
    // into a huge unsigned one.
    QThread::msleep(static_cast<unsigned long>(ms <= 0 ? 5 : ms));
}

TaskSession::~TaskSession() {
    // The link is closed and the session destroyed while the status list is still installed; only
    // then is the list taken out.
    session->CloseTcp();
    session.reset();
    S::SetStatusList(QStringLiteral("TCP"), nullptr);
    if (pellDisplay* d = pellDisplay::current()) d->hideProgress();
}

// Works on the items between blanks and keeps the name in front of the first "=", so the log still
// shows which parameter was given: "HUBPW=abc" becomes "HUBPW=****". Items without "=" pass
// unchanged.
QString MaskSecrets(const QString& parameters) {
    QStringList items = parameters.split(QLatin1Char(' '));
    for (QString& item : items) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = item.left(eq + 1).toUpper();
        if (key.contains(QStringLiteral("PW=")) || key.contains(QStringLiteral("PASSWORD")))
            item = item.left(eq + 1) + QStringLiteral("****");
    }
    return items.join(QLatin1Char(' '));
}

void LogParameters() { pellLog::WriteLog(G::gsTaskCode, MaskSecrets(G::gsTaskParameters)); }

// Off unless the setting is "Y" in either case, so a missing setting keeps the caller check in
// force.
bool AcceptAnyCaller() {
    return rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("PELL"), QStringLiteral("AcceptAnyCaller"))
               .trimmed()
               .compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0;
}

void LogRefusedCall(const QHostAddress& from) {
    QHostAddress a = from;
    bool v4 = false;
    const quint32 ip4 = a.toIPv4Address(&v4);
    // A listener on IPv6 can report an IPv4 caller in its mapped form; this turns it back so that
    // the log shows the plain dotted address.
    if (v4) a = QHostAddress(ip4);
    show(QStringLiteral("Call Refused From ") + a.toString(), true, true);
}

void LogTcpCancel() {
    show(QStringLiteral("TCP Session Canceled"), false, false);
    const QString text = G::UserCanceledText();  // "User [id] Canceled"
    const qsizetype a = text.indexOf(QLatin1Char('[')), b = text.lastIndexOf(QLatin1Char(']'));
    // Takes the text between the first "[" and the last "]", so an id that contains brackets stays
    // whole. Without a proper pair the name is left blank.
    pellLog::WriteLog(G::gsTaskCode, QStringLiteral("TCP Session Canceled by ") + (a >= 0 && b > a ? text.mid(a + 1, b - a - 1) : QString()));
}

bool CheckStoreAddress(const QString& address, const QString& store) {
    if (!address.trimmed().isEmpty()) return true;
    show(QStringLiteral("Can't Connect - No IP Address: Store #") + store, false, true);
    return false;
}

void SendTcpCommand(TcpPollSession& s, const QString& text) {
    show(QStringLiteral("Sending '") + text, false, false);
    s.sendLine(text);
}

void SendConnect(TcpPollSession& s) {
    SendTcpCommand(s, TcpPollProtocol::kConnect);
    s.sendLine(TcpPollProtocol::kPlacesAtEnd);
}

QString VersionMajorMinor() {
    const QStringList parts = G::VersionText().split(QLatin1Char('.'));
    // value() gives an empty text for a part that is absent, so "7.2.15" gives "7.2" and "7" gives
    // "7." without an index error.
    return parts.value(0) + QLatin1Char('.') + parts.value(1);
}

// Listens and serves calls until one session succeeds, a cancel comes, the deadline passes or
// endAfterFailure says stop. True only when the last session served succeeded. beforeSession and
// endAfterFailure may be empty.
bool ServeOneCall(TcpPollSession& s, quint16 port, const std::function<bool(const QHostAddress&)>& accept, bool hub,
                  const QString& waitingText, const std::function<void()>& beforeSession,
                  const std::function<bool()>& endAfterFailure) {
    bool ok = false, told = false;
    // Unattended, nobody presses Stop: the answering ends with the polling window.
    const auto windowOver = [&s] {
        if (!s.link().stopWaitingForCaller()) return false;
        show(QStringLiteral("No Call Came Before The Polling Window Ended"), false, true);
        return true;
    };
    while (!G::gbCancel && !s.isCancelled()) {
        if (G::gbUnattended && !told) {
            pellLog::WriteLog(G::gsTaskCode, QStringLiteral("Waiting For A Call Until ") + OwnAnswerDeadline().text());
            told = true;
        }
        if (!waitingText.isEmpty()) show(waitingText, false, false);
        if (!s.ListenTcp(port)) {
            // A port that is taken is said by the listen; only a Stop is a cancel.
            if (G::gbCancel || s.isCancelled()) {
                LogTcpCancel();
                break;
            }
            // The deadline is tested before the wait, so a run whose window has ended does not
            // sleep through one more retry.
            if (windowOver() || !s.WaitBeforeRetry(RetrySeconds())) break;
            continue;
        }
        pellDisplay::yieldOnce();
        if (!s.WaitForCaller(accept, LogRefusedCall)) {
            s.CloseTcp();
            // Called only for its message: the wait may have ended by a cancel or by the deadline,
            // and the loop is left in both cases.
            windowOver();
            break;
        }
        if (beforeSession) beforeSession();
        SendConnect(s);
        // Timing starts once a caller is accepted, so the time spent listening is not part of the
        // session's length.
        S::StartTiming();
        ok = TcpPollProtocol::Answer(s, hub);
        S::StopTiming();
        // What came was placed at "{END SESSION", the caller not refused at any point of
        // the session; a session that ended otherwise settles what it holds now.
        ok = s.FinishReceived() && ok;
        s.CloseTcp();
        // A session that failed (a link cut mid-file) is answered again, so the caller's
        // retry finds this site listening.
        if (ok || (endAfterFailure && endAfterFailure())) break;
        show(QStringLiteral("Session Failed - Waiting For The Next Call"), false, true);
        if (windowOver()) break;
        pellDisplay::yieldOnce();
    }
    // Failed listens not yet counted in the log are told before the mode's end.
    s.CloseTcp();
    return ok;
}

void SetRetrySecondsForTests(int seconds) { gRetrySeconds = seconds; }
// The pace of the retries is the session's own, whatever the wire's pauses: without it
// a port that stays taken is tried, and logged, without end.
int RetrySeconds() { return gRetrySeconds; }

// ---- PELLSTCP ----

namespace {

struct StoreParameters {
    QString exportPath, importPath, callHub, hubPhone, portNum;
};

StoreParameters readParameters() {
    StoreParameters p;
    p.exportPath = F::ReadFolder(QStringLiteral("EXPORTPATH="), false);
    p.importPath = F::ReadFolder(QStringLiteral("IMPORTPATH="), false);
    p.callHub = F::Param(QStringLiteral("CALLHUB="));
    p.hubPhone = F::Param(QStringLiteral("HUBPHONE="));
    p.portNum = F::Param(QStringLiteral("PORTNUM="));
    return p;
}

// The hub's address from the Stores row marked as the hub; blank when there is none.
QString hubRowAddress() {
    // The walk moves the shared record through the table, so the caller's row is saved and put
    // back. The first hub row decides, even when its address is blank.
    const StoreRecord keep = zolDBRK_Store::gStoreRec;
    QString address;
    for (bool ok = readStoresRow(opGetFirst); ok; ok = readStoresRow(opGetNext))
        if (zolDBRK_Store::IsHubRow(zolDBRK_Store::gStoreRec)) {
            address = zolDBRK_Store::gStoreRec.IPAddress.trimmed();
            break;
        }
    zolDBRK_Store::gStoreRec = keep;
    return address;
}

bool RunManualAnswer(TcpPollSession& s, const QString& store, const StoreParameters& p) {
    show(QStringLiteral("Begin TCP Manual Answer Mode"), false, true);
    // PORTNUM= serves only when the store's row can't be read, and a text that is not a number
    // gives port 0. A row that is found replaces it.
    quint16 port = quint16(p.portNum.trimmed().toUInt());
    QString last;
    if (S::LoadStorePolling(QString(), store, last)) {
        const auto& row = zolDBRK_Store::gStoreRec;
        port = quint16(row.Port);
        // The result is not used: this side waits to be called, so a missing address is reported
        // and the answering goes on.
        CheckStoreAddress(row.IPAddress, store);
    } else {
        show(QStringLiteral("Can't find Store Polling Info for ") + store, false, true);
    }
    // Only the hub may call: the address of its Stores row, or HUBPHONE=.
    const QString hubAddress = hubRowAddress();
    const bool anyCaller = AcceptAnyCaller();
    auto accept = [&](const QHostAddress& from) {
        // Any one match is enough. The lambda holds references to locals of this function, which
        // is sound because ServeOneCall returns before they go.
        return anyCaller || TcpPollLink::AddressNames(hubAddress, from) || TcpPollLink::AddressNames(p.hubPhone, from);
    };
    pellMessage::ClearActivity();
    const bool ok = ServeOneCall(s, port, accept, false, QStringLiteral("Waiting for Connect/Cancel..."), {});
    pellLog::WriteLog(G::gsTaskCode, QStringLiteral("End Manual Answer Mode"));
    return ok;
}

bool CallHub(TcpPollSession& s, const StoreParameters& p) {
    // A MaxTrys of zero or less still gives one try.
    const int n = std::max<int>(zolDBRK_Store::gStoreRec.MaxTrys, 1);
    bool connected = false;
    for (int i = 0; i < n && !connected; ++i) {
        if (G::gbCancel || s.isCancelled()) break;
        connected = s.ConnectTcp(p.hubPhone, quint16(p.portNum.trimmed().toUInt()), n);
    }
    bool ok = false;
    if (connected) {
        SendConnect(s);
        show(TcpPollProtocol::kConnect, true, true);
        S::StartTiming();
        ok = TcpPollProtocol::RunCallSession(s);
        S::StopTiming();
        // As in ServeOneCall, what was received is settled even when the call session failed.
        ok = s.FinishReceived() && ok;
    }
    // Reached without a connection as well, so the link is closed before CallHub can be run again
    // on the same session.
    s.pause(5);
    s.CloseTcp();
    return ok;
}

bool RunStoreCall(TcpPollSession& s, const StoreParameters& p) {
    show(QStringLiteral("Begin Store Call TCP Mode"), false, true);
    bool ok = CallHub(s, p);
    // Nobody answers a question in an unattended run.
    while (!ok && !G::gbUnattended && !G::gbCancel &&
           rk_Prompt::show(QStringLiteral("Do You Want To Call Again?"), QCoreApplication::applicationName(),
                           rk_Prompt::Icon::Question, rk_Prompt::Buttons::YesNo) == rk_Prompt::Answer::Yes)
        ok = CallHub(s, p);
    show(QStringLiteral("End Store Call TCP Mode"), false, true);
    return ok;
}

}  // namespace

bool RunTask() {
    const QString store = plainStore(zolDBRK_Common::gCommonRec.StoreNumber);
    pellMessage::ShowTaskHeader(QStringLiteral("TCP Poll"), QStringLiteral("STORE"));
    const StoreParameters p = readParameters();
    LogParameters();
    // Calling the hub has to be asked for with "Y"; a blank or absent CALLHUB= makes the store
    // listen.
    const bool listen = p.callHub != QStringLiteral("Y");
    TcpPollSession::Site site;
    site.storeNumber = store;
    site.version = VersionMajorMinor();
    site.exportFolder = p.exportPath;
    site.importFolder = p.importPath;
    const QString four = pellMessage::FormatStoreNumber(zolDBRK_Common::gCommonRec.StoreNumber);
    // With "0012" in four, the first pattern reads "ST*0012.ZIP*", which ties those files to this
    // store; the second one names no store.
    site.patterns = QStringLiteral("ST*") + four + QStringLiteral(".ZIP*; HBXD*.ZIP");
    site.taskCode = G::gsTaskCode;
    // Its destructor closes the link and removes the status list on leaving RunTask, whichever
    // mode ran.
    TaskSession ts(site);
    ts.session->setOwnHbxdNumber(four);
    const bool ok = listen ? RunManualAnswer(*ts.session, store, p) : RunStoreCall(*ts.session, p);
    return ok;
}

}  // namespace pellRemote_wWinsock
