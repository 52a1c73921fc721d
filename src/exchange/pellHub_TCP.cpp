#include "exchange/pellHub_TCP.h"

#include "exchange/pellAutoPoll.h"
#include "exchange/pellCallList.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellPell_Ops.h"
#include "exchange/pellPolling_Status_ops.h"
#include "exchange/pellRemote_wWinsock.h"
#include "exchange/pellRunAll_Frame.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "transport/pellExportFiles_Ops.h"

#include <QThread>

namespace pellHub_TCP {

namespace G = pellGlobal;
namespace F = pellRunAll_Frame;
namespace S = pellPolling_Status_ops;
namespace W = pellRemote_wWinsock;

namespace {

int gEndPauseMs = 2000;

struct HubParameters {
    QString manual, exportPath, importPath, callIn;
};

void show(const QString& text, bool indent, bool logged) {
    if (indent) pellMessage::ShowActivityIndented(text, logged);
    else pellLog::ShowActivity(text, logged);
}

QString today() { return pellPell_Ops::Now().date().toString(QStringLiteral("yyyyMMdd")); }
int hhmmNow() {
    const QTime t = pellPell_Ops::Now().time();
    return t.hour() * 100 + t.minute();
}

qint64 storeValue(const QString& text) { return pellMessage::DigitsValue(text).toLongLong(); }

// The hub's batch for one store: its HB zips, also those set aside as ...ZIP<stamp>OLD.
QString patternsFor(qint64 store) {
    return QStringLiteral("HB*") + pellMessage::FormatStoreNumber(store) + QStringLiteral(".ZIP*");
}

bool readStoresRow(int op) {
    try {
        return ZolDBRK_MSDE::DBOperation(G::kStoresTable, op, 0);
    } catch (const std::exception&) {
        return false;
    }
}

// A file the store left may stay only when it is the store's own: otherwise "Refused File:
// <name> - Not A File Of Store #<store>" (indented, logged).
bool keepsFileOf(TcpPollSession& s, const QString& name, qint64 store) {
    if (pellExportFiles_Ops::IsFileOfStore(name, pellMessage::FormatStoreNumber(store))) return true;
    s.status(QStringLiteral("Refused File: ") + name + QStringLiteral(" - Not A File Of Store #") + QString::number(store),
             true, true);
    return false;
}

struct Outcome {
    bool connected = false;
    bool storeChecked = false;
    bool ok = false;
};

// One call of a store: connect (up to `tries` attempts), the session, close.
Outcome ConnectHubSession(TcpPollSession& s, const QString& address, quint16 port, int tries, qint64 store) {
    Outcome o;
    s.site().patterns = patternsFor(store);
    o.connected = s.ConnectTcp(address, port, tries);
    if (o.connected) {
        W::SendConnect(s);
        show(TcpPollProtocol::kConnect, true, true);
        S::StartTiming();
        // The store answered with its number before any file moves: it leaves only its own.
        s.setMayKeep([&s, store](const QString& name) { return keepsFileOf(s, name, store); });
        const TcpPollProtocol::HubSessionResult r = TcpPollProtocol::RunHubSession(s, store);
        s.setMayKeep({});
        S::StopTiming();
        o.storeChecked = r.storeChecked;
        o.ok = s.FinishReceived() && r.ok;
    }
    s.pause(5);
    s.CloseTcp();
    return o;
}

bool RunManualConnection(TcpPollSession& s, const HubParameters& p) {
    const qint64 store = storeValue(p.manual);
    const QString storeText = QString::number(store);
    QString last;
    bool ok = false;
    int tries = 1;
    if (!S::LoadStorePolling(p.manual, storeText, last)) {
        show(QStringLiteral("Can't find Store Polling Info for ") + storeText, false, true);
    } else {
        const auto& row = zolDBRK_Store::gStoreRec;
        const QString address = row.IPAddress.trimmed();
        const quint16 port = quint16(row.Port);
        tries = std::max<int>(row.MaxTrys, 1);
        W::CheckStoreAddress(address, storeText);
        for (;;) {
            show(QStringLiteral("Begin TCP Manual Connection Mode"), false, true);
            show(QStringLiteral("Connecting Store #") + storeText + QStringLiteral(" at ") + address, false, true);
            if (ConnectHubSession(s, address, port, tries, store).ok) {
                ok = true;
                break;
            }
            // Nobody stops an unattended run ("U" as well as "UA"): one failed cycle ends
            // the connection and the list goes on. A user gets the pause between tries.
            if (G::gbUnattended || G::goPoll_Parameter.Mode == QStringLiteral("UA") || G::gbCancel || s.isCancelled())
                break;
            pellDisplay::yieldOnce();
            if (!s.WaitBeforeRetry(W::RetrySeconds())) break;
        }
    }
    if (ok) S::SetManualStatus(p.manual, today(), hhmmNow());
    else S::MarkFailure(p.manual, QStringLiteral("Receiving store not online"), today(), tries);
    S::SaveStorePolling(p.manual, p.manual);
    return ok;
}

struct CallResult {
    bool done = false;
    bool ok = false;
};

CallResult CallStore(TcpPollSession& s, const QString& address, quint16 port, int tries, qint64 store) {
    for (int i = 1; i <= tries; ++i) {
        pellDisplay::yieldOnce();
        show(QStringLiteral("Connection ") + QString::number(i) + QStringLiteral(" of ") + QString::number(tries) +
                 QStringLiteral(" to Store #") + QString::number(store) + QStringLiteral(" at ") + address,
             false, true);
        const Outcome o = ConnectHubSession(s, address, port, tries, store);
        if (o.ok) {
            S::MarkSuccess(today(), hhmmNow());
            return {true, true};
        }
        if (G::gbCancel || s.isCancelled()) return {};
        if (o.connected && !o.storeChecked) return {};
        if (i == tries) {
            S::MarkFailure(QString(), QStringLiteral("No Answer"), today(), i);
            return {true, false};
        }
        if (!s.WaitBeforeRetry(W::RetrySeconds())) return {};
    }
    return {};
}

bool RunAutoCall(TcpPollSession& s) {
    bool ok = true;
    if (pellCallList::SelectStoresToPoll(QStringLiteral("T"))) {
        pellMessage::ClearActivity();
        show(QStringLiteral("Begin Remote Auto Call Mode"), false, true);
        // Before any row is loaded the window counts as over.
        QString start = QStringLiteral("0"), end = QStringLiteral("0"), last;
        pellCallList::WalkCallList(
            [&](int, clsStoreInfo& entry) {
                pellCallList::Visit v;
                const qint64 store = storeValue(entry.Store());
                const QString storeText = QString::number(store);
                const int tries = entry.MaxTrys().trimmed().toInt();
                const QString address = entry.Phone().trimmed();
                if (address.isEmpty()) {
                    pellLog::WriteLog(G::gsTaskCode,
                                      QStringLiteral("Skipping Store #") + storeText + QStringLiteral(" - No IPAddress Number"));
                } else if (S::LoadStorePolling(QString(), storeText, last)) {
                    const auto& row = zolDBRK_Store::gStoreRec;
                    start = row.PollAfter;
                    end = row.PollBefore;
                    const quint16 port = quint16(row.Port);
                    if (pellPell_Ops::IsInPollingWindow(start, end) && tries > 0) {
                        v.called = true;
                        const CallResult r = CallStore(s, address, port, tries, store);
                        v.done = r.done;
                        if (r.done && !r.ok) ok = false;
                    }
                }
                v.leave = s.isCancelled() || pellPell_Ops::IsPollingWindowOver(start, end);
                return v;
            },
            [&] { return G::gbCancel || s.isCancelled(); });
        if (!G::gbCancel && !s.isCancelled()) show(QStringLiteral("No More Stores To Call"), false, false);
        if (G::gbCancel || s.isCancelled()) ok = false;
    }
    if (W::WirePauses()) QThread::msleep(static_cast<unsigned long>(gEndPauseMs));
    pellLog::WriteLog(G::gsTaskCode, QStringLiteral("End Auto Call Mode"));
    return ok;
}

// The TCP stores (not this site) whose IPAddress names the caller.
QList<qint64> storesAt(const QHostAddress& from) {
    const StoreRecord keep = zolDBRK_Store::gStoreRec;
    const qint64 own = zolDBRK_Common::gCommonRec.StoreNumber;
    QList<qint64> found;
    for (bool more = readStoresRow(opGetFirst); more; more = readStoresRow(opGetNext)) {
        const auto& row = zolDBRK_Store::gStoreRec;
        const qint64 n = storeValue(row.StoreNumber);
        if (n == own || row.PollMethod != QStringLiteral("T")) continue;
        if (TcpPollLink::AddressNames(row.IPAddress, from)) found << n;
    }
    zolDBRK_Store::gStoreRec = keep;
    return found;
}

QString shownAddress(const QHostAddress& from) {
    bool v4 = false;
    const quint32 ip4 = from.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4).toString() : from.toString();
}

bool RunListen(TcpPollSession& s) {
    // The port is the hub's own row's, whatever row an earlier task left in the record.
    if (!pellAutoPoll::ReadOwnStoreRow()) {
        show(QStringLiteral("Can't find Store Polling Info for ") + QString::number(zolDBRK_Common::gCommonRec.StoreNumber),
             false, true);
        return false;
    }
    const quint16 port = quint16(zolDBRK_Store::gStoreRec.Port);
    pellMessage::ClearActivity();
    show(QStringLiteral("Begin Auto Call In TCP Mode"), false, true);
    const bool anyCaller = W::AcceptAnyCaller();
    QList<qint64> candidates;
    QHostAddress from;
    qint64 shownStore = 0;
    // The caller was refused, or left a file that is not its store's: the session fails
    // and the task ends failing, rather than waiting for the same caller again.
    bool refused = false, fileRefused = false;
    auto accept = [&](const QHostAddress& caller) {
        candidates = storesAt(caller);
        from = caller;
        return !candidates.isEmpty() || anyCaller;
    };
    auto called = [&](qint64 store) {
        show(QStringLiteral("Store #") + QString::number(store) + QStringLiteral(" Called"), true, true);
        shownStore = store;
    };
    // Who the caller is, judged again whenever it matters, for its number may come late:
    // the number it gave ("STORE=") must be a store whose address it calls from; without a
    // number (an older store program) its address must name one store alone. The store it
    // is; 0 for a caller let in unknown (AcceptAnyCaller); nullopt when it is refused. A
    // refusal is said once, ends the link and takes back every file the caller left, so
    // nothing it sent waits where an import would take it.
    auto identify = [&]() -> std::optional<qint64> {
        if (refused) return std::nullopt;
        const std::optional<qint64> claimed = s.peerStore();
        QString why;
        qint64 store = 0;
        if (claimed) {
            if (candidates.contains(*claimed)) store = *claimed;
            else
                why = QStringLiteral("Caller Refused: Store #") + QString::number(*claimed) +
                      QStringLiteral(" Does Not Call From ") + shownAddress(from);
        } else if (candidates.size() == 1) {
            store = candidates.first();
        } else if (candidates.size() > 1) {
            QStringList numbers;
            for (qint64 n : candidates) numbers << QStringLiteral("#") + QString::number(n);
            why = QStringLiteral("Caller Not Identified: ") + shownAddress(from) + QStringLiteral(" Is The Address Of Stores ") +
                  numbers.join(QStringLiteral(", "));
        }
        if (why.isEmpty()) return store;
        show(why, true, true);
        refused = true;
        s.RemoveReceived();
        s.link().close();
        return std::nullopt;
    };
    s.setPeerNamed([&] { identify(); });
    // The caller gets a batch only once it is known to be one store, and only that store's.
    s.setMayBatch([&] {
        const std::optional<qint64> store = identify();
        if (!store) return false;
        // An unknown caller (let in by AcceptAnyCaller) is sent nothing.
        if (*store != 0 && *store != shownStore) called(*store);
        s.site().patterns = *store != 0 ? patternsFor(*store) : QString();
        return true;
    });
    // It leaves only files of that store; an unknown caller leaves nothing.
    s.setMayKeep([&](const QString& name) {
        const std::optional<qint64> store = identify();
        if (!store) return false;
        if (*store != 0 && keepsFileOf(s, name, *store)) return true;
        if (*store == 0)
            show(QStringLiteral("Refused File: ") + name + QStringLiteral(" - The Caller Is No Known Store"), true, true);
        fileRefused = true;
        return false;
    });
    const bool ok = W::ServeOneCall(
        s, port, accept, true, QString(),
        [&] {
            shownStore = 0;
            refused = fileRefused = false;
            s.site().patterns.clear();
            if (candidates.size() == 1) called(candidates.first());
        },
        [&] { return refused || fileRefused; });
    s.setMayBatch({});
    s.setMayKeep({});
    s.setPeerNamed({});
    pellLog::WriteLog(G::gsTaskCode, QStringLiteral("End Auto Call In TCP Mode"));
    return ok;
}

}  // namespace

void SetEndPauseForTests(int ms) { gEndPauseMs = ms; }

bool RunTask() {
    pellMessage::ShowTaskHeader(QStringLiteral("TCP Poll"), QStringLiteral("HUB"));
    HubParameters p;
    p.manual = F::Param(QStringLiteral("MANUAL="));
    p.exportPath = F::ReadFolder(QStringLiteral("EXPORTPATH="), false);
    p.importPath = F::ReadFolder(QStringLiteral("IMPORTPATH="), false);
    p.callIn = F::Param(QStringLiteral("CALLIN="));
    W::LogParameters();
    const QString multi = zolDBRK_Common::gCommonRec.MultiStore.trimmed();
    if (multi != QStringLiteral("Y") && multi != QStringLiteral("H")) {
        pellLog::WriteLog(G::gsTaskCode, QStringLiteral("Can't Continue - Not Registered As Hub"));
        return false;
    }
    TcpPollSession::Site site;
    site.storeNumber = QString::number(zolDBRK_Common::gCommonRec.StoreNumber);
    site.version = W::VersionMajorMinor();
    site.exportFolder = p.exportPath;
    site.importFolder = p.importPath;
    site.taskCode = G::gsTaskCode;
    W::TaskSession ts(site);
    ts.session->setOwnHbxdNumber(pellMessage::FormatStoreNumber(zolDBRK_Common::gCommonRec.StoreNumber));
    if (p.callIn == QStringLiteral("Y")) return RunListen(*ts.session);
    if (!p.manual.trimmed().isEmpty()) return RunManualConnection(*ts.session, p);
    return RunAutoCall(*ts.session);
}

}  // namespace pellHub_TCP
