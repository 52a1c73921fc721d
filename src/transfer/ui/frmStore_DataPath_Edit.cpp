/*
 * Edits one store number and its folder in a modal window. showEvent copies the public fields into
 * the boxes and remembers the number it opened with; Accept copies the boxes back once ValidEntry
 * agrees. Accept starts disabled and is switched by typing or by a folder picked in Browse, so an
 * untouched entry cannot be accepted. The event filter sees the keys of both boxes first: it
 * steers Enter from box to box to Accept and keeps unwanted characters out of the store number.
 */
#include "transfer/ui/frmStore_DataPath_Edit.h"

#include "common/rk_Prompt.h"
#include "common/ui/rk_Buttons.h"
#include "common/ui/rk_Keyboard.h"
#include "common/ui/rk_TextUi.h"
#include "station/ui/frmRKFILE_PATH.h"
#include "transfer/fwrGlobal.h"
#include "transport/rk_Stores_Path.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmStore_DataPath_Edit::frmStore_DataPath_Edit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmStore_DataPath_Edit"));
    setWindowTitle(QStringLiteral("Store Data Path Edit"));
    // No control box: the dialog closes through its two buttons only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 12);
    outer->setSpacing(12);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    const char* labels[2] = {"Store", "Data Path"};
    for (int i = 0; i < 2; ++i) {
        lblEdit_[i] = new QLabel(QLatin1String(labels[i]), this);
        lblEdit_[i]->setObjectName(QStringLiteral("lblEdit%1").arg(i));
        txtEdit_[i] = new QLineEdit(this);
        txtEdit_[i]->setObjectName(QStringLiteral("txtEdit%1").arg(i));
        // The boxes get the key press before the dialog does, so only a filter can catch Enter and
        // the function keys ahead of them.
        txtEdit_[i]->installEventFilter(this);
        lblEdit_[i]->setBuddy(txtEdit_[i]);
        grid->addWidget(lblEdit_[i], i, 0);
    }
    // Four characters, the width to which the store list pads its numbers.
    txtEdit_[0]->setMaxLength(4);
    txtEdit_[0]->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    txtEdit_[1]->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 34);
    grid->addWidget(txtEdit_[0], 0, 1, Qt::AlignLeft);
    grid->addWidget(txtEdit_[1], 1, 1);
    cmdBrowse_ = new QPushButton(QStringLiteral("F3  Find"), this);
    cmdBrowse_->setObjectName(QStringLiteral("cmdBrowse"));
    grid->addWidget(cmdBrowse_, 1, 2);
    outer->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const char* captions[2] = {"F10  Accept", "Esc Cancel"};
    for (int i = 0; i < 2; ++i) {
        cmdAcceptCancel_[i] = new QPushButton(QLatin1String(captions[i]), this);
        cmdAcceptCancel_[i]->setObjectName(QStringLiteral("cmdAcceptCancel%1").arg(i));
        buttons->addWidget(cmdAcceptCancel_[i]);
    }
    outer->addLayout(buttons);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // of them; here Enter is handled by the event filter.
    for (QPushButton* b : {cmdBrowse_, cmdAcceptCancel_[0], cmdAcceptCancel_[1]}) b->setAutoDefault(false);
    setTabOrder(txtEdit_[0], txtEdit_[1]);
    setTabOrder(txtEdit_[1], cmdBrowse_);
    setTabOrder(cmdBrowse_, cmdAcceptCancel_[0]);
    setTabOrder(cmdAcceptCancel_[0], cmdAcceptCancel_[1]);

    connect(cmdBrowse_, &QPushButton::clicked, this, [this] { Browse(); });
    connect(cmdAcceptCancel_[0], &QPushButton::clicked, this, [this] { Accept(); });
    connect(cmdAcceptCancel_[1], &QPushButton::clicked, this, [this] { Cancel(); });
    // textEdited fires for the user's typing, not for setText, so filling the boxes in showEvent
    // leaves Accept disabled.
    for (int i = 0; i < 2; ++i)
        connect(txtEdit_[i], &QLineEdit::textEdited, this,
                [this](const QString& t) { rk_Buttons::gp_EnableWhenText(t, cmdAcceptCancel_[0]); });
    rk_Text::gp_ApplyFormLook(this);
}

void frmStore_DataPath_Edit::showEvent(QShowEvent* e) {
    // The caller's values arrive after construction: the window takes them when shown.
    Canceled = true;
    // EditMode changes nothing but the title; validation goes by the number the window opened
    // with.
    setWindowTitle(EditMode == 0 ? QStringLiteral("Add Store and Data Path") : QStringLiteral("Change Store and Data Path"));
    // Kept apart from Store so that ValidEntry can tell a changed number from the one given, even
    // after the box is edited.
    msOriginalStore = Store;
    txtEdit_[0]->setText(Store);
    txtEdit_[1]->setText(DataPath);
    cmdAcceptCancel_[0]->setEnabled(false);
    adjustSize();
    setFixedSize(sizeHint());
    txtEdit_[0]->setFocus();
    QDialog::showEvent(e);
}

// Checks the store number first, then the folder, and reports the first problem only, with the
// focus put on its box. Nothing is copied to the public fields here, so a refused entry leaves
// them as the caller set them.
bool frmStore_DataPath_Edit::ValidEntry() {
    QString message, hint;
    QLineEdit* offending = nullptr;
    const QString store = txtEdit_[0]->text();
    // A lookup is made only for a number that was changed: opened with "3", a typed "3" would find
    // its own row and be refused, while a typed "5" is refused if the lookup gives a folder for
    // it.
    if (!msOriginalStore.isEmpty() && msOriginalStore != store.trimmed() &&
        !rk_Stores_Path::GetStoreDataPathFwr(store, QString()).isEmpty()) {
        message = QStringLiteral("Store '") + store + QStringLiteral("' Already Defined");
        hint = QStringLiteral("Use a different store number");
        offending = txtEdit_[0];
    } else if (txtEdit_[1]->text().trimmed().isEmpty()) {
        message = QStringLiteral("Data Path Is Missing");
        hint = QStringLiteral("Use the 'Browse' operation to find a path.");
        offending = txtEdit_[1];
    } else if (const QString refusal = rk_Stores_Path::FolderNotCarried(QStringLiteral("Data Path"), txtEdit_[1]->text());
               !refusal.isEmpty()) {
        // Refused where it is typed: saved, it would come back with a "?" for each letter.
        rk_Prompt::show(refusal, fwrGlobal::kProductName, rk_Prompt::Icon::Critical, rk_Prompt::Buttons::OK);
        txtEdit_[1]->setFocus();
        // This branch has shown its own box and left offending null; going on to the common end
        // would return true and accept the folder.
        return false;
    }
    if (!offending) return true;
    rk_Prompt::show(message + QStringLiteral("\r\r") + hint, fwrGlobal::kProductName, rk_Prompt::Icon::Critical, rk_Prompt::Buttons::OK);
    offending->setFocus();
    return false;
}

void frmStore_DataPath_Edit::Accept() {
    // Accept is public and can be called without a click, so the button's state is tested here as
    // well.
    if (!cmdAcceptCancel_[0]->isEnabled() || !ValidEntry()) return;
    Canceled = false;
    Store = txtEdit_[0]->text();
    DataPath = txtEdit_[1]->text();
    hide();
    QDialog::accept();
}

void frmStore_DataPath_Edit::Browse() {
    frmRKFILE_PATH browser(this, false);
    const QString path = txtEdit_[1]->text();
    // With an empty box the browser keeps its own starting place.
    if (!path.isEmpty()) {
        // Where paths have no drive letters the "drive" is the mount point.
        browser.Drive = frmRKFILE_PATH::gfs_DriveOf(path);
        browser.Path = path;
    }
    browser.File.clear();
    browser.ShowFile = false;
    browser.exec();
    // This value does not outlive the dialog: Accept sets Canceled to False and Cancel sets it to
    // True, whatever the browser returned.
    Canceled = browser.Canceled;
    if (!browser.Canceled) {
        txtEdit_[1]->setText(browser.Path);
        // setText does not emit textEdited, so the Accept button has to be updated by hand after a
        // folder is picked.
        rk_Buttons::gp_EnableWhenText(browser.Path, cmdAcceptCancel_[0]);
    }
}

void frmStore_DataPath_Edit::Cancel() {
    Canceled = true;
    QDialog::reject();
}

// Esc and closing the window end in this virtual method. Cancel calls QDialog::reject by its full
// name; a plain reject() there would come back here without end.
void frmStore_DataPath_Edit::reject() { Cancel(); }

// Returning true swallows the key, so the box never sees it.
bool frmStore_DataPath_Edit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* e = static_cast<QKeyEvent*>(event);
    if (rk_Keyboard::gfb_FunctionKey(this, e)) return true;
    // Key_Return is the main key, Key_Enter the one on the number pad.
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (watched == txtEdit_[0]) {
        if (enter) {
            txtEdit_[1]->setFocus();
            return true;
        }
        const int code = rk_Keyboard::gfi_CharCodeOf(e);
        bool hasDecimalPoint = false;
        // Only typed characters are filtered: Esc, Tab and the function keys go on.
        if (code >= 32 && rk_Keyboard::gfi_NumericKey(code, hasDecimalPoint) == 0) return true;
    } else if (watched == txtEdit_[1] && enter) {
        // Enter in the folder box is swallowed even while Accept is disabled, so it does nothing
        // until there is an entry to accept.
        if (cmdAcceptCancel_[0]->isEnabled()) cmdAcceptCancel_[0]->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmStore_DataPath_Edit::keyPressEvent(QKeyEvent* e) {
    if (rk_Keyboard::gfb_FunctionKey(this, e)) return;
    // Enter from another control stops here, or QDialog would look for a default button to press.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(e);
}
