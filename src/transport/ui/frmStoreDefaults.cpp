/*
 * Edits the store paths in a grid in memory and saves them only when the window is left through
 * Exit. Add and Change pass one entry at a time to frmStoreDefaults_Edit through the shared
 * rk_Stores_Path::goStorePath: Store is set before the call, and all four fields are read back
 * when it returns true. Grid rows count the header as row 0 and the table widget does not, so a
 * widget row is one less than its grid row. hasEntries_ decides which buttons work and must be up
 * to date before updateButtons runs.
 */
#include "transport/ui/frmStoreDefaults.h"

#include "common/rk_DateTime.h"
#include "common/rk_Print.h"
#include "common/ui/rk_FGrid.h"
#include "common/ui/rk_Keyboard.h"
#include "common/ui/rk_Print_FlexGrid.h"
#include "common/ui/rk_TextUi.h"
#include "tables/zolDBRK_Common.h"
#include "transport/pellStoreDefine_Ops.h"
#include "transport/rk_Stores_Path.h"
#include "transport/ui/PathsTableGrid.h"
#include "transport/ui/frmStoreDefaults_Edit.h"

#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

frmStoreDefaults::frmStoreDefaults(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmStoreDefaults"));
    setWindowTitle(QStringLiteral("Data Paths for Stores"));
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowContextHelpButtonHint);

    const StorePathsControls c = BuildStorePathsControls(this);
    fgrdItems_ = c.grid;
    for (int i = 0; i < 3; ++i) cmdEdit_[i] = c.edit[i];
    cmdPrint_ = c.print;
    cmdExit_ = c.exit;
    fgrdItems_->setAlternatingRowColors(true);
    connect(cmdEdit_[0], &QPushButton::clicked, this, [this] { Add(); });
    connect(cmdEdit_[1], &QPushButton::clicked, this, [this] { Change(); });
    connect(cmdEdit_[2], &QPushButton::clicked, this, [this] { Delete(); });
    connect(cmdPrint_, &QPushButton::clicked, this, [this] { Print(); });
    connect(cmdExit_, &QPushButton::clicked, this, [this] { Exit(); });
    // With no entries the grid still shows one blank row, and a double-click on it adds an entry,
    // since there is nothing to change.
    connect(fgrdItems_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (hasEntries_) Change();
        else Add();
    });

    // Opening: the header and one empty row, then the file's entries.
    fgrdItems_->setColumnCount(4);
    fgrdItems_->setRowCount(1);
    PathsTableGrid g(fgrdItems_);
    const char* headers[4] = {"Store", "Data Path", "Export Path", "Import Path"};
    for (int c = 0; c < 4; ++c) {
        g.setText(0, c, QLatin1String(headers[c]));
        rk_FGrid::setColWidth(fgrdItems_, c, c == 0 ? 600 : 3000);
    }
    fgrdItems_->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);
    rk_FGrid::gp_BoldHeaderRow(fgrdItems_);
    fgrdItems_->horizontalHeader()->setStretchLastSection(true);
    hasEntries_ = rk_Stores_Path::FillStorePathsGrid(g);
    // Widget row 0 is grid row 1, the first entry, so Change and Delete have a target as soon as
    // the window opens.
    fgrdItems_->setCurrentCell(0, 0);
    updateButtons();
    rk_Text::gp_ApplyFormLook(this);
    resize(820, 380);
}

void frmStoreDefaults::ShowPaths(QWidget* parent) {
    frmStoreDefaults w(parent);
    w.exec();
}

void frmStoreDefaults::updateButtons() {
    cmdEdit_[0]->setEnabled(true);
    for (QPushButton* b : {cmdEdit_[1], cmdEdit_[2], cmdPrint_}) b->setEnabled(hasEntries_);
}

// Turns the widget's current row into a grid row. No current cell gives -1, which is taken as 0
// and so yields grid row 1; widget row 2 yields 3.
int frmStoreDefaults::currentDataRow() const {
    const int r = fgrdItems_->currentRow();
    return (r < 0 ? 0 : r) + 1;
}

void frmStoreDefaults::fillRow(int row) {
    PathsTableGrid g(fgrdItems_);
    const auto& rec = rk_Stores_Path::goStorePath;
    // Store "7" is shown as "0007". Text that is not a number converts to 0 and shows as "0000".
    g.setText(row, 0, QString::number(rec.Store.trimmed().toInt()).rightJustified(4, QLatin1Char('0')));
    g.setText(row, 1, rec.DataPath);
    g.setText(row, 2, rec.ExportPath);
    g.setText(row, 3, rec.ImportPath);
}

void frmStoreDefaults::Add() {
    PathsTableGrid g(fgrdItems_);
    const int last = g.rows() - 1;
    // The proposal must be in goStorePath before the edit window opens, because that window's
    // constructor looks the store up.
    rk_Stores_Path::goStorePath.Store = pellStoreDefine_Ops::NextStoreProposal(g.text(last, 0));
    if (frmStoreDefaults_Edit::Edit(this)) {
        // A last row without a data path is filled in place, otherwise a row is appended. In an
        // empty grid rows() is 2 and row 1 is filled; with three entries rows() goes from 4 to 5
        // and row 4 is filled.
        if (!g.text(g.rows() - 1, 1).isEmpty()) g.setRows(g.rows() + 1);
        fillRow(g.rows() - 1);
        hasEntries_ = true;
        // The new entry is grid row rows() - 1, which is widget row rows() - 2.
        fgrdItems_->setCurrentCell(g.rows() - 2, 0);
    }
    updateButtons();
}

void frmStoreDefaults::Change() {
    PathsTableGrid g(fgrdItems_);
    const int row = currentDataRow();
    // Drops the padding that fillRow puts on, so "0012" is looked up as "12".
    rk_Stores_Path::goStorePath.Store = QString::number(g.text(row, 0).trimmed().toInt());
    if (frmStoreDefaults_Edit::Edit(this)) fillRow(row);
    updateButtons();
}

void frmStoreDefaults::Delete() {
    PathsTableGrid g(fgrdItems_);
    // Two grid rows mean a single entry is left. It is blanked rather than removed, so Add still
    // finds an empty row 1 to fill.
    if (g.rows() == 2) {
        for (int c = 0; c < 4; ++c) g.setText(1, c, QString());
        hasEntries_ = false;
    } else {
        fgrdItems_->removeRow(currentDataRow() - 1);
    }
    updateButtons();
}

void frmStoreDefaults::Print() {
    if (!cmdPrint_->isEnabled()) return;
    rk_Print::gsPrintTitle = windowTitle();
    rk_Print::gsPrintHeaderCenter.clear();
    rk_Print::gsPrintHeaderRight = rk_DateTime::gfd_Today().toString(QStringLiteral("MM-dd-yyyy"));
    rk_Print::gsPrintFooterLeft = zolDBRK_Common::gCommonRec.Cname.trimmed();
    rk_Print_FlexGrid::gp_PrintFlexGrid(fgrdItems_, -1, 0, -1, 0, 0, QString());
}

void frmStoreDefaults::Exit() {
    PathsTableGrid g(fgrdItems_);
    QString why;
    // A save that fails keeps the window open after the message, so the entries in the grid are
    // not lost.
    if (!rk_Stores_Path::SaveStorePathsFromGrid(g, &why)) {
        rk_Stores_Path::ShowNotSaved(why);
        return;
    }
    accept();
}

// Returns true when the key is used up. Both eventFilter and keyPressEvent ask here, so a key acts
// the same whether a control or the dialog has the focus.
bool frmStoreDefaults::windowKey(QKeyEvent* e) {
    if (rk_Keyboard::gfb_FunctionKey(this, e)) return true;
    if (e->key() == Qt::Key_Escape) return true;  // Esc does nothing here: "Esc Cancel" writes the file
    return rk_Keyboard::gfb_HotKey(this, e);
}

bool frmStoreDefaults::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && windowKey(static_cast<QKeyEvent*>(event))) return true;
    return QDialog::eventFilter(watched, event);
}

void frmStoreDefaults::keyPressEvent(QKeyEvent* e) {
    if (windowKey(e)) return;
    QDialog::keyPressEvent(e);
}
