#pragma once
// The log PELLLOG.ZOL in the data folder and the activity list of the main window.
// Log line: "yyyymmdd hh:mm " + the category left-justified to 8 characters (a longer
// one written whole) + " " + the text, Windows-1252, CR LF. Nothing here reports an
// error to its caller: a line that cannot be written is lost.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

class pellStatusList;

namespace pellLog {

inline const QString kLogFileName = QStringLiteral("PELLLOG.ZOL");
inline constexpr qint64 kPurgeAtBytes = 200000;  // a log of this size or more is cut back
inline constexpr qint64 kKeepChars = 8000;       // the tail the purge keeps (whole lines)
inline constexpr int kActivityLimit = 30000;     // lines in the activity list before restart

// The full path of the log: the data folder of the data-path object + PELLLOG.ZOL.
QString LogFilePath();

// One log line, CR LF included, as written at `when`.
QByteArray LogLine(const QDateTime& when, const QString& category, const QString& text);
// Appends one line (opened, appended and closed); the file is created when missing.
void WriteLog(const QString& category, const QString& text);
// When the log exists and has reached kPurgeAtBytes (or `force`): shows "Purging Log
// File...", then rewrites it as a "Purged Log" line (category PELLPOLL) followed by the
// whole lines within its last kKeepChars characters. The rewrite goes through a
// temporary file and a rename, so a failure leaves the old log whole.
void PurgeLog(bool force);

// Adds a line to the activity list (restarted with "Continued..." when it holds
// kActivityLimit lines or more); with alsoLog also WriteLog(gsTaskCode, text).
void ShowActivity(const QString& text, bool alsoLog);
// Adds the line as it is to the activity list, with the same restart; nothing logged.
void AddActivityLine(const QString& line);
// Result line "Looking For " + text + "..."; yields, then the status pause. Not logged.
void ShowLookingFor(const QString& text);
// Adds a line to a transport form's status list: with alsoLog, WriteLog(gsTaskCode,
// text) first; with indent, a Tab in front of the list line. A null list shows nothing.
void ShowFormStatus(pellStatusList* form, const QString& text, bool indent, bool alsoLog);

// Tests: the clock the log lines are stamped with (unset: the current local time).
void SetClock(std::function<QDateTime()> clock);

}  // namespace pellLog
