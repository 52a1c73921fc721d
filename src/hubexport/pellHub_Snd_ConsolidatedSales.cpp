#include "hubexport/pellHub_Snd_ConsolidatedSales.h"

#include "common/rk_Packed.h"
#include "exchange/pellGlobal.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "tables/zolDBRK_ConsolidatedHistory.h"

namespace G = pellGlobal;

namespace pellHub_Snd_ConsolidatedSales {

namespace {

// The stores receive the row with a blank mark: it is theirs to keep, not to send on.
bool writeUnmarked(QIODevice& out, const zolDBRK_Frame::TableModule& record) {
    static rk_Packed::Writer scratch(zolDBRK_ConsolidatedHistory::kPackedSize);
    zolDBRK_ConsolidatedHistory::gConsolidatedHistoryRec.Poll = QStringLiteral(" ");
    return pellRecordCodec::WritePacked(out, record, scratch);
}

}  // namespace

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HCOSSND"),
        .what = QStringLiteral("Consolidated Sales Files"),
        .files = {pellHub_Snd_Frame::SendFile::Of("HBCS")},
        .table = pellDBRK_Interface::tblConsolidatedHistory,
        .markColumn = QStringLiteral("poll"),
        .sent = QStringLiteral(" "),
        // No key is unique: the rows are remembered by the engine's row identity.
        // Nothing runs between pages and the row is written from itself alone: the
        // selection is read in one statement, not by a sorted list of identities.
        .oneRead = true,
        .writeRow = writeUnmarked,
        .showResult = false,
        .returnsStoreResult = true,
    };
    return k;
}

ConsolidatedSalesExport::ConsolidatedSalesExport() : HubExport(pellHub_Snd_ConsolidatedSales::kind()) {}

bool ConsolidatedSalesExport::BuildSendList() {
    const bool built = HubExport::BuildSendList();
    nothingSelected_ = !built && !failed_ && !G::gbCancel;
    return built;
}

bool ConsolidatedSalesExport::SendToStores() {
    nothingSelected_ = false;
    const bool result = HubExport::SendToStores();
    if (result || !nothingSelected_ || failed_ || G::gbCancel) return result;
    // Nothing was marked: every store listed had nothing to receive, and that is no failure.
    return !p_.store.isEmpty() || !TargetStores().isEmpty();
}

ConsolidatedSalesExport& exporter() {
    static ConsolidatedSalesExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_ConsolidatedSales
