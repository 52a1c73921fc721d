#include "storeimport/pellStore_Rcv_Vendors.h"

#include "common/rk_Conv.h"
#include "exchange/pellExchangeKinds.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Vendors.h"

namespace M = ZolDBRK_MSDE;
using zolDBRK_Vendors::gVendorsRec;

namespace pellStore_Rcv_Vendors {

namespace {

constexpr int kTable = pellDBRK_Interface::tblVendors;
constexpr int kByVendorID = 0, kByCode = 1;

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SVENDRCV"),
        .header = QStringLiteral("Importing Vendors"),
        .what = QStringLiteral("Vendors"),
        .code = QLatin1String(pellExchangeKinds::kHubVendors),
        .table = kTable,
        .prepare =
            [](zolDBRK_Frame::TableModule&) {
                gVendorsRec.POLL = QStringLiteral(" ");
                return !rk_Conv::Trim(gVendorsRec.VENDCODE).isEmpty();
            },
        .save = [](pellStore_Rcv_Frame::StoreImport&) { return SaveVendor(); },
        // A page keeps its vendors as copies of the record, not a value per field.
        .copies = pellStore_Rcv_Frame::RecordCopiesOf(gVendorsRec),
        // Read and unpacked a page ahead while the page before is written.
        .readAhead = pellStore_Rcv_Frame::ReadAheadOf(gVendorsRec),
        .saveFailedText =
            [](const zolDBRK_Frame::TableModule&) {
                return QStringLiteral("Vendor [") + gVendorsRec.VENDCODE + QStringLiteral("] Save Failed");
            },
        .activity =
            [](const zolDBRK_Frame::TableModule&) { return QStringLiteral("Importing: Vendors") + gVendorsRec.VENDCODE; },
        // A code no row holds is inserted as SaveVendor inserts it; any other goes by SaveVendor.
        .paged = pellStore_Rcv_Frame::Kind::Paged{.key = kByCode},
    };
    return k;
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static pellStore_Rcv_Frame::StoreImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

bool SaveVendor() {
    const VendorsRecord fromFile = gVendorsRec;
    if (!M::DBOperation(kTable, opGetEqual, kByCode)) {
        gVendorsRec = fromFile;
        return M::DBOperation(kTable, opInsert, kByCode);
    }
    const bool sameVendor = gVendorsRec.VendorID == fromFile.VendorID;
    gVendorsRec = fromFile;
    if (sameVendor) return M::DBOperation(kTable, opUpdate, kByCode);
    // The store knows the vendor under a number of its own: the hub's number wins. The
    // caller's savepoint takes the delete back when the insert is refused.
    if (!M::DBOperation(kTable, opDelete, kByVendorID)) return false;
    return M::DBOperation(kTable, opInsert, kByVendorID);
}

}  // namespace pellStore_Rcv_Vendors
