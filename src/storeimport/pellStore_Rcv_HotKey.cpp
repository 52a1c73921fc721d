#include "storeimport/pellStore_Rcv_HotKey.h"

#include "common/rk_Files.h"
#include "exchange/pellCompression.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace P = pellImportPackage;

namespace pellStore_Rcv_HotKey {

namespace {

const QString kSets = QStringLiteral("HKSET*.SDF");

// The sets' names in name order (case aside). Only the names are kept: a folder listing
// that sorts holds a file information record per file, and a bundle may bring thousands.
QStringList setsIn(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, {kSets}, QDir::Files | QDir::Hidden);
    while (it.hasNext()) names << it.nextFileInfo().fileName();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

class HotKeyImport : public pellStore_Rcv_Frame::BundleImport {
public:
    using BundleImport::BundleImport;

protected:
    bool Place(const QString& bundlePath) override {
        const QString data = p_.dataFolder;
        // In the data folder, so the sets move into place by rename.
        QTemporaryDir work(QDir(data).filePath(QStringLiteral(".zolhotkeys-XXXXXX")));
        if (!work.isValid()) P::FileError(data);
        // The work folder is this import's own and goes in every outcome: the sets are
        // expanded straight into it.
        if (!pellCompression::UnzipBundleIntoWorkFolder(bundlePath, work.path(), P::SiteFiles(), false, {kSets},
                                                        pellSiteFiles::Owner::HotKeys))
            return false;
        // The sets are replaced whole or not at all: a folder where a new set goes refuses
        // the bundle before a set is touched; the old sets wait in the work folder until
        // every new one is in, and come back when one cannot be placed.
        const QStringList sets = setsIn(work.path());
        for (const QString& name : sets)
            if (QFileInfo(QDir(data).filePath(name)).isDir()) P::FileError(name);
        const QString old = QDir(work.path()).filePath(QStringLiteral(".old"));  // no set is so named
        if (!QDir().mkdir(old)) P::FileError(old);
        const rk_Files::FolderMove aside(data, old), back(old, data), move(work.path(), data), out(data, work.path());
        QStringList setAside, placed;
        const auto failed = [&](const QString& name) {
            for (const QString& n : placed) out.Move(n, rk_Files::SaveMode::NoOverwrite);
            for (const QString& n : setAside) back.Move(n, rk_Files::SaveMode::NoOverwrite);
            P::FileError(name);
        };
        for (const QString& name : setsIn(data)) {
            if (!aside.Move(name, rk_Files::SaveMode::NoOverwrite)) failed(name);
            setAside << name;
        }
        // A set of the same name there now is not written over: another writer's.
        for (const QString& name : sets) {
            if (!move.Move(name, rk_Files::SaveMode::NoOverwrite)) failed(name);
            placed << name;
        }
        return true;
    }
};

}  // namespace

bool DeleteOldHotKeySets(const QString& folder) {
    bool all = true;
    for (const QString& name : setsIn(folder)) all = QFile::remove(QDir(folder).filePath(name)) && all;
    return all;
}

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SHOTKRCV"),
        .header = QStringLiteral("Importing Hot Key Files"),
        .site = QStringLiteral("HUB"),
        .what = QStringLiteral("Hot Key Files"),
        .code = QStringLiteral("HBHK"),
        .names = pellStore_Rcv_Frame::PackageNames::Exact,
    };
    return k;
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static HotKeyImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_HotKey
