#include "transport/TcpPollSession.h"

#include "common/rk_Files.h"
#include "common/zolError.h"
#include "station/zolDataPath_Ops.h"
#include "transport/pellExportFiles_Ops.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

namespace X = pellExportFiles_Ops;

namespace {

// The held list (heldList), one held file a line: "W" (its sender keeps it) or "P" (its sender let it
// go), a Tab, the temporary copy, a Tab, the file's place.
constexpr char kKeptBySender = 'W';
constexpr char kLetGo = 'P';

// The list of what the sessions of this station's run hold: one list per station lock, so
// that the run that holds the lock is the list's only writer, and a start that takes the
// lock knows that whatever the list names was left by a run that died.
QString heldList() {
    QString lock = zolDataPath_Ops::gfs_StationLockFile(QStringLiteral("zolPell"));
    if (lock.endsWith(QStringLiteral(".lock"), Qt::CaseInsensitive)) lock.chop(5);
    return lock + QStringLiteral(".TCPHELD.LST");
}

// A line of the list names a temporary copy beside its place, as gfs_TempNameBeside makes
// them; anything else is not this program's and is left alone.
bool isHeldCopyOf(const QString& temp, const QString& target) {
    const QFileInfo t(temp), p(target);
    if (t.absolutePath() != p.absolutePath() || p.fileName().isEmpty()) return false;
    const QRegularExpression ours(QStringLiteral("^~") + QRegularExpression::escape(p.fileName()) +
                                  QStringLiteral("\\.[0-9a-f]{1,8}\\.tmp$"));
    return ours.match(t.fileName()).hasMatch();
}

}  // namespace

QString TcpPollSession::HeldListPath() { return heldList(); }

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
    FinishReceived();
    newPeer();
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
    FinishReceived();
    newPeer();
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

void TcpPollSession::newPeer() {
    peerPlaces_ = false;
    placedListEnded_ = false;
}

std::optional<QString> TcpPollSession::nextLine(int timeoutMs) {
    for (;;) {
        std::optional<QString> line = link_.nextLine(timeoutMs);
        if (!line || !tookPlacingLine(*line)) return line;
    }
}

bool TcpPollSession::tookPlacingLine(const QString& line) {
    if (line.trimmed().compare(TcpPollProtocol::kPlacesAtEnd, Qt::CaseInsensitive) == 0) {
        peerPlaces_ = true;
        return true;
    }
    if (line.startsWith(TcpPollProtocol::kPlacedReply, Qt::CaseInsensitive)) {
        const QString name = line.mid(TcpPollProtocol::kPlacedReply.size()).trimmed();
        for (qsizetype i = 0; i < unnamed_.size(); ++i) {
            if (rk_Files::gfs_FileNameOnly(unnamed_[i]).compare(name, Qt::CaseInsensitive) != 0) continue;
            const QString path = unnamed_.takeAt(i);
            // The file is placed at the peer: it leaves here now.
            if (!QFile::remove(path) && QFileInfo::exists(path))
                status(QStringLiteral("Unable To Clear File: ") + path, true, true);
            break;
        }
        return true;
    }
    if (line.trimmed().compare(TcpPollProtocol::kFilesPlaced, Qt::CaseInsensitive) == 0) {
        placedListEnded_ = true;
        return true;
    }
    return false;
}

bool TcpPollSession::peerPlacedAll(int timeoutMs) {
    while (timeoutMs > 0 && !unnamed_.isEmpty() && !placedListEnded_) {
        const std::optional<QString> line = link_.nextLine(timeoutMs);
        if (!line) break;
        tookPlacingLine(*line);
    }
    const bool all = unnamed_.isEmpty();
    keepUnnamed();
    return all;
}

void TcpPollSession::keepUnnamed() {
    for (const QString& path : std::as_const(unnamed_))
        status(QStringLiteral("Kept For The Next Call: ") + path, true, true);
    unnamed_.clear();
}

bool TcpPollSession::saveHeld() {
    const QString list = heldList();
    if (held_.isEmpty()) {
        rk_Files::gp_KillIfExists(list);
        return true;
    }
    QByteArray bytes;
    for (const Held& h : std::as_const(held_))
        bytes += (h.released ? kLetGo : kKeptBySender) + QByteArray("\t") + h.temp.toUtf8() + '\t' + h.target.toUtf8() + '\n';
    return rk_Files::gfb_SaveFileAtomic(list, bytes);
}

TcpPollProtocol::Side::Receipt TcpPollSession::receiveBytes(qint32 size, const QString& target) {
    if (target.isEmpty()) return link_.receiveBytes(size, target);
    // Beside its target, so that placing it is a rename on one file system; the name is
    // one no import or batch pattern takes. It is listed before its first byte comes, so a
    // run killed meanwhile leaves nothing the next run does not find.
    const QString temp = rk_Files::gfs_TempNameBeside(target);
    held_.append({temp, target, false});
    if (!saveHeld()) {
        held_.removeLast();
        return link_.receiveBytes(size, QString()) == Receipt::LinkLost ? Receipt::LinkLost : Receipt::WriteFailed;
    }
    const Receipt r = link_.receiveBytes(size, temp);
    if (r != Receipt::Complete) {
        held_.removeLast();
        saveHeld();
        return r;
    }
    // An older sender deletes the file on "END TRANSFER": from then on it must be placed,
    // also by the next run should this one die first.
    if (!peerPlaces_) {
        held_.last().released = true;
        if (!saveHeld()) {
            QFile::remove(temp);
            held_.removeLast();
            saveHeld();
            return Receipt::WriteFailed;
        }
    }
    return Receipt::Held;
}

bool TcpPollSession::placeOne(const QString& temp, const QString& target) {
    // A zip of its name waiting here unimported keeps its place: this one takes the next.
    QString placed;
    if (X::PlaceReceivedZip(temp, target, &placed)) {
        status(QStringLiteral("Received ") + target + X::PlacedAsText(rk_Files::gfs_FileNameOnly(target), placed), true, true);
        return true;
    }
    QFile::remove(temp);
    status(QStringLiteral("Unable To Receive File: ") + target, true, true);
    return false;
}

bool TcpPollSession::PlaceReceived() {
    if (held_.isEmpty()) return true;
    bool ok = true;
    QStringList placed;
    for (const Held& h : std::as_const(held_)) {
        if (placeOne(h.temp, h.target)) placed << rk_Files::gfs_FileNameOnly(h.target);
        else ok = false;
    }
    held_.clear();
    saveHeld();
    // Only now may the peer let them go; one it is not told of it sends again.
    if (peerPlaces_ && link_.isConnected()) {
        for (const QString& name : std::as_const(placed)) link_.sendLine(TcpPollProtocol::kPlacedReply + name);
        link_.sendLine(TcpPollProtocol::kFilesPlaced);
    }
    return ok;
}

bool TcpPollSession::FinishReceived() {
    bool ok = true;
    for (const Held& h : std::as_const(held_)) {
        if (h.released) {
            ok = placeOne(h.temp, h.target) && ok;
            continue;
        }
        QFile::remove(h.temp);
        status(QStringLiteral("Dropped File: ") + h.target + QStringLiteral(" - Its Sender Keeps It"), true, true);
    }
    if (!held_.isEmpty()) {
        held_.clear();
        saveHeld();
    }
    keepUnnamed();
    return ok;
}

void TcpPollSession::RemoveReceived() {
    for (const Held& h : std::as_const(held_)) {
        QFile::remove(h.temp);
        status(QStringLiteral("Discarded File: ") + h.target + QStringLiteral(" - The Caller Was Refused"), true, true);
    }
    held_.clear();
    saveHeld();
}

int TcpPollSession::FinishKilledSession(const std::function<void(const QString& text)>& log) {
    const QString list = heldList();
    QFile f(list);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    int settled = 0;
    for (const QByteArray& line : lines) {
        const QStringList parts = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (parts.size() != 3 || parts[0].size() != 1 || !isHeldCopyOf(parts[1], parts[2])) continue;
        const QString &temp = parts[1], &target = parts[2];
        // A file whose bytes were still coming left only the link's part-written copy.
        rk_Files::gp_RemoveStaleTempsBeside(temp);
        if (!QFileInfo::exists(temp)) continue;
        ++settled;
        if (parts[0] == QLatin1Char(kLetGo)) {
            QString placed;
            if (X::PlaceReceivedZip(temp, target, &placed)) {
                if (log) log(QStringLiteral("Received ") + target + X::PlacedAsText(rk_Files::gfs_FileNameOnly(target), placed));
                continue;
            }
            QFile::remove(temp);
            if (log) log(QStringLiteral("Unable To Receive File: ") + target);
            continue;
        }
        QFile::remove(temp);
        if (log) log(QStringLiteral("Dropped File: ") + target + QStringLiteral(" - Its Sender Keeps It"));
    }
    rk_Files::gp_KillIfExists(list);
    return settled;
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
    FinishReceived();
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
    QString refused;
    const QStringList lines = X::ReadList(X::kSendList, &refused);
    if (!refused.isEmpty()) status(QStringLiteral("Unable To Read The Send List: ") + refused, true, true);
    for (const QString& line : lines) {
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
    // A peer that places at the session's end names the file when it has: it waits here
    // until then.
    if (peerPlaces_) {
        unnamed_ << path;
        return;
    }
    try {
        X::AddToKillList(path);
    } catch (const zolRuntimeError&) {
        // The file stays and is sent again next time: the other site replaces it.
        status(QStringLiteral("Unable To Clear File: ") + path, true, true);
    }
}

void TcpPollSession::batchDone(bool) {
    if (!X::DeleteKillListFiles())
        status(QStringLiteral("Unable To Clear Files: The List Of Files Sent Is Not As Written"), true, true);
}
