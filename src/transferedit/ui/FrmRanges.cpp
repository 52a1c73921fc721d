/*
 * Collects a vendor and a zero-quantity choice in a small window and hands them to fwrRanges,
 * which validates them. Button clicks, function keys and a close request end in the same click
 * handlers; the keys get there from whichever child has the focus through an event filter. Picking
 * a vendor leads straight on to accepting, and a refused vendor leads back to picking. The first
 * accept or cancel that goes through sets done_, and both then ignore later calls.
 */
#include "transferedit/ui/FrmRanges.h"

#include "common/rk_Prompt.h"
#include "common/ui/rk_Keyboard.h"
#include "lookup/GridSetUpBackOffice.h"
#include "transfer/fwrGlobal.h"
#include "transferedit/fwrRanges.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmRanges::FrmRanges(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmRanges"));
    setWindowTitle(QStringLiteral("Select Criteria"));
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint) &
                   ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMaximizeButtonHint &
                   ~Qt::WindowMinimizeButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* label = new QLabel(QStringLiteral("Vendor"), this);
    label->setObjectName(QStringLiteral("LblCriteria1"));
    TxtVendor_ = new QLineEdit(this);
    TxtVendor_->setObjectName(QStringLiteral("TxtVendor"));
    TxtVendor_->setMinimumWidth(360);
    label->setBuddy(TxtVendor_);
    CmdSelVendor_ = new QPushButton(QStringLiteral("F9 Select Vendor"), this);
    CmdSelVendor_->setObjectName(QStringLiteral("CmdSelVendor"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(TxtVendor_, 0, 1);
    grid->addWidget(CmdSelVendor_, 0, 2);
    outer->addLayout(grid);
    Check1_ = new QCheckBox(QStringLiteral("Include Items that have Zero Quantity on Hand at sending Store "), this);
    Check1_->setObjectName(QStringLiteral("Check1"));
    Check1_->setChecked(true);
    outer->addWidget(Check1_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CmdAccept_ = new QPushButton(QStringLiteral("F10 Accept"), this);
    CmdAccept_->setObjectName(QStringLiteral("CmdAccept"));
    CmdEsc_ = new QPushButton(QStringLiteral("Esc Cancel"), this);
    CmdEsc_->setObjectName(QStringLiteral("CmdEsc"));
    buttons->addWidget(CmdAccept_);
    buttons->addWidget(CmdEsc_);
    outer->addLayout(buttons);
    // With auto-default off, Enter in the vendor box does not press one of these buttons.
    for (QPushButton* b : {CmdSelVendor_, CmdAccept_, CmdEsc_}) b->setAutoDefault(false);
    setTabOrder(TxtVendor_, CmdSelVendor_);
    setTabOrder(CmdSelVendor_, Check1_);
    setTabOrder(Check1_, CmdAccept_);
    setTabOrder(CmdAccept_, CmdEsc_);
    // findChildren returns the widgets that exist at this point, so one created below this line
    // would not pass its function keys to the dialog.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    connect(CmdSelVendor_, &QPushButton::clicked, this, &FrmRanges::CmdSelVendor_Click);
    connect(CmdAccept_, &QPushButton::clicked, this, &FrmRanges::CmdAccept_Click);
    connect(CmdEsc_, &QPushButton::clicked, this, &FrmRanges::CmdEsc_Click);
    // Form_Load. The department list, the item range and the sort options are never shown;
    // their filters take their opening values.
    fwrRanges::Open();
    Cancel = false;
    adjustSize();
}

QPushButton* FrmRanges::button(const QString& name) const { return findChild<QPushButton*>(name); }

// A vendor that can be read fills the box and is accepted at once, without a second key press.
// When ReadVendor fails, the window stays open with the box as it was.
void FrmRanges::CmdSelVendor_Click() {
    GridSetUpBackOffice::gsLookupVendor = GridSetUpBackOffice::gfs_SelectVendor();
    if (!fwrRanges::ReadVendor(GridSetUpBackOffice::gsLookupVendor)) return;
    TxtVendor_->setText(fwrRanges::VendorBoxText());
    CmdAccept_Click();
}

// Calls CmdSelVendor_Click on a refused vendor, which calls back here once a vendor has been read.
// The round ends when a vendor is accepted or when the selection yields none.
void FrmRanges::CmdAccept_Click() {
    if (done_) return;
    if (!fwrRanges::Accept(TxtVendor_->text(), Check1_->isChecked())) {
        rk_Prompt::show(fwrRanges::kInvalidVendor, fwrGlobal::kProductName);
        CmdSelVendor_Click();
        return;
    }
    // Set before the window closes, so that a second F10 or Esc still on its way cannot end the
    // dialog twice.
    done_ = true;
    QDialog::accept();
}

void FrmRanges::CmdEsc_Click() {
    if (done_) return;
    fwrRanges::Esc();
    Cancel = true;
    done_ = true;
    QDialog::reject();
}

// Sends Qt's own ways of closing a dialog through the cancel handler, so that Cancel is set for
// the caller. The handler calls QDialog::reject by its full name; a plain reject() would come back
// here.
void FrmRanges::reject() { CmdEsc_Click(); }

void FrmRanges::keyPressEvent(QKeyEvent* e) {
    switch (rk_Keyboard::gfi_KeyCodeOf(e)) {
    case 112: return;  // the help button does nothing
    case 120: return CmdSelVendor_Click();
    case 121: return CmdAccept_Click();
    case 27: return CmdEsc_Click();
    default: QDialog::keyPressEvent(e);
    }
}

bool FrmRanges::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int code = rk_Keyboard::gfi_KeyCodeOf(static_cast<QKeyEvent*>(event));
        if (code == 112 || code == 120 || code == 121 || code == 27) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            // Returning true keeps the key from the focused child and from travelling up to the
            // dialog, where it would be handled a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
