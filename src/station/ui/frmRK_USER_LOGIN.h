#pragma once
// The login dialog: sales code (or short cut, or login code) and password, Accept and
// Exit, F1 help and F10 Accept. It works on goUserLogin(): its caption and labels come
// from there, Accept runs goUserLogin().Accept, and Cancel() tells the caller whether the
// dialog ended without a good login.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmRK_USER_LOGIN : public QDialog {
    Q_OBJECT
public:
    explicit frmRK_USER_LOGIN(QWidget* parent = nullptr);

    // Shows the dialog modally over goUserLogin().
    static void gp_ShowModal(QWidget* parent = nullptr);
    // Makes gp_ShowModal the login dialog of zolUserLogin_Ops::gfb_UserLogin, and the
    // "Reset Password" dialog the one the login object asks new passwords with.
    static void gp_Install();

    // The Accept button and F10.
    void gp_Accept();

    QLineEdit* ctxtEdit(int index) const { return m_Edit[index]; }
    QPushButton* Cmdokcancel(int index) const { return m_Button[index]; }

public slots:
    // Exit, Esc and the close box: the dialog ends without a login.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showHelp();

    QLabel* m_Label[2] = {};
    QLineEdit* m_Edit[2] = {};
    QPushButton* m_Button[2] = {};
    QPushButton* m_Help = nullptr;
    QWidget* m_LastFocus = nullptr;
};
