/*
 * Lists the stores' data folders in a grid that is the working copy of the file: Add, Change and
 * Delete alter the grid, then SaveAndRefresh writes it out. PathsTableGrid counts the header as
 * row 0 and the stores from 1, while the table widget counts the stores from 0, so row numbers
 * must be converted between the two. An empty list is shown as one blank row, and mbHasRows tells
 * it from a real store. After a failed save mbUnsaved stays set until a later save succeeds.
 */
#include "transfer/ui/frmStore_Paths.h"

#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_Print.h"
#include "common/ui/rk_FGrid.h"
#include "common/ui/rk_Keyboard.h"
#include "common/ui/rk_Print_FlexGrid.h"
#include "common/ui/rk_TextUi.h"
#include "tables/zolDBRK_Common.h"
#include "transfer/fwrGlobal.h"
#include "transfer/ui/frmStore_DataPath_Edit.h"
#include "transport/pellStoreDefine_Ops.h"
#include "transport/rk_Stores_Path.h"
#include "transport/ui/PathsTableGrid.h"

#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Columns 2 and 3 hold each store's export and import folders, hidden, so that a save
// keeps what the host-communications program wrote. A folder the reader would give by
// default anyway (import = data, export = import) is held blank, so it follows a changed
// data folder.
constexpr int kShownColumns = 2;
constexpr int kColumns = 4;

// Gives the number as the grid holds it, padded to four digits: "7" becomes "0007". Text without a
// number becomes "0000".
QString storeCell(const QString& store) {
    return QString::number(qint64(rk_Conv::ValOrZero(store))).rightJustified(4, QLatin1Char('0'));
}

}  // namespace

frmStore_Paths::frmStore_Paths(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmStore_Paths"));
    setWindowTitle(QStringLiteral("Data Paths for Stores"));
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint) &
                   ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMaximizeButtonHint);

    const StorePathsControls c = BuildStorePathsControls(this);
    fgrdItems_ = c.grid;
    for (int i = 0; i < 3; ++i) cmdEdit_[i] = c.edit[i];
    cmdPrint_ = c.print;
    cmdExit_ = c.exit;
    connect(cmdEdit_[0], &QPushButton::clicked, this, [this] { Add(); });
    connect(cmdEdit_[1], &QPushButton::clicked, this, [this] { Change(); });
    connect(cmdEdit_[2], &QPushButton::clicked, this, [this] { Delete(); });
    connect(cmdPrint_, &QPushButton::clicked, this, [this] { Print(); });
    connect(cmdExit_, &QPushButton::clicked, this, [this] {
        // With nothing unsaved the file is not written again; if the repeated save fails, the
        // window stays open with the change still in the grid.
        if (!mbUnsaved || SaveAndRefresh()) QDialog::reject();
    });
    // On the blank row of an empty list there is nothing to change, so a double click adds a store
    // instead.
    connect(fgrdItems_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (mbHasRows) Change();
        else Add();
    });

    SetUpGrid();
    PathsTableGrid g(fgrdItems_);
    // When no paths are defined the fill is skipped and the list counts as empty.
    mbHasRows = fwrGlobal::gbStorePathsDefined && rk_Stores_Path::FillStorePathsGrid(g);
    for (int row = 1; row < g.rows(); ++row) {
        // All three are read before any cell is blanked, so the export folder is compared with the
        // real import folder. With data /s1, import /s1 and export /s1 both hidden cells become
        // blank; with import and export both /in, only the export cell does.
        const QString data = g.text(row, 1), exportPath = g.text(row, 2), importPath = g.text(row, 3);
        if (importPath == data) g.setText(row, 3, QString());
        if (exportPath == importPath) g.setText(row, 2, QString());
    }
    // A blank row stands in for an empty list, so that Add finds a data row at the end and not the
    // header.
    if (fgrdItems_->rowCount() == 0) fgrdItems_->setRowCount(1);
    fgrdItems_->setCurrentCell(0, 0);
    EnableButtons();
    rk_Text::gp_ApplyFormLook(this);
    setFixedSize(400, 300);
}

void frmStore_Paths::SetUpGrid() {
    fgrdItems_->clear();
    fgrdItems_->setColumnCount(kColumns);
    fgrdItems_->setRowCount(1);
    PathsTableGrid g(fgrdItems_);
    const char* headers[kColumns] = {"Store", "Data Path", "Export Path", "Import Path"};
    for (int c = 0; c < kColumns; ++c) g.setText(0, c, QLatin1String(headers[c]));
    rk_FGrid::setColWidth(fgrdItems_, 0, 800);
    rk_FGrid::setColWidth(fgrdItems_, 1, 4000);
    // Width 0 hides the columns but leaves their cells in the grid, where the save can still read
    // them.
    for (int c = kShownColumns; c < kColumns; ++c) rk_FGrid::setColWidth(fgrdItems_, c, 0);
    // The header item exists only once its text has been set, so this has to follow the loop that
    // writes the headers.
    fgrdItems_->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);
    rk_FGrid::gp_BoldHeaderRow(fgrdItems_);
}

void frmStore_Paths::EnableButtons() {
    cmdEdit_[0]->setEnabled(true);
    for (QPushButton* b : {cmdEdit_[1], cmdEdit_[2], cmdPrint_}) b->setEnabled(mbHasRows);
}

// Turns the widget's row into the wrapper's: widget row 2 is row 3 there. With no current row (-1)
// the first store, row 1, is taken.
int frmStore_Paths::currentDataRow() const {
    const int r = fgrdItems_->currentRow();
    return (r < 0 ? 0 : r) + 1;
}

bool frmStore_Paths::SaveAndRefresh() {
    PathsTableGrid g(fgrdItems_);
    QString why;
    // Set from each result, so a success also clears an earlier failure: the grid passed on still
    // holds the change that failed before.
    mbUnsaved = !rk_Stores_Path::SaveStorePathsFromGrid(g, &why);
    if (mbUnsaved) {
        // The grid keeps the change; Exit tries again.
        rk_Stores_Path::ShowNotSaved(why);
        return false;
    }
    fwrGlobal::gbStorePathsDefined = rk_Stores_Path::StoreDefautls_wFile_populate();
    return true;
}

void frmStore_Paths::Add() {
    PathsTableGrid g(fgrdItems_);
    frmStore_DataPath_Edit edit(this);
    // The proposal is made from the last row's number, which is blank when the list is empty.
    edit.Store = pellStoreDefine_Ops::NextStoreProposal(g.text(g.rows() - 1, 0));
    edit.DataPath.clear();
    edit.EditMode = 0;
    edit.exec();
    if (edit.Canceled) return;
    if (!g.text(g.rows() - 1, 0).isEmpty()) g.setRows(g.rows() + 1);
    const int row = g.rows() - 1;
    g.setText(row, 0, storeCell(edit.Store));
    g.setText(row, 1, edit.DataPath);
    for (int c = kShownColumns; c < kColumns; ++c) g.setText(row, c, QString());
    SaveAndRefresh();
    // Set whether or not the save went through, since the new row stays in the grid either way.
    mbHasRows = true;
    EnableButtons();
}

void frmStore_Paths::Change() {
    PathsTableGrid g(fgrdItems_);
    const int row = currentDataRow();
    frmStore_DataPath_Edit edit(this);
    // The padding is taken off because the editor compares texts: opened with "0007", a typed "7"
    // would look like a new number and be refused as already defined.
    edit.Store = QString::number(qint64(rk_Conv::ValOrZero(g.text(row, 0))));
    edit.DataPath = g.text(row, 1);
    edit.EditMode = 1;
    edit.exec();
    if (edit.Canceled) return;
    g.setText(row, 0, storeCell(edit.Store));
    // The hidden export and import cells are left alone: a folder of their own is kept, and a
    // blank one follows the new data folder.
    g.setText(row, 1, edit.DataPath);
    SaveAndRefresh();
}

void frmStore_Paths::Delete() {
    PathsTableGrid g(fgrdItems_);
    // Two rows are the header and the last store. The blank row goes in before the store's row is
    // taken out, so the grid keeps a data row throughout.
    if (g.rows() == 2) {
        fgrdItems_->insertRow(1);
        fgrdItems_->removeRow(0);
        mbHasRows = false;
        EnableButtons();
    } else {
        // removeRow does not count the header, currentDataRow does, hence the minus one.
        fgrdItems_->removeRow(currentDataRow() - 1);
    }
    SaveAndRefresh();
    fgrdItems_->setFocus();
}

void frmStore_Paths::Print() {
    // Title, header and footer are handed over in rk_Print's globals, so they are set before the
    // print call; the centre header is cleared in case an earlier print left a text in it.
    rk_Print::gsPrintTitle = windowTitle();
    rk_Print::gsPrintHeaderCenter.clear();
    rk_Print::gsPrintHeaderRight = rk_DateTime::gfd_Today().toString(QStringLiteral("MM-dd-yyyy"));
    rk_Print::gsPrintFooterLeft = rk_Conv::RTrim(zolDBRK_Common::gCommonRec.Cname);
    // Through the preview: the user sees the list before choosing a printer, and a site
    // without one can still save it as PDF.
    rk_Print_FlexGrid::gp_PrintFlexGrid(fgrdItems_, 0, 0, 0, 0, 0, QString());
}

bool frmStore_Paths::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        // A key taken by either helper ends here and does not reach the control.
        if (rk_Keyboard::gfb_FunctionKey(this, e) || rk_Keyboard::gfb_HotKey(this, e)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmStore_Paths::keyPressEvent(QKeyEvent* e) {
    if (rk_Keyboard::gfb_FunctionKey(this, e) || rk_Keyboard::gfb_HotKey(this, e)) return;
    QDialog::keyPressEvent(e);
}
