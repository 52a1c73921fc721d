#include "common/rk_SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

rk_SingleInstance::rk_SingleInstance() = default;
rk_SingleInstance::~rk_SingleInstance() { Release(); }

namespace {

// What the lock file says of its holder, for a person who looks: the process number, the
// program and the machine (the layout Qt's own lock files use). Nothing decides by it.
QByteArray holderText() {
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + QCoreApplication::applicationName().toUtf8() +
           '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

// Why the lock at `lockPath` could not be taken, with the system's own words.
QString refusal(const QString& lockPath, const QString& systemReason) {
    const QFileInfo folder(QFileInfo(lockPath).absolutePath());
    QString why = QStringLiteral("the lock file cannot be written");
    if (!folder.isDir()) why = QStringLiteral("the program folder does not exist");
    else if (!QFileInfo::exists(lockPath)) why = QStringLiteral("the program folder cannot be written");
    return why + QStringLiteral(" (") + QDir::toNativeSeparators(lockPath) + QStringLiteral(": ") + systemReason +
           QLatin1Char(')');
}

}  // namespace

bool rk_SingleInstance::held() const {
#ifdef Q_OS_WIN
    return handle_ != nullptr;
#else
    return fd_ >= 0;
#endif
}

bool rk_SingleInstance::Acquire(const QString& lockPath, QString* failure) {
    if (failure) failure->clear();
    if (held()) return true;
    path_ = lockPath;
#ifdef Q_OS_WIN
    // Opened for writing and shared for reading only: a second opener meets a sharing
    // violation while the holder lives, and the system closes a dead holder's handle.
    const std::wstring native = QDir::toNativeSeparators(lockPath).toStdWString();
    HANDLE h = CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) return false;
        if (failure) *failure = refusal(lockPath, QStringLiteral("system error %1").arg(code));
        return false;
    }
    SetEndOfFile(h);
    const QByteArray text = holderText();
    DWORD written = 0;
    WriteFile(h, text.constData(), DWORD(text.size()), &written, nullptr);
    handle_ = h;
    return true;
#else
    const QByteArray native = QFile::encodeName(lockPath);
    // A holder that ends removes its file while still holding it, so the file opened here
    // may be gone (or another's) by the time its lock is had: then it is opened again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (failure) *failure = refusal(lockPath, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            ::close(fd);
            if (e == EWOULDBLOCK || e == EAGAIN) return false;  // a live copy holds it
            if (e == EINTR) continue;
            if (failure) *failure = refusal(lockPath, QString::fromLocal8Bit(std::strerror(e)));
            return false;
        }
        struct stat opened{}, named{};
        if (::fstat(fd, &opened) != 0 || ::stat(native.constData(), &named) != 0 || opened.st_dev != named.st_dev ||
            opened.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        // Whatever the file held (nothing, if its maker was killed before writing) is
        // replaced by this holder's text; a text that cannot be written loses no hold.
        const QByteArray text = holderText();
        if (::ftruncate(fd, 0) == 0) {
            const ssize_t n = ::pwrite(fd, text.constData(), size_t(text.size()), 0);
            (void)n;
        }
        fd_ = fd;
        return true;
    }
    if (failure) *failure = refusal(lockPath, QStringLiteral("the file kept being replaced"));
    return false;
#endif
}

void rk_SingleInstance::Release() {
    server_.reset();
    if (!held()) return;
#ifdef Q_OS_WIN
    CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
    DeleteFileW(QDir::toNativeSeparators(path_).toStdWString().c_str());
#else
    // Removed while still held, so that no later copy takes a file on its way out.
    ::unlink(QFile::encodeName(path_).constData());
    ::close(fd_);
    fd_ = -1;
#endif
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
    // One folder however it is written: separators, a trailing one, "." and ".." parts, and
    // symbolic links anywhere on its way (a folder that is not there goes by its spelling).
    const QFileInfo given(QDir::fromNativeSeparators(dataFolder.trimmed()));
    const QString canonical = given.canonicalFilePath();
    QString data = canonical.isEmpty() ? QDir::cleanPath(given.absoluteFilePath()) : canonical;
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
    if (!held()) return false;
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
