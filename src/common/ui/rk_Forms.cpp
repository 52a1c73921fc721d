/*
 * Closes the visible top-level windows in up to five passes, stopping after the first pass in
 * which none refuses.
 */
#include "common/ui/rk_Forms.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace rk_Forms {

void gp_UnloadAllForms() {
    constexpr int kMaxPasses = 5;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        bool refused = false;
        // Guarded pointers, because closing one window or processing events can delete others
        // still in the list.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) windows << w;
        for (const QPointer<QWidget>& w : windows) {
            if (!w) continue;  // closed along with an earlier one
            if (!w->close()) refused = true;
            QCoreApplication::processEvents();
        }
        if (!refused) return;
    }
}

}  // namespace rk_Forms
