#pragma once
// "Store Information": the stores of the chain, one row of the Stores table each, with
// address, polling days and times, the transport and its log-on settings; the list of
// all stores with their last poll; "Clean Up", "F2 Add Store", "F3 Paths Setup",
// "F7 Delete", "F10 Save Store", "F9 Print" and "Esc  Cancel". What it saves and how it
// checks the input is pellStoreDefine_Ops; this window shows and collects.
#include "transport/pellStoreDefine_Ops.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class frmStoreDefine : public QDialog {
    Q_OBJECT
public:
    explicit frmStoreDefine(QWidget* parent = nullptr);

    // Opens the editor modally (the main window's "&Settings").
    static void ShowEditor(QWidget* parent = nullptr);

    // The boxes as a form, and a form shown in them (what mpShowStore leaves aside stays).
    StoreForm currentForm() const;

    // The buttons' actions.
    void AddStore();
    void PathsSetup();
    void DeleteStore();
    bool SaveStore();
    void PrintStores();
    void CleanUp();
    void SelectTransport(int option);
    void ClickGridRow(int row);  // grid row 1.. (the table's row + 1)
    void FillGrid();

    // The controls, named as the store editor's users know them.
    QLineEdit* txtStore[2] = {};     // Store, Name
    QCheckBox* CkHub = nullptr;
    QLineEdit* txtLocation[4] = {};  // Street, City, State, Zip
    QLineEdit* txtDigital[5] = {};   // 0 Phone, 1 Fax, 3 IP Address, 4 TCP Port (2 unused)
    QCheckBox* chkDay[7] = {};
    QCheckBox* chkDuration = nullptr;
    QComboBox* cboDuration = nullptr;
    QComboBox* cboTime[2] = {};      // Start Time, End Time
    QComboBox* cboMaxTrys = nullptr;
    QRadioButton* optPollMethod[5] = {};
    QLineEdit* txtEdit_Regular[4] = {};  // Host, Login Name, Password, Port
    QLineEdit* txtEdit_Site = nullptr;   // Directory
    QCheckBox* chkDisRegPASV = nullptr;
    QGroupBox* fraLogOnRegular = nullptr;
    QGroupBox* Frame1 = nullptr;
    QTableWidget* fgrdItems = nullptr;
    QPushButton* cmdClean = nullptr;
    QPushButton* CmdAdd = nullptr;
    QPushButton* cmdDefault = nullptr;
    QPushButton* cmdOkCancel[3] = {};  // 0 Save, 1 Cancel, 2 Delete
    QPushButton* CmdPrint = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    void build();
    // The store in gStoreRec; `stored`: it is a row of the table (not a new number).
    void ShowStore(bool stored);
    void ClearForm();
    void LoadLogons();
    void ShowLogon(const StoreForm& f);
    void StoreNumberChanged();
    void StoreNumberLeft();
    QString ownStoreKey() const;

    QButtonGroup* methods_ = nullptr;
    bool closing_ = false;
};
