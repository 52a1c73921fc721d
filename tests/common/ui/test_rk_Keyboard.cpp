// Keyboard, button, mouse, question, list and window routines shared by every window.
#include "common/rk_Messages.h"
#include "common/rk_Prompt.h"
#include "common/ui/rk_Buttons.h"
#include "common/ui/rk_Combos.h"
#include "common/ui/rk_Forms.h"
#include "common/ui/rk_Keyboard.h"
#include "common/ui/rk_Mouse.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with buttons of the given captions; counts the presses of each.
struct ButtonWindow {
    // The buttons are children of this window and are freed with it, so the list below holds plain
    // pointers that must not be deleted.
    QWidget window;
    QList<QPushButton*> buttons;
    QList<int> presses;
    explicit ButtonWindow(const QStringList& captions) {
        auto* layout = new QVBoxLayout(&window);
        for (const QString& c : captions) {
            auto* b = new QPushButton(c, &window);
            layout->addWidget(b);
            // The index is taken before the button is appended, so the first button gets 0 and
            // each index matches its place in both lists.
            const int i = static_cast<int>(buttons.size());
            buttons << b;
            presses << 0;
            // The slot looks the counter up by index at each click. A reference to the element
            // would not survive the list growing as later captions are added.
            QObject::connect(b, &QPushButton::clicked, [this, i] { ++presses[i]; });
        }
    }
};

}  // namespace

// A digit, backspace or minus comes back unchanged and anything refused becomes 0. A point passes
// only while the field has none: '.' gives '.' with the flag false and 0 with it true. The flag
// itself must come back unaltered, even after a point is accepted.
TEST(rk_Keyboard, NumericKeyFilter) {
    const struct { int code; bool hasPoint; int result; } cases[] = {
        {8, false, 8}, {'-', true, '-'}, {'0', false, '0'}, {'9', true, '9'},
        {'.', false, '.'}, {'.', true, 0}, {'a', false, 0}, {' ', false, 0}, {',', false, 0},
    };
    for (const auto& c : cases) {
        bool hasPoint = c.hasPoint;
        EXPECT_EQ(rk_Keyboard::gfi_NumericKey(c.code, hasPoint), c.result) << c.code;
        EXPECT_EQ(hasPoint, c.hasPoint);
    }
}

TEST(rk_Keyboard, UpperKeyInTheAnsiCodePage) {
    EXPECT_EQ(rk_Keyboard::gfi_UpperKey('q'), 'Q');
    EXPECT_EQ(rk_Keyboard::gfi_UpperKey('Q'), 'Q');
    EXPECT_EQ(rk_Keyboard::gfi_UpperKey('5'), '5');
    EXPECT_EQ(rk_Keyboard::gfi_UpperKey(0xE9), 0xC9);  // é -> É
    // Taking 0x20 off works for é (0xE9 to 0xC9) but would turn ÿ into 0xDF, which is ß, so this
    // letter needs its own mapping.
    EXPECT_EQ(rk_Keyboard::gfi_UpperKey(0xFF), 0x9F);  // ÿ -> Ÿ
    EXPECT_EQ(rk_Keyboard::gfi_UpperKey(0xDF), 0xDF);  // ß has no one-letter capital
}

// The caption number is the key code less 111, so 120 looks for "F9" and 121 for "F10". The first
// match wins: "F9 Other" is never pressed here because "F9  Print" stands before it. A nonzero
// shift state blocks the press.
TEST(rk_Keyboard, FunctionKeyPressesTheMatchingEnabledButton) {
    ButtonWindow w({"F9  Print", "F9 Other", "F10 Save", "F1  Help", "F0 Zero", "F7\rNext", "F8", "f2 low"});
    const struct { int key; int shift; int pressed; } cases[] = {
        {120, 0, 0}, {121, 0, 2}, {112, 0, 3}, {118, 0, 5}, {120, 1, -1}, {120, 2, -1},
        {119, 0, -1},  // "F8" has neither a blank nor a carriage return
        {113, 0, -1},  // lower-case f does not count
        {111, 0, -1},  // "F0": a second character 0 never matches
    };
    for (const auto& c : cases) {
        // The counters are cleared so that each case is judged alone; a pressed index of -1 then
        // means that no counter may move.
        for (int& p : w.presses) p = 0;
        int key = c.key;
        rk_Keyboard::gp_FunctionKeyPress(&w.window, key, c.shift);
        for (int i = 0; i < w.presses.size(); ++i) EXPECT_EQ(w.presses[i], i == c.pressed ? 1 : 0) << c.key << " " << i;
        // A key that pressed a button is set to 0, which marks it as used up; an unmatched key
        // keeps its code for the caller.
        EXPECT_EQ(key, c.pressed >= 0 ? 0 : c.key);
    }
}

// A disabled first match does not end the search: the second F9 button takes the key. Hiding that
// button does not stop the press, unlike rk_Buttons::gp_PressButton, which leaves a hidden button
// alone.
TEST(rk_Keyboard, FunctionKeySkipsDisabledButPressesHiddenButtons) {
    ButtonWindow w({"F9  Print", "F9  Again"});
    w.buttons[0]->setEnabled(false);
    int key = 120;
    rk_Keyboard::gp_FunctionKeyPress(&w.window, key, 0);
    EXPECT_EQ(w.presses, (QList<int>{0, 1}));
    w.buttons[1]->hide();
    key = 120;
    rk_Keyboard::gp_FunctionKeyPress(&w.window, key, 0);
    EXPECT_EQ(w.presses, (QList<int>{0, 2}));
    // Other kinds of button do not count.
    QToolButton tool(&w.window);
    tool.setText("F5 Tool");
    int toolPresses = 0;
    QObject::connect(&tool, &QToolButton::clicked, [&] { ++toolPresses; });
    // 116 is F5 (111 + 5), which would match the tool button's caption if its kind were searched.
    key = 116;
    rk_Keyboard::gp_FunctionKeyPress(&w.window, key, 0);
    EXPECT_EQ(toolPresses, 0);
    EXPECT_EQ(key, 116);
}

// The access letter is the one after the ampersand, compared without regard to case, so 'p' finds
// "&Print" and 'x' would find "E&xit". A used key becomes 0. One without an enabled match comes
// back in upper case, ready to be typed. "Last&" covers an ampersand with no letter after it.
TEST(rk_Keyboard, HotKeyPressesTheAccessLetterAndUpperCasesTheRest) {
    ButtonWindow w({"&Print", "E&xit", "Last&"});
    int c = 'p';
    rk_Keyboard::gp_HotKeyPress(&w.window, c);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(w.presses, (QList<int>{1, 0, 0}));
    c = 'q';
    rk_Keyboard::gp_HotKeyPress(&w.window, c);
    EXPECT_EQ(c, 'Q');
    w.buttons[1]->setEnabled(false);
    c = 'x';
    rk_Keyboard::gp_HotKeyPress(&w.window, c);
    EXPECT_EQ(c, 'X');
    EXPECT_EQ(w.presses, (QList<int>{1, 0, 0}));
}

TEST(rk_Keyboard, KeyEventsAsTheLanguageNumbersThem) {
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QKeyEvent shiftF1(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier | Qt::AltModifier);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The event carries its text as well as its key, since Qt::Key_A is the same for both cases;
    // only the text can give the lower-case 'a' expected below.
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(rk_Keyboard::gfi_KeyCodeOf(&f10), 121);
    EXPECT_EQ(rk_Keyboard::gfi_KeyCodeOf(&shiftF1), 112);
    // Shift and Alt are reported together in one number, while the key code of the same event
    // stays the plain 112 of F1.
    EXPECT_EQ(rk_Keyboard::gfi_ShiftOf(&shiftF1), 5);
    EXPECT_EQ(rk_Keyboard::gfi_KeyCodeOf(&esc), 27);
    EXPECT_EQ(rk_Keyboard::gfi_CharCodeOf(&a), 'a');

    ButtonWindow w({"F10 Accept"});
    EXPECT_TRUE(rk_Keyboard::gfb_FunctionKey(&w.window, &f10));
    EXPECT_FALSE(rk_Keyboard::gfb_FunctionKey(&w.window, &shiftF1));
    EXPECT_EQ(w.presses[0], 1);
}

TEST(rk_Buttons, EnableWhenTextAndPress) {
    ButtonWindow w({"OK"});
    QPushButton* b = w.buttons[0];
    // Blanks alone count as no text, so the button goes disabled; " x " enables it again.
    rk_Buttons::gp_EnableWhenText("   ", b);
    EXPECT_FALSE(b->isEnabled());
    rk_Buttons::gp_PressButton(b);
    EXPECT_EQ(w.presses[0], 0);
    rk_Buttons::gp_EnableWhenText(" x ", b);
    EXPECT_TRUE(b->isEnabled());
    rk_Buttons::gp_PressButton(b);
    EXPECT_EQ(w.presses[0], 1);
    b->hide();
    // The window is never shown, yet the press above counted. What stops this one is the explicit
    // hide() of the button itself.
    rk_Buttons::gp_PressButton(b);
    EXPECT_EQ(w.presses[0], 1);
}

TEST(rk_Mouse, BusyThenArrowKeepsOneOverride) {
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    // The override cursors form one stack for the whole application, which is why leftovers of
    // earlier tests are removed first.
    rk_Mouse::gp_MouseBusy();
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    rk_Mouse::gp_MouseBusy();
    rk_Mouse::gp_MouseNormal();
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    // One restore must empty the stack after three calls, which shows that they replace the
    // current override instead of pushing another.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST(rk_Messages, AskYesNoAddsTheSecondTextAfterTwoBreaks) {
    // The raw pointer is kept for queueing and reading, while ownership goes to install. It is
    // valid only until the old prompter is put back at the end.
    auto* s = new rk_Prompt::ScriptedPrompter;
    auto old = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(s));
    const QString appName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("zolPell");
    s->queueAnswer(rk_Prompt::Answer::No);
    // An empty second text still leaves the two carriage returns at the end of the message.
    EXPECT_FALSE(rk_Messages::gfb_AskYesNo("Delete?", ""));
    s->queueAnswer(rk_Prompt::Answer::Yes);
    qint16 style = 256;  // second button is the default
    EXPECT_TRUE(rk_Messages::gfb_AskYesNo("Send?", "All stores", style));
    ASSERT_EQ(s->shown.size(), 2u);
    EXPECT_EQ(s->shown[0].text, "Delete?\r\r");
    EXPECT_EQ(s->shown[0].title, "zolPell");
    EXPECT_EQ(s->shown[0].icon, rk_Prompt::Icon::Question);
    EXPECT_EQ(s->shown[0].buttons, rk_Prompt::Buttons::YesNo);
    EXPECT_EQ(s->shown[1].text, "Send?\r\rAll stores");
    EXPECT_EQ(rk_Prompt::defaultAnswer(s->shown[1]), rk_Prompt::Answer::No);
    rk_Prompt::install(std::move(old));
    QCoreApplication::setApplicationName(appName);
}

TEST(rk_Combos, SelectItemDataTakesTheLowestMatch) {
    QComboBox combo;
    const int data[] = {5, 7, 7, 9};
    for (int d : data) combo.addItem(QString::number(d), d);
    combo.setCurrentIndex(3);
    // No entry holds 8, so the selection stays on index 3 instead of being cleared.
    rk_Combos::gp_SelectItemData(&combo, 8);
    EXPECT_EQ(combo.currentIndex(), 3);
    rk_Combos::gp_SelectItemData(&combo, 7);
    EXPECT_EQ(combo.currentIndex(), 1);

    QListWidget list;
    for (int d : data) {
        auto* item = new QListWidgetItem(QString::number(d), &list);
        // Qt::UserRole is also where QComboBox::addItem stores its data, so both kinds of list are
        // searched by the same value.
        item->setData(Qt::UserRole, d);
    }
    list.setCurrentRow(0);
    rk_Combos::gp_SelectItemData(&list, 9);
    EXPECT_EQ(list.currentRow(), 3);
    QComboBox empty;
    rk_Combos::gp_SelectItemData(&empty, 1);
    EXPECT_EQ(empty.currentIndex(), -1);
}

TEST(rk_Combos, ListOverTheCurrentCell) {
    QWidget window;
    window.resize(400, 300);
    auto* grid = new QTableWidget(5, 3, &window);
    grid->setGeometry(10, 20, 380, 260);
    auto* combo = new QComboBox(&window);
    // Hidden before the window is shown, so that only the routine under test can make it visible.
    combo->hide();
    window.show();
    grid->setCurrentCell(2, 1);
    rk_Combos::gp_ComboOverCell(combo, grid);
    const QRect cell = grid->visualRect(grid->currentIndex());
    EXPECT_EQ(combo->width(), cell.width());
    // The cell rectangle is relative to the grid's viewport but the combo is a child of the
    // window, so the corner has to be mapped between the two.
    EXPECT_EQ(combo->pos(), grid->viewport()->mapTo(&window, cell.topLeft()));
    EXPECT_TRUE(combo->isVisible());
}

namespace {
// Refuses to close as many times as refusals says. With 1, the first close is ignored and the
// second accepted; the counter then falls below zero and later closes are accepted too.
class StubbornWindow : public QWidget {
public:
    int refusals = 0;
protected:
    void closeEvent(QCloseEvent* e) override {
        if (refusals-- > 0) e->ignore();
        else e->accept();
    }
};
}  // namespace

// One window closes at once, one needs a second attempt, and one refuses more often than the
// routine tries, so the routine must both repeat and give up.
TEST(rk_Forms, UnloadAllClosesEveryWindowAndEnds) {
    QWidget a;
    StubbornWindow b;
    StubbornWindow endless;
    b.refusals = 1;
    endless.refusals = 1000;
    a.show();
    b.show();
    endless.show();
    rk_Forms::gp_UnloadAllForms();
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(b.isVisible());
    EXPECT_TRUE(endless.isVisible());  // it keeps refusing; the routine still ends
    endless.refusals = 0;
    endless.close();
}
