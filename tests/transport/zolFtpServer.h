#pragma once
// A real vsftpd on a free loopback port for the FTP tests, started as the user running
// the tests: it then takes anonymous logons only (any password), "anonymous" or "ftp",
// with uploads, renames, deletes and folders allowed in its root folder. The
// configuration file is written here and removed with the server. The server runs under
// `timeout`, so it stops by itself even when a test dies; a kill ends the whole process
// group (the listener and its sessions).
#include "zolLoopback.h"
#include "zolTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

class zolFtpServer {
public:
    zolFtpServer() {
        QDir(tmp_.path()).mkpath(QStringLiteral("root"));
        QDir(tmp_.path()).mkpath(QStringLiteral("empty"));
        QFile::setPermissions(tmp_.file("root"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                     QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                     QFile::ExeOther);
    }
    ~zolFtpServer() { stop(); }

    static bool available() { return !program().isEmpty(); }
    static QString program() {
        QString p = QStandardPaths::findExecutable(QStringLiteral("vsftpd"));
        if (p.isEmpty()) p = QStandardPaths::findExecutable(QStringLiteral("vsftpd"), {QStringLiteral("/usr/sbin")});
        return p;
    }

    // Starts the server; false when it did not listen within 10 s. `passive` and
    // `active` allow the two data connection modes; `port` (0: a free one) is where it
    // listens, so a server stopped comes back where its clients look for it.
    bool start(bool passive = true, bool active = true, int port = 0) {
        port_ = port ? port : zolLoopback::freePort();
        const passwd* pw = getpwuid(getuid());
        const QString conf = configPath();
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        const QString text = QStringLiteral(
                                 "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=%1\n"
                                 "background=NO\nrun_as_launching_user=YES\nftp_username=%2\n"
                                 "anonymous_enable=YES\nlocal_enable=NO\nanon_root=%3\n"
                                 "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
                                 "anon_other_write_enable=YES\nanon_world_readable_only=NO\nanon_umask=022\n"
                                 "pasv_enable=%4\nport_enable=%6\n"
                                 "connect_from_port_20=NO\nsecure_chroot_dir=%5\nseccomp_sandbox=NO\n"
                                 "xferlog_enable=NO\nsyslog_enable=NO\nvsftpd_log_file=/dev/null\n"
                                 "dual_log_enable=NO\nuse_localtime=YES\nidle_session_timeout=120\n")
                                 .arg(port_)
                                 .arg(QString::fromLocal8Bit(pw ? pw->pw_name : "root"), root(), yesNo(passive), tmp_.file("empty"),
                                      yesNo(active));
        f.write(text.toUtf8());
        f.close();
        proc_.setProgram(QStringLiteral("timeout"));
        proc_.setArguments({QStringLiteral("-s"), QStringLiteral("KILL"), QStringLiteral("600"), program(), conf});
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.start();
        if (!proc_.waitForStarted(30000)) return false;
        return zolLoopback::waitForGreeting(proc_, port_);
    }
    // Ends the server at once, sessions included: vsftpd starts each session in a
    // session of its own, so every process below the server is ended by its id.
    void kill() {
        if (proc_.state() == QProcess::NotRunning) return;
        const QList<pid_t> below = descendants(pid_t(proc_.processId()));
        for (pid_t p : below) ::kill(p, SIGKILL);
        ::kill(-pid_t(proc_.processId()), SIGKILL);
        proc_.kill();
        proc_.waitForFinished(5000);
    }
    void stop() {
        kill();
        QFile::remove(configPath());
    }

    quint16 port() const { return quint16(port_); }
    QString root() const { return tmp_.file(QStringLiteral("root")); }
    QString file(const QString& name) const { return root() + QLatin1Char('/') + name; }
    QString configPath() const { return tmp_.file(QStringLiteral("vsftpd.conf")); }
    QStringList files() const { return QDir(root()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

private:
    // Every process whose chain of parents leads to `root`, read from /proc.
    static QList<pid_t> descendants(pid_t root) {
        QHash<pid_t, pid_t> parentOf;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool numeric = false;
            const pid_t pid = entry.toInt(&numeric);
            if (!numeric) continue;
            QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QByteArray text = stat.readAll();
            const qsizetype close = text.lastIndexOf(')');  // the command name may hold blanks
            const QList<QByteArray> fields = text.mid(close + 2).split(' ');
            if (fields.size() > 1) parentOf.insert(pid, pid_t(fields.at(1).toInt()));
        }
        QList<pid_t> out;
        for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
            pid_t p = it.value();
            for (int depth = 0; depth < 16 && p > 1; ++depth, p = parentOf.value(p, 0))
                if (p == root) {
                    out << it.key();
                    break;
                }
        }
        return out;
    }
    static QString yesNo(bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); }

    zolTest::TempDir tmp_;
    QProcess proc_;
    int port_ = 0;
};
