#pragma once
// One running copy of a program: a lock file in the program-state folder that only a
// live copy holds (one left by a copy that died is taken over).
#include <QString>
#include <memory>

class QLockFile;

class rk_SingleInstance {
public:
    rk_SingleInstance();
    ~rk_SingleInstance();
    // True when this copy holds (or already held) the lock at `lockPath`. False when
    // another live copy holds it (`failure` blank) or the lock could not be taken for
    // another reason (`failure` says which, for the program's own message).
    bool Acquire(const QString& lockPath, QString* failure = nullptr);
    void Release();

private:
    std::unique_ptr<QLockFile> lock_;
};
