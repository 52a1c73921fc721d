#pragma once
// The TCP link under the polling protocol: one QTcpSocket (and the QTcpServer that takes a
// caller) on the program's one thread. Every wait serves the window system through the
// yield hook between short socket waits, and ends on the cancel hook, when the socket
// closes or fails, and after its time-out with no byte moving.
#include "transport/TcpPollProtocol.h"

#include <QHostAddress>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

class TcpPollLink {
public:
    struct Hooks {
        std::function<bool()> cancelled;  // Stop or the session's cancel: every wait ends
        std::function<void()> yield;      // serve the window system (unset: process events)
        std::function<void(int ms)> pause;  // the protocol's pauses (unset: blocking sleep)
        // A file's progress: bytes moved of its total.
        std::function<void(qint64 done, qint64 total)> progress;
        // The wait for a caller ends when this says so (the polling window is over).
        std::function<bool()> stopWaitingForCaller;
    };

    explicit TcpPollLink(Hooks hooks = {});
    ~TcpPollLink();
    TcpPollLink(const TcpPollLink&) = delete;
    TcpPollLink& operator=(const TcpPollLink&) = delete;

    // One connection attempt to host:port, ending after `timeoutMs`, on a refusal or on
    // cancel. True when connected. A link that was open is closed first.
    bool connectTo(const QString& host, quint16 port, int timeoutMs = 10000);
    // Starts listening on every address at `port` (0: any free port). False when the port
    // cannot be taken.
    bool listen(quint16 port);
    quint16 listeningPort() const;
    // Why the last listen failed: "port in use", or the system's text.
    QString listenError() const { return listenError_; }
    // Waits for a caller that `accept` takes; a caller it refuses is told through
    // `refused`, disconnected, and the wait goes on. True when a caller is connected; the
    // listener is then closed.
    bool waitForCaller(const std::function<bool(const QHostAddress&)>& accept,
                       const std::function<void(const QHostAddress&)>& refused);
    // The hook that ends the wait for a caller says so (the polling window is over).
    bool stopWaitingForCaller() const { return hooks_.stopWaitingForCaller && hooks_.stopWaitingForCaller(); }
    bool isConnected() const;
    bool isListening() const;
    QHostAddress peerAddress() const;
    quint16 localPort() const;
    // Closes the connection and the listener; what was read and not taken is dropped.
    void close();

    // True when `nameOrAddress` (an IP address, or a host name resolved now) names `peer`;
    // IPv4 addresses match their IPv6-mapped form. A blank text names nobody.
    static bool AddressNames(const QString& nameOrAddress, const QHostAddress& peer);

    // ---- what the protocol's Side needs ----
    bool sendLine(const QString& text);
    void pause(int ms);
    std::optional<QString> nextLine(int timeoutMs);
    TcpPollProtocol::Side::Receipt receiveBytes(qint32 size, const QString& target);
    bool sendFileBytes(const QString& path, qint64 size);

private:
    bool cancelled() const;
    void yieldOnce();
    // Reads what has arrived into the reader; waits up to `ms` for more. True when bytes came.
    bool readSome(int ms);
    bool open() const;

    Hooks hooks_;
    std::unique_ptr<QTcpServer> server_;
    std::unique_ptr<QTcpSocket> socket_;
    TcpPollProtocol::Reader reader_;
    QString listenError_;
};
