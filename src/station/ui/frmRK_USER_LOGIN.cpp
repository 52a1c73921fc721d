/*
 * Shows a modal login dialog with a user ID and a password box and hands what is typed to the
 * shared goUserLogin() object, which decides the outcome. The constructor marks the login as
 * cancelled at once, so closing the dialog early needs no special case. gp_Accept() turns the
 * object's answer into closing the dialog or another try. An event filter on the controls handles
 * F1, F10 and Enter and notes which box last had the focus, so that showHelp() can return to it.
 */
#include "station/ui/frmRK_USER_LOGIN.h"

#include "common/rk_Prompt.h"
#include "common/ui/rk_Buttons.h"
#include "common/ui/rk_Keyboard.h"
#include "common/ui/rk_TextUi.h"
#include "station/clsUserLogin.h"
#include "station/ui/frmPasswordEnter.h"
#include "station/zolUserLogin_Ops.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The dialog lives only for this call, and the result of exec() is dropped: callers read the
// outcome from goUserLogin().
void frmRK_USER_LOGIN::gp_ShowModal(QWidget* parent) {
    frmRK_USER_LOGIN dlg(parent ? parent : QApplication::activeWindow());
    dlg.exec();
}

// Registers the password entry dialog as well, so one call at start-up sets up both.
void frmRK_USER_LOGIN::gp_Install() {
    zolUserLogin_Ops::gp_SetLoginDialog([] { gp_ShowModal(); });
    frmPasswordEnter::gp_Install();
}

frmRK_USER_LOGIN::frmRK_USER_LOGIN(QWidget* parent) : QDialog(parent) {
    clsUserLogin& login = goUserLogin();
    setObjectName(QStringLiteral("frmRK_USER_LOGIN"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Login: ") + login.Application());

    // Index 0 is the user ID and 1 the password in the captions, labels and boxes alike;
    // gp_Accept() and eventFilter() rely on this order.
    const QString captions[2] = {login.CaptionUserID(), login.CaptionPassword()};
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < 2; ++i) {
        m_Label[i] = new QLabel(captions[i], this);
        m_Label[i]->setObjectName(QStringLiteral("lblEdit%1").arg(i));
        m_Edit[i] = new QLineEdit(this);
        m_Edit[i]->setObjectName(QStringLiteral("ctxtEdit%1").arg(i));
        // The limit also applies to text set by code, so a remembered user ID longer than 15
        // characters would be cut when it is filled in below.
        m_Edit[i]->setMaxLength(15);
        m_Edit[i]->setMinimumWidth(m_Edit[i]->fontMetrics().averageCharWidth() * 22);
        m_Label[i]->setBuddy(m_Edit[i]);
        form->addRow(m_Label[i], m_Edit[i]);
    }
    m_Edit[1]->setEchoMode(QLineEdit::Password);
    // The password shows "*" for every character typed.
    m_Edit[1]->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));

    m_Button[0] = new QPushButton(QStringLiteral("&Accept"), this);
    m_Button[0]->setObjectName(QStringLiteral("Cmdokcancel0"));
    m_Button[1] = new QPushButton(QStringLiteral("E&xit"), this);
    m_Button[1]->setObjectName(QStringLiteral("Cmdokcancel1"));
    m_Help = new QPushButton(QStringLiteral("Help"), this);
    m_Help->setObjectName(QStringLiteral("cmdHelp"));
    // The button is in no layout and stays hidden; F1 reaches the same help through eventFilter().
    m_Help->hide();
    // Enter is handled in eventFilter(), which may move to the password box instead of pressing a
    // button.
    for (QPushButton* b : {m_Button[0], m_Button[1], m_Help}) b->setAutoDefault(false);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_Button[0], QDialogButtonBox::AcceptRole);
    buttons->addButton(m_Button[1], QDialogButtonBox::RejectRole);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addStretch(1);
    outer->addWidget(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 52);

    setTabOrder(m_Edit[0], m_Edit[1]);
    setTabOrder(m_Edit[1], m_Button[0]);
    setTabOrder(m_Button[0], m_Button[1]);

    // The buttons' clicks arrive here rather than through the button box's roles.
    connect(m_Button[0], &QPushButton::clicked, this, &frmRK_USER_LOGIN::gp_Accept);
    connect(m_Button[1], &QPushButton::clicked, this, &frmRK_USER_LOGIN::reject);
    connect(m_Help, &QPushButton::clicked, this, &frmRK_USER_LOGIN::showHelp);
    connect(m_Edit[0], &QLineEdit::textChanged, this,
            [this](const QString& text) { rk_Buttons::gp_EnableWhenText(text, m_Button[0]); });

    // The dialog sees every key before its controls.
    installEventFilter(this);
    // Has to follow the creation of the controls, since findChildren() finds only those that
    // already exist.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    if (login.program() == clsUserLogin::Program::Fwr) rk_Text::gp_ApplyFormLook(this);

    m_Edit[0]->setText(clsUserLogin::LastUserEntry());
    m_Edit[0]->selectAll();
    // Needed beside the connection above: when the last user is empty, setText() changes nothing
    // and textChanged is not sent.
    rk_Buttons::gp_EnableWhenText(m_Edit[0]->text(), m_Button[0]);
    m_Edit[0]->setFocus();
    // Set by hand because the focus event arrives only once the window is shown and active.
    m_LastFocus = m_Edit[0];
    // Any end other than a good login counts as leaving.
    login.setCancel(true);
}

// Passes both texts on untrimmed and leaves the judgement to clsUserLogin. Called by the button,
// and by F10 even while the button is disabled.
void frmRK_USER_LOGIN::gp_Accept() {
    clsUserLogin& login = goUserLogin();
    switch (login.Accept(m_Edit[0]->text(), m_Edit[1]->text())) {
    case clsUserLogin::AcceptResult::LoggedIn:
        QDialog::accept();
        return;
    case clsUserLogin::AcceptResult::Ended:
        // Calls the base class directly, so this class's reject() does not run and the cancel flag
        // stays as Accept() left it.
        QDialog::reject();
        return;
    case clsUserLogin::AcceptResult::Retry: {
        // Any field index other than 1 means the user ID. A wrong user ID empties both boxes; a
        // wrong password empties only its own, and the user ID stays.
        const int field = login.FieldIndex() == 1 ? 1 : 0;
        m_Edit[field]->clear();
        m_Edit[1]->clear();
        m_Edit[field]->setFocus();
        m_LastFocus = m_Edit[field];
        return;
    }
    }
}

// Reached from the Exit button, from Esc and from closing the window, the last two through
// QDialog's own handling.
void frmRK_USER_LOGIN::reject() {
    goUserLogin().setCancel(true);
    QDialog::reject();
}

void frmRK_USER_LOGIN::showHelp() {
    rk_Prompt::show(clsUserLogin::HelpText(), QStringLiteral("ZOL Help"), rk_Prompt::Icon::Information);
    // The message box takes the focus away; this returns it to the box the user was typing in.
    if (m_LastFocus) m_LastFocus->setFocus();
}

bool frmRK_USER_LOGIN::eventFilter(QObject* watched, QEvent* event) {
    // Only takes note of the box; the event goes on to it as usual.
    if (event->type() == QEvent::FocusIn && (watched == m_Edit[0] || watched == m_Edit[1]))
        m_LastFocus = static_cast<QWidget*>(watched);
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = rk_Keyboard::gfi_KeyCodeOf(key);
    const int shift = rk_Keyboard::gfi_ShiftOf(key);
    if (shift == 0 && code == 112) {  // F1
        showHelp();
        return true;
    }
    if (shift == 0 && code == 121) {  // F10: Accept, enabled or not
        gp_Accept();
        return true;
    }
    // Covers the main and the keypad Enter key. With "ANN" typed and no password yet, Enter moves
    // to the password box; with both filled, or with no user ID, it presses Accept.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (!m_Edit[0]->text().trimmed().isEmpty() && m_Edit[1]->text().trimmed().isEmpty()) {
            m_Edit[1]->setFocus();
        } else {
            rk_Buttons::gp_PressButton(m_Button[0]);
        }
        // Swallowed so that QDialog does not act on the same Enter with a default button.
        return true;
    }
    // Esc is not caught above, so it passes on here and QDialog turns it into reject().
    return QDialog::eventFilter(watched, event);
}
