#include "common/rk_SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

rk_SingleInstance::rk_SingleInstance() = default;
rk_SingleInstance::~rk_SingleInstance() = default;

bool rk_SingleInstance::Acquire(const QString& lockPath, QString* failure) {
    if (failure) failure->clear();
    if (lock_ && lock_->isLocked()) return true;
    lock_ = std::make_unique<QLockFile>(lockPath);
    // Only a live copy holds the lock: one left by a copy that died is taken over.
    lock_->setStaleLockTime(0);
    path_ = lockPath;
    if (lock_->tryLock(0)) return true;
    const QLockFile::LockError error = lock_->error();
    lock_.reset();
    // A missing or read-only folder is no other copy: say what it is instead.
    if (error != QLockFile::LockFailedError && failure) {
        const QFileInfo folder(QFileInfo(lockPath).absolutePath());
        QString why = QStringLiteral("the lock file cannot be written");
        if (!folder.isDir()) why = QStringLiteral("the program folder does not exist");
        else if (error == QLockFile::PermissionError || !folder.isWritable())
            why = QStringLiteral("the program folder cannot be written");
        *failure = why + QStringLiteral(" (") + QDir::toNativeSeparators(lockPath) + QLatin1Char(')');
    }
    return false;
}

void rk_SingleInstance::Release() {
    server_.reset();
    if (lock_) lock_->unlock();
    lock_.reset();
}

namespace {
const QByteArray kRaise = QByteArrayLiteral("RAISE\n");
const QByteArray kRaised = QByteArrayLiteral("OK\n");
}  // namespace

QString rk_SingleInstance::SocketName(const QString& lockPath) {
    const QByteArray id = QCryptographicHash::hash(QFileInfo(lockPath).absoluteFilePath().toUtf8(),
                                                   QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("zol-") + QString::fromLatin1(id);
}

QString rk_SingleInstance::StationLockPath(const QString& folder, const QString& program, const QString& dataFolder,
                                           const QString& station) {
    // One folder however it is written: separators, a trailing one, "." and ".." parts.
    QString data = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(dataFolder.trimmed())).absoluteFilePath());
#ifdef Q_OS_WIN
    data = data.toLower();  // Windows names a folder without regard to case
#endif
    // "1" and " 01" are one station; a station that is no number is named only in the hash,
    // never as a part of the file's name.
    bool numeric = false;
    const qlonglong n = station.trimmed().toLongLong(&numeric);
    const QString sta = numeric ? QString::number(n) : station.trimmed();
    const QByteArray id =
        QCryptographicHash::hash((data + QLatin1Char('\n') + sta).toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QDir(folder).filePath(program + QStringLiteral(".STA") + (numeric ? sta : QString()) + QLatin1Char('.') +
                                 QString::fromLatin1(id) + QStringLiteral(".lock"));
}

bool rk_SingleInstance::Listen(std::function<void()> raise) {
    if (!lock_ || !lock_->isLocked()) return false;
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = SocketName(path_);
    // We hold the lock, so a socket of that name is left by a copy that died.
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
        server_.reset();
        return false;
    }
    QLocalServer* server = server_.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [server, raise] {
        while (QLocalSocket* s = server->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QLocalSocket::readyRead, s, [s, raise] {
                // Only the one request is understood; anything else is dropped unanswered.
                if (s->bytesAvailable() < kRaise.size()) return;
                if (s->read(kRaise.size()) != kRaise) {
                    s->abort();
                    return;
                }
                if (raise) raise();
                s->write(kRaised);
                s->flush();
                s->disconnectFromServer();
            });
        }
    });
    return true;
}

bool rk_SingleInstance::AskToRaise(const QString& lockPath, int timeoutMs) {
    QLocalSocket s;
    s.connectToServer(SocketName(lockPath));
    if (!s.waitForConnected(timeoutMs)) return false;
    s.write(kRaise);
    if (!s.waitForBytesWritten(timeoutMs)) return false;
    while (s.bytesAvailable() < kRaised.size())
        if (!s.waitForReadyRead(timeoutMs)) return false;
    return s.read(kRaised.size()) == kRaised;
}
