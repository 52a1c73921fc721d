#pragma once
// Stored dates ("yyyymmdd") and clock times (HHMM on a 24-hour clock) to the forms the
// windows show. The list-filling routine is in common/ui/rk_DateTimeUi.h.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace rk_DateTime {

// "yyyymmdd" as "mm/dd/yyyy", or "dd/mm/yyyy" when `style` is exactly "E"; a blank date
// comes back followed by two blanks.
QString gfs_DateYMDToText(const QString& ymd, const QString& style);
// A date text (M/d/yyyy, yyyy-M-d and the other exchange forms, a time allowed after
// it) as "yyyymmdd"; a text that is not a date comes back unchanged.
QString gfs_DateToYMD(const QString& date);
// HHMM as "hh:mm" built by position from the number right-justified in four characters
// (930 -> " 9:30", 5 -> "  : 5"), then formatted with `displayFormat` when that is not
// blank ("h:mm AM/PM"); a text that is no time stays as built.
QString gfs_HHMMToClock(qint16 hhmm, const QString& displayFormat);
// The 97 entries of a time list: every quarter hour from 12:00 AM, each moved by
// `minuteOffset` minutes (carrying into the next hour and day), as "hh:mm AM/PM", then
// "11:59 PM".
QStringList gfs_TimeListEntries(qint16 minuteOffset);

// Makes the C library read the machine's zone file once instead of at every local-time
// conversion (with TZ unset it looks the file up again each time). The zone stays the one
// the machine names; a TZ already set is left alone. For a program's start, before its
// first local time.
void gp_SettleLocalZone();

// The suite's one clock: every "now" of the programs is read here. ZOL_CLOCK, when set to a
// local date and time ("yyyy-MM-ddThh:mm" or "yyyy-MM-ddThh:mm:ss"), is where the clock
// stands when it is first read; from there it runs on with the machine's. A site's machine
// set to another day is a day of its own: the names and marks made from the clock follow it.
QDateTime gfd_Now();
QDate gfd_Today();
QTime gft_Time();

}  // namespace rk_DateTime
