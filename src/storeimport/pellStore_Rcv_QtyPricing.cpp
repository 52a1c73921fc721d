#include "storeimport/pellStore_Rcv_QtyPricing.h"

#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_QPrice.h"

#include <QSet>

namespace M = ZolDBRK_MSDE;
using zolDBRK_QPrice::gQPriceRec;

namespace pellStore_Rcv_QtyPricing {

namespace {

constexpr int kTable = pellDBRK_Interface::tblQPrice;

// The items whose store rows the package being read has replaced already.
QSet<qint32> gReplaced;

class QtyPricingImport : public pellStore_Rcv_Frame::StoreImport {
public:
    using StoreImport::StoreImport;
    void ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) override {
        gReplaced.clear();
        StoreImport::ReadPayload(payload, tally);
        gReplaced.clear();
    }
};

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SQPRCRCV"),
        .header = QStringLiteral("Importing Qty Pricing"),
        .what = QStringLiteral("Qty Pricing"),
        .code = QStringLiteral("HBQP"),
        .table = kTable,
        .save = [](pellStore_Rcv_Frame::StoreImport&) { return SaveQtyPrice(); },
        .saveFailedText =
            [](const zolDBRK_Frame::TableModule&) {
                return QStringLiteral("Qty Pricing [") + gQPriceRec.SL + QLatin1Char(' ') +
                       QString::number(gQPriceRec.InvUID) + QStringLiteral("] Save Failed");
            },
    };
    return k;
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static QtyPricingImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

bool SaveQtyPrice() {
    const qint32 item = gQPriceRec.InvUID;
    const bool first = !gReplaced.contains(item);
    if (first)
        M::Execute(QStringLiteral("DELETE FROM ") + M::gTableDefs().at(kTable).TableName +
                       QStringLiteral(" WHERE InvUID = ?"),
                   {item});
    if (!M::InsertRecord(kTable)) return false;
    // Marked only once stored: a refused first row takes its delete back with it.
    if (first) gReplaced.insert(item);
    return true;
}

}  // namespace pellStore_Rcv_QtyPricing
