#include "hubexport/pellHub_Snd_QtyOnHand.h"

#include "records/pellDBRK_Interface.h"

namespace pellHub_Snd_QtyOnHand {

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HQTYSND"),
        .title = QStringLiteral("Hub Send Qty On Hand"),
        .what = QStringLiteral("Inventory Qty"),
        .files = {pellHub_Snd_Frame::SendFile::Of("HBIQ")},
        .table = pellDBRK_Interface::tblInvtQuantity,
        .markColumn = QStringLiteral("Poll"),
        .oneRead = true,
        // The rows are remembered by the engine's row identity (the table's key is the item and the store).
        .stores = pellHub_Snd_Frame::StoreSource::OtherStores,
        .workListExtension = QStringLiteral(".EXP"),
    };
    return k;
}

QtyOnHandExport::QtyOnHandExport() : HubExport(pellHub_Snd_QtyOnHand::kind()) {}

bool QtyOnHandExport::SendToStores() {
    // The last store's result alone would hide an earlier store that got nothing.
    const bool last = HubExport::SendToStores();
    return last && !failed_;
}

QtyOnHandExport& exporter() {
    static QtyOnHandExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_QtyOnHand
