#pragma once
// The entries of a zip as a test reads them back: name -> bytes. Needs libzip (the
// exchange library links it).
#include <QFile>
#include <QString>
#include <QByteArray>
#include <zip.h>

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
