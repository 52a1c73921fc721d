#pragma once
// Small button behaviours shared by every window.
#include <QString>

class QAbstractButton;
class QWidget;

namespace rk_Buttons {

// Enables the control while the text, without outer blanks, is not empty; disables it
// otherwise. The enabled flag is written only when it changes.
void gp_EnableWhenText(const QString& text, QWidget* button);
// Presses the button (its click runs) when it is shown and enabled; otherwise nothing.
void gp_PressButton(QAbstractButton* button);

}  // namespace rk_Buttons
