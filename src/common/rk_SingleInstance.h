#pragma once
// One running copy of a program per station: a lock file in the program-state folder that
// only a live copy holds. The hold is the system's own lock on the open file, which ends
// with the process however it ends: a file left by a copy that was killed (empty, half
// written, naming a dead process or anything else) blocks no later start.
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

class rk_SingleInstance {
public:
    rk_SingleInstance();
    ~rk_SingleInstance();
    // True when this copy holds (or already held) the lock at `lockPath`. False when
    // another live copy holds it (`failure` blank) or the lock could not be taken for
    // another reason (`failure` says which and the system's reason, for the program's own
    // message): only a live holder means another copy.
    bool Acquire(const QString& lockPath, QString* failure = nullptr);
    void Release();

    // The holder listens on a local socket named after the lock, and `raise` runs
    // whenever a later copy asks it to come to the front. False when it cannot listen.
    bool Listen(std::function<void()> raise);
    // A later copy's request to the holder of `lockPath`: True when it answered.
    static bool AskToRaise(const QString& lockPath, int timeoutMs = 2000);
    // The socket name of the lock at `lockPath` (one per lock file, per user).
    static QString SocketName(const QString& lockPath);
    // The lock of `program` at one station, in `folder` (the program-state folder): named by
    // the station's number and its data folder, so that stations sharing one program folder
    // (a network install), and sites kept on one machine, each run a copy of their own,
    // while one station runs one. The data folder goes by what it is, not how it is
    // written: through a symbolic link it is the same folder.
    static QString StationLockPath(const QString& folder, const QString& program, const QString& dataFolder,
                                   const QString& station);

private:
    bool held() const;

#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    std::unique_ptr<QLocalServer> server_;
    QString path_;
};
