#include "storeimport/pellStore_Rcv_PromoPrices.h"

#include "exchange/pellExchangeKinds.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_PromoPricing.h"

namespace M = ZolDBRK_MSDE;
using zolDBRK_PromoPricing::gPromoPricingRec;

namespace pellStore_Rcv_PromoPrices {

namespace {
constexpr int kPromo = pellDBRK_Interface::tblPromoPricing;
constexpr int kBySLAndStart = 2;
QString gFailure;
}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SPPRCRCV"),
        .header = QStringLiteral("Importing Promo Pricing"),
        .what = QStringLiteral("Promo Pricing"),
        .code = QStringLiteral("HBPP"),
        .table = kPromo,
        .saveFailedText = [](const zolDBRK_Frame::TableModule&) { return gFailure; },
        .sections = {{.layout = pellExchangeKinds::Get("HBPP").sections.front(),
                      .save = [](pellStore_Rcv_Frame::StoreImport&) { return SavePromoPrice(); }}},
    };
    return k;
}

bool SavePromoPrice() {
    pellLog::ShowActivity(gPromoPricingRec.SL + QLatin1Char(' ') + gPromoPricingRec.Dept, false);
    const PromoPricingRecord fromFile = gPromoPricingRec;
    // Positions the table on the row of the number, the row the update then writes.
    const bool found = M::OpenBySQL(QStringLiteral("SELECT * FROM ") + M::gTableDefs().at(kPromo).TableName +
                                        QStringLiteral(" WHERE UniqueID = ?"),
                                    kPromo, false, {fromFile.UniqueID});
    gPromoPricingRec = fromFile;
    gFailure = found ? QStringLiteral("Failed to Update") : QStringLiteral("Failed to Insert");
    const bool ok = M::DBOperation(kPromo, found ? opUpdate : opInsert, kBySLAndStart);
    if (ok) pellLog::ShowActivity(found ? QStringLiteral("Item Update") : QStringLiteral("Item Insert"), false);
    return ok;
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static pellStore_Rcv_Frame::StoreImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_PromoPrices
