// The placement of a received zip's entries: the entry-name rules, the private work folder,
// the whole-or-nothing move into the destination and its rollback.
#include "exchange/pellZipPlacement.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellSiteFiles.h"
#include "exchange/pellZipReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace pellZip {

namespace {

// ---------------------------------------------------------------------------------------
// Unzipping

// Files the site keeps for itself in its data folder (its database, settings, logs, task
// and store lists, the programs' own files); nothing received replaces them, nor stands
// as a folder where they go.
bool isProtectedName(const QString& name, const pellSiteFiles::Judge& judge) {
    using pellSiteFiles::Owner;
    const Owner o = judge.ownerOf(name);
    return o == Owner::Database || o == Owner::Settings || o == Owner::Log || o == Owner::List || o == Owner::Program;
}

// The entry's relative path ("/" between folders) when it is safe to expand, else empty.
QString safeEntryPath(const QString& raw, bool keepFolders) {
    // A bare name (nearly every entry): nothing to split, the same rules.
    if (!raw.contains(QLatin1Char('/')) && !raw.contains(QLatin1Char('\\'))) {
        if (raw.isEmpty() || raw == QLatin1String(".") || raw == QLatin1String("..") || raw.contains(QLatin1Char(':')) ||
            raw.contains(QChar(0)))
            return {};
        return raw;
    }
    QString name = raw;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char(':'))) return {};
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString& p : parts) {
        if (p == QLatin1String("..")) return {};
        if (p == QLatin1String(".")) continue;
        if (p.contains(QChar(0))) return {};
        kept << p;
    }
    if (kept.isEmpty()) return {};
    if (!keepFolders && (kept.size() > 1 || parts.size() > 1)) return {};
    return kept.join(QLatin1Char('/'));
}

bool isExpected(const QString& fileName, const Patterns& expected) {
    return expected.empty() || expected.anyMatches(fileName);
}

// A bundle entry's path whose every part Windows keeps as given and is nobody's but the
// bundle's own, its folders as well as its file.
bool bundleMayPlace(const QString& rel, const BundleRule& bundle, const pellSiteFiles::Judge& judge) {
    for (const QString& part : rel.split(QLatin1Char('/')))
        if (!pellSiteFiles::IsPortableName(part)) return false;
    return judge.ownerOfEntry(rel, bundle.own) == pellSiteFiles::Owner::None;
}

// An entry's new file, written through a buffer of its own and given the entry's time while
// it is open: the system calls of a file are its open, its writes, the time and the close,
// which for a bundle of many small files is most of the expanding.
class EntryFile {
public:
    EntryFile() = default;
    ~EntryFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    EntryFile(const EntryFile&) = delete;
    EntryFile& operator=(const EntryFile&) = delete;
    // Made new (emptied when there), as QFile opens a file to write.
    bool open(const QString& path) {
        fd_ = ::open(rk_Files::gfs_NativeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        buffered_.resize(0);
        return fd_ >= 0;
    }
    bool write(const char* data, qint64 n) {
        if (buffered_.size() + n <= kBuffer) {
            buffered_.append(data, n);
            return true;
        }
        return flush() && (n <= kBuffer ? (buffered_.append(data, n), true) : rk_Files::gfb_WriteAll(fd_, data, n));
    }
    bool flush() {
        const bool ok = rk_Files::gfb_WriteAll(fd_, buffered_.constData(), buffered_.size());
        buffered_.resize(0);
        return ok;
    }
    // The modification time; the access time is left as the system set it.
    void setModified(qint64 secsSinceEpoch) {
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(secsSinceEpoch), 0}};
        ::futimens(fd_, times);
    }
    // False when the system could not finish the file.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    static constexpr qint64 kBuffer = qint64(64) * 1024;
    int fd_ = -1;
    QByteArray buffered_;
};

// Why the file `rel` cannot go into `dest` (empty when it can): a file (or a link to none)
// where a folder of its path stands, a folder where the file goes, or a folder it would
// be made in or placed in that takes no new names.
class DestinationCheck {
public:
    explicit DestinationCheck(QString dest) : dest_(std::move(dest)) {}
    QString fault(const QString& rel) {
        const qsizetype slash = rel.lastIndexOf(QLatin1Char('/'));
        // The folders of the entry's path, walked once for all the files of a folder.
        const QString folderPart = slash < 0 ? QString() : rel.left(slash);
        auto it = folders_.constFind(folderPart);
        if (it == folders_.constEnd()) it = folders_.insert(folderPart, walk(folderPart));
        if (!it->fault.isEmpty()) return it->fault;
        if (it->allThere) {
            const QFileInfo target(joinPath(dest_, rel));
            if (target.isDir() && !target.isSymLink()) return systemText(EISDIR);
        }
        return QString();
    }

private:
    struct Folder {
        bool allThere = true;  // every folder of the path stands (else the first missing is made)
        QString fault;
    };
    static QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
    Folder walk(const QString& folderPart) const {
        Folder f;
        QString at = dest_;
        for (const QString& part : folderPart.isEmpty() ? QStringList() : folderPart.split(QLatin1Char('/'))) {
            const QString next = joinPath(at, part);
            const QFileInfo folder(next);
            if (!folder.exists() && !folder.isSymLink()) {
                f.allThere = false;  // made when the file is placed, in `at`
                break;
            }
            if (!folder.isDir()) {
                f.fault = systemText(ENOTDIR);
                return f;
            }
            at = next;
        }
        // The deepest folder that stands must take new names.
        if (::access(rk_Files::gfs_NativeName(at).constData(), W_OK | X_OK) != 0) f.fault = systemText(errno);
        return f;
    }

    QString dest_;
    QHash<QString, Folder> folders_;
};

// Moves the entries read whole (`taken`, in the archive's order) from `workRoot` into
// `dest`: whole or not at all. Every destination is checked before the first file moves;
// a file replaced waits in a folder beside until the last is in, and a move that still
// fails puts back what the files placed before it replaced (and takes away the folders
// made). False with `r` saying why.
bool placeTaken(ArchiveIn& archive, const std::vector<bool>& taken, bool keepFolders, const QString& workRoot,
                const QString& dest, JobResult& r) {
    QString why;
    EntryIn entry;
    // Each taken entry's path, read from the archive again (a bundle keeps none of them).
    const auto eachTaken = [&](const std::function<bool(size_t, const QString&)>& visit) {
        if (!archive.rewind(&why)) {
            r.code = kReadFailed;
            r.text = why;
            return false;
        }
        for (size_t at = 0; at < taken.size(); ++at) {
            if (!archive.next(entry, &why)) {
                r.code = kReadFailed;
                r.text = why.isEmpty() ? QStringLiteral("Zip archive inconsistent") : why;
                return false;
            }
            if (taken[at] && !visit(at, safeEntryPath(entry.name, keepFolders))) return false;
        }
        return true;
    };
    DestinationCheck check(dest);
    const bool placeable = eachTaken([&](size_t, const QString& rel) {
        const QString fault = check.fault(rel);
        if (fault.isEmpty()) return true;
        events().fileError(rel);
        r.code = kWriteFailed;
        r.text = QStringLiteral("Cannot place ") + rel + QStringLiteral(": ") + fault + QStringLiteral(" - nothing placed");
        return false;
    });
    if (!placeable) return false;

    // From the first move on, a note beside the work folder says its files are whole and
    // go into place: a run killed meanwhile has its placement finished at the next start.
    if (!rk_WorkFiles::BeginPlacement(workRoot)) {
        r.code = kWriteFailed;
        r.text = QStringLiteral("Cannot create a work file in ") + dest + QStringLiteral(" - nothing placed");
        return false;
    }
    // The files replaced, by the entry's place, in a folder named after the work folder
    // (so that finishing the placement knows it); made when first needed.
    const QString asideFolder = rk_WorkFiles::AsideFolderOf(workRoot);
    bool asideMade = false, keepAside = false;
    const struct AsideGoes {
        const QString& folder;
        const bool& made;
        const bool& keep;
        ~AsideGoes() {
            if (made && !keep) QDir(folder).removeRecursively();
        }
    } asideGoes{asideFolder, asideMade, keepAside};
    const auto asidePath = [&asideFolder](size_t at) { return joinPath(asideFolder, QString::number(at)); };
    enum : quint8 { kPlaced = 1, kSetAside = 2 };
    std::vector<quint8> done(taken.size(), 0);
    QStringList madeFolders;
    const rk_Files::FolderMove move(workRoot, dest);
    const bool placed = eachTaken([&](size_t at, const QString& rel) {
        const QString target = joinPath(dest, rel);
        QString error;
        // The entry's folders that are not there yet, each made (and noted) in turn.
        for (qsizetype slash = rel.indexOf(QLatin1Char('/')); error.isEmpty() && slash > 0;
             slash = rel.indexOf(QLatin1Char('/'), slash + 1)) {
            const QString folder = joinPath(dest, rel.left(slash));
            if (QFileInfo(folder).isDir()) continue;
            if (QDir().mkdir(folder)) madeFolders << folder;
            else error = QStringLiteral("Cannot create the folder ") + folder;
        }
        const QFileInfo there(target);
        if (error.isEmpty() && (there.exists() || there.isSymLink())) {
            if (!asideMade) {
                asideMade = QDir().mkdir(asideFolder);
                if (!asideMade) error = QStringLiteral("Cannot create a work folder in ") + dest;
            }
            if (error.isEmpty()) {
                if (::rename(rk_Files::gfs_NativeName(target).constData(), rk_Files::gfs_NativeName(asidePath(at)).constData()) == 0)
                    done[at] |= kSetAside;
                else
                    error = QString::fromLocal8Bit(std::strerror(errno));
            }
        }
        if (error.isEmpty() && move.Move(rel, rk_Files::SaveMode::Replace, &error)) {
            done[at] |= kPlaced;
            ++r.fileCount;
            return true;
        }
        events().fileError(rel);
        r.code = kWriteFailed;
        r.text = QStringLiteral("Cannot place ") + rel + QStringLiteral(": ") + error;
        return false;
    });
    if (placed) {
        // The old files go before the note: a kill between leaves a placement to finish.
        if (asideMade) QDir(asideFolder).removeRecursively();
        asideMade = false;
        rk_WorkFiles::EndPlacement(workRoot);
        return true;
    }
    // Put back what was there before: the files placed go, the files they replaced return.
    // The note goes first: from here what was set aside is what the site needs back.
    rk_WorkFiles::EndPlacement(workRoot);
    QStringList notBack;
    const JobResult failure = r;
    eachTaken([&](size_t at, const QString& rel) {
        const QString target = joinPath(dest, rel);
        if ((done[at] & kSetAside) &&
            ::rename(rk_Files::gfs_NativeName(asidePath(at)).constData(), rk_Files::gfs_NativeName(target).constData()) != 0)
            notBack << rel;
        else if ((done[at] & kPlaced) && !(done[at] & kSetAside))
            QFile::remove(target);
        return true;
    });
    for (qsizetype i = madeFolders.size() - 1; i >= 0; --i) QDir().rmdir(madeFolders[i]);
    r = failure;
    r.fileCount = 0;
    if (notBack.isEmpty()) {
        r.text += QStringLiteral(" - nothing placed");
    } else {
        // The files that could not return stay where they wait, for the site to put back.
        keepAside = true;
        r.text += QStringLiteral(" - not put back: ") + notBack.join(QStringLiteral(", ")) +
                  QStringLiteral(" (kept in ") + asideFolder + QLatin1Char(')');
    }
    return false;
}

}  // namespace

JobResult runUnzip(const QString& zipPath, const QString& destFolder, bool keepFolders,
                   const QStringList& expected, const BundleRule& bundle) {
    JobResult r;
    QString why;
    const std::unique_ptr<ArchiveIn> archive = openArchive(zipPath, &why);
    if (!archive) {
        r.code = kOpenFailed;
        r.text = why;
        return r;
    }

    const QString dest = QDir(destFolder).absolutePath();
    // The folders that hold the site's settings and task lists.
    auto sameFolder = [&dest](const QString& folder) {
        return !folder.trimmed().isEmpty() && QDir::cleanPath(dest) == QDir::cleanPath(QDir(folder).absolutePath());
    };
    const bool destIsData = sameFolder(dataFolder()) || sameFolder(pellGlobal::gsTaskListPath);
    // The private work folder lies in the destination so that moving a finished file
    // into place is a rename within one file system.
    std::optional<QTemporaryDir> work;
    if (!bundle.intoWorkFolder) {
        work.emplace(rk_WorkFiles::OwnedTemplate(dest, QStringLiteral(".zolunzip-")));
        if (!work->isValid()) {
            r.code = kWriteFailed;
            r.text = QStringLiteral("Cannot create a work folder in ") + dest;
            return r;
        }
    }
    const QString workRoot = work ? work->path() : dest;

    // Which entries were read whole, in the archive's order: their names are read from the
    // archive again when they are moved, so that a bundle of many files keeps none.
    std::vector<bool> taken;
    qsizetype takenCount = 0;
    QStringList refused;
    // The protected files' paths, made once for every entry to be checked against.
    QStringList protectedTargets;
    for (const QString& p : bundle.protectedPaths)
        if (!p.isEmpty()) protectedTargets << QDir::cleanPath(QFileInfo(p).absoluteFilePath());
    // The site's own names, read once for every entry (and only when an entry is judged).
    std::optional<pellSiteFiles::Judge> judged;
    const auto judge = [&judged]() -> const pellSiteFiles::Judge& {
        if (!judged) judged.emplace();
        return *judged;
    };
    const Patterns expecting(expected);
    quint64 totalBytes = 0, doneBytes = 0, nextProgressAt = 0;
    EntryIn entry;
    // The whole directory is read once before anything is expanded, as opening it with
    // libzip reads it: an archive whose directory is unsound expands nothing.
    // A file's name that stands twice in the archive (the letters' case aside: one file at
    // a Windows site) is refused, each time it stands, so that which of them a site keeps
    // is never a matter of order. Only a word of each name's hash is held meanwhile; names
    // whose words meet are compared whole in a second reading.
    const auto fileKey = [keepFolders](const EntryIn& e) {
        if (e.name.endsWith(QLatin1Char('/')) || e.name.endsWith(QLatin1Char('\\'))) return QString();
        return safeEntryPath(e.name, keepFolders).toCaseFolded();
    };
    std::vector<size_t> words;
    while (archive->next(entry, &why)) {
        totalBytes += entry.size;
        if (const QString key = fileKey(entry); !key.isEmpty()) words.push_back(qHash(key));
    }
    if (!why.isEmpty() || !archive->rewind(&why)) {
        r.code = kOpenFailed;
        r.text = why;
        return r;
    }
    const quint64 archiveBytes = quint64(std::max<qint64>(QFileInfo(zipPath).size(), 0));
    const quint64 allowedBytes = expansionAllowed(archiveBytes);
    if (totalBytes > allowedBytes) {
        r.code = kTooLarge;
        r.text = tooLargeText(totalBytes, archiveBytes);
        return r;
    }
    std::sort(words.begin(), words.end());
    QSet<size_t> meeting;
    for (size_t i = 1; i < words.size(); ++i)
        if (words[i] == words[i - 1]) meeting.insert(words[i]);
    words = {};
    QSet<QString> twice;
    if (!meeting.isEmpty()) {
        QSet<QString> seen;
        while (archive->next(entry, &why)) {
            const QString key = fileKey(entry);
            if (key.isEmpty() || !meeting.contains(qHash(key))) continue;
            if (seen.contains(key)) twice.insert(key);
            else seen.insert(key);
        }
        if (!why.isEmpty() || !archive->rewind(&why)) {
            r.code = kOpenFailed;
            r.text = why;
            return r;
        }
    }
    for (;;) {
        if (!archive->next(entry, &why)) {
            if (why.isEmpty()) break;
            r.code = kReadFailed;
            r.text = why;
            return r;
        }
        taken.push_back(false);
        const QString& raw = entry.name;
        const bool isDir = raw.endsWith(QLatin1Char('/')) || raw.endsWith(QLatin1Char('\\'));
        const QString rel = safeEntryPath(raw, keepFolders);
        if (rel.isEmpty()) {
            if (isDir && !keepFolders && !raw.contains(QLatin1String("..")) && !raw.startsWith(QLatin1Char('/')) &&
                !raw.contains(QLatin1Char(':')))
                continue;  // a plain folder entry has nothing to expand when folders are dropped
            refused << raw;
            events().fileError(raw);
            continue;
        }
        if (isDir) {
            if (keepFolders) QDir().mkpath(joinPath(workRoot, rel));
            continue;
        }
        if (!twice.isEmpty() && twice.contains(rel.toCaseFolded())) {
            refused << raw;
            events().fileError(raw);
            continue;
        }
        const QString fileName = rel.mid(rel.lastIndexOf(QLatin1Char('/')) + 1);
        const bool atTop = !rel.contains(QLatin1Char('/'));
        const auto isProtectedPath = [&] {
            const QString target = QDir::cleanPath(joinPath(dest, rel));
            for (const QString& p : protectedTargets)
                if (p.compare(target, Qt::CaseInsensitive) == 0) return true;
            return false;
        };
        // In the data folder the first part of the path lands beside the site's own files:
        // a folder so named is refused as the file would be.
        if (((destIsData || bundle.on) && isProtectedName(atTop ? fileName : rel.left(rel.indexOf(QLatin1Char('/'))), judge())) ||
            (bundle.on && (isProtectedPath() || !bundleMayPlace(rel, bundle, judge())))) {
            refused << raw;
            events().fileError(raw);
            continue;
        }
        if (!isExpected(fileName, expecting)) {
            events().fileSkipping(raw, QStringLiteral("(not expected)"));
            continue;
        }
        events().fileUnzipping(rel, QString());
        const QString workPath = joinPath(workRoot, rel);
        // The work folder and the destination exist: only an entry's own folders are made.
        if (!atTop) QDir().mkpath(QFileInfo(workPath).absolutePath());
        EntryFile out;
        if (!out.open(workPath)) {
            events().fileError(rel);
            r.code = kReadFailed;
            r.text = QStringLiteral("Cannot write ") + rel + QStringLiteral(" [") + raw + QLatin1Char(']');
            return r;
        }
        // A bundle's file that is a database (its header read as it comes) is refused
        // whatever its name.
        QByteArray header;
        bool ok = archive->read(
            entry,
            [&](const char* data, qint64 n) {
                if (bundle.on && header.size() < pellSiteFiles::kDatabaseHeaderSize)
                    header.append(data, std::min<qint64>(n, pellSiteFiles::kDatabaseHeaderSize - header.size()));
                if (!out.write(data, n)) return false;
                doneBytes += quint64(n);
                // The progress (and the event loop's turn) at every thousandth of the bytes
                // and at the end: not once for each of many small files.
                if (totalBytes && (doneBytes == totalBytes || doneBytes >= nextProgressAt)) {
                    events().progress(double(doneBytes) / double(totalBytes));
                    nextProgressAt = doneBytes + std::max<quint64>(totalBytes / 1000, 1);
                }
                return true;
            },
            &why);
        const QString readError = ok ? QString() : why;
        // The entry's time goes on while the file is open: one open per file.
        if (ok && !out.flush()) ok = false;
        if (ok && entry.hasTime) out.setModified(qint64(entry.mtime));
        if (!out.close()) ok = false;
        if (!ok) {
            events().fileError(rel);
            r.code = kReadFailed;
            r.text = (readError.isEmpty() ? QStringLiteral("Cannot write ") + rel : readError) +
                     QStringLiteral(" [") + raw + QLatin1Char(']');
            return r;  // nothing of this zip reaches the destination
        }
        if (pellSiteFiles::IsDatabaseHeader(header)) {
            // Not left in the work folder, whose files all go into place.
            if (work) QFile::remove(workPath);
            refused << raw;
            events().fileError(raw);
            continue;
        }
        taken.back() = true;
        ++takenCount;
    }

    if (bundle.on && !refused.isEmpty()) {
        r.code = kEntriesRefused;
        r.text = QStringLiteral("Entries refused (a folder, \"..\", a drive, a colon, a name given twice, a "
                                "database, or a file of this site's own): ") +
                 refused.join(QStringLiteral(", ")) + QStringLiteral(" - nothing expanded");
        return r;
    }
    // Every taken entry was read whole (its check sum verified): move them into place.
    // (Written into the caller's work folder, they are in place already.)
    if (!work) {
        r.fileCount = int(takenCount);
    } else if (!placeTaken(*archive, taken, keepFolders, workRoot, dest, r)) {
        return r;
    }
    if (!refused.isEmpty()) {
        r.code = kEntriesRefused;
        r.text = QStringLiteral("Entries refused (a folder, \"..\", a drive, a colon, a name given twice, or a file "
                                "of this site's own settings): ") +
                 refused.join(QStringLiteral(", "));
    }
    return r;
}

}  // namespace pellZip
