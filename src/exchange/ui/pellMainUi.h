#pragma once
// The windows of an interactive zolPell run, handed to start-up: the main window, the
// wait window, the login dialog, the message boxes, the Set Data Path dialog and the closing of every
// window. The unattended modes install none of them.
class frmMain;
class frmPellSplash;

namespace pellMainUi {

// Installs the hooks of pellMain and the Widgets prompter.
void gp_Install();
// The main window, once start-up has shown it; nullptr before.
frmMain* mainWindow();
// The splash of an interactive start-up (start-up's showSplash and unloadSplash); the
// window while it is shown, nullptr otherwise.
void gp_ShowSplash();
void gp_UnloadSplash();
frmPellSplash* splash();

}  // namespace pellMainUi
