/*
 * Describes the bar code export to the shared frame and leaves reading, marking and zipping to it.
 * RunTask starts the one UpcExport object, which only adds a default source store and a header
 * line per store before handing over to HubExport.
 */
#include "hubexport/pellHub_Snd_UPC.h"

#include "exchange/pellMessage.h"
#include "records/pellDBRK_Interface.h"

namespace pellHub_Snd_UPC {

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HUPCSND"),
        .title = QStringLiteral("Hub Send UPC"),
        .what = QStringLiteral("UPC'S"),
        .files = {pellHub_Snd_Frame::SendFile::Of("HBUP")},
        .table = pellDBRK_Interface::tblUpc,
        .markColumn = QStringLiteral("POLL"),
        .pageKey = QStringLiteral("UPC"),
        .skipOwnStore = true,
        .workListInExportFolder = true,
        .workListExtension = QStringLiteral(".EXP"),
    };
    return k;
}

UpcExport::UpcExport() : HubExport(pellHub_Snd_UPC::kind()) {}

void UpcExport::ReadParameters() {
    HubExport::ReadParameters();
    // Must follow the base call, which reads the keys; an earlier default could be overwritten by
    // a blank key.
    if (p_.fromStore.isEmpty()) p_.fromStore = OwnStoreNumber();
}

bool UpcExport::ExportStore(const QString& store) {
    pellMessage::ShowTaskHeader(QStringLiteral("Exporting ") + kind_.what + QStringLiteral(" To Store # ") + store,
                                kind_.site);
    return HubExport::ExportStore(store);
}

UpcExport& exporter() {
    static UpcExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_UPC
