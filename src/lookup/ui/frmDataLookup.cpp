/*
 * Runs the lookup dialog, whose miTableSearch chooses the list: departments, alternate vendors, a
 * vendor's items, vendors or the item list. The mode and its flags must be set before the first
 * show, because showEvent then builds the columns and fills the grid once. After that, header
 * clicks choose the column that typed text searches, and the event filter routes keys and focus
 * changes to the editor, the search box or Accept. Answers leave through gsLookupResult, sRetVal
 * or the shared picks, and the shared lookup state is reset when the dialog is destroyed.
 */
#include "lookup/ui/frmDataLookup.h"

#include "common/rk_Conv.h"
#include "common/ui/rk_FGrid.h"
#include "common/ui/rk_Twips.h"
#include "common/zolFormats.h"
#include "lookup/DataLookupFill.h"
#include "lookup/GridSetUpBackOffice.h"
#include "lookup/ui/DataLookupCells.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace G = GridSetUpBackOffice;
using DataLookupCells::setText;
using DataLookupCells::text;

namespace {
using Col = DataLookupCells::Column;
}  // namespace

// Builds only what the modes have in common; buttons a mode does not need are hidden later by
// setUpColumns.
frmDataLookup::frmDataLookup(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Data Lookup"));
    setWindowFlags((windowFlags() | Qt::WindowMinimizeButtonHint) & ~Qt::WindowMaximizeButtonHint);
    resize(11355 / rk_Twips::kPerPixel, 7515 / rk_Twips::kPerPixel);
    grid_ = DataLookupCells::newGrid(this, &editor_);

    auto* pad = new QGroupBox(this);
    pad->setObjectName(QStringLiteral("fraPad"));
    auto* padLayout = new QVBoxLayout(pad);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Lookup Criteria"), pad));
    pad_ = new QLabel(pad);
    QFont bold = pad_->font();
    bold.setBold(true);
    pad_->setFont(bold);
    top->addWidget(pad_, 1);
    padLayout->addLayout(top);
    search_ = new QLineEdit(pad);
    QFont tf(QStringLiteral("Times New Roman"));
    tf.setPointSizeF(11.25);
    search_->setFont(tf);
    padLayout->addWidget(search_);
    clear_ = new QPushButton(QStringLiteral("Clear "), this);
    altItems_ = new QPushButton(QStringLiteral("Alternate Vendor Items"), this);
    altItems_->setToolTip(QStringLiteral("Items assign to different Vendor available from this vendor"));
    altVendor_ = new QPushButton(QStringLiteral("Alternate Vendor"), this);
    altVendor_->setToolTip(QStringLiteral("Other Vendors from whom this item can be purchased"));
    accept_ = new QPushButton(QStringLiteral("Accept"), this);
    cancel_ = new QPushButton(QStringLiteral("Esc Cancel"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(pad, 1);
    for (QPushButton* b : {clear_, altItems_, altVendor_, accept_, cancel_}) {
        // Without this a button could take Enter as its own click, while eventFilter uses Enter to
        // open and commit quantities.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    auto* main = new QVBoxLayout(this);
    main->addWidget(grid_, 1);
    main->addLayout(bottom);

    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmDataLookup::headerClick);
    connect(grid_, &QTableWidget::cellClicked, this, &frmDataLookup::cellClicked);
    // In the manual item list a double click takes the row; elsewhere it acts as a click on that
    // cell.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        if (miTableSearch == 5 && bManualMode) Accept();
        else cellClicked(row, col);
    });
    connect(search_, &QLineEdit::textChanged, this, &frmDataLookup::searchChanged);
    connect(clear_, &QPushButton::clicked, this, [this] {
        // The current sort is applied again, with order 1 standing in for an order of 0. The first
        // row is selected explicitly because clearing an already empty search box emits no
        // textChanged.
        rk_FGrid::gp_SortByColumn(grid_, miSortCol, miSortOrder == 0 ? 1 : miSortOrder);
        if (grid_->rowCount() > 0) grid_->selectRow(0);
        pad_->setText(rk_FGrid::gDataLookupColumns[static_cast<size_t>(miSortCol)].Caption);
        search_->clear();
        search_->setFocus();
    });
    connect(altItems_, &QPushButton::clicked, this, [this] {
        Accept();
        bAltItems = true;
    });
    connect(accept_, &QPushButton::clicked, this, &frmDataLookup::Accept);
    connect(cancel_, &QPushButton::clicked, this, &frmDataLookup::reject);
    // Must follow the creation of the widgets, since findChildren reaches only those that exist
    // now. It includes the editor inside the grid's viewport, whose loss of focus commits a
    // quantity.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// The shared lookup state outlives the dialog, so it is reset here; a caller reads the picks
// before destroying the dialog.
frmDataLookup::~frmDataLookup() {
    rk_FGrid::gp_ResetDataLookupState();
    bManualMode = false;
}

// The manual item list still has its Qty column, at width 0, but counts as having none: Accept
// then returns the one current row instead of collecting quantities.
bool frmDataLookup::hasQtyColumn() const { return itemList() && !(miTableSearch == 5 && bManualMode); }

// The reset comes first because everything after it writes into the same shared state. `first` is
// the first column after a leading Qty or Sel column, which is the one marked -2, and `key` is the
// column that identifies a row. Modes that name a table and key number use real field numbers; the
// others use -1 and get their values from fill().
void frmDataLookup::setUpColumns() {
    rk_FGrid::gp_ResetDataLookupState();
    std::vector<Col> cols;
    int first = 0, key = 0;
    switch (miTableSearch) {
    case 0:
        cols = {{0, 0, QStringLiteral("Dept. Code"), 1250}, {1, 0, QStringLiteral("Department"), 2000}};
        rk_FGrid::giDataLookupTable = 13;
        rk_FGrid::giDataLookupKeyNo = 0;
        break;
    case 1:
        cols = {{-1, 0, QStringLiteral("Vendor"), 2800}, {-1, 0, QStringLiteral("AP Code"), 900},
                {-1, 0, QStringLiteral("Vendor ID"), 2000}, {-1, 0, QStringLiteral("Cost"), 1100}};
        key = 1;
        accept_->hide();
        altVendor_->hide();
        break;
    case 2:
        cols = {{-2, 0, QStringLiteral("Qty"), 900},        {-1, 0, QStringLiteral("Description"), 2800},
                {-1, 4, QStringLiteral("SL"), 1000},        {-1, 0, QStringLiteral("Vendor ID"), 2000},
                {-1, 0, QStringLiteral("Sub Desc"), 1860},  {-1, 0, QStringLiteral("Dept."), 1500},
                {-1, 0, QStringLiteral("QOH"), 900},        {-1, 0, QStringLiteral("Cost"), 1100},
                {-1, 0, QString(), 0}};
        first = 1;
        key = 2;
        altVendor_->hide();
        altItems_->hide();
        break;
    case 3:
        if (Multiselect) cols.push_back({-2, 0, QStringLiteral("Sel"), 600});
        cols.push_back({2, 0, QStringLiteral("Vendor"), 3100});
        cols.push_back({1, 0, QStringLiteral("AP Code"), 1980});
        cols.push_back({3, 0, QStringLiteral("Vendor Name"), 1600});
        cols.push_back({6, 0, QString(), 1300});
        first = Multiselect ? 1 : 0;
        // The key is the AP Code column: 1 normally, 2 when the Sel column pushes the others
        // right.
        key = first + 1;
        rk_FGrid::giDataLookupTable = 7;
        rk_FGrid::giDataLookupKeyNo = 1;
        altVendor_->hide();
        altItems_->hide();
        break;
    default: {
        const QString v = G::gsLookupVendor.trimmed();
        // The Vendor column appears only when no particular vendor is set, that is for an empty
        // name or OPEN in any case. Otherwise it stays in place with width 0, so Cost remains
        // column 9 and the hidden last column remains 10, which Accept reads by number.
        const bool showVendor = v.isEmpty() || v.compare(QLatin1String("OPEN"), Qt::CaseInsensitive) == 0;
        cols = {{-2, 0, QStringLiteral("Qty"), bManualMode ? 0 : 720},
                {-1, 0, QStringLiteral("Description"), 3500},
                {-1, 0, QStringLiteral("QOH"), 900},
                {-1, 0, QStringLiteral("On Order"), 900},
                {-1, 0, QStringLiteral("ITEM ID"), 2000},
                {-1, 4, QStringLiteral("SL"), 1000},
                {-1, 0, QStringLiteral("Sub Desc"), 1860},
                {-1, 0, QStringLiteral("UPC"), 2000},
                {-1, 0, showVendor ? QStringLiteral("Vendor") : QString(), showVendor ? 3500 : 0},
                {-1, 0, QStringLiteral("Cost"), 1100},
                {-1, 0, QString(), 0}};
        first = 1;
        key = 5;
        setWindowState(windowState() | Qt::WindowMaximized);
        break;
    }
    }
    rk_FGrid::giDataLookupFirstCol = static_cast<qint16>(first);
    rk_FGrid::giDataLookupKeyCol = static_cast<qint16>(key);
    miSLCol = DataLookupCells::setUpColumns(grid_, cols);
}

// Columns are built once and rows filled once, so showing the dialog again keeps its rows and
// entered quantities. The item list (mode 5) keeps the order fill() gave it; the other lists end
// up sorted by column 1, which headerClick also makes the search column.
void frmDataLookup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!loaded_) {
        setUpColumns();
        loaded_ = true;
    }
    if (!mbFilled) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        mbFilled = fill();
        QApplication::restoreOverrideCursor();
        if (mbFilled) {
            if (miTableSearch != 5) rk_FGrid::gp_SortByColumn(grid_, rk_FGrid::giDataLookupKeyCol, 1);
            if (grid_->rowCount() > 0) grid_->selectRow(0);
            if (miTableSearch != 5) headerClick(1);
        }
    }
    if (rk_FGrid::gfl_TotalColWidth(grid_) > 100) rk_FGrid::gp_FitColumnsToWidth(grid_);
}

void frmDataLookup::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Resize events can arrive before the first fill, when there are no columns worth fitting yet.
    if (mbFilled && rk_FGrid::gfl_TotalColWidth(grid_) > 100) rk_FGrid::gp_FitColumnsToWidth(grid_);
}

// Loads the rows of the current mode and writes each value `at` columns to the right. With `at` 1,
// column 1 shows value 0, and the leading column asks for value -1.
bool frmDataLookup::fill() {
    std::vector<DataLookupFill::Row> rows;
    int at = 0;  // the grid column of a row's first value
    switch (miTableSearch) {
    case 0: DataLookupFill::gfb_DepartmentRows(rows); break;
    case 1:
        // In this mode gsLookupResult is an input: it holds the number whose alternate vendors are
        // listed.
        DataLookupFill::gfb_AlternateVendorRows(static_cast<qint32>(rk_Conv::ValOrZero(G::gsLookupResult)), rows);
        break;
    case 2:
        DataLookupFill::gfb_VendorItemRows(G::gsLookupVendor, rows);
        at = 1;
        break;
    case 3:
        DataLookupFill::gfb_VendorRows(Multiselect, rows);
        at = Multiselect ? 1 : 0;
        break;
    default:
        DataLookupFill::gfb_ItemRows(G::gsLookupVendor, rows);
        at = 1;
        break;
    }
    // An empty list still shows one blank row.
    grid_->setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
    // Each cell gets an item, even in the blank row, and later code relies on it: grid_->item() is
    // used without a null check for alignment, scrolling and placing the editor.
    for (int r = 0; r < grid_->rowCount(); ++r)
        for (int c = 0; c < grid_->columnCount(); ++c)
            setText(grid_, r, c, r < static_cast<int>(rows.size()) ? rows[r].value(c - at) : QString());
    // Columns 4 and 5 are ITEM ID and SL in the item list.
    if (miTableSearch == 5)
        for (int r = 0; r < grid_->rowCount(); ++r)
            for (int c : {4, 5}) grid_->item(r, c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return true;
}

// An open quantity is committed before sorting, because sorting moves rows and editRow_ would then
// point at another item; a refused quantity cancels the sort. A second click on the same header
// does not reverse the order. The sort column is set before the search box is cleared, since
// clearing can run searchChanged, which reads it.
void frmDataLookup::headerClick(int col) {
    if (editor_->isVisible() && !commitEditor()) return;
    miSortCol = col;
    miSortOrder = (miTableSearch == 5 && col == 4) ? 5 : 1;
    rk_FGrid::gp_SortByColumn(grid_, miSortCol, miSortOrder);
    pad_->setText(rk_FGrid::gDataLookupColumns[static_cast<size_t>(col)].Caption);
    search_->clear();
    search_->setFocus();
}

void frmDataLookup::cellClicked(int row, int col) {
    if (row < 0) return;
    // A first column other than 1 means there is no leading entry column, so a click anywhere just
    // selects the row. Otherwise only column 0 reacts, by toggling the X or opening the quantity
    // editor.
    if (rk_FGrid::giDataLookupFirstCol != 1) {
        grid_->selectRow(row);
        return;
    }
    if (col != 0) return;
    if (Multiselect) {
        setText(grid_, row, 0, text(grid_, row, 0) == QLatin1String("X") ? QString() : QStringLiteral("X"));
        return;
    }
    if (hasQtyColumn()) openEditor(row);
}

// The previous edit is committed first, while editRow_ still names its row. A row without an S/L,
// such as the blank row of an empty list, takes no quantity, and a quantity already entered is
// edited again instead of being replaced by the proposal.
void frmDataLookup::openEditor(int row) {
    if (editor_->isVisible() && !commitEditor()) return;
    if (text(grid_, row, miSLCol).trimmed().isEmpty()) return;
    editRow_ = row;
    QString t = text(grid_, row, 0);
    if (t.trimmed().isEmpty()) {
        // The item list shows the S/L, the vendor's list the stored form.
        QString sl = text(grid_, row, miSLCol);
        // The stored form is padded on the left to 8 characters before formatting, so "1234" gets
        // four leading blanks.
        if (miTableSearch == 2) sl = zolFormats::gfs_FormatSL(sl.rightJustified(8, QLatin1Char(' ')));
        t = DataLookupCells::wholeProposal(sl);
    }
    DataLookupCells::placeEditor(grid_, editor_, row, t);
}

// No `keep` is passed, so a valid quantity is not turned down afterwards. committing_ is also what
// keeps eventFilter from committing again while the refusal box takes the focus.
bool frmDataLookup::commitEditor() { return DataLookupCells::commitEditor(grid_, editor_, editRow_, committing_); }

// Moves to the first row whose cell in the sort column begins with the typed text, ignoring case.
// If a sorted list passes the place first, the row before is taken: typing "BO" over APPLE, BREAD
// stops at BREAD, as "BR" is greater, and selects APPLE. Empty text goes back to the first row.
void frmDataLookup::searchChanged(const QString& typed) {
    const int rows = grid_->rowCount();
    if (rows == 0) return;
    int target = 0;
    const QString s = typed.toUpper();
    const int n = static_cast<int>(s.size());
    const bool slColumn = rk_FGrid::gDataLookupColumns[static_cast<size_t>(miSortCol)].Caption == QLatin1String("SL");
    if (!s.isEmpty()) {
        target = DataLookupCells::searchTarget(rows, [&](int i) {
            const QString cell = text(grid_, i, miSortCol);
            const QString head = cell.trimmed().toUpper().left(n);
            if (head == s) return 1;
            // S/L cells are compared in normalized form, and only under order 1; under another
            // order only a matching beginning ends the search.
            if (slColumn && miSortOrder == 1 && zolFormats::gfs_NormalizeSLEntry(cell) > s) return -1;
            // A cell starting with "=" can match but does not end the search as being past the
            // typed text.
            if (!slColumn && !cell.trimmed().startsWith(QLatin1Char('=')) && head > s) return -1;
            return 0;
        });
        if (target >= rows) {
            // Past the last row: the current row stays, the last row comes to the top.
            grid_->scrollToItem(grid_->item(rows - 1, 0), QAbstractItemView::PositionAtTop);
            return;
        }
    }
    target = std::max(target, 0);
    grid_->selectRow(target);
    grid_->scrollToItem(grid_->item(target, 0), QAbstractItemView::PositionAtTop);
}

void frmDataLookup::Accept() {
    // A quantity the editor refuses keeps the window open, so nothing typed is lost.
    if (editor_->isVisible() && !commitEditor()) return;
    // currentRow is -1 when nothing is current; the first row is then used.
    const int row = std::max(0, grid_->currentRow());
    switch (miTableSearch) {
    case 0:
        G::gsLookupResult = text(grid_, row, rk_FGrid::giDataLookupKeyCol).trimmed();
        done(QDialog::Accepted);
        return;
    case 1:
        // gsLookupResult was this mode's input and is left as it is; the chosen vendor goes back
        // in sRetVal alone.
        sRetVal = text(grid_, row, rk_FGrid::giDataLookupKeyCol).trimmed();
        done(QDialog::Accepted);
        return;
    case 3:
        // With Multiselect no single result is written; the X marks stay in column 0 of the grid.
        if (!Multiselect) {
            G::gsLookupResult = text(grid_, row, rk_FGrid::giDataLookupKeyCol).trimmed();
            sRetVal = G::gsLookupResult;
        }
        done(QDialog::Accepted);
        return;
    default: break;
    }
    if (!hasQtyColumn()) {
        // Column 10 is the hidden last column of the item list.
        G::gsLookupResult = text(grid_, row, 10).trimmed();
        done(QDialog::Accepted);
        return;
    }
    for (int r = 0; r < grid_->rowCount(); ++r) {
        double q = 0;
        // Rows with a blank, invalid or zero quantity are passed over, so picks follow the grid's
        // current row order.
        if (!G::gfb_ValidQuantity(text(grid_, r, 0), &q) || q <= 0) continue;
        rk_FGrid::gDataLookupPicks.push_back(
            {QVariant::fromValue<qint32>(static_cast<qint32>(rk_Conv::ValOrZero(text(grid_, r, codeColumn())))), q});
    }
    // The list starts with one blank entry: quantities on two rows make its size 3 and accept,
    // none leaves it at 1 and rejects. done() does not go through reject(), so gsLookupResult is
    // not cleared on this path.
    done(rk_FGrid::gDataLookupPicks.size() > 1 ? QDialog::Accepted : QDialog::Rejected);
}

// Escape, the cancel button and closing the window all come here, and the emptied result tells the
// caller that nothing was chosen.
void frmDataLookup::reject() {
    G::gsLookupResult.clear();
    QDialog::reject();
}

bool frmDataLookup::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the editor commits its quantity, unless a commit is already running. The event is
    // passed on so that the editor still handles its own loss of focus.
    if (event->type() == QEvent::FocusOut && watched == editor_ && editor_->isVisible() && !committing_) {
        commitEditor();
        return false;
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    switch (k->key()) {
    case Qt::Key_F10: Accept(); return true;
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_Delete:
        // Delete empties the whole field, not one character, and works on the search box even when
        // the grid has the focus.
        if (editor_->isVisible()) editor_->clear();
        else search_->clear();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // With the editor open the key only commits and is swallowed, so the current row does not
        // move. Otherwise the grid takes the focus and the key goes on to the widget it was sent
        // to.
        if (editor_->isVisible()) {
            commitEditor();
            return true;
        }
        if (watched != grid_) grid_->setFocus();
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter alternates: one press opens the editor on the current row, the next commits it and
        // returns to the search box for another item. A refused quantity leaves the focus in the
        // editor.
        if (editor_->isVisible()) {
            if (commitEditor()) search_->setFocus();
            return true;
        }
        // Without a quantity column Enter accepts the row.
        if (!hasQtyColumn()) {
            Accept();
            return true;
        }
        openEditor(std::max(0, grid_->currentRow()));
        return true;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}
