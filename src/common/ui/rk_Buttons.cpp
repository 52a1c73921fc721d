#include "common/ui/rk_Buttons.h"

#include <QAbstractButton>

namespace rk_Buttons {

void gp_EnableWhenText(const QString& text, QWidget* button) {
    if (!button) return;
    const bool want = !text.trimmed().isEmpty();
    if (button->isEnabled() != want) button->setEnabled(want);
}

void gp_PressButton(QAbstractButton* button) {
    // Its own visible flag counts, not whether its window is on the screen yet.
    if (button && !button->isHidden() && button->isEnabled()) button->click();
}

}  // namespace rk_Buttons
