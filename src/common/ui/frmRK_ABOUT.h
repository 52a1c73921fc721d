#pragma once
// The About box: the program's name and version, company and rights lines, and the
// main window's icon; "&OK" closes it.
#include <QDialog>
#include <QIcon>
#include <QString>

class QLabel;
class QPushButton;

class frmRK_ABOUT : public QDialog {
    Q_OBJECT
public:
    // The program's version information.
    struct VersionInfo {
        QString productName;
        int major = 0, minor = 0, revision = 0;
        QString companyName;
        QString legalCopyright;
        // From the application: name, version ("major.minor.revision[.build]"),
        // organisation, and the dynamic property "legalCopyright" of the application.
        static VersionInfo fromApplication();
    };

    // The icon shown is the parent window's (the main window's), else the application's.
    explicit frmRK_ABOUT(QWidget* parent = nullptr);
    frmRK_ABOUT(const VersionInfo& info, QWidget* parent = nullptr);

    QString labelText(int i) const;  // lblAbout(0) to lblAbout(4)

protected:
    void showEvent(QShowEvent* e) override;  // centres the box on the screen

private:
    void build(const VersionInfo& info);
    QLabel* picAbout_ = nullptr;
    QLabel* lblAbout_[5] = {};
    QPushButton* cmdOK_ = nullptr;
};
