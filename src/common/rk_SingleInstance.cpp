#include "common/rk_SingleInstance.h"

#include <QLockFile>

rk_SingleInstance::rk_SingleInstance() = default;
rk_SingleInstance::~rk_SingleInstance() = default;

bool rk_SingleInstance::Acquire(const QString& lockPath) {
    if (lock_ && lock_->isLocked()) return true;
    lock_ = std::make_unique<QLockFile>(lockPath);
    // Only a live copy holds the lock: one left by a copy that died is taken over.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return true;
    lock_.reset();
    return false;
}

void rk_SingleInstance::Release() {
    if (lock_) lock_->unlock();
    lock_.reset();
}
