#pragma once
// The house look of the suite's windows.
class QWidget;

namespace rk_Text {

// Gives every child control of `form`, in the form's order, the house font: a control
// whose font is not already "Roboto" (ignoring case) gets "Roboto" at its point size less
// 0.75, rounded half to even (8.25 -> 8, 12 -> 11); so a second call changes nothing.
// Command buttons keep the platform's own button look. Reports nothing.
void gp_ApplyFormLook(QWidget* form);

}  // namespace rk_Text
