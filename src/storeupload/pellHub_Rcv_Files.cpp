/*
 * Moves three kinds of store bundles out of the import folder, either copying them whole or
 * unpacking them, and deletes each one once its contents are in place. The three tasks share one
 * class and differ only in their kind. RunTask reads the parameters, ImportAllStores picks the
 * bundles, and CopyUserFile handles them one at a time.
 */
#include "storeupload/pellHub_Rcv_Files.h"

#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellCompression.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "hubexport/pellHub_Snd_Frame.h"

#include <QDir>
#include <QFileInfo>

namespace G = pellGlobal;
namespace K = pellExchangeKinds;
using pellStore_Rcv_Frame::StoreDigits;

namespace pellHub_Rcv_Files {

namespace {

pellHub_Rcv_Frame::HubKind bundleKind(const char* task, const char* what, const char* code) {
    return {.kind = {.taskCode = QLatin1String(task),
                     .header = QStringLiteral("Importing ") + QLatin1String(what),
                     .what = QLatin1String(what),
                     .code = QLatin1String(code)}};
}

// Makes two spellings of a folder comparable: "/in/", "/in" and "/x/../in" all give "/in". Only
// the text is worked on, so symbolic links are not followed.
QString cleanFolder(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

}  // namespace

FilesImport::FilesImport(pellHub_Rcv_Frame::HubKind kind) : HubImport(std::move(kind)) {}

void FilesImport::ReadParameters() {
    // The base class goes first, because p_.dataFolder is the fallback for a blank UNZIPPATH=
    // below.
    HubImport::ReadParameters();
    auto param = [](const char* key) {
        return rk_Text::gfv_ValueAfterKey(G::gsTaskParameters, QLatin1String(key));
    };
    unzipPath_ = rk_Files::gfs_RemoveBackslash(param("UNZIPPATH="));
    if (unzipPath_.trimmed().isEmpty()) unzipPath_ = p_.dataFolder;
    unzip_ = param("UNZIP=");
}

bool FilesImport::RunTask() {
    ReadParameters();
    pellMessage::ShowTaskHeader(kind_.header, kind_.site);
    // The importers are static, so a value left by an earlier run would otherwise turn a later
    // failure into a success.
    nothingListed_ = false;
    const bool ok = ImportAllStores();
    pellMessage::ShowTaskResult(kind_.what, QStringLiteral("Imported"), ok);
    // With no bundle waiting, the result line is given false but the task still succeeds; an
    // invalid store number or a failed bundle makes it fail.
    return ok || nothingListed_;
}

bool FilesImport::ImportAllStores() {
    QStringList names;
    if (!fromStore_.trimmed().isEmpty()) {
        const QString digits = StoreDigits(fromStore_.trimmed());
        if (digits.isEmpty()) {
            pellMessage::ShowInvalidStore(fromStore_);
            return false;
        }
        const QString name = kind_.code + digits + QStringLiteral(".ZIP");
        if (!rk_Files::gfb_FileExistsFso(p_.importFolder + name)) {
            nothingListed_ = true;
            return false;
        }
        names << name;
    } else {
        names = rk_FileSearch::gfa_FindFiles(p_.importFolder + kind_.code + QStringLiteral("*.ZIP"));
        if (names.isEmpty()) {
            // A quiet night: the word alone, not logged.
            pellLog::ShowActivity(QStringLiteral("Imported"), false);
            nothingListed_ = true;
            return false;
        }
    }
    bool ok = true;
    for (const QString& name : names) {
        // Cancelling takes effect between bundles: those already handled stay handled, and the run
        // reports failure.
        if (G::gbCancel) return false;
        // The call stands before "&& ok" so that one failed bundle does not keep the later ones
        // from being tried; the result stays false all the same.
        ok = CopyUserFile(QFileInfo(name).fileName()) && ok;
    }
    return ok;
}

bool FilesImport::CopyUserFile(const QString& name) {
    const QString bundle = rk_Files::gfs_RealPath(p_.importFolder + name);
    const bool inImportFolder = cleanFolder(unzipPath_) == cleanFolder(p_.importFolder);
    // Only a capital "Y" unpacks; any other value, "y" or blank included, copies the bundle whole.
    if (unzip_ != QLatin1String("Y")) {
        // Leaving here also skips the deletion at the end, which would remove the only copy.
        if (inImportFolder) return true;  // already where it is wanted
        QDir().mkpath(unzipPath_);
        if (!pellHub_Snd_Frame::CopyIntoPlace(bundle, rk_Files::gfs_AddBackslash(unzipPath_) + name)) return false;
    } else {
        // A folder that cannot be had is the site's to mend: the bundle waits for it.
        if (!QDir().mkpath(unzipPath_)) {
            pellLog::ShowActivity(QStringLiteral("Unable to make ") + unzipPath_, true);
            return false;
        }
        if (!pellCompression::UnzipBundle(bundle, unzipPath_, pellImportPackage::SiteFiles())) {
            // The zip helper has shown and logged why it did not unpack; nothing of it was
            // placed. It is set aside, so that the next run neither meets nor reports it again.
            try {
                // completeBaseName drops only the last suffix, so A.1.ZIP is kept under the base
                // name A.1.
                pellImportPackage::KeepRefusedPackage(p_.importFolder + QFileInfo(bundle).completeBaseName(), bundle);
            } catch (const zolRuntimeError& e) {
                pellLog::ShowActivity(e.description(), true);
            }
            return false;
        }
    }
    // Reached only after the copy or the unpacking succeeded, so a failure before this leaves the
    // source undeleted here. If the deletion itself fails, the files are already placed but the
    // bundle still counts as failed.
    if (!rk_Files::gfb_DeleteFileFso(bundle)) {
        pellLog::ShowActivity(QStringLiteral("Unable to delete ") + bundle, true);
        return false;
    }
    return true;
}

FilesImport& userFiles() {
    static FilesImport i(bundleKind("HFILERCV", "User Files", K::kStoreUserFiles));
    return i;
}

FilesImport& orderFiles() {
    static FilesImport i(bundleKind("HVRBORCV", "VRB Orders Files", K::kStoreOrderFiles));
    return i;
}

FilesImport& dayEndFiles() {
    static FilesImport i(bundleKind("HVRBDRCV", "VRB DayEnd Files", K::kStoreDayEndFiles));
    return i;
}

bool RunTask() { return userFiles().RunTask(); }
bool RunOrdersFilesTask() { return orderFiles().RunTask(); }
bool RunDayEndFilesTask() { return dayEndFiles().RunTask(); }

}  // namespace pellHub_Rcv_Files
