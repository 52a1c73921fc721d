#pragma once
// The suite's keyboard conventions: a command button whose caption begins with a
// function-key name ("F10 Accept", "F1  Help") is pressed by that key when no Shift, Ctrl
// or Alt is held; a button whose caption marks a letter with "&" is pressed by typing the
// letter alone. Key values are the language's: character codes in the ANSI code page,
// key codes F1 = 112 .. F12 = 123, shift state 0 when no Shift (1), Ctrl (2), Alt (4) held.
#include <QtGlobal>

class QKeyEvent;
class QWidget;

namespace rk_Keyboard {

// Amount and count boxes: the character code to keep, or 0 to swallow the key.
// Backspace, "-" and digits pass; "." passes only while hasDecimalPoint is False.
int gfi_NumericKey(int charCode, bool& hasDecimalPoint);
// The code of the upper-case form of the character, in the ANSI code page.
int gfi_UpperKey(int charCode);

// Presses the first enabled command button of the window (in control order) whose
// caption names the function key, and sets keyCode to 0. Nothing when shift is not 0.
void gp_FunctionKeyPress(QWidget* window, int& keyCode, int shift);
// Upper-cases charCode in place; presses the first enabled command button whose access
// letter ("&" and a letter) is that character, and sets charCode to 0.
void gp_HotKeyPress(QWidget* window, int& charCode);

// The language's key code of a key event (F1 = 112, Esc = 27, letters and digits as their
// upper-case character), 0 for keys without one.
int gfi_KeyCodeOf(const QKeyEvent* e);
// The shift state of a key event: Shift 1, Ctrl 2, Alt 4, added.
int gfi_ShiftOf(const QKeyEvent* e);
// The ANSI character code a key event types, 0 when it types none.
int gfi_CharCodeOf(const QKeyEvent* e);

// A window's key-down handler in one call: passes the event to gp_FunctionKeyPress and
// tells whether a button was pressed (the key is then used up).
bool gfb_FunctionKey(QWidget* window, const QKeyEvent* e);
// The same for a typed letter (no Ctrl or Alt held): gp_HotKeyPress, True when a button
// was pressed.
bool gfb_HotKey(QWidget* window, const QKeyEvent* e);

}  // namespace rk_Keyboard
