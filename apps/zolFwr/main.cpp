// zolFwr: the transfer program. main() only wires the libraries together: the table
// registry, the login's tables, the windows, then hands over to the start-up.
#include "common/rk_DateTime.h"
#include "station/clsUserLogin.h"
#include "tables/zolUserLogin_Tables.h"
#include "transfer/fwrDBRK_Interface.h"
#include "transfer/fwrMain.h"
#include "transfer/ui/frmTransfer.h"
#include "transfer/ui/fwrMainUi.h"
#include "lookup/ui/frm_Lookup.h"
#include "transferedit/ui/frmTransferItems.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    rk_DateTime::gp_SettleLocalZone();
    // "--self-check" starts the Qt core only and ends, so it runs on a machine with no display.
    bool selfCheck = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--self-check") == 0) selfCheck = true;
    std::unique_ptr<QCoreApplication> app;
    if (selfCheck) app = std::make_unique<QCoreApplication>(argc, argv);
    else app = std::make_unique<QApplication>(argc, argv);
    // The product name titles the message boxes.
    QCoreApplication::setApplicationName(QStringLiteral("Ferrow"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZOL_VERSION));
    if (selfCheck) return 0;

    fwrDBRK_Interface::gp_RegisterAll();
    zolUserLogin_Tables::gp_Install(clsUserLogin::Program::Fwr);
    fwrMainUi::gp_SetMainWindowFactory([] { return new frmTransfer; });
    fwrMainUi::gp_Install();
    frm_Lookup::gp_Install();
    frmTransferItems::gp_Install();

    int status = fwrMain::Main();
    if (status < 0) status = fwrMain::RunEventLoop();
    return status;
}
