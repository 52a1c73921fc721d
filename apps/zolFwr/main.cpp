// zolFwr: the transfer program. main() only wires the libraries together: the table
// registry, the login's tables, the windows, then hands over to the start-up.
#include "common/rk_DateTime.h"
#include "common/rk_Prompt.h"
#include "station/clsUserLogin.h"
#include "station/zolDataPath_Ops.h"
#include "tables/zolUserLogin_Tables.h"
#include "transfer/fwrDBRK_Interface.h"
#include "transfer/fwrMain.h"
#include "transfer/ui/frmTransfer.h"
#include "transfer/ui/fwrMainUi.h"
#include "lookup/ui/frm_Lookup.h"
#include "transferedit/ui/frmTransferItems.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    rk_DateTime::gp_SettleLocalZone();
    // "--self-check" starts the Qt core only, checks what a start needs and ends, so it runs
    // on a machine with no display.
    bool selfCheck = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--self-check") == 0) selfCheck = true;
    std::unique_ptr<QCoreApplication> app;
    if (selfCheck) app = std::make_unique<QCoreApplication>(argc, argv);
    else app = std::make_unique<QApplication>(argc, argv);
    // The product name titles the message boxes.
    QCoreApplication::setApplicationName(QStringLiteral("Ferrow"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZOL_VERSION));

    fwrDBRK_Interface::gp_RegisterAll();
    zolUserLogin_Tables::gp_Install(clsUserLogin::Program::Fwr);
    // A box nobody can see goes to standard error and takes its default.
    const auto headlessBoxes = [] {
        rk_Prompt::install(std::make_unique<rk_Prompt::HeadlessPrompter>([](const QString& text) {
            std::fprintf(stderr, "zolFwr: %s\n", text.toLocal8Bit().constData());
            std::fflush(stderr);
        }));
    };
    if (selfCheck) {
        headlessBoxes();
        return fwrMain::SelfCheck();
    }
    fwrMainUi::gp_SetMainWindowFactory([] { return new frmTransfer; });
    fwrMainUi::gp_Install();
    frm_Lookup::gp_Install();
    frmTransferItems::gp_Install();
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        headlessBoxes();
        // Nor the Set Data Path window: the folder stays as the settings and command line give it.
        zolDataPath_Ops::gp_SetDataPathDialog([] {
            std::fprintf(stderr, "zolFwr: Select Data Path [shown to no one]\n");
            std::fflush(stderr);
        });
        fwrMain::SetNoScreen(QStringLiteral("no screen to log in on (Qt platform \"") + platform +
                             QStringLiteral("\"): zolFwr is a window program; start it on a desktop session or X display"));
    }

    int status = fwrMain::Main();
    if (status < 0) status = fwrMain::RunEventLoop();
    return status;
}
