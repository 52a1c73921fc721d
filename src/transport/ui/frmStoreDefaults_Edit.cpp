/*
 * Edits one store's folders in a small modal window, with rk_Stores_Path::goStorePath as both
 * input and output. The constructor looks up the store named there and fills the boxes, Accept
 * checks the folders and copies the boxes back, and Cancel leaves goStorePath without the typed
 * text. CancelDefault carries the outcome to Edit, so each way of closing the window has to go
 * through Accept or Cancel. The event filter on the four boxes enables the Accept button.
 */
#include "transport/ui/frmStoreDefaults_Edit.h"

#include "common/rk_Prompt.h"
#include "common/ui/rk_TextUi.h"
#include "station/clsDataPath.h"
#include "transport/rk_Stores_Path.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

frmStoreDefaults_Edit::frmStoreDefaults_Edit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmStoreDefaults_Edit"));
    setWindowTitle(QStringLiteral("Task List Editor Defaults"));
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowMaximizeButtonHint &
                   ~Qt::WindowContextHelpButtonHint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 12);
    outer->setSpacing(12);
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    const char* labels[4] = {"Data Path", "Export Path", "Import Path", "Store"};
    for (int i = 0; i < 4; ++i) {
        txtEdit_[i] = new QLineEdit(this);
        txtEdit_[i]->setObjectName(QStringLiteral("txtEdit%1").arg(i));
        // The filter sees the focus enter and leave each box, which drives both the text selection
        // and the Accept button.
        txtEdit_[i]->installEventFilter(this);
        if (i < 3) txtEdit_[i]->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 32);
    }
    txtEdit_[3]->setMaxLength(4);
    txtEdit_[3]->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    // The store box is shown first but was created last, so in Qt's default tab order it comes
    // after the three folders.
    form->addRow(QStringLiteral("Store"), txtEdit_[3]);
    for (int i = 0; i < 3; ++i) form->addRow(QLatin1String(labels[i]), txtEdit_[i]);
    outer->addLayout(form);

    auto* buttons = new QHBoxLayout;
    cmdHelp_ = new QPushButton(QStringLiteral("F1  Help"), this);
    cmdHelp_->setObjectName(QStringLiteral("cmdHelp"));
    cmdOkCancel_[0] = new QPushButton(QStringLiteral("F10  Accept"), this);
    cmdOkCancel_[0]->setObjectName(QStringLiteral("cmdOkCancel0"));
    cmdOkCancel_[1] = new QPushButton(QStringLiteral("Esc  Cancel"), this);
    cmdOkCancel_[1]->setObjectName(QStringLiteral("cmdOkCancel1"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a box would then
    // press one of them.
    for (QPushButton* b : {cmdHelp_, cmdOkCancel_[0], cmdOkCancel_[1]}) b->setAutoDefault(false);
    buttons->addWidget(cmdHelp_);
    buttons->addStretch(1);
    buttons->addWidget(cmdOkCancel_[0]);
    buttons->addWidget(cmdOkCancel_[1]);
    outer->addLayout(buttons);
    connect(cmdOkCancel_[0], &QPushButton::clicked, this, [this] { Accept(); });
    connect(cmdOkCancel_[1], &QPushButton::clicked, this, [this] { Cancel(); });
    rk_Text::gp_ApplyFormLook(this);

    // Opening: what the boxes show comes from the lookup of the store passed in.
    CancelDefault = false;
    // Stays disabled until the focus leaves a box while some folder is filled in, even when the
    // lookup below has filled the boxes.
    cmdOkCancel_[0]->setEnabled(false);
    auto& rec = rk_Stores_Path::goStorePath;
    const QString found = rk_Stores_Path::GetStoreDataPath(rec.Store, goDataPath().DataPath());
    // An empty string and a single space both fail this test. All four boxes then stay empty, the
    // store box included.
    if (found > QStringLiteral(" ")) {
        txtEdit_[0]->setText(rec.DataPath);
        txtEdit_[1]->setText(rec.ExportPath);
        txtEdit_[2]->setText(rec.ImportPath);
        txtEdit_[3]->setText(rec.Store);
    }
}

// The answer comes from CancelDefault, not from exec's result. The flag starts as false, so the
// window must not close by a route that skips Cancel without being an accept.
bool frmStoreDefaults_Edit::Edit(QWidget* parent) {
    frmStoreDefaults_Edit w(parent);
    w.exec();
    return !w.CancelDefault;
}

void frmStoreDefaults_Edit::Accept() {
    // A folder the files cannot keep is refused here, where it was typed.
    const char* what[3] = {"Data Path", "Export Path", "Import Path"};
    // All three folders are checked before any is copied, so a refusal leaves goStorePath
    // unchanged. The first refused box gets the focus and the window stays open.
    for (int i = 0; i < 3; ++i) {
        const QString refusal = rk_Stores_Path::FolderNotCarried(QLatin1String(what[i]), txtEdit_[i]->text());
        if (refusal.isEmpty()) continue;
        rk_Prompt::show(refusal, windowTitle(), rk_Prompt::Icon::Critical, rk_Prompt::Buttons::OK);
        txtEdit_[i]->setFocus();
        return;
    }
    auto& rec = rk_Stores_Path::goStorePath;
    rec.DataPath = txtEdit_[0]->text();
    rec.ExportPath = txtEdit_[1]->text();
    rec.ImportPath = txtEdit_[2]->text();
    // The store goes back as typed; the paths window pads it when it fills its row, "12" becoming
    // "0012".
    rec.Store = txtEdit_[3]->text();
    CancelDefault = false;
    accept();
}

void frmStoreDefaults_Edit::Cancel() {
    CancelDefault = true;
    // Calls the base class by name, because this class's own reject calls Cancel and the two would
    // otherwise call each other without end.
    QDialog::reject();
}

// QDialog calls reject for Esc and for the title-bar close, so both set CancelDefault as the
// button does.
void frmStoreDefaults_Edit::reject() { Cancel(); }

bool frmStoreDefaults_Edit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // The selection waits for the next pass of the event loop, because the mouse click that
        // gives the focus would place the cursor afterwards and undo it. With the box as context,
        // the timer does nothing if the box is gone.
        if (auto* box = qobject_cast<QLineEdit*>(watched)) QTimer::singleShot(0, box, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::FocusOut) {
        // Once a folder is given the entry may be accepted; it is not taken back.
        for (int i = 0; i < 3; ++i)
            if (!txtEdit_[i]->text().trimmed().isEmpty()) cmdOkCancel_[0]->setEnabled(true);
    }
    // Focus events are watched and not used up, so the boxes still handle them themselves.
    return QDialog::eventFilter(watched, event);
}

void frmStoreDefaults_Edit::keyPressEvent(QKeyEvent* e) {
    // Esc cancels (QDialog's reject); Enter presses no button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(e);
}
