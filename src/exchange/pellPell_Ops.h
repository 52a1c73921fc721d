#pragma once
// The polling window of a store: the four-digit HHMM times of a Stores row (PollAfter the
// start, PollBefore the end) as displayable times, and whether now lies in the window or
// after its end. "Now" comes from a clock that tests can set.
//
// Window rules, at minute resolution (seconds ignored):
//   start < end   (0100 to 0600): inside from the start up to, not including, the end;
//                 over from the end to midnight.
//   start > end   (2200 to 0600, over midnight): inside from the start to midnight and
//                 from midnight up to the end; over from the end up to the next start.
//   start = end   (0800 to 0800): never inside; over from the end to midnight.
//   a time that is not HHMM (blank, garbled, minutes above 59, hours above 23): the row
//                 has no window, so it is always inside and never over.
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace pellPell_Ops {

// The clock the tests below read (unset: the current local time).
void SetClock(std::function<QDateTime()> clock);
QDateTime Now();

// Minutes after midnight of an HHMM text or number ("0100", "100", "2330"); nothing when
// it is not such a time.
std::optional<int> MinutesOfHHMM(const QString& hhmm);

// "h:mm AM/PM": 0100 gives "1:00 AM", 0 gives "12:00 AM", 2330 gives "11:30 PM". A text
// that is no time comes back trimmed.
QString FormatHHMM(const QString& hhmm);
// "hh:mm:00" formatted with `format` ("hh:mm:ss AM/PM" when it is blank): 930 gives
// "09:30:00 AM". A number that is no time gives "".
QString FormatHHMMSS(int hhmm, const QString& format);
// The end unchanged.
int PollingEndTime(int start, int end);

bool IsInPollingWindow(const QString& start, const QString& end);
bool IsInPollingWindow(const QString& start, const QString& end, const QDateTime& now);
bool IsPollingWindowOver(const QString& start, const QString& end);
bool IsPollingWindowOver(const QString& start, const QString& end, const QDateTime& now);
// IsInPollingWindow for the store record's PollAfter and PollBefore (the Stores row last
// read into it).
bool IsInStorePollingWindow();

}  // namespace pellPell_Ops
