#pragma once
// The "Reset Password" dialog: a new password typed twice, checked by the login object
// (match, the strong-password rule, the stored field's width, the history of the user
// whose row the login has loaded). sPwd holds the accepted password, trimmed, or "".
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class frmPasswordEnter : public QDialog {
    Q_OBJECT
public:
    explicit frmPasswordEnter(QWidget* parent = nullptr);

    // Shows the dialog modally and returns its sPwd.
    static QString gfs_ShowModal(QWidget* parent = nullptr);
    // Makes gfs_ShowModal the dialog goUserLogin() asks new passwords with.
    static void gp_Install();

    // The accepted new password, trimmed; "" when the dialog ended without one.
    QString sPwd;

    void gp_Accept();

    QLineEdit* txtFirst() const { return m_First; }
    QLineEdit* txtSecond() const { return m_Second; }
    QPushButton* cmdOkCancel(int index) const { return m_Button[index]; }

public slots:
    // Cancel and Esc.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_First = nullptr;
    QLineEdit* m_Second = nullptr;
    QPushButton* m_Button[2] = {};
    QPushButton* m_Keypad = nullptr;
    QLabel* m_Hint = nullptr;
};
