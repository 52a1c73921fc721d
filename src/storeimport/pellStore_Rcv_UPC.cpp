#include "storeimport/pellStore_Rcv_UPC.h"

#include "common/rk_Conv.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "tables/zolDBRK_Upc.h"

namespace M = ZolDBRK_MSDE;
using zolDBRK_Upc::gUpcRec;

namespace pellStore_Rcv_UPC {

namespace {

constexpr int kTable = pellDBRK_Interface::tblUpc;
constexpr int kBySLAndUpc = 1;
constexpr int kByUpc = 2;
constexpr int kUpcWidth = 15;

// True when the row `row` holds what the record `from` carries (the code, its stock number,
// label and item; its mark aside).
bool holdsAlready(const UpcRecord& row, const UpcRecord& from) {
    const auto same = [](const QString& a, const QString& b) { return rk_Conv::RTrim(a) == rk_Conv::RTrim(b); };
    return same(row.SL, from.SL) && same(row.UPC, from.UPC) && same(row.LABEL, from.LABEL) && row.InvUID == from.InvUID;
}

bool isDeleteRequest() { return gUpcRec.UPC.startsWith(QLatin1Char('D')) || gUpcRec.UPC.startsWith(QLatin1Char('I')); }

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SUPCRCV"),
        .header = QStringLiteral("Importing UPC'S"),
        .what = QStringLiteral("UPC'S"),
        .code = QStringLiteral("HBUP"),
        .table = kTable,
        .save = [](pellStore_Rcv_Frame::StoreImport&) { return SaveUpc(); },
        .copies = pellStore_Rcv_Frame::RecordCopiesOf(gUpcRec),
        .saveFailedText =
            [](const zolDBRK_Frame::TableModule&) {
                return QStringLiteral("UPC [") + gUpcRec.UPC + QStringLiteral("] Save Failed (") +
                       QString::number(M::gTableDefs().at(kTable).Status) + QLatin1Char(')');
            },
        // Shown as it came: a delete request with its "D" or "I".
        .activity = [](const zolDBRK_Frame::TableModule&) { return gUpcRec.UPC + QLatin1Char(' ') + gUpcRec.LABEL; },
        .paged = pellStore_Rcv_Frame::Kind::Paged{
            // By the code alone: a code the store holds under another stock number is no
            // new row (the table holds a code once) but one SaveUpc moves.
            .key = kByUpc,
            // A new code is inserted as SaveUpc inserts it; a delete request goes by SaveUpc.
            .asNew =
                [](zolDBRK_Frame::TableModule&) {
                    if (isDeleteRequest()) return false;
                    gUpcRec.POLL = QStringLiteral(" ");
                    return true;
                },
            // A code a row holds with what the record carries is kept as SaveUpc keeps it.
            .compared = {zolDBRK_Upc::module().fieldIndex(QStringLiteral("SL")),
                         zolDBRK_Upc::module().fieldIndex(QStringLiteral("LABEL")),
                         zolDBRK_Upc::module().fieldIndex(QStringLiteral("InvUID"))},
            .asFound =
                [](const zolDBRK_Frame::TableModule&, const QVariantList& row) {
                    using Found = pellStore_Rcv_Frame::Kind::Paged::Found;
                    if (isDeleteRequest()) return Found::Save;
                    UpcRecord held = gUpcRec;
                    held.SL = row.value(0).toString();
                    held.LABEL = row.value(1).toString();
                    held.InvUID = qint32(row.value(2).toLongLong());
                    return holdsAlready(held, gUpcRec) ? Found::Keep : Found::Save;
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

bool SaveUpc() {
    const bool deleteRequest = isDeleteRequest();
    if (deleteRequest) gUpcRec.UPC = pellRecordCodec::FixedText(gUpcRec.UPC.mid(1), kUpcWidth);
    const UpcRecord fromFile = gUpcRec;
    const bool found = M::DBOperation(kTable, opGetEqual, kBySLAndUpc);
    if (deleteRequest) {
        const bool ok = !found || M::DBOperation(kTable, opDelete, kBySLAndUpc);
        gUpcRec = fromFile;
        return ok;
    }
    // A code the store holds under another stock number moved there at the hub (its item
    // renumbered, or the code given to another item): the hub's record says where it is now,
    // and the table holds a code once, so an insert beside it could never be stored.
    const bool held = found || M::DBOperation(kTable, opGetEqual, kByUpc);
    // A row that holds what the record carries is left as it is, its mark too: the same
    // package applied again writes nothing, and sends nothing back to the hub.
    const bool same = held && holdsAlready(gUpcRec, fromFile);
    gUpcRec = fromFile;
    if (same) return true;
    if (held) return M::DBOperation(kTable, opUpdate, found ? kBySLAndUpc : kByUpc);
    gUpcRec.POLL = QStringLiteral(" ");
    return M::DBOperation(kTable, opInsert, kBySLAndUpc);
}

}  // namespace pellStore_Rcv_UPC
