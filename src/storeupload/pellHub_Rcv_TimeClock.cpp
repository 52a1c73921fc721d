#include "storeupload/pellHub_Rcv_TimeClock.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "tables/zolDBRK_TimeClock.h"

namespace pellHub_Rcv_TimeClock {

namespace {

using zolDBRK_TimeClock::gTimeClockRec;

// The punch as the activity list shows it: the code as stored, the date-time, the direction.
QString punchLine() {
    return gTimeClockRec.SCode + QLatin1Char(' ') + pellRecordCodec::DateForm(gTimeClockRec.dtDateTime) + QLatin1Char(' ') +
           gTimeClockRec.InOut;
}

// A package carries its own store's punches only.
void vetPunch(pellHub_Rcv_Frame::HubImport& hub) {
    if (gTimeClockRec.Store != hub.storeNumber())
        throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed,
                              QStringLiteral("The punch is of store ") + QString::number(gTimeClockRec.Store) +
                                  QStringLiteral(", not of store ") + hub.store() + QStringLiteral(" - refused"));
}

}  // namespace

const pellHub_Rcv_Frame::HubKind& kind() {
    static const pellHub_Rcv_Frame::HubKind k{
        .kind = {.taskCode = QStringLiteral("HTIMERCV"),
                 .header = QStringLiteral("Importing Store Time Clock Entries"),
                 .what = QStringLiteral("Time Clock Entries"),
                 .code = QStringLiteral("STTC"),
                 .table = pellDBRK_Interface::tblTimeClock,
                 .saveFailedText =
                     [](const zolDBRK_Frame::TableModule&) {
                         return QStringLiteral("Time Clock [") + rk_Conv::RTrim(gTimeClockRec.SCode) +
                                QStringLiteral("] Save Failed");
                     }},
        .recordLine = punchLine,
        .paged = true,
        .vet = vetPunch,
    };
    return k;
}

pellHub_Rcv_Frame::HubImport& importer() {
    static pellHub_Rcv_Frame::HubImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_TimeClock
