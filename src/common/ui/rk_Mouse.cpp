#include "common/ui/rk_Mouse.h"

#include <QCursor>
#include <QGuiApplication>

namespace rk_Mouse {

namespace {

// One override at most: the routines switch its shape instead of stacking overrides.
void overrideWith(Qt::CursorShape shape) {
    if (QGuiApplication::overrideCursor()) QGuiApplication::changeOverrideCursor(QCursor(shape));
    else QGuiApplication::setOverrideCursor(QCursor(shape));
}

}  // namespace

void gp_MouseBusy() { overrideWith(Qt::WaitCursor); }
void gp_MouseNormal() { overrideWith(Qt::ArrowCursor); }

}  // namespace rk_Mouse
