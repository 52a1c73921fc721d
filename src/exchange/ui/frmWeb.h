#pragma once
// The web window of PELLHWEB and PELLSWEB: the status lines of the FTP and SFTP
// transports and Cancel. It runs the exchange at its first showing and closes when the
// exchange is over; Cancel (or Esc) raises the web cancel flag, so the session stops
// after the file in hand.
#include "transport/pellStatusList.h"

#include <QDialog>
#include <functional>

class QListWidget;
class QPushButton;

class frmWeb : public QDialog, public pellStatusList {
    Q_OBJECT
public:
    explicit frmWeb(QWidget* parent = nullptr);

    QString SiteFlag;                // "H" hub, "S" store
    QString Store;                   // this site's store number
    QString gsCurrentPollingMethod;  // "SFTP" or "FTP"

    // Installs the window as the web tasks' (pellHub_Web::SetWebForm); `parent` gives
    // the window it is placed over (may give nullptr).
    static void gp_Install(std::function<QWidget*()> parent);
    // Tests: called with each window once it is loaded.
    static std::function<void(frmWeb&)> gOnLoadForTests;

    void addStatusLine(const QString& line) override;
    void clearStatusLines() override;

    QListWidget* statusList() const { return lstPellStatus_; }
    QPushButton* cancelButton() const { return cmdCancel_; }

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    // Shows the window modally for `siteFlag` and runs `exchange` in it.
    static void showModal(const QString& siteFlag, const QString& store, const std::function<void()>& exchange,
                          QWidget* parent);
    void load();

    QListWidget* lstPellStatus_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    std::function<void()> exchange_;
    bool activated_ = false;
    bool running_ = false;
};
