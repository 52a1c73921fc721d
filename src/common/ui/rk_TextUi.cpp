/*
 * Restyles the widgets nested at any depth in a form, without setting the form's own font.
 */
#include "common/ui/rk_TextUi.h"

#include <QFont>
#include <QWidget>

#include <cmath>

namespace rk_Text {

void gp_ApplyFormLook(QWidget* form) {
    if (!form) return;
    const auto controls = form->findChildren<QWidget*>();
    for (QWidget* w : controls) {
        QFont font = w->font();
        if (font.family().compare(QLatin1String("Roboto"), Qt::CaseInsensitive) != 0) {
            // A font sized in pixels reports -1 here, so it changes family only and keeps its
            // size.
            if (font.pointSizeF() > 0) {
                const double size = std::nearbyint(font.pointSizeF() - 0.75);
                if (size >= 1) font.setPointSizeF(size);
            }
            font.setFamily(QStringLiteral("Roboto"));
            w->setFont(font);
        }
    }
}

}  // namespace rk_Text
