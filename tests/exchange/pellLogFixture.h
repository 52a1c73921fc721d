#pragma once
// A log of two days for the log viewer's tests: a blank line (as a purge can leave), a
// line too short to carry an event, a line whose event is blanks, and a Windows-1252
// character.
#include <QByteArray>

inline const QByteArray kLogOfTwoDays =
    "20260311 21:58 PELLPOLL Pell for Windows\r\n"
    "20260311 22:01 HDEPTSND Departments Exported\r\n"
    "\r\n"
    "20260312 08:00 SALLRCV  Receiving\r\n"
    "20260312 14:05 SDEPTRCV Departments Imported Caf\xe9\r\n"
    "20260312 14\r\n"
    "20260312 14:06         \r\n"
    "20260312 23:59 PELLPOLL Tasks Completed\r\n";
