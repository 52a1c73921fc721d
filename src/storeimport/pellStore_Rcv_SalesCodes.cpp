#include "storeimport/pellStore_Rcv_SalesCodes.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "exchange/pellAgreed.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellMessage.h"
#include "exchange/pellSections.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_SalesCodes.h"

namespace K = pellExchangeKinds;
namespace M = ZolDBRK_MSDE;
namespace S = zolDBRK_SalesCodes;
using S::gSalesCodesRec;

namespace pellStore_Rcv_SalesCodes {

namespace {

constexpr int kCodes = pellDBRK_Interface::tblSalesCodes;
constexpr int kByCodeAndStore = 1;

QString salesCode() { return gSalesCodesRec.SalesCode.leftJustified(8, QLatin1Char(' '), true); }

// The questions and answers that let a user reset a password stay at each site.
void takeQuestions(SalesCodesRecord& to, const SalesCodesRecord& from) {
    to.ResetQ1 = from.ResetQ1;
    to.QA1 = from.QA1;
    to.ResetQ2 = from.ResetQ2;
    to.QA2 = from.QA2;
    to.ResetQ3 = from.ResetQ3;
    to.QA3 = from.QA3;
}

class SalesCodesImport : public pellStore_Rcv_Frame::StoreImport {
public:
    using StoreImport::StoreImport;
    bool ImportFile() override {
        pellMessage::ShowTaskHeader(QStringLiteral("Importing Store #") + p_.targetStore + QStringLiteral(" Sales Codes"),
                                    kind_.site);
        return StoreImport::ImportFile();
    }
};

}  // namespace

namespace {
bool ofTargetStore(const SalesCodesRecord& in, const QString& target) {
    return QString::number(in.StoreNumber) == QString::number(target.toInt());
}
void takeStatus(SalesCodesRecord& in) {
    const QString status = rk_Conv::Trim(in.Status);
    in.Status = status == QLatin1String("A") || status == QLatin1String("I") ? status : QStringLiteral(" ");
}
// A record as the module clears it: the same every time, so made once rather than for every
// user new to the store.
const SalesCodesRecord& clearedRecord() {
    static const SalesCodesRecord cleared = [] {
        const SalesCodesRecord kept = gSalesCodesRec;
        S::ClearRecord();
        const SalesCodesRecord made = gSalesCodesRec;
        gSalesCodesRec = kept;
        return made;
    }();
    return cleared;
}
// A user new to the store: the questions and, with a blank date, the reset date of a record
// cleared by the module.
void takeAsNew(SalesCodesRecord& out, bool blankDate) {
    const SalesCodesRecord& cleared = clearedRecord();
    takeQuestions(out, cleared);
    if (blankDate) out.ResetPwdDate = cleared.ResetPwdDate;
}
}  // namespace

bool SaveSalesCode(pellStore_Rcv_Frame::StoreImport& import) {
    SalesCodesRecord in = gSalesCodesRec;
    const QString target = rk_Conv::Trim(import.params().targetStore);
    if (!ofTargetStore(in, target))
        throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed,
                              QStringLiteral("The user is of store ") + QString::number(in.StoreNumber) +
                                  QStringLiteral(", not of store ") + target + QStringLiteral(" - refused"));
    takeStatus(in);
    const bool blankDate = pellSections::ResetDateIsBlank();

    SalesCodesRecord out = in;
    if (M::DBOperation(kCodes, opGetEqual, kByCodeAndStore)) {  // loads the store's user
        const SalesCodesRecord own = gSalesCodesRec;
        // A field only the store changed since the hub last took the user in stays.
        pellAgreed::MergeRecord(S::module(), gSalesCodesRec, out, own);
        pellStore_Rcv_Frame::KeepTextsTheFilesReplaced(S::module(), gSalesCodesRec, out, own);
        // The store's current password stays; the earlier ones are the hub's.
        out.Password = own.Password;
        takeQuestions(out, own);
        if (blankDate) out.ResetPwdDate = own.ResetPwdDate;
        if (own.UserID == in.UserID) {
            gSalesCodesRec = out;
            return M::DBOperation(kCodes, opUpdate, kByCodeAndStore);
        }
        // Known under another id: the record's savepoint takes the delete back when the
        // insert is refused.
        if (!M::DBOperation(kCodes, opDelete, kByCodeAndStore)) return false;
    } else {
        takeAsNew(out, blankDate);
        pellAgreed::TakenRecord(S::module());
    }
    gSalesCodesRec = out;
    return M::DBOperation(kCodes, opInsert, kByCodeAndStore);
}

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SCODERCV"),
        .header = QStringLiteral("Importing Sales Codes"),
        .what = QStringLiteral("Sales Codes"),
        .code = QLatin1String(K::kHubSalesCodes),
        .names = pellStore_Rcv_Frame::PackageNames::Exact,
        .table = kCodes,
        .key = kByCodeAndStore,
        .copies = pellStore_Rcv_Frame::RecordCopiesOf(gSalesCodesRec),
        .saveFailedText =
            [](const zolDBRK_Frame::TableModule&) {
                return QStringLiteral("Sales Code Save Failed [") + salesCode() + QLatin1Char(']');
            },
        // The user as the activity list shows it, never a password.
        .activity =
            [](const zolDBRK_Frame::TableModule&) {
                return salesCode() + QLatin1Char(' ') + gSalesCodesRec.FullName.leftJustified(30, QLatin1Char(' '), true);
            },
        // A user no row holds is inserted as SaveSalesCode inserts one; a user of another
        // store (refused) or one the store knows goes by SaveSalesCode.
        .paged = pellStore_Rcv_Frame::Kind::Paged{
            .key = kByCodeAndStore,
            .asNew =
                [](zolDBRK_Frame::TableModule&) {
                    // Made in the record itself: a page's every user passes here.
                    if (!ofTargetStore(gSalesCodesRec, rk_Conv::Trim(importer().params().targetStore))) return false;
                    takeStatus(gSalesCodesRec);
                    takeAsNew(gSalesCodesRec, pellSections::ResetDateIsBlank());
                    pellAgreed::TakenRecord(S::module());
                    return true;
                },
        },
        .sections = {{.layout = *K::Get(K::kHubSalesCodes).section(QStringLiteral("SALES CODE")), .save = SaveSalesCode}},
    };
    return k;
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static SalesCodesImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_SalesCodes
