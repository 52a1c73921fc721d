#pragma once
// "Data Paths for Stores" of zolFwr: the stores of STORES.PTH that have a data folder,
// added, changed and deleted through frmStore_DataPath_Edit. Every change is written to
// the file at once (a store's export and import folders, which this window does not
// show, are kept) and gbStorePathsDefined is read again from it.
#include <QDialog>

class QPushButton;
class QTableWidget;

class frmStore_Paths : public QDialog {
    Q_OBJECT
public:
    explicit frmStore_Paths(QWidget* parent = nullptr);

    QTableWidget* grid() const { return fgrdItems_; }
    // 0 "&Add", 1 "&Change", 2 "&Delete".
    QPushButton* editButton(int i) const { return cmdEdit_[i]; }
    QPushButton* printButton() const { return cmdPrint_; }
    QPushButton* exitButton() const { return cmdExit_; }
    bool hasRows() const { return mbHasRows; }

    void Add();
    void Change();
    void Delete();
    void Print();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void SetUpGrid();
    void EnableButtons();
    // Writes the grid to STORES.PTH; a failure is said in a box and the grid keeps it.
    bool SaveAndRefresh();
    int currentDataRow() const;

    QTableWidget* fgrdItems_ = nullptr;
    QPushButton* cmdEdit_[3] = {};
    QPushButton* cmdPrint_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
    bool mbHasRows = false;
    bool mbUnsaved = false;  // the grid holds a change STORES.PTH could not take
};
