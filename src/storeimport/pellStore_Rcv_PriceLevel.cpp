#include "storeimport/pellStore_Rcv_PriceLevel.h"

#include "common/zolError.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_PriceLevels.h"

#include <algorithm>

namespace M = ZolDBRK_MSDE;
namespace P = pellImportPackage;
using zolDBRK_PriceLevels::gPriceLevelsRec;

namespace pellStore_Rcv_PriceLevel {

namespace {
constexpr int kPriceLevels = pellDBRK_Interface::tblPriceLevels;
}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SPRLRCV"),
        .header = QStringLiteral("Importing Price Levels"),
        .what = QStringLiteral("Price Level"),
        .code = QStringLiteral("HBPL"),
        .names = pellStore_Rcv_Frame::PackageNames::Exact,
        .table = kPriceLevels,
        .saveFailedText = [](const zolDBRK_Frame::TableModule&) { return QStringLiteral("Item Already Imported"); },
        .sections = {{.layout = pellExchangeKinds::Get("HBPL").sections.front(),
                      .save = [](pellStore_Rcv_Frame::StoreImport&) { return SavePriceLevel(); }}},
    };
    return k;
}

PriceLevelImport::PriceLevelImport() : StoreImport(pellStore_Rcv_PriceLevel::kind()) {}

void PriceLevelImport::ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) {
    if (!M::BeginTrans())
        throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("The price levels' savepoint could not be begun"));
    try {
        M::Execute(QStringLiteral("DELETE FROM ") + M::gTableDefs().at(kPriceLevels).TableName);
        StoreImport::ReadPayload(payload, tally);
    } catch (...) {
        M::AbortTrans();
        throw;
    }
    if (tally.stored > 0 && tally.failed == 0 && !tally.stopped) {
        if (!M::EndTrans())
            throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("The price levels could not be kept"));
        return;
    }
    M::AbortTrans();
    tally.stored = 0;  // nothing of the package stays
    pellLog::ShowActivity(QStringLiteral("Price Levels Left As They Were"), true);
}

bool SavePriceLevel() {
    pellLog::ShowActivity(gPriceLevelsRec.SL + QLatin1Char(' ') + gPriceLevelsRec.Level, false);
    const PriceLevelsRecord fromFile = gPriceLevelsRec;
    // Numbers start at 1: a row numbered 0 counts as one without a number.
    const qint32 next = std::max<qint32>(1, zolDBRK_PriceLevels::NextUniqueID());
    gPriceLevelsRec = fromFile;
    gPriceLevelsRec.UniqueID = next;
    return M::DBOperation(kPriceLevels, opInsert, 0);
}

PriceLevelImport& importer() {
    static PriceLevelImport i;
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_PriceLevel
