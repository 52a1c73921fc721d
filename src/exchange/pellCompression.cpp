#include "exchange/pellCompression.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <zip.h>
#include <zlib.h>

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
#include "common/zolError.h"
#include "exchange/pellDeflate.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellSiteFiles.h"
#include "station/clsDataPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef S_IWUSR
#define S_IWUSR _S_IWRITE
#endif
#endif

// ---------------------------------------------------------------------------------------
// Events

pellZipEvents::~pellZipEvents() = default;

namespace {

// Activity and log lines go through the status layer of the exchange engine.
void activity(const QString& text, bool alsoLog) { pellLog::ShowActivity(text, alsoLog); }

// The data folder of this workstation.
QString dataFolder() { return goDataPath().DataPath(); }

QDateTime defaultMinimumDate() { return QDateTime(QDate(1980, 1, 1), QTime(0, 0)); }

}  // namespace

void pellZipEvents::fileZipping(const QString& name, const QString& detail) {
    activity(QStringLiteral("Zipping: ") + name + QLatin1Char(' ') + detail, false);
}
void pellZipEvents::fileUnzipping(const QString& name, const QString& detail) {
    activity(QStringLiteral("Unzipping: ") + name + QLatin1Char(' ') + detail, false);
}
void pellZipEvents::fileSkipping(const QString& name, const QString& reason) {
    activity(QStringLiteral("Skipping: ") + name + QLatin1Char(' ') + reason, false);
}
void pellZipEvents::fileError(const QString& name) {
    activity(QStringLiteral("Zip Error with File: ") + name, false);
}
void pellZipEvents::progress(double) {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}
void pellZipEvents::completed(int) {}

namespace pellCompression {

long glZipFileCount = 0;
bool gbZipStatusSeen = false;

}  // namespace pellCompression

// ---------------------------------------------------------------------------------------
// Module state and small helpers

namespace {

pellZipEvents gDefaultEvents;
pellZipEvents* gEvents = nullptr;
QDateTime gFixedNow;

pellZipEvents& events() { return gEvents ? *gEvents : gDefaultEvents; }

QDateTime now() { return gFixedNow.isValid() ? gFixedNow : rk_DateTime::gfd_Now(); }

// The settings of the one zip component, kept between calls as the component keeps
// them: a set of the files to process replaces the list, an add extends it.
struct ZipComponent {
    QString basePath;
    bool preservePaths = false;
    bool includeSubfolders = false;
    QStringList filesToProcess;
    QStringList filesToExclude;
    QDateTime minimumDate = defaultMinimumDate();
};
ZipComponent gZip;
// The folder a listed zip's kept paths are relative to, while ZipListedFiles runs.
QString gListPathsBase;
// While ZipListedFiles runs: the next name of its list, read from the list file, which a
// listed zip collects in place of the component's list of files (empty: none).
std::function<bool(QString&)> gListItems;
// While ZipListedFiles runs: the rule of a bundle of ordinary files, which every bundle of
// either side goes through. Nothing of the site's own leaves (pellSiteFiles: its database,
// settings, logs, lists, programs, exchange files; the system's files, another site's),
// no link is followed out of the folder it was listed from, and no name goes that a site
// on Windows could not keep (the receiving site would refuse the whole bundle). Each file
// left behind is named in the log.
struct ListedBundle {
    const pellSiteFiles::Judge* judge = nullptr;  // nullptr: no listed zip runs
    pellSiteFiles::Owner own = pellSiteFiles::Owner::None;
    qsizetype keptBack = 0;
    // Files whose entry name another file of the bundle has: one of them would stand for
    // both at the receiver, so the bundle is not made.
    qsizetype sameName = 0;
};
ListedBundle gListedBundle;
// While a listed zip runs: the files of the package of its name that was put aside, never
// collected (each its path and its name in that package). They go with the new package,
// each unless the new one carries a file of its name (the newer then stands).
struct CarriedFile {
    QString path, entry;
};
const std::vector<CarriedFile>* gCarried = nullptr;

bool isSep(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

qsizetype lastSep(const QString& path) {
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSep(path.at(i))) return i;
    return -1;
}

QString joinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return name;
    if (isSep(folder.back())) return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool hasWildcard(const QString& s) { return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?')); }

// Wildcard patterns made once for every name of a zip.
class Patterns {
public:
    explicit Patterns(const QStringList& specs) {
        for (const QString& spec : specs) matchers_.emplace_back(spec.trimmed());
    }
    bool empty() const { return matchers_.empty(); }
    bool anyMatches(const QString& name) const {
        return std::any_of(matchers_.begin(), matchers_.end(),
                           [&name](const rk_FileSearch::SpecMatcher& m) { return m.matches(name); });
    }

private:
    std::vector<rk_FileSearch::SpecMatcher> matchers_;
};

// The existing file (not a folder) of that path, its name matched without regard to case.
std::optional<QString> findPathNoCase(const QString& path) {
    const QString found = rk_Files::gfs_FindNoCase(path);
    if (found.isEmpty() || !QFileInfo(found).isFile()) return std::nullopt;
    return found;
}

std::optional<QString> findFileNoCase(const QString& folder, const QString& name) {
    return findPathNoCase(joinPath(folder, name));
}

QString zipErrorText(zip_error_t* error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

// Result codes of the component: 0 success, anything else an error or warning.
enum ZipResult : int {
    kOk = 0,
    kNothingToDo = 1,
    kWriteFailed = 2,
    kTargetExists = 3,
    kOpenFailed = 4,
    kReadFailed = 5,
    kEntriesRefused = 6,
    kTooLarge = 7,
};

struct JobResult {
    int code = kOk;
    QString text;
    int fileCount = 0;
};

void completeJob(const JobResult& r) {
    pellCompression::glZipFileCount = r.fileCount;
    pellCompression::gbZipStatusSeen = true;
    events().completed(r.fileCount);
}

// ---------------------------------------------------------------------------------------
// Zipping

QString entryNameFor(const QString& path, const QString& basePath, bool preservePaths);

// The files a zip takes, packed: each is its folder (the files of a folder share one copy
// of the folder's text), its name (the characters of every name in one buffer) and its
// size as it was found; the name in the archive ("/" between folders) is made again from
// the path when the file is written. A bundle of 100,000 files holds little more than
// their names' characters.
class FilesToZip {
public:
    qsizetype size() const { return qsizetype(files_.size()); }
    bool isEmpty() const { return files_.empty(); }
    // `entry`: its name in the archive where that is not made from its path (blank: made).
    void add(QStringView folder, QStringView name, qint64 bytes, const QString& entry = {}) {
        if (folders_.isEmpty() || folders_.back() != folder) folders_.push_back(folder.toString());
        files_.push_back({quint32(folders_.size() - 1), quint32(names_.append(name)), bytes,
                          entry.isEmpty() ? -1 : qint32(entries_.size())});
        if (!entry.isEmpty()) entries_ << entry;
    }
    QString path(qsizetype i) const {
        const File& f = files_[size_t(i)];
        const QString& folder = folders_.at(f.folder);
        const QStringView name = names_.at(f.name);
        QString path;
        path.reserve(folder.size() + name.size());
        return path.append(folder).append(name);
    }
    qsizetype pathLength(qsizetype i) const {
        const File& f = files_[size_t(i)];
        return folders_.at(f.folder).size() + names_.at(f.name).size();
    }
    qint64 bytes(qsizetype i) const { return files_[size_t(i)].bytes; }
    QString entryName(qsizetype i) const;

private:
    struct File {
        quint32 folder, name;
        qint64 bytes;
        qint32 entry = -1;  // its own entry name in entries_; -1: made from the path
    };
    QStringList folders_, entries_;
    rk_FileSearch::PackedNames names_;
    std::vector<File> files_;
};

// The case-folded entry names a zip has taken, one per name whatever its case. Only a
// word of the name's hash and its file's place are kept (a bundle of tens of thousands of
// files must not compare each file with every one before it, nor keep a second copy of
// every name); a hash that matches is checked against the file's own entry name.
class TakenEntries {
public:
    explicit TakenEntries(const FilesToZip& files) : files_(files) {}
    // True when `folded` was not taken yet; it is then taken, as the entry of the file
    // `index` (the next one the zip adds). Else `takenBy` (when given) is the file that has it.
    bool take(const QString& folded, qsizetype index, qsizetype* takenBy = nullptr) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        // The slot comes from the hash's low word, which the slot keeps: the table grows
        // without a name being made again.
        const quint32 tag = quint32(qHash(folded));
        for (size_t at = tag & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[at];
            if (s.file == 0) {
                s = {tag, quint32(index) + 1};
                ++count_;
                return true;
            }
            if (s.tag == tag && files_.entryName(qsizetype(s.file) - 1).toCaseFolded() == folded) {
                if (takenBy) *takenBy = qsizetype(s.file) - 1;
                return false;
            }
        }
    }

private:
    struct Slot {
        quint32 tag = 0, file = 0;  // file: its place + 1; 0 for a free slot
    };
    void grow() {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max<size_t>(64, slots_.size() * 2)));
        for (const Slot& s : old) {
            if (s.file == 0) continue;
            size_t at = s.tag & (slots_.size() - 1);
            while (slots_[at].file != 0) at = (at + 1) & (slots_.size() - 1);
            slots_[at] = s;
        }
    }
    const FilesToZip& files_;
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

QString entryNameFor(const QString& path, const QString& basePath, bool preservePaths) {
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (!preservePaths) return QFileInfo(clean).fileName();
    const QString base = QDir::cleanPath(QDir::fromNativeSeparators(basePath));
    if (!base.isEmpty()) {
        const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
        if (clean.startsWith(prefix, Qt::CaseInsensitive)) return clean.mid(prefix.size());
    }
    // Outside the base folder: the path without its root or drive.
    QString rel = clean;
    if (rel.size() >= 2 && rel.at(1) == QLatin1Char(':')) rel = rel.mid(2);
    while (rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
    return rel;
}

QString FilesToZip::entryName(qsizetype i) const {
    const qint32 own = files_[size_t(i)].entry;
    return own >= 0 ? entries_.at(own) : entryNameFor(path(i), gZip.basePath, gZip.preservePaths);
}

// The component's exclusions as patterns of bare names.
Patterns exclusions() {
    QStringList specs;
    for (const QString& spec : gZip.filesToExclude)
        if (!spec.trimmed().isEmpty()) specs << QFileInfo(spec.trimmed()).fileName();
    return Patterns(specs);
}

// The paths of the files under `folder` that `spec` matches, each handed to `take` as it
// is found: the folder's own files in name order, then (with subfolders) each
// subfolder's, the subfolders in name order.
void findRecursive(const QString& folder, const QString& spec, bool subfolders,
                   const std::function<void(const QString&)>& take) {
    rk_FileSearch::gp_ForEachFile(joinPath(folder, spec), [&](const QString& n) { take(joinPath(folder, n)); });
    if (!subfolders) return;
    QStringList dirs = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    std::sort(dirs.begin(), dirs.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    for (const QString& d : dirs) findRecursive(joinPath(folder, d), spec, true, take);
}

// Collects the files the component's settings name, in a fixed order. With `takeList` the
// list of files to process is used up (a listed zip's list is made afresh for every zip),
// so that a bundle's names are not held twice while the archive is written.
FilesToZip collectFiles(const QStringList& skipPaths, bool takeList) {
    FilesToZip out;
    QSet<QString> skipped;
    for (const QString& s : skipPaths) skipped.insert(QFileInfo(s).absoluteFilePath());
    TakenEntries seenEntries(out);
    const Patterns excluding = exclusions();
    // The real folder a file was listed from (its own, or the wildcard's), made once for
    // every file of that folder.
    QString listedFrom, listedFromReal;
    const auto realFolder = [&](const QString& folder) {
        if (folder != listedFrom) {
            listedFrom = folder;
            listedFromReal = QFileInfo(folder).canonicalFilePath();
        }
        return listedFromReal;
    };
    // `from`: the folder the file was listed from; `subfolders`: its sub-folders' files too.
    auto consider = [&](const QFileInfo& fi, const QString& from, bool subfolders) {
        const QString& path = fi.filePath();
        if (skipped.contains(fi.absoluteFilePath())) return;
        const QString entry = entryNameFor(path, gZip.basePath, gZip.preservePaths);
        if (const ListedBundle& bundle = gListedBundle; bundle.judge) {
            const auto leave = [&](const QString& line) {
                pellLog::ShowActivity(line, true);
                ++gListedBundle.keptBack;
            };
            // A link is followed only to a file of the folder it was listed from; a name that
            // is no file (a device, a pipe, a link to nothing) is never read.
            // (The link test first: for a file that is no link its look-up serves the rest.)
            if ((fi.isSymLink() && !pellSiteFiles::LinkStaysIn(path, realFolder(from), subfolders)) || !fi.isFile())
                return leave(pellSiteFiles::OutsideText(path));
            pellSiteFiles::Owner owner = bundle.judge->ownerOfFile(fi);
            // The folders the entry keeps are names at the receiving site too.
            if ((owner == pellSiteFiles::Owner::None || owner == bundle.own) && entry.contains(QLatin1Char('/')))
                owner = bundle.judge->ownerOfEntry(entry.left(entry.lastIndexOf(QLatin1Char('/'))), bundle.own);
            if (owner != pellSiteFiles::Owner::None && owner != bundle.own)
                return leave(pellSiteFiles::KeptBackText(path, owner));
            if (!pellSiteFiles::IsPortableEntry(entry)) return leave(pellSiteFiles::NotPortableText(path));
        } else if (!fi.isFile()) {
            return;
        }
        if (!excluding.empty() && excluding.anyMatches(fi.fileName())) {
            events().fileSkipping(entry, QStringLiteral("(excluded)"));
            return;
        }
        if (fi.lastModified() < gZip.minimumDate) {
            events().fileSkipping(entry, QStringLiteral("(older than ") +
                                             gZip.minimumDate.toString(QStringLiteral("M/d/yyyy")) +
                                             QLatin1Char(')'));
            return;
        }
        qsizetype takenBy = -1;
        if (!seenEntries.take(entry.toCaseFolded(), out.size(), &takenBy)) {
            // The same file listed twice goes once, and so does a name of one folder in other
            // letters (one file at a Windows site); another folder's file of its name is named.
            const QFileInfo first(takenBy >= 0 ? out.path(takenBy) : QString());
            if (gListedBundle.judge && takenBy >= 0 && first.canonicalFilePath() != fi.canonicalFilePath() &&
                QFileInfo(first.absolutePath()).canonicalFilePath() != QFileInfo(fi.absolutePath()).canonicalFilePath()) {
                pellLog::ShowActivity(pellSiteFiles::SameNameText(path, out.path(takenBy)), true);
                ++gListedBundle.sameName;
            }
            return;
        }
        const qsizetype s = lastSep(path);
        out.add(QStringView(path).left(s + 1), QStringView(path).mid(s + 1), fi.size());
    };
    const QString cleanBase = QDir::cleanPath(QDir::fromNativeSeparators(gZip.basePath)) + QLatin1Char('/');
    const auto take = [&](QString path) {
        // A name holding a NUL (a damaged list's line) names no file: the system would read
        // it as a name cut short there, and a folder so cut as its parent, without end.
        if (path.trimmed().isEmpty() || path.contains(QChar(0))) return;
        if (!QDir::isAbsolutePath(QDir::fromNativeSeparators(path))) path = joinPath(gZip.basePath, path);
        const qsizetype s = lastSep(path);
        const QString folder = s < 0 ? QStringLiteral(".") : path.left(s);
        const QString name = s < 0 ? path : path.mid(s + 1);
        if (!hasWildcard(name)) {
            // A name kept with its path below the base folder was listed from that folder's
            // tree; any other from its own folder.
            const bool inBase = gZip.preservePaths && !gZip.basePath.isEmpty() &&
                                QDir::cleanPath(QDir::fromNativeSeparators(path)).startsWith(cleanBase);
            const QString from = inBase ? gZip.basePath : folder;
            // The name as given is nearly always the file's own: one look-up serves both
            // the test and the file's size and time; only a miss looks for it without
            // regard to case.
            const QFileInfo given(path);
            if (given.isFile()) {
                consider(given, from, inBase);
            } else if (auto found = findPathNoCase(path)) {
                consider(QFileInfo(*found), from, inBase);
            }
            return;
        }
        const QString root = folder.isEmpty() ? QStringLiteral("/") : folder;
        findRecursive(root, name, gZip.includeSubfolders,
                      [&](const QString& p) { consider(QFileInfo(p), root, gZip.includeSubfolders); });
    };
    if (takeList && gListItems) {
        // A listed zip's names, read from its list one at a time.
        for (QString item; gListItems(item);) take(std::move(item));
        return out;
    }
    QStringList items = takeList ? std::exchange(gZip.filesToProcess, {}) : gZip.filesToProcess;
    // A used-up name goes as soon as its file is collected.
    for (QString& item : items) take(takeList ? std::exchange(item, {}) : item);
    return out;
}

// Progress of one zip job: the large files are deflated first (the share up to
// `closeFrom`), then libzip writes the archive (the rest).
struct JobProgress {
    pellZipEvents* events = nullptr;
    double closeFrom = 0;
};

void progressTrampoline(zip_t*, double fraction, void* ud) {
    const auto* p = static_cast<JobProgress*>(ud);
    p->events->progress(fraction >= 1.0 ? 1.0 : p->closeFrom + fraction * (1.0 - p->closeFrom));
}

// A file at least this large is deflated on the worker threads before libzip sees it;
// smaller ones are deflated by libzip itself.
constexpr qint64 kParallelThreshold = pellDeflate::kChunkSize;

// An entry whose data was deflated beforehand. libzip is handed the deflated bytes with
// a complete stat (method, both sizes, CRC, time) and the file's attributes, so that it
// writes them as they are, with the header fields a file source would have given.
struct DeflatedEntry {
    QFile file;  // the deflated stream, in a temporary file
    zip_stat_t st;
    zip_file_attributes_t attributes;
    zip_error_t error;
};

zip_int64_t deflatedEntrySource(void* ud, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* e = static_cast<DeflatedEntry*>(ud);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        if (!e->file.open(QIODevice::ReadOnly)) {
            zip_error_set(&e->error, ZIP_ER_OPEN, 0);
            return -1;
        }
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 n = e->file.read(static_cast<char*>(data), qint64(std::min<zip_uint64_t>(len, 1u << 30)));
        if (n < 0) {
            zip_error_set(&e->error, ZIP_ER_READ, 0);
            return -1;
        }
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        e->file.close();
        return 0;
    case ZIP_SOURCE_STAT:
        if (len < sizeof(e->st)) {
            zip_error_set(&e->error, ZIP_ER_INVAL, 0);
            return -1;
        }
        std::memcpy(data, &e->st, sizeof(e->st));
        return zip_int64_t(sizeof(e->st));
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES:
        if (len < sizeof(e->attributes)) {
            zip_error_set(&e->error, ZIP_ER_INVAL, 0);
            return -1;
        }
        std::memcpy(data, &e->attributes, sizeof(e->attributes));
        return zip_int64_t(sizeof(e->attributes));
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&e->error, data, len);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&e->error);
        delete e;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS,
                                              ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default:
        zip_error_set(&e->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Streams deflated while their files were written, by the file's canonical path, with the
// file's identity, size and time when offered.
struct OfferedStream {
    std::unique_ptr<QTemporaryFile> stream;
    pellDeflate::Result deflated;
    struct stat sb;
};

std::map<QString, OfferedStream>& offeredStreams() {
    static std::map<QString, OfferedStream> offered;
    return offered;
}

// The stream offered for `path`, when the file is still the one it was made of.
std::unique_ptr<QTemporaryFile> takeOffered(const QString& path, const struct stat& sb, pellDeflate::Result& d) {
    auto& offered = offeredStreams();
    const auto it = offered.find(QFileInfo(path).canonicalFilePath());
    if (it == offered.end()) return nullptr;
    OfferedStream o = std::move(it->second);
    offered.erase(it);
    const bool same = o.sb.st_dev == sb.st_dev && o.sb.st_ino == sb.st_ino && o.sb.st_size == sb.st_size &&
                      o.sb.st_mtim.tv_sec == sb.st_mtim.tv_sec && o.sb.st_mtim.tv_nsec == sb.st_mtim.tv_nsec &&
                      o.deflated.size == qint64(sb.st_size) &&
                      QFileInfo(o.stream->fileName()).size() == o.deflated.compressedSize;
    if (!same) return nullptr;
    // The bytes too: a file rewritten within the clock's tick keeps its time. Reading them
    // costs a small part of deflating them.
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return nullptr;
    uLong crc = crc32(0L, Z_NULL, 0);
    QByteArray block(int(pellDeflate::kChunkSize), Qt::Uninitialized);
    for (qint64 n; (n = in.read(block.data(), block.size())) > 0;)
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.constData()), uInt(n));
    if (in.error() != QFileDevice::NoError || in.size() != o.deflated.size || quint32(crc) != o.deflated.crc)
        return nullptr;
    d = o.deflated;
    return std::move(o.stream);
}

// Deflates `path` on the worker threads into a new temporary file in `folder` (kept in
// `temporaries` until the archive is written) and returns a source serving the deflated
// bytes, or nullptr with *code and *why set. `progress(doneBytes)` runs on this thread.
zip_source_t* deflatedSource(zip_t* za, const QString& path, const QString& folder,
                             std::vector<std::unique_ptr<QTemporaryFile>>& temporaries,
                             const std::function<void(qint64)>& progress, int* code, QString* why) {
    const QByteArray nativePath = rk_Files::gfs_NativeName(path);
    // The time and attributes a file source of libzip would take from the file.
    struct stat sb;
    if (::stat(nativePath.constData(), &sb) != 0) {
        *code = kReadFailed;
        *why = QStringLiteral("Cannot open the file: ") + QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    // A stream made while the file was written is the one deflating it now would make.
    pellDeflate::Result d;
    std::unique_ptr<QTemporaryFile> tmp = takeOffered(path, sb, d);
    if (!tmp) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            *code = kReadFailed;
            *why = QStringLiteral("Cannot open the file: ") + in.errorString();
            return nullptr;
        }
        tmp = std::make_unique<QTemporaryFile>(rk_WorkFiles::OwnedTemplate(folder, QStringLiteral(".zoldefl-")));
        tmp->setAutoRemove(true);
        if (!tmp->open()) {
            *code = kWriteFailed;
            *why = QStringLiteral("Cannot create a file in ") + folder + QStringLiteral(": ") + tmp->errorString();
            return nullptr;
        }
        d = pellDeflate::DeflateStream(in, in.size(), *tmp, progress);
        const bool flushed = d.ok() && tmp->flush();
        const QString tmpError = tmp->errorString();
        tmp->close();
        if (!d.ok() || !flushed || QFileInfo(tmp->fileName()).size() != d.compressedSize) {
            *code = kWriteFailed;
            *why = d.ok() ? QStringLiteral("Cannot write the compressed data: ") + tmpError : d.error;
            return nullptr;
        }
    }

    auto* e = new DeflatedEntry;
    e->file.setFileName(tmp->fileName());
    zip_error_init(&e->error);
    zip_stat_init(&e->st);
    e->st.valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_MTIME |
                  ZIP_STAT_ENCRYPTION_METHOD;
    e->st.size = zip_uint64_t(d.size);
    e->st.comp_size = zip_uint64_t(d.compressedSize);
    e->st.crc = d.crc;
    e->st.comp_method = ZIP_CM_DEFLATE;
    e->st.encryption_method = ZIP_EM_NONE;
    e->st.mtime = sb.st_mtime;
    zip_file_attributes_init(&e->attributes);
    e->attributes.valid = ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
    e->attributes.host_system = ZIP_OPSYS_UNIX;
    e->attributes.external_file_attributes = (zip_uint32_t(sb.st_mode) << 16) | ((sb.st_mode & S_IWUSR) ? 0 : 1);
    zip_source_t* src = zip_source_function(za, deflatedEntrySource, e);
    if (!src) {
        zip_error_fini(&e->error);
        delete e;
        *code = kWriteFailed;
        *why = zipErrorText(zip_get_error(za));
        return nullptr;
    }
    temporaries.push_back(std::move(tmp));
    return src;
}

// ---------------------------------------------------------------------------------------
// The archive written as it goes
//
// A bundle of tens of thousands of small files is written entry by entry: each file is
// read, deflated and written before the next is opened, and the central directory goes
// to a spool (memory, then a temporary file beside the archive), so that what the zip
// holds in memory does not grow with the files. The records are the ones libzip writes
// for a file source (the same version fields, attributes, times, name flags and end
// records), so the archive's bytes are those of the libzip path, which stays for an
// archive that could pass 4 GiB.

void putLe16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
void putLe32(QByteArray& b, quint32 v) {
    putLe16(b, v & 0xffff);
    putLe16(b, v >> 16);
}
void putLe64(QByteArray& b, quint64 v) {
    putLe32(b, quint32(v & 0xffffffffu));
    putLe32(b, quint32(v >> 32));
}

// The DOS time and date of a file's time, in local time as libzip takes it (1980 at the
// earliest).
void dosTimeOf(time_t t, quint32& dosTime, quint32& dosDate) {
    struct tm tm;
    if (!localtime_r(&t, &tm)) {
        dosDate = (1 << 5) + 1;
        dosTime = 0;
        return;
    }
    if (tm.tm_year < 80) tm.tm_year = 80;
    dosDate = quint32(((tm.tm_year + 1900 - 1980) << 9) + ((tm.tm_mon + 1) << 5) + tm.tm_mday) & 0xffff;
    dosTime = quint32((tm.tm_hour << 11) + (tm.tm_min << 5) + (tm.tm_sec >> 1)) & 0xffff;
}

// libzip's guess of a name without the UTF-8 flag: printable ASCII (and tab, CR, LF) or
// well-formed UTF-8 is taken as it is, anything else as code page 437.
enum class NameKind { Ascii, Utf8, Cp437 };
NameKind guessName(const QByteArray& name) {
    bool ascii = true;
    const auto* s = reinterpret_cast<const unsigned char*>(name.constData());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = s[i];
        if ((c >= 0x20 && c <= 0x7e) || c == '\r' || c == '\n' || c == '\t') continue;
        ascii = false;
        int follow;
        if ((c & 0xe0) == 0xc0) follow = 1;
        else if ((c & 0xf0) == 0xe0) follow = 2;
        else if ((c & 0xf8) == 0xf0) follow = 3;
        else return NameKind::Cp437;
        if (i + follow >= n) return NameKind::Cp437;
        for (int j = 1; j <= follow; ++j)
            if ((s[i + j] & 0xc0) != 0x80) return NameKind::Cp437;
        i += follow;
    }
    return ascii ? NameKind::Ascii : NameKind::Utf8;
}

// Whether a name goes with the UTF-8 flag: when libzip guesses it is UTF-8 and no ASCII.
bool nameIsUtf8(const QByteArray& name) { return guessName(name) == NameKind::Utf8; }

constexpr quint32 kVersionMadeBy = (3u << 8) | 63u;  // Unix, 6.3
constexpr quint32 kVersionNeeded = 20;                // deflate
constexpr quint32 kUtf8Flag = 1u << 11;

class StreamingZip {
public:
    StreamingZip(const QString& path, const QString& spoolFolder) : out_(path), spoolFolder_(spoolFolder) {}

    bool open(QString* why) {
        if (out_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return true;
        *why = QStringLiteral("Cannot create ") + out_.fileName() + QStringLiteral(": ") + out_.errorString();
        return false;
    }

    // One file as an entry: small ones deflated here in one piece, large ones on the
    // workers straight into the archive (or their stream offered while they were written).
    bool add(const QString& path, const QString& entryName, bool parallel,
             const std::function<void(qint64)>& progress, int* code, QString* why) {
        const QByteArray nativePath = rk_Files::gfs_NativeName(path);
        struct stat sb;
        if (::stat(nativePath.constData(), &sb) != 0) {
            *code = kReadFailed;
            *why = QStringLiteral("Cannot open the file: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        Entry e;
        e.name = entryName.toUtf8();
        e.flags = nameIsUtf8(e.name) ? kUtf8Flag : 0;
        dosTimeOf(sb.st_mtime, e.dosTime, e.dosDate);
        e.attributes = (quint32(sb.st_mode) << 16) | ((sb.st_mode & S_IWUSR) ? 0 : 1);
        e.offset = quint64(out_.pos());
        if (parallel) {
            if (!addLarge(path, sb, e, progress, code, why)) return false;
        } else {
            if (!addSmall(path, e, code, why)) return false;
        }
        appendCentral(e);
        ++count_;
        if (!spoolIfLarge(why)) {
            *code = kWriteFailed;
            return false;
        }
        return true;
    }

    // The central directory and the end records; the archive is closed.
    bool finish(QString* why) {
        const quint64 centralOffset = quint64(out_.pos());
        quint64 centralSize = quint64(spooled_) + quint64(central_.size());
        if (spool_) {
            if (!spool_->flush() || !spool_->seek(0)) return writeError(why, spool_->errorString());
            QByteArray block(1 << 16, Qt::Uninitialized);
            for (qint64 n; (n = spool_->read(block.data(), block.size())) > 0;)
                if (out_.write(block.constData(), n) != n) return writeError(why, out_.errorString());
            spool_.reset();
        }
        if (out_.write(central_) != central_.size()) return writeError(why, out_.errorString());
        central_ = QByteArray();
        QByteArray end;
        if (count_ > 0xffff) {
            const quint64 zip64At = quint64(out_.pos());
            putLe32(end, 0x06064b50);
            putLe64(end, 44);
            putLe16(end, 45);
            putLe16(end, 45);
            putLe32(end, 0);
            putLe32(end, 0);
            putLe64(end, count_);
            putLe64(end, count_);
            putLe64(end, centralSize);
            putLe64(end, centralOffset);
            putLe32(end, 0x07064b50);
            putLe32(end, 0);
            putLe64(end, zip64At);
            putLe32(end, 1);
        }
        const quint32 shownCount = quint32(std::min<quint64>(count_, 0xffff));
        putLe32(end, 0x06054b50);
        putLe16(end, 0);
        putLe16(end, 0);
        putLe16(end, shownCount);
        putLe16(end, shownCount);
        putLe32(end, quint32(std::min<quint64>(centralSize, 0xffffffffu)));
        putLe32(end, quint32(std::min<quint64>(centralOffset, 0xffffffffu)));
        putLe16(end, 0);
        if (out_.write(end) != end.size() || !out_.flush()) return writeError(why, out_.errorString());
        out_.close();
        return true;
    }

    // Drops what was written (the archive is incomplete).
    void discard() {
        spool_.reset();
        out_.close();
        out_.remove();
    }

private:
    struct Entry {
        QByteArray name;
        quint32 flags = 0, dosTime = 0, dosDate = 0, crc = 0, attributes = 0;
        quint64 size = 0, compressedSize = 0, offset = 0;
    };

    static bool writeError(QString* why, const QString& text) {
        *why = QStringLiteral("Cannot write the zip file: ") + text;
        return false;
    }

    // The fields a local header and its central record share, in the same order: version
    // needed, flags, method, time, date, CRC, sizes and the name's length.
    static void putSharedFields(QByteArray& b, const Entry& e) {
        putLe16(b, kVersionNeeded);
        putLe16(b, e.flags);
        putLe16(b, Z_DEFLATED);
        putLe16(b, e.dosTime);
        putLe16(b, e.dosDate);
        putLe32(b, e.crc);
        putLe32(b, quint32(e.compressedSize));
        putLe32(b, quint32(e.size));
        putLe16(b, quint32(e.name.size()));
    }

    QByteArray localHeader(const Entry& e) const {
        QByteArray h;
        h.reserve(30 + e.name.size());
        putLe32(h, 0x04034b50);
        putSharedFields(h, e);
        putLe16(h, 0);
        h += e.name;
        return h;
    }

    void appendCentral(const Entry& e) {
        QByteArray& c = central_;
        putLe32(c, 0x02014b50);
        putLe16(c, kVersionMadeBy);
        putSharedFields(c, e);
        putLe16(c, 0);  // extra field
        putLe16(c, 0);  // comment
        putLe16(c, 0);  // disk
        putLe16(c, 0);  // internal attributes
        putLe32(c, e.attributes);
        putLe32(c, quint32(e.offset));
        c += e.name;
    }

    // The central records beyond a quarter of a MiB (some 4,000 entries) go to a temporary
    // file beside the archive: what a bundle holds of them does not grow with its files.
    bool spoolIfLarge(QString* why) {
        constexpr qsizetype kSpoolAt = qsizetype(256) << 10;
        if (central_.size() < kSpoolAt) return true;
        if (!spool_) {
            spool_ = std::make_unique<QTemporaryFile>(rk_WorkFiles::OwnedTemplate(spoolFolder_, QStringLiteral(".zolcdir-")));
            spool_->setAutoRemove(true);
            if (!spool_->open()) {
                *why = QStringLiteral("Cannot create a file in ") + spoolFolder_ + QStringLiteral(": ") + spool_->errorString();
                spool_.reset();
                return false;
            }
        }
        if (spool_->write(central_) != central_.size()) return writeError(why, spool_->errorString());
        spooled_ += central_.size();
        central_.clear();  // keeps its capacity for the next records
        return true;
    }

    bool addSmall(const QString& path, Entry& e, int* code, QString* why) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            *code = kReadFailed;
            *why = QStringLiteral("Cannot open the file: ") + in.errorString();
            return false;
        }
        data_ = in.readAll();
        if (in.error() != QFileDevice::NoError) {
            *code = kReadFailed;
            *why = QStringLiteral("Cannot read the file: ") + in.errorString();
            return false;
        }
        in.close();
        e.size = quint64(data_.size());
        e.crc = quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data_.constData()), uInt(data_.size())));
        // The parameters of libzip's deflate at the level Info-ZIP uses by default.
        if (!zInit_) {
            std::memset(&z_, 0, sizeof z_);
            if (deflateInit2(&z_, pellDeflate::kLevel, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
                *code = kWriteFailed;
                *why = QStringLiteral("Cannot start the compression");
                return false;
            }
            zInit_ = true;
        } else {
            deflateReset(&z_);
        }
        packed_.resize(qsizetype(deflateBound(&z_, uLong(data_.size()))));
        z_.next_in = reinterpret_cast<Bytef*>(data_.data());
        z_.avail_in = uInt(data_.size());
        z_.next_out = reinterpret_cast<Bytef*>(packed_.data());
        z_.avail_out = uInt(packed_.size());
        if (deflate(&z_, Z_FINISH) != Z_STREAM_END) {
            *code = kWriteFailed;
            *why = QStringLiteral("Cannot compress the file");
            return false;
        }
        e.compressedSize = quint64(z_.total_out);
        const QByteArray header = localHeader(e);
        if (out_.write(header) != header.size() || out_.write(packed_.constData(), qint64(e.compressedSize)) != qint64(e.compressedSize)) {
            *code = kWriteFailed;
            return writeError(why, out_.errorString());
        }
        return true;
    }

    bool addLarge(const QString& path, const struct stat& sb, Entry& e, const std::function<void(qint64)>& progress,
                  int* code, QString* why) {
        pellDeflate::Result d;
        std::unique_ptr<QTemporaryFile> offered = takeOffered(path, sb, d);
        const qint64 headerAt = out_.pos();
        // The header's sizes and check sum are written once the data are.
        if (out_.write(localHeader(e)) < 0) {
            *code = kWriteFailed;
            return writeError(why, out_.errorString());
        }
        if (offered) {
            QFile stream(offered->fileName());
            if (!stream.open(QIODevice::ReadOnly)) {
                *code = kReadFailed;
                *why = QStringLiteral("Cannot open the file: ") + stream.errorString();
                return false;
            }
            QByteArray block(1 << 20, Qt::Uninitialized);
            for (qint64 n; (n = stream.read(block.data(), block.size())) > 0;)
                if (out_.write(block.constData(), n) != n) {
                    *code = kWriteFailed;
                    return writeError(why, out_.errorString());
                }
            if (stream.error() != QFileDevice::NoError) {
                *code = kReadFailed;
                *why = QStringLiteral("Cannot read the file: ") + stream.errorString();
                return false;
            }
        } else {
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly)) {
                *code = kReadFailed;
                *why = QStringLiteral("Cannot open the file: ") + in.errorString();
                return false;
            }
            d = pellDeflate::DeflateStream(in, in.size(), out_, progress);
            if (!d.ok()) {
                *code = kWriteFailed;
                *why = d.error;
                return false;
            }
        }
        e.size = quint64(d.size);
        e.compressedSize = quint64(d.compressedSize);
        e.crc = d.crc;
        const qint64 end = out_.pos();
        if (end - headerAt - 30 - e.name.size() != d.compressedSize || !out_.seek(headerAt) ||
            out_.write(localHeader(e)) < 0 || !out_.seek(end)) {
            *code = kWriteFailed;
            return writeError(why, out_.errorString());
        }
        return true;
    }

    QFile out_;
    QString spoolFolder_;
    QByteArray central_;
    std::unique_ptr<QTemporaryFile> spool_;
    qint64 spooled_ = 0;
    quint64 count_ = 0;
    QByteArray data_, packed_;
    z_stream z_;
    bool zInit_ = false;

public:
    ~StreamingZip() {
        if (zInit_) deflateEnd(&z_);
    }
};

// Whether an archive of these files stays below every 4 GiB limit of the plain records,
// whatever the deflate makes of them.
bool fitsPlainRecords(const FilesToZip& files, qint64 totalBytes) {
    quint64 bound = quint64(totalBytes) + quint64(totalBytes) / 1000 + 64;
    // An entry's name is at most its path, three bytes of UTF-8 a character.
    for (qsizetype i = 0; i < files.size(); ++i) bound += 30 + 46 + 64 + 2 * quint64(files.pathLength(i)) * 3;
    return bound < 0xffffffffu - (1u << 20);
}

// Which writer makes archives: the one of this file, or libzip (tests compare them).
bool gLibzipWriter = false;

// Writes the archive `zipPath` from the component's settings: under a temporary name in
// the same folder, renamed into place only when complete, never over an existing file.
JobResult runZip(const QString& zipPath, bool takeList = false) {
    JobResult r;
    const QFileInfo target(zipPath);
    if (target.exists()) {
        r.code = kTargetExists;
        r.text = QStringLiteral("The zip file already exists: ") + target.fileName();
        return r;
    }
    QTemporaryFile tmp(rk_WorkFiles::OwnedTemplate(target.absolutePath(), QStringLiteral(".zolzip-")));
    tmp.setAutoRemove(true);
    if (!tmp.open()) {
        r.code = kWriteFailed;
        r.text = QStringLiteral("Cannot create a file in ") + target.absolutePath() + QStringLiteral(": ") + tmp.errorString();
        return r;
    }
    // The name is reserved only until libzip creates the archive afresh, so that the new
    // zip gets the permissions of any new file in the folder.
    const QString tmpPath = tmp.fileName();
    tmp.close();
    tmp.remove();

    FilesToZip files = collectFiles({zipPath, tmpPath}, takeList);
    if (gCarried && !gCarried->empty()) {
        QSet<QString> taken;
        for (qsizetype i = 0; i < files.size(); ++i) taken.insert(files.entryName(i).toCaseFolded());
        for (const CarriedFile& c : *gCarried) {
            if (taken.contains(c.entry.toCaseFolded())) continue;
            const qsizetype s = lastSep(c.path);
            files.add(QStringView(c.path).left(s + 1), QStringView(c.path).mid(s + 1), QFileInfo(c.path).size(), c.entry);
        }
    }
    if (gListedBundle.sameName > 0) {
        r.code = kWriteFailed;
        r.text = QString::number(gListedBundle.sameName) +
                 QStringLiteral(" file(s) have the name of another file of the bundle: nothing is sent");
        return r;
    }
    if (files.isEmpty()) {
        r.code = kNothingToDo;
        r.text = gListedBundle.keptBack > 0 ? QStringLiteral("Nothing to send: every file listed stays at the site")
                                            : QStringLiteral("Nothing to do: no file to zip");
        return r;
    }

    // Large files are deflated on all cores before libzip writes the archive; they take
    // the share of the progress their size gives them.
    qint64 totalBytes = 0, parallelBytes = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        totalBytes += files.bytes(i);
        if (files.bytes(i) >= kParallelThreshold) parallelBytes += files.bytes(i);
    }
    JobProgress jobProgress{&events(), totalBytes > 0 ? 0.95 * double(parallelBytes) / double(totalBytes) : 0.0};
    // On disk first, then renamed into place; an existing file is never replaced.
    const auto placeArchive = [&]() {
        QString moveError;
        if (!rk_Files::gfb_MoveIntoPlace(tmpPath, zipPath, rk_Files::SaveMode::NoOverwrite, &moveError)) {
            QFile::remove(tmpPath);
            r.code = QFileInfo::exists(zipPath) ? kTargetExists : kWriteFailed;
            r.text = moveError;
            return r;
        }
        r.fileCount = int(files.size());
        return r;
    };

    if (!gLibzipWriter && fitsPlainRecords(files, totalBytes)) {
        StreamingZip zip(tmpPath, target.absolutePath());
        QString why;
        if (!zip.open(&why)) {
            r.code = kWriteFailed;
            r.text = why;
            return r;
        }
        // The progress (and the event loop's turn) at every hundredth of the bytes, not
        // once for each of many small files.
        qint64 doneBytes = 0, nextProgressAt = 0;
        const auto report = [&](qint64 done) {
            if (totalBytes <= 0 || done < nextProgressAt) return;
            events().progress(std::min(1.0, double(done) / double(totalBytes)));
            nextProgressAt = done + std::max<qint64>(totalBytes / 100, 1);
        };
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString path = files.path(i);
            const QString entryName = files.entryName(i);
            events().fileZipping(entryName, QString());
            int code = kOk;
            const qint64 before = doneBytes;
            if (!zip.add(path, entryName, files.bytes(i) >= kParallelThreshold,
                         [&](qint64 done) { report(before + done); }, &code, &why)) {
                events().fileError(entryName);
                r.code = code;
                r.text = why + QStringLiteral(" [") + path + QLatin1Char(']');
                zip.discard();
                return r;
            }
            doneBytes += files.bytes(i);
            report(doneBytes);
        }
        if (!zip.finish(&why)) {
            r.code = kWriteFailed;
            r.text = why;
            zip.discard();
            return r;
        }
        events().progress(1.0);
        return placeArchive();
    }

    // The deflated streams stay until libzip has copied them, and go in every outcome.
    std::vector<std::unique_ptr<QTemporaryFile>> deflated;

    int err = 0;
    zip_t* za = zip_open(rk_Files::gfs_NativeName(tmpPath).constData(), ZIP_CREATE | ZIP_EXCL, &err);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        r.code = kWriteFailed;
        r.text = zipErrorText(&ze);
        zip_error_fini(&ze);
        return r;
    }
    zip_register_progress_callback_with_state(za, 0.01, progressTrampoline, nullptr, &jobProgress);
    qint64 parallelDone = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = files.path(i);
        const QString entryName = files.entryName(i);
        events().fileZipping(entryName, QString());
        const bool parallel = files.bytes(i) >= kParallelThreshold;
        zip_source_t* src = nullptr;
        if (parallel) {
            int code = kOk;
            QString why;
            src = deflatedSource(
                za, path, target.absolutePath(), deflated,
                [&](qint64 done) {
                    events().progress(jobProgress.closeFrom * double(parallelDone + done) / double(parallelBytes));
                },
                &code, &why);
            if (!src) {
                events().fileError(entryName);
                r.code = code;
                r.text = why + QStringLiteral(" [") + path + QLatin1Char(']');
                zip_discard(za);
                return r;
            }
            parallelDone += files.bytes(i);
        } else {
            src = zip_source_file(za, rk_Files::gfs_NativeName(path).constData(), 0, -1);
        }
        if (!src) {
            events().fileError(entryName);
            r.code = kReadFailed;
            r.text = zipErrorText(zip_get_error(za)) + QStringLiteral(" [") + path + QLatin1Char(']');
            zip_discard(za);
            return r;
        }
        const QByteArray name = entryName.toUtf8();
        const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(src);
            events().fileError(entryName);
            r.code = kWriteFailed;
            r.text = zipErrorText(zip_get_error(za));
            zip_discard(za);
            return r;
        }
        // Deflate at the level Info-ZIP uses by default: the highest level costs several
        // times the time for a few per cent on exchange files. An entry deflated already
        // keeps the default method, so that libzip takes the method from its source and
        // copies the data without compressing it again.
        if (!parallel) zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    }
    if (zip_close(za) < 0) {
        r.code = kWriteFailed;
        r.text = zipErrorText(zip_get_error(za));
        zip_discard(za);
        return r;
    }
    return placeArchive();
}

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

// A bundle of ordinary files: every entry by its bare name, the site's own files refused
// whatever the folder, and nothing placed when one entry was refused.
struct BundleRule {
    bool on = false;
    // The destination is a work folder of the caller's own, which nothing else reads and
    // which the caller drops after a failure: the entries are written straight into it.
    bool intoWorkFolder = false;
    QStringList protectedPaths;  // further files (the database) never replaced
    // The bundle's own kind of file: a name another owner has (pellSiteFiles) is refused
    // wherever in the bundle it stands.
    pellSiteFiles::Owner own = pellSiteFiles::Owner::None;
};

// A bundle entry's path whose every part Windows keeps as given and is nobody's but the
// bundle's own, its folders as well as its file.
bool bundleMayPlace(const QString& rel, const BundleRule& bundle, const pellSiteFiles::Judge& judge) {
    for (const QString& part : rel.split(QLatin1Char('/')))
        if (!pellSiteFiles::IsPortableName(part)) return false;
    return judge.ownerOfEntry(rel, bundle.own) == pellSiteFiles::Owner::None;
}

// ---------------------------------------------------------------------------------------
// Reading an archive entry by entry
//
// libzip holds a record of every entry from the opening of an archive to its end (a
// quarter of a kilobyte an entry of a bundle of 100,000 files). The reader of this file
// reads the central directory a record at a time, and an entry's data through a second
// handle, and holds nothing of the entries before; it takes the names, sizes and times as
// libzip gives them. libzip stays as the reader the tests compare it with.

struct EntryIn {
    QString name;           // as libzip gives it (UTF-8, or code page 437 turned into it)
    quint64 size = 0;       // uncompressed
    time_t mtime = 0;
    bool hasTime = false;
    // The reader's own: where and how the data are.
    quint64 index = 0, compressedSize = 0, localOffset = 0;
    quint32 crc = 0;
    quint16 method = 0, flags = 0;
};

class ArchiveIn {
public:
    virtual ~ArchiveIn() = default;
    // The next entry in the archive's order; False at the end, or with *why set on a fault.
    virtual bool next(EntryIn& e, QString* why) = 0;
    // Back to the first entry.
    virtual bool rewind(QString* why) = 0;
    // The entry's data, handed on in blocks; False with *why set when they cannot be read
    // whole (or *why empty when `sink` said no).
    virtual bool read(const EntryIn& e, const std::function<bool(const char*, qint64)>& sink, QString* why) = 0;
};

class LibzipIn : public ArchiveIn {
public:
    explicit LibzipIn(zip_t* za) : za_(za), count_(zip_get_num_entries(za, 0)) {}
    ~LibzipIn() override { zip_discard(za_); }
    bool next(EntryIn& e, QString*) override {
        if (at_ >= count_) return false;
        const zip_uint64_t i = zip_uint64_t(at_++);
        const char* rawName = zip_get_name(za_, i, ZIP_FL_ENC_GUESS);
        e.name = rawName ? QString::fromUtf8(rawName) : QString();
        e.index = i;
        zip_stat_t st;
        const bool stated = zip_stat_index(za_, i, 0, &st) == 0;
        e.size = stated && (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.hasTime = stated && (st.valid & ZIP_STAT_MTIME);
        e.mtime = e.hasTime ? st.mtime : 0;
        return true;
    }
    bool rewind(QString*) override {
        at_ = 0;
        return true;
    }
    bool read(const EntryIn& e, const std::function<bool(const char*, qint64)>& sink, QString* why) override {
        zip_file_t* zf = zip_fopen_index(za_, e.index, 0);
        if (!zf) {
            *why = zipErrorText(zip_get_error(za_));
            return false;
        }
        char buf[65536];
        zip_int64_t n;
        while ((n = zip_fread(zf, buf, sizeof buf)) > 0)
            if (!sink(buf, n)) {
                zip_fclose(zf);
                why->clear();
                return false;
            }
        if (n < 0) *why = zipErrorText(zip_file_get_error(zf));
        zip_fclose(zf);
        return n == 0;
    }

private:
    zip_t* za_;
    zip_int64_t count_;
    zip_int64_t at_ = 0;
};

quint16 le16(const char* p) { return quint16(quint8(p[0]) | quint16(quint8(p[1])) << 8); }
quint32 le32(const char* p) { return quint32(le16(p)) | quint32(le16(p + 2)) << 16; }
quint64 le64(const char* p) { return quint64(le32(p)) | quint64(le32(p + 4)) << 32; }

// Code page 437 as libzip turns it into Unicode (the control codes as their glyphs).
const char16_t kCp437[256] = {
    0x0000, 0x263a, 0x263b, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25d8, 0x25cb, 0x25d9, 0x2642, 0x2640, 0x266a, 0x266b, 0x263c,
    0x25ba, 0x25c4, 0x2195, 0x203c, 0x00b6, 0x00a7, 0x25ac, 0x21a8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221f, 0x2194, 0x25b2, 0x25bc,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002a, 0x002b, 0x002c, 0x002d, 0x002e, 0x002f,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003a, 0x003b, 0x003c, 0x003d, 0x003e, 0x003f,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004a, 0x004b, 0x004c, 0x004d, 0x004e, 0x004f,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005a, 0x005b, 0x005c, 0x005d, 0x005e, 0x005f,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006a, 0x006b, 0x006c, 0x006d, 0x006e, 0x006f,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007a, 0x007b, 0x007c, 0x007d, 0x007e, 0x2302,
    0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7, 0x00ea, 0x00eb, 0x00e8, 0x00ef, 0x00ee, 0x00ec, 0x00c4, 0x00c5,
    0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9, 0x00ff, 0x00d6, 0x00dc, 0x00a2, 0x00a3, 0x00a5, 0x20a7, 0x0192,
    0x00e1, 0x00ed, 0x00f3, 0x00fa, 0x00f1, 0x00d1, 0x00aa, 0x00ba, 0x00bf, 0x2310, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510,
    0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f, 0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
    0x03b1, 0x00df, 0x0393, 0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4, 0x03a6, 0x0398, 0x03a9, 0x03b4, 0x221e, 0x03c6, 0x03b5, 0x2229,
    0x2261, 0x00b1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00f7, 0x2248, 0x00b0, 0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0,
};

QString cp437Name(const QByteArray& name) {
    QString out;
    out.reserve(name.size());
    for (const char c : name) out.append(QChar(kCp437[quint8(c)]));
    return out;
}

class StreamIn : public ArchiveIn {
public:
    // Opens the archive and finds its central directory; False with *why as libzip says it.
    bool open(const QString& path, QString* why) {
        cd_.setFileName(path);
        data_.setFileName(path);
        if (!cd_.open(QIODevice::ReadOnly) || !data_.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("No such file");
            return false;
        }
        const qint64 size = cd_.size();
        const qint64 tailSize = std::min<qint64>(size, 22 + 0xffff + 20);
        if (!cd_.seek(size - tailSize)) return fault(why, "Read error");
        const QByteArray tail = cd_.read(tailSize);
        if (tail.size() != tailSize) return fault(why, "Read error");
        // The last end record whose comment reaches the end of the file, or failing that
        // the last one that lies within it.
        qsizetype at = -1;
        for (qsizetype i = tail.size() - 22; i >= 0; --i) {
            if (tail.at(i) != 'P' || tail.mid(i, 4) != QByteArray("PK\x05\x06", 4)) continue;
            if (i + 22 + le16(tail.constData() + i + 20) <= tail.size()) {
                at = i;
                break;
            }
        }
        if (at < 0) return fault(why, "Not a zip archive");
        const char* e = tail.constData() + at;
        count_ = le16(e + 10);
        cdSize_ = le32(e + 12);
        cdOffset_ = le32(e + 16);
        const quint64 eocdAt = quint64(size - tailSize + at);
        if (at >= 20 && tail.mid(at - 20, 4) == QByteArray("PK\x06\x07", 4)) {
            const quint64 zip64At = le64(tail.constData() + at - 20 + 8);
            QByteArray z;
            if (zip64At + 56 <= eocdAt && cd_.seek(qint64(zip64At))) z = cd_.read(56);
            if (z.size() != 56 || z.left(4) != QByteArray("PK\x06\x06", 4)) return fault(why, "Zip archive inconsistent");
            count_ = le64(z.constData() + 32);
            cdSize_ = le64(z.constData() + 40);
            cdOffset_ = le64(z.constData() + 48);
        }
        if (cdOffset_ + cdSize_ > eocdAt || cdOffset_ + cdSize_ < cdOffset_) return fault(why, "Zip archive inconsistent");
        return rewind(why);
    }

    bool rewind(QString* why) override {
        at_ = 0;
        if (!cd_.seek(qint64(cdOffset_))) return fault(why, "Read error");
        return true;
    }

    bool next(EntryIn& e, QString* why) override {
        if (at_ >= count_) {
            if (quint64(cd_.pos()) != cdOffset_ + cdSize_) return fault(why, "Zip archive inconsistent");
            return false;
        }
        char h[46];
        if (cd_.read(h, 46) != 46 || le32(h) != 0x02014b50) return fault(why, "Zip archive inconsistent");
        e.flags = le16(h + 8);
        e.method = le16(h + 10);
        const quint16 dosTime = le16(h + 12), dosDate = le16(h + 14);
        e.crc = le32(h + 16);
        e.compressedSize = le32(h + 20);
        e.size = le32(h + 24);
        const quint16 nameLength = le16(h + 28), extraLength = le16(h + 30), commentLength = le16(h + 32);
        e.localOffset = le32(h + 42);
        const QByteArray raw = cd_.read(nameLength);
        const QByteArray extra = cd_.read(extraLength);
        if (raw.size() != nameLength || extra.size() != extraLength || cd_.skip(commentLength) != commentLength ||
            quint64(cd_.pos()) > cdOffset_ + cdSize_)
            return fault(why, "Zip archive inconsistent");
        QString unicodeName;
        bool hasUnicodeName = false;
        for (qsizetype i = 0; i + 4 <= extra.size();) {
            const quint16 id = le16(extra.constData() + i), len = le16(extra.constData() + i + 2);
            if (i + 4 + len > extra.size()) break;
            const char* f = extra.constData() + i + 4;
            if (id == 0x0001) {
                qsizetype k = 0;
                if (e.size == 0xffffffffu && k + 8 <= len) e.size = le64(f + k), k += 8;
                if (e.compressedSize == 0xffffffffu && k + 8 <= len) e.compressedSize = le64(f + k), k += 8;
                if (e.localOffset == 0xffffffffu && k + 8 <= len) e.localOffset = le64(f + k), k += 8;
            } else if (id == 0x7075 && len >= 5 && quint8(f[0]) == 1 &&
                       le32(f + 1) == quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(raw.constData()), uInt(raw.size())))) {
                const QByteArray u(f + 5, len - 5);
                if (guessName(u) != NameKind::Cp437) {
                    unicodeName = QString::fromUtf8(u);
                    hasUnicodeName = true;
                }
            }
            i += 4 + len;
        }
        if (e.flags & (1u << 11)) {
            if (guessName(raw) == NameKind::Cp437) return fault(why, "Zip archive inconsistent");
            e.name = QString::fromUtf8(raw);
        } else if (hasUnicodeName) {
            e.name = unicodeName;
        } else {
            e.name = guessName(raw) == NameKind::Cp437 ? cp437Name(raw) : QString::fromUtf8(raw);
        }
        // The entries of an archive mostly share their stamp (a bundle is zipped in a minute
        // or two), and each reading of the stamp goes through the local time zone: the last
        // stamp's time is kept.
        if (!stamped_ || dosDate != stampDate_ || dosTime != stampTime_) {
            struct tm tm;
            std::memset(&tm, 0, sizeof tm);
            tm.tm_isdst = -1;
            tm.tm_year = ((dosDate >> 9) & 127) + 1980 - 1900;
            tm.tm_mon = ((dosDate >> 5) & 15) - 1;
            tm.tm_mday = dosDate & 31;
            tm.tm_hour = (dosTime >> 11) & 31;
            tm.tm_min = (dosTime >> 5) & 63;
            tm.tm_sec = (dosTime << 1) & 62;
            stampMtime_ = mktime(&tm);
            stamped_ = true;
            stampDate_ = dosDate;
            stampTime_ = dosTime;
        }
        e.mtime = stampMtime_;
        e.hasTime = true;
        e.index = at_++;
        return true;
    }

    bool read(const EntryIn& e, const std::function<bool(const char*, qint64)>& sink, QString* why) override {
        if (e.flags & 1u) return fault(why, "No password provided");
        if (e.method != 0 && e.method != Z_DEFLATED) return fault(why, "Compression method not supported");
        char h[30];
        if (!data_.seek(qint64(e.localOffset)) || data_.read(h, 30) != 30 || le32(h) != 0x04034b50)
            return fault(why, "Zip archive inconsistent");
        const quint64 dataAt = e.localOffset + 30 + le16(h + 26) + le16(h + 28);
        if (dataAt + e.compressedSize > cdOffset_ || !data_.seek(qint64(dataAt))) return fault(why, "Zip archive inconsistent");
        uLong crc = crc32(0L, Z_NULL, 0);
        quint64 left = e.compressedSize, made = 0;
        in_.resize(1 << 16);
        if (e.method == 0) {
            while (left > 0) {
                const qint64 n = data_.read(in_.data(), qint64(std::min<quint64>(left, quint64(in_.size()))));
                if (n <= 0) return fault(why, "Read error");
                left -= quint64(n);
                made += quint64(n);
                crc = crc32(crc, reinterpret_cast<const Bytef*>(in_.constData()), uInt(n));
                if (!sink(in_.constData(), n)) return declined(why);
            }
        } else {
            z_stream z;
            std::memset(&z, 0, sizeof z);
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return fault(why, "Malloc failure");
            const std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
            out_.resize(1 << 16);
            int ret = Z_OK;
            while (ret != Z_STREAM_END) {
                if (z.avail_in == 0 && left > 0) {
                    const qint64 n = data_.read(in_.data(), qint64(std::min<quint64>(left, quint64(in_.size()))));
                    if (n <= 0) return fault(why, "Read error");
                    left -= quint64(n);
                    z.next_in = reinterpret_cast<Bytef*>(in_.data());
                    z.avail_in = uInt(n);
                }
                z.next_out = reinterpret_cast<Bytef*>(out_.data());
                z.avail_out = uInt(out_.size());
                ret = inflate(&z, Z_NO_FLUSH);
                if (ret != Z_OK && ret != Z_STREAM_END) return fault(why, "Compression error");
                const qint64 n = out_.size() - qint64(z.avail_out);
                if (n > 0) {
                    made += quint64(n);
                    if (made > e.size) return fault(why, "Zip archive inconsistent");
                    crc = crc32(crc, reinterpret_cast<const Bytef*>(out_.constData()), uInt(n));
                    if (!sink(out_.constData(), n)) return declined(why);
                } else if (ret == Z_OK && z.avail_in == 0 && left == 0) {
                    return fault(why, "Zip archive inconsistent");  // the stream ends short
                }
            }
        }
        if (made != e.size) return fault(why, "Zip archive inconsistent");
        if (quint32(crc) != e.crc) return fault(why, "CRC error");
        return true;
    }

private:
    static bool fault(QString* why, const char* text) {
        *why = QString::fromLatin1(text);
        return false;
    }
    static bool declined(QString* why) {
        why->clear();
        return false;
    }

    QFile cd_, data_;
    quint64 count_ = 0, cdSize_ = 0, cdOffset_ = 0, at_ = 0;
    QByteArray in_, out_;
    // The last entry's stamp and its time.
    bool stamped_ = false;
    quint16 stampDate_ = 0, stampTime_ = 0;
    time_t stampMtime_ = 0;
};

// Which reader expands archives: the one of this file, or libzip (tests compare them).
bool gLibzipReader = false;

// What a received zip may expand to, whatever its kind: a zip of a few megabytes that
// expands to gigabytes (a bomb) would fill the disk and the memory of the import that
// reads it. Deflate makes an exchange file or a bundle a few times to a few dozen times
// smaller; many hundred times only a file of little but one byte repeated. Up to
// `freely` bytes an archive may expand as it likes; beyond them, to at most `ratio` times
// its own size, and never beyond `atMost`. Judged on the sizes the directory gives, before
// anything is expanded: an entry's reader never makes more bytes than its size there
// (more is a damaged archive).
struct ExpansionLimits {
    quint64 freely = quint64(16) << 20;
    quint64 ratio = 200;
    quint64 atMost = quint64(16) << 30;
};
const ExpansionLimits kExpansionLimits;
ExpansionLimits gExpansionLimits;

// The bytes an archive of `archiveBytes` may expand to.
quint64 expansionAllowed(quint64 archiveBytes) {
    const ExpansionLimits& l = gExpansionLimits;
    const quint64 byRatio = archiveBytes > l.atMost / l.ratio ? l.atMost : archiveBytes * l.ratio;
    return std::min(l.atMost, std::max(l.freely, byRatio));
}

QString tooLargeText(quint64 expanded, quint64 archiveBytes) {
    return QStringLiteral("The zip of %1 bytes expands to %2 bytes, more than a package may hold "
                          "(%3 bytes for a zip of its size) - nothing expanded")
        .arg(archiveBytes)
        .arg(expanded)
        .arg(expansionAllowed(archiveBytes));
}

// The archive at `path` opened for reading; nullptr with *why set when it cannot be.
std::unique_ptr<ArchiveIn> openArchive(const QString& path, QString* why) {
    if (gLibzipReader) {
        int err = 0;
        zip_t* za = zip_open(rk_Files::gfs_NativeName(path).constData(), ZIP_RDONLY, &err);
        if (!za) {
            zip_error_t ze;
            zip_error_init_with_code(&ze, err);
            *why = zipErrorText(&ze);
            zip_error_fini(&ze);
            return nullptr;
        }
        return std::make_unique<LibzipIn>(za);
    }
    auto in = std::make_unique<StreamIn>();
    if (!in->open(path, why)) return nullptr;
    return in;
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

JobResult runUnzip(const QString& zipPath, const QString& destFolder, bool keepFolders,
                   const QStringList& expected, const BundleRule& bundle = {}) {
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

}  // namespace

// ---------------------------------------------------------------------------------------
// Operations

namespace pellCompression {

void setEvents(pellZipEvents* e) { gEvents = e; }

void setClockForTests(const QDateTime& when) { gFixedNow = when; }

void setLibzipWriterForTests(bool on) { gLibzipWriter = on; }

void setLibzipReaderForTests(bool on) { gLibzipReader = on; }

void OfferDeflated(const QString& path, std::unique_ptr<QTemporaryFile> stream, const pellDeflate::Result& deflated) {
    struct stat sb;
    if (!stream || !deflated.ok() || deflated.size < kParallelThreshold ||
        ::stat(rk_Files::gfs_NativeName(path).constData(), &sb) != 0 || qint64(sb.st_size) != deflated.size)
        return;
    const QString key = QFileInfo(path).canonicalFilePath();
    if (key.isEmpty()) return;
    stream->close();
    auto& offered = offeredStreams();
    // A stream whose file went (zipped and removed) without its zip taking it goes too.
    std::erase_if(offered, [](const auto& o) { return !QFileInfo::exists(o.first); });
    offered[key] = OfferedStream{std::move(stream), deflated, sb};
}

bool CarryOffered(const QString& from, const QString& to) {
    auto& offered = offeredStreams();
    const auto it = offered.find(QFileInfo(from).canonicalFilePath());
    if (it == offered.end()) return false;
    struct stat was, copy;
    const struct stat& sb = it->second.sb;
    if (::stat(rk_Files::gfs_NativeName(from).constData(), &was) != 0 || was.st_dev != sb.st_dev || was.st_ino != sb.st_ino ||
        was.st_size != sb.st_size || was.st_mtim.tv_sec != sb.st_mtim.tv_sec || was.st_mtim.tv_nsec != sb.st_mtim.tv_nsec ||
        ::stat(rk_Files::gfs_NativeName(to).constData(), &copy) != 0 || copy.st_size != sb.st_size)
        return false;
    const QString key = QFileInfo(to).canonicalFilePath();
    if (key.isEmpty()) return false;
    OfferedStream moved = std::move(it->second);
    offered.erase(it);
    // The copy's own identity: its zip still reads its bytes against the stream's before
    // taking it.
    moved.sb = copy;
    offered[key] = std::move(moved);
    return true;
}

void reset() {
    offeredStreams().clear();
    gEvents = nullptr;
    gFixedNow = QDateTime();
    gZip = ZipComponent{};
    gZip.minimumDate = defaultMinimumDate();
    glZipFileCount = 0;
    gbZipStatusSeen = false;
    gLibzipWriter = false;
    gLibzipReader = false;
    gExpansionLimits = kExpansionLimits;
}

void setExpansionLimitsForTests(quint64 freely, quint64 ratio, quint64 atMost) {
    gExpansionLimits = {freely, std::max<quint64>(ratio, 1), atMost};
}

QString StampText(const QDateTime& when) { return rk_Conv::Format(when, u"MMDDhhmm"); }

static QString store4(int store) { return QStringLiteral("%1").arg(store, 4, 10, QLatin1Char('0')); }

QString StampedZipName(const QString& code, int store, const QDateTime& when) {
    return code + StampText(when) + store4(store) + QStringLiteral(".ZIP");
}

QString PlainZipName(const QString& code, int store) { return code + store4(store) + QStringLiteral(".ZIP"); }

QString PutAsideName(const QString& plainName, const QDateTime& when, int copy) {
    return plainName + StampText(when) + (copy > 1 ? QLatin1Char('-') + QString::number(copy) : QString()) +
           QStringLiteral("OLD");
}

bool UnzipFile(const QString& zipNameIn, QString& targetFolder, bool& keepFolders, const QStringList& expected) {
    const QString entryFolder = targetFolder;
    QString zipName = zipNameIn;
    if (!zipName.endsWith(QLatin1String(".ZIP"))) zipName += QStringLiteral(".ZIP");
    if (lastSep(zipName) < 0) zipName = joinPath(targetFolder, zipName);
    activity(QStringLiteral("Expanding Files..."), false);

    gZip.basePath = dataFolder();
    gZip.preservePaths = keepFolders;
    gZip.includeSubfolders = keepFolders;
    QString folder = keepFolders ? targetFolder : dataFolder();

    bool ok = false;
    if (auto found = findPathNoCase(zipName)) {
        if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir()) folder = dataFolder();
        const JobResult r = runUnzip(*found, folder, keepFolders, expected);
        completeJob(r);
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        if (r.code != kOk)
            activity(QStringLiteral("UnZip Unsuccessful Error/Warning: ") + r.text, true);
        ok = r.code == kOk;
    } else {
        activity(QStringLiteral("No Zip File Found to process.") + zipName, true);
    }
    targetFolder = entryFolder;
    return ok;
}

static bool unzipBundle(const QString& zipPath, const QString& folder, const QStringList& protectedPaths,
                        bool keepFolders, const QStringList& expected, pellSiteFiles::Owner own, bool intoWorkFolder) {
    activity(QStringLiteral("Expanding Files..."), false);
    const auto found = findPathNoCase(zipPath);
    if (!found) {
        activity(QStringLiteral("No Zip File Found to process.") + zipPath, true);
        return false;
    }
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir()) {
        activity(QStringLiteral("UnZip Unsuccessful Error/Warning: no folder ") + folder, true);
        return false;
    }
    const JobResult r =
        runUnzip(*found, folder, keepFolders, expected, BundleRule{true, intoWorkFolder, protectedPaths, own});
    completeJob(r);
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    if (r.code != kOk) activity(QStringLiteral("UnZip Unsuccessful Error/Warning: ") + r.text, true);
    return r.code == kOk;
}

bool UnzipBundle(const QString& zipPath, const QString& folder, const QStringList& protectedPaths, bool keepFolders,
                 const QStringList& expected, pellSiteFiles::Owner own) {
    return unzipBundle(zipPath, folder, protectedPaths, keepFolders, expected, own, false);
}

bool UnzipBundleIntoWorkFolder(const QString& zipPath, const QString& workFolder, const QStringList& protectedPaths,
                               bool keepFolders, const QStringList& expected, pellSiteFiles::Owner own) {
    return unzipBundle(zipPath, workFolder, protectedPaths, keepFolders, expected, own, true);
}

}  // namespace pellCompression

namespace {

// The parts of a stamped zip base's file name: code, "MMDDhhmm", store.
const QRegularExpression kStampedName(QStringLiteral("^([A-Za-z]{4})(\\d{8})(\\d{4,})$"));

// The last stamp this site gave each kind and store (a line "<code><store> yyyyMMddhhmm"
// each), in the data folder: a stamp is never given twice, whether the zip of it is still
// here or long gone to the other site, whose folder may still hold it unimported.
const QString kStampsFile = QStringLiteral("ZIPSTAMP.ZOL");

std::map<QString, QDateTime> readGivenStamps() {
    std::map<QString, QDateTime> given;
    QFile f(joinPath(dataFolder(), kStampsFile));
    if (!f.open(QIODevice::ReadOnly)) return given;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QList<QByteArray> parts = raw.trimmed().split(' ');
        if (parts.size() != 2) continue;
        const QDateTime t = QDateTime::fromString(QString::fromLatin1(parts[1]), QStringLiteral("yyyyMMddhhmm"));
        if (t.isValid()) given[QString::fromLatin1(parts[0]).toUpper()] = t;
    }
    return given;
}

void writeGivenStamps(const std::map<QString, QDateTime>& given) {
    QByteArray bytes;
    for (const auto& [name, t] : given)
        bytes += name.toLatin1() + ' ' + t.toString(QStringLiteral("yyyyMMddhhmm")).toLatin1() + "\r\n";
    QString why;
    const QString path = joinPath(dataFolder(), kStampsFile);
    rk_Files::gp_RemoveStaleTempsBeside(path);  // of a run killed while it noted a stamp
    if (!rk_Files::gfb_SaveFileAtomic(path, bytes, rk_Files::SaveMode::Replace, &why))
        activity(QStringLiteral("Unable to Note the Zip Stamp in [") + kStampsFile + QStringLiteral("]: ") + why, true);
}

// The stamped base a new zip takes: its stamp is later than every stamp this site gave the
// kind and store before (a send repeated within its minute takes the next minute, and the
// next send one after that), and no zip of the name lies where it goes. The names of one
// kind and store thus sort as their zips were made, at the other site too.
QString nextFreeStampedBase(const QString& zipBase) {
    const qsizetype s = lastSep(zipBase);
    const QString folder = zipBase.left(s + 1);
    const auto m = kStampedName.match(zipBase.mid(s + 1));
    if (!m.hasMatch()) return zipBase;
    const int year = now().date().year();
    QDateTime t = QDateTime::fromString(QString::number(year) + m.captured(2), QStringLiteral("yyyyMMddhhmm"));
    if (!t.isValid())  // 29 February outside a leap year
        t = QDateTime::fromString(QStringLiteral("2000") + m.captured(2), QStringLiteral("yyyyMMddhhmm"));
    if (!t.isValid()) return zipBase;
    const QString key = (m.captured(1) + m.captured(3)).toUpper();
    std::map<QString, QDateTime> given = readGivenStamps();
    // A stamp given within the last day that is not before this one: the next minute after it.
    if (auto it = given.find(key); it != given.end() && it->second >= t && it->second < t.addDays(1))
        t = it->second.addSecs(60);
    QString base = folder + m.captured(1) + pellCompression::StampText(t) + m.captured(3);
    for (int i = 0; i < 24 * 60 && findPathNoCase(base + QStringLiteral(".ZIP")); ++i) {
        t = t.addSecs(60);
        base = folder + m.captured(1) + pellCompression::StampText(t) + m.captured(3);
    }
    given[key] = t;
    writeGivenStamps(given);
    return base;
}

// The zip component's events while a put-aside package is read back: only its failures
// and its turns of the event loop reach the receiver; its entries are not shown one by one.
class CarryEvents : public pellZipEvents {
public:
    explicit CarryEvents(pellZipEvents& to) : to_(to) {}
    void fileZipping(const QString&, const QString&) override {}
    void fileUnzipping(const QString&, const QString&) override {}
    void fileSkipping(const QString&, const QString&) override {}
    void fileError(const QString& name) override { to_.fileError(name); }
    void progress(double) override { to_.progress(0); }
    void completed(int) override {}

private:
    pellZipEvents& to_;
};

// The files of the put-aside package `zipPath`, expanded into `folder` (each with its name
// in the package, folders kept, and its time), to go with the new package of its name.
// None, the reason logged, when it cannot be read: the put-aside copy stays for a person.
std::vector<CarriedFile> carriedFiles(const QString& zipPath, const QTemporaryDir& folder) {
    std::vector<CarriedFile> out;
    const QString name = QFileInfo(zipPath).fileName();
    const auto unable = [&](const QString& why) {
        activity(QStringLiteral("Unable to Send the Files of [") + name + QStringLiteral("] with the New Zip: ") + why, true);
        return std::vector<CarriedFile>{};
    };
    if (!folder.isValid()) return unable(QStringLiteral("no work folder"));
    CarryEvents quiet(events());
    pellZipEvents* const before = gEvents;
    gEvents = &quiet;
    const JobResult r = runUnzip(zipPath, folder.path(), true, {}, BundleRule{true, true, {}, gListedBundle.own});
    gEvents = before;
    if (r.code != kOk) return unable(r.text);
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir root(folder.path());
    while (it.hasNext()) {
        const QString path = it.next();
        out.push_back({path, root.relativeFilePath(path)});
    }
    // In the package's own order of names, whatever the folder's listing gives.
    std::sort(out.begin(), out.end(), [](const CarriedFile& a, const CarriedFile& b) { return a.entry < b.entry; });
    activity(QStringLiteral("The ") + QString::number(out.size()) + QStringLiteral(" Files of [") + name +
                 QStringLiteral("] Go with the New Zip"),
             true);
    return out;
}

QDateTime parseDateText(const QString& text) {
    const auto ole = rk_Conv::DateFromText(text.trimmed());
    if (!ole) throw zolRuntimeError(zolRuntimeError::kTypeMismatch, QStringLiteral("Type mismatch"));
    return rk_Conv::OleToDateTime(*ole);
}

}  // namespace

namespace pellCompression {

bool RenameUnimportedZip(const QString& base, const QString& folder, QString* putAsidePath) {
    if (putAsidePath) putAsidePath->clear();
    activity(QStringLiteral("Checking for Zip Files..."), false);
    const QString name = (base + QStringLiteral(".ZIP")).trimmed();
    const auto found = findFileNoCase(folder, name);
    if (!found) return true;
    const QString at = QFileInfo(*found).path();
    // A put-aside of this minute (two runs in one minute) keeps its name: the next copy
    // number is taken. The move never replaces a file.
    const QDateTime when = now();
    const auto taken = [&at](const QString& n) { return !rk_Files::gfs_FindNoCase(joinPath(at, n)).isEmpty(); };
    QString newName, why;
    bool moved = false;
    for (int copy = 1; !moved && copy <= kPutAsideTries; ++copy) {
        newName = PutAsideName(name, when, copy);
        if (taken(newName)) continue;
        moved = rk_Files::gfb_RenameIntoPlace(*found, joinPath(at, newName), rk_Files::SaveMode::NoOverwrite, &why);
        if (!moved && !taken(newName)) break;  // not a clash: the reason stands
        if (!moved) why.clear();
    }
    if (!moved) {
        activity(QStringLiteral("Unable to Put Aside Unimported File [") + name + QStringLiteral("] as [") + newName +
                     QStringLiteral("]: ") + (why.isEmpty() ? QStringLiteral("every put-aside name is taken") : why),
                 true);
        return false;
    }
    activity(QStringLiteral("Unimported File [") + name + QStringLiteral("] Found - Renamed [") + newName +
                 QLatin1Char(']'),
             true);
    if (putAsidePath) *putAsidePath = joinPath(at, newName);
    RemoveOlderPutAsides(at, name);
    return true;
}

bool SetAsideUnimportedZip(const QString& base, const QString& folder) {
    const QString name = (base + QStringLiteral(".ZIP")).trimmed();
    if (!pellExchangeKinds::IsWholeSetZip(QFileInfo(name).fileName())) return RenameUnimportedZip(base, folder);
    // A whole set: the new zip holds all the older one held, and takes its place.
    activity(QStringLiteral("Checking for Zip Files..."), false);
    const auto found = findFileNoCase(folder, name);
    if (!found) return true;
    if (!QFile::remove(*found)) {
        activity(QStringLiteral("Unable to Replace Unimported File [") + name + QLatin1Char(']'), true);
        return false;
    }
    activity(QStringLiteral("Unimported File [") + name + QStringLiteral("] Found - Replaced by the Newer Set"), true);
    return true;
}

void RemoveOlderPutAsides(const QString& folder, const QString& plainName) {
    const QRegularExpression form(QLatin1Char('^') + QRegularExpression::escape(plainName) +
                                      QStringLiteral("\\d{8}(-\\d+)?OLD$"),
                                  QRegularExpression::CaseInsensitiveOption);
    QFileInfoList copies;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        if (form.match(f.fileName()).hasMatch()) copies << f;
    if (copies.size() <= kPutAsideKept) return;
    // Newest first: by the time the zip was written (the put-aside name has no year).
    std::sort(copies.begin(), copies.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified(), tb = b.lastModified();
        return ta != tb ? ta > tb : a.fileName() > b.fileName();
    });
    for (qsizetype i = kPutAsideKept; i < copies.size(); ++i) {
        const QString name = copies[i].fileName();
        if (QFile::remove(copies[i].filePath()))
            activity(QStringLiteral("Removed Put-Aside File [") + name + QStringLiteral("]: Only the ") +
                         QString::number(kPutAsideKept) + QStringLiteral(" Most Recent of [") + plainName +
                         QStringLiteral("] Are Kept"),
                     true);
    }
}

bool ZipFiles(QString& source, QString& zipBase, bool listMode, bool keepSource, bool preservePaths) {
    try {
        gZip.preservePaths = preservePaths;
        gZip.includeSubfolders = true;
        if (!listMode && !source.contains(QLatin1Char('*'))) {
            const auto found = findPathNoCase(source);
            if (!found) return false;
            if (QFileInfo(*found).size() == 0) {
                QFile::remove(*found);
                return false;
            }
            source = QFileInfo(*found).filePath();
        }
        const qsizetype s = lastSep(source);
        if (s >= 0) {
            gZip.basePath = source.left(s);
            source = source.mid(s + 1);
            gZip.filesToProcess = {source};
        } else {
            gZip.basePath = listMode && !gListPathsBase.isEmpty() ? gListPathsBase : dataFolder();
            if (!listMode) gZip.filesToProcess = {source};
        }
        if (listMode) {
            // An earlier unimported zip of this name is looked for where the new one goes.
            const qsizetype z = lastSep(zipBase);
            const QString zipFolder = zipBase.left(z + 1);
            const QString zipFolderPath = zipFolder.isEmpty() ? dataFolder() : zipFolder;
            QString zipPath = zipBase + QStringLiteral(".ZIP");
            zipBase = zipBase.mid(z + 1, 8);
            QString putAside;
            if (!RenameUnimportedZip(zipBase, zipFolderPath, &putAside)) return false;  // it has said why
            if (z < 0) zipPath = joinPath(dataFolder(), zipPath);
            // What the package put aside carried was taken as sent: it goes with this one.
            QTemporaryDir carriedFolder;
            const std::vector<CarriedFile> carried =
                putAside.isEmpty() ? std::vector<CarriedFile>{} : carriedFiles(putAside, carriedFolder);
            gCarried = &carried;
            const JobResult r = runZip(zipPath, true);
            gCarried = nullptr;
            completeJob(r);
            if (r.code != kOk) {
                activity(QStringLiteral("Unsuccessful Zip\rError: ") + r.text, true);
                return false;
            }
            return true;
        }
        if (!SetAsideUnimportedZip(source.left(source.size() - 4), gZip.basePath + QLatin1Char('/')))
            return false;  // it has said why
        zipBase = nextFreeStampedBase(zipBase);
        QString zipPath = zipBase + QStringLiteral(".ZIP");
        if (lastSep(zipPath) < 0) zipPath = joinPath(dataFolder(), zipPath);
        const JobResult r = runZip(zipPath);
        completeJob(r);
        if (r.code != kOk) {
            activity(QStringLiteral("Unsuccessful Zip\rError: ") + r.text, true);
            return false;
        }
        if (!source.contains(QLatin1Char('*')) && !keepSource) QFile::remove(joinPath(gZip.basePath, source));
        return true;
    } catch (const zolRuntimeError& e) {
        // Logged: the zip failed, and the run's log must say why.
        activity(QStringLiteral("Zip Error: ") + e.description() + QStringLiteral(" [") + source + QLatin1Char(']'),
                 true);
    } catch (const std::exception& e) {
        activity(QStringLiteral("Zip Error: ") + QString::fromLocal8Bit(e.what()) + QStringLiteral(" [") + source +
                     QLatin1Char(']'),
                 true);
    }
    return false;
}

bool ZipListedFiles(const QString& listFile, QString& zipBase, const QString& excludeSpec,
                    const QString& onOrAfterDate, bool preservePaths, const QString& pathsBase,
                    pellSiteFiles::Owner own) {
    if (listFile.trimmed().isEmpty()) return false;
    const auto found = findPathNoCase(listFile);
    if (!found) return false;
    // The list is read a line at a time and never held whole (a bundle's list names every
    // file): once for its last wildcard line, and again while the zip collects the files.
    QFile f(*found);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const auto nextLine = [&f](QString& line) {
        if (f.atEnd()) return false;
        QByteArray raw = f.readLine();
        if (raw.endsWith('\n')) raw.chop(1);
        if (raw.endsWith('\r')) raw.chop(1);
        line = rk_Ansi::decode(raw);
        return true;
    };

    gZip.filesToProcess.clear();
    if (!onOrAfterDate.trimmed().isEmpty()) gZip.minimumDate = parseDateText(onOrAfterDate);
    gZip.includeSubfolders = true;
    QString lastWildcard;
    for (QString line; nextLine(line);)
        if (line.contains(QLatin1Char('*'))) lastWildcard = line;
    // A last wildcard line with a folder names the files alone (the zip takes its folder
    // and pattern in place of the list): the lines are not read again, a folder of 100,000
    // files not listed for nothing. Otherwise each wildcard line gives, in its place, the
    // names it matches now, before the zip starts; the other lines are read as the zip
    // collects its files.
    std::vector<QStringList> matched;
    qsizetype read = 0;
    const bool listed = lastSep(lastWildcard) < 0;
    if (listed) {
        if (!f.seek(0)) return false;
        for (QString line; nextLine(line);) {
            if (line.contains(QLatin1Char('*'))) matched.push_back(rk_FileSearch::gfa_FindFiles(line));
            if ((++read & 255) == 1 && QCoreApplication::instance()) QCoreApplication::processEvents();
        }
        if (!f.seek(0)) return false;
    }
    size_t nextMatched = 0;
    QStringList pending;
    const auto nextItem = [&](QString& item) {
        for (;;) {
            if (!pending.isEmpty()) {
                item = pending.takeFirst();
                return true;
            }
            QString line;
            if (!nextLine(line)) return false;
            if (!line.contains(QLatin1Char('*'))) {
                item = std::move(line);
                return true;
            }
            if (nextMatched < matched.size()) pending = std::exchange(matched[nextMatched++], {});
        }
    };
    if (!excludeSpec.trimmed().isEmpty()) gZip.filesToExclude = {excludeSpec};
    if (!onOrAfterDate.trimmed().isEmpty()) gZip.minimumDate = parseDateText(onOrAfterDate);
    gbZipStatusSeen = false;
    gListPathsBase = pathsBase;
    if (listed) gListItems = nextItem;
    const pellSiteFiles::Judge judge;  // the site's own names, read once for the whole bundle
    gListedBundle = {&judge, own, 0};
    const std::unique_ptr<ListedBundle, void (*)(ListedBundle*)> ended(&gListedBundle, [](ListedBundle* b) { *b = {}; });
    const bool zipped = ZipFiles(lastWildcard, zipBase, true, false, preservePaths);
    gListItems = nullptr;
    gListPathsBase.clear();
    gZip.filesToExclude.clear();
    gZip.minimumDate = defaultMinimumDate();
    return zipped;
}

}  // namespace pellCompression
