// zolPell: the host-communications program. main() only wires the libraries together:
// the table modules, the task entries, the windows (or none, in the unattended modes),
// then hands over to the start-up.
#include "pellTasks_Register.h"

#include "common/rk_DateTime.h"
#include "common/rk_Prompt.h"
#include "common/rk_Shell.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMain.h"
#include "exchange/ui/frmHotTasks.h"
#include "exchange/ui/frmMain.h"
#include "exchange/ui/frmSelectTask.h"
#include "exchange/ui/frmView_Log.h"
#include "exchange/ui/pellMainUi.h"
#include "station/clsDataPath.h"
#include "tables/zolUserLogin_Tables.h"
#include "exchange/pellTables.h"
#include "transport/ui/frmStoreDefaults_Edit.h"
#include "transport/ui/frmStoreDefine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    rk_DateTime::gp_SettleLocalZone();
    // "--self-check" starts the Qt core only and ends, so it runs on a machine with no display.
    QStringList args;
    bool selfCheck = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--self-check") == 0) selfCheck = true;
        args << QString::fromLocal8Bit(argv[i]);
    }
    const bool unattended = pellMain::IsUnattendedCommandLine(args.join(QLatin1Char(' ')));
    std::unique_ptr<QCoreApplication> app;
    if (selfCheck || unattended) app = std::make_unique<QCoreApplication>(argc, argv);
    else app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ZOL Pell"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZOL_VERSION));
    if (selfCheck) return 0;

    pellTables::gp_RegisterAll();
    zolUserLogin_Tables::gp_Install(clsUserLogin::Program::Pell);
    pellTasks_Register::gp_RegisterAll();

    if (unattended) {
        // Nobody answers a box: its text and the default answer taken go to the log (to
        // standard error while no data folder's log can be written).
        rk_Prompt::install(std::make_unique<rk_Prompt::HeadlessPrompter>(&pellMain::UnattendedPromptLine));
    } else {
        pellMainUi::gp_Install();
        // The log viewer, the task-list editor with its store paths dialog ("&Edit Path"),
        // and the store editor behind "&Settings".
        frmMain::SetLogViewer([](QWidget* parent) { frmView_Log::ShowViewer(parent); });
        frmHotTasks::SetEditor([] { frmSelectTask::Edit(QApplication::activeWindow()); });
        frmSelectTask::SetPathEditor([](QWidget* parent) { return frmStoreDefaults_Edit::Edit(parent); });
        frmMain::SetStoreEditor([](QWidget* parent) { frmStoreDefine::ShowEditor(parent); });
    }

    int status = pellMain::Main();
    if (status < 0) status = pellMain::RunEventLoop();
    return status;
}
