#pragma once
// The status bar of the main window (header, site, result line), the activity list's
// clear and indented lines, and the two helpers that build and read the store part of
// exchange-file names. Header, result and "Looking For" lines yield once and then take
// the status pause (pellDisplay::statusPause). Each of them is also a line of the
// activity list, so the list tells what a task did while it ran and after it.
#include <QString>

namespace pellMessage {

// Header := text + "...", site line := site. Inside a list run (giTaskIndex > 0) the
// activity list is emptied and starts again with that header line, so every task of a
// list begins its own list. Yields; status pause. Not logged.
void ShowTaskHeader(const QString& text, const QString& site);
// ShowResultLine of what + " " + verb, with "No " in front when !ok.
void ShowTaskResult(const QString& what, const QString& verb, bool ok);
// Result line := text, also added to the activity list; yields; logs the text under
// gsTaskCode; status pause.
void ShowResultLine(const QString& text);
// Empties the result line.
void ClearResultLine();
// Empties the activity list.
void ClearActivity();
// As pellLog::ShowActivity with a Tab in front of the list line (not of the log line).
void ShowActivityIndented(const QString& text, bool alsoLog);
// Shows and logs "Import [" + tableName + "] Save Failed (" + status + ")", status being
// the Status of the record engine's descriptor of that table number (0 for a number
// the engine has no descriptor for), written as a plain number.
void ShowSaveFailed(const QString& tableName, int tableNumber);
// The text ShowSaveFailed shows.
QString SaveFailedText(const QString& tableName, int tableNumber);

// The store part of a file name: the text without trailing blanks formatted with the
// mask "000#": a number gets at least four digits ("12" -> "0012", "12345" stays, 0 gives
// "000" as the mask does); any other text unchanged; "" stays "".
QString FormatStoreNumber(const QString& value);
QString FormatStoreNumber(qint64 value);
// The one rule for a store text that comes from outside (a task line, the command line,
// a store list, the Stores table): blanks around it dropped, it must be one to four
// digits; the result is that number formatted "000#" ("12" and " 0012 " give "0012").
// Anything else (a wildcard "*" or "?", a path, letters, five digits, blank) gives "":
// such a text never becomes a file name, a file pattern or a table name.
QString StoreNumberOf(const QString& text);
// The log and activity line of a refused store text: "Invalid Store [" + text + "]",
// logged under `category` (blank: the running task code).
void ShowInvalidStore(const QString& text, const QString& category = QString());

// The number formed by the digits of the text, without leading zeros ("ST0012" -> "12");
// "0" when the text holds no digit.
QString DigitsValue(const QString& text);

}  // namespace pellMessage
