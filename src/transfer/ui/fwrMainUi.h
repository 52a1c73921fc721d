#pragma once
// The windows of zolFwr, handed to its start-up: the splash, the login dialog, the Set
// Data Path dialog, the message boxes, the main window and the closing of every window.
#include <QWidget>
#include <functional>

namespace fwrMainUi {

// Makes the main window: the transfer list installs its own; until then a plain window
// stands in. The window ends the program (fwrMain::ShutDown) when the user closes it.
using MainWindowFactory = std::function<QWidget*()>;
void gp_SetMainWindowFactory(MainWindowFactory factory);

// Installs fwrMain's hooks, the Widgets prompter, the dialogs and the printer list of
// this machine.
void gp_Install();
// The main window once start-up has shown it; nullptr before.
QWidget* mainWindow();

}  // namespace fwrMainUi
