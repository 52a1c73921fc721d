/*
 * Carries text lines and raw file bytes over one TCP connection, which is either dialled by
 * connectTo or accepted by listen followed by waitForCaller. Incoming bytes of both kinds pass
 * through reader_, so nextLine and receiveBytes must be called in the order the peer sends.
 * Waiting is done by polling, with a yield between rounds and a look at the cancel hook. The
 * object holds a listener or a socket, not both: each new start closes what was there, and an
 * accepted caller replaces the listener.
 */
#include "transport/TcpPollLink.h"

#include "common/rk_Ansi.h"
#include "common/rk_Files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {
// The slice of a socket wait between two yields.
constexpr int kSliceMs = 20;
}  // namespace

using Receipt = TcpPollProtocol::Side::Receipt;

TcpPollLink::TcpPollLink(Hooks hooks) : hooks_(std::move(hooks)) {}

TcpPollLink::~TcpPollLink() { close(); }

// The hook is optional; without one, no wait is ever cancelled.
bool TcpPollLink::cancelled() const { return hooks_.cancelled && hooks_.cancelled(); }

// Without a yield hook the Qt event loop gets a turn, so event handlers can run in the middle of a
// wait or a transfer.
void TcpPollLink::yieldOnce() {
    if (hooks_.yield) hooks_.yield();
    else if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

bool TcpPollLink::open() const { return socket_ && socket_->state() == QAbstractSocket::ConnectedState; }

bool TcpPollLink::isConnected() const { return open(); }
bool TcpPollLink::isListening() const { return server_ && server_->isListening(); }
QHostAddress TcpPollLink::peerAddress() const { return socket_ ? socket_->peerAddress() : QHostAddress(); }
quint16 TcpPollLink::localPort() const { return socket_ ? socket_->localPort() : 0; }
quint16 TcpPollLink::listeningPort() const { return server_ ? server_->serverPort() : 0; }

// Aborting discards bytes still queued for sending. The reader is emptied too, or half a line from
// the old link would become the start of the next link's first line.
void TcpPollLink::close() {
    if (socket_) {
        socket_->abort();
        socket_.reset();
    }
    if (server_) {
        server_->close();
        server_.reset();
    }
    reader_.clear();
}

// A literal address is compared directly; a name is resolved first, which blocks until the lookup
// ends, and one matching address is enough. The tolerant comparison lets an IPv4 peer match when
// the socket reports it in its IPv6-mapped form.
bool TcpPollLink::AddressNames(const QString& nameOrAddress, const QHostAddress& peer) {
    const QString text = nameOrAddress.trimmed();
    if (text.isEmpty() || peer.isNull()) return false;
    QList<QHostAddress> addresses;
    const QHostAddress literal(text);
    if (!literal.isNull()) addresses << literal;
    else addresses = QHostInfo::fromName(text).addresses();
    for (const QHostAddress& a : addresses)
        if (a.isEqual(peer, QHostAddress::TolerantConversion)) return true;
    return false;
}

// A failed, cancelled or timed-out attempt leaves no socket behind, and any earlier link or
// listener is gone either way.
bool TcpPollLink::connectTo(const QString& host, quint16 port, int timeoutMs) {
    close();
    socket_ = std::make_unique<QTcpSocket>();
    socket_->connectToHost(host.trimmed(), port);
    QElapsedTimer timer;
    timer.start();
    while (socket_->state() != QAbstractSocket::ConnectedState) {
        if (socket_->state() == QAbstractSocket::UnconnectedState || cancelled() || timer.elapsed() >= timeoutMs)
            break;
        socket_->waitForConnected(kSliceMs);
        yieldOnce();
    }
    if (open()) return true;
    socket_->abort();
    socket_.reset();
    return false;
}

bool TcpPollLink::listen(quint16 port) {
    close();
    server_ = std::make_unique<QTcpServer>();
    listenError_.clear();
    if (!server_->listen(QHostAddress::Any, port)) {
        listenError_ = server_->serverError() == QAbstractSocket::AddressInUseError ? QStringLiteral("port in use")
                                                                                    : server_->errorString();
        server_.reset();
        return false;
    }
    return true;
}

// Has no timeout of its own: it ends with an accepted caller, a hook that says stop, or the loss
// of the listener. A refused caller is dropped and waiting goes on; with no accept function the
// first caller is taken.
bool TcpPollLink::waitForCaller(const std::function<bool(const QHostAddress&)>& accept,
                                const std::function<void(const QHostAddress&)>& refused) {
    while (server_ && server_->isListening()) {
        if (cancelled()) return false;
        if (hooks_.stopWaitingForCaller && hooks_.stopWaitingForCaller()) return false;
        server_->waitForNewConnection(kSliceMs);
        while (QTcpSocket* s = server_->nextPendingConnection()) {
            std::unique_ptr<QTcpSocket> caller(s);
            // The server is the Qt parent of its pending sockets and would delete this one when it
            // is reset below, so ownership passes to the unique_ptr alone.
            caller->setParent(nullptr);
            const QHostAddress from = caller->peerAddress();
            if (accept && !accept(from)) {
                if (refused) refused(from);
                caller->abort();
                continue;
            }
            server_->close();
            server_.reset();
            socket_ = std::move(caller);
            reader_.clear();
            return true;
        }
        yieldOnce();
    }
    return false;
}

// Waits only when nothing is buffered and the link is up, so the remains of a closed link are
// still collected. False covers both silence and a closed link; callers look at the socket state
// to tell them apart.
bool TcpPollLink::readSome(int ms) {
    if (!socket_) return false;
    if (socket_->bytesAvailable() == 0 && socket_->state() == QAbstractSocket::ConnectedState)
        socket_->waitForReadyRead(ms);
    const QByteArray bytes = socket_->readAll();
    if (bytes.isEmpty()) return false;
    reader_.append(bytes);
    return true;
}

// True means the line was queued whole, not that the peer has received it.
bool TcpPollLink::sendLine(const QString& text) {
    if (!open()) return false;
    const QByteArray bytes = TcpPollProtocol::LineBytes(text);
    if (socket_->write(bytes) != bytes.size()) return false;
    socket_->flush();
    yieldOnce();
    return true;
}

// Without a hook, zero or a negative time still sleeps 5 ms, so a loop calling this does not spin.
void TcpPollLink::pause(int ms) {
    if (hooks_.pause) hooks_.pause(ms);
    else QThread::msleep(static_cast<unsigned long>(ms <= 0 ? 5 : ms));
}

// The timeout measures silence, not total time: with 5000 ms, a peer sending one byte each second
// keeps the wait alive even though no line is complete yet.
std::optional<QString> TcpPollLink::nextLine(int timeoutMs) {
    QElapsedTimer idle;
    idle.start();
    for (;;) {
        if (const auto line = reader_.takeLine()) return rk_Ansi::decode(*line);
        if (cancelled() || !socket_) return std::nullopt;
        const bool came = readSome(kSliceMs);
        if (came) {
            idle.restart();
            continue;
        }
        // A closed link may still hold lines that arrived before it closed.
        if (socket_->state() != QAbstractSocket::ConnectedState && socket_->bytesAvailable() == 0) {
            if (const auto line = reader_.takeLine()) return rk_Ansi::decode(*line);
            return std::nullopt;
        }
        if (idle.elapsed() >= timeoutMs) return std::nullopt;
        yieldOnce();
    }
}

// An empty target reads the bytes and throws them away, which keeps the stream in step for the
// next line. A local write failure also lets the transfer run to its end, for the same reason, and
// is reported only afterwards.
Receipt TcpPollLink::receiveBytes(qint32 size, const QString& target) {
    QFile temp;
    bool writing = !target.isEmpty();
    bool writeOk = true;
    if (writing) {
        // Writing under a temporary name leaves an existing target untouched until the whole file
        // has arrived.
        temp.setFileName(rk_Files::gfs_TempNameBeside(target));
        if (!temp.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            writing = false;
            writeOk = false;
        }
    }
    auto dropTemp = [&] {
        if (temp.isOpen()) temp.close();
        if (!temp.fileName().isEmpty()) QFile::remove(temp.fileName());
    };
    reader_.beginFile(size);
    qint64 got = 0;
    if (hooks_.progress) hooks_.progress(0, size);
    QElapsedTimer idle;
    idle.start();
    while (reader_.inFile()) {
        // The reader is asked before the socket because the start of the file may have come in the
        // same read as the line before it.
        const QByteArray bytes = reader_.takeFileBytes();
        if (!bytes.isEmpty()) {
            if (writing && temp.write(bytes) != bytes.size()) writeOk = false;
            got += bytes.size();
            if (hooks_.progress) hooks_.progress(got, size);
            idle.restart();
            continue;
        }
        if (cancelled() || !socket_) break;
        if (readSome(kSliceMs)) {
            idle.restart();
            continue;
        }
        if (socket_->state() != QAbstractSocket::ConnectedState && socket_->bytesAvailable() == 0) break;
        if (idle.elapsed() >= TcpPollProtocol::kIdleTimeoutMs) break;
        yieldOnce();
    }
    if (reader_.inFile()) {
        // The file did not come whole: nothing of it stays, and the stream is out of step.
        dropTemp();
        reader_.clear();
        return Receipt::LinkLost;
    }
    if (target.isEmpty()) return Receipt::Dropped;
    if (!writeOk) {
        dropTemp();
        return Receipt::WriteFailed;
    }
    // Closing writes out what QFile still buffers, so it must come before the move.
    temp.close();
    if (!rk_Files::gfb_MoveIntoPlace(temp.fileName(), target, rk_Files::SaveMode::Replace)) {
        dropTemp();
        return Receipt::WriteFailed;
    }
    return Receipt::Complete;
}

// Sends exactly size bytes: a shorter file fails, and anything beyond size is left out. Each piece
// is queued only once the backlog is down to one piece, which bounds memory use for large files.
bool TcpPollLink::sendFileBytes(const QString& path, qint64 size) {
    if (!open()) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    qint64 handed = 0;
    if (hooks_.progress) hooks_.progress(0, size);
    QElapsedTimer idle;
    idle.start();
    // No queue length equals -1, so the first look counts as movement and restarts the idle clock.
    qint64 lastQueued = -1;
    // Waits until at most `limit` bytes are queued; false when the link fails meanwhile.
    auto drainTo = [&](qint64 limit) {
        while (socket_->bytesToWrite() > limit) {
            if (cancelled() || !open()) return false;
            socket_->waitForBytesWritten(kSliceMs);
            // Lines the peer sends meanwhile wait in the reader.
            const QByteArray in = socket_->readAll();
            if (!in.isEmpty()) reader_.append(in);
            const qint64 queued = socket_->bytesToWrite();
            if (queued != lastQueued) {
                lastQueued = queued;
                idle.restart();
                // Progress counts what has left the queue: with 100 bytes handed over and 30 still
                // queued, it reports 70.
                if (hooks_.progress) hooks_.progress(handed - queued, size);
            } else if (idle.elapsed() >= TcpPollProtocol::kIdleTimeoutMs) {
                return false;
            }
            yieldOnce();
        }
        return true;
    };
    while (handed < size) {
        const QByteArray piece = f.read(std::min(TcpPollProtocol::kPieceBytes, size - handed));
        if (piece.isEmpty()) return false;
        if (socket_->write(piece) != piece.size()) return false;
        socket_->flush();
        handed += piece.size();
        yieldOnce();
        if (!drainTo(TcpPollProtocol::kPieceBytes)) return false;
    }
    // The last pieces may still be queued here, so success waits for an empty queue.
    if (handed != size || !drainTo(0)) return false;
    if (hooks_.progress) hooks_.progress(size, size);
    return open();
}
