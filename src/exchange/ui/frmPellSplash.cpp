/*
 * Hands the common splash base its two texts and sets the window's name and title.
 */
#include "exchange/ui/frmPellSplash.h"

frmPellSplash::frmPellSplash(QWidget* parent)
    : rk_Splash(QStringLiteral("Pell"), QStringLiteral("Host communications for the hub and its stores"), parent) {
    setObjectName(QStringLiteral("frmPellSplash"));
    setWindowTitle(QStringLiteral("Pell"));
}
