// The login against the real sales-codes and login-security tables (SQLite and
// PostgreSQL): the dialog driven by keys and clicks, the lock after six failures on one
// sales code, the audit file and rows, the first set-up and the forced change of a weak
// password with the history, and the refusals.
#include "stationWindowTest.h"
#include "../tables/tablesFixture.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "station/clsUserLogin.h"
#include "station/rk_Encryption_Ops.h"
#include "station/ui/frmPasswordEnter.h"
#include "station/ui/frmRK_USER_LOGIN.h"
#include "station/zolUserLogin_Ops.h"
#include "tables/zolUserLogin_Tables.h"
#include "tables/zolDBRK_LoginSec.h"
#include "tables/zolDBRK_SalesCodes.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace tablesTest;
using rk_Prompt::Answer;
using zolDBRK_SalesCodes::gSalesCodesRec;
namespace SC = zolDBRK_SalesCodes;
using Result = clsUserLogin::AcceptResult;

namespace {

using stationWindowTest::screenshot;
using stationWindowTest::whenModal;

// Tests of the login at two levels. Some tests queue a callback that works the modal dialog while
// gfb_UserLogin blocks, others call prepare() and then Accept directly. What they compare is the
// result, the prompts collected by the prompter, the lines of Login.zol and the rows of LogInSec.
// The login object, the table modules, their current records and the dialog hooks are shared by
// the whole process, so SetUp renews them and TearDown takes the hooks out again. A test that
// needs the strong password rule writes it before the login's set-up runs, because the set-up
// picks it up.
constexpr int kSales = 26;
constexpr int kAudit = 35;
// Compared character for character: the blank before the lone carriage return belongs to the text.
const QString kSixFailures = QStringLiteral("You have failed to log in 6 times. \rApplication will be closed");
const QString kLocked = QStringLiteral("You have been locked due to log in Failure. Application will be closed");
const QString kTooLong = QStringLiteral("The password is too long. A password may have at most 14 characters.");

// A test run earlier in this process may have ended the program (QCoreApplication::exit
// outside the application loop): every modal loop would then return at once. Running the
// application loop once clears that request.
void clearPendingQuit() {
    QEventLoop probe;
    QTimer::singleShot(0, &probe, &QEventLoop::quit);
    // exec() gives -1 when the thread's quit flag is still set and the loop never ran. A loop that
    // did run ends through quit(), which gives 0, and nothing needs clearing.
    if (probe.exec() != -1) return;
    // Queued before exec() so that the application loop has its own end waiting; starting that
    // loop is what resets the flag.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// One line of Login.zol without its date and time, which differ from run to run and are checked by
// layout alone.
struct Line {
    QString task, status;
};

// The fixture behind every test here, run once for each engine name. Tests may rely on store 7, an
// application called "ZOL Pell" and the real dialog being installed.
class UserLogin : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        // The base set-up may have skipped the test. TearDown asks the same question, as appName
        // is still empty then and must not be put back as the application's name.
        if (IsSkipped()) return;
        clearPendingQuit();
        appName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("ZOL Pell"));
        openEngine();
        R::registry().install();
        // The table modules outlive a test, so both are reset before InitTable points them at this
        // test's data path.
        SC::module().reset();
        zolDBRK_LoginSec::module().reset();
        SC::module().InitTable(kSales, {dataPath});
        zolDBRK_LoginSec::module().InitTable(kAudit, {dataPath});
        // Store 7 is given here as a number, to the login object as text, and again in addUser and
        // clearPassword. These places must agree, so change them together.
        zolDBRK_Common::gCommonRec.StoreNumber = 7;
        zolUserLogin_Tables::gp_Install(clsUserLogin::Program::Pell);
        // The login object is reset before the store number is set, so the reset cannot undo that
        // setting.
        gp_ResetUserLogin();
        frmRK_USER_LOGIN::gp_Install();
        goUserLogin().setStoreNumber(QStringLiteral("7"));
    }
    void TearDown() override {
        if (!IsSkipped()) {
            gp_ResetUserLogin();
            goUserLogin().setTables(nullptr);
            // The password dialog can be a lambda that captures the test object, as in
            // PasswordNotSavedIsAuditedAsFailed; left installed, it would outlive what it points
            // to.
            goUserLogin().setPasswordDialog({});
            zolUserLogin_Ops::gp_SetLoginDialog({});
            QCoreApplication::setApplicationName(appName);
        }
        // Runs for skipped tests too, and last, after the login object has let go of its tables.
        TablesTest::TearDown();
    }

    // A user of store 7; passwords are given in clear and stored under the user's key.
    void addUser(qint32 id, const QString& code, const QString& shortCut, const QString& password,
                 const QStringList& history = {}, const QString& last4th = {}) {
        // The record is a shared global. Without clearing it, a value from an earlier read, such
        // as a Status of "I", would go into the new row.
        SC::ClearRecord();
        gSalesCodesRec.UserID = id;
        gSalesCodesRec.SalesCode = code;
        gSalesCodesRec.StoreNumber = 7;
        gSalesCodesRec.ShortCut = shortCut;
        // PasswordKeyHash takes no argument and works from the current record, so the user's
        // identifying fields are filled in before it is called and the passwords after.
        const QString key = SC::PasswordKeyHash();
        // An empty password stays an empty column instead of becoming encrypted text, so that a
        // user without a password can be set up.
        auto stored = [&key](const QString& p) {
            return p.isEmpty() ? QString() : rk_Encryption_Ops::gfv_EncryptToHex(p, key);
        };
        gSalesCodesRec.Password = stored(password);
        // The history runs from the latest to the oldest. value() gives an empty text past the end
        // of the list, so a shorter history leaves the remaining columns empty.
        gSalesCodesRec.LastPwd = stored(history.value(0));
        gSalesCodesRec.Last2ndPwd = stored(history.value(1));
        gSalesCodesRec.Last3rdPwd = stored(history.value(2));
        // Stored exactly as given, unlike the others: one test puts a login code here in clear. A
        // test that wants an encrypted fourth password has to encrypt it itself.
        gSalesCodesRec.Last4thPwd = last4th;
        // A failing ASSERT in a helper leaves the helper only; the calling test carries on.
        ASSERT_TRUE(M::DBOperation(kSales, opInsert, 0)) << sqlErrLog().toStdString();
    }
    // The column name goes into the SQL text because names cannot be bound, while the code is
    // bound. The method needs this-> as the parameter hides it. A missing row and an empty column
    // both give an empty text.
    QString field(const QString& column, const QString& code) {
        return this->column(QStringLiteral("SELECT %1 FROM SalesCode WHERE SalesCode = ?").arg(column), {code})
            .value(0)
            .trimmed();
    }
    // The password a stored value holds under the user's current key.
    QString clearPassword(const QString& code, const QString& column = QStringLiteral("Password")) {
        // Reads the user's row into the shared record first, since the key is made from that
        // record; the stored text itself comes from a separate query. Whatever the record held
        // before the call is lost.
        gSalesCodesRec.SalesCode = code;
        gSalesCodesRec.StoreNumber = 7;
        EXPECT_TRUE(M::DBOperation(kSales, opGetEqual, 1));
        return rk_Encryption_Ops::gfv_DecryptFromHex(field(column, code), SC::PasswordKeyHash());
    }
    // Rows come back in ID order as "ID|code|detail|result|station", with the blank padding of the
    // text columns removed.
    QStringList auditRows() {
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT ID, SalesCode, Detail, Result, Station FROM LogInSec ORDER BY ID")));
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                            q.value(3).toString().trimmed(), q.value(4).toString());
        return out;
    }
    // The lines of Login.zol; each must have the file's layout.
    std::vector<Line> loginLines() {
        std::vector<Line> out;
        const QByteArray bytes = zolTest::readAll(dataPath + QStringLiteral("/Login.zol"));
        // A file that is missing or empty counts as no lines, which is how tests show that nothing
        // was audited.
        if (bytes.isEmpty()) return out;
        // The two bytes are chopped off below; without them, split would add an empty last line
        // that fails the layout check.
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // Group 1 is the optional time, so the task is group 2 and the status group 3. Neither may
        // be empty or hold a tab.
        static const QRegularExpression layout(QStringLiteral(
            "^\\d{1,2}/\\d{1,2}/\\d{4}( \\d{1,2}:\\d{2}:\\d{2} [AP]M)?\\t([^\\t\\r\\n]+)\\t([^\\t\\r\\n]+)$"));
        for (const QString& line : rk_Ansi::decode(bytes.chopped(2)).split(QStringLiteral("\r\n"))) {
            const auto m = layout.match(line);
            EXPECT_TRUE(m.hasMatch()) << line.toStdString();
            // A line that fails the layout is still added, with empty texts, so the number of
            // lines stays true to the file.
            out.push_back({m.captured(2), m.captured(3)});
        }
        return out;
    }
    QStringList tasks() {
        QStringList out;
        for (const Line& l : loginLines()) out << l.task + QLatin1Char('/') + l.status;
        return out;
    }
    // Replaces the whole ZOL.INI with this one setting, keeping the letter case of the value. Call
    // it before prepare() or gfb_UserLogin, otherwise the login still works with the earlier
    // setting.
    void strongRule(const char* value) {
        ASSERT_TRUE(zolTest::writeAll(dataPath + QStringLiteral("/ZOL.INI"),
                                      QByteArray("[DISPLAY]\r\nStrong Security Password required=") + value + "\r\n"));
    }
    // Runs gfb_UserLogin's set-up without the dialog: what the tests of the object need.
    void prepare() {
        // An empty dialog returns at once, so gfb_UserLogin does its set-up and ends without a
        // login; its result is of no interest here.
        zolUserLogin_Ops::gp_SetLoginDialog([] {});
        zolUserLogin_Ops::gfb_UserLogin();
        // Puts the real dialog back, as the empty one would otherwise stay installed for the rest
        // of the test.
        frmRK_USER_LOGIN::gp_Install();
    }

    QString appName;
};

TEST_P(UserLogin, GoodLoginByShortCutThroughTheDialog) {
    addUser(1, "ADMIN", "ADM", "Secret1");
    // The callback has to be queued before gfb_UserLogin is called: that call does not return
    // until the dialog closes, and it is the callback that closes it.
    whenModal<frmRK_USER_LOGIN>([&](frmRK_USER_LOGIN* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Login: ZOL Pell"));
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("lblEdit0"))->text(), QStringLiteral("Sales Code"));
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("lblEdit1"))->text(), QStringLiteral("Password"));
        // Nobody has logged in here yet: the box holds no code of anyone's.
        EXPECT_EQ(d->ctxtEdit(0)->text(), QString());
        EXPECT_EQ(d->Cmdokcancel(0)->text().remove(QLatin1Char('&')), QStringLiteral("Accept"));
        EXPECT_EQ(d->Cmdokcancel(1)->text().remove(QLatin1Char('&')), QStringLiteral("Exit"));
        screenshot(d, QStringLiteral("frmRK_USER_LOGIN"));
        // Accept is off while the code box is empty; typing a code switches it on, with no
        // password needed yet.
        EXPECT_FALSE(d->Cmdokcancel(0)->isEnabled());
        QTest::keyClicks(d->ctxtEdit(0), QStringLiteral("adm"));
        EXPECT_TRUE(d->Cmdokcancel(0)->isEnabled());
        // Return in the code box moves to the password box; Return in the password box, with a
        // password typed, accepts the login.
        QTest::keyClick(d->ctxtEdit(0), Qt::Key_Return);
        EXPECT_EQ(d->focusWidget(), d->ctxtEdit(1));
        QTest::keyClicks(d->ctxtEdit(1), QStringLiteral("Secret1"));
        QTest::keyClick(d->ctxtEdit(1), Qt::Key_Return);
    });
    EXPECT_TRUE(zolUserLogin_Ops::gfb_UserLogin());
    // The user ID comes back as the full sales code padded to eight characters, although the short
    // cut was typed: "ADMIN" and three blanks.
    EXPECT_EQ(goUserLogin().UserID(), QStringLiteral("ADMIN   "));
    EXPECT_FALSE(goUserLogin().Cancel());
    // The entry is remembered as typed, in small letters and as the short cut, not as the sales
    // code it led to.
    EXPECT_EQ(clsUserLogin::LastUserEntry(), QStringLiteral("adm"));
    EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join(" | ").toStdString();
    // A good login alone writes neither to the file nor to the table, not even the "Initial Login"
    // record.
    EXPECT_TRUE(tasks().isEmpty());
    EXPECT_TRUE(auditRows().isEmpty());

    // The next login starts with the last user's entry, wholly selected.
    whenModal<frmRK_USER_LOGIN>([&](frmRK_USER_LOGIN* d) {
        EXPECT_EQ(d->ctxtEdit(0)->text(), QStringLiteral("adm"));
        EXPECT_EQ(d->ctxtEdit(0)->selectedText(), QStringLiteral("adm"));
        EXPECT_TRUE(d->Cmdokcancel(0)->isEnabled());
        d->Cmdokcancel(1)->click();
    });
    EXPECT_FALSE(zolUserLogin_Ops::gfb_UserLogin());
}

TEST_P(UserLogin, SixWrongPasswordsLockTheSalesCodeAndAuditEveryFailure) {
    addUser(1, "ADMIN", "ADM", "Secret1");
    whenModal<frmRK_USER_LOGIN>([&](frmRK_USER_LOGIN* d) {
        d->ctxtEdit(0)->setText(QStringLiteral("ADMIN"));
        for (int i = 0; i < 6; ++i) {
            d->ctxtEdit(1)->setFocus();
            QTest::keyClicks(d->ctxtEdit(1), QStringLiteral("Wrong%1").arg(i));
            // F10 in the password box accepts as Return does.
            QTest::keyClick(d->ctxtEdit(1), Qt::Key_F10);
            // The first five failures leave the dialog open with the code kept and the password
            // cleared. The sixth ends it, so its boxes are not looked at after that.
            if (i < 5) {
                EXPECT_TRUE(d->isVisible());
                EXPECT_EQ(d->ctxtEdit(0)->text(), QStringLiteral("ADMIN"));
                EXPECT_TRUE(d->ctxtEdit(1)->text().isEmpty());
                EXPECT_EQ(goUserLogin().FailureCount(), i + 1);
            }
        }
    });
    EXPECT_FALSE(zolUserLogin_Ops::gfb_UserLogin());
    EXPECT_TRUE(goUserLogin().Cancel());
    EXPECT_EQ(field("Status", "ADMIN"), QStringLiteral("I"));
    // One prompt for six failures: a wrong password by itself shows no message, just the lock
    // does.
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].text, kSixFailures);
    EXPECT_EQ(prompter->shown[0].title, QStringLiteral("Login Failure"));
    EXPECT_EQ(prompter->shown[0].icon, rk_Prompt::Icon::Critical);

    // The first event audited is preceded by an "Initial Login" record that takes over that
    // event's status, F here. One of those, six failures and one lock record make eight.
    QStringList expected{"Initial Login Created/F"};
    for (int i = 0; i < 6; ++i) expected << "Log in ZOL Pell/F";
    expected << "Log in Tillvane/I";
    EXPECT_EQ(tasks(), expected);
    // The table holds the first 20 characters of the detail, so "Initial Login Created" loses its
    // last letter while the file keeps it.
    QStringList rows{"1|ADMIN|Initial Login Create|F|2"};
    for (int id = 2; id <= 7; ++id) rows << QStringLiteral("%1|ADMIN|Log in ZOL Pell|F|2").arg(id);
    rows << "8|ADMIN|Log in Tillvane|I|2";
    EXPECT_EQ(auditRows(), rows);

    // The right password now meets the lock.
    prompter->shown.clear();
    whenModal<frmRK_USER_LOGIN>([&](frmRK_USER_LOGIN* d) {
        d->ctxtEdit(0)->setText(QStringLiteral("ADMIN"));
        d->ctxtEdit(1)->setText(QStringLiteral("Secret1"));
        QTest::mouseClick(d->Cmdokcancel(0), Qt::LeftButton);
    });
    EXPECT_FALSE(zolUserLogin_Ops::gfb_UserLogin());
    EXPECT_EQ(prompter->texts(), QStringList{kLocked});
    // Being turned away by the lock adds no audit row: still the eight from before.
    EXPECT_EQ(auditRows().size(), 8);
}

TEST_P(UserLogin, FailuresCountPerSalesCode) {
    // The table stores a lone quote as a blank: the lock's statement binds the code as read.
    addUser(1, "O'HARA", "OH", "Secret1");
    addUser(2, "BAKER", "BK", "Secret2");
    prepare();
    clsUserLogin& login = goUserLogin();
    // Six failures spread over two codes lock nobody.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(login.Accept(QStringLiteral("O'HARA"), QStringLiteral("bad")), Result::Retry);
        EXPECT_EQ(login.Accept(QStringLiteral("BAKER"), QStringLiteral("bad")), Result::Retry);
        // The count belongs to the code tried last, so after each round it reads 1, 2 and 3 for
        // BAKER, not 2, 4 and 6.
        EXPECT_EQ(login.FailureCount(), i + 1);
    }
    EXPECT_EQ(field("Status", "O HARA"), QString());
    EXPECT_EQ(field("Status", "BAKER"), QString());
    // A user ID that does not exist counts against no sales code.
    EXPECT_EQ(login.Accept(QStringLiteral("NOBODY"), QStringLiteral("bad")), Result::Retry);
    // Field 0 is the code box and field 1 the password box; the index tells the dialog where the
    // user has to correct something.
    EXPECT_EQ(login.FieldIndex(), 0);
    EXPECT_EQ(login.FailureCount(), 0);
    EXPECT_EQ(login.Accept(QStringLiteral("O'HARA"), QStringLiteral("bad")), Result::Retry);
    EXPECT_EQ(login.Accept(QStringLiteral("oh"), QStringLiteral("bad")), Result::Retry);  // its short cut
    // Three from the loop, one by sales code and one by short cut make five. The unknown user in
    // between neither added to the count nor cleared it.
    EXPECT_EQ(login.FailureCount(), 5);
    // The sixth failure for this code, though the eleventh wrong entry of the test.
    EXPECT_EQ(login.Accept(QStringLiteral("O'HARA"), QStringLiteral("bad")), Result::Ended);
    EXPECT_EQ(field("Status", "O HARA"), QStringLiteral("I"))
        << auditRows().join("\n").toStdString() << prompter->texts().join(" | ").toStdString();
    EXPECT_EQ(field("Status", "BAKER"), QString());
    EXPECT_TRUE(auditRows().last().endsWith(QStringLiteral("|O HARA|Log in Tillvane|I|2")));
    // BAKER's three failures are still its own; a good login clears them.
    EXPECT_EQ(login.Accept(QStringLiteral("BAKER"), QStringLiteral("Secret2")), Result::LoggedIn);
    EXPECT_EQ(login.FailureCount(), 0);
}

TEST_P(UserLogin, PasswordChecksAreExact) {
    addUser(1, "ADMIN", "ADM", "Secret1");
    prepare();
    // The field is compared for refused entries alone; the 1 beside the good password is not
    // looked at.
    struct Case {
        const char* entry;
        Result result;
        int field;
    } cases[] = {
        {"secret1", Result::Retry, 1},   // letter case counts
        {"Secret1 ", Result::Retry, 1},  // a trailing blank counts
        {"", Result::Retry, 0},          // a user with a password must give it
        {"Secret1", Result::LoggedIn, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(goUserLogin().Accept(QStringLiteral("ADMIN"), QString::fromLatin1(c.entry)), c.result) << c.entry;
        if (c.result == Result::Retry) EXPECT_EQ(goUserLogin().FieldIndex(), c.field) << c.entry;
    }
    EXPECT_TRUE(prompter->shown.empty());
    // The empty password is not audited; the two wrong ones are.
    EXPECT_EQ(tasks(), (QStringList{"Initial Login Created/F", "Log in ZOL Pell/F", "Log in ZOL Pell/F"}));
}

// aDate and aTime of an audit row both hold the moment of the event, date and time.
TEST_P(UserLogin, AuditRowHoldsTheMomentInBothDateColumns) {
    // Written straight through the shared tables, without Accept, so that the moment is known to
    // the second.
    const QDateTime when(QDate(2026, 3, 14), QTime(15, 9, 26));
    ASSERT_TRUE(goUserLogin().sharedTables());
    ASSERT_TRUE(goUserLogin().sharedTables()->InsertAudit(QStringLiteral("CLERK"), when, QStringLiteral("Log in"),
                                                          QStringLiteral("S"), 2));
    // Clears the shared record so that the values compared below must come from the row read back,
    // not from what the insert left there.
    zolDBRK_LoginSec::ClearRecord();
    ASSERT_TRUE(M::DBOperation(kAudit, opGetLast, -1));
    EXPECT_EQ(rk_Conv::OleToDateTime(zolDBRK_LoginSec::gLoginSecRec.aDate), when);
    EXPECT_EQ(rk_Conv::OleToDateTime(zolDBRK_LoginSec::gLoginSecRec.aTime), when);
    // Both columns are joined by a bar. The text must begin with the date for aDate and have it
    // right after the bar for aTime; a column holding the time alone would fail.
    const QStringList stored = column(QStringLiteral("SELECT CAST(aDate AS TEXT) || '|' || CAST(aTime AS TEXT) FROM LogInSec"));
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_TRUE(stored.last().startsWith(QStringLiteral("2026-03-14"))) << stored.last().toStdString();
    EXPECT_TRUE(stored.last().contains(QStringLiteral("|2026-03-14"))) << stored.last().toStdString();
}

TEST_P(UserLogin, UnknownUserShowsTheValidationBox) {
    addUser(1, "ADMIN", "ADM", "Secret1");
    prepare();
    EXPECT_EQ(goUserLogin().Accept(QStringLiteral("GHOST"), QStringLiteral("x")), Result::Retry);
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].title, QStringLiteral("Validation"));
    EXPECT_EQ(prompter->shown[0].text,
              QStringLiteral("INVALID USER ID\r\rThe 'User ID' you entered does not exist.\r\r"
                             "You must correct this before you can login - Try Again."));
    // An entry of blanks alone counts as a missing user ID, not as an unknown one, and gets its
    // own text.
    EXPECT_EQ(goUserLogin().Accept(QStringLiteral("  "), QString()), Result::Retry);
    EXPECT_EQ(prompter->shown[1].text,
              QStringLiteral("USER ID MISSING!\r\rSecurity requires a 'User ID'\r\r"
                             "You must correct this before you can login - Try Again."));
    // Row 2, as row 1 is the "Initial Login" record. The code is audited as typed although no such
    // user exists.
    EXPECT_EQ(auditRows().at(1), QStringLiteral("2|GHOST|Log in ZOL Pell|F|2"));
}

TEST_P(UserLogin, LoginCodeNeedsNoPasswordAndIsNeverKept) {
    // The login code sits in clear in Last4thPwd, the column that addUser stores unencrypted.
    addUser(1, "CASHIER", "CA", "Secret1", {}, QStringLiteral("123456789"));
    prepare();
    EXPECT_EQ(goUserLogin().Accept(QStringLiteral("123456789"), QString()), Result::LoggedIn);
    EXPECT_EQ(goUserLogin().UserID(), QStringLiteral("CASHIER "));
    // The sales code is remembered in place of the login code typed, so the next dialog cannot
    // show a code that logs in without a password.
    EXPECT_EQ(clsUserLogin::LastUserEntry(), QStringLiteral("CASHIER"));

    EXPECT_EQ(goUserLogin().Accept(QStringLiteral("987654321"), QString()), Result::Retry);
    EXPECT_EQ(prompter->shown.size(), 1u) << prompter->texts().join(" | ").toStdString();
    // The audit row of an unknown login code carries no sales code.
    EXPECT_EQ(auditRows().at(1), QStringLiteral("2||Log in ZOL Pell|F|2"));
    EXPECT_FALSE(zolTest::readAll(dataPath + QStringLiteral("/Login.zol")).contains("987654321"));
}

TEST_P(UserLogin, TooLongPasswordIsRefusedAtLoginWithItsMessage) {
    addUser(1, "ADMIN", "ADM", "Secret1");
    prepare();
    // Fifteen characters, one more than allowed: thirteen letters and two digits. The refusal
    // counts as a failure of ADMIN.
    EXPECT_EQ(goUserLogin().Accept(QStringLiteral("ADMIN"), QStringLiteral("Abcdefghijklm15")), Result::Retry);
    EXPECT_EQ(prompter->texts(), QStringList{kTooLong});
    EXPECT_EQ(goUserLogin().FailureCount(), 1);
}

TEST_P(UserLogin, ForcedChangeRefusesWeakAndReusedPasswordsThenTheNewOneLogsIn) {
    strongRule("Yes");
    addUser(1, "CLERK", "C1", "abc", {"Oldpass1", "Older22x", "Oldest33"});
    // The encrypted texts as stored, kept to compare with the columns one step further down after
    // the change.
    const QStringList before{field("Password", "CLERK"), field("LastPwd", "CLERK"), field("Last2ndPwd", "CLERK")};

    // Return goes from the first box to the second and on to the button. The next call types into
    // the same boxes, which works because a refusal empties them.
    auto typeTwice = [](frmPasswordEnter* p, const QString& pwd) {
        QTest::keyClicks(p->txtFirst(), pwd);
        QTest::keyClick(p->txtFirst(), Qt::Key_Return);
        QTest::keyClicks(p->txtSecond(), pwd);
        QTest::keyClick(p->txtSecond(), Qt::Key_Return);
        QTest::keyClick(p->cmdOkCancel(0), Qt::Key_Return);
    };
    whenModal<frmRK_USER_LOGIN>([&](frmRK_USER_LOGIN* d) {
        // Queued from inside the login dialog's callback, since the password dialog opens during
        // the click on Accept further down.
        whenModal<frmPasswordEnter>([&](frmPasswordEnter* p) {
            // Seven characters, so long enough, but without a digit.
            typeTwice(p, QStringLiteral("abcdefg"));    // weak
            EXPECT_TRUE(p->isVisible());
            typeTwice(p, QStringLiteral("Oldpass1"));   // the one before
            EXPECT_TRUE(p->isVisible());
            typeTwice(p, QStringLiteral("Oldest33"));   // three changes ago
            EXPECT_TRUE(p->isVisible());
            EXPECT_TRUE(p->txtFirst()->text().isEmpty());
            typeTwice(p, QStringLiteral("Strong12"));
        });
        d->ctxtEdit(0)->setText(QStringLiteral("CLERK"));
        d->ctxtEdit(1)->setText(QStringLiteral("abc"));
        QTest::mouseClick(d->Cmdokcancel(0), Qt::LeftButton);
    });
    EXPECT_TRUE(zolUserLogin_Ops::gfb_UserLogin());
    const QString reused = QStringLiteral("You cannot use the same last 3 passwords. Please try another.");
    // The first text comes before the password dialog opens; the other three answer the three
    // refused entries in order.
    EXPECT_EQ(prompter->texts(),
              (QStringList{"You should setup new password with at least 7 characters combining digits & alphabets",
                           "Minimum 7 characters combining digits and letters.", reused, reused}));
    EXPECT_EQ(prompter->shown[0].title, QStringLiteral("Strong password Required"));

    // The new password under the current key; the stored texts moved down as they were.
    EXPECT_EQ(clearPassword("CLERK"), QStringLiteral("Strong12"));
    // Each old text moves one column on: the one for "abc" to LastPwd, "Oldpass1" to Last2ndPwd,
    // "Older22x" to Last3rdPwd. "Oldest33" drops out.
    EXPECT_EQ(field("LastPwd", "CLERK"), before[0]);
    EXPECT_EQ(field("Last2ndPwd", "CLERK"), before[1]);
    EXPECT_EQ(field("Last3rdPwd", "CLERK"), before[2]);
    // The file spells the status out, in just this spelling, where the table row holds S.
    EXPECT_EQ(tasks(), (QStringList{"Initial Login Created/Sucessful", "Password Change/Sucessful"}));
    EXPECT_EQ(auditRows().at(1), QStringLiteral("2|CLERK|Password Change|S|2"));

    prompter->shown.clear();
    EXPECT_EQ(goUserLogin().Accept(QStringLiteral("CLERK"), QStringLiteral("Strong12")), Result::LoggedIn);
    EXPECT_EQ(goUserLogin().Accept(QStringLiteral("CLERK"), QStringLiteral("abc")), Result::Retry);
    EXPECT_TRUE(prompter->shown.empty());
}

TEST_P(UserLogin, ForcedChangeGivenUpIsAuditedAsFailed) {
    strongRule("Yes");
    addUser(1, "CLERK", "C1", "abc");
    prepare();
    // An empty text from the password dialog means that the user gave up.
    goUserLogin().setPasswordDialog([] { return QString(); });
    EXPECT_EQ(goUserLogin().Accept(QStringLiteral("CLERK"), QStringLiteral("abc")), Result::Retry);
    EXPECT_EQ(goUserLogin().FieldIndex(), 1);
    EXPECT_EQ(goUserLogin().FailureCount(), 1);
    EXPECT_EQ(prompter->shown.back().text,
              QStringLiteral("New password has not setup. you won't be able to login with expired password "));
    // Giving up writes two events, the failed change and then the failed login, after the initial
    // record.
    EXPECT_EQ(tasks(), (QStringList{"Initial Login Created/Failed", "Password Change/Failed", "Log in ZOL Pell/F"}));
}

TEST_P(UserLogin, FirstSetupSavesThePasswordAndLogsIn) {
    strongRule("Yes");
    addUser(1, "NEWBIE", "NB", QString(), {"Oldpass1"});
    prepare();
    // The blanks around the password are there to be trimmed: what is saved is "Strong12".
    goUserLogin().setPasswordDialog([] { return QStringLiteral(" Strong12 "); });
    // Answers the first prompt alone. The second Accept meets an empty queue, and its default
    // answer lets the set-up go on.
    prompter->queueAnswer(Answer::Cancel);
    EXPECT_EQ(goUserLogin().Accept(QStringLiteral("NEWBIE"), QString()), Result::Retry);
    // Declining the set-up counts as a failure, yet nothing is audited.
    EXPECT_EQ(goUserLogin().FailureCount(), 1);
    EXPECT_TRUE(tasks().isEmpty());

    prompter->shown.clear();
    EXPECT_EQ(goUserLogin().Accept(QStringLiteral("NEWBIE"), QString()), Result::LoggedIn);
    EXPECT_EQ(prompter->texts(),
              QStringList{"You have not setup a password yet. Click OK to setup a password now"});
    EXPECT_EQ(clearPassword("NEWBIE"), QStringLiteral("Strong12"));
    // The empty password that was replaced is not moved into the history, so "Oldpass1" stays the
    // latest entry.
    EXPECT_EQ(clearPassword("NEWBIE", QStringLiteral("LastPwd")), QStringLiteral("Oldpass1"));
    EXPECT_EQ(tasks(), (QStringList{"Initial Login Created/Sucessful", "Password Change/Sucessful"}));
    EXPECT_EQ(goUserLogin().Accept(QStringLiteral("NEWBIE"), QStringLiteral("Strong12")), Result::LoggedIn);
}

TEST_P(UserLogin, PasswordNotSavedIsAuditedAsFailed) {
    strongRule("Yes");
    addUser(1, "NEWBIE", "NB", QString());
    prepare();
    // The row goes away between the look-up and the save.
    goUserLogin().setPasswordDialog([this] {
        // The login has read the user by now, so the look-up succeeds and it is the save that
        // finds no row.
        exec(QStringLiteral("DELETE FROM SalesCode WHERE SalesCode = ?"), {QStringLiteral("NEWBIE")});
        return QStringLiteral("Strong12");
    });
    EXPECT_EQ(goUserLogin().Accept(QStringLiteral("NEWBIE"), QString()), Result::Retry);
    EXPECT_TRUE(prompter->shown.back().text.startsWith(QStringLiteral("The new password could not be saved.")));
    // No "Log in" failure follows here, unlike when the change is given up.
    EXPECT_EQ(tasks(), (QStringList{"Initial Login Created/Failed", "Password Change/Failed"}));
    EXPECT_EQ(auditRows().at(1), QStringLiteral("2|NEWBIE|Password Change|F|2"));
}

TEST_P(UserLogin, StrongRuleIsOffUnlessTheSettingIsExactlyYes) {
    addUser(1, "CLERK", "C1", "abc");
    for (const char* value : {"yes", "No", "YES"}) {
        strongRule(value);
        // Repeated for each value, because the setting is taken up during the login's set-up and
        // not at Accept.
        prepare();
        EXPECT_EQ(goUserLogin().StrongPwdRequired(), QString::fromLatin1(value));
        EXPECT_EQ(goUserLogin().Accept(QStringLiteral("CLERK"), QStringLiteral("abc")), Result::LoggedIn) << value;
    }
    EXPECT_TRUE(prompter->shown.empty());
}

TEST_P(UserLogin, HelpKeyShowsTheHelpAndExitLeavesWithoutALogin) {
    addUser(1, "ADMIN", "ADM", "Secret1");
    whenModal<frmRK_USER_LOGIN>([&](frmRK_USER_LOGIN* d) {
        // Focus reaches a window only once it is active; on a busy machine that takes a moment.
        QApplication::setActiveWindow(d);
        d->ctxtEdit(1)->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return d->focusWidget() == d->ctxtEdit(1); }, 30000));
        // The help must leave the dialog open and the focus where it was, so that typing can go
        // on.
        QTest::keyClick(d->ctxtEdit(1), Qt::Key_F1);
        EXPECT_EQ(d->focusWidget(), d->ctxtEdit(1));
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(d->Cmdokcancel(1), Qt::LeftButton);
    });
    EXPECT_FALSE(zolUserLogin_Ops::gfb_UserLogin());
    EXPECT_TRUE(goUserLogin().Cancel());
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].title, QStringLiteral("ZOL Help"));
    EXPECT_EQ(prompter->shown[0].icon, rk_Prompt::Icon::Information);
    EXPECT_EQ(prompter->shown[0].text,
              QStringLiteral("LOGIN\r\nEnter your sales code.  If you have not been assigned one, then use Hello.\r\n"
                             "Sales Codes are maintained in Configuration.\r\nSelect Help, Configuration and Sales "
                             "Codes.\r\n\r\nEnter your password and Press Enter, if one has been assigned.\r\n"
                             "If not, select Accept or Press Alt A on the keyboard."));

    // Esc leaves too; Enter with the password box empty only moves there.
    whenModal<frmRK_USER_LOGIN>([&](frmRK_USER_LOGIN* d) {
        QTest::keyClick(d->ctxtEdit(0), Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(d->ctxtEdit(1), Qt::Key_Escape);
    });
    EXPECT_FALSE(zolUserLogin_Ops::gfb_UserLogin());
    EXPECT_TRUE(tasks().isEmpty());
}

TEST_P(UserLogin, TransferProgramKeepsFourPasswordsAndLooksUpNineCharactersByEight) {
    addUser(1, "CASHIER1", "C1", "Strong12", {"Oldpass1", "Older22x", "Oldest33"});
    // zolFwr's fourth history value, stored as the others are.
    gSalesCodesRec.SalesCode = QStringLiteral("CASHIER1");
    gSalesCodesRec.StoreNumber = 7;
    // Loads the full row first: the key is made from it, and the update writes the record back
    // with its other columns unchanged.
    ASSERT_TRUE(M::DBOperation(kSales, opGetEqual, 1));
    gSalesCodesRec.Last4thPwd = rk_Encryption_Ops::gfv_EncryptToHex(QStringLiteral("Ancient4"), SC::PasswordKeyHash());
    ASSERT_TRUE(M::DBOperation(kSales, opUpdate, 1));
    prepare();
    // Set after prepare(), which ran as Pell, the program installed in SetUp.
    goUserLogin().setProgram(clsUserLogin::Program::Fwr);

    // Nine characters, looked up by the first eight, "CASHIER1". The user ID is that code, while
    // the remembered entry keeps all nine.
    EXPECT_EQ(goUserLogin().Accept(QStringLiteral("CASHIER1Z"), QStringLiteral("Strong12")), Result::LoggedIn);
    EXPECT_EQ(goUserLogin().UserID(), QStringLiteral("CASHIER1"));
    EXPECT_EQ(clsUserLogin::LastUserEntry(), QStringLiteral("CASHIER1Z"));

    QString pwd;
    // The method is given no user, so it relies on the login just made for the history to compare
    // with. "Ancient4" is the fourth entry, which this program still refuses.
    EXPECT_FALSE(goUserLogin().gfb_AcceptNewPassword(QStringLiteral("Ancient4"), QStringLiteral("Ancient4"), &pwd));
    EXPECT_EQ(prompter->texts(), QStringList{"You cannot use the same last 4 passwords. Please try another."});
    goUserLogin().setProgram(clsUserLogin::Program::Pell);
    // The same password passes for Pell, which looks back three passwords, and comes back through
    // pwd.
    EXPECT_TRUE(goUserLogin().gfb_AcceptNewPassword(QStringLiteral("Ancient4"), QStringLiteral("Ancient4"), &pwd));
    EXPECT_EQ(pwd, QStringLiteral("Ancient4"));
}

// Runs each test once on SQLite and once on PostgreSQL; engineName makes the name of each run.
INSTANTIATE_TEST_SUITE_P(Engines, UserLogin, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);

}  // namespace
