// Zips and unzips one large exchange file and prints the time and the rate of each.
// Run by hand: bench_zip_exchange [megabytes]
#include "exchange/pellCompression.h"
#include "station/clsDataPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

// Builds a synthetic export file in a temporary data folder, zips it and then unzips the result
// into the same folder, timing each call separately. The data path is set before either call. Both
// rates are measured against the unpacked payload, so they can be compared directly.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1 megabyte.
    const int megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 64;
    QTemporaryDir tmp;
    const QString data = tmp.path() + QStringLiteral("/DATA");
    QDir().mkpath(data + QStringLiteral("/EXPORT"));
    goDataPath().setDataPath(data);

    // Packed records compress somewhat, like the real ones: repeated fields, varying keys.
    QByteArray record(328, ' ');
    QFile out(data + QStringLiteral("/EXPORT/HBIV0012.EXP"));
    if (!out.open(QIODevice::WriteOnly)) return 1;
    // Whole records only: 64 MB gives 204600 records, 64 bytes short of the full size.
    const qint64 records = qint64(megabytes) * 1024 * 1024 / record.size();
    for (qint64 i = 0; i < records; ++i) {
        // The key is exactly 25 digits, so replacing it keeps the record at 328 bytes; record 127
        // gives 1005713 % 1000003 = 5710.
        const QByteArray key = QByteArray::number(i * 7919 % 1000003).rightJustified(25, '0');
        record.replace(0, key.size(), key);
        record[100] = char(i & 0xFF);
        out.write(record);
    }
    // Closing flushes the buffered tail, so the zip reads the complete file.
    out.close();
    const double mb = double(records * record.size()) / (1024.0 * 1024.0);

    QElapsedTimer t;
    QString source = data + QStringLiteral("/EXPORT/HBIV0012.EXP");
    QString base = data + QStringLiteral("/EXPORT/HBIV121714300012");
    t.start();
    const bool zipped = pellCompression::ZipFiles(source, base, false, false, false);
    const qint64 zipMs = t.elapsed();
    const qint64 zipSize = QFileInfo(base + QStringLiteral(".ZIP")).size();

    QString folder = data + QStringLiteral("/EXPORT/");
    bool keep = false;
    t.restart();
    const bool unzipped = pellCompression::UnzipFile(QStringLiteral("HBIV121714300012"), folder, keep,
                                                     {QStringLiteral("HBIV0012.EXP")});
    const qint64 unzipMs = t.elapsed();

    // A time of 0 ms counts as 1 in the rates, which avoids dividing by zero.
    std::printf("payload %.1f MB, zip %s in %lld ms (%.1f MB/s, %.1f%% of the payload), unzip %s in %lld ms (%.1f MB/s)\n",
                mb, zipped ? "ok" : "FAILED", static_cast<long long>(zipMs), mb * 1000.0 / double(std::max<qint64>(zipMs, 1)),
                100.0 * double(zipSize) / (mb * 1024 * 1024), unzipped ? "ok" : "FAILED",
                static_cast<long long>(unzipMs), mb * 1000.0 / double(std::max<qint64>(unzipMs, 1)));
    return zipped && unzipped ? 0 : 1;
}
