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

// The user the caller's command line names (/TVSC=) in place of the dialog, the one rule
// of both programs: goUserLogin() is filled as for the login, then clsUserLogin::NamedEntry
// audits the entry. True when a user of this store who is not locked (UserID() then holds
// the sales code). Otherwise the "Login Failure" box says why, `log` (when given) receives
// the reason for the program's own log, and False: the program ends without its window.
bool gfb_AcceptNamedUser(const QString& userEntry, const std::function<void(const QString&)>& log = {});

}  // namespace zolUserLogin_Ops
