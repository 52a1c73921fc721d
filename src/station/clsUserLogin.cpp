/*
 * Checks a login entry against the tables, has a missing or weak password replaced where the rule
 * asks for it, and audits the outcome. Accept and NamedEntry are the two ways in. Accept runs
 * Validate, which calls CheckLogin for the lookup and the password and then books the result per
 * sales code; Accept turns that into the dialog's next step. NamedEntry needs only the lookup and
 * the lock test. The steps share the members and the tables' loaded row, so a successful lookup
 * must come before the password steps that read Loaded().
 */
#include "station/clsUserLogin.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_Files.h"
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "station/clsDataPath.h"
#include "station/rk_Encryption_Ops.h"

#include <QCoreApplication>
#include <QFile>
#include <QVariant>

#include <exception>

namespace {

const QString kLoginSection = QStringLiteral("Login");
// The same text as the caption below, but this one names the registry value: changing it would
// leave the entry already saved unread by LastUserEntry.
const QString kUserIdValue = QStringLiteral("User ID");
const QString kUserId = QStringLiteral("User ID");
const QString kPasswordCaption = QStringLiteral("Password");
const QString kYes = QStringLiteral("Yes");
const QString kSeedText = QStringLiteral("Initial Login Created");
const QString kPasswordChange = QStringLiteral("Password Change");
const QString kSuccessful = QStringLiteral("Sucessful");  // the stored spelling of the audit
const QString kFailed = QStringLiteral("Failed");
// Accept compares with less-than, so the sixth failure counted for a code since its last good
// login is the one that locks it.
constexpr int kLockAfter = 6;

// Gives exactly width characters: with width 8, "AB" gets six blanks and a longer code is cut.
QString padded(const QString& code, int width) {
    return code.left(width).leftJustified(width, u' ');
}

}  // namespace

int clsUserLogin::FailureCount() const {
    return m_CountedCode.isEmpty() ? 0 : m_Failures.value(m_CountedCode, 0);
}

QString clsUserLogin::CaptionUserID() const { return m_CaptionUserID.isEmpty() ? kUserId : m_CaptionUserID; }
QString clsUserLogin::CaptionPassword() const {
    return m_CaptionPassword.isEmpty() ? kPasswordCaption : m_CaptionPassword;
}

// One sales code has one counter however it is written: "ab1 " and "AB1" both count under "AB1".
QString clsUserLogin::countKey(const QString& salesCode) { return rk_Conv::Trim(salesCode).toUpper(); }

// Swaps the hook and hands the old one back, so a caller can restore it later; gp_ResetUserLogin
// uses this to move the hook to the fresh object.
clsUserLogin::PasswordDialog clsUserLogin::setPasswordDialog(PasswordDialog dialog) {
    PasswordDialog previous = std::move(m_PasswordDialog);
    m_PasswordDialog = std::move(dialog);
    return previous;
}

// The answer is trimmed, so a text of blanks alone also counts as cancelled.
QString clsUserLogin::showPasswordDialog() {
    // Without a window (no dialog installed) the answer is "cancelled".
    return m_PasswordDialog ? rk_Conv::Trim(m_PasswordDialog()) : QString();
}

QString clsUserLogin::FailedLoginTask() const {
    return QStringLiteral("Log in ") + QCoreApplication::applicationName();
}

QString clsUserLogin::LastUserEntry() {
    return rk_Registry::GetSetting(rk_Registry::kZolSettings, kLoginSection, kUserIdValue, QString());
}

QString clsUserLogin::HelpText() {
    return QStringList{QStringLiteral("LOGIN"),
                       QStringLiteral("Enter your sales code.  If you have not been assigned one, then use Hello."),
                       QStringLiteral("Sales Codes are maintained in Configuration."),
                       QStringLiteral("Select Help, Configuration and Sales Codes."), QString(),
                       QStringLiteral("Enter your password and Press Enter, if one has been assigned."),
                       QStringLiteral("If not, select Accept or Press Alt A on the keyboard.")}
        .join(QStringLiteral("\r\n"));
}

// Built anew on each call, so a changed data folder takes effect with the next audit line.
QString clsUserLogin::LoginFile() {
    return rk_Files::gfs_AddBackslash(goDataPath().DataPath()) + QStringLiteral("Login.zol");
}

// The length is taken without outer blanks, but the loop reads the whole text. Blanks and codes
// above 126 count as neither kind. "abc1234" passes; "1234567" lacks a letter or sign, and
// "abcdefg" lacks a digit.
bool clsUserLogin::gfb_PwdStandardMet(const QString& sPwd) {
    if (rk_Conv::Trim(sPwd).size() < 7) return false;
    bool digit = false, other = false;
    for (QChar c : sPwd) {
        if (c >= u'0' && c <= u'9') {
            digit = true;
            continue;
        }
        const int code = rk_Ansi::codeOf(c);
        if ((code >= 33 && code <= 47) || (code >= 58 && code <= 126)) other = true;
    }
    return digit && other;
}

// The length alone decides: under Program::Pell, nine characters after trimming are taken as a
// login code and are never looked up as a sales code or short cut.
bool clsUserLogin::isLoginCode(const QString& entry) const {
    return m_Program == Program::Pell && rk_Conv::Trim(entry).size() == 9;
}

// ---- Validation ---------------------------------------------------------------------

void clsUserLogin::Validate() {
    // CheckLogin has to run first: it loads the row whose code is counted below and empties
    // m_UserID when the failure was on the user ID. A row from an earlier lookup may still be
    // loaded, so the emptied m_UserID is what keeps an unknown entry from counting against that
    // row's code.
    m_Valid = CheckLogin();
    const QString code = m_Tables ? countKey(m_Tables->Loaded().SalesCode) : QString();
    if (m_Valid) {
        m_CountedCode = code;
        m_Failures.remove(code);
    } else if (!m_UserID.isEmpty() && !code.isEmpty()) {
        // Failures count against the sales code tried, so failures on different codes
        // never add up to lock the last one.
        m_CountedCode = code;
        // A code without an entry starts at 0 here, so its first failure gives 1.
        ++m_Failures[code];
    } else {
        // A failure on the user ID is no failure of any sales code.
        m_CountedCode.clear();
    }
}

// Tries the login code, or else the sales code and then the short cut. A short cut that is found
// puts the row's sales code into m_UserID, which CheckPassword needs because it looks up by sales
// code only. m_HasPassword is cleared first, so a failed lookup never leaves the previous user's
// value behind.
bool clsUserLogin::FindUser() {
    m_HasPassword = false;
    if (!m_Tables) return false;
    const int store = static_cast<int>(rk_Conv::ValOrZero(m_StoreNumber));
    if (isLoginCode(m_UserID)) return m_Tables->FindByLoginCode(rk_Conv::Trim(m_UserID));
    if (!m_Tables->FindBySalesCode(m_UserID.left(8), store)) {
        QCoreApplication::processEvents();
        if (!m_Tables->FindByShortCut(m_UserID.left(8), store)) return false;
        m_UserID = m_Tables->Loaded().SalesCode;
    }
    m_HasPassword = !rk_Conv::Trim(m_Tables->Loaded().Password).isEmpty();
    return true;
}

// The phase says which box was at fault and becomes m_FieldIndex: 0 for the user ID, 1 for the
// password. A title marks a failure that is audited as "F" at the end. A password left empty where
// one is stored sets no title, so it returns false without a box or an audit line, though Validate
// still counts it.
bool clsUserLogin::CheckLogin() {
    bool result = true;
    QString title, text;
    int phase = 0;
    bool blankAuditCode = false;

    if (isLoginCode(m_UserID)) {
        // A login code that is found completes the check here; the password steps below are for
        // the other entries.
        if (FindUser()) return true;
        // The code itself is never written anywhere, not even to the audit.
        blankAuditCode = true;
        m_UserID.clear();
        title = QStringLiteral("Invalid ") + kUserId;
        text = QStringLiteral("The '") + kUserId + QStringLiteral("' you entered does not exist.");
    } else {
        // With bFlag already true the lookup is skipped, and the password is checked with the user
        // and m_HasPassword found before.
        if (!bFlag) {
            if (rk_Conv::Trim(m_UserID).isEmpty()) {
                title = kUserId + QStringLiteral(" Missing!");
                text = QStringLiteral("Security requires a '") + kUserId + QStringLiteral("'");
            } else if (!FindUser()) {
                m_UserID.clear();
                title = QStringLiteral("Invalid ") + kUserId;
                text = QStringLiteral("The '") + kUserId + QStringLiteral("' you entered does not exist.");
            } else {
                bFlag = true;
            }
        }
        if (title.isEmpty()) {
            phase = 1;
            const bool entered = !rk_Conv::Trim(m_Password).isEmpty();
            if (m_HasPassword && entered) {
                if (!CheckPassword()) {
                    result = false;
                    title = QStringLiteral("Invalid ") + kPasswordCaption;
                }
            } else if (m_HasPassword) {
                result = false;
                m_FieldIndex = 0;
            } else if (m_StrongPwdRequired == kYes) {
                // Reached only when no password is stored: with the rule off such a user passes as
                // is, with it on a first password must be set now.
                result = FirstSetup();
            }
        }
    }

    if (title.isEmpty()) return result;
    // Only a user ID failure shows its box here. A wrong password is just audited, and
    // CheckPassword shows whatever box it needs itself.
    if (phase == 0) {
        rk_Prompt::show(title.toUpper() + QStringLiteral("\r\r") + text +
                            QStringLiteral("\r\rYou must correct this before you can login - Try Again."),
                        QStringLiteral("Validation"), rk_Prompt::Icon::Critical);
        m_UserID.clear();
        m_Password.clear();
    }
    const QString code = blankAuditCode || !m_Tables ? QString() : m_Tables->Loaded().SalesCode;
    Login_Log(FailedLoginTask(), QStringLiteral("F"), code);
    m_FieldIndex = phase;
    return false;
}

// Reads the row again, so the comparison uses what the table holds now. The entry must equal the
// deciphered password exactly, with case and outer blanks. When the rule is on, a correct but weak
// password is not enough, and the result is that of ForcedChange.
bool clsUserLogin::CheckPassword() {
    if (!m_Tables->FindBySalesCode(m_UserID.left(8), static_cast<int>(rk_Conv::ValOrZero(m_StoreNumber)))) return false;
    const UserLoginRow row = m_Tables->Loaded();
    if (rk_Conv::Trim(row.Password).isEmpty()) return true;
    // An entry whose stored form could not fit the column can never be the password.
    QString why;
    if (!rk_Encryption_Ops::gfb_PasswordFits(m_Password, &why)) {
        rk_Prompt::show(why, QStringLiteral("Validation"), rk_Prompt::Icon::Critical);
        return false;
    }
    const QString p = m_Tables->DecryptPassword(rk_Conv::Trim(row.Password));
    // A stored form that cannot be read comes back as "" and never matches, since CheckLogin calls
    // this only with an entry that is not blank.
    if (p != m_Password) return false;
    if (m_StrongPwdRequired != kYes || gfb_PwdStandardMet(p)) return true;
    return ForcedChange(p);
}

// ---- Passwords ---------------------------------------------------------------------------

bool clsUserLogin::inHistory(const QString& candidate, const UserLoginRow& row) {
    // The current password is not in this list; ForcedChange compares it separately. Last4thPwd
    // joins only under Program::Fwr, because under Program::Pell that field holds the login code.
    QStringList kept{row.LastPwd, row.Last2ndPwd, row.Last3rdPwd};
    if (m_Program == Program::Fwr) kept << row.Last4thPwd;
    for (const QString& stored : kept) {
        if (rk_Conv::Trim(stored).isEmpty()) continue;
        const QString old = rk_Conv::Trim(m_Tables->DecryptPassword(stored));
        // An old password that cannot be read deciphers to "" and is passed over, so it blocks no
        // candidate.
        if (!old.isEmpty() && old == candidate) return true;
    }
    return false;
}

// The first test that fails shows its box and ends the call, so *sPwd is filled only after match,
// strength, stored length and history have all passed. FirstSetup and ForcedChange do not repeat
// the strength and length tests, so an installed dialog must pass its text through here. sPwd must
// not be null.
bool clsUserLogin::gfb_AcceptNewPassword(const QString& first, const QString& second, QString* sPwd) {
    sPwd->clear();
    const QString t1 = rk_Conv::Trim(first), t2 = rk_Conv::Trim(second);
    QString why;
    if (t1 != t2) {
        rk_Prompt::show(QStringLiteral("Re-Enter Password not matched. Please do again."),
                        QStringLiteral("Password confirmmation"), rk_Prompt::Icon::Information);
        return false;
    }
    if (!gfb_PwdStandardMet(t1)) {
        rk_Prompt::show(QStringLiteral("Minimum 7 characters combining digits and letters."),
                        QStringLiteral("Password Setting"), rk_Prompt::Icon::Information);
        return false;
    }
    // A stored form longer than the column could never be read back: the user would be
    // locked out by the very password just set.
    if (!rk_Encryption_Ops::gfb_PasswordFits(t1, &why)) {
        rk_Prompt::show(why, QStringLiteral("Password Setting"), rk_Prompt::Icon::Information);
        return false;
    }
    if (m_Tables && inHistory(t1, m_Tables->Loaded())) {
        rk_Prompt::show(QStringLiteral("You cannot use the same last %1 passwords. Please try another.")
                            .arg(HistoryDepth()),
                        QStringLiteral("Password Setup"), rk_Prompt::Icon::Information);
        return false;
    }
    *sPwd = t1;
    return true;
}

// The audit entry follows the write, so it records the real outcome. A false result travels up to
// CheckLogin and fails the login, even when the old password was correct.
bool clsUserLogin::savePasswords(const UserLoginRow& row) {
    QString error;
    if (m_Tables->SavePasswords(row, &error)) {
        Login_Log(kPasswordChange, kSuccessful, row.SalesCode);
        return true;
    }
    // The new password is not in the row: the change failed and is audited so.
    QString text = QStringLiteral("The new password could not be saved.");
    if (!error.isEmpty()) text += QStringLiteral("\r\r") + error;
    rk_Prompt::show(text, QStringLiteral("Password Setup"), rk_Prompt::Icon::Critical);
    Login_Log(kPasswordChange, kFailed, row.SalesCode);
    return false;
}

// Declining the box or cancelling the dialog fails the login with nothing written.
bool clsUserLogin::FirstSetup() {
    if (rk_Prompt::show(QStringLiteral("You have not setup a password yet. Click OK to setup a password now"),
                        QStringLiteral("Log In Password required"), rk_Prompt::Icon::None,
                        rk_Prompt::Buttons::OKCancel) != rk_Prompt::Answer::OK)
        return false;
    const QString n = showPasswordDialog();
    if (n.isEmpty()) return false;
    // Starting from the loaded row hands the history fields back unchanged, as SavePasswords
    // writes them together with the password.
    UserLoginRow row = m_Tables->Loaded();
    row.Password = m_Tables->EncryptPassword(n);
    return savePasswords(row);
}

// Called once the old password has proved correct. The dialog is repeated until its text differs
// from the current password and the kept ones. An empty answer ends the loop and fails the login;
// with no dialog installed that happens on the first pass.
bool clsUserLogin::ForcedChange(const QString& current) {
    rk_Prompt::show(QStringLiteral("You should setup new password with at least 7 characters combining digits & alphabets"),
                    QStringLiteral("Strong password Required"));
    QString n;
    for (;;) {
        n = showPasswordDialog();
        if (n.isEmpty()) {
            rk_Prompt::show(QStringLiteral("New password has not setup. you won't be able to login with expired password "),
                            QStringLiteral("Password Setup"), rk_Prompt::Icon::Critical);
            Login_Log(kPasswordChange, kFailed, m_Tables->Loaded().SalesCode);
            return false;
        }
        if (n != rk_Conv::Trim(current) && !inHistory(n, m_Tables->Loaded())) break;
        rk_Prompt::show(QStringLiteral("You cannot use the same last 4 passwords. Please try another."),
                        QStringLiteral("Password Setup"), rk_Prompt::Icon::Information);
    }
    // The shift must run from the oldest field to the newest, or a value would be overwritten
    // before it is copied. With current D and kept C, B, A, the three history fields end as D, C,
    // B; A goes to Last4thPwd under Program::Fwr and is dropped under Program::Pell, whose login
    // code in that field stays untouched.
    UserLoginRow row = m_Tables->Loaded();
    // The stored texts move down as they are; the oldest kept one drops out.
    if (m_Program == Program::Fwr) row.Last4thPwd = row.Last3rdPwd;
    row.Last3rdPwd = row.Last2ndPwd;
    row.Last2ndPwd = row.LastPwd;
    row.LastPwd = row.Password;
    row.Password = m_Tables->EncryptPassword(n);
    return savePasswords(row);
}

// ---- Audit -------------------------------------------------------------------------------

void clsUserLogin::Login_Log(const QString& sTask, const QString& Status, const QString& sCode) {
    // File and table get the same moment but are written independently: with a blank data folder
    // the file is skipped, and a file that cannot be opened only logs a warning, so the table row
    // is still tried.
    const QDateTime now = rk_DateTime::gfd_Now();
    const QString date = rk_Conv::DateText(rk_Conv::DateTimeToOle(now));
    const QString tab = QStringLiteral("\t"), crlf = QStringLiteral("\r\n");

    if (!goDataPath().DataPath().trimmed().isEmpty()) {
        QFile file(rk_Files::gfs_RealPath(LoginFile()));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            QString lines;
            // The seed line takes the status of the event that starts the file: if that is a
            // failed login with "F", both lines end in "F".
            if (file.size() == 0) lines += date + tab + kSeedText + tab + Status + crlf;
            lines += date + tab + sTask + tab + Status + crlf;
            file.write(rk_Ansi::encode(lines));
            file.close();
        } else {
            qWarning("Login.zol could not be opened for the login audit: %s", qPrintable(file.errorString()));
        }
    }

    if (!m_Tables) return;
    const int station = static_cast<int>(rk_Conv::ValOrZero(goDataPath().Station()));
    // The table gets shortened texts where the file keeps them whole: "Sucessful" becomes "S", and
    // the 21 characters of "Initial Login Created" lose the last one to the 20-character limit.
    const QString code = sCode.left(8);
    const QString result = Status.left(1);
    auto insert = [&](const QString& detail) {
        if (!m_Tables->InsertAudit(code, now, detail.left(20), result, station))
            rk_Prompt::show(QStringLiteral("record did not insert"));
    };
    if (m_Tables->AuditEmpty()) insert(kSeedText);
    insert(sTask);
}

// ---- The dialog's Accept --------------------------------------------------------------------

clsUserLogin::AcceptResult clsUserLogin::Accept(const QString& userEntry, const QString& passwordEntry) {
    m_UserID = userEntry;
    m_Password = passwordEntry;
    // Forces a new lookup on each Accept; otherwise a second try under another user ID would be
    // checked against the first user's row.
    bFlag = false;
    Validate();
    // The code below reads Loaded() and must not run without tables.
    if (!m_Tables) return AcceptResult::Retry;

    if (m_Valid) {
        const UserLoginRow row = m_Tables->Loaded();
        m_UserID = padded(row.SalesCode, 8);
        // The lock is tested only after a valid login, so a locked user who mistypes the password
        // gets the ordinary Retry first.
        if (row.Status == QLatin1String("I")) {
            rk_Prompt::show(QStringLiteral("You have been locked due to log in Failure. Application will be closed"),
                            QStringLiteral("Login Failure"), rk_Prompt::Icon::Critical);
            m_Cancel = true;
            return AcceptResult::Ended;
        }
        m_Cancel = false;
        // A login code is never kept: the sales code it found is saved in its place.
        const QString last = isLoginCode(userEntry) ? rk_Conv::Trim(row.SalesCode) : userEntry;
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, kLoginSection, kUserIdValue, last);
        return AcceptResult::LoggedIn;
    }
    // FailureCount is 0 after a failure on the user ID, so that kind of failure leads to Retry and
    // locks nobody.
    if (FailureCount() < kLockAfter) return AcceptResult::Retry;

    // This copy is taken before the audit and the box, so the audit and the lock name the same
    // sales code and store.
    const UserLoginRow row = m_Tables->Loaded();
    Login_Log(QStringLiteral("Log in Tillvane"), QStringLiteral("I"), rk_Conv::Trim(row.SalesCode));
    rk_Prompt::show(QStringLiteral("You have failed to log in 6 times. \rApplication will be closed"),
                    QStringLiteral("Login Failure"), rk_Prompt::Icon::Critical);
    m_Tables->Lock(rk_Conv::Trim(row.SalesCode), row.StoreNumber);
    m_Cancel = true;
    return AcceptResult::Ended;
}

// Bypasses Validate, so no failure is counted, and Valid and Cancel keep their values; the caller
// has to go by the result returned. A blank entry or missing tables give Unknown.
clsUserLogin::NamedResult clsUserLogin::NamedEntry(const QString& userEntry) {
    m_UserID = userEntry;
    m_Password.clear();
    bFlag = false;
    const bool found = m_Tables && !rk_Conv::Trim(userEntry).isEmpty() && FindUser();
    if (!found) {
        // A login code is never written anywhere, not even to the audit.
        Login_Log(FailedLoginTask(), QStringLiteral("F"), isLoginCode(userEntry) ? QString() : userEntry.left(8));
        m_UserID.clear();
        return NamedResult::Unknown;
    }
    const UserLoginRow row = m_Tables->Loaded();
    if (row.Status == QLatin1String("I")) {
        Login_Log(FailedLoginTask(), QStringLiteral("F"), row.SalesCode);
        m_UserID.clear();
        return NamedResult::Locked;
    }
    m_UserID = padded(row.SalesCode, 8);
    Login_Log(FailedLoginTask(), kSuccessful, row.SalesCode);
    return NamedResult::LoggedIn;
}

// ---- The single instance ---------------------------------------------------------------------

namespace {
// The static is set up on the first call, so it is ready whichever code asks first. Holding a
// pointer lets gp_ResetUserLogin replace the object.
std::unique_ptr<clsUserLogin>& loginInstance() {
    static std::unique_ptr<clsUserLogin> p;
    return p;
}
}  // namespace

clsUserLogin& goUserLogin() {
    if (!loginInstance()) loginInstance() = std::make_unique<clsUserLogin>();
    return *loginInstance();
}

// The old object is destroyed when the fresh one is moved in, so a reference kept from an earlier
// goUserLogin() must not be used afterwards. Failure counts, entries and the strong-password
// setting start again from their initial values.
void gp_ResetUserLogin() {
    auto fresh = std::make_unique<clsUserLogin>();
    if (loginInstance()) {
        // The installed tables, dialog and program stay; the run's state goes.
        fresh->setTables(loginInstance()->sharedTables());
        fresh->setPasswordDialog(loginInstance()->setPasswordDialog({}));
        fresh->setProgram(loginInstance()->program());
    }
    loginInstance() = std::move(fresh);
}
