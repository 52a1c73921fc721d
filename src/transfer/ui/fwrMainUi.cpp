#include "transfer/ui/fwrMainUi.h"

#include "common/rk_InstalledPrinters.h"
#include "common/ui/frmRKPRNT_PREVIEW.h"
#include "common/ui/rk_Forms.h"
#include "common/ui/rk_PromptBox.h"
#include "station/ui/frmRK_DATAPATH2.h"
#include "station/ui/frmRK_USER_LOGIN.h"
#include "station/zolUserLogin_Ops.h"
#include "transfer/fwrMain.h"
#include "transfer/ui/frmFWSplash.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>

namespace fwrMainUi {

namespace {

QPointer<QWidget> gMain;
QPointer<rk_Splash> gSplash;

MainWindowFactory& factorySlot() {
    static MainWindowFactory f;
    return f;
}

// Stands in for the transfer list: closing it ends the program as the list's unload does.
class frmFwrMainPlaceholder : public QMainWindow {
public:
    frmFwrMainPlaceholder() {
        setObjectName(QStringLiteral("frmTransfer"));
        setWindowTitle(QStringLiteral("Ferrow - Transfers"));
        auto* body = new QWidget(this);
        auto* layout = new QVBoxLayout(body);
        auto* label = new QLabel(QStringLiteral("Transfers"), body);
        label->setAlignment(Qt::AlignCenter);
        auto* exit = new QPushButton(QStringLiteral("Esc Exit"), body);
        exit->setObjectName(QStringLiteral("cmdExit"));
        exit->setShortcut(QKeySequence(Qt::Key_Escape));
        connect(exit, &QPushButton::clicked, this, &QWidget::close);
        layout->addWidget(label);
        layout->addWidget(exit, 0, Qt::AlignRight);
        setCentralWidget(body);
        resize(640, 400);
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        e->accept();
        fwrMain::ShutDown(fwrMain::kExitOk);
    }
};

// The machine's printers as Qt's print support lists them.
class QtPrinterSource : public rk_InstalledPrinters::PrinterSource {
public:
    QStringList DeviceNames() const override { return QPrinterInfo::availablePrinterNames(); }
    QString DefaultDeviceName() const override { return QPrinterInfo::defaultPrinterName(); }
};

}  // namespace

void gp_SetMainWindowFactory(MainWindowFactory factory) { factorySlot() = std::move(factory); }

QWidget* mainWindow() { return gMain; }

void gp_Install() {
    // The program ends through its shutdown, never because no window happens to be visible.
    QApplication::setQuitOnLastWindowClosed(false);
    rk_PromptBox::install();
    frmRK_DATAPATH2::gp_Install();
    frmRK_USER_LOGIN::gp_Install();
    rk_InstalledPrinters::install(std::make_unique<QtPrinterSource>());
    // Print-outs go to the printer the start-up chose (the pick-list assignment).
    frmRKPRNT_PREVIEW::setPrinterSource([] {
        const QString name = rk_InstalledPrinters::gfs_CurrentPrinter();
        const QPrinterInfo info = name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
        if (info.isNull()) return std::unique_ptr<QPrinter>();  // no printer installed
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    });
    fwrMain::Hooks h;
    h.login = [] { return zolUserLogin_Ops::gfb_UserLogin(); };
    h.showSplash = [] { gp_ShowSplash(gSplash, [] { return new frmFWSplash; }); };
    h.unloadSplash = [] { gp_UnloadSplash(gSplash); };
    h.showMainWindow = [] {
        if (!gMain) gMain = factorySlot() ? factorySlot()() : new frmFwrMainPlaceholder;
        gMain->setAttribute(Qt::WA_DeleteOnClose);
        gMain->show();
    };
    h.unloadForms = [] { rk_Forms::gp_UnloadAllForms(); };
    h.raiseMainWindow = [] {
        // The window the user works in is the modal one on top, when one is open.
        QWidget* w = QApplication::activeModalWidget();
        if (!w) w = gMain;
        if (!w) return;
        if (w->isMinimized()) w->showNormal();
        w->raise();
        w->activateWindow();
    };
    fwrMain::SetHooks(std::move(h));
}

}  // namespace fwrMainUi
