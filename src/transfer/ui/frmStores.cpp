/*
 * Lets the user choose the sending and the receiving store of a transfer. Load fills both lists
 * and selects the stores named in Source and Destination, so these must be set before it is
 * called. Accept refuses two equal stores, then writes the chosen numbers and labels back and sets
 * the global gbStoreToStore from them. gbHubSite decides whether the source can be chosen or is
 * fixed to this store.
 */
#include "transfer/ui/frmStores.h"

#include "common/rk_Conv.h"
#include "common/rk_Prompt.h"
#include "common/ui/rk_Combos.h"
#include "common/ui/rk_Keyboard.h"
#include "common/ui/rk_Twips.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "transfer/fwrGlobal.h"
#include "transfer/fwrTransferList.h"
#include "transfer/ui/fwrStoreComboBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
}

// Builds the controls only; both lists stay empty until Load runs.
frmStores::frmStores(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmStores"));
    setWindowTitle(QStringLiteral("Select Stores"));
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint) &
                   ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMaximizeButtonHint & ~Qt::WindowMinimizeButtonHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 12);
    auto* grid = new QGridLayout;
    const char* labels[2] = {"Source", "Destination"};
    for (int i = 0; i < 2; ++i) {
        lblSelect_[i] = new QLabel(QLatin1String(labels[i]), this);
        cboStore_[i] = new QComboBox(this);
        cboStore_[i]->setObjectName(QStringLiteral("cboStore%1").arg(i));
        cboStore_[i]->setMinimumWidth(280);
        lblSelect_[i]->setBuddy(cboStore_[i]);
        grid->addWidget(lblSelect_[i], i, 0);
        grid->addWidget(cboStore_[i], i, 1);
    }
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    outer->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const char* captions[2] = {"F10  Accept", "Esc Cancel"};
    for (int i = 0; i < 2; ++i) {
        cmdAcceptCancel_[i] = new QPushButton(QLatin1String(captions[i]), this);
        cmdAcceptCancel_[i]->setObjectName(QStringLiteral("cmdAcceptCancel%1").arg(i));
        cmdAcceptCancel_[i]->setAutoDefault(false);
        buttons->addWidget(cmdAcceptCancel_[i]);
    }
    outer->addLayout(buttons);
    connect(cmdAcceptCancel_[0], &QPushButton::clicked, this, &frmStores::Accept);
    connect(cmdAcceptCancel_[1], &QPushButton::clicked, this, &frmStores::reject);
    setTabOrder(cboStore_[0], cboStore_[1]);
    setTabOrder(cboStore_[1], cmdAcceptCancel_[0]);
    setTabOrder(cmdAcceptCancel_[0], cmdAcceptCancel_[1]);
    // Each control that can hold the focus is filtered, so the accept and cancel keys work
    // wherever the user is.
    for (QWidget* w : {static_cast<QWidget*>(cboStore_[0]), static_cast<QWidget*>(cboStore_[1]),
                       static_cast<QWidget*>(cmdAcceptCancel_[0]), static_cast<QWidget*>(cmdAcceptCancel_[1])})
        w->installEventFilter(this);
    // The size is given in twips and divided down to whole pixels.
    setFixedSize(6855 / rk_Twips::kPerPixel, 2955 / rk_Twips::kPerPixel);
}

void frmStores::Load() {
    for (QComboBox* box : cboStore_) {
        fwrStoreComboBox list(box);
        rk_Stores_Path::gp_FillStoreCombo(list, ZolDBRK_MSDE::gsDBDataPath, false);
        // The first entry is the starting choice before the selections below; -1 means no choice
        // in an empty list.
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    }
    if (gbHubSite)
        rk_Combos::gp_SelectItemData(cboStore_[0], static_cast<qint32>(std::nearbyint(rk_Conv::ValOrZero(Source))));
    else
        rk_Combos::gp_SelectItemData(cboStore_[0], fwrGlobal::giThisStoreIndex);
    rk_Combos::gp_SelectItemData(cboStore_[1], static_cast<qint32>(rk_Conv::ValOrZero(Destination)));
    // At a store the sending store is always this one.
    cboStore_[0]->setEnabled(gbHubSite);
}

bool frmStores::ValidStores() {
    // Compares the store numbers behind the entries, not their labels. A list without a choice
    // gives 0, so two empty lists count as the same store and are refused.
    if (cboStore_[0]->currentData().toInt() != cboStore_[1]->currentData().toInt()) return true;
    rk_Prompt::show(QStringLiteral("Source and Destination cannot be the same store\rSelect a different Source or "
                                   "Destination."),
                    fwrGlobal::kProductName, rk_Prompt::Icon::Critical);
    // The focus goes to the destination because the source box is disabled at a store that is not
    // the hub.
    cboStore_[1]->setFocus();
    return false;
}

// A refusal returns before anything is written, so the fields and the global keep their values and
// the window stays open.
void frmStores::Accept() {
    if (!ValidStores()) return;
    Canceled = false;
    // Source and Destination are written first because the store-to-store test below reads them.
    Source = QString::number(cboStore_[0]->currentData().toInt());
    SourceLabel = cboStore_[0]->currentText();
    Destination = QString::number(cboStore_[1]->currentData().toInt());
    DestinationLabel = cboStore_[1]->currentText();
    // The hub is known by its store number, as the list's Edit knows it: a store whose
    // name holds "Hub" is a store.
    fwrGlobal::gbStoreToStore = fwrTransferList::IsStoreToStore(Source, Destination, fwrGlobal::gsHubStoreNumber);
    hide();
    QDialog::accept();
}

// The Cancel button and Esc both end here. Source, Destination and their labels stay as they were,
// so the caller must look at Canceled before using them as a choice.
void frmStores::reject() {
    Canceled = true;
    QDialog::reject();
}

void frmStores::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Esc goes through the Cancel button, so key and click take the same path; it is dealt
        // with before the key helpers can see it.
        cmdAcceptCancel_[1]->click();
        return;
    }
    if (rk_Keyboard::gfb_FunctionKey(this, e) || rk_Keyboard::gfb_HotKey(this, e)) return;
    QDialog::keyPressEvent(e);
}

bool frmStores::eventFilter(QObject* watched, QEvent* event) {
    // The window sees every key before its controls.
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Only these two keys are taken from the controls; others go on, so the arrow keys still
        // move through a list.
        if (k->key() == Qt::Key_Escape || rk_Keyboard::gfi_KeyCodeOf(k) == 121) {
            // The key is handled here directly, and returning true keeps the control from handling
            // it a second time.
            keyPressEvent(k);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
