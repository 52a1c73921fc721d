/*
 * Runs real Qt message and input dialogs and checks what they show and what answer comes back.
 * Because ask and input block until their dialog closes, each test first creates a Driver, whose
 * timer fires inside the dialog's own event loop and acts on it there. The action copies what it
 * sees into local variables, then presses a button or key so that the blocked call returns. Those
 * variables are checked only after that. The program name and the installed prompter are shared by
 * the whole process, so tests that change them put the old value back.
 */
#include "common/ui/rk_PromptBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace rk_Prompt;

namespace {

// While it lives, runs `act` once on the modal dialog of type T as soon as it shows. A
// watchdog ends a dialog still open after five seconds, so a failing test cannot hang the
// run; both timers die with the driver, so nothing reaches into a later test.
template <typename T>
class Driver {
public:
    explicit Driver(std::function<void(T*)> act) : act_(std::move(act)) {
        poll_.setInterval(5);
        // The slots capture this, so a Driver has to stay where it was built for as long as its
        // timers run.
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            // The type check skips other modal windows, and the visibility check skips a dialog
            // that is still being set up.
            if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
                // Stopped before acting: the action may process events itself, and a running timer
                // would then start it a second time on the same dialog.
                poll_.stop();
                act_(w);
            }
        });
        poll_.start();
        watchdog_.setSingleShot(true);
        QObject::connect(&watchdog_, &QTimer::timeout, [] {
            ADD_FAILURE() << "the dialog was still open after half a minute";
            // Ending the dialog lets the blocked call return, so the test can go on to report its
            // failure.
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(0);
        });
        watchdog_.start(30000);
    }

private:
    std::function<void(T*)> act_;
    QTimer poll_, watchdog_;
};

struct Seen {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Copies the values out because the box exists only during the call that shows it.
Seen look(QMessageBox* mb) {
    Seen s;
    s.text = mb->text();
    s.title = mb->windowTitle();
    s.icon = mb->icon();
    // In the order the box was given them (the layout may place them otherwise).
    for (QAbstractButton* b : mb->buttons()) s.buttons << mb->standardButton(b);
    // Sorted by button value, which puts Yes before No whatever the platform's layout does.
    std::sort(s.buttons.begin(), s.buttons.end());
    // A box without a default button returns null here, and the field then stays NoButton.
    if (mb->defaultButton()) s.defaultButton = mb->standardButton(mb->defaultButton());
    return s;
}

}  // namespace

TEST(rk_PromptBox, ShowsTheBoxAsGivenAndAnswersTheButtonPressed) {
    rk_PromptBox::MessageBoxPrompter p;
    Seen seen;
    Driver<QMessageBox> drive([&](QMessageBox* mb) {
        seen = look(mb);
        QTest::mouseClick(mb->button(QMessageBox::Yes), Qt::LeftButton);
    });
    // The last number is the default button counted from 0, so 1 of Yes and No is No. Clicking Yes
    // shows that the answer follows the click and not the default.
    const Answer a = p.ask(Box{"Delete the task list?", "Validation", Icon::Question, Buttons::YesNo, 1});
    EXPECT_EQ(a, Answer::Yes);
    EXPECT_EQ(seen.text, QStringLiteral("Delete the task list?"));
    EXPECT_EQ(seen.title, QStringLiteral("Validation"));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No}));
    EXPECT_EQ(seen.defaultButton, QMessageBox::No);
}

TEST(rk_PromptBox, EnterAnswersTheDefaultButton) {
    rk_PromptBox::MessageBoxPrompter p;
    // Each case names the default by position: 2 of Abort, Retry, Ignore is Ignore, and 0 of Yes,
    // No, Cancel is Yes. The last two columns pair the prompter's icon with the one Qt must show.
    struct Case { Buttons buttons; int def; Answer expect; Icon icon; QMessageBox::Icon shown; } cases[] = {
        {Buttons::YesNo, 1, Answer::No, Icon::Exclamation, QMessageBox::Warning},
        {Buttons::AbortRetryIgnore, 2, Answer::Ignore, Icon::Critical, QMessageBox::Critical},
        {Buttons::YesNoCancel, 0, Answer::Yes, Icon::Information, QMessageBox::Information},
        {Buttons::RetryCancel, 9, Answer::Retry, Icon::None, QMessageBox::NoIcon},  // out of range: the first
    };
    for (const auto& c : cases) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Created anew for each case, because a Driver acts only once.
        Driver<QMessageBox> drive([&](QMessageBox* mb) {
            icon = mb->icon();
            QTest::keyClick(mb, Qt::Key_Return);
        });
        EXPECT_EQ(p.ask(Box{"Text", "Title", c.icon, c.buttons, c.def}), c.expect) << int(c.buttons);
        EXPECT_EQ(icon, c.shown) << int(c.buttons);
    }
}

TEST(rk_PromptBox, EscapeAnswersCancelOrTheOnlyOK) {
    rk_PromptBox::MessageBoxPrompter p;
    // Escape gives Cancel wherever there is such a button, whatever the default; here the default
    // is always the first one. A box with OK alone answers OK.
    struct Case { Buttons buttons; Answer expect; } cases[] = {
        {Buttons::OKCancel, Answer::Cancel}, {Buttons::YesNoCancel, Answer::Cancel}, {Buttons::OK, Answer::OK},
        {Buttons::RetryCancel, Answer::Cancel},
    };
    for (const auto& c : cases) {
        Driver<QMessageBox> drive([](QMessageBox* mb) { QTest::keyClick(mb, Qt::Key_Escape); });
        EXPECT_EQ(p.ask(Box{"Text", "Title", Icon::None, c.buttons, 0}), c.expect) << int(c.buttons);
    }
}

// Without a Cancel button there is no answer that Escape or closing could stand for, so the box
// must stay open until one of its buttons is pressed.
TEST(rk_PromptBox, BoxesWithoutCancelIgnoreEscapeAndClose) {
    rk_PromptBox::MessageBoxPrompter p;
    struct Case { Buttons buttons; QMessageBox::StandardButton press; Answer expect; } cases[] = {
        {Buttons::YesNo, QMessageBox::Yes, Answer::Yes},
        {Buttons::AbortRetryIgnore, QMessageBox::Retry, Answer::Retry},
    };
    for (const auto& c : cases) {
        bool openAfterEscape = false, openAfterClose = false;
        Driver<QMessageBox> drive([&](QMessageBox* mb) {
            QTest::keyClick(mb, Qt::Key_Escape);
            // Lets queued events run first, so that a close still on its way would be seen by the
            // visibility check.
            QCoreApplication::processEvents();
            openAfterEscape = mb->isVisible();
            mb->close();
            QCoreApplication::processEvents();
            openAfterClose = mb->isVisible();
            // The only thing that ends the box in this test. In the first case it presses Yes
            // while the default is No, so the answer cannot come from the default.
            QTest::mouseClick(mb->button(c.press), Qt::LeftButton);
        });
        EXPECT_EQ(p.ask(Box{"Text", "Title", Icon::Question, c.buttons, 1}), c.expect) << int(c.buttons);
        EXPECT_TRUE(openAfterEscape) << int(c.buttons);
        EXPECT_TRUE(openAfterClose) << int(c.buttons);
    }
}

TEST(rk_PromptBox, AnUntitledBoxShowsTheProgramName) {
    // Kept for the end of the test, as the name belongs to the whole application.
    const QString before = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("zolPell"));
    rk_PromptBox::MessageBoxPrompter p;
    QString title;
    Driver<QMessageBox> drive([&](QMessageBox* mb) {
        title = mb->windowTitle();
        QTest::mouseClick(mb->button(QMessageBox::Ok), Qt::LeftButton);
    });
    EXPECT_EQ(p.ask(Box{"Done", "", Icon::Information, Buttons::OK, 0}), Answer::OK);
    EXPECT_EQ(title, QStringLiteral("zolPell"));
    QCoreApplication::setApplicationName(before);
}

TEST(rk_PromptBox, InputReturnsTheTypedTextOrEmptyWhenCancelled) {
    rk_PromptBox::MessageBoxPrompter p;
    QString label, shownDefault, title;
    // Its polling has stopped after this first dialog, so it does not interfere with the drivers
    // in the blocks below although it is still alive.
    Driver<QInputDialog> drive([&](QInputDialog* d) {
        label = d->labelText();
        shownDefault = d->textValue();
        title = d->windowTitle();
        d->setTextValue(QStringLiteral("0012"));
        d->accept();
    });
    EXPECT_EQ(p.input("Store number:", "Store", "1"), QStringLiteral("0012"));
    EXPECT_EQ(label, QStringLiteral("Store number:"));
    EXPECT_EQ(shownDefault, QStringLiteral("1"));
    EXPECT_EQ(title, QStringLiteral("Store"));

    {
        Driver<QInputDialog> cancel([](QInputDialog* d) { d->reject(); });
        // QString treats null and empty as equal, so this accepts either one.
        EXPECT_EQ(p.input("Store number:", "Store", "1"), QString());
    }
    {
        Driver<QInputDialog> enter([](QInputDialog* d) { QTest::keyClick(d, Qt::Key_Return); });
        // Return without typing hands back the default text.
        EXPECT_EQ(p.input("Store number:", "Store", "7"), QStringLiteral("7"));
    }
}

TEST(rk_PromptBox, InstallRoutesEveryBoxThroughIt) {
    // From here the free functions of rk_Prompt use real boxes. The previous prompter is handed to
    // the test, which must put it back.
    auto old = rk_PromptBox::install();
    QString text;
    Driver<QMessageBox> drive([&](QMessageBox* mb) {
        text = mb->text();
        QTest::mouseClick(mb->button(QMessageBox::No), Qt::LeftButton);
    });
    // The No pressed by the driver comes back as false.
    EXPECT_FALSE(askYesNo("Send all files now?", "Pell"));
    EXPECT_EQ(text, QStringLiteral("Send all files now?"));
    rk_Prompt::install(std::move(old));
}

TEST(rk_PromptBox, LineBreaksOfTheSystemsTextsShowAsLines) {
    rk_PromptBox::MessageBoxPrompter p;
    QString shown;
    Driver<QMessageBox> drive([&](QMessageBox* mb) {
        shown = mb->text();
        QTest::keyClick(mb, Qt::Key_Return);
    });
    p.ask(Box{"Station 7 Not Valid.\r\rSelect a Station.\r\nThen OK.", "Validation"});
    // A lone carriage return becomes one line feed, so two of them leave a blank line. A carriage
    // return with its line feed must count as one break, not two.
    EXPECT_EQ(shown, QStringLiteral("Station 7 Not Valid.\n\nSelect a Station.\nThen OK."));
}
