/*
 * Shows a grid of items in which quantities are typed into column 0 and then handed over one row
 * at a time. The constructor builds the widgets and publishes the columns and key of the list in
 * the shared rk_FGrid state; the rows are read at the first showing, so fields set between the two
 * still count. The event filter steers the keys to the grid, the quantity editor or the search
 * box. On accepting, a pick travels through gsPickSL and gsPickQty to an installed handler, so
 * this window needs to know nothing of the receiver. While the fill runs it pumps events, and the
 * visible progress bar marks that time as busy.
 */
#include "lookup/ui/frmQtyDataLookup.h"

#include "common/rk_Conv.h"
#include "common/rk_Prompt.h"
#include "common/ui/rk_FGrid.h"
#include "common/ui/rk_Twips.h"
#include "lookup/DataLookupFill.h"
#include "lookup/GridSetUpBackOffice.h"
#include "lookup/ui/DataLookupCells.h"
#include "tables/zolDBRK_Inventory.h"
#include "common/zolFormats.h"
#include "transfer/fwrGlobal.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace G = GridSetUpBackOffice;

namespace {
// A static inside a function is built at its first call, so a handler can be installed during
// program start whatever the order in which files are initialised.
frmQtyDataLookup::PickHandler& pickHandler() {
    static frmQtyDataLookup::PickHandler h;
    return h;
}
const QString kOverOnHand = QStringLiteral("Quantity to be transfered is more than quantity on hand.\r\n"
                                           "             Confirm Quantity Ordered");
QString cellText(const QTableWidget* g, int row, int col) { return DataLookupCells::text(g, row, col); }
void setCell(QTableWidget* g, int row, int col, const QString& text) { DataLookupCells::setText(g, row, col, text); }
}  // namespace

// One handler serves all windows of this class: a later call replaces the earlier handler, and an
// empty function removes it.
void frmQtyDataLookup::gp_SetPickHandler(PickHandler handler) { pickHandler() = std::move(handler); }

namespace {
frmQtyDataLookup::ShowQtyHandler& showQtyHandler() {
    static frmQtyDataLookup::ShowQtyHandler h;
    return h;
}
}  // namespace

void frmQtyDataLookup::gp_SetShowQtyHandler(ShowQtyHandler handler) { showQtyHandler() = std::move(handler); }

frmQtyDataLookup::frmQtyDataLookup(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Data Lookup"));
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // The height is the free screen height less 500 twips, but never under 200 pixels.
        setGeometry(r.left(), r.top(), r.width(), std::max(200, r.height() - 500 / rk_Twips::kPerPixel));
    }
    // newGrid returns the grid and sets editor_ through its second argument. Later code uses both
    // pointers without a null test.
    grid_ = DataLookupCells::newGrid(this, &editor_);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(QStringLiteral("#Picture1 { background: #000080; } QLabel { color: yellow; }"));
    show_ = new QPushButton(QStringLiteral("Show Selected Item QOH All Stores"), panel);
    QFont tf(QStringLiteral("Times New Roman"));
    tf.setPointSizeF(11.25);
    show_->setFont(tf);
    progress_ = new QProgressBar(panel);
    progress_->hide();
    auto* pad = new QGroupBox(panel);
    auto* padLayout = new QVBoxLayout(pad);
    auto* title = new QLabel(QStringLiteral("Lookup Criteria"), pad);
    pad_ = new QLabel(pad);
    QFont bold = pad_->font();
    bold.setBold(true);
    pad_->setFont(bold);
    search_ = new QLineEdit(pad);
    search_->setFont(tf);
    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addWidget(pad_);
    padLayout->addLayout(top);
    padLayout->addWidget(search_);
    cancel_ = new QPushButton(QStringLiteral("Esc Cancel"), panel);
    accept_ = new QPushButton(QStringLiteral("F10 Accept"), panel);
    // In a QDialog, Enter presses an auto-default button. Here Enter must open or commit the
    // quantity editor, so the buttons give that role up.
    for (QPushButton* b : {show_, cancel_, accept_}) b->setAutoDefault(false);
    auto* bottom = new QHBoxLayout(panel);
    bottom->addWidget(show_);
    bottom->addWidget(progress_, 1);
    bottom->addWidget(pad);
    bottom->addWidget(cancel_);
    bottom->addWidget(accept_);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(grid_, 1);
    main->addWidget(panel);

    // Load: the columns of this list and the shared data-lookup state.
    rk_FGrid::gp_ResetDataLookupState();
    // The order of this list fixes the column numbers used elsewhere: 0 the typed quantity, 1 the
    // stock at the source store that commitEditor compares with, 3 the default sort, 4 the column
    // with its own sort order. fillGrid also writes by position, so a column moved here must be
    // moved there too.
    const std::vector<DataLookupCells::Column> cols = {
        {-2, 0, QStringLiteral("Xfer Qty"), 900},
        {10, 5, QStringLiteral("QOH @ ") + fwrGlobal::gsSourceStore, 1400},
        {10, 5, QStringLiteral("QOH @ ") + fwrGlobal::gsDestinationStore, 1400},
        {0, 4, QStringLiteral("SL"), 1000},
        {1, 5, QStringLiteral("Item ID"), 2000},
        {2, 0, QStringLiteral("Desc"), 2800},
        {15, 0, QStringLiteral("Dept"), 1250},
    };
    miSLCol = DataLookupCells::setUpColumns(grid_, cols);
    const DataLookupFill::QtyWalk w = DataLookupFill::gfo_QtyWalkFromCriteria(false);
    rk_FGrid::giDataLookupFirstCol = 0;
    rk_FGrid::giDataLookupTable = 5;
    rk_FGrid::giDataLookupKeyCol = 3;
    rk_FGrid::giDataLookupKeyNo = static_cast<qint16>(w.keyNo);
    rk_FGrid::giDataLookupKeyField = static_cast<qint16>(w.keyField);
    rk_FGrid::giDataLookupKeyKind = w.slKind ? 4 : 5;
    // A walk without a start value leaves the bounds as gp_ResetDataLookupState left them.
    if (!w.start.isEmpty()) {
        rk_FGrid::gvDataLookupStart = w.start;
        rk_FGrid::gvDataLookupEnd = w.end;
    }

    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmQtyDataLookup::headerClick);
    connect(grid_, &QTableWidget::cellClicked, this, &frmQtyDataLookup::cellClicked);
    connect(search_, &QLineEdit::textChanged, this, &frmQtyDataLookup::searchChanged);
    connect(show_, &QPushButton::clicked, this, &frmQtyDataLookup::showAllStores);
    connect(cancel_, &QPushButton::clicked, this, &frmQtyDataLookup::reject);
    connect(accept_, &QPushButton::clicked, this, &frmQtyDataLookup::AcceptPicks);
    // findChildren also reaches nested widgets such as the editor and the search box. This must
    // stay after the last widget is created, for one added later would miss the key handling.
    for (QWidget* wdg : findChildren<QWidget*>()) wdg->installEventFilter(this);
}

frmQtyDataLookup::~frmQtyDataLookup() {
    // The list of picks goes back to one blank entry, not to an empty vector, so entry 0 still
    // exists after the window is gone.
    rk_FGrid::gDataLookupPicks.assign(1, rk_FGrid::DataLookupPick{});
}

void frmQtyDataLookup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event also comes when a hidden window is shown again. The rows are then kept, with
    // the quantities typed in them, and a cancelled window does not start a new fill.
    if (mbFilled || mbCancelled) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The fill processes pending events, so a click could arrive in the middle of it. The disabled
    // grid takes none.
    grid_->setEnabled(false);
    mbFilled = fillGrid();
    grid_->setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (!mbFilled) {
        // This still runs inside the showing of the window, before exec() has started its event
        // loop. The zero timer puts the closing off until that loop runs and can be ended.
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
        return;
    }
    rk_FGrid::gp_SortByColumn(grid_, 3, 1);
    rk_FGrid::gp_ShowCurrentRow(grid_, 6);
    // headerClick turns the order round when the column is the one already sorted. With 0 set
    // here, column 3 counts as a new column and gets order 1; with 3 it would change to 2.
    miSortCol = 0;
    headerClick(3);
    if (rk_FGrid::gfl_TotalColWidth(grid_) > 100) rk_FGrid::gp_FitColumnsToWidth(grid_);
}

void frmQtyDataLookup::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (rk_FGrid::gfl_TotalColWidth(grid_) > 100) rk_FGrid::gp_FitColumnsToWidth(grid_);
}

// The rows are gathered in a vector and reach the grid only after a complete walk, so a cancelled
// fill leaves no partial list. The first callback lets Esc through and then reports mbCancelled,
// which is how a running walk learns that it must stop.
bool frmQtyDataLookup::fillGrid() {
    std::vector<DataLookupFill::Row> rows;
    progress_->setValue(0);
    progress_->show();
    const bool ok = DataLookupFill::gfb_QtyRows(
        DataLookupFill::gfo_QtyWalkFromCriteria(mbShowZero), rows, [this] {
            QCoreApplication::processEvents();
            return mbCancelled;
        },
        [this](int e, int total) {
            // The maximum is kept at 1 or more because a progress bar with the range 0 to 0 shows
            // endless activity instead of progress. With a total of 50, position 60 is shown as
            // 50; with a total of 0, position 3 is shown as 1.
            progress_->setMaximum(std::max(total, 1));
            progress_->setValue(std::min(e, std::max(total, 1)));
        });
    progress_->hide();
    if (!ok) return false;
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        setCell(grid_, r, 0, QString());
        // Value c goes to column c + 1, since column 0 belongs to the user: value 0 lands in
        // column 1 and value 5 in column 6.
        for (int c = 0; c < 6; ++c) setCell(grid_, r, c + 1, rows[static_cast<size_t>(r)].value(c));
        grid_->item(r, 1)->setTextAlignment(Qt::AlignCenter);
        grid_->item(r, 2)->setTextAlignment(Qt::AlignCenter);
    }
    // A complete walk that finds nothing also counts as failure, and showEvent then closes the
    // window.
    return grid_->rowCount() > 0;
}

void frmQtyDataLookup::headerClick(int col) {
    // Sorting moves the rows while editRow_ keeps its number, so an open quantity must be stored
    // first. If it is refused, the order stays as it is.
    if (editor_->isVisible() && !commitEditor()) return;
    const int old = miSortCol;
    miSortCol = col;
    // Column 4 takes order 5 at each click and does not turn round. Elsewhere a first click gives
    // 1, a second on the same column 2, a third 1 again.
    if (col == 4) miSortOrder = 5;
    else if (col == old) miSortOrder = miSortOrder == 1 ? 2 : 1;
    else miSortOrder = 1;
    rk_FGrid::gp_SortByColumn(grid_, miSortCol, miSortOrder);
    pad_->setText(rk_FGrid::gDataLookupColumns[static_cast<size_t>(col)].Caption);
    // Clearing a box that held text runs searchChanged with an empty string, which selects row 0.
    // An empty box sends no signal, so the current row then stays.
    if (search_->isVisible()) {
        search_->setFocus();
        search_->clear();
    }
}

// Serves both the mouse and the Enter key. Clicks outside column 0 do nothing; with Multiselect
// the cell toggles an X, otherwise the editor opens on it.
void frmQtyDataLookup::cellClicked(int row, int col) {
    if (col != 0 || row < 0) return;
    if (editor_->isVisible() && !commitEditor()) return;
    if (Multiselect) {
        setCell(grid_, row, 0, cellText(grid_, row, 0) == QLatin1String("X") ? QString() : QStringLiteral("X"));
        return;
    }
    const QString sl = cellText(grid_, row, miSLCol);
    if (sl.trimmed().isEmpty()) return;
    // Must be set before the editor appears, because commitEditor uses it to find the row and its
    // stock.
    editRow_ = row;
    QString text = cellText(grid_, row, 0);
    if (text.trimmed().isEmpty()) text = DataLookupCells::wholeProposal(sl);
    DataLookupCells::placeEditor(grid_, editor_, row, text);
}

// False means the quantity was refused, and callers then stay where they are. With 5 on hand, 5
// passes without a question and 6 asks; every answer but Cancel lets the 6 through.
bool frmQtyDataLookup::commitEditor() {
    // More than the source store holds is asked about; Cancel drops it.
    return DataLookupCells::commitEditor(grid_, editor_, editRow_, committing_, [this](double value) {
        if (value <= rk_Conv::ValOrZero(cellText(grid_, editRow_, 1))) return true;
        return rk_Prompt::show(kOverOnHand, {}, rk_Prompt::Icon::None, rk_Prompt::Buttons::OKCancel) !=
               rk_Prompt::Answer::Cancel;
    });
}

void frmQtyDataLookup::searchChanged(const QString& text) {
    const int rows = grid_->rowCount();
    if (rows == 0) return;
    int target = 0;
    const QString s = text.toUpper();
    const int n = static_cast<int>(s.size());
    if (!s.isEmpty()) {
        const bool ascending = miSortOrder == 1 || miSortOrder == 5;
        // The lambda judges one row: 1 is a match, -1 a row already beyond the search in the
        // present order, 0 a row not that far yet. The sort direction therefore decides which
        // comparison gives -1.
        target = DataLookupCells::searchTarget(rows, [&](int i) {
            QString cell = cellText(grid_, i, miSortCol);
            if (miSortCol == 3) {
                cell = cell.left(7);
                bool cellNum = false, sNum = false;
                const double cv = cell.trimmed().toDouble(&cellNum);
                const double sv = s.trimmed().toDouble(&sNum);
                // Stock numbers compare by value and not by prefix. In ascending order a search
                // for 12 matches 0000012, while 120 counts as beyond it; as text, 120 would have
                // matched.
                if (cellNum && sNum) {
                    if (cv == sv) return 1;
                    return (ascending ? sv < cv : sv > cv) ? -1 : 0;
                }
                // A search that is not a number compares as text.
            }
            // The search matches the start of the cell without regard to case: wid finds Widget
            // because both sides become WID.
            const QString head = cell.trimmed().toUpper().left(n);
            if (head == s) return 1;
            if (!ascending) return head < s ? -1 : 0;
            // Outside column 3, a cell starting with a backslash is not reported as beyond the
            // search, so such an entry does not end it too early.
            return (head > s && (miSortCol == 3 || !cell.startsWith(QLatin1Char('\\')))) ? -1 : 0;
        });
    }
    target = std::clamp(target, 0, rows - 1);
    grid_->scrollToItem(grid_->item(target, 0), QAbstractItemView::PositionAtTop);
    grid_->selectRow(target);
    grid_->setFocus();
    search_->setFocus();
}

void frmQtyDataLookup::showAllStores() {
    const int row = grid_->currentRow();
    if (row < 0 || !showQtyHandler()) return;
    const QString sl = cellText(grid_, row, miSLCol);
    if (sl.trimmed().isEmpty()) return;
    // The window lists the item the record holds, so it is read first; not found: nothing.
    if (zolDBRK_Inventory::ReadBySL(zolFormats::gfs_UnformatSL(sl), false) <= 0) return;
    showQtyHandler()(this);
}

void frmQtyDataLookup::RemovePickedRow() {
    const int row = grid_->currentRow();
    if (row < 0) return;
    // The blank row goes in before the old one comes out, so the grid never has zero rows. The
    // cells are filled with empty text because an inserted row has no items yet. AcceptPicks then
    // finds no quantity and ends.
    if (grid_->rowCount() == 1) {
        grid_->insertRow(1);
        grid_->removeRow(0);
        for (int c = 0; c < grid_->columnCount(); ++c) setCell(grid_, 0, c, QString());
        grid_->setCurrentCell(0, 0);
        return;
    }
    grid_->removeRow(row);
}

void frmQtyDataLookup::AcceptPicks() {
    // The fill pumps events, so the Accept button can be clicked while it runs. There is nothing
    // complete to hand over yet.
    if (progress_->isVisible()) return;
    if (editor_->isVisible() && !commitEditor()) return;
    // The search starts again from row 0 after each pick, because removing a row shifts the
    // numbers of those below it.
    for (;;) {
        int row = -1;
        for (int r = 0; r < grid_->rowCount(); ++r)
            if (!cellText(grid_, r, 0).trimmed().isEmpty()) {
                row = r;
                break;
            }
        if (row < 0) break;
        grid_->setCurrentCell(row, 0);
        // A quantity on a row without a stock number ends the loop. Skipping it with continue
        // would find the same row again without end.
        if (cellText(grid_, row, miSLCol).trimmed().isEmpty()) break;
        G::gsPickSL = cellText(grid_, row, miSLCol);
        G::gsPickQty = rk_Conv::Format(rk_Conv::ValOrZero(cellText(grid_, row, 0)), u"#####.00##");
        const int before = grid_->rowCount();
        // A copy of its own is needed, for the handler may change the shared gsPickSL before the
        // test below reads it.
        const QString pickedSL = G::gsPickSL;
        if (pickHandler()) pickHandler()(*this);
        // A row the handler left is taken off here, so that each row goes once.
        if (grid_->rowCount() == before && row < grid_->rowCount() && cellText(grid_, row, miSLCol) == pickedSL &&
            !cellText(grid_, row, 0).trimmed().isEmpty()) {
            // RemovePickedRow works on the current row, which the handler may have moved. The
            // tests above let a handled row alone: a removed row lowers the count, and a last row
            // that was emptied keeps the count but no longer has its stock number.
            grid_->setCurrentCell(row, 0);
            RemovePickedRow();
        }
    }
    done(QDialog::Accepted);
}

void frmQtyDataLookup::reject() {
    // The flag is what stops a running fill, since hiding the window does not end the walk.
    mbCancelled = true;
    QDialog::reject();
}

bool frmQtyDataLookup::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the editor stores its quantity. The question about too large a quantity takes the
    // focus as well, and committing_ keeps that from starting a second commit inside the first.
    if (event->type() == QEvent::FocusOut && watched == editor_ && editor_->isVisible() && !committing_) {
        commitEditor();
        return false;
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const bool busy = progress_->isVisible();
    switch (k->key()) {
    case Qt::Key_F10:
        if (!busy) AcceptPicks();
        return true;
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_Delete:
        if (!busy) {
            // Delete empties the whole box, not one character.
            if (editor_->isVisible()) editor_->clear();
            else search_->clear();
        }
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (busy) return true;
        if (editor_->isVisible()) {
            // With the editor open, a movement key just stores the quantity and is used up, so the
            // row does not change on the same press.
            commitEditor();
            return true;
        }
        // Only the focus moves here; returning false still delivers the key to the widget it was
        // sent to.
        if (watched != grid_) grid_->setFocus();
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (busy) return true;
        if (editor_->isVisible()) {
            if (commitEditor()) grid_->setFocus();
            return true;
        }
        if (grid_->currentColumn() == 0 && grid_->currentRow() >= 0) {
            cellClicked(grid_->currentRow(), 0);
            return true;
        }
        return false;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}
