#pragma once
// "Transfer", zolFwr's main window: the open transfers of the site, incoming ones (red)
// first, then outgoing ones (green); New, Edit, Transfer Out, Receive, Delete and Send
// Again; the transfer method and the hub quantity option; on a hub the view store.
// Closing it ends the program (fwrMain::ShutDown).
#include "transfer/fwrTransferList.h"

#include <QMainWindow>
#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class frmTransfer : public QMainWindow {
    Q_OBJECT
public:
    // The transfer editor, opened modally for one transfer: mode 1 new, 2 edit or send, 4
    // receive; `directTitle` asks for the title "Direct Transfer Order". Returns the
    // editor's Canceled. The editor installs itself here; until then nothing opens and
    // the list is left as it is.
    struct EditorRequest {
        qint16 mode = 1;
        QString xferID;
        bool directTitle = false;
    };
    using TransferEditor = std::function<bool(const EditorRequest&)>;
    static void gp_SetTransferEditor(TransferEditor editor);

    explicit frmTransfer(QWidget* parent = nullptr);

    // Fills the list again (the column is not used).
    void setup_grid(qint16 column = 0);
    // Fills a store list with every store ("*All" first when asked).
    static void gpStoreCbo_populate(QComboBox* list, bool includeAll);

    // The handlers behind the buttons, menus and keys.
    void cmdAdd_Click();
    void cmdChange_Click(int index);
    void cmdReceivePO_Click();
    void cmdDelete_Click();
    void CmdReDoXfr_Click(int index);
    void cmdExit_Click();
    void mnuTransfer_Click(int index);
    void mnuOptions_update_Click();

    QTableWidget* grid() const { return fgrdXfers_; }
    QComboBox* viewStoreList() const { return CboStore_; }
    QLabel* viewStoreLabel() const { return lblStore_; }
    QPushButton* button(const QString& name) const;
    QAction* transferTypeItem(int i) const { return mnuTransfer_[i]; }
    QAction* autoUpdateItem() const { return mnuOptions_update_; }
    bool selectMode() const { return selectMode_; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void Load();
    void SetUpGridColumns(bool withSelect);
    // The columns at their set-up widths, scaled to the grid's width, with every value read
    // whole; after each fill and each resize.
    void fitColumns();
    void fillRows(const std::vector<fwrTransferList::Row>& rows);
    void UpdateButtons();
    void ShowModeButtons(bool normal);
    void returnToList();
    void gridClicked(int row);
    // Select mode: the row's Select column toggles between "Send" and empty.
    void toggleSend(int row);
    // The window's keys (codes as the key code helper gives them); True when one acted.
    bool runKey(int code);
    void gridDoubleClicked();
    void viewStoreChanged();
    void help();
    // The row of the grid's current row (an empty row when there is none).
    fwrTransferList::Row currentRow() const;
    bool openEditor(qint16 mode);
    static bool usable(const QPushButton* b);

    QTableWidget* fgrdXfers_ = nullptr;
    QLabel* lblStore_ = nullptr;
    QComboBox* CboStore_ = nullptr;
    QPushButton* CmdReDoXfr_[2] = {};
    QPushButton* cmdAdd_ = nullptr;
    QPushButton* cmdChange_[2] = {};
    QPushButton* cmdDelete_ = nullptr;
    QPushButton* cmdReceivePO_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QLabel* lblSelectKeys_ = nullptr;
    QAction* mnuAdd_ = nullptr;
    QAction* mnuChange_ = nullptr;
    QAction* mnuTransfer_[3] = {};
    QAction* mnuOptions_update_ = nullptr;

    std::vector<fwrTransferList::Row> rows_;
    std::vector<long> baseWidths_;
    bool mbIncomingFound = false, mbOutgoingFound = false;
    bool selectMode_ = false;
    bool loading_ = false;
};
