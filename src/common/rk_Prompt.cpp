/*
 * Sends every box and input request through one process-wide prompter. show() packs its arguments
 * into a Box for current().ask(), and askYesNo() goes through show(). install() swaps the prompter
 * held in slot(), which starts as a headless one. The headless and scripted prompters both fall
 * back on defaultAnswer(), which picks from the list answersOf() gives.
 */
#include "common/rk_Prompt.h"

#include <QDebug>

namespace rk_Prompt {

// The order is part of the contract, because defaultButton indexes this list: for YesNo, 0 is Yes
// and 1 is No.
std::vector<Answer> answersOf(Buttons b) {
    switch (b) {
    case Buttons::OK: return {Answer::OK};
    case Buttons::OKCancel: return {Answer::OK, Answer::Cancel};
    case Buttons::AbortRetryIgnore: return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::YesNo: return {Answer::Yes, Answer::No};
    case Buttons::RetryCancel: return {Answer::Retry, Answer::Cancel};
    }
    // Reached only by a value outside the enumerators; it keeps the list non-empty, which
    // all.front() in defaultAnswer relies on.
    return {Answer::OK};
}

Answer defaultAnswer(const Box& box) {
    const auto all = answersOf(box.buttons);
    // The sign is tested before the cast, since a negative index would become a huge size_t. For
    // RetryCancel, 1 gives Cancel, while 2 or -1 falls back to Retry.
    if (box.defaultButton >= 0 && box.defaultButton < static_cast<int>(all.size()))
        return all[static_cast<size_t>(box.defaultButton)];
    return all.front();
}

static QString answerName(Answer a) {
    switch (a) {
    case Answer::OK: return QStringLiteral("OK");
    case Answer::Cancel: return QStringLiteral("Cancel");
    case Answer::Abort: return QStringLiteral("Abort");
    case Answer::Retry: return QStringLiteral("Retry");
    case Answer::Ignore: return QStringLiteral("Ignore");
    case Answer::Yes: return QStringLiteral("Yes");
    case Answer::No: return QStringLiteral("No");
    }
    return {};
}

HeadlessPrompter::HeadlessPrompter(Sink sink) : sink_(std::move(sink)) {}

Answer HeadlessPrompter::ask(const Box& box) {
    const Answer a = defaultAnswer(box);
    QString line = box.title.isEmpty() ? box.text : box.title + QStringLiteral(": ") + box.text;
    // The pair goes first, so "a\r\nb" becomes "a b" with no carriage return left behind.
    line.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // An unattended run's log must not read as if a person had pressed a button.
    line += answersOf(box.buttons).size() == 1 ? QStringLiteral(" [shown to no one]")
                                                : QStringLiteral(" [shown to no one; its default ") + answerName(a) +
                                                      QStringLiteral(" taken]");
    // An empty std::function throws when called, hence the test.
    if (sink_) sink_(line);
    else qWarning().noquote() << line;
    return a;
}

QString HeadlessPrompter::input(const QString& prompt, const QString& title, const QString& defaultText) {
    const QString line = title + QStringLiteral(": ") + prompt + QStringLiteral(" [shown to no one; \"") + defaultText +
                         QStringLiteral("\" taken]");
    if (sink_) sink_(line);
    else qWarning().noquote() << line;
    return defaultText;
}

Answer ScriptedPrompter::ask(const Box& box) {
    shown.push_back(box);
    if (answers.empty()) return defaultAnswer(box);
    // A queued answer is returned as it is, without checking that the box offers it.
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

QString ScriptedPrompter::input(const QString& prompt, const QString&, const QString& defaultText) {
    prompts << prompt;
    if (inputs.empty()) return defaultText;
    QString s = inputs.front();
    inputs.pop_front();
    return s;
}

QStringList ScriptedPrompter::texts() const {
    QStringList out;
    for (const auto& b : shown) out << b.text;
    return out;
}

static std::unique_ptr<Prompter>& slot() {
    static std::unique_ptr<Prompter> p = std::make_unique<HeadlessPrompter>();
    return p;
}

std::unique_ptr<Prompter> install(std::unique_ptr<Prompter> p) {
    auto old = std::move(slot());
    // A null p puts a headless prompter back, so the slot is never left null for current() to
    // dereference. References taken from current() earlier die with the prompter returned here.
    slot() = p ? std::move(p) : std::make_unique<HeadlessPrompter>();
    return old;
}

Prompter& current() { return *slot(); }

Answer show(const QString& text, const QString& title, Icon icon, Buttons buttons, int defaultButton) {
    return current().ask(Box{text, title, icon, buttons, defaultButton});
}

bool askYesNo(const QString& text, const QString& title, bool defaultYes) {
    return show(text, title, Icon::Question, Buttons::YesNo, defaultYes ? 0 : 1) == Answer::Yes;
}

QString input(const QString& prompt, const QString& title, const QString& defaultText) {
    return current().input(prompt, title, defaultText);
}

}  // namespace rk_Prompt
