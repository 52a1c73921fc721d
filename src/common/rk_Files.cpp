#include "common/rk_Files.h"

#include "common/rk_Conv.h"
#include "common/rk_Registry.h"
#include "common/rk_WorkFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>


#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>
#endif
#ifdef Q_OS_WIN
#include <QLibrary>
#include <windows.h>
#endif

namespace rk_Files {

QByteArray gfs_NativeName(const QString& path) { return QFile::encodeName(path); }

namespace {

bool isSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

bool isBlank(const QString& s) {
    for (QChar c : s)
        if (c != QLatin1Char(' ')) return false;
    return true;
}

// Resolves `path` part by part without regard to case. `complete` tells whether every
// part was found; the parts after the first missing one are kept as given.
QString resolveNoCase(const QString& path, bool& complete) {
    complete = false;
    if (path.isEmpty()) return path;
    if (QFileInfo::exists(path)) {
        complete = true;
        return path;
    }
    const QString p = QDir::fromNativeSeparators(path);
    QStringList parts = p.split(QLatin1Char('/'));
    QString current;
    int i = 0;
    if (p.startsWith(QLatin1Char('/'))) {
        current = QStringLiteral("/");
        i = 1;
    } else if (parts.size() > 1 && parts.first().size() == 2 && parts.first().at(1) == QLatin1Char(':')) {
        current = parts.first() + QLatin1Char('/');  // a drive, as in "C:/"
        i = 1;
    }
    for (; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (part.isEmpty()) continue;
        const QString base = current.isEmpty() ? QStringLiteral(".") : current;
        const QString real = (part == QLatin1String(".") || part == QLatin1String(".."))
                                 ? part
                                 : gfs_FindNameInFolder(base, part);
        if (real.isEmpty()) {
            QString rest = parts.mid(i).join(QLatin1Char('/'));
            return QDir::toNativeSeparators(current + rest);
        }
        current += real;
        if (i + 1 < parts.size()) current += QLatin1Char('/');
    }
    complete = true;
    return QDir::toNativeSeparators(current);
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

// Writes all of `bytes` to the open file. Qt gives back a short count without a reason
// when the system took only part (a disk that filled up); the rest is written again, so
// the system's refusal of it is what errorString() tells.
bool writeWhole(QFile& f, const QByteArray& bytes) {
    qint64 at = 0;
    while (at < bytes.size()) {
        const qint64 n = f.write(bytes.constData() + at, bytes.size() - at);
        if (n <= 0) return false;
        at += n;
    }
    return true;
}

// Flushes an open file's data to the disk: "" when done, else why not.
QString syncFailure(QFile& f) {
    if (!f.flush()) return f.errorString();
#ifdef Q_OS_UNIX
    if (::fsync(f.handle()) != 0) return QString::fromLocal8Bit(std::strerror(errno));
#endif
    return {};
}

// Makes a finished rename in `folder` survive a crash.
void syncFolder(const QString& folder) {
#ifdef Q_OS_UNIX
    const int fd = ::open(gfs_NativeName(folder).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

bool renameIntoPlace(const QString& temp, const QString& path, SaveMode mode, QString* error) {
    if (mode == SaveMode::NoOverwrite) {
        // A name that differs only in case is the same file to the other sites' systems.
        if (!gfs_FindNoCase(path).isEmpty()) {
            setError(error, QStringLiteral("File already exists: %1").arg(path));
            return false;
        }
        // Qt's rename refuses an existing target in one step (no check-then-act window).
        QFile t(temp);
        if (!t.rename(path)) {
            setError(error, QStringLiteral("Cannot rename %1 to %2: %3").arg(temp, path, t.errorString()));
            return false;
        }
    } else {
        // The system's own rename, never a conversion through the C++ locale: a program that
        // sets none could not name a folder with a letter outside ASCII.
#ifdef Q_OS_WIN
        const bool moved = ::MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(temp).utf16()),
                                         reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()),
                                         MOVEFILE_REPLACE_EXISTING) != 0;
        const QString why = moved ? QString() : QStringLiteral("error %1").arg(::GetLastError());
#else
        const bool moved = ::rename(gfs_NativeName(temp).constData(), gfs_NativeName(path).constData()) == 0;
        const QString why = moved ? QString() : QString::fromLocal8Bit(std::strerror(errno));
#endif
        if (!moved) {
            setError(error, QStringLiteral("Cannot rename %1 to %2: %3").arg(temp, path, why));
            return false;
        }
    }
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

}  // namespace

QString gfs_AddBackslash(const QString& path) {
    if (isBlank(path)) return path;
    if (isSeparator(path.back())) return path;
    return path + QDir::separator();
}

QString gfs_RemoveBackslash(const QString& path) {
    if (isBlank(path)) return path;
    if (isSeparator(path.back())) return path.left(path.size() - 1);
    return path;
}

QString gfs_AddDefaultExt(const QString& name, const QString& ext) {
    if (isBlank(name)) return {};
    if (!name.right(4).contains(QLatin1Char('.'))) return name + ext;
    return name;
}

QString gfs_FileNameOnly(const QString& path) {
    qsizetype at = -1;
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isSeparator(path.at(i)) || path.at(i) == QLatin1Char(':')) {
            at = i;
            break;
        }
    }
    if (at <= 0) return path;
    return path.mid(at + 1);
}

bool gfb_FileExistsFso(const QString& path) {
    const QString real = gfs_FindNoCase(path);
    return !real.isEmpty() && QFileInfo(real).isFile();
}

bool gfb_DeleteFileFso(const QString& path) {
    const QString real = gfs_FindNoCase(path);
    if (real.isEmpty() || !QFileInfo(real).isFile()) return false;
    // Not forced: a read-only file stays, as on Windows.
    if (!(QFile::permissions(real) & QFileDevice::WriteOwner)) return false;
    const bool removed = QFile::remove(real);
    return removed && !QFileInfo::exists(real);
}

void gp_KillIfExists(const QString& path) {
    if (path.isEmpty()) return;
    gfb_DeleteFileFso(path);
}

bool gfb_GetFileDate(const QString& path, FileDateRecord& rec) {
    const QString real = gfs_FindNoCase(path);
    if (real.isEmpty() || !QFileInfo(real).isFile()) return false;
    QFile f(real);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QDateTime t = f.fileTime(QFileDevice::FileModificationTime).toLocalTime();
    if (!t.isValid()) return false;
    rec.LastWrite = t.addMSecs(-t.time().msec());
    return true;
}

bool gfv_HasOuterBlanks(const QString& text) { return rk_Conv::Trim(text).size() != text.size(); }

QString gfs_DriveToUNC(const QString& drive) {
#ifdef Q_OS_WIN
    // mpr.dll is loaded on demand so that the library needs no extra link input.
    using Fn = DWORD(WINAPI*)(LPCWSTR, LPWSTR, LPDWORD);
    static const auto getConnection = reinterpret_cast<Fn>(QLibrary::resolve(QStringLiteral("mpr"), "WNetGetConnectionW"));
    if (getConnection) {
        wchar_t remote[1024];
        DWORD size = 1024;
        const std::wstring local = drive.toUpper().toStdWString();
        if (getConnection(local.c_str(), remote, &size) == NO_ERROR) return QString::fromWCharArray(remote);
    }
    return QStringLiteral("Drive Letter Not Found");
#else
    return drive;
#endif
}

namespace {
std::function<QString()>& dataFolderSource() {
    static std::function<QString()> source;
    return source;
}
}  // namespace

void gp_SetDataFolderSource(std::function<QString()> source) { dataFolderSource() = std::move(source); }

QString gfs_DataFolder() { return dataFolderSource() ? dataFolderSource()() : QString(); }

QString gfs_FolderUnreachable(const QString& folder) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(gfs_NativeName(folder).constData(), &st) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return QString::fromLocal8Bit(std::strerror(ENOTDIR));
    return {};
#else
    const QFileInfo f(folder);
    if (!f.exists()) return QStringLiteral("No such file or directory");
    if (!f.isDir()) return QStringLiteral("Not a directory");
    return {};
#endif
}

QString gfs_FolderWriteFailure(const QString& folder) {
    if (const QString why = gfs_FolderUnreachable(folder); !why.isEmpty()) return why;
    // As much as a log line or two: a folder with no room for that cannot keep a night's log.
    const QByteArray probe(512, ' ');
    // Named by its owner: a run killed between the write and the remove leaves a probe
    // that the next start's sweep knows as dead work.
    QFile f(rk_WorkFiles::OwnedTempNameBeside(gfs_AddBackslash(folder) + QStringLiteral("write-test")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) return f.errorString();
    const QString why = writeWhole(f, probe) ? QString() : f.errorString();
    f.close();
    f.remove();
    return why;
}

bool gfb_AppendWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        setError(error, f.errorString());
        return false;
    }
    const qint64 before = f.size();
    if (writeWhole(f, bytes)) return true;
    setError(error, f.errorString());
    f.resize(before);
    return false;
}

QString gfs_FindNameInFolder(const QString& folder, const QString& name) {
    if (name.isEmpty()) return {};
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (QFileInfo::exists(dir.filePath(name))) return name;
    // The first match in name order, found in one pass over the folder: a sorted listing
    // of a folder of 100,000 files costs seconds where the pass costs milliseconds.
    QString first;
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString e = it.fileName();
        if (e.compare(name, Qt::CaseInsensitive) == 0 && (first.isNull() || e < first)) first = e;
    }
    return first.isNull() ? QString() : first;
}

QString gfs_FindNoCase(const QString& path) {
    bool complete = false;
    const QString real = resolveNoCase(path, complete);
    return complete ? real : QString();
}

QString gfs_RealPath(const QString& path) {
    bool complete = false;
    return resolveNoCase(path, complete);
}

bool gfb_CutBackToTail(const QString& path, qint64 atBytes, qint64 keepBytes, const QByteArray& head) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() < atBytes) return false;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray all = in.readAll();
    if (in.error() != QFileDevice::NoError) return false;
    in.close();
    // The tail begins after the first line end within it: no line is kept in part.
    QByteArray kept = all.right(keepBytes);
    const qsizetype cr = kept.indexOf('\r');
    if (cr >= 0) {
        kept.remove(0, cr + 1);
        if (kept.startsWith('\n')) kept.remove(0, 1);
    }
    return gfb_SaveFileAtomic(path, head + kept);
}

QString gfs_TempNameBeside(const QString& path) {
    const QFileInfo fi(path);
    const QString folder = fi.absolutePath();
    for (;;) {
        const QString candidate = folder + QLatin1Char('/') + QLatin1Char('~') + fi.fileName() + QLatin1Char('.') +
                                  QString::number(QRandomGenerator::global()->generate(), 16) +
                                  QStringLiteral(".tmp");
        if (!QFileInfo::exists(candidate)) return QDir::toNativeSeparators(candidate);
    }
}

int gp_RemoveStaleTempsBeside(const QString& path) {
    const QFileInfo fi(path);
    const QDir folder(fi.absolutePath());
    // The random part is what gfs_TempNameBeside writes: 1 to 8 hex digits of a 32-bit value,
    // after the owner's tag when an owned name (rk_WorkFiles) was made.
    const QRegularExpression ours(QStringLiteral("^~") + QRegularExpression::escape(fi.fileName()) +
                                      QStringLiteral("\\.(?:[0-9a-f]{6}p[0-9]{1,10}\\.)?[0-9a-f]{1,8}\\.tmp$"),
                                  QRegularExpression::CaseInsensitiveOption);
    int removed = 0;
    for (const QString& name : folder.entryList({QStringLiteral("~*.tmp")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!ours.match(name).hasMatch()) continue;
        // A process that still runs keeps its own.
        if (const QString tag = rk_WorkFiles::TagIn(name); !tag.isEmpty() && rk_WorkFiles::OwnerLives(tag)) continue;
        if (QFile::remove(folder.filePath(name))) ++removed;
    }
    return removed;
}

bool gfb_MoveIntoPlace(const QString& temp, const QString& path, SaveMode mode, QString* error) {
    QFile f(temp);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Cannot open %1: %2").arg(temp, f.errorString()));
        return false;
    }
#ifdef Q_OS_UNIX
    ::fsync(f.handle());
#endif
    f.close();
    return renameIntoPlace(temp, gfs_RealPath(path), mode, error);
}

bool gfb_RenameIntoPlace(const QString& temp, const QString& path, SaveMode mode, QString* error) {
    return renameIntoPlace(temp, gfs_RealPath(path), mode, error);
}

#ifdef Q_OS_UNIX
bool gfb_WriteAll(int fd, const char* data, qint64 n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, size_t(n));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= w;
    }
    return true;
}
#endif

FolderMove::FolderMove(const QString& from, const QString& to) : from_(from), to_(to) {
#ifdef Q_OS_UNIX
    fromFd_ = ::open(gfs_NativeName(from).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    toFd_ = ::open(gfs_NativeName(to).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

FolderMove::~FolderMove() {
#ifdef Q_OS_UNIX
    if (fromFd_ >= 0) ::close(fromFd_);
    if (toFd_ >= 0) ::close(toFd_);
#endif
}

bool FolderMove::Move(const QString& name, SaveMode mode, QString* error) const {
    const auto failed = [&](const QString& why) {
        setError(error, why);
        return false;
    };
#ifdef Q_OS_UNIX
    // A folder that could not be held open is named in full.
    const QByteArray local = gfs_NativeName(name);
    const QByteArray from = fromFd_ >= 0 ? local : gfs_NativeName(QDir(from_).filePath(name));
    const QByteArray to = toFd_ >= 0 ? local : gfs_NativeName(QDir(to_).filePath(name));
    const int fromAt = fromFd_ >= 0 ? fromFd_ : AT_FDCWD, toAt = toFd_ >= 0 ? toFd_ : AT_FDCWD;
    if (mode == SaveMode::Replace) {
        if (::renameat(fromAt, from.constData(), toAt, to.constData()) == 0) return true;
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    }
#ifdef RENAME_NOREPLACE
    if (::renameat2(fromAt, from.constData(), toAt, to.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return failed(QString::fromLocal8Bit(std::strerror(errno)));
#endif
    // A file system that cannot refuse in the move itself: Qt's rename, which can.
#endif
    const QString target = QDir(to_).filePath(name);
    if (mode == SaveMode::Replace) QFile::remove(target);
    else if (QFile::exists(target)) return failed(QString::fromLocal8Bit(std::strerror(EEXIST)));
    QFile f(QDir(from_).filePath(name));
    return f.rename(target) || failed(f.errorString());
}

namespace {
bool gKernelCopy = true;
}

void SetKernelCopyForTests(bool allowed) { gKernelCopy = allowed; }

bool gfb_CopyIntoPlace(const QString& source, const QString& path, QString* error) {
    const QString temp = rk_WorkFiles::OwnedTempNameBeside(path);
    if (temp.isEmpty()) {
        setError(error, QStringLiteral("no temporary name beside it"));
        return false;
    }
    QFile::remove(temp);
    QFile from(gfs_RealPath(source));
    if (!from.copy(temp)) {
        setError(error, from.errorString());
        return false;
    }
    if (!gfb_MoveIntoPlace(temp, path, SaveMode::Replace, error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool gfb_SameBytes(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size()) return false;
    constexpr qint64 kChunk = 1 << 16;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(kChunk);
        if (x.isEmpty() || x != fb.read(kChunk)) return false;
    }
    return fb.atEnd();
}

bool gfb_CopyFileData(const QString& from, const QString& to, QString* error) {
#ifdef Q_OS_UNIX
    auto fail = [&](const QString& what) {
        setError(error, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    const int in = ::open(gfs_NativeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(QStringLiteral("Cannot open ") + from);
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool ok = fail(QStringLiteral("Not a file: ") + from);
        ::close(in);
        return ok;
    }
    const QByteArray target = gfs_NativeName(to);
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        const bool ok = fail(QStringLiteral("Cannot create ") + to);
        ::close(in);
        return ok;
    }
    // The kernel copies within the page cache (or shares the blocks) without passing the
    // bytes through this process; where it cannot (another file system, an old kernel),
    // the rest goes through a buffer. Both continue from the files' current offsets.
    bool kernel = gKernelCopy;
    bool ok = true;
    std::vector<char> buffer;
    for (;;) {
        if (kernel) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
            if (n > 0) continue;
            if (n == 0) break;  // the end of the source
            if (errno == EINTR) continue;
            if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL || errno == EPERM) {
                kernel = false;
                continue;
            }
            ok = fail(QStringLiteral("Cannot copy to ") + to);
            break;
        }
        if (buffer.empty()) buffer.resize(size_t(1) << 20);
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = fail(QStringLiteral("Cannot read ") + from);
            break;
        }
        if (!gfb_WriteAll(out, buffer.data(), n)) {
            ok = fail(QStringLiteral("Cannot write ") + to);
            break;
        }
    }
    ::close(in);
    if (::close(out) != 0 && ok) ok = fail(QStringLiteral("Cannot write ") + to);
    if (!ok) ::unlink(target.constData());
    return ok;
#else
    if (QFile::exists(to)) {
        setError(error, QStringLiteral("File already exists: %1").arg(to));
        return false;
    }
    QFile source(from);
    if (source.copy(to)) return true;
    setError(error, source.errorString());
    QFile::remove(to);
    return false;
#endif
}

bool gfb_SaveFileAtomic(const QString& path, const QByteArray& bytes, SaveMode mode, QString* error) {
    QString target = gfs_RealPath(path);
    // A link is followed: the file it names is the one replaced, the link stays.
    if (QFileInfo(target).isSymLink()) target = QFileInfo(target).symLinkTarget();
    if (mode == SaveMode::NoOverwrite && !gfs_FindNoCase(target).isEmpty()) {
        setError(error, QStringLiteral("File already exists: %1").arg(path));
        return false;
    }
    if (QFileInfo(target).isDir()) {
        setError(error, QStringLiteral("A folder has that name: %1").arg(path));
        return false;
    }
    // A read-only file is not replaced, as on Windows.
    if (QFileInfo::exists(target) && !(QFile::permissions(target) & QFileDevice::WriteOwner)) {
        setError(error, QStringLiteral("The file is read-only: %1").arg(path));
        return false;
    }
    QFile f;
    for (int tries = 0; tries < 8; ++tries) {
        f.setFileName(rk_WorkFiles::OwnedTempNameBeside(target));
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) break;
    }
    if (!f.isOpen()) {
        setError(error, QStringLiteral("Cannot create a file beside %1: %2").arg(path, f.errorString()));
        return false;
    }
    const QString writeError = writeWhole(f, bytes) ? syncFailure(f) : f.errorString();
    const bool written = writeError.isEmpty();
    f.close();
    if (!written) {
        QFile::remove(f.fileName());
        setError(error, QStringLiteral("Cannot write %1: %2").arg(path, writeError));
        return false;
    }
    if (QFileInfo::exists(target)) f.setPermissions(QFile::permissions(target));
    if (!renameIntoPlace(f.fileName(), target, mode, error)) {
        QFile::remove(f.fileName());
        return false;
    }
    return true;
}

QString gfs_ProgramFolder() {
    const QString set =
        rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("PATHS"), QStringLiteral("ProgramFolder"))
            .trimmed();
    if (!set.isEmpty()) return set.size() > 1 ? gfs_RemoveBackslash(set) : set;
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

}  // namespace rk_Files
