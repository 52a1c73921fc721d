// The project's own zip writer: local headers, the deflate streams (large files on all
// cores) and the central directory spooled as it goes; libzip stays for archives past 4 GiB.
#include "exchange/pellZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <zip.h>
#include <zlib.h>

#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
#include "exchange/pellDeflate.h"
#include "exchange/pellZipCollect.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef S_IWUSR
#define S_IWUSR _S_IWRITE
#endif
#endif

namespace pellZip {

namespace {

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

}  // namespace

std::map<QString, OfferedStream>& offeredStreams() {
    static std::map<QString, OfferedStream> offered;
    return offered;
}

namespace {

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

}  // namespace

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

namespace {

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
    bool finish(const QByteArray& comment, QString* why) {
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
        putLe16(end, quint16(comment.size()));
        end += comment;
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

}  // namespace

// Which writer makes archives: the one of this file, or libzip (tests compare them).
bool gLibzipWriter = false;

JobResult runZip(const QString& zipPath, bool takeList, const QByteArray& comment) {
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
        if (!zip.finish(comment.left(0xffff), &why)) {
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
    if (!comment.isEmpty() && zip_set_archive_comment(za, comment.constData(), zip_uint16_t(comment.left(0xffff).size())) < 0) {
        r.code = kWriteFailed;
        r.text = zipErrorText(zip_get_error(za));
        zip_discard(za);
        return r;
    }
    if (zip_close(za) < 0) {
        r.code = kWriteFailed;
        r.text = zipErrorText(zip_get_error(za));
        zip_discard(za);
        return r;
    }
    return placeArchive();
}

}  // namespace pellZip
