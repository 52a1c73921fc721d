/*
 * Asks for a new password twice and leaves the decision to the login object. Once gp_Install has
 * registered it, the login opens the dialog through gfs_ShowModal; gp_Accept hands both fields
 * back to the login, which fills sPwd when it agrees. The dialog closes only on an accepted
 * password or through reject, and sPwd alone carries the outcome to the caller.
 */
#include "station/ui/frmPasswordEnter.h"

#include "common/ui/rk_TextUi.h"
#include "station/clsUserLogin.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString frmPasswordEnter::gfs_ShowModal(QWidget* parent) {
    // The installed callback passes no parent, so the active window is used to keep the dialog in
    // front of it.
    frmPasswordEnter dlg(parent ? parent : QApplication::activeWindow());
    dlg.exec();
    // The exec result is not needed: reject empties sPwd, so an empty string already means that no
    // password was set.
    return dlg.sPwd;
}

void frmPasswordEnter::gp_Install() {
    goUserLogin().setPasswordDialog([] { return gfs_ShowModal(); });
}

frmPasswordEnter::frmPasswordEnter(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPasswordEnter"));
    // No control box: the dialog ends with Accept or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Reset Password"));

    m_First = new QLineEdit(this);
    m_First->setObjectName(QStringLiteral("txtFirst"));
    m_Second = new QLineEdit(this);
    m_Second->setObjectName(QStringLiteral("txtSecond"));
    for (QLineEdit* e : {m_First, m_Second}) {
        e->setEchoMode(QLineEdit::Password);
        // 42 is the character code of the asterisk shown for each typed character.
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
        e->setMinimumWidth(e->fontMetrics().averageCharWidth() * 24);
    }
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->addRow(new QLabel(QStringLiteral("Enter Password:"), this), m_First);
    form->addRow(new QLabel(QStringLiteral("Re-Enter Password:"), this), m_Second);

    m_Button[0] = new QPushButton(QStringLiteral("Accept"), this);
    m_Button[0]->setObjectName(QStringLiteral("cmdOkCancel0"));
    m_Button[1] = new QPushButton(QStringLiteral("Cancel"), this);
    m_Button[1]->setObjectName(QStringLiteral("cmdOkCancel1"));
    m_Keypad = new QPushButton(QStringLiteral("Show Keyboard"), this);
    m_Keypad->setObjectName(QStringLiteral("cmdKeypad"));
    m_Keypad->hide();
    // An auto-default button in a QDialog can be pressed by Enter while the focus is in a text
    // field. Here Enter has its own path through eventFilter.
    for (QPushButton* b : {m_Button[0], m_Button[1], m_Keypad}) b->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_Button[0], QDialogButtonBox::AcceptRole);
    buttons->addButton(m_Button[1], QDialogButtonBox::RejectRole);

    m_Hint = new QLabel(QStringLiteral("Minimum 7 characters combining digits and letters required "), this);
    m_Hint->setObjectName(QStringLiteral("lblHint"));
    QPalette hintPalette = m_Hint->palette();
    hintPalette.setColor(QPalette::WindowText, hintPalette.color(QPalette::PlaceholderText));
    m_Hint->setPalette(hintPalette);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
    outer->addStretch(1);
    outer->addWidget(m_Hint);
    setMinimumWidth(fontMetrics().averageCharWidth() * 50);

    setTabOrder(m_First, m_Second);
    setTabOrder(m_Second, m_Button[0]);
    setTabOrder(m_Button[0], m_Button[1]);

    connect(m_Button[0], &QPushButton::clicked, this, &frmPasswordEnter::gp_Accept);
    connect(m_Button[1], &QPushButton::clicked, this, &frmPasswordEnter::reject);
    // Cancel is left out, so Enter on it gets the normal QDialog treatment.
    for (QWidget* w : {static_cast<QWidget*>(m_First), static_cast<QWidget*>(m_Second),
                       static_cast<QWidget*>(m_Button[0])})
        w->installEventFilter(this);

    rk_Text::gp_ApplyFormLook(this);
}

void frmPasswordEnter::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_First->setFocus();
}

// The dialog stays open when the login refuses the pair. Both fields are emptied, because masked
// text cannot be checked by eye and has to be typed again.
void frmPasswordEnter::gp_Accept() {
    if (goUserLogin().gfb_AcceptNewPassword(m_First->text(), m_Second->text(), &sPwd)) {
        QDialog::accept();
        return;
    }
    m_First->clear();
    m_Second->clear();
    m_First->setFocus();
}

void frmPasswordEnter::reject() {
    // Cleared before closing, so a cancelled dialog cannot return a password.
    sPwd.clear();
    QDialog::reject();
}

// Enter walks from the first field to the second, then to Accept, and only there presses the
// button. Returning true stops the key from reaching the dialog's own Enter handling; other keys
// and events pass through.
bool frmPasswordEnter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_First) {
                m_Second->setFocus();
                return true;
            }
            if (watched == m_Second) {
                m_Button[0]->setFocus();
                return true;
            }
            if (watched == m_Button[0]) {
                m_Button[0]->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
