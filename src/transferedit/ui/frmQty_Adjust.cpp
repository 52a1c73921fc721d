/*
 * Edits a single transfer line in place in the shared gTransferLineEdit, with one of two panels
 * shown according to Mode. The caller copies a line there before creating the dialog and copies it
 * back if Cancel is false. The checks and the final accept belong to fwrQtyAdjust; this window
 * passes them the typed text and shows their verdict as a message, a prompt or a returned focus. A
 * quantity is checked on opening, on leaving its box and on accepting, while checking_ and done_
 * hold off the focus check when the window itself moves the focus.
 */
#include "transferedit/ui/frmQty_Adjust.h"

#include "common/rk_Conv.h"
#include "common/rk_Prompt.h"
#include "common/ui/rk_Keyboard.h"
#include "common/zolFormats.h"
#include "transfer/fwrGlobal.h"
#include "transfer/fwrTransferLines.h"
#include "transferedit/fwrQtyAdjust.h"
#include "transferedit/fwrTransferItems.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace A = fwrQtyAdjust;

namespace {

// Returns a reference, so an assignment through line() changes the shared line at once.
TransferLine& line() { return fwrTransferLines::gTransferLineEdit; }

QString general(double v) { return rk_Conv::NumText(v); }

void colour(QLabel* l, const QColor& fg, const QColor& bg) {
    // A label does not paint its Window colour unless it fills its own background.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, fg);
    p.setColor(QPalette::Window, bg);
    l->setPalette(p);
    l->setWordWrap(true);
}

}  // namespace

frmQty_Adjust::frmQty_Adjust(int mode, QWidget* parent) : QDialog(parent), Mode(mode) {
    setObjectName(QStringLiteral("frmQty_Adjust"));
    setWindowTitle(QStringLiteral("Adjust Transfer Quantity"));
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint) &
                   ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMaximizeButtonHint &
                   ~Qt::WindowMinimizeButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* head = new QFormLayout;
    const char* headers[5] = {"From Store", "To Store", "S/L", "Item ID", "Description"};
    const QString values[5] = {line().FromStore, line().ToStore, zolFormats::gfs_FormatSL(line().SL), line().ItemID,
                               line().Description};
    for (int i = 0; i < 5; ++i) {
        lblHeader_[i] = new QLabel(values[i].trimmed(), this);
        lblHeader_[i]->setObjectName(QStringLiteral("lblHeader%1").arg(i));
        head->addRow(QLatin1String(headers[i]), lblHeader_[i]);
    }
    outer->addLayout(head);

    const char* editLabels[4] = {"Qty Transfer Out", "Qty On Hand", "Qty Transfer In", "Qty Received"};
    // Both panels are built whatever the mode, so the indexes into txtEdit_ and lblMessage_ stay
    // valid; the constructor hides the unused panel further down.
    for (int p = 0; p < 2; ++p) {
        panel_[p] = new QWidget(this);
        panel_[p]->setObjectName(QStringLiteral("picMode%1").arg(p));
        auto* form = new QFormLayout(panel_[p]);
        for (int k = 0; k < 2; ++k) {
            // Even indexes are typed boxes and odd ones are display boxes: panel 0 holds 0 and 1,
            // panel 1 holds 2 and 3.
            const int i = p * 2 + k;
            txtEdit_[i] = new QLineEdit(panel_[p]);
            txtEdit_[i]->setObjectName(QStringLiteral("txtEdit%1").arg(i));
            txtEdit_[i]->setMaximumWidth(120);
            if (k == 1) {
                // A grey display box.
                txtEdit_[i]->setReadOnly(true);
                txtEdit_[i]->setFocusPolicy(Qt::NoFocus);
                QPalette pal = txtEdit_[i]->palette();
                pal.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
                txtEdit_[i]->setPalette(pal);
            }
            form->addRow(QLatin1String(editLabels[i]), txtEdit_[i]);
        }
        if (p == 0) {
            cboStatus_ = new QComboBox(panel_[p]);
            cboStatus_->setObjectName(QStringLiteral("cboStatus"));
            form->addRow(QStringLiteral("Status"), cboStatus_);
        }
        lblMessage_[p] = new QLabel(p == 0 ? A::kOutMessage : A::kInMessage, panel_[p]);
        lblMessage_[p]->setObjectName(QStringLiteral("lblMessage%1").arg(p));
        if (p == 0) colour(lblMessage_[p], Qt::white, QColor(0, 0, 0xFF));
        else colour(lblMessage_[p], Qt::black, QColor(0x80, 0xFF, 0xFF));
        lblMessage_[p]->setVisible(false);
        form->addRow(lblMessage_[p]);
        outer->addWidget(panel_[p]);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const char* captions[2] = {"F10  Accept", "Esc  Cancel"};
    for (int i = 0; i < 2; ++i) {
        cmdOkCancel_[i] = new QPushButton(QLatin1String(captions[i]), this);
        cmdOkCancel_[i]->setObjectName(QStringLiteral("cmdOkCancel%1").arg(i));
        cmdOkCancel_[i]->setAutoDefault(false);
        buttons->addWidget(cmdOkCancel_[i]);
        connect(cmdOkCancel_[i], &QPushButton::clicked, this, [this, i] { cmdOkCancel_Click(i); });
    }
    outer->addLayout(buttons);
    setTabOrder(txtEdit_[0], cboStatus_);
    setTabOrder(cboStatus_, txtEdit_[2]);
    setTabOrder(txtEdit_[2], cmdOkCancel_[0]);
    setTabOrder(cmdOkCancel_[0], cmdOkCancel_[1]);
    // Runs after the last widget is created, since a later one would miss the keys and the focus
    // checks handled in eventFilter.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // activated fires for a choice made by the user and not for setCurrentIndex, so filling the
    // list below does not write to the line. The first letter of the chosen entry is the status
    // code stored.
    connect(cboStatus_, &QComboBox::activated, this,
            [this](int k) { line().Status = cboStatus_->itemText(k).left(1); });

    // Form_Load.
    onHand_ = A::ReadItem();
    panel_[0]->setVisible(Mode == 0);
    panel_[1]->setVisible(Mode == 1);
    // Filling and showing the boxes must not set off the checks for leaving a box.
    checking_ = true;
    if (Mode == 0) {
        txtEdit_[0]->setText(general(line().QtyOnXfer));
        txtEdit_[1]->setText(general(onHand_));
        const A::Check c = A::CheckOut(txtEdit_[0]->text(), onHand_);
        lblMessage_[0]->setVisible(c == A::Check::Warn || c == A::Check::Refuse);
        // The entries offered depend on the line's present status, so the index has to be looked
        // up in this same list.
        const QStringList entries = A::StatusEntries(line().Status);
        cboStatus_->addItems(entries);
        cboStatus_->setCurrentIndex(A::StatusIndex(entries, line().Status));
    } else {
        txtEdit_[2]->setText(general(A::StillToCome()));
        txtEdit_[3]->setText(general(line().BaseQty));
        // The opening check sets the status the quantity still to come gives.
        lblMessage_[1]->setVisible(A::CheckIn(txtEdit_[2]->text()) == A::Check::Warn);
    }
    checking_ = false;
    adjustSize();
    // Needs the final size, hence after adjustSize. On a work area of 1920 by 1040 at the origin,
    // a 400 by 300 window has its centre at (199,149), and (959,519) minus that puts its corner at
    // (760,370).
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

// The prompt takes the focus from the box; checking_ keeps that loss from running the same check
// and raising a second prompt. The focus is given back after the flag is cleared.
void frmQty_Adjust::refuseNumber(QLineEdit* box) {
    checking_ = true;
    rk_Prompt::show(fwrTransferItems::kValidNumber, fwrGlobal::kProductName);
    checking_ = false;
    box->setFocus();
}

// Warn and Refuse show the same message, but a refused quantity also gets the focus back, while a
// warned one may be left.
bool frmQty_Adjust::leaveOut() {
    const A::Check c = A::CheckOut(txtEdit_[0]->text(), onHand_);
    if (c == A::Check::NotNumber) {
        refuseNumber(txtEdit_[0]);
        return false;
    }
    lblMessage_[0]->setVisible(c == A::Check::Warn || c == A::Check::Refuse);
    if (c == A::Check::Refuse) {
        txtEdit_[0]->setFocus();
        return false;
    }
    return true;
}

// Here a warning shows the message and puts the focus back. CheckIn also sets the line's status
// from the typed quantity, so calling it is more than a test.
bool frmQty_Adjust::leaveIn() {
    const A::Check c = A::CheckIn(txtEdit_[2]->text());
    if (c == A::Check::NotNumber) {
        refuseNumber(txtEdit_[2]);
        return false;
    }
    lblMessage_[1]->setVisible(c == A::Check::Warn);
    if (c == A::Check::Warn) txtEdit_[2]->setFocus();
    return true;
}

// Index 0 accepts and index 1 cancels. A refused accept returns before done_ is set, leaving the
// window open for another try.
void frmQty_Adjust::cmdOkCancel_Click(int index) {
    if (done_) return;
    if (index == 1) {
        Cancel = true;
        done_ = true;
        QDialog::reject();
        return;
    }
    if (Mode == 0) {
        if (!rk_Conv::IsNumeric(txtEdit_[0]->text())) {
            // Reuses the leaving check for its prompt and focus. Text that is not numeric must not
            // reach Accept.
            leaveOut();
            return;
        }
        // Accept has the last word on the quantity sent, since F10 can arrive while the box still
        // has the focus and its leaving check has not run.
        if (!A::Accept(0, txtEdit_[0]->text())) {
            lblMessage_[0]->setVisible(true);
            txtEdit_[0]->setFocus();
            return;
        }
    } else {
        if (!rk_Conv::IsNumeric(txtEdit_[2]->text())) {
            leaveIn();
            return;
        }
        // Run again for its effect on the line's status, because F10 pressed inside the box skips
        // the leaving check. Its verdict is not read, so a warning does not hold up the accept.
        A::CheckIn(txtEdit_[2]->text());
        A::Accept(1, txtEdit_[2]->text());
    }
    // Cancel starts as true, so the caller takes the line back after this path alone.
    Cancel = false;
    done_ = true;
    QDialog::accept();
}

// Any close request that Qt turns into reject counts as Cancel.
void frmQty_Adjust::reject() { cmdOkCancel_Click(1); }

void frmQty_Adjust::keyPressEvent(QKeyEvent* e) {
    switch (rk_Keyboard::gfi_KeyCodeOf(e)) {
    case 121: return cmdOkCancel_Click(0);
    case 27: return cmdOkCancel_Click(1);
    default: QDialog::keyPressEvent(e);
    }
}

// Makes Enter walk through the window, handles F10 and Esc from a focused child, and checks a
// quantity when its box is left. Handled keys return true; focus events go on to the widget, which
// needs them for its own state.
bool frmQty_Adjust::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int code = rk_Keyboard::gfi_KeyCodeOf(k);
        if (code == 121 || code == 27) {
            keyPressEvent(k);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == txtEdit_[0] || watched == txtEdit_[2]) {
                auto* box = static_cast<QLineEdit*>(watched);
                // Moving the cursor to the end without marking drops the selection before the
                // focus moves on.
                if (!box->isReadOnly()) box->end(false);
                focusNextChild();
            } else if (watched != cmdOkCancel_[0] && watched != cmdOkCancel_[1]) {
                // From other widgets, such as the status list, Enter goes to Accept without
                // pressing it, so it takes a second Enter to save.
                cmdOkCancel_[0]->setFocus();
            } else {
                static_cast<QPushButton*>(watched)->click();
            }
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && (watched == txtEdit_[0] || watched == txtEdit_[2])) {
        auto* box = static_cast<QLineEdit*>(watched);
        // Queued, because a mouse click that gives the focus goes on to place the cursor and would
        // undo a selection made right now.
        QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (event->type() == QEvent::FocusOut && !checking_ && !done_ && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup is not leaving the box, so the quantity
        // is not judged then.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == txtEdit_[0] && Mode == 0) leaveOut();
            else if (watched == txtEdit_[2] && Mode == 1) leaveIn();
        }
    }
    return QDialog::eventFilter(watched, event);
}
