#pragma once
// "Transfer Item": the editor of one transfer. Its header (number, stores, issue date,
// store PO request), the entry bar for a typed code and quantity, the grid of lines, the
// total, and the buttons F1, F7 Add, Change, F6 Edit, F4 Delete, F9 Print, F10 Accept,
// Esc Cancel; the "Utility" sorts. Mode 1 new, 2 edit (or send), 4 receive. The caller
// sets Mode and XferID, calls setup_XferItem, shows it modally and reads Canceled.
#include <QDialog>
#include <vector>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

class frmTransferItems : public QDialog {
    Q_OBJECT
public:
    // Makes the transfer list open this editor (New, Edit, Transfer Out, Receive) and the
    // quantity data lookup hand its picks to the open transfer.
    static void gp_Install();
    // The editor open now (nullptr when none): the quantity data lookup hands its picks
    // to it.
    static frmTransferItems* gp_OpenEditor();

    frmTransferItems(qint16 mode, const QString& xferID, QWidget* parent = nullptr);
    ~frmTransferItems() override;

    qint16 Mode = 1;
    QString XferID;
    bool Canceled = false;

    void setup_XferItem();
    void gpToolsLabels_XferItem_setup();
    void gpXferItem_toGrid_display();
    void mpButtonEnable_update();
    // Picks (gLookupSelections) into the transfer.
    void gpXferItem_wNewItems_populate();

    // The handlers behind the buttons, keys and menu.
    void cmdAdd_Click();
    void cmdChange_Click();
    void cmdChangeRcvd_Click();
    void cmdDelete_Click();
    void cmdPrint_Click();
    void cmdAccept_Click();
    void cmdExit_Click();
    void cmdHelp_Click();
    void mnuSortby_Click(int index);

    QTableWidget* grid() const { return fgrdItems_; }
    QLineEdit* itemBox() const { return txtEnterItem_; }
    QLineEdit* qtyBox() const { return txtQty_; }
    QLineEdit* storeBox(int i) const { return lblStore_[i]; }
    QLineEdit* poRequestBox() const { return lblPOReq_; }
    QCheckBox* defaultQtyOne() const { return Check1_; }
    QLabel* titleLabel(int i) const { return lblTitle_[i]; }
    QLabel* totalLabel() const { return lblGrandTotal_; }
    QDateEdit* issuedDate() const { return pdateFilter_; }
    QWidget* buttonBar() const { return Picture1_; }
    QWidget* entryBar() const { return Shape3_; }
    QAction* sortItem(int i) const { return mnuSortby_[i]; }
    QPushButton* button(const QString& name) const;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;  // Esc, and the window's close

private:
    void buildUi();
    void SetUpLineGrid();
    // The columns at their set-up widths, scaled to the grid's width, with the lines' key
    // values read whole; after each change of the lines and each resize.
    void fitColumns();
    void ShowLine(int row, int i);
    void RemoveGridRow();
    void showTotal(bool leadingBlank);
    // The line the current grid row names (0 when it holds none).
    int currentLine() const;
    void moveDownAndShow();
    bool findTypedItem();
    // The typed code and quantity entered as a line; False when the entry refused them
    // (its box has been shown), True when entered or when nothing is typed.
    bool addTypedItem();
    void itemBoxEnter();
    void storeBoxValidate(int i);
    // The box of a refused store text; the box shows the destination again and has the focus.
    void refuseStoreBox(int i, const QString& refusal);
    // Before a save: what the entry bar and "Issue To" hold taken as the save will write it.
    // False when one of them refused (its box shown): nothing is to be saved.
    bool takeTypedBoxes();
    void check1Clicked(bool ticked);
    void unload();
    static bool usable(const QPushButton* b);

    QLabel* lblTitle_[6] = {};
    QLabel* lblXferID_ = nullptr;
    QDateEdit* pdateFilter_ = nullptr;
    QLineEdit* lblStore_[2] = {};
    QLineEdit* lblPOReq_ = nullptr;
    QCheckBox* Check1_ = nullptr;
    QTableWidget* fgrdItems_ = nullptr;
    QWidget* Shape3_ = nullptr;
    QLineEdit* txtEnterItem_ = nullptr;
    QLineEdit* txtQty_ = nullptr;
    QPushButton* cmdViewQOH_ = nullptr;
    QLabel* lblGrandTotal_ = nullptr;
    QWidget* Picture1_ = nullptr;
    QPushButton *cmdHelp_ = nullptr, *cmdAdd_ = nullptr, *cmdChangeRcvd_ = nullptr, *cmdChange_ = nullptr,
                *cmdDelete_ = nullptr, *cmdPrint_ = nullptr, *cmdAccept_ = nullptr, *cmdExit_ = nullptr;
    QAction* mnuSortby_[5] = {};

    std::vector<long> baseWidths_;
    bool mbPrinted = false;
    QString msFoundSL;
    QString checkedText_;  // the item text last looked up, so one code is looked up once
    bool busy_ = false;    // a box of the typed entry is up: focus changes are not entries
    bool closing_ = false;
};
