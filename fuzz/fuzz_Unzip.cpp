// libFuzzer target of the expansion of a received zip: the package expansion into a
// work folder (entries as bare names into the data folder, or keeping their folders
// under the work folder, every entry or only the expected ones) and the bundle
// expansion. The first byte chooses the expansion, the rest is the zip as it came.
// After every run nothing may exist outside the folder the expansion was given, except
// what was there before, and nothing the expansion made may be a link.
#include "zolFuzz.h"

#include "exchange/pellCompression.h"
#include "station/clsDataPath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <zip.h>

namespace {

enum Expansion { kBareNames, kKeepFolders, kExpectedOnly, kBundle, kBundleKeepFolders, kExpansions };

QSet<QString> everything() {
    QSet<QString> all;
    QDirIterator it(zolFuzz::Folder(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) all.insert(it.next());
    return all;
}

// The zip of the entries (name, bytes), as libzip writes it.
QByteArray zipOf(const std::vector<std::pair<const char*, QByteArray>>& entries) {
    const QString path = zolFuzz::Folder() + QStringLiteral("/seed.zip");
    QFile::remove(path);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) zolFuzz::Fail(QStringLiteral("libzip cannot make a seed"));
    std::vector<QByteArray> keep;
    for (const auto& [name, bytes] : entries) {
        keep.push_back(bytes);
        zip_source_t* s = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        if (!s || zip_file_add(z, name, s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_RAW) < 0)
            zolFuzz::Fail(QStringLiteral("libzip cannot add a seed entry"));
    }
    if (zip_close(z) != 0) zolFuzz::Fail(QStringLiteral("libzip cannot write a seed"));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    f.close();
    QFile::remove(path);
    return bytes;
}

std::vector<QByteArray> seeds() {
    using zolFuzz::Seed;
    const QByteArray packed(93 * 3, 'A');
    return {
        Seed(kBareNames, zipOf({{"HBDP0012.EXP", packed}})),
        Seed(kKeepFolders, zipOf({{"HBIV0012.EXP", packed}, {"notes/HBIN0012.EXP", "[NOTE]\r\nA1\r\n"}})),
        Seed(kExpectedOnly, zipOf({{"HBDP0012.EXP", packed}, {"ZOL.INI", "[ZOLPELL]\r\n"}})),
        Seed(kBundle, zipOf({{"DefaultSalesCodes.txt", "1\r\n2\r\n"}, {"../escape.txt", "x"}})),
        Seed(kBundleKeepFolders, zipOf({{"pics/a.jpg", "JFIF"}, {"/abs.txt", "x"}, {"C:evil.txt", "x"}})),
    };
}

}  // namespace

ZOL_FUZZ_SETUP(seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QString in = zolFuzz::FreshFolder(QStringLiteral("in"));
    const QString dataFolder = zolFuzz::FreshFolder(QStringLiteral("data"));
    const QString work = zolFuzz::FreshFolder(QStringLiteral("work"));
    goDataPath().setDataPath(dataFolder);
    zolFuzz::WriteFile(in + QStringLiteral("/FUZZ.ZIP"), zolFuzz::Bytes(data + 1, size - 1));
    const QSet<QString> was = everything();
    const int how = data[0] % kExpansions;
    QString target = work;
    bool keepFolders = how == kKeepFolders || how == kExpectedOnly;
    // The folder the expansion may write in.
    QString allowed = work;
    switch (how) {
    case kBareNames:
        allowed = dataFolder;
        pellCompression::UnzipFile(in + QStringLiteral("/FUZZ"), target, keepFolders);
        break;
    case kKeepFolders:
        pellCompression::UnzipFile(in + QStringLiteral("/FUZZ"), target, keepFolders);
        break;
    case kExpectedOnly:
        pellCompression::UnzipFile(in + QStringLiteral("/FUZZ.ZIP"), target, keepFolders, {QStringLiteral("HBDP*.EXP")});
        break;
    case kBundle:
        pellCompression::UnzipBundle(in + QStringLiteral("/FUZZ.ZIP"), work, {work + QStringLiteral("/zol.db")});
        break;
    case kBundleKeepFolders:
        pellCompression::UnzipBundle(in + QStringLiteral("/FUZZ.ZIP"), work, {work + QStringLiteral("/zol.db")}, true);
        break;
    }
    if (target != work) zolFuzz::Fail(QStringLiteral("the target folder came back changed"));
    // The run's own log is the program's, not an entry.
    const QString log = dataFolder + QStringLiteral("/PELLLOG.ZOL");
    for (const QString& path : everything()) {
        if (was.contains(path) || path == log) continue;
        if (!path.startsWith(allowed + QLatin1Char('/')))
            zolFuzz::Fail(QStringLiteral("a zip entry was written outside its folder: ") + path);
        if (QFileInfo(path).isSymLink()) zolFuzz::Fail(QStringLiteral("a zip entry became a link: ") + path);
    }
    if (QFileInfo::exists(work + QStringLiteral("/zol.db")))
        zolFuzz::Fail(QStringLiteral("a bundle wrote over a protected file"));
    return 0;
}
