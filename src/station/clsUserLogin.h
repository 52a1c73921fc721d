#pragma once
// The login object: finds the user by sales code, short cut or (zolPell) the 9-character
// login code, checks the password, counts failures per sales code and locks a code after
// six, keeps the strong-password rule and the password history, and writes every login
// event to Login.zol in the data folder and to the login-security table.
//
// The station library sits below the record engine, so the object reaches the sales-codes
// and login-security tables through UserLoginTables; zolUserLogin_Tables.h serves it from
// the table modules. Boxes go through rk_Prompt; the "Reset Password" dialog is reached
// through a hook that the windows library installs.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

// The sales-codes row the login works on (texts as loaded, blank-padded).
struct UserLoginRow {
    QString SalesCode;   // 8
    qint16 StoreNumber = 0;
    QString ShortCut;    // 8
    QString Password;    // 65 each: stored (enciphered) forms
    QString LastPwd;
    QString Last2ndPwd;
    QString Last3rdPwd;
    QString Last4thPwd;  // zolPell: the login code; zolFwr: the oldest password kept
    QString Status;      // "I" = locked
};

// What the login needs of the sales-codes and login-security tables.
class UserLoginTables {
public:
    virtual ~UserLoginTables() = default;
    // Keyed reads (key 1: sales code and store; key 2: short cut and store). True when a
    // row was found; it is then the loaded row and the table's current row.
    virtual bool FindBySalesCode(const QString& salesCode, int storeNumber) = 0;
    virtual bool FindByShortCut(const QString& shortCut, int storeNumber) = 0;
    // The first row whose Last4thPwd is `code` (trimmed); True when it belongs to this
    // site's store. The row found stays loaded either way.
    virtual bool FindByLoginCode(const QString& code) = 0;
    virtual UserLoginRow Loaded() const = 0;
    // This site's store number (the settings row).
    virtual int SiteStoreNumber() = 0;
    // The password held in `stored` under the loaded user's keys ("" when none reads it).
    virtual QString DecryptPassword(const QString& stored) = 0;
    // `password` enciphered under the loaded user's current key, cut to the column.
    virtual QString EncryptPassword(const QString& password) = 0;
    // Reads the row of row.SalesCode and row.StoreNumber again and writes its Password and
    // history fields from `row`. False (with *error) when the row is gone or the write failed.
    virtual bool SavePasswords(const UserLoginRow& row, QString* error) = 0;
    // Sets Status "I" on the row of the sales code and store, values bound. True when a
    // row changed.
    virtual bool Lock(const QString& salesCode, int storeNumber) = 0;
    // True when the login-security table holds no row.
    virtual bool AuditEmpty() = 0;
    // Inserts one numbered login-security row. True when inserted.
    virtual bool InsertAudit(const QString& salesCode, const QDateTime& when, const QString& detail,
                             const QString& result, int station) = 0;
};

class clsUserLogin {
public:
    enum class Program { Pell, Fwr };
    // What Accept leaves the dialog to do.
    enum class AcceptResult {
        LoggedIn,  // close the dialog: Cancel is False
        Retry,     // empty box FieldIndex() and the password box, focus box FieldIndex()
        Ended      // close the dialog: Cancel is True (lock box or six failures shown)
    };

    // The user was found in the current validation (the dialog clears it before each).
    bool bFlag = false;

    int TableIndex() const { return m_TableIndex; }
    void setTableIndex(int v) { m_TableIndex = v; }
    QString Application() const { return m_Application; }
    void setApplication(const QString& v) { m_Application = v; }
    QString StoreNumber() const { return m_StoreNumber; }
    void setStoreNumber(const QString& v) { m_StoreNumber = v; }
    // The user entry; after a good login the user's sales code (8 characters, blank-filled).
    QString UserID() const { return m_UserID; }
    void setUserID(const QString& v) { m_UserID = v; }
    QString Password() const { return m_Password; }
    void setPassword(const QString& v) { m_Password = v; }
    // True when the dialog ended without a good login.
    bool Cancel() const { return m_Cancel; }
    void setCancel(bool v) { m_Cancel = v; }
    int TableID() const { return m_TableID; }
    void setTableID(int v) { m_TableID = v; }
    // "Yes" (exactly) turns the strong-password rule on.
    QString StrongPwdRequired() const { return m_StrongPwdRequired; }
    void setStrongPwdRequired(const QString& v) { m_StrongPwdRequired = v; }
    // Counted failures of the sales code of the last validation (0 after a failure on
    // the user ID). Failures are kept per sales code for the whole run.
    int FailureCount() const;
    int FieldIndex() const { return m_FieldIndex; }
    bool Valid() const { return m_Valid; }
    // Labels of the two boxes; empty reads as "User ID" / "Password".
    QString CaptionUserID() const;
    void setCaptionUserID(const QString& v) { m_CaptionUserID = v; }
    QString CaptionPassword() const;
    void setCaptionPassword(const QString& v) { m_CaptionPassword = v; }

    // Checks UserID and Password: sets Valid, FieldIndex and the failure count; on
    // success the user's row is loaded. Shows the login's boxes through rk_Prompt.
    void Validate();
    // The strong-password rule: at least 7 characters between the outer blanks, with a
    // digit and a letter or sign (ANSI 33-47, 58-126).
    static bool gfb_PwdStandardMet(const QString& sPwd);
    // Appends one event to Login.zol (seed line first in an empty file) and one row to
    // the login-security table (seed row first in an empty table). A row not inserted
    // shows "record did not insert"; the login goes on.
    void Login_Log(const QString& sTask, const QString& Status, const QString& sCode);

    // The dialog's Accept with the two boxes' texts.
    AcceptResult Accept(const QString& userEntry, const QString& passwordEntry);

    // What the entry of a user named by the caller's command line came to.
    enum class NamedResult {
        LoggedIn,  // UserID() holds the user's sales code (8 characters, blank-filled)
        Unknown,   // no such user of this store (UserID() emptied)
        Locked     // the user's sales code is locked (UserID() emptied)
    };
    // The entry of a user named by the caller (zolPell's /TVSC=) in place of the dialog:
    // the user is found as the dialog finds one of this store, and must not be locked.
    // No password is asked: the caller has logged the user in. The audit records the entry
    // as the dialog's would be: a refusal as a failed login, the entry with the login's
    // task text and the status "Sucessful".
    NamedResult NamedEntry(const QString& userEntry);
    // The "Reset Password" dialog's Accept with its two boxes: True with *sPwd (the trimmed
    // new password) when accepted; otherwise the box was shown and *sPwd is "".
    bool gfb_AcceptNewPassword(const QString& first, const QString& second, QString* sPwd);

    // Which program logs in: zolPell (login codes, history of 3) or zolFwr (history of 4).
    Program program() const { return m_Program; }
    void setProgram(Program p) { m_Program = p; }
    int HistoryDepth() const { return m_Program == Program::Fwr ? 4 : 3; }
    // The task text of a failed login: "Log in " and the program's file description.
    QString FailedLoginTask() const;

    // The tables the checks read and write; without them no user is ever found.
    void setTables(std::shared_ptr<UserLoginTables> tables) { m_Tables = std::move(tables); }
    UserLoginTables* tables() const { return m_Tables.get(); }
    std::shared_ptr<UserLoginTables> sharedTables() const { return m_Tables; }
    // The "Reset Password" dialog: shows it modally and returns its sPwd ("" when cancelled).
    using PasswordDialog = std::function<QString()>;
    PasswordDialog setPasswordDialog(PasswordDialog dialog);

    // The last user entry of the dialog (registry "Login" / "User ID"); empty before the
    // first good login, so the box holds nobody's code but the last user's.
    static QString LastUserEntry();
    // The F1 text of the login dialog.
    static QString HelpText();
    // The file of the audit lines: Login.zol in the data folder.
    static QString LoginFile();

private:
    bool CheckLogin();
    bool FindUser();
    bool CheckPassword();
    bool FirstSetup();
    bool ForcedChange(const QString& current);
    bool isLoginCode(const QString& entry) const;
    bool inHistory(const QString& candidate, const UserLoginRow& row);
    bool savePasswords(const UserLoginRow& row);
    QString showPasswordDialog();
    static QString countKey(const QString& salesCode);

    int m_TableIndex = 1;
    QString m_Application;
    QString m_StoreNumber;
    QString m_UserID;
    QString m_Password;
    bool m_Cancel = false;
    int m_TableID = 26;
    QString m_StrongPwdRequired;
    int m_FieldIndex = 0;
    bool m_Valid = false;
    QString m_CaptionUserID;
    QString m_CaptionPassword;
    bool m_HasPassword = false;
    Program m_Program = Program::Pell;
    QString m_CountedCode;              // the sales code FailureCount reads
    QHash<QString, int> m_Failures;     // counted failures per sales code
    std::shared_ptr<UserLoginTables> m_Tables;
    PasswordDialog m_PasswordDialog;
};

// The single login object, created on first use.
clsUserLogin& goUserLogin();
// Tests: a fresh login object (tables and dialog hooks are kept).
void gp_ResetUserLogin();
