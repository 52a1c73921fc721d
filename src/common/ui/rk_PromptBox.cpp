#include "common/ui/rk_PromptBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace rk_PromptBox {
namespace {

using rk_Prompt::Answer;
using rk_Prompt::Icon;

QMessageBox::StandardButton standardOf(Answer a) {
    switch (a) {
    case Answer::OK: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Abort: return QMessageBox::Abort;
    case Answer::Retry: return QMessageBox::Retry;
    case Answer::Ignore: return QMessageBox::Ignore;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon iconOf(Icon i) {
    switch (i) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// A box without a title shows the program's name, as the original's boxes did.
QString titleOr(const QString& title) {
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

// A box without Cancel (and not OK alone) is answered only by its buttons: Esc and closing
// the window do nothing, as with the original's boxes. Left alone, QMessageBox would take
// Esc as No on a Yes/No box and as Abort on an Abort/Retry/Ignore box.
class ButtonsOnly : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) return true;
        if (e->type() == QEvent::Close) {
            e->ignore();
            return true;
        }
        return QObject::eventFilter(watched, e);
    }
};

// The system's texts break lines with CR LF or a lone CR, as the original's boxes did;
// Qt shows a lone CR as a blank.
QString lineBreaks(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

Answer MessageBoxPrompter::ask(const rk_Prompt::Box& box) {
    QMessageBox mb(QApplication::activeWindow());
    mb.setWindowTitle(titleOr(box.title));
    mb.setText(lineBreaks(box.text));
    mb.setIcon(iconOf(box.icon));
    mb.setWindowModality(Qt::ApplicationModal);

    const auto answers = rk_Prompt::answersOf(box.buttons);
    std::vector<std::pair<QAbstractButton*, Answer>> buttons;
    for (Answer a : answers) buttons.emplace_back(mb.addButton(standardOf(a)), a);
    const Answer def = rk_Prompt::defaultAnswer(box);
    bool escapes = false;
    for (const auto& [button, a] : buttons) {
        if (a == def) mb.setDefaultButton(qobject_cast<QPushButton*>(button));
        if (a == Answer::Cancel || (answers.size() == 1 && a == Answer::OK)) {
            mb.setEscapeButton(button);
            escapes = true;
        }
    }
    ButtonsOnly buttonsOnly;
    if (!escapes) mb.installEventFilter(&buttonsOnly);

    mb.exec();
    QAbstractButton* clicked = mb.clickedButton();
    for (const auto& [button, a] : buttons)
        if (button == clicked) return a;
    return def;
}

QString MessageBoxPrompter::input(const QString& prompt, const QString& title, const QString& defaultText) {
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(titleOr(title));
    dlg.setLabelText(lineBreaks(prompt));
    dlg.setTextValue(defaultText);
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setWindowModality(Qt::ApplicationModal);
    if (dlg.exec() != QDialog::Accepted) return {};
    return dlg.textValue();
}

std::unique_ptr<rk_Prompt::Prompter> install() {
    return rk_Prompt::install(std::make_unique<MessageBoxPrompter>());
}

}  // namespace rk_PromptBox
