#pragma once
// The reading of a received zip: its entries one at a time (this module's reader or
// libzip's), and what an archive may expand to.
#include "exchange/pellZipShared.h"

#include <QString>

#include <ctime>
#include <functional>
#include <memory>

namespace pellZip {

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

// Which reader expands archives: the one of this file, or libzip (tests compare them).
extern bool gLibzipReader;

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
extern ExpansionLimits gExpansionLimits;

// The bytes an archive of `archiveBytes` may expand to.
quint64 expansionAllowed(quint64 archiveBytes);

QString tooLargeText(quint64 expanded, quint64 archiveBytes);

// The archive at `path` opened for reading; nullptr with *why set when it cannot be.
std::unique_ptr<ArchiveIn> openArchive(const QString& path, QString* why);

}  // namespace pellZip
