#pragma once
// "Store Data Path Edit": one row of STORES.PTH as zolFwr edits it, a store number and
// its data folder. The caller sets EditMode, Store and DataPath, runs exec(), then reads
// Canceled and, when it is False, Store and DataPath as typed.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class frmStore_DataPath_Edit : public QDialog {
    Q_OBJECT
public:
    explicit frmStore_DataPath_Edit(QWidget* parent = nullptr);

    bool Canceled = true;
    int EditMode = 0;  // 0 add, 1 change
    QString Store;
    QString DataPath;

    // Controls, for the tests: 0 store, 1 data path; 0 accept, 1 cancel.
    QLineEdit* box(int i) const { return txtEdit_[i]; }
    QPushButton* acceptCancel(int i) const { return cmdAcceptCancel_[i]; }
    QPushButton* browseButton() const { return cmdBrowse_; }

    // "F10  Accept": validates, keeps the two texts, hides.
    void Accept();
    // "F3  Find": the folder browser.
    void Browse();
    // "Esc Cancel".
    void Cancel();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    bool ValidEntry();

    QLabel* lblEdit_[2] = {};
    QLineEdit* txtEdit_[2] = {};
    QPushButton* cmdBrowse_ = nullptr;
    QPushButton* cmdAcceptCancel_[2] = {};
    QString msOriginalStore;
};
