#include "storeimport/pellStore_Rcv_HotKey.h"

#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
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
        QTemporaryDir work(rk_WorkFiles::OwnedTemplate(data, QStringLiteral(".zolhotkeys-")));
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
        // The old sets wait beside the work folder, in the folder named after it, so that a
        // start after a kill knows them: a note says the new sets are whole, first while the
        // old ones go aside, then while the new ones go in, and the placement is finished.
        const QString old = rk_WorkFiles::AsideFolderOf(work.path());
        if (!QDir().mkdir(old)) P::FileError(old);
        bool keepOld = false;
        const struct OldGoes {
            const QString& folder;
            const bool& keep;
            ~OldGoes() {
                if (!keep) QDir(folder).removeRecursively();
            }
        } oldGoes{old, keepOld};
        if (!rk_WorkFiles::BeginPlacement(work.path(), kSets)) P::FileError(work.path());
        const rk_Files::FolderMove aside(data, old), back(old, data), move(work.path(), data), out(data, work.path());
        QStringList setAside, placed;
        const auto failed = [&](const QString& name) {
            // From here the old sets are the site's to get back: the note goes first, and
            // any that cannot return stay where they wait.
            rk_WorkFiles::EndPlacement(work.path());
            for (const QString& n : placed) out.Move(n, rk_Files::SaveMode::NoOverwrite);
            for (const QString& n : setAside)
                if (!back.Move(n, rk_Files::SaveMode::NoOverwrite)) keepOld = true;
            P::FileError(name);
        };
        for (const QString& name : setsIn(data)) {
            if (!aside.Move(name, rk_Files::SaveMode::NoOverwrite)) failed(name);
            setAside << name;
        }
        if (!rk_WorkFiles::PlacementAsideDone(work.path())) failed(work.path());
        // A set of the same name there now is not written over: another writer's.
        for (const QString& name : sets) {
            if (!move.Move(name, rk_Files::SaveMode::NoOverwrite)) failed(name);
            placed << name;
        }
        // The old sets go before the note: a kill between leaves a placement to finish.
        QDir(old).removeRecursively();
        rk_WorkFiles::EndPlacement(work.path());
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
