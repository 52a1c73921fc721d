#include "station/zolUserLogin_Ops.h"

#include "common/clsINI_Services.h"
#include "common/rk_Files.h"
#include "common/rk_Messages.h"
#include "station/clsDataPath.h"

#include <QCoreApplication>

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
    if (UserLoginTables* t = login.tables()) login.setStoreNumber(QString::number(t->SiteStoreNumber()));
    login.setCaptionUserID(QStringLiteral("Sales Code"));
    login.setCaptionPassword(QStringLiteral("Password"));
    login.setCancel(false);
    return login;
}
}  // namespace

clsUserLogin::NamedResult gfb_NamedUserLogin(const QString& userEntry) { return prepared().NamedEntry(userEntry); }

bool gfb_UserLogin() {
    clsUserLogin& login = prepared();

    clsINI_Services& ini = goINI_Services();
    ini.File_Name(rk_Files::gfs_AddBackslash(goDataPath().DataPath()) + QStringLiteral("ZOL.INI"));
    if (ini.FileOpen())
        login.setStrongPwdRequired(
            ini.GetValue(QStringLiteral("DISPLAY"), QStringLiteral("Strong Security Password required"),
                         QStringLiteral("No")));

    // No window or no tables: nobody can log in.
    if (!dialogHook() || !login.tables()) return false;
    dialogHook()();
    QCoreApplication::processEvents();
    return !login.Cancel();
}

}  // namespace zolUserLogin_Ops
