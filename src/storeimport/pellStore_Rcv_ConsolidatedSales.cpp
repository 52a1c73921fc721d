#include "storeimport/pellStore_Rcv_ConsolidatedSales.h"

#include "common/rk_Conv.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_ConsolidatedHistory.h"

namespace M = ZolDBRK_MSDE;
using zolDBRK_ConsolidatedHistory::gConsolidatedHistoryRec;

namespace pellStore_Rcv_ConsolidatedSales {

namespace {

constexpr int kTable = pellDBRK_Interface::tblConsolidatedHistory;
constexpr int kByCustomerStoreInvoice = 1;

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SCOSRCV"),
        .header = QStringLiteral("Importing Consolidated Sales Files"),
        .what = QStringLiteral("Consolidated Sales Files"),
        .code = QStringLiteral("HBCS"),
        .table = kTable,
        .prepare =
            [](zolDBRK_Frame::TableModule&) {
                gConsolidatedHistoryRec.Poll = QStringLiteral(" ");
                return gConsolidatedHistoryRec.Store > 0;
            },
        .save = [](pellStore_Rcv_Frame::StoreImport&) { return SaveConsolidatedSale(); },
        // In pages of a thousand, each page's own round (its savepoint, its key read, its copy
        // begun and ended on the server) was a good part of the import; five thousand sales a
        // page hold a few MB more.
        .pageSize = 5000,
        .copies = pellStore_Rcv_Frame::RecordCopiesOf(gConsolidatedHistoryRec),
        // The next page's sales unpacked while the server stores this one's.
        .readAhead = pellStore_Rcv_Frame::ReadAheadOf(gConsolidatedHistoryRec),
        .saveFailedText =
            [](const zolDBRK_Frame::TableModule&) {
                return QStringLiteral("cONSOLIDATEDSales Save Failed [") + gConsolidatedHistoryRec.Invoice +
                       QLatin1Char(']');
            },
        // A sale whose customer, store and invoice no row holds is new, whatever its amount.
        .paged = pellStore_Rcv_Frame::Kind::Paged{.key = kByCustomerStoreInvoice},
    };
    return k;
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static pellStore_Rcv_Frame::StoreImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

bool SaveConsolidatedSale() {
    zolDBRK_Frame::TableModule& m = zolDBRK_ConsolidatedHistory::module();
    const ConsolidatedHistoryRecord& r = gConsolidatedHistoryRec;
    // The row of the invoice with the same amount; reading it leaves the record as it is.
    // The customer code and the invoice are found as an update stored them or as an insert
    // did (a lone quote blanked).
    QString sql = QStringLiteral("SELECT * FROM ") + M::gTableDefs().at(kTable).TableName +
                  QStringLiteral(" WHERE ARCode IN (?,?) AND Store = ? AND Invoice IN (?,?) AND Amount = ?");
    const auto forms = [&m](const QString& name) {
        QVariantList v = m.keyForms(m.fieldIndex(name));
        if (v.size() == 1) v << v.front();
        for (QVariant& x : v) x = rk_Conv::RTrim(x.toString());
        return v;
    };
    const QVariantList key = forms(QStringLiteral("ARCode")) + QVariantList{r.Store} + forms(QStringLiteral("Invoice")) +
                             QVariantList{rk_Conv::CurToDouble(r.Amount)};
    const bool found = M::DBOperation(kTable, opBySQL, 1, false, 0, &sql, key);
    return M::DBOperation(kTable, found ? opUpdate : opInsert, 1);
}

}  // namespace pellStore_Rcv_ConsolidatedSales
