#include "exchange/ui/frmWeb.h"

#include "exchange/pellHub_Web.h"
#include "exchange/pellPolling_Status_ops.h"
#include "transport/pellWeb_wMabry_Ops.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <exception>

namespace Web = pellWeb_wMabry_Ops;

std::function<void(frmWeb&)> frmWeb::gOnLoadForTests;

namespace {
QPointer<frmWeb> gShown;
}

frmWeb::frmWeb(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmWeb"));
    // Borderless and not in the task bar: it sits over the main window's activity list.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool);
    setModal(true);
    // 6540 x 4905 twips; the list at 120,120 (6255 x 3765), Cancel at 5340,4200 (1095 x 315).
    setFixedSize(436, 327);
    lstPellStatus_ = new QListWidget(this);
    lstPellStatus_->setObjectName(QStringLiteral("lstPellStatus"));
    lstPellStatus_->setGeometry(8, 8, 417, 251);
    lstPellStatus_->setStyleSheet(QStringLiteral("QListWidget { background: #000080; color: white; }"));
    cmdCancel_ = new QPushButton(QStringLiteral("Esc  Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setGeometry(356, 280, 73, 21);
    cmdCancel_->setAutoDefault(false);
    connect(cmdCancel_, &QPushButton::clicked, this, [this] {
        cmdCancel_->setEnabled(false);
        Web::LogWebCancel();
        Web::gbWebCancel = true;
    });
}

void frmWeb::load() {
    if (QWidget* p = parentWidget()) move(p->geometry().center() - rect().center());
    gsCurrentPollingMethod = pellHub_Web::gsCurrentPollingMethod;
    cmdCancel_->setEnabled(false);
    setWindowTitle((SiteFlag == QLatin1String("H") ? QStringLiteral("HUB") : QStringLiteral("STORE")) +
                   QStringLiteral(" Web Communication"));
    if (gOnLoadForTests) gOnLoadForTests(*this);
}

void frmWeb::addStatusLine(const QString& line) {
    lstPellStatus_->addItem(line);
    lstPellStatus_->setCurrentRow(lstPellStatus_->count() - 1);
}

void frmWeb::clearStatusLines() { lstPellStatus_->clear(); }

void frmWeb::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (activated_) return;
    activated_ = true;
    // The exchange starts once the window is up, from the event loop of its exec.
    QTimer::singleShot(0, this, [this] {
        cmdCancel_->setEnabled(true);
        running_ = true;
        if (exchange_) exchange_();
        running_ = false;
        accept();
    });
}

// Esc and the window's close only reach the session through Cancel; the window closes
// when the exchange is over.
void frmWeb::reject() {
    if (running_) {
        if (cmdCancel_->isEnabled()) cmdCancel_->click();
        return;
    }
    QDialog::reject();
}

void frmWeb::showModal(const QString& siteFlag, const QString& store, const std::function<void()>& exchange,
                       QWidget* parent) {
    frmWeb w(parent);
    w.SiteFlag = siteFlag;
    w.Store = store;
    std::exception_ptr failure;
    w.exchange_ = [&] {
        try {
            exchange();
        } catch (...) {
            // Carried out of the event loop and raised again in the task's own call.
            failure = std::current_exception();
        }
    };
    w.load();
    Web::SetStatusList(&w);
    pellPolling_Status_ops::SetStatusList(QStringLiteral("WEB"), &w);
    gShown = &w;
    w.exec();
    gShown = nullptr;
    pellPolling_Status_ops::SetStatusList(QStringLiteral("WEB"), nullptr);
    Web::SetStatusList(nullptr);
    if (failure) std::rethrow_exception(failure);
}

void frmWeb::gp_Install(std::function<QWidget*()> parent) {
    pellHub_Web::WebForm form;
    form.show = [parent](const QString& siteFlag, const QString& store, const std::function<void()>& exchange) {
        showModal(siteFlag, store, exchange, parent ? parent() : nullptr);
    };
    form.close = [] {
        if (gShown) gShown->hide();
    };
    pellHub_Web::SetWebForm(std::move(form));
}
