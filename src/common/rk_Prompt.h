#pragma once
// One door for every message box and input box of the system. The Widgets programs
// install a QMessageBox prompter; unattended runs install the headless one, which
// writes the text to the log and answers the box's default, so no run without a
// user ever waits; tests install the scripted one. No logic library opens a window.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace rk_Prompt {

enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Buttons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
// Values as the original language numbers its answers.
enum class Answer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct Box {
    QString text;
    QString title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::OK;
    int defaultButton = 0;  // 0-based index into the buttons of `buttons`
};

// The answers a box offers, in button order.
std::vector<Answer> answersOf(Buttons b);
// The answer of the box's default button (the first button when the index is out of range).
Answer defaultAnswer(const Box& box);

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer ask(const Box& box) = 0;
    // An input box: returns the typed text, or an empty text when cancelled.
    virtual QString input(const QString& prompt, const QString& title, const QString& defaultText) = 0;
};

// Writes each box to the sink and answers the default, saying that nobody answered:
// "title: text [shown to no one]" for a box with OK only, "title: text [shown to no one;
// its default No taken]" for a box with a choice, and for an input box "title: prompt
// [shown to no one; "default" taken]".
class HeadlessPrompter : public Prompter {
public:
    using Sink = std::function<void(const QString&)>;
    explicit HeadlessPrompter(Sink sink = {});
    Answer ask(const Box& box) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultText) override;
private:
    Sink sink_;
};

// Records every box and answers from a queue; an empty queue answers the default.
class ScriptedPrompter : public Prompter {
public:
    Answer ask(const Box& box) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultText) override;
    void queueAnswer(Answer a) { answers.push_back(a); }
    void queueInput(const QString& s) { inputs.push_back(s); }
    // The texts of the boxes shown so far.
    QStringList texts() const;
    std::vector<Box> shown;
    std::deque<Answer> answers;
    std::deque<QString> inputs;
    QStringList prompts;
};

// Installs the prompter used from now on; returns the previous one. The initial
// prompter is a HeadlessPrompter that writes to qWarning().
std::unique_ptr<Prompter> install(std::unique_ptr<Prompter> p);
Prompter& current();

// Shortcut: shows a box through the current prompter.
Answer show(const QString& text, const QString& title = {}, Icon icon = Icon::None,
            Buttons buttons = Buttons::OK, int defaultButton = 0);
// Shortcut for the Yes/No question; True when answered Yes.
bool askYesNo(const QString& text, const QString& title = {}, bool defaultYes = true);
QString input(const QString& prompt, const QString& title = {}, const QString& defaultText = {});

}  // namespace rk_Prompt
