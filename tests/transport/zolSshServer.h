#pragma once
// A real OpenSSH sshd on a free loopback port for the SFTP tests, run as the user
// running the tests with throw-away keys from ssh-keygen: a host key (replaceable, to
// play a server whose key changed) and a user key, the only way in (sshd run by an
// ordinary user cannot check passwords). Configuration, keys, authorized_keys and the
// SFTP root folder live in a temporary folder removed with the server; sftp sessions
// start in root(). The server runs under `timeout`, so it stops by itself even when a
// test dies. Run as root, sshd needs its privilege-separation folder, made when missing.
#include "zolLoopback.h"
#include "zolTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

class zolSshServer {
public:
    zolSshServer() { QDir(tmp_.path()).mkpath(QStringLiteral("root")); }
    ~zolSshServer() { stop(); }

    static QString sshd() {
        QString p = QStandardPaths::findExecutable(QStringLiteral("sshd"), {QStringLiteral("/usr/sbin")});
        return p.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("sshd")) : p;
    }
    static QString keygen() { return QStandardPaths::findExecutable(QStringLiteral("ssh-keygen")); }
    static bool available() { return !sshd().isEmpty() && !keygen().isEmpty(); }

    // Makes the keys (a new host key each call) and starts the server on a new port
    // unless `samePort`; false when it did not listen within 10 s.
    bool start(bool samePort = false) {
        stop();
        if (!makeKey(hostKey()) || (!QFile::exists(userKey()) && !makeKey(userKey()))) return false;
        QFile::remove(authorizedKeys());
        QFile::copy(userKey() + QStringLiteral(".pub"), authorizedKeys());
        if (getuid() == 0) QDir().mkpath(QStringLiteral("/run/sshd"));
        if (!samePort || port_ == 0) port_ = zolLoopback::freePort();
        const passwd* pw = getpwuid(getuid());
        user_ = QString::fromLocal8Bit(pw ? pw->pw_name : "root");
        QFile f(configPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        f.write(QStringLiteral("ListenAddress 127.0.0.1\nPort %1\nHostKey %2\nAuthorizedKeysFile %3\n"
                               "PasswordAuthentication no\nKbdInteractiveAuthentication no\nPubkeyAuthentication yes\n"
                               "PermitRootLogin prohibit-password\nStrictModes no\nUsePAM no\nPidFile none\n"
                               "AllowUsers %4\nSubsystem sftp internal-sftp -d %5\nLogLevel ERROR\n")
                    .arg(port_)
                    .arg(hostKey(), authorizedKeys(), user_, root())
                    .toUtf8());
        f.close();
        proc_.setProgram(QStringLiteral("timeout"));
        proc_.setArguments({QStringLiteral("-s"), QStringLiteral("KILL"), QStringLiteral("600"), sshd(), QStringLiteral("-D"),
                            QStringLiteral("-e"), QStringLiteral("-f"), configPath()});
        proc_.setProcessChannelMode(QProcess::MergedChannels);
        proc_.start();
        if (!proc_.waitForStarted(30000)) return false;
        return zolLoopback::waitForGreeting(proc_, port_);
    }
    // `timeout` passes the TERM on to sshd, which ends with its listener.
    void stop() {
        if (proc_.state() == QProcess::NotRunning) return;
        proc_.terminate();
        if (!proc_.waitForFinished(5000)) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }
    QString output() { return QString::fromLocal8Bit(proc_.readAll()); }

    quint16 port() const { return quint16(port_); }
    QString user() const { return user_; }
    QString root() const { return tmp_.file(QStringLiteral("root")); }
    QString file(const QString& name) const { return root() + QLatin1Char('/') + name; }
    QStringList files() const { return QDir(root()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QString userKey() const { return tmp_.file(QStringLiteral("user_key")); }
    QString folder() const { return tmp_.path(); }

private:
    QString hostKey() const { return tmp_.file(QStringLiteral("host_key")); }
    QString authorizedKeys() const { return tmp_.file(QStringLiteral("authorized_keys")); }
    QString configPath() const { return tmp_.file(QStringLiteral("sshd_config")); }
    static bool makeKey(const QString& path) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".pub"));
        QProcess p;
        p.start(keygen(), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                           QString(), QStringLiteral("-f"), path});
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }

    zolTest::TempDir tmp_;
    QProcess proc_;
    int port_ = 0;
    QString user_;
};
