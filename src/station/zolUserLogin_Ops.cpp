/*
 * Decides whether a user may enter, either through the installed login dialog or from a name given
 * on the command line. Both ways begin with prepared(), which resets the shared goUserLogin()
 * object, and leave their details in that object while the returned bool tells the program whether
 * to go on. The dialog way needs the hook and the tables installed beforehand.
 */
#include "station/zolUserLogin_Ops.h"

#include "common/clsINI_Services.h"
#include "common/rk_Files.h"
#include "common/rk_Conv.h"
#include "common/rk_Messages.h"
#include "common/rk_Prompt.h"
#include "station/clsDataPath.h"

#include <QCoreApplication>

#include <exception>

namespace zolUserLogin_Ops {

namespace {
LoginDialog& dialogHook() {
    static LoginDialog d;
    return d;
}
}  // namespace

LoginDialog gp_SetLoginDialog(LoginDialog dialog) {
    LoginDialog previous = std::move(dialogHook());
    dialogHook() = std::move(dialog);
    return previous;
}

namespace {
// Step 1 of the login: the object's table, captions and this site's store number.
clsUserLogin& prepared() {
    clsUserLogin& login = goUserLogin();
    const bool fwr = login.program() == clsUserLogin::Program::Fwr;
    login.setTableID(fwr ? 4 : 26);
    login.setTableIndex(1);
    login.setApplication(rk_Messages::gfs_ProductName());
    // Without tables there is nothing to ask, and the store number keeps the value it had.
    if (UserLoginTables* t = login.tables()) login.setStoreNumber(QString::number(t->SiteStoreNumber()));
    login.setCaptionUserID(QStringLiteral("Sales Code"));
    login.setCaptionPassword(QStringLiteral("Password"));
    // Clears what an earlier login left behind, because gfb_UserLogin takes its answer from this
    // flag once the dialog has closed.
    login.setCancel(false);
    return login;
}
}  // namespace

bool gfb_AcceptNamedUser(const QString& userEntry, const std::function<void(const QString&)>& log) {
    const QString named = rk_Conv::Trim(userEntry);
    clsUserLogin& login = prepared();
    // Starting from Unknown makes a lookup that throws end in the same refusal as a name that is
    // not found.
    clsUserLogin::NamedResult r = clsUserLogin::NamedResult::Unknown;
    try {
        r = login.NamedEntry(named);
    } catch (const std::exception&) {
        // A user who cannot be looked up is not let in.
        login.setUserID(QString());
    }
    // The log line is written before the box opens, so the reason is already on record while the
    // box waits for the user.
    auto refuse = [&](const QString& why, const QString& box) {
        if (log) log(why);
        rk_Prompt::show(box, QStringLiteral("Login Failure"), rk_Prompt::Icon::Critical);
        return false;
    };
    switch (r) {
    case clsUserLogin::NamedResult::LoggedIn: return true;
    case clsUserLogin::NamedResult::Locked:
        return refuse(QStringLiteral("The user named on the command line is locked [") + named + QLatin1Char(']'),
                      QStringLiteral("You have been locked due to log in Failure. Application will be closed"));
    case clsUserLogin::NamedResult::Unknown: break;
    }
    return refuse(QStringLiteral("The user named on the command line is no user of store ") + login.StoreNumber() +
                      QStringLiteral(" [") + named + QLatin1Char(']'),
                  QStringLiteral("The user named on the command line (") + named +
                      QStringLiteral(") is not a user of this store. Application will be closed"));
}

bool gfb_UserLogin() {
    clsUserLogin& login = prepared();

    clsINI_Services& ini = goINI_Services();
    ini.File_Name(rk_Files::gfs_AddBackslash(goDataPath().DataPath()) + QStringLiteral("ZOL.INI"));
    // When the file cannot be opened the strong-password setting stays as the object has it; a
    // file without the key gives "No".
    if (ini.FileOpen())
        login.setStrongPwdRequired(
            ini.GetValue(QStringLiteral("DISPLAY"), QStringLiteral("Strong Security Password required"),
                         QStringLiteral("No")));

    // No window or no tables: nobody can log in.
    if (!dialogHook() || !login.tables()) return false;
    dialogHook()();
    // Works off events still queued when the dialog closes, such as repaints, before the caller
    // goes on.
    QCoreApplication::processEvents();
    return !login.Cancel();
}

}  // namespace zolUserLogin_Ops
