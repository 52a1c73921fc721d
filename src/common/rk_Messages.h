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

// The program's product name: the title of the suite's own boxes.
QString gfs_ProductName();

}  // namespace rk_Messages
