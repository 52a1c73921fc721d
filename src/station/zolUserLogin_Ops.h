#pragma once
// The login of both programs: fills the login object, reads the strong-password setting
// from ZOL.INI and shows the login dialog. The dialog lives in the windows library and is
// reached through the hook below, which frmRK_USER_LOGIN::gp_Install() sets; the tables
// are installed with zolUserLogin_Tables::gp_Install().
#include "station/clsUserLogin.h"

#include <functional>

namespace zolUserLogin_Ops {

// Shows the login dialog modally over goUserLogin().
using LoginDialog = std::function<void()>;
// Installs the dialog gfb_UserLogin shows; returns the previous one.
LoginDialog gp_SetLoginDialog(LoginDialog dialog);

// The login: True after a good login (goUserLogin().UserID() then holds the sales code,
// 8 characters blank-filled); False when the user left the dialog, was locked, failed six
// times, or no dialog or no tables are installed (runs without a window).
bool gfb_UserLogin();

// The entry of the user named by the caller's command line (`userEntry`), without the
// dialog: goUserLogin() is filled as for the login, then clsUserLogin::NamedEntry.
clsUserLogin::NamedResult gfb_NamedUserLogin(const QString& userEntry);

}  // namespace zolUserLogin_Ops
