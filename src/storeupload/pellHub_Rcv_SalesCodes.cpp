#include "storeupload/pellHub_Rcv_SalesCodes.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "exchange/pellAgreed.h"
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
QString userLine() { return gSalesCodesRec.SalesCode + QLatin1Char(' ') + gSalesCodesRec.FullName; }

// A package carries its own store's users only.
void vetUser(pellHub_Rcv_Frame::HubImport& hub) {
    if (gSalesCodesRec.StoreNumber != hub.storeNumber())
        throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed,
                              QStringLiteral("The user is of store ") + QString::number(gSalesCodesRec.StoreNumber) +
                                  QStringLiteral(", not of store ") + hub.store() + QStringLiteral(" - refused"));
}

// A user new to the hub takes the hub's next user number (counted on from the table's
// last, `nth` users on) and, when the store sent no reset date, the date a cleared record
// holds.
void newUser(pellHub_Rcv_Frame::HubImport&, int nth, const std::function<bool()>&) {
    pellAgreed::TakenRecord(S::module());
    static qint32 next = 1;
    static const double cleared = [] {
        const SalesCodesRecord kept = gSalesCodesRec;
        S::ClearRecord();
        const double d = gSalesCodesRec.ResetPwdDate;
        gSalesCodesRec = kept;
        return d;
    }();
    if (nth == 0) next = pellHub_Rcv_Frame::KeptAside(gSalesCodesRec, [] { return S::NextUserID(); });
    if (pellSections::ResetDateIsBlank()) gSalesCodesRec.ResetPwdDate = cleared;
    gSalesCodesRec.UserID = next++;
}

// The user saved as the package's store's: a user the hub has keeps what the hub gave it
// (see the header), a new one takes the next number.
bool upsertUser(pellHub_Rcv_Frame::HubImport& hub) {
    const SalesCodesRecord incoming = gSalesCodesRec;
    const bool blankDate = pellSections::ResetDateIsBlank();
    SalesCodesRecord out = incoming;
    const bool found = ZolDBRK_MSDE::DBOperation(kCodes, opGetEqual, 1);  // loads the hub's user
    if (found) {
        const SalesCodesRecord own = gSalesCodesRec;
        // A field only the hub changed since the store last took the user in stays.
        pellAgreed::MergeRecord(S::module(), gSalesCodesRec, out, own);
        // The hub's own user echoed by the store: what the files could not carry stays.
        pellStore_Rcv_Frame::KeepTextsTheFilesReplaced(S::module(), gSalesCodesRec, out, own);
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
        gSalesCodesRec = incoming;
        newUser(hub, 0, {});
        out = gSalesCodesRec;
    }
    gSalesCodesRec = out;
    return ZolDBRK_MSDE::DBOperation(kCodes, found ? opUpdate : opInsert, 1);
}

}  // namespace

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
                 .sections = {{.layout = *K::Get(K::kStoreSalesCodes).section(QStringLiteral("SALES CODE"))}}},
        .storeInName = pellHub_Rcv_Frame::StoreInName::Digits,
        .noneFound = QStringLiteral("Sales Codes"),
        .recordLine = userLine,
        .paged = true,
        .vet = vetUser,
        .upsert = upsertUser,
        .newRow = newUser,
        .keepRecord = pellHub_Rcv_Frame::KeepByCopy(gSalesCodesRec),
    };
    return k;
}

pellHub_Rcv_Frame::HubImport& importer() {
    static pellHub_Rcv_Frame::HubImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_SalesCodes
