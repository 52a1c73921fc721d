#include "storeupload/pellHub_Rcv_Exceptions.h"

#include "common/zolError.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Exception.h"

namespace M = ZolDBRK_MSDE;

namespace pellHub_Rcv_Exceptions {

namespace {

using zolDBRK_Exception::gExceptionRec;
constexpr int kExceptions = pellDBRK_Interface::tblException;
// Key 2: the exception's number and its store (unique).
constexpr int kByNumber = 2;

bool ofThePackagesStore() { return gExceptionRec.Store == importer().storeNumber(); }

// A row the hub already holds is passed over as present; the package still needs one new
// row to count as imported.
bool passOverPresent(zolDBRK_Frame::TableModule&) {
    if (!ofThePackagesStore()) return true;  // the save refuses it
    QString from = M::gTableDefs().at(kExceptions).TableName + QStringLiteral(" WHERE ExceptID = ? AND Store = ?");
    return M::CountRows(kExceptions, from, {gExceptionRec.ExceptID, gExceptionRec.Store}) == 0;
}

bool insertException(pellStore_Rcv_Frame::StoreImport& import) {
    auto& hub = static_cast<pellHub_Rcv_Frame::HubImport&>(import);
    // A package carries its own store's exceptions only.
    if (!ofThePackagesStore())
        throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed,
                              QStringLiteral("The exception is of store ") + QString::number(gExceptionRec.Store) +
                                  QStringLiteral(", not of store ") + hub.store() + QStringLiteral(" - refused"));
    if (!M::DBOperation(kExceptions, opInsert, kByNumber)) return false;
    pellLog::ShowActivity(gExceptionRec.Invoice, false);
    return true;
}

}  // namespace

const pellHub_Rcv_Frame::HubKind& kind() {
    static const pellHub_Rcv_Frame::HubKind k{
        .kind = {.taskCode = QStringLiteral("HEHSTRCV"),
                 .header = QStringLiteral("Importing Store Exceptions History"),
                 .what = QStringLiteral("Exceptions History"),
                 .code = QStringLiteral("STEH"),
                 .table = kExceptions,
                 .prepare = passOverPresent,
                 .save = insertException,
                 .key = kByNumber,
                 .saveFailedText =
                     [](const zolDBRK_Frame::TableModule&) {
                         return QStringLiteral("Exception [") + QString::number(gExceptionRec.ExceptID) +
                                QStringLiteral("] Insert Failed");
                     }},
        .workList = QStringLiteral("HEHSTRCV.LST"),
        .noneFound = QStringLiteral("Store Exceptions History"),
    };
    return k;
}

pellHub_Rcv_Frame::HubImport& importer() {
    static pellHub_Rcv_Frame::HubImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_Exceptions
