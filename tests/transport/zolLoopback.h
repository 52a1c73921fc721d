#pragma once
// What the test servers on loopback share: a free port, and the wait until the server
// started there greets a client.
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace zolLoopback {

inline int freePort() {
    QTcpServer s;
    s.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return s.serverPort();
}

// True once a connection to `port` gets the server's greeting; false when `server` ends
// first or a minute passes (a guard only: a loaded machine may take seconds to start it).
inline bool waitForGreeting(const QProcess& server, int port) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        if (s.waitForConnected(1000) && s.waitForReadyRead(5000)) return true;
        if (server.state() == QProcess::NotRunning) return false;
        QThread::msleep(50);
    }
    return false;
}

}  // namespace zolLoopback
