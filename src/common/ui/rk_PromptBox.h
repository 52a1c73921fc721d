#pragma once
// The message boxes and input boxes of the Widgets programs: rk_Prompt's boxes shown as
// QMessageBox and QInputDialog, modal over the active window. The programs install it at
// start-up; unattended runs keep the headless prompter.
#include "common/rk_Prompt.h"

#include <memory>

namespace rk_PromptBox {

class MessageBoxPrompter : public rk_Prompt::Prompter {
public:
    // Shows the box with its text, title (the application's name when empty), icon and
    // buttons, the default button focused; waits for the answer. Esc (or closing the
    // window) answers Cancel where the box has one, OK on an OK-only box, and does nothing
    // on the others.
    rk_Prompt::Answer ask(const rk_Prompt::Box& box) override;
    // An input box with OK and Cancel: the typed text, or an empty text when cancelled.
    QString input(const QString& prompt, const QString& title, const QString& defaultText) override;
};

// Installs the QMessageBox prompter as rk_Prompt's current one; returns the previous one.
std::unique_ptr<rk_Prompt::Prompter> install();

}  // namespace rk_PromptBox
