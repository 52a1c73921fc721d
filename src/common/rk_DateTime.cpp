#include "common/rk_DateTime.h"

#include "common/rk_Conv.h"
#include "common/rk_Text.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>

#include <cstdlib>
#include <ctime>

namespace rk_DateTime {
namespace {

bool isBlank(const QString& s) {
    for (QChar c : s)
        if (c != QLatin1Char(' ')) return false;
    return true;
}

}  // namespace

QString gfs_DateYMDToText(const QString& ymd, const QString& style) {
    if (isBlank(ymd)) return ymd + QStringLiteral("  ");
    if (style == QLatin1String("E"))
        return ymd.mid(6, 2) + QLatin1Char('/') + ymd.mid(4, 2) + QLatin1Char('/') + ymd.left(4);
    return ymd.mid(4, 2) + QLatin1Char('/') + ymd.mid(6, 2) + QLatin1Char('/') + ymd.left(4);
}

QString gfs_DateToYMD(const QString& date) {
    return rk_Conv::FormatText(date, QStringLiteral("yyyymmdd"));
}

QString gfs_HHMMToClock(qint16 hhmm, const QString& displayFormat) {
    const QString j = rk_Text::gfs_Justify(rk_Text::JustifyRight, 4, QString::number(hhmm), QStringLiteral(" "));
    const QString clock = j.left(2) + QLatin1Char(':') + j.right(2);
    if (displayFormat.trimmed().isEmpty()) return clock;
    return rk_Conv::FormatText(clock, displayFormat);
}

QStringList gfs_TimeListEntries(qint16 minuteOffset) {
    QStringList list;
    for (int hour = 0; hour < 24; ++hour) {
        for (int minute = 0; minute < 60; minute += 15) {
            // A time before midnight reads its fraction as a positive time of day, as the
            // language's dates do.
            const int total = std::abs(hour * 60 + minute + minuteOffset) % (24 * 60);
            const QTime t(total / 60, total % 60);
            list << rk_Conv::Format(QDateTime(QDate(1899, 12, 30), t), QStringLiteral("hh:mm AM/PM"));
        }
    }
    list << QStringLiteral("11:59 PM");
    return list;
}

namespace {

// Where ZOL_CLOCK set the clock, and the machine's time since: read again when the
// variable changes (a test moves its own process's clock the same way).
struct SetClock {
    QByteArray setting;
    QDateTime start;  // invalid: the machine's clock
    QElapsedTimer since;
};

}  // namespace

QDateTime gfd_Now() {
    static SetClock c;
    static QMutex guard;
    const QByteArray v = qgetenv("ZOL_CLOCK").trimmed();
    if (v.isEmpty()) return QDateTime::currentDateTime();
    QMutexLocker lock(&guard);
    if (v != c.setting || !c.since.isValid()) {
        c.setting = v;
        c.start = QDateTime();
        for (const char* form : {"yyyy-MM-ddThh:mm:ss", "yyyy-MM-ddThh:mm"}) {
            c.start = QDateTime::fromString(QString::fromLatin1(v), QLatin1String(form));
            if (c.start.isValid()) break;
        }
        c.since.start();
    }
    if (!c.start.isValid()) return QDateTime::currentDateTime();
    return c.start.addMSecs(c.since.elapsed());
}

QDate gfd_Today() { return gfd_Now().date(); }

QTime gft_Time() { return gfd_Now().time(); }

void gp_SettleLocalZone() {
#ifdef Q_OS_UNIX
    // ":/etc/localtime" is the very file the C library reads when TZ is unset, and the form
    // Qt takes for "the system zone", but named it is read once: a stat of it for every
    // date read or written was much of a date-heavy export's time.
    static const char kZoneFile[] = "/etc/localtime";
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QLatin1String(kZoneFile))) return;
    qputenv("TZ", QByteArray(":") + kZoneFile);
    tzset();
#endif
}

}  // namespace rk_DateTime
