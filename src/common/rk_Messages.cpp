/*
 * Shows the suite's warning and Yes/No boxes through rk_Prompt and hands back the text or the
 * answer. A question's buttons, icon and default button are packed in one style number, which is
 * split by bit masks just before the box is shown.
 */
#include "common/rk_Messages.h"

#include "common/rk_Prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

namespace rk_Messages {

namespace {

rk_Prompt::Buttons buttonsOf(int style) {
    // The low three bits pick the buttons: 36 & 7 is 4, Yes and No. The unlisted 6 and 7 fall back
    // to OK.
    switch (style & 7) {
    case 1: return rk_Prompt::Buttons::OKCancel;
    case 2: return rk_Prompt::Buttons::AbortRetryIgnore;
    case 3: return rk_Prompt::Buttons::YesNoCancel;
    case 4: return rk_Prompt::Buttons::YesNo;
    case 5: return rk_Prompt::Buttons::RetryCancel;
    default: return rk_Prompt::Buttons::OK;
    }
}

rk_Prompt::Icon iconOf(int style) {
    switch (style & 0x70) {
    case 16: return rk_Prompt::Icon::Critical;
    case 32: return rk_Prompt::Icon::Question;
    case 48: return rk_Prompt::Icon::Exclamation;
    case 64: return rk_Prompt::Icon::Information;
    default: return rk_Prompt::Icon::None;
    }
}

}  // namespace

QString gfs_ReportUnreadableLine(const QString& file, qint64 line, const QString& why) {
    const QString text = QDir::toNativeSeparators(file) + QStringLiteral(", line ") + QString::number(line) +
                         QStringLiteral(", cannot be read (") + why + QStringLiteral("). The line is passed over.");
    static QSet<QString> shown;
    if (!shown.contains(text)) {
        // Marked before the box opens, so the same report arriving while it is up does not open a
        // second one.
        shown.insert(text);
        rk_Prompt::show(text, gfs_ProductName(), rk_Prompt::Icon::Exclamation, rk_Prompt::Buttons::OK, 0);
    }
    return text;
}

QString gfs_ProductName() { return QCoreApplication::applicationName(); }

bool gfb_AskYesNo(const QString& question, const QString& second, qint16& extraStyle) {
    // The flags are added to the question style as the language adds box styles.
    const int style = 36 | static_cast<quint16>(extraStyle);
    const QString text = question + QStringLiteral("\r\r") + second;
    const auto answer = rk_Prompt::show(text, gfs_ProductName(), iconOf(style), buttonsOf(style), (style >> 8) & 3);
    return answer == rk_Prompt::Answer::Yes;
}

bool gfb_AskYesNo(const QString& question, const QString& second) {
    qint16 none = 0;
    return gfb_AskYesNo(question, second, none);
}

}  // namespace rk_Messages
