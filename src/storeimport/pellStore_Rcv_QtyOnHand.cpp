#include "storeimport/pellStore_Rcv_QtyOnHand.h"

#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_InvtQuantity.h"

namespace M = ZolDBRK_MSDE;
using zolDBRK_InvtQuantity::gInvtQuantityRec;

namespace pellStore_Rcv_QtyOnHand {

namespace {

constexpr int kTable = pellDBRK_Interface::tblInvtQuantity;
constexpr int kByItemAndStore = 0;

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SQTYRCV"),
        .header = QStringLiteral("Importing Inventory Qty"),
        .what = QStringLiteral("Inventory Qty"),
        .code = QStringLiteral("HBIQ"),
        .table = kTable,
        .prepare =
            [](zolDBRK_Frame::TableModule&) {
                gInvtQuantityRec.Poll = QStringLiteral("N");
                return true;
            },
        .save = [](pellStore_Rcv_Frame::StoreImport&) { return SaveQuantity(); },
        .copies = pellStore_Rcv_Frame::RecordCopiesOf(gInvtQuantityRec),
        .saveFailedText =
            [](const zolDBRK_Frame::TableModule&) {
                return QStringLiteral("Inventory Qty [") + QString::number(gInvtQuantityRec.InvUID) +
                       QStringLiteral(" Store ") + QString::number(gInvtQuantityRec.Store) +
                       QStringLiteral("] Save Failed");
            },
        // As SaveQuantity: a row of the same quantity stays as it is, another is written over.
        .paged = pellStore_Rcv_Frame::Kind::Paged{
            .key = kByItemAndStore,
            .compared = {zolDBRK_InvtQuantity::module().fieldIndex(QStringLiteral("Quantity"))},
            .asFound =
                [](const zolDBRK_Frame::TableModule&, const QVariantList& row) {
                    using F = pellStore_Rcv_Frame::Kind::Paged::Found;
                    return row.at(0).toLongLong() == gInvtQuantityRec.Quantity ? F::Keep : F::Update;
                },
        },
    };
    return k;
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static pellStore_Rcv_Frame::StoreImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

bool SaveQuantity() {
    const InvtQuantityRecord fromFile = gInvtQuantityRec;
    const bool found = M::DBOperation(kTable, opGetEqual, kByItemAndStore);
    const bool same = found && gInvtQuantityRec.Quantity == fromFile.Quantity;
    gInvtQuantityRec = fromFile;
    if (same) return true;  // nothing to write: the store's row stays as it is
    return M::DBOperation(kTable, found ? opUpdate : opInsert, kByItemAndStore);
}

}  // namespace pellStore_Rcv_QtyOnHand
