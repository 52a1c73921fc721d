/*
 * Sends additional info through one of two HubExport objects that differ only in file code and
 * table. RunTask turns a raised request flag into the mode held in pellGlobal, then lets the mode
 * choose the exporter; the frame does the reading and writing.
 */
#include "hubexport/pellHub_Snd_AdditionalInfo.h"

#include "exchange/pellGlobal.h"
#include "exchange/pellMessage.h"
#include "records/pellDBRK_Interface.h"

namespace G = pellGlobal;
namespace K = pellExchangeKinds;

namespace pellHub_Snd_AdditionalInfo {

namespace {

const QString kWhat = QStringLiteral("Additional Info");

pellHub_Snd_Frame::Kind infoKind(const char* code, int table) {
    return pellHub_Snd_Frame::Kind{
        .taskCode = QStringLiteral("HAISND"),
        .title = QString(),  // the caller's title stays
        .what = kWhat,
        .files = {pellHub_Snd_Frame::SendFile::Of(code)},
        .table = table,
        .pageKey = QStringLiteral("UID"),
        .workList = false,
        .showHeader = false,
    };
}

}  // namespace

const pellHub_Snd_Frame::Kind& namesKind() {
    static const pellHub_Snd_Frame::Kind k = infoKind(K::kHubNameInfo, pellDBRK_Interface::tblNameAdditionalInfo);
    return k;
}

const pellHub_Snd_Frame::Kind& vendorsKind() {
    static const pellHub_Snd_Frame::Kind k = infoKind(K::kHubVendorInfo, pellDBRK_Interface::tblVendorAdditionalInfo);
    return k;
}

pellHub_Snd_Frame::HubExport& namesExporter() {
    static pellHub_Snd_Frame::HubExport e(namesKind());
    return e;
}

pellHub_Snd_Frame::HubExport& vendorsExporter() {
    static pellHub_Snd_Frame::HubExport e(vendorsKind());
    return e;
}

bool RunTask() {
    // With both flags raised, the first run takes "N" and leaves the vendors' flag standing; the
    // second run takes "V", and a third without a request stays at "V".
    if (G::gbNamesInfoRequest) {
        G::gsInfoMode = QStringLiteral("N");
        G::gbNamesInfoRequest = false;
    } else if (G::gbVendorsInfoRequest) {
        G::gsInfoMode = QStringLiteral("V");
        G::gbVendorsInfoRequest = false;
    }
    if (G::gsInfoMode == QLatin1String("N")) return namesExporter().RunTask();
    if (G::gsInfoMode == QLatin1String("V")) return vendorsExporter().RunTask();
    // Reached when the mode is neither "N" nor "V"; having nothing to send counts as success, so
    // the caller sees no failure.
    pellMessage::ShowTaskResult(kWhat, QStringLiteral("Exported"), false);
    pellMessage::ClearResultLine();
    return true;
}

}  // namespace pellHub_Snd_AdditionalInfo
