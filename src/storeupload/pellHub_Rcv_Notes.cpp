#include "storeupload/pellHub_Rcv_Notes.h"

#include "common/zolError.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Notes.h"

namespace K = pellExchangeKinds;

namespace pellHub_Rcv_Notes {

namespace {

using zolDBRK_Notes::gNotesRec;

QString noteLine() { return gNotesRec.FILECODE + QLatin1Char(' ') + gNotesRec.REFCODE + QLatin1Char(' ') + gNotesRec.LINENUM; }

void vetNote(pellHub_Rcv_Frame::HubImport&) {
    if (gNotesRec.FILECODE != QLatin1String("N"))
        throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed,
                              QStringLiteral("A store sends customer notes only: file code \"") + gNotesRec.FILECODE +
                                  QStringLiteral("\" refused"));
}

}  // namespace

const pellHub_Rcv_Frame::HubKind& kind() {
    static const pellHub_Rcv_Frame::HubKind k{
        .kind = {.taskCode = QStringLiteral("HNOTERCV"),
                 .header = QStringLiteral("Importing Store Notes"),
                 .what = QStringLiteral("Names"),
                 .code = QLatin1String(K::kStoreNameNotes),
                 .table = pellDBRK_Interface::tblNotes,
                 .saveFailedText =
                     [](const zolDBRK_Frame::TableModule&) {
                         return QStringLiteral("Note [") + gNotesRec.FILECODE + QLatin1Char(' ') + gNotesRec.REFCODE +
                                QStringLiteral("] Save Failed");
                     },
                 .sections = {{.layout = *K::Get(K::kStoreNameNotes).section(QStringLiteral("NOTE"))}}},
        .noneFound = QStringLiteral("Store Notes"),
        .recordLine = noteLine,
        .paged = true,
        .vet = vetNote,
        .keepRecord = pellHub_Rcv_Frame::KeepByCopy(gNotesRec),
    };
    return k;
}

pellHub_Rcv_Frame::HubImport& importer() {
    static pellHub_Rcv_Frame::HubImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_Notes
