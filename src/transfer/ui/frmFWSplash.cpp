/*
 * Gives the shared splash its two texts and object name.
 */
#include "transfer/ui/frmFWSplash.h"

frmFWSplash::frmFWSplash(QWidget* parent)
    : rk_Splash(QStringLiteral("Ferrow"), QStringLiteral("Store-to-store transfers"), parent) {
    setObjectName(QStringLiteral("frmFWSplash"));
}
