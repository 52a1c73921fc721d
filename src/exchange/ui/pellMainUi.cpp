/*
 * Connects start-up to the Widgets windows: gp_Install sets up the prompter, dialogs and web
 * window, then hands pellMain a set of hooks it calls at its own time. The hooks share two tracked
 * pointers, one for the main window and one for the splash, so no window is built during
 * installation itself.
 */
#include "exchange/ui/pellMainUi.h"

#include "common/ui/rk_Forms.h"
#include "common/ui/rk_PromptBox.h"
#include "exchange/pellMain.h"
#include "exchange/ui/frmAutoPoll.h"
#include "exchange/ui/frmHotTasks.h"
#include "exchange/ui/frmMain.h"
#include "exchange/ui/frmPellSplash.h"
#include "exchange/ui/frmWeb.h"
#include "station/ui/frmRK_DATAPATH2.h"
#include "station/ui/frmRK_USER_LOGIN.h"
#include "station/zolUserLogin_Ops.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>

namespace pellMainUi {

namespace {
// Becomes null by itself when the window is deleted, so ensureMain then builds a new one instead
// of reusing a dead pointer.
QPointer<frmMain> gMain;
QPointer<rk_Splash> gSplash;

frmMain* ensureMain() {
    if (!gMain) gMain = new frmMain;
    return gMain;
}
}  // namespace

frmMain* mainWindow() { return gMain; }

frmPellSplash* splash() { return qobject_cast<frmPellSplash*>(gSplash.data()); }

void gp_ShowSplash() {
    ::gp_ShowSplash(gSplash, [] { return new frmPellSplash; });
}

void gp_UnloadSplash() { ::gp_UnloadSplash(gSplash); }

void gp_Install() {
    // The main window hides while the task-list chooser or the store editor is open: the
    // program ends through its shutdown, never because no window happens to be visible.
    QApplication::setQuitOnLastWindowClosed(false);
    rk_PromptBox::install();
    frmRK_DATAPATH2::gp_Install();
    frmHotTasks::gp_InstallChooser();
    frmRK_USER_LOGIN::gp_Install();
    // The main window is looked up at each showing of the web window, because it does not exist
    // yet at this point.
    frmWeb::gp_Install([]() -> QWidget* { return gMain; });
    pellMain::Hooks h;
    h.login = [] { return zolUserLogin_Ops::gfb_UserLogin(); };
    h.showSplash = [] { gp_ShowSplash(); };
    h.unloadSplash = [] { gp_UnloadSplash(); };
    h.showMainWindow = [] { ensureMain()->show(); };
    h.showMainWindowModal = [] {
        frmMain* w = ensureMain();
        // Set before show(), since Qt applies a changed modality only when a window is next shown.
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        // Returns when the window is closed (or the program ends).
        QEventLoop loop;
        QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
        while (w && w->isVisible() && !pellMain::ProgramEnding()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    };
    h.mainWindowVisible = [] { return gMain && gMain->isVisible(); };
    h.showWait = [](pellAutoPoll& wait) { frmAutoPoll::gp_ShowWait(wait, gMain); };
    h.unloadForms = [] { rk_Forms::gp_UnloadAllForms(); };
    pellMain::SetHooks(std::move(h));
}

}  // namespace pellMainUi
