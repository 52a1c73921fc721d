#pragma once
// A small file system of a test's own (a tmpfs of a given size), to meet a folder that
// cannot be written the way root meets it too: mounted read-only, or full. Root ignores
// permission bits, and CI runs as root; mounting needs root as well, so a test that uses
// this skips itself elsewhere, saying why (missing()).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace zolTest {

class SmallMount {
public:
    // Mounts a tmpfs of `kilobytes` at `folder` (made when missing).
    SmallMount(const QString& folder, int kilobytes) : folder_(folder) {
        QDir().mkpath(folder);
#ifdef Q_OS_UNIX
        if (::geteuid() != 0) {
            missing_ = QStringLiteral("mounting a small file system needs root");
            return;
        }
        mounted_ = run({QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                        QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), folder});
#else
        missing_ = QStringLiteral("a small file system is mounted on Linux only");
#endif
    }
    ~SmallMount() {
        if (mounted_) run({QStringLiteral("umount"), QStringLiteral("-l"), folder_});
    }
    SmallMount(const SmallMount&) = delete;
    SmallMount& operator=(const SmallMount&) = delete;

    // Why there is no mount ("" when there is one).
    QString missing() const { return mounted_ ? QString() : missing_; }
    // Makes the mounted file system read-only.
    bool makeReadOnly() { return run({QStringLiteral("mount"), QStringLiteral("-o"), QStringLiteral("remount,ro"), folder_}); }
    // Fills the file system to its last byte with the file `name`.
    bool fill(const QString& name = QStringLiteral("FILLER")) {
        QFile f(folder_ + QLatin1Char('/') + name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
        const QByteArray block(64 * 1024, 'x');
        while (f.write(block) == block.size()) {
        }
        while (f.write("x", 1) == 1) {
        }
        return f.error() != QFileDevice::NoError;
    }

private:
    bool run(const QStringList& command) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(command.first(), command.mid(1));
        const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!ok) missing_ = command.join(QLatin1Char(' ')) + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll());
        return ok;
    }

    QString folder_, missing_;
    bool mounted_ = false;
};

}  // namespace zolTest
