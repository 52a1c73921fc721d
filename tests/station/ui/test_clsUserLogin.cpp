// The login object without tables: the strong-password rule, the audit file's lines, the
// checks of a new password, and the "Reset Password" dialog driven by keys and clicks.
#include "stationWindowTest.h"
#include "stationTest.h"

#include "common/rk_Ansi.h"
#include "station/clsUserLogin.h"
#include "station/ui/frmPasswordEnter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

using stationWindowTest::screenshot;

// Checks the login object with no tables attached: the password rule, the tab-separated audit
// file, the acceptance of a new password and the dialog that asks for one. The login object and
// the data path are globals, so the fixture resets the login object around its tests and points
// the data path at the temporary folder, where the audit file can be read back. Message boxes land
// in prompt->shown, so a refusal is tested by the box it recorded. The rule itself is a static
// call and runs without the fixture.
class UserLoginTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        // The reset precedes the setters, because the object is shared by the whole process and
        // may still hold what an earlier test gave it.
        gp_ResetUserLogin();
        goUserLogin().setTables(nullptr);
        goUserLogin().setProgram(clsUserLogin::Program::Pell);
        goDataPath().setDataPath(tmp.path());
        goDataPath().setStation(QStringLiteral("3"));
    }
    // Undoes the set-up in reverse order: the login object goes while the base fixture is still
    // up.
    void TearDown() override {
        gp_ResetUserLogin();
        StationTest::TearDown();
    }
};

TEST(UserLoginRule, StrongPasswords) {
    // In the \xe9 row the digit stands in a literal of its own. A hex escape takes in the hex
    // digits that follow it, so "\xe91" would be read as one escape and not as a letter and a 1.
    struct Case {
        const char* pwd;
        bool met;
    } cases[] = {
        {"abcdefg", false},      // letters only
        {"1234567", false},      // digits only
        {"abcdef1", true},       // six letters and a digit
        {"123456!", true},       // six digits and a sign
        {"ab 1 cd", true},       // a blank counts toward the length only
        {"12 34 5", false},      // blanks mark nothing
        {" abc12 ", false},      // judged on the five characters between the blanks
        {" abcd12 ", false},     // six between the blanks
        {" abcde12 ", true},     // seven between the blanks
        {"abc1", false},
        {"", false},
        {"\xe9\xe9\xe9\xe9\xe9\xe9" "1", false},  // letters outside 33-126 do not count
        {"~~~~~~1", true},
    };
    // Outer blanks are cut before the length is judged: " abcd12 " is eight characters but leaves
    // six, one short of seven. Inner blanks stay, so "ab 1 cd" reaches seven. fromLatin1 turns
    // each \xe9 byte into one character, so that row is seven long and fails on its characters,
    // not on its length.
    for (const Case& c : cases)
        EXPECT_EQ(clsUserLogin::gfb_PwdStandardMet(QString::fromLatin1(c.pwd)), c.met) << c.pwd;
}

TEST_F(UserLoginTest, AuditFileStartsWithTheSeedLineAndEveryLineHasThreeFields) {
    goUserLogin().Login_Log(QStringLiteral("Log in Test"), QStringLiteral("F"), QStringLiteral("ADMIN"));
    goUserLogin().Login_Log(QStringLiteral("Password Change"), QStringLiteral("Sucessful"), QStringLiteral("ADMIN"));
    const QByteArray bytes = zolTest::readAll(clsUserLogin::LoginFile());
    // Asserted first because chopped(2) needs two bytes to cut. Without the cut, the split would
    // yield an empty fourth entry after the last line break.
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    const QStringList lines = rk_Ansi::decode(bytes.chopped(2)).split(QStringLiteral("\r\n"));
    // Two calls give three lines: the first write to a new file puts the seed line ahead of its
    // own.
    ASSERT_EQ(lines.size(), 3);
    // The time is optional and is itself group 1, which is why the task is group 2 and the status
    // group 3. Neither field may hold a tab, so a line with a fourth field does not match.
    static const QRegularExpression layout(
        QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4}( \\d{1,2}:\\d{2}:\\d{2} [AP]M)?\\t([^\\t\\r\\n]+)\\t([^\\t\\r\\n]+)$"));
    QStringList tasks, statuses;
    for (const QString& line : lines) {
        const auto m = layout.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        tasks << m.captured(2);
        statuses << m.captured(3);
    }
    // The texts come back as they were passed, spelling included. ADMIN, the third argument,
    // appears in none of the fields.
    EXPECT_EQ(tasks, (QStringList{"Initial Login Created", "Log in Test", "Password Change"}));
    EXPECT_EQ(statuses, (QStringList{"F", "F", "Sucessful"}));
}

TEST_F(UserLoginTest, NewPasswordChecksShowTheirBoxes) {
    // Each row breaks one rule and keeps those tested before it: two strong passwords that differ,
    // an equal pair without a digit, and an equal strong pair of 15 characters against the limit
    // of 14.
    struct Case {
        QString first, second;
        QString text, title;
    } cases[] = {
        {"Abcdef12", "Abcdef13", "Re-Enter Password not matched. Please do again.", "Password confirmmation"},
        {"abcdefg", "abcdefg", "Minimum 7 characters combining digits and letters.", "Password Setting"},
        {"Abcdefghijklm15", "Abcdefghijklm15",
         "The password is too long. A password may have at most 14 characters.", "Password Setting"},
    };
    for (const Case& c : cases) {
        prompt->shown.clear();
        // Starts non-empty to prove that a refusal empties the answer and does not merely leave it
        // alone.
        QString pwd = QStringLiteral("left over");
        EXPECT_FALSE(goUserLogin().gfb_AcceptNewPassword(c.first, c.second, &pwd));
        EXPECT_TRUE(pwd.isEmpty());
        ASSERT_EQ(prompt->shown.size(), 1u);
        EXPECT_EQ(prompt->shown[0].text, c.text);
        EXPECT_EQ(prompt->shown[0].title, c.title);
        EXPECT_EQ(prompt->shown[0].icon, rk_Prompt::Icon::Information);
    }
    QString pwd;
    // The first entry is 16 characters with its blanks and 14 without. It matches the second and
    // fits the limit, so trimming comes before both checks, and the answer is the trimmed text.
    EXPECT_TRUE(goUserLogin().gfb_AcceptNewPassword(QStringLiteral(" Abcdefghijkl14 "),
                                                    QStringLiteral("Abcdefghijkl14"), &pwd));
    EXPECT_EQ(pwd, QStringLiteral("Abcdefghijkl14"));
}

TEST_F(UserLoginTest, ResetDialogRefusesThenAcceptsAndCancelEmptiesTheAnswer) {
    frmPasswordEnter dlg;
    dlg.show();
    // The focus checks below need a window that is really up; the wait allows a slow machine 30
    // seconds.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 30000));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Reset Password"));
    EXPECT_FALSE(dlg.findChild<QPushButton*>(QStringLiteral("cmdKeypad"))->isVisible());
    EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("lblHint"))->text(),
              QStringLiteral("Minimum 7 characters combining digits and letters required "));
    EXPECT_EQ(dlg.focusWidget(), dlg.txtFirst());

    // Enter moves from the first box to the second, then to Accept, which Enter presses.
    QTest::keyClicks(dlg.txtFirst(), QStringLiteral("weakpwd"));
    QTest::keyClick(dlg.txtFirst(), Qt::Key_Return);
    EXPECT_EQ(dlg.focusWidget(), dlg.txtSecond());
    // The same seven letters in both boxes, so the entries match and the missing digit is what
    // gets them refused.
    QTest::keyClicks(dlg.txtSecond(), QStringLiteral("weakpwd"));
    QTest::keyClick(dlg.txtSecond(), Qt::Key_Return);
    EXPECT_EQ(dlg.focusWidget(), dlg.cmdOkCancel(0));
    screenshot(&dlg, QStringLiteral("frmPasswordEnter"));
    QTest::keyClick(dlg.cmdOkCancel(0), Qt::Key_Return);
    EXPECT_EQ(prompt->texts(), QStringList{"Minimum 7 characters combining digits and letters."});
    // A refusal keeps the dialog open, empties both boxes and returns to the first, so the next
    // attempt can be typed without clearing anything.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.txtFirst()->text().isEmpty());
    EXPECT_TRUE(dlg.txtSecond()->text().isEmpty());
    EXPECT_EQ(dlg.focusWidget(), dlg.txtFirst());

    QTest::keyClicks(dlg.txtFirst(), QStringLiteral("Strong12"));
    QTest::keyClicks(dlg.txtSecond(), QStringLiteral("Strong12"));
    // Accepts by mouse this time, since the refused attempt went through the Enter key.
    QTest::mouseClick(dlg.cmdOkCancel(0), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.sPwd, QStringLiteral("Strong12"));

    frmPasswordEnter second;
    second.show();
    QTest::keyClicks(second.txtFirst(), QStringLiteral("Strong12"));
    // Escape is sent to the dialog itself with one box already filled; what was typed must not
    // reach sPwd.
    QTest::keyClick(&second, Qt::Key_Escape);
    EXPECT_FALSE(second.isVisible());
    EXPECT_TRUE(second.sPwd.isEmpty());
}

}  // namespace
