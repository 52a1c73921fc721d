#pragma once
// "Task List Editor Defaults": the data, export and import folders of one store, edited
// through rk_Stores_Path::goStorePath. The caller sets goStorePath.Store, opens the
// window, then reads CancelDefault and, when it is False, the four fields.
#include <QDialog>

class QLineEdit;
class QPushButton;

class frmStoreDefaults_Edit : public QDialog {
    Q_OBJECT
public:
    explicit frmStoreDefaults_Edit(QWidget* parent = nullptr);

    // Opens the window modally on goStorePath.Store; True when accepted (the task-list
    // editor's "&Edit Path" and the paths window's Add and Change).
    static bool Edit(QWidget* parent = nullptr);

    bool CancelDefault = false;

    // Controls, for the tests: 0 data, 1 export, 2 import folder, 3 store.
    QLineEdit* box(int i) const { return txtEdit_[i]; }
    QPushButton* acceptButton() const { return cmdOkCancel_[0]; }
    QPushButton* cancelButton() const { return cmdOkCancel_[1]; }

    void Accept();
    void Cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    QLineEdit* txtEdit_[4] = {};
    QPushButton* cmdOkCancel_[2] = {};
    QPushButton* cmdHelp_ = nullptr;
};
