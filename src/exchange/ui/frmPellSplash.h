#pragma once
// The splash of zolPell: shown modeless while an interactive start-up runs (batch mode),
// unloaded when the main window comes or the program ends.
#include "common/ui/rk_Splash.h"

class frmPellSplash : public rk_Splash {
    Q_OBJECT
public:
    explicit frmPellSplash(QWidget* parent = nullptr);
};
