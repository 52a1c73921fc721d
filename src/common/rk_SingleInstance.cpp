#include "common/rk_SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

rk_SingleInstance::rk_SingleInstance() = default;
rk_SingleInstance::~rk_SingleInstance() = default;

bool rk_SingleInstance::Acquire(const QString& lockPath, QString* failure) {
    if (failure) failure->clear();
    if (lock_ && lock_->isLocked()) return true;
    lock_ = std::make_unique<QLockFile>(lockPath);
    // Only a live copy holds the lock: one left by a copy that died is taken over.
    lock_->setStaleLockTime(0);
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
    if (lock_) lock_->unlock();
    lock_.reset();
}
