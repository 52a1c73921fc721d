#pragma once
// The data lookup: one pick list for five kinds (0 departments, 1 the vendors of one
// item, 2 one vendor's items, 3 vendors, 5 items). The caller sets the public fields,
// shows the window modally and reads the answer (sRetVal, gsLookupResult, the marks in
// the grid or rk_FGrid::gDataLookupPicks) before deleting the window, whose end empties
// the shared data-lookup state. Accepted: an answer waits; Rejected: none.
#include <QDialog>
#include <QVariant>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class frmDataLookup : public QDialog {
    Q_OBJECT
public:
    explicit frmDataLookup(QWidget* parent = nullptr);
    ~frmDataLookup() override;

    // Set before the window is shown.
    int miTableSearch = 0;
    bool bManualMode = false;
    bool Multiselect = false;
    bool bAltItems = false;
    // The answer of the vendor lists (kinds 1 and 3): the AP Code of the row chosen.
    QVariant sRetVal;

    QTableWidget* fgrdItems() const { return grid_; }
    QLineEdit* txtText() const { return editor_; }
    QLineEdit* Text1() const { return search_; }
    QLabel* lblPad() const { return pad_; }
    QPushButton* cmdClear() const { return clear_; }
    QPushButton* CmdAltitems() const { return altItems_; }
    QPushButton* CmdAltVendor() const { return altVendor_; }
    QPushButton* CmdAcceptCancel(int i) const { return i == 0 ? cancel_ : accept_; }
    int sortColumn() const { return miSortCol; }

    void Accept();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void setUpColumns();
    bool fill();
    void headerClick(int col);
    void cellClicked(int row, int col);
    void openEditor(int row);
    bool commitEditor();
    void searchChanged(const QString& text);
    bool itemList() const { return miTableSearch == 2 || miTableSearch == 5; }
    bool hasQtyColumn() const;
    int codeColumn() const { return miTableSearch == 2 ? 8 : 10; }

    QTableWidget* grid_ = nullptr;
    QLineEdit* editor_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* pad_ = nullptr;
    QPushButton *clear_ = nullptr, *altItems_ = nullptr, *altVendor_ = nullptr, *accept_ = nullptr, *cancel_ = nullptr;
    int miSortCol = 0;
    int miSortOrder = 0;
    int miSLCol = -1;
    int editRow_ = -1;
    bool mbFilled = false;
    bool loaded_ = false;
    bool committing_ = false;
};
