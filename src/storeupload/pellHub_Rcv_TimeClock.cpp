#include "storeupload/pellHub_Rcv_TimeClock.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "tables/zolDBRK_TimeClock.h"

#include <QHash>

namespace pellHub_Rcv_TimeClock {

namespace {

using zolDBRK_TimeClock::gTimeClockRec;

// The punch's date-time as DateForm writes it, the text of its day and of its time of day
// each made once: a package's punches fall on a few days, and formatting every one afresh
// was a tenth of the import. The day and the seconds are split as DateForm splits them.
QString punchWhen(double ole) {
    qint64 day = 0;
    int secs = 0;
    if (!rk_Conv::SplitOleDate(ole, day, secs)) return pellRecordCodec::DateForm(ole);
    static QHash<qint64, QString> days;
    static QHash<int, QString> times;
    // Bounded: a package of punches over years still keeps few texts.
    if (days.size() > 4096) days.clear();
    const auto timeText = [&]() -> const QString& {
        auto t = times.find(int(secs));
        if (t == times.end()) t = times.insert(int(secs), pellRecordCodec::DateForm(double(secs) / 86400.0));
        return *t;
    };
    if (day == 0) return timeText();
    auto d = days.find(day);
    if (d == days.end()) d = days.insert(day, pellRecordCodec::DateForm(double(day)));
    return secs ? *d + QLatin1Char(' ') + timeText() : *d;
}

}  // namespace

// The punch as the activity list shows it: the code as stored, the date-time, the direction.
QString PunchLine() {
    return gTimeClockRec.SCode + QLatin1Char(' ') + punchWhen(gTimeClockRec.dtDateTime) + QLatin1Char(' ') + gTimeClockRec.InOut;
}

namespace {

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
        .recordLine = PunchLine,
        .paged = true,
        .vet = vetPunch,
        .keepRecord = pellHub_Rcv_Frame::KeepByCopy(gTimeClockRec),
    };
    return k;
}

pellHub_Rcv_Frame::HubImport& importer() {
    static pellHub_Rcv_Frame::HubImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_TimeClock
