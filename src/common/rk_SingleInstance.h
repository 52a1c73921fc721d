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
    // True when this copy holds (or already held) the lock at `lockPath`; False when
    // another live copy holds it.
    bool Acquire(const QString& lockPath);
    void Release();

private:
    std::unique_ptr<QLockFile> lock_;
};
