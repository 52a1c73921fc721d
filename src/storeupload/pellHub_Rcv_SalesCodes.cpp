#include "storeupload/pellHub_Rcv_SalesCodes.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "exchange/pellSections.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_SalesCodes.h"

namespace K = pellExchangeKinds;
namespace S = zolDBRK_SalesCodes;

namespace pellHub_Rcv_SalesCodes {

namespace {

constexpr int kCodes = pellDBRK_Interface::tblSalesCodes;
using S::gSalesCodesRec;

// The user read, as the activity list shows it (never a password).
bool showUser(const zolDBRK_Frame::TableModule&) {
    pellLog::ShowActivity(gSalesCodesRec.SalesCode + QLatin1Char(' ') + gSalesCodesRec.FullName, false);
    return false;
}

}  // namespace

bool SaveSalesCode(pellStore_Rcv_Frame::StoreImport& import) {
    auto& hub = static_cast<pellHub_Rcv_Frame::HubImport&>(import);
    if (gSalesCodesRec.StoreNumber != hub.storeNumber())
        throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed,
                              QStringLiteral("The user is of store ") + QString::number(gSalesCodesRec.StoreNumber) +
                                  QStringLiteral(", not of store ") + hub.store() + QStringLiteral(" - refused"));
    const SalesCodesRecord incoming = gSalesCodesRec;
    const bool blankDate = pellSections::ResetDateIsBlank();
    SalesCodesRecord out = incoming;
    const bool found = ZolDBRK_MSDE::DBOperation(kCodes, opGetEqual, 1);  // loads the hub's user
    if (found) {
        const SalesCodesRecord& own = gSalesCodesRec;
        out.UserID = own.UserID;
        out.Password = own.Password;
        if (blankDate) out.ResetPwdDate = own.ResetPwdDate;
        // The reset questions and answers never travel.
        out.ResetQ1 = own.ResetQ1;
        out.QA1 = own.QA1;
        out.ResetQ2 = own.ResetQ2;
        out.QA2 = own.QA2;
        out.ResetQ3 = own.ResetQ3;
        out.QA3 = own.QA3;
    } else {
        out.UserID = S::NextUserID();
        if (blankDate) {
            S::ClearRecord();
            out.ResetPwdDate = gSalesCodesRec.ResetPwdDate;
        }
    }
    gSalesCodesRec = out;
    return ZolDBRK_MSDE::DBOperation(kCodes, found ? opUpdate : opInsert, 1);
}

const pellHub_Rcv_Frame::HubKind& kind() {
    static const pellHub_Rcv_Frame::HubKind k{
        .kind = {.taskCode = QStringLiteral("HCODERCV"),
                 .header = QStringLiteral("Importing Sales Codes"),
                 .what = QStringLiteral("Sales Codes"),
                 .code = QLatin1String(K::kStoreSalesCodes),
                 .names = pellStore_Rcv_Frame::PackageNames::Exact,
                 .table = kCodes,
                 .key = 1,
                 .saveFailedText =
                     [](const zolDBRK_Frame::TableModule&) {
                         return QStringLiteral("Sales Code Save Failed [") + gSalesCodesRec.SalesCode.leftJustified(8, QLatin1Char(' '), true) +
                                QLatin1Char(']');
                     },
                 .sections = {{.layout = *K::Get(K::kStoreSalesCodes).section(QStringLiteral("SALES CODE")),
                               .skip = [](const zolDBRK_Frame::TableModule& m) { return showUser(m); },
                               .save = SaveSalesCode}}},
        .storeInName = pellHub_Rcv_Frame::StoreInName::Digits,
        .noneFound = QStringLiteral("Sales Codes"),
    };
    return k;
}

pellHub_Rcv_Frame::HubImport& importer() {
    static pellHub_Rcv_Frame::HubImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_SalesCodes
