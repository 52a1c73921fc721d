/*
 * Turns the store's HHMM times into minutes after midnight and answers from them whether a moment
 * lies inside or past the polling window. The formatters and both window tests parse through one
 * function, so they agree on what counts as a time. The window tests without a moment pass on the
 * settable clock's reading.
 */
#include "exchange/pellPell_Ops.h"

#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "tables/zolDBRK_Store.h"

#include <QTime>

namespace pellPell_Ops {

namespace {

// A function-local static is built at the first call, so the clock can be set or read however
// early in start-up.
std::function<QDateTime()>& clockSlot() {
    static std::function<QDateTime()> c;
    return c;
}

int minuteOfDay(const QDateTime& when) { return when.time().hour() * 60 + when.time().minute(); }

}  // namespace

void SetClock(std::function<QDateTime()> clock) { clockSlot() = std::move(clock); }

QDateTime Now() { return clockSlot() ? clockSlot()() : rk_DateTime::gfd_Now(); }

// The last two digits are the minutes: "930" gives 9 and 30, so 570, and "5" gives 5 past
// midnight.
std::optional<int> MinutesOfHHMM(const QString& hhmm) {
    const QString t = hhmm.trimmed();
    if (t.isEmpty() || t.size() > 4) return std::nullopt;
    for (QChar c : t)
        if (!c.isDigit()) return std::nullopt;
    const int v = t.toInt();
    const int h = v / 100, m = v % 100;
    if (h > 23 || m > 59) return std::nullopt;
    return h * 60 + m;
}

QString FormatHHMM(const QString& hhmm) {
    const auto m = MinutesOfHHMM(hhmm);
    if (!m) return hhmm.trimmed();
    // The date is a filler, since the mask prints the time alone.
    return rk_Conv::Format(QDateTime(QDate(1899, 12, 30), QTime(*m / 60, *m % 60)), u"h:mm AM/PM");
}

QString FormatHHMMSS(int hhmm, const QString& format) {
    const auto m = MinutesOfHHMM(QString::number(hhmm));
    if (hhmm < 0 || !m) return {};
    const QString mask = format.trimmed().isEmpty() ? QStringLiteral("hh:mm:ss AM/PM") : format;
    return rk_Conv::Format(QDateTime(QDate(1899, 12, 30), QTime(*m / 60, *m % 60)), mask);
}

int PollingEndTime(int, int end) { return end; }

bool IsInPollingWindow(const QString& start, const QString& end) { return IsInPollingWindow(start, end, Now()); }

bool IsInPollingWindow(const QString& start, const QString& end, const QDateTime& now) {
    const auto s = MinutesOfHHMM(start), e = MinutesOfHHMM(end);
    if (!s || !e) return true;
    const int n = minuteOfDay(now);
    if (*s < *e) return n >= *s && n < *e;
    // With 2200 to 0600, 23:00 passes the first test and 05:00 the second; noon fails both.
    if (*s > *e) return n >= *s || n < *e;  // over midnight
    return false;
}

bool IsPollingWindowOver(const QString& start, const QString& end) { return IsPollingWindowOver(start, end, Now()); }

bool IsPollingWindowOver(const QString& start, const QString& end, const QDateTime& now) {
    const auto s = MinutesOfHHMM(start), e = MinutesOfHHMM(end);
    if (!s || !e) return false;
    const int n = minuteOfDay(now);
    if (*s > *e) return n >= *e && n < *s;  // the night's window ended this morning
    return n >= *e;
}

bool IsInStorePollingWindow() {
    return IsInPollingWindow(zolDBRK_Store::gStoreRec.PollAfter, zolDBRK_Store::gStoreRec.PollBefore);
}

}  // namespace pellPell_Ops
