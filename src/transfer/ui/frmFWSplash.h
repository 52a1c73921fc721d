#pragma once
// The splash of zolFwr: the program's name and version while it starts.
#include "common/ui/rk_Splash.h"

class frmFWSplash : public rk_Splash {
    Q_OBJECT
public:
    explicit frmFWSplash(QWidget* parent = nullptr);
};
