/*
 * Turns Qt key events into character codes, key codes and shift states, then matches them against
 * button captions to press a button by keyboard. gfb_FunctionKey and gfb_HotKey convert the event
 * and hand it to gp_FunctionKeyPress or gp_HotKeyPress. Those clear the code they were given by
 * reference when a button matches, and that zero becomes the true result.
 */
#include "common/ui/rk_Keyboard.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace rk_Keyboard {

namespace {

// The command buttons of a window in control order; other kinds of control do not count.
QList<QPushButton*> commandButtons(QWidget* window) {
    return window ? window->findChildren<QPushButton*>() : QList<QPushButton*>{};
}

// The function-key number a caption names, or 0 when it names none.
int functionNumber(const QString& caption) {
    // "F10 Accept" has its blank at index 3, so mid(1, 2) gives 10. "File" fails on the digit
    // test, and a bare "F5" with no blank or CR after it gives 0.
    if (caption.size() < 2 || caption.at(0) != QLatin1Char('F')) return 0;
    if (rk_Conv::Val(caption.mid(1, 1)) == 0) return 0;
    qsizetype end = caption.indexOf(QLatin1Char(' '));
    if (end < 0) end = caption.indexOf(QLatin1Char('\r'));
    if (end < 0) return 0;
    return static_cast<int>(rk_Conv::Val(caption.mid(1, end - 1)));
}

}  // namespace

int gfi_NumericKey(int charCode, bool& hasDecimalPoint) {
    if (charCode == 8 || charCode == '-' || (charCode >= '0' && charCode <= '9')) return charCode;
    if (charCode == '.') return hasDecimalPoint ? 0 : charCode;
    return 0;
}

int gfi_UpperKey(int charCode) {
    if (charCode < 0 || charCode > 255) return charCode;
    const QString c = rk_Ansi::decode(QByteArray(1, static_cast<char>(charCode)));
    const QString up = c.toUpper();
    if (up.size() != 1) return charCode;  // no one-character capital (as for the sharp s)
    const int code = rk_Ansi::codeOf(up.at(0));
    return code < 0 ? charCode : code;
}

void gp_FunctionKeyPress(QWidget* window, int& keyCode, int shift) {
    if (shift != 0) return;
    for (QPushButton* b : commandButtons(window)) {
        const int n = functionNumber(b->text());
        // F10 gives 10 + 111 = 121, its key code.
        if (n == 0 || n + 111 != keyCode || !b->isEnabled()) continue;
        // Cleared before click(), whose slots may delete buttons; returning right after it leaves
        // the list untouched.
        keyCode = 0;
        b->click();
        return;
    }
}

void gp_HotKeyPress(QWidget* window, int& charCode) {
    charCode = gfi_UpperKey(charCode);
    for (QPushButton* b : commandButtons(window)) {
        const QString caption = b->text();
        const qsizetype amp = caption.indexOf(QLatin1Char('&'));
        if (amp < 0 || amp + 1 >= caption.size() || !b->isEnabled()) continue;
        // Both sides are upper-cased, so typing s (115, made 83) presses "&Save".
        if (gfi_UpperKey(rk_Ansi::codeOf(caption.at(amp + 1))) != charCode) continue;
        charCode = 0;
        b->click();
        return;
    }
}

int gfi_KeyCodeOf(const QKeyEvent* e) {
    const int k = e->key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    // Qt's values for these keys equal the ASCII codes of capitals and digits.
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
    switch (k) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Space: return 32;
    default: return 0;
    }
}

int gfi_ShiftOf(const QKeyEvent* e) {
    const auto m = e->modifiers();
    return (m.testFlag(Qt::ShiftModifier) ? 1 : 0) + (m.testFlag(Qt::ControlModifier) ? 2 : 0) +
           (m.testFlag(Qt::AltModifier) ? 4 : 0);
}

int gfi_CharCodeOf(const QKeyEvent* e) {
    const QString t = e->text();
    if (t.size() != 1) return 0;
    const int code = rk_Ansi::codeOf(t.at(0));
    return code < 0 ? 0 : code;
}

bool gfb_FunctionKey(QWidget* window, const QKeyEvent* e) {
    int key = gfi_KeyCodeOf(e);
    // gfi_KeyCodeOf reaches F24 (135), but only F1 to F12 may press a button.
    if (key < 112 || key > 123) return false;
    gp_FunctionKeyPress(window, key, gfi_ShiftOf(e));
    return key == 0;
}

bool gfb_HotKey(QWidget* window, const QKeyEvent* e) {
    int code = gfi_CharCodeOf(e);
    // Code 0 must stop here, or the final test would report a press that never happened.
    if (code <= 32 || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    gp_HotKeyPress(window, code);
    return code == 0;
}

}  // namespace rk_Keyboard
