#include "storeimport/pellStore_Rcv_Departments.h"

#include "common/rk_Conv.h"
#include "exchange/pellExchangeKinds.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Dept.h"

namespace pellStore_Rcv_Departments {

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SDEPTRCV"),
        .header = QStringLiteral("Importing Departments"),
        .what = QStringLiteral("Departments"),
        .code = QLatin1String(pellExchangeKinds::kHubDepartments),
        .table = pellDBRK_Interface::tblDept,
        .prepare =
            [](zolDBRK_Frame::TableModule&) {
                zolDBRK_Dept::gDeptRec.Poll = QStringLiteral(" ");
                // A code that, trimmed, sorts after a single blank: not empty.
                return rk_Conv::Trim(zolDBRK_Dept::gDeptRec.DeptCode) > QStringLiteral(" ");
            },
        .key = 1,  // the department code alone, the table's unique key
        .copies = pellStore_Rcv_Frame::RecordCopiesOf(zolDBRK_Dept::gDeptRec),
        .saveFailedText =
            [](const zolDBRK_Frame::TableModule&) {
                return QStringLiteral("Dept. [") + zolDBRK_Dept::gDeptRec.DeptCode + QStringLiteral("] Save Failed");
            },
        // The hub sends every department: one it no longer has goes at the store too.
        .wholeSet = {QStringLiteral("DeptCode")},
    };
    return k;
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static pellStore_Rcv_Frame::StoreImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_Departments
