/*
 * Shows a small modal window while a pellAutoPoll wait runs, with a message and either a countdown
 * or a clock. gp_ShowWait builds the window, hands it to the wait's Run and returns Run's result.
 * The button, Escape and reject() all end in the same click on cmdCancel_, which calls Cancel on
 * the wait. The window does not close itself; gp_ShowWait hides it once Run has returned.
 */
#include "exchange/ui/frmAutoPoll.h"
#include "common/rk_DateTime.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

frmAutoPoll::frmAutoPoll(pellAutoPoll& wait, QWidget* parent) : QDialog(parent), wait_(wait) {
    setObjectName(QStringLiteral("frmAutoPoll"));
    // With CustomizeWindowHint only the hints named here apply, so the title bar has no close
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(18, 16, 18, 14);
    v->setSpacing(12);
    lblMessage_ = new QLabel(this);
    lblMessage_->setObjectName(QStringLiteral("lblMessage"));
    lblMessage_->setAlignment(Qt::AlignCenter);
    QFont bold = lblMessage_->font();
    bold.setBold(true);
    lblMessage_->setFont(bold);
    lblCount_ = new QLabel(QStringLiteral("..."), this);
    lblCount_->setObjectName(QStringLiteral("lblCount"));
    lblCount_->setAlignment(Qt::AlignCenter);
    lblCount_->setMinimumHeight(64);
    lblCount_->setStyleSheet(QStringLiteral("QLabel { background: black; color: #22dd44; font-size: 36pt; "
                                            "font-weight: bold; border-radius: 6px; }"));
    clockAutoPoll_ = new QLabel(this);
    clockAutoPoll_->setObjectName(QStringLiteral("clockAutoPoll"));
    clockAutoPoll_->setAlignment(Qt::AlignCenter);
    QFont big = clockAutoPoll_->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    clockAutoPoll_->setFont(big);
    cmdCancel_ = new QPushButton(QStringLiteral("Esc  Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    // Push buttons in a QDialog are auto-default, so without this Enter would cancel the wait.
    cmdCancel_->setAutoDefault(false);
    v->addWidget(lblMessage_);
    v->addWidget(lblCount_);
    v->addWidget(clockAutoPoll_);
    v->addWidget(cmdCancel_, 0, Qt::AlignHCenter);
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { wait_.Cancel(); });
    clockTimer_ = new QTimer(this);
    connect(clockTimer_, &QTimer::timeout, this,
            [this] { clockAutoPoll_->setText(rk_DateTime::gft_Time().toString(QStringLiteral("h:mm:ss AP"))); });
    clockTimer_->start(1000);
    // The timer first fires after a second; until then the clock would be blank.
    clockAutoPoll_->setText(rk_DateTime::gft_Time().toString(QStringLiteral("h:mm:ss AP")));
    setMinimumWidth(360);
}

bool frmAutoPoll::gp_ShowWait(pellAutoPoll& wait, QWidget* parent) {
    // When gbEnd is already set, the result is true with no window and no Run.
    if (pellAutoPoll::gbEnd) return true;
    // The window lives on the stack, so its pointer is valid only until this function returns.
    frmAutoPoll w(wait, parent);
    w.show();
    const bool result = wait.Run(&w);
    w.hide();
    return result;
}

void frmAutoPoll::setMessage(const QString& text) { lblMessage_->setText(text); }
void frmAutoPoll::setCount(const QString& text) { lblCount_->setText(text); }
// Shows one label and hides the other; before the first call neither is hidden.
void frmAutoPoll::showCountDown(bool countDown) {
    lblCount_->setVisible(countDown);
    clockAutoPoll_->setVisible(!countDown);
}
QString frmAutoPoll::messageText() const { return lblMessage_->text(); }
QString frmAutoPoll::countText() const { return lblCount_->text(); }

void frmAutoPoll::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        cmdCancel_->click();
        // Passing Escape on to QDialog would call reject() and click Cancel a second time.
        return;
    }
    QDialog::keyPressEvent(e);
}

// Esc and the window's close only reach the wait through Cancel.
void frmAutoPoll::reject() { cmdCancel_->click(); }
