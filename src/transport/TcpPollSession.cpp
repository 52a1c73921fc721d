#include "transport/TcpPollSession.h"

#include "common/rk_Files.h"
#include "common/zolError.h"
#include "transport/pellExportFiles_Ops.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace X = pellExportFiles_Ops;

TcpPollLink::Hooks TcpPollSession::linkHooks(TcpPollLink::Hooks outer, const bool* cancelled) {
    TcpPollLink::Hooks h = std::move(outer);
    auto outerCancel = std::move(h.cancelled);
    h.cancelled = [outerCancel, cancelled] { return *cancelled || (outerCancel && outerCancel()); };
    return h;
}

TcpPollSession::TcpPollSession(Site site, Hooks hooks)
    : site_(std::move(site)), hooks_(std::move(hooks)), link_(linkHooks(hooks_.link, &cancelled_)) {
    clock_.start();
}

qint64 TcpPollSession::nowMs() const { return hooks_.clockMs ? hooks_.clockMs() : clock_.elapsed(); }

void TcpPollSession::cancel() {
    cancelled_ = true;
    status(QStringLiteral("TCP Session Canceled"), false, false);
    CloseTcp();
}

bool TcpPollSession::isCancelled() const { return cancelled_ || (hooks_.link.cancelled && hooks_.link.cancelled()); }

void TcpPollSession::status(const QString& text, bool indent, bool logged) {
    if (hooks_.status) hooks_.status(text, indent, logged);
}

bool TcpPollSession::ConnectTcp(const QString& address, quint16 port, int tries) {
    PlaceReceived();
    bool connected = false;
    for (int i = 1; i <= std::max(tries, 1) && !connected; ++i) {
        if (isCancelled()) break;
        connected = link_.connectTo(address, port, 10000);
    }
    status(site_.taskCode + (connected ? QStringLiteral(" Connected") : QStringLiteral(" Unable to Connect")), true, true);
    return connected;
}

bool TcpPollSession::ListenTcp(quint16 port) {
    status(QStringLiteral("Listening to Port ") + QString::number(port), true, false);
    peerStore_.reset();
    PlaceReceived();
    if (isCancelled()) return false;
    if (link_.listen(port)) {
        endListenFailures();
        return true;
    }
    listenFailed(QStringLiteral("Unable To Listen On Port ") + QString::number(port) + QStringLiteral(" - ") +
                 link_.listenError());
    return false;
}

void TcpPollSession::listenFailed(const QString& text) {
    const qint64 now = nowMs();
    if (text != failure_.text) {
        endListenFailures();
        failure_ = {text, 0, now};
        status(text, true, true);
        return;
    }
    ++failure_.untold;
    // A port that stays taken must not fill the log: the retries go on at their pace and
    // the log hears of them once in a while, counted.
    if (now - failure_.loggedAt < kRepeatLogMs) {
        status(text, true, false);
        return;
    }
    endListenFailures();
    failure_ = {text, 0, now};
}

void TcpPollSession::endListenFailures() {
    if (failure_.untold > 0)
        status(failure_.text + QStringLiteral(" (") + QString::number(failure_.untold) +
                   (failure_.untold == 1 ? QStringLiteral(" More Time)") : QStringLiteral(" More Times)")),
               true, true);
    failure_ = {};
}

void TcpPollSession::heard(const QString& line) {
    if (!line.contains(TcpPollProtocol::kStoreReply, Qt::CaseInsensitive)) return;
    const auto n = TcpPollProtocol::StoreNumberOfReply(line);
    if (!n) return;
    peerStore_ = *n;
    if (hooks_.peerNamed) hooks_.peerNamed();
}

TcpPollProtocol::Side::Receipt TcpPollSession::receiveBytes(qint32 size, const QString& target) {
    if (target.isEmpty()) return link_.receiveBytes(size, target);
    // Beside its target, so that placing it is a rename on one file system; the name is
    // one no import or batch pattern takes.
    const QString temp = rk_Files::gfs_TempNameBeside(target);
    const Receipt r = link_.receiveBytes(size, temp);
    if (r == Receipt::Complete) held_.append({temp, target});
    return r;
}

bool TcpPollSession::PlaceReceived() {
    bool ok = true;
    for (const Held& h : std::as_const(held_)) {
        if (rk_Files::gfb_MoveIntoPlace(h.temp, h.target, rk_Files::SaveMode::Replace)) continue;
        QFile::remove(h.temp);
        status(QStringLiteral("Unable To Receive File: ") + h.target, true, true);
        ok = false;
    }
    held_.clear();
    return ok;
}

void TcpPollSession::RemoveReceived() {
    for (const Held& h : std::as_const(held_)) {
        QFile::remove(h.temp);
        status(QStringLiteral("Discarded File: ") + h.target + QStringLiteral(" - The Caller Was Refused"), true, true);
    }
    held_.clear();
}

bool TcpPollSession::WaitForCaller(const std::function<bool(const QHostAddress&)>& accept,
                                   const std::function<void(const QHostAddress&)>& refused) {
    if (isCancelled()) return false;
    status(QStringLiteral("Waiting for Connection..."), false, false);
    const bool connected = link_.waitForCaller(accept, refused);
    status(connected ? QStringLiteral("CONNECT") : QStringLiteral("Unable To Connect - No Answer"), true, true);
    return connected && !isCancelled();
}

void TcpPollSession::CloseTcp() {
    PlaceReceived();
    endListenFailures();
    const bool wasOpen = link_.isConnected() || link_.isListening();
    const quint16 port = link_.isConnected() ? link_.localPort() : link_.listeningPort();
    if (wasOpen) status(QStringLiteral("Close TCP..."), false, false);
    link_.close();
    if (wasOpen) status(QStringLiteral("Communications Port ") + QString::number(port) + QStringLiteral(" Closed"), false, false);
}

bool TcpPollSession::WaitBeforeRetry(int seconds) {
    status(QStringLiteral("Connecting Again In ") + QString::number(seconds) + QStringLiteral(" Seconds..."), false, false);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < qint64(seconds) * 1000) {
        if (isCancelled()) return false;
        QThread::msleep(10);
        if (hooks_.link.yield) hooks_.link.yield();
    }
    return !isCancelled();
}

QString TcpPollSession::importFolder() { return rk_Files::gfs_AddBackslash(site_.importFolder); }

QStringList TcpPollSession::sendList() {
    const QString folder = rk_Files::gfs_RemoveBackslash(site_.exportFolder);
    status(QStringLiteral("Looking for Files To Send in ") + folder + QStringLiteral("..."), false, false);
    X::ClearKillList();
    X::BuildSendList(folder, site_.patterns);
    QStringList out;
    for (const QString& line : X::ReadList(X::kSendList)) {
        if (line.isEmpty()) continue;
        // A site never sends back the hub's HBXD zips that carry its own number.
        const QString name = rk_Files::gfs_FileNameOnly(line);
        if (!ownHbxd_.isEmpty() && name.startsWith(QStringLiteral("HBXD"), Qt::CaseInsensitive) &&
            X::ZipStoreDigits(name) == ownHbxd_)
            continue;
        out << line;
    }
    return out;
}

void TcpPollSession::delivered(const QString& path) {
    try {
        X::AddToKillList(path);
    } catch (const zolRuntimeError&) {
        // The file stays and is sent again next time: the other site replaces it.
        status(QStringLiteral("Unable To Clear File: ") + path, true, true);
    }
}

void TcpPollSession::batchDone(bool) { X::DeleteKillListFiles(); }
