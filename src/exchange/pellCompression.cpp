#include "exchange/pellCompression.h"

#include <QCoreApplication>
#include <QDir>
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
#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/zolError.h"
#include "exchange/pellDeflate.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellSiteFiles.h"
#include "station/clsDataPath.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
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

QDateTime now() { return gFixedNow.isValid() ? gFixedNow : QDateTime::currentDateTime(); }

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

struct FileToZip {
    QString path;        // on disk
    QString entryName;   // in the archive, "/" between folders
    qint64 size = 0;     // as it was found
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

// The component's exclusions as patterns of bare names.
Patterns exclusions() {
    QStringList specs;
    for (const QString& spec : gZip.filesToExclude)
        if (!spec.trimmed().isEmpty()) specs << QFileInfo(spec.trimmed()).fileName();
    return Patterns(specs);
}

// The paths of the files under `folder` that `spec` matches: the folder's own files in
// name order, then (with subfolders) each subfolder's, the subfolders in name order.
void findRecursive(const QString& folder, const QString& spec, bool subfolders, QStringList& out) {
    for (const QString& n : rk_FileSearch::gfa_FindFiles(joinPath(folder, spec))) out << joinPath(folder, n);
    if (!subfolders) return;
    QStringList dirs = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    std::sort(dirs.begin(), dirs.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    for (const QString& d : dirs) findRecursive(joinPath(folder, d), spec, true, out);
}

// Collects the files the component's settings name, in a fixed order. With `takeList` the
// list of files to process is used up (a listed zip's list is made afresh for every zip),
// so that a bundle's names are not held twice while the archive is written.
QList<FileToZip> collectFiles(const QStringList& skipPaths, bool takeList) {
    QList<FileToZip> out;
    // Sets, not lists: a bundle of tens of thousands of files must not compare each file
    // with every one before it.
    QSet<QString> skipped;
    for (const QString& s : skipPaths) skipped.insert(QFileInfo(s).absoluteFilePath());
    QSet<QString> seenEntries;  // case-folded: one entry per name, whatever its case
    const Patterns excluding = exclusions();
    auto consider = [&](const QFileInfo& fi) {
        const QString& path = fi.filePath();
        if (skipped.contains(fi.absoluteFilePath())) return;
        const QString entry = entryNameFor(path, gZip.basePath, gZip.preservePaths);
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
        const QString folded = entry.toCaseFolded();
        if (seenEntries.contains(folded)) return;
        seenEntries.insert(folded);
        out.push_back({fi.filePath(), entry, fi.size()});
    };
    QStringList items = takeList ? std::exchange(gZip.filesToProcess, {}) : gZip.filesToProcess;
    for (QString& item : items) {
        // A used-up name goes as soon as its file is collected.
        QString path = takeList ? std::exchange(item, {}) : item;
        if (path.trimmed().isEmpty()) continue;
        if (!QDir::isAbsolutePath(QDir::fromNativeSeparators(path))) path = joinPath(gZip.basePath, path);
        const qsizetype s = lastSep(path);
        const QString folder = s < 0 ? QStringLiteral(".") : path.left(s);
        const QString name = s < 0 ? path : path.mid(s + 1);
        if (!hasWildcard(name)) {
            // The name as given is nearly always the file's own: one look-up serves both
            // the test and the file's size and time; only a miss looks for it without
            // regard to case.
            const QFileInfo given(path);
            if (given.isFile()) {
                consider(given);
            } else if (auto found = findPathNoCase(path)) {
                consider(QFileInfo(*found));
            }
            continue;
        }
        QStringList matches;
        findRecursive(folder.isEmpty() ? QStringLiteral("/") : folder, name, gZip.includeSubfolders, matches);
        for (const QString& p : matches) consider(QFileInfo(p));
    }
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
    const QByteArray nativePath = QFile::encodeName(path);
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
        tmp = std::make_unique<QTemporaryFile>(joinPath(folder, QStringLiteral(".zoldefl-XXXXXX")));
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
    QTemporaryFile tmp(joinPath(target.absolutePath(), QStringLiteral(".zolzip-XXXXXX")));
    tmp.setAutoRemove(true);
    if (!tmp.open()) {
        r.code = kWriteFailed;
        r.text = QStringLiteral("Cannot create a file in ") + target.absolutePath();
        return r;
    }
    // The name is reserved only until libzip creates the archive afresh, so that the new
    // zip gets the permissions of any new file in the folder.
    const QString tmpPath = tmp.fileName();
    tmp.close();
    tmp.remove();

    QList<FileToZip> files = collectFiles({zipPath, tmpPath}, takeList);
    if (files.isEmpty()) {
        r.code = kNothingToDo;
        r.text = QStringLiteral("Nothing to do: no file to zip");
        return r;
    }

    // Large files are deflated on all cores before libzip writes the archive; they take
    // the share of the progress their size gives them.
    std::vector<qint64> sizes;
    qint64 totalBytes = 0, parallelBytes = 0;
    for (const FileToZip& f : files) {
        sizes.push_back(f.size);
        totalBytes += sizes.back();
        if (sizes.back() >= kParallelThreshold) parallelBytes += sizes.back();
    }
    JobProgress jobProgress{&events(), totalBytes > 0 ? 0.95 * double(parallelBytes) / double(totalBytes) : 0.0};
    // The deflated streams stay until libzip has copied them, and go in every outcome.
    std::vector<std::unique_ptr<QTemporaryFile>> deflated;

    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(tmpPath).constData(), ZIP_CREATE | ZIP_EXCL, &err);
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
        FileToZip& f = files[i];
        events().fileZipping(f.entryName, QString());
        const bool parallel = sizes[size_t(i)] >= kParallelThreshold;
        zip_source_t* src = nullptr;
        if (parallel) {
            int code = kOk;
            QString why;
            src = deflatedSource(
                za, f.path, target.absolutePath(), deflated,
                [&](qint64 done) {
                    events().progress(jobProgress.closeFrom * double(parallelDone + done) / double(parallelBytes));
                },
                &code, &why);
            if (!src) {
                events().fileError(f.entryName);
                r.code = code;
                r.text = why + QStringLiteral(" [") + f.path + QLatin1Char(']');
                zip_discard(za);
                return r;
            }
            parallelDone += sizes[size_t(i)];
        } else {
            src = zip_source_file(za, QFile::encodeName(f.path).constData(), 0, -1);
        }
        if (!src) {
            events().fileError(f.entryName);
            r.code = kReadFailed;
            r.text = zipErrorText(zip_get_error(za)) + QStringLiteral(" [") + f.path + QLatin1Char(']');
            zip_discard(za);
            return r;
        }
        const QByteArray name = f.entryName.toUtf8();
        const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(src);
            events().fileError(f.entryName);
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
        // libzip holds its own copies of the path and the name until the archive is
        // written: ours go now, not a second copy of every name of a large bundle.
        f.path = QString();
        f.entryName = QString();
    }
    if (zip_close(za) < 0) {
        r.code = kWriteFailed;
        r.text = zipErrorText(zip_get_error(za));
        zip_discard(za);
        return r;
    }
    // On disk first, then renamed into place; an existing file is never replaced.
    QString moveError;
    if (!rk_Files::gfb_MoveIntoPlace(tmpPath, zipPath, rk_Files::SaveMode::NoOverwrite, &moveError)) {
        QFile::remove(tmpPath);
        r.code = QFileInfo::exists(zipPath) ? kTargetExists : kWriteFailed;
        r.text = moveError;
        return r;
    }
    r.fileCount = int(files.size());
    return r;
}

// ---------------------------------------------------------------------------------------
// Unzipping

// Files the site keeps for itself in its data folder (its database, settings, logs, task
// and store lists, the programs' own files); nothing received replaces them.
bool isProtectedName(const QString& name, const pellSiteFiles::Judge& judge) {
    using pellSiteFiles::Owner;
    const Owner o = judge.ownerOf(name);
    return o == Owner::Database || o == Owner::Settings || o == Owner::Log || o == Owner::List || o == Owner::Program;
}

// The entry's relative path ("/" between folders) when it is safe to expand, else empty.
QString safeEntryPath(const QString& raw, bool keepFolders) {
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

// A bundle entry's path whose every part Windows keeps as given and whose file is nobody's
// but the bundle's own.
bool bundleMayPlace(const QString& rel, const BundleRule& bundle, const pellSiteFiles::Judge& judge) {
    for (const QString& part : rel.split(QLatin1Char('/')))
        if (!pellSiteFiles::IsPortableName(part)) return false;
    return judge.mayTravel(rel.mid(rel.lastIndexOf(QLatin1Char('/')) + 1), bundle.own);
}

JobResult runUnzip(const QString& zipPath, const QString& destFolder, bool keepFolders,
                   const QStringList& expected, const BundleRule& bundle = {}) {
    JobResult r;
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &err);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        r.code = kOpenFailed;
        r.text = zipErrorText(&ze);
        zip_error_fini(&ze);
        return r;
    }
    std::unique_ptr<zip_t, void (*)(zip_t*)> guard(za, [](zip_t* z) { zip_discard(z); });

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
        work.emplace(joinPath(dest, QStringLiteral(".zolunzip-XXXXXX")));
        if (!work->isValid()) {
            r.code = kWriteFailed;
            r.text = QStringLiteral("Cannot create a work folder in ") + dest;
            return r;
        }
    }
    const QString workRoot = work ? work->path() : dest;

    // The relative names of the entries read whole; the work path of an entry is made
    // again when it is moved, so that a bundle of many files keeps one name per file.
    QStringList taken;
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
    const zip_int64_t count = zip_get_num_entries(za, 0);
    zip_uint64_t totalBytes = 0, doneBytes = 0, nextProgressAt = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) totalBytes += st.size;
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString raw = rawName ? QString::fromUtf8(rawName) : QString();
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
        const QString fileName = rel.mid(rel.lastIndexOf(QLatin1Char('/')) + 1);
        const bool atTop = !rel.contains(QLatin1Char('/'));
        const auto isProtectedPath = [&] {
            const QString target = QDir::cleanPath(joinPath(dest, rel));
            for (const QString& p : protectedTargets)
                if (p.compare(target, Qt::CaseInsensitive) == 0) return true;
            return false;
        };
        if (((destIsData || bundle.on) && atTop && isProtectedName(fileName, judge())) ||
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
        QFile out(workPath);
        zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!zf || !out.open(QIODevice::WriteOnly)) {
            if (zf) zip_fclose(zf);
            events().fileError(rel);
            r.code = kReadFailed;
            r.text = (zf ? QStringLiteral("Cannot write ") + rel : zipErrorText(zip_get_error(za))) +
                     QStringLiteral(" [") + raw + QLatin1Char(']');
            return r;
        }
        char buf[65536];
        zip_int64_t n;
        bool ok = true;
        while ((n = zip_fread(zf, buf, sizeof buf)) > 0) {
            if (out.write(buf, n) != n) {
                ok = false;
                break;
            }
            doneBytes += zip_uint64_t(n);
            // The progress (and the event loop's turn) at every thousandth of the bytes and
            // at the end: not once for each of many small files.
            if (totalBytes && (doneBytes == totalBytes || doneBytes >= nextProgressAt)) {
                events().progress(double(doneBytes) / double(totalBytes));
                nextProgressAt = doneBytes + std::max<zip_uint64_t>(totalBytes / 1000, 1);
            }
        }
        if (n < 0) ok = false;
        const QString readError = n < 0 ? zipErrorText(zip_file_get_error(zf)) : QString();
        zip_fclose(zf);
        // The entry's time goes on while the file is open: one open per file.
        zip_stat_t st;
        if (ok && !out.flush()) ok = false;
        if (ok && zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME))
            out.setFileTime(QDateTime::fromSecsSinceEpoch(qint64(st.mtime)), QFileDevice::FileModificationTime);
        out.close();
        if (!ok) {
            events().fileError(rel);
            r.code = kReadFailed;
            r.text = (readError.isEmpty() ? QStringLiteral("Cannot write ") + rel : readError) +
                     QStringLiteral(" [") + raw + QLatin1Char(']');
            return r;  // nothing of this zip reaches the destination
        }
        taken.push_back(rel);
    }

    if (bundle.on && !refused.isEmpty()) {
        r.code = kEntriesRefused;
        r.text = QStringLiteral("Entries refused (a folder, \"..\", a drive, a colon, or a file of this site's "
                                "own): ") +
                 refused.join(QStringLiteral(", ")) + QStringLiteral(" - nothing expanded");
        return r;
    }
    // Every taken entry was read whole (its check sum verified): move them into place.
    // (Written into the caller's work folder, they are in place already.)
    if (!work) r.fileCount = int(taken.size());
    const QStringList toMove = work ? taken : QStringList();
    for (const QString& rel : toMove) {
        const QString workPath = joinPath(workRoot, rel);
        const QString finalPath = joinPath(dest, rel);
        if (rel.contains(QLatin1Char('/'))) QDir().mkpath(QFileInfo(finalPath).absolutePath());
        std::error_code ec;
        std::filesystem::rename(std::filesystem::path(workPath.toStdU16String()),
                                std::filesystem::path(finalPath.toStdU16String()), ec);
        if (ec) {
            events().fileError(rel);
            r.code = kWriteFailed;
            r.text = QStringLiteral("Cannot place ") + rel + QStringLiteral(": ") +
                     QString::fromLocal8Bit(ec.message().c_str());
            return r;
        }
        ++r.fileCount;
    }
    if (!refused.isEmpty()) {
        r.code = kEntriesRefused;
        r.text = QStringLiteral("Entries refused (a folder, \"..\", a drive, a colon, or a file of this site's "
                                "own settings): ") +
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

void OfferDeflated(const QString& path, std::unique_ptr<QTemporaryFile> stream, const pellDeflate::Result& deflated) {
    struct stat sb;
    if (!stream || !deflated.ok() || deflated.size < kParallelThreshold ||
        ::stat(QFile::encodeName(path).constData(), &sb) != 0 || qint64(sb.st_size) != deflated.size)
        return;
    const QString key = QFileInfo(path).canonicalFilePath();
    if (key.isEmpty()) return;
    stream->close();
    auto& offered = offeredStreams();
    // A stream whose file went (zipped and removed) without its zip taking it goes too.
    std::erase_if(offered, [](const auto& o) { return !QFileInfo::exists(o.first); });
    offered[key] = OfferedStream{std::move(stream), deflated, sb};
}

void reset() {
    offeredStreams().clear();
    gEvents = nullptr;
    gFixedNow = QDateTime();
    gZip = ZipComponent{};
    gZip.minimumDate = defaultMinimumDate();
    glZipFileCount = 0;
    gbZipStatusSeen = false;
}

QString StampText(const QDateTime& when) { return rk_Conv::Format(when, u"MMDDhhmm"); }

static QString store4(int store) { return QStringLiteral("%1").arg(store, 4, 10, QLatin1Char('0')); }

QString StampedZipName(const QString& code, int store, const QDateTime& when) {
    return code + StampText(when) + store4(store) + QStringLiteral(".ZIP");
}

QString PlainZipName(const QString& code, int store) { return code + store4(store) + QStringLiteral(".ZIP"); }

QString PutAsideName(const QString& plainName, const QDateTime& when) {
    return plainName + StampText(when) + QStringLiteral("OLD");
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

// The next free stamped base: the stamp moves on a minute at a time while a zip of
// that name exists, so an earlier zip of the same minute is never written over.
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
    QString base = zipBase;
    for (int i = 0; i < 24 * 60 && findPathNoCase(base + QStringLiteral(".ZIP")); ++i) {
        t = t.addSecs(60);
        base = folder + m.captured(1) + pellCompression::StampText(t) + m.captured(3);
    }
    return base;
}

struct ZipRunError {
    QString message;
};

QDateTime parseDateText(const QString& text) {
    const auto ole = rk_Conv::DateFromText(text.trimmed());
    if (!ole) throw zolRuntimeError(zolRuntimeError::kTypeMismatch, QStringLiteral("Type mismatch"));
    return rk_Conv::OleToDateTime(*ole);
}

}  // namespace

namespace pellCompression {

bool RenameUnimportedZip(const QString& base, const QString& folder) {
    activity(QStringLiteral("Checking for Zip Files..."), false);
    const QString name = (base + QStringLiteral(".ZIP")).trimmed();
    const auto found = findFileNoCase(folder, name);
    if (!found) return true;
    const QString newName = PutAsideName(name, now());
    const QString newPath = joinPath(QFileInfo(*found).path(), newName);
    // QFile::rename refuses to replace a file: an earlier put-aside of this minute stays.
    if (rk_Files::gfb_FileExistsFso(newPath) || !QFile::rename(*found, newPath)) return false;
    activity(QStringLiteral("Unimported File [") + name + QStringLiteral("] Found - Renamed [") + newName +
                 QLatin1Char(']'),
             false);
    return true;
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
            if (!RenameUnimportedZip(zipBase, zipFolderPath))
                throw ZipRunError{QStringLiteral("File already exists")};
            if (z < 0) zipPath = joinPath(dataFolder(), zipPath);
            const JobResult r = runZip(zipPath, true);
            completeJob(r);
            if (r.code != kOk) {
                activity(QStringLiteral("Unsuccessful Zip\rError: ") + r.text, true);
                return false;
            }
            return true;
        }
        if (!RenameUnimportedZip(source.left(source.size() - 4), gZip.basePath + QLatin1Char('/')))
            throw ZipRunError{QStringLiteral("File already exists")};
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
    } catch (const ZipRunError& e) {
        activity(QStringLiteral("Zip Error: ") + e.message + QStringLiteral(" [") + source + QLatin1Char(']'), false);
    } catch (const zolRuntimeError& e) {
        activity(QStringLiteral("Zip Error: ") + e.description() + QStringLiteral(" [") + source + QLatin1Char(']'),
                 false);
    } catch (const std::exception& e) {
        activity(QStringLiteral("Zip Error: ") + QString::fromLocal8Bit(e.what()) + QStringLiteral(" [") + source +
                     QLatin1Char(']'),
                 false);
    }
    return false;
}

bool ZipListedFiles(const QString& listFile, QString& zipBase, const QString& excludeSpec,
                    const QString& onOrAfterDate, bool preservePaths, const QString& pathsBase) {
    if (listFile.trimmed().isEmpty()) return false;
    const auto found = findPathNoCase(listFile);
    if (!found) return false;
    QStringList lines;
    {
        // The list's bytes and text go before the zip starts: a bundle list names every file.
        QFile f(*found);
        if (!f.open(QIODevice::ReadOnly)) return false;
        lines = rk_Ansi::decode(f.readAll()).split(QLatin1Char('\n'));
    }

    gZip.filesToProcess.clear();
    if (!onOrAfterDate.trimmed().isEmpty()) gZip.minimumDate = parseDateText(onOrAfterDate);
    gZip.includeSubfolders = true;
    QString lastWildcard;
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    gZip.filesToProcess.reserve(lines.size());
    qsizetype read = 0;
    for (QString& line : lines) {
        // Each line moves into the settings: one copy of a name per file, not two.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (!line.contains(QLatin1Char('*'))) {
            gZip.filesToProcess << std::move(line);
        } else {
            gZip.filesToProcess << rk_FileSearch::gfa_FindFiles(line);
            lastWildcard = line;
        }
        if ((++read & 255) == 1 && QCoreApplication::instance()) QCoreApplication::processEvents();
    }
    lines.clear();
    lines.squeeze();
    if (!excludeSpec.trimmed().isEmpty()) gZip.filesToExclude = {excludeSpec};
    if (!onOrAfterDate.trimmed().isEmpty()) gZip.minimumDate = parseDateText(onOrAfterDate);
    gbZipStatusSeen = false;
    gListPathsBase = pathsBase;
    const bool zipped = ZipFiles(lastWildcard, zipBase, true, false, preservePaths);
    gListPathsBase.clear();
    gZip.filesToExclude.clear();
    gZip.minimumDate = defaultMinimumDate();
    return zipped;
}

}  // namespace pellCompression
