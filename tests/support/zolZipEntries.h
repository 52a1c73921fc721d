#pragma once
// The entries of a zip as a test reads them back: name -> bytes. Needs libzip (the
// exchange library links it).
#include <QFile>
#include <QString>
#include <QByteArray>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>

// Each entry's stat and its bytes (read only when `withData`), in archive order, handed to
// `each`; nothing when the file is no zip that opens.
template <class Each>
inline void forEachZipEntry(const QString& path, bool withData, Each each) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        QByteArray data;
        if (withData) {
            data = QByteArray(static_cast<qsizetype>(st.size), '\0');
            zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
            if (f) {
                zip_fread(f, data.data(), st.size);
                zip_fclose(f);
            }
        }
        each(st, data);
    }
    zip_close(z);
}

// Empty when the file is no zip that opens.
inline std::map<QString, QByteArray> zipEntries(const QString& path) {
    std::map<QString, QByteArray> out;
    forEachZipEntry(path, true, [&](const zip_stat_t& st, const QByteArray& data) { out[QString::fromUtf8(st.name)] = data; });
    return out;
}

// The modification time each entry carries (its DOS time as libzip reads it): name -> time.
inline std::map<QString, time_t> zipEntryTimes(const QString& path) {
    std::map<QString, time_t> out;
    forEachZipEntry(path, false, [&](const zip_stat_t& st, const QByteArray&) { out[QString::fromUtf8(st.name)] = st.mtime; });
    return out;
}

// Writes `path` anew: a zip of one entry `name` of `size` NUL bytes, deflated by libzip as
// it reads them from a stream, so that a zip that expands to gigabytes is made without
// writing or holding them. False when libzip cannot write it.
inline bool writeNulZip(const QString& path, const char* name, quint64 size) {
    struct Nuls {
        quint64 size, at = 0;
    };
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) return false;
    zip_source_t* src = zip_source_function(
        za,
        [](void* ud, void* data, zip_uint64_t len, zip_source_cmd_t cmd) -> zip_int64_t {
            auto* n = static_cast<Nuls*>(ud);
            switch (cmd) {
            case ZIP_SOURCE_OPEN: n->at = 0; return 0;
            case ZIP_SOURCE_READ: {
                const zip_uint64_t k = std::min<zip_uint64_t>(len, n->size - n->at);
                std::memset(data, 0, size_t(k));
                n->at += k;
                return zip_int64_t(k);
            }
            case ZIP_SOURCE_CLOSE: return 0;
            case ZIP_SOURCE_STAT: {
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->size = n->size;
                st->mtime = std::time(nullptr);
                st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
                return sizeof(*st);
            }
            case ZIP_SOURCE_ERROR: std::memset(data, 0, 2 * sizeof(int)); return 2 * sizeof(int);
            case ZIP_SOURCE_FREE: delete n; return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                      ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default: return -1;
            }
        },
        new Nuls{size});
    if (!src || zip_file_add(za, name, src, ZIP_FL_ENC_RAW) < 0) {
        if (src) zip_source_free(src);
        zip_discard(za);
        return false;
    }
    return zip_close(za) == 0;
}
