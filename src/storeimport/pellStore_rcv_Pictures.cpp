/*
 * Unpacks the hub's picture bundle into the data folder, adding only the unpacking step to the
 * shared import frame. RunTask hands over to the one static importer, which is built on first use
 * from the constants in kind().
 */
#include "storeimport/pellStore_rcv_Pictures.h"

#include "exchange/pellCompression.h"
#include "exchange/pellImportPackage.h"

#include <QDir>

namespace pellStore_rcv_Pictures {

namespace {

class PicturesImport : public pellStore_Rcv_Frame::BundleImport {
public:
    using BundleImport::BundleImport;

protected:
    bool Place(const QString& bundlePath) override {
        // mkpath also succeeds when the folder already exists, so FileError is reached only when
        // it cannot be made.
        if (!QDir().mkpath(p_.dataFolder)) pellImportPackage::FileError(p_.dataFolder);
        return pellCompression::UnzipBundle(bundlePath, p_.dataFolder, pellImportPackage::SiteFiles(), true);
    }
};

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SPICRCV"),
        .header = QStringLiteral("Importing Picture Files"),
        .site = QStringLiteral("HUB"),
        .what = QStringLiteral("Picture Files"),
        .code = QStringLiteral("HBPT"),
        .names = pellStore_Rcv_Frame::PackageNames::Exact,
    };
    return k;
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static PicturesImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_rcv_Pictures
