#pragma once
// First step of zolPell's start-up: make the extended controls ready.
namespace rk_InitControl {

// Qt's widgets are ready once the application object exists: nothing needs registering,
// and, as before, nothing is ever reported.
void gp_InitCommonControls();

}  // namespace rk_InitControl
