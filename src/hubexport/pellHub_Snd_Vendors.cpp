/*
 * Sets up the vendor export purely as data. The Kind gives the table, files and mark column, the
 * Account the choices peculiar to vendors, and both go to one AccountsExport object that RunTask
 * starts.
 */
#include "hubexport/pellHub_Snd_Vendors.h"

#include "exchange/pellGlobal.h"
#include "records/pellDBRK_Interface.h"

namespace K = pellExchangeKinds;

namespace pellHub_Snd_Vendors {

const pellHub_Snd_Frame::Kind& kind() {
    using pellHub_Snd_Frame::SendFile;
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HVENDSND"),
        .title = QStringLiteral("Hub Send Vendors"),
        .what = QStringLiteral("Vendors"),
        .files = {SendFile::Of(K::kHubVendors), SendFile::Of(K::kHubVendorNotes), SendFile::Of(K::kHubVendorInfo)},
        .table = pellDBRK_Interface::tblVendors,
        .markColumn = QStringLiteral("Poll"),
        .pageKey = QStringLiteral("VENDCODE"),
        .listActivity = QStringLiteral("Creating Vendor List..."),
    };
    return k;
}

pellHub_Snd_Names::AccountsExport& exporter() {
    // The Account carries the address of gbVendorsInfoRequest, not its value, so the flag itself
    // can be reached after this object is built on the first call. The named members must stay in
    // the order Account declares them.
    static pellHub_Snd_Names::AccountsExport e(kind(), pellHub_Snd_Names::Account{
                                                           .noteFileCode = QStringLiteral("V"),
                                                           .codeField = QStringLiteral("VENDCODE"),
                                                           .infoBeforeNotes = true,
                                                           .requestAlways = false,
                                                           .request = &pellGlobal::gbVendorsInfoRequest,
                                                       });
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_Vendors
