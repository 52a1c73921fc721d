#pragma once
// "Data Paths for Stores": the whole of STORES.PTH as a grid, entries added, changed
// and deleted through frmStoreDefaults_Edit. Only "Esc Cancel" writes the file (sorted
// by store, rows without a data folder left out); the title-bar box writes nothing.
#include <QDialog>

class QPushButton;
class QTableWidget;

class frmStoreDefaults : public QDialog {
    Q_OBJECT
public:
    explicit frmStoreDefaults(QWidget* parent = nullptr);

    // Opens the window modally.
    static void ShowPaths(QWidget* parent = nullptr);

    QTableWidget* grid() const { return fgrdItems_; }
    // 0 "&Add", 1 "&Change", 2 "&Delete".
    QPushButton* editButton(int i) const { return cmdEdit_[i]; }
    QPushButton* printButton() const { return cmdPrint_; }
    QPushButton* exitButton() const { return cmdExit_; }
    bool hasEntries() const { return hasEntries_; }

    void Add();
    void Change();
    void Delete();
    void Print();
    void Exit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool windowKey(QKeyEvent* e);
    void updateButtons();
    void fillRow(int row);
    int currentDataRow() const;

    QTableWidget* fgrdItems_ = nullptr;
    QPushButton* cmdEdit_[3] = {};
    QPushButton* cmdPrint_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
    bool hasEntries_ = false;
};
