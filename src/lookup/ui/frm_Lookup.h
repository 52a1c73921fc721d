#pragma once
// The lookup window: a page of the item, vendor or customer lookup in a grid, the search
// pad, the sort column chosen by header click or F4-F9, the moves, and in the item
// lookup the quantity editor over column 0. The caller runs a set-up of
// GridSetUpBackOffice and then shows the window modally; the item lookup's picks come
// back in rk_DataGrid::gLookupSelections, the vendor's code in gsLookupResult. The bottom
// row shows the action buttons the set-up gave (the accept alone in pick mode).
#include "lookup/GridSetUpBackOffice.h"
#include "lookup/rk_LookupGrid.h"

#include <QDialog>
#include <QSpinBox>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The spin button: its up and down steps are the grid's one-row moves.
class rk_SpinButton : public QSpinBox {
    Q_OBJECT
public:
    explicit rk_SpinButton(QWidget* parent = nullptr);
    void stepBy(int steps) override;
signals:
    void spunUp();
    void spunDown();
};

class frm_Lookup : public QDialog, public GridSetUpBackOffice::LookupWindow {
    Q_OBJECT
public:
    explicit frm_Lookup(QWidget* parent = nullptr);
    ~frm_Lookup() override;

    // False until the first layout pass has ended; keys do nothing before.
    bool mbFormReady = false;

    // Asks the running copy of the program to come to the front (it listens on its
    // local socket); True when it answered.
    static bool ActivateFirstInstance();
    // Makes gfs_SelectVendor and the other set-ups' callers open this window.
    static void gp_Install();

    // Accept handlers close the window through this.
    void Unload() override;
    void setWindowEnabled(bool on) override { setEnabled(on); }
    void setFormReady(bool ready) override { mbFormReady = ready; }

    rk_LookupGrid& grid() { return grid_; }
    QTableView* fgrdItems() const { return view_; }
    QLineEdit* txtEditValue() const { return search_; }
    QLineEdit* TxtText() const { return editor_; }
    QCheckBox* ckWildcard() const { return wildcard_; }
    QLabel* lblPad() const { return pad_; }
    QLabel* Lblwait() const { return wait_; }
    QPushButton* cmdSearch() const { return searchNow_; }
    QPushButton* cmdStop() const { return stop_; }
    QPushButton* cmdClear() const { return clear_; }
    QPushButton* cmdPage(int i) const { return i == 0 ? pageUp_ : pageDown_; }
    // cmdAction(0) accepts; cmdAction(1) to (4) are the set-up's further actions.
    QPushButton* cmdAction(int i = 0) const { return actions_[i]; }
    QPushButton* cmdAdd() const { return add_; }
    QPushButton* cmdExit() const { return exit_; }
    QPushButton* cmdAltItems() const { return altItems_; }
    QPushButton* cmdAltVendor() const { return altVendor_; }
    rk_SpinButton* SpnGrid() const { return spin_; }
    // The grid column whose header shows it is the sort column; -1 none.
    int sortColumn() const { return sortCol_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Esc: Cancel

private:
    bool items() const;
    void layoutPass();
    void fitColumns();
    void activate();
    void selectSortColumn(int col);
    void showHeaders();
    void applySetUpTexts();
    void showActionButtons();
    void actionClicked(int action);
    void tableEvent(int action);
    void clearSearch();
    void searchTextChanged(const QString& text);
    void searchNow();
    void stopSearch();
    void wildcardClicked();
    void move(qint16 code);
    void takeHighlight();
    void syncSelection();
    void gridClicked(int row);
    void openQtyEditor();
    bool commitEditor();
    bool leaveEditor();
    void editorEnter();
    void acceptRow();
    bool keyDown(QObject* watched, QKeyEvent* e);
    bool keyPress(QObject* watched, QKeyEvent* e);
    void focusSearch();

    rk_LookupGrid grid_;
    QTableView* view_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLineEdit* editor_ = nullptr;
    QCheckBox* wildcard_ = nullptr;
    QLabel* pad_ = nullptr;
    QLabel* wait_ = nullptr;
    QPushButton *searchNow_ = nullptr, *stop_ = nullptr, *clear_ = nullptr, *pageUp_ = nullptr, *pageDown_ = nullptr;
    QPushButton *help_ = nullptr, *exit_ = nullptr, *altItems_ = nullptr, *altVendor_ = nullptr, *add_ = nullptr;
    QPushButton* actions_[GridSetUpBackOffice::kLookupActions] = {};
    bool searching_ = false;  // Search Now runs: cmdAction(0) cannot be pressed
    rk_SpinButton* spin_ = nullptr;
    bool mbLoaded = false;
    bool mbEnterPressed = false;
    bool mbSkipNudge = false;
    bool inLayout_ = false;
    int fittedWidth_ = -1;
    bool settingText_ = false;
    bool leaving_ = false;
    bool titleBarClose_ = false;
    int miEditRow = 0;
    int sortCol_ = -1;
};
