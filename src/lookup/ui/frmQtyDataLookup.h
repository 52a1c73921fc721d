#pragma once
// The quantity data lookup: the items of the selection criteria with their quantity on
// hand at the transfer's two stores, in which the user types transfer quantities; F10
// hands each row with a quantity, one by one, to the pick handler (the open transfer).
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

class frmQtyDataLookup : public QDialog {
    Q_OBJECT
public:
    // Takes one pick (gsPickSL, gsPickQty of GridSetUpBackOffice) and removes its row
    // with RemovePickedRow(); a row the handler leaves is removed after it.
    using PickHandler = std::function<void(frmQtyDataLookup&)>;
    static void gp_SetPickHandler(PickHandler handler);  // none set: the pick is dropped
    // Shows every store's quantity of the item just read into gInventoryRec; the window
    // that does it belongs to the transfer editor, which installs it.
    using ShowQtyHandler = std::function<void(QWidget* lookup)>;
    static void gp_SetShowQtyHandler(ShowQtyHandler handler);  // none set: the button does nothing

    explicit frmQtyDataLookup(QWidget* parent = nullptr);
    ~frmQtyDataLookup() override;

    // Set before the window is shown.
    bool Multiselect = false;
    bool mbShowZero = false;
    // Esc Cancel was pressed: a running fill stops, a later showing does nothing.
    bool mbCancelled = false;

    QTableWidget* fgrdItems() const { return grid_; }
    QLineEdit* txtText() const { return editor_; }
    QLineEdit* Text1() const { return search_; }
    QLabel* lblPad() const { return pad_; }
    QPushButton* cmdShow() const { return show_; }
    QPushButton* cmdClose(int i) const { return i == 0 ? cancel_ : accept_; }
    QProgressBar* ProgressBar1() const { return progress_; }

    // Takes the current (picked) row off the grid; the last data row is emptied
    // instead, so that one empty row stays.
    void RemovePickedRow();
    // Every row with a quantity to the pick handler, then the window closes.
    void AcceptPicks();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    bool fillGrid();
    void headerClick(int col);
    void cellClicked(int row, int col);
    bool commitEditor();
    void searchChanged(const QString& text);
    void showAllStores();

    QTableWidget* grid_ = nullptr;
    QLineEdit* editor_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* pad_ = nullptr;
    QPushButton *show_ = nullptr, *cancel_ = nullptr, *accept_ = nullptr;
    QProgressBar* progress_ = nullptr;
    int miSortCol = 0;
    int miSortOrder = 0;
    int miSLCol = 3;
    int editRow_ = -1;
    bool mbFilled = false;
    bool committing_ = false;
};
