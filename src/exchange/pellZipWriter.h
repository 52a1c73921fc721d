#pragma once
// The writing of a zip: the archive made from the collected files, entry by entry, and the
// streams deflated while their files were written, kept for the zip that takes them.
#include "exchange/pellDeflate.h"
#include "exchange/pellZipShared.h"

#include <QString>
#include <QTemporaryFile>

#include <sys/stat.h>

#include <map>
#include <memory>

namespace pellZip {

// A file at least this large is deflated on the worker threads before libzip sees it;
// smaller ones are deflated by libzip itself.
constexpr qint64 kParallelThreshold = pellDeflate::kChunkSize;

// Streams deflated while their files were written, by the file's canonical path, with the
// file's identity, size and time when offered.
struct OfferedStream {
    std::unique_ptr<QTemporaryFile> stream;
    pellDeflate::Result deflated;
    struct stat sb;
};

std::map<QString, OfferedStream>& offeredStreams();

// Which writer makes archives: the one of this file, or libzip (tests compare them).
extern bool gLibzipWriter;

// Writes the archive `zipPath` from the component's settings: under a temporary name in
// the same folder, renamed into place only when complete, never over an existing file.
// `comment`: the archive's comment (blank: none).
JobResult runZip(const QString& zipPath, bool takeList = false, const QByteArray& comment = {});

}  // namespace pellZip
