#include "storeimport/pellStore_Rcv_Files.h"

#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "exchange/pellCompression.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellImportPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace P = pellImportPackage;

namespace pellStore_Rcv_Files {

namespace {

QString cleanFolder(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

class FilesImport : public pellStore_Rcv_Frame::BundleImport {
public:
    using BundleImport::BundleImport;
    void ReadParameters() override {
        BundleImport::ReadParameters();
        auto param = [](const char* key) {
            return rk_Text::gfv_ValueAfterKey(pellGlobal::gsTaskParameters, QLatin1String(key));
        };
        unzipPath_ = rk_Files::gfs_RemoveBackslash(param("UNZIPPATH="));
        if (unzipPath_.trimmed().isEmpty()) unzipPath_ = p_.dataFolder;
        unzip_ = param("UNZIP=") == QLatin1String("Y");
    }

protected:
    bool Place(const QString& bundlePath) override {
        const QString name = QFileInfo(bundlePath).fileName();
        const bool inImportFolder = cleanFolder(unzipPath_) == cleanFolder(p_.importFolder);
        // A bundle copied onto itself: the error path, the bundle stays for a run told
        // where to put it.
        if (!unzip_ && inImportFolder) P::FileError(name);
        QString source = bundlePath;
        if (!inImportFolder) {
            source = QDir(unzipPath_).filePath(name);
            if (!QDir().mkpath(unzipPath_) || !rk_Files::gfb_CopyIntoPlace(bundlePath, source)) P::FileError(source);
        }
        if (!unzip_ || pellCompression::UnzipBundle(source, unzipPath_, P::SiteFiles())) return true;
        // The zip helper has shown and logged why the bundle did not unpack; it is kept in
        // the import folder, and nothing of it stays in the target folder.
        if (source != bundlePath) QFile::remove(source);
        return false;
    }

private:
    QString unzipPath_;
    bool unzip_ = false;
};

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SFILERCV"),
        .header = QStringLiteral("Importing User Files"),
        .what = QStringLiteral("User Files"),
        .code = QStringLiteral("HBUF"),
        .names = pellStore_Rcv_Frame::PackageNames::Exact,
    };
    return k;
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static FilesImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_Files
