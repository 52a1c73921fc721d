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
// The hub's posting key: one row per customer, day, store and invoice.
constexpr int kByPosting = 0;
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
        // A posting no row holds is new; the one row of a posting takes the hub's record
        // (its amount corrected, or set to 0 where the hub took the posting back).
        .paged = pellStore_Rcv_Frame::Kind::Paged{
            .key = kByPosting,
            .asFound = [](const zolDBRK_Frame::TableModule&,
                          const QVariantList&) { return pellStore_Rcv_Frame::Kind::Paged::Found::Update; },
        },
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
    // The hub keeps one row of a posting and corrects it in place: the store's rows of the
    // posting (more than one where an older import added a corrected amount beside the
    // old one) give way to the hub's. The customer code and the invoice are found as an
    // update stored them or as an insert did (a lone quote blanked).
    const QString sql = QStringLiteral("DELETE FROM ") + M::gTableDefs().at(kTable).TableName +
                        QStringLiteral(" WHERE ARCode IN (?,?) AND InvDate IN (?,?) AND Store = ? AND Invoice IN (?,?)");
    const auto forms = [&m](const QString& name) {
        QVariantList v = m.keyForms(m.fieldIndex(name));
        if (v.size() == 1) v << v.front();
        for (QVariant& x : v) x = rk_Conv::RTrim(x.toString());
        return v;
    };
    const QVariantList key = forms(QStringLiteral("ARCode")) + forms(QStringLiteral("InvDate")) + QVariantList{r.Store} +
                             forms(QStringLiteral("Invoice"));
    bool ok = true;
    M::ExecuteSQL(sql, key, M::ExecMode::Data, &ok);
    return ok && M::DBOperation(kTable, opInsert, 0);
}

}  // namespace pellStore_Rcv_ConsolidatedSales
