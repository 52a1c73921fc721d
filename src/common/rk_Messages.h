#pragma once
// The suite's Yes/No question box. No window of its own: it goes through rk_Prompt, so
// it also serves the logic libraries and unattended runs.
#include <QString>

namespace rk_Messages {

// Shows the question, two carriage returns and the second text (which may be empty) with
// Yes and No and the question icon (style 4 + 32) plus the caller's style flags (the
// language's box style values: buttons 0-5, icon 16/32/48/64, default button 256/512),
// titled with the program's product name. True only when answered Yes.
bool gfb_AskYesNo(const QString& question, const QString& second, qint16& extraStyle);
bool gfb_AskYesNo(const QString& question, const QString& second);

// A line of one of the site's own files (STORES.PTH, PELLWEB.SET, ...) that cannot be read,
// `why` being the error it raised (a value beyond the language's limits): shows
// "<file>, line <n>, cannot be read (<why>). The line is passed over." with the warning
// icon, titled with the product name, once per file, line and reason in the process, so
// a reader called store by store does not ask again. Through rk_Prompt: an unattended
// run writes it to its log and never waits. Returns the text (shown or not).
QString gfs_ReportUnreadableLine(const QString& file, qint64 line, const QString& why);

// The program's product name: the title of the suite's own boxes.
QString gfs_ProductName();

}  // namespace rk_Messages
