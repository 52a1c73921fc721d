/*
 * Shows a list of items, names or vendors one page at a time and lets the user sort, search, page
 * and accept. The set-up and the answer live in the shared GridSetUpBackOffice state, while
 * rk_DataGrid reads the pages into grid_, the model behind the view. The constructor prepares the
 * grid, and the first showing measures the page, reads it and then activates the window. Keys pass
 * through eventFilter to keyDown and then keyPress, which lead to the same methods as the buttons.
 * Grid rows count from 1 and view rows from 0, so the two are converted wherever they meet.
 * Because the state is shared, two such windows cannot work independently.
 */
#include "lookup/ui/frm_Lookup.h"

#include "common/rk_Conv.h"
#include "common/ui/rk_FGrid.h"
#include "common/ui/rk_Help_Ops.h"
#include "common/ui/rk_TextUi.h"
#include "common/ui/rk_Twips.h"
#include "common/zolFormats.h"
#include "lookup/rk_DataGrid.h"
#include "transfer/fwrDBRK_Interface.h"
#include "transfer/fwrGlobal.h"
#include "transfer/fwrMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace G = GridSetUpBackOffice;
namespace D = rk_DataGrid;

namespace {
// Serves both as the height of a row and as the allowance taken off the view's height when the
// rows of a page are counted.
constexpr int kRowTwips = 600;
bool isDigitKey(int key) { return key >= Qt::Key_0 && key <= Qt::Key_9; }
}  // namespace

rk_SpinButton::rk_SpinButton(QWidget* parent) : QSpinBox(parent) {
    // Only the arrows: the box moves the grid and holds no number.
    lineEdit()->hide();
    // The value stays at 0, for stepBy never changes it. A spin box disables an arrow at the end
    // of its range, so 0 must lie well inside the range to keep both arrows working.
    setRange(-1000000, 1000000);
}

// One signal is sent whatever the number of steps, so a jump of ten still moves the grid by a
// single row.
void rk_SpinButton::stepBy(int steps) {
    if (steps > 0) emit spunUp();
    else if (steps < 0) emit spunDown();
}

frm_Lookup::frm_Lookup(QWidget* parent) : QDialog(parent) {
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // gp_Install creates the window on the stack, so Qt must not delete it when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    setFont(f);
    setStyleSheet(QStringLiteral("QDialog { background: #E0E0E0; }"));
    resize(11760 / rk_Twips::kPerPixel, 8490 / rk_Twips::kPerPixel);

    view_ = new QTableView(this);
    view_->setModel(&grid_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(kRowTwips / rk_Twips::kPerPixel);
    // The grid holds just the current page, so a scroll bar could not reach the other records. The
    // page buttons and the spin arrows fetch them instead.
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->horizontalHeader()->setSectionsClickable(true);
    view_->horizontalHeader()->setMinimumHeight(700 / rk_Twips::kPerPixel);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->setObjectName(QStringLiteral("fgrdItems"));

    // As a child of the viewport the editor shares its coordinates, so openQtyEditor can use the
    // cell's visual rectangle as it is.
    editor_ = new QLineEdit(view_->viewport());
    editor_->setObjectName(QStringLiteral("TxtText"));
    editor_->setAlignment(Qt::AlignCenter);
    QFont ef(QStringLiteral("Times New Roman"));
    ef.setPointSizeF(11.25);
    editor_->setFont(ef);
    editor_->hide();

    auto* padBox = new QGroupBox(this);
    padBox->setObjectName(QStringLiteral("fraPad"));
    padBox->setStyleSheet(QStringLiteral("QGroupBox { color: yellow; }"));
    auto* padGrid = new QGridLayout(padBox);
    auto* title = new QLabel(QStringLiteral("Search Criteria"), padBox);
    QFont bold(QStringLiteral("Arial"));
    bold.setPointSizeF(11.25);
    bold.setBold(true);
    title->setFont(bold);
    pad_ = new QLabel(padBox);
    pad_->setFont(bold);
    wildcard_ = new QCheckBox(QStringLiteral("F3 Wildcard Search"), padBox);
    search_ = new QLineEdit(padBox);
    search_->setObjectName(QStringLiteral("txtEditValue"));
    QFont sf(QStringLiteral("Arial"));
    sf.setPointSizeF(11.25);
    search_->setFont(sf);
    clear_ = new QPushButton(QStringLiteral("Clear"), padBox);
    searchNow_ = new QPushButton(QStringLiteral("Search Now"), padBox);
    stop_ = new QPushButton(QStringLiteral("Stop Search"), padBox);
    wait_ = new QLabel(padBox);
    wait_->setFrameShape(QFrame::Box);
    wait_->hide();
    padGrid->addWidget(title, 0, 0);
    padGrid->addWidget(pad_, 0, 1, 1, 2);
    padGrid->addWidget(wildcard_, 1, 0);
    padGrid->addWidget(search_, 1, 1);
    padGrid->addWidget(clear_, 1, 2);
    padGrid->addWidget(wait_, 2, 0);
    padGrid->addWidget(stop_, 2, 1);
    padGrid->addWidget(searchNow_, 2, 2);
    searchNow_->hide();
    stop_->hide();

    spin_ = new rk_SpinButton(this);
    spin_->setObjectName(QStringLiteral("SpnGrid"));
    spin_->setFixedSize(24, 975 / rk_Twips::kPerPixel);
    pageUp_ = new QPushButton(QStringLiteral("Page Up"), this);
    pageDown_ = new QPushButton(QStringLiteral("Page Down"), this);
    auto* pages = new QVBoxLayout;
    pages->addWidget(pageUp_);
    pages->addWidget(pageDown_);

    help_ = new QPushButton(QStringLiteral("Help"), this);
    altItems_ = new QPushButton(QStringLiteral("Alternate Item"), this);
    altVendor_ = new QPushButton(QStringLiteral("Alternate Vendor"), this);
    altItems_->hide();
    altVendor_->hide();
    // The bottom row's actions: cmdAction(0) accepts; cmdAction(1) to (4) and cmdAdd carry
    // no caption of their own and show only as a set-up gives them (see showActionButtons).
    for (int i = 0; i < G::kLookupActions; ++i) {
        actions_[i] = new QPushButton(i == 0 ? QStringLiteral("F10 Accept") : QString(), this);
        actions_[i]->setObjectName(QStringLiteral("cmdAction_%1").arg(i));
        if (i > 0) actions_[i]->hide();
    }
    add_ = new QPushButton(QStringLiteral("&Add"), this);
    add_->setObjectName(QStringLiteral("cmdAdd"));
    add_->hide();
    exit_ = new QPushButton(QStringLiteral("Exit"), this);
    // Enter would otherwise press a default button of the dialog before the key rules here could
    // decide what it means. The loop has to follow the creation of the last button.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* middle = new QHBoxLayout;
    middle->addWidget(padBox, 1);
    middle->addStretch();
    middle->addWidget(spin_);
    middle->addLayout(pages);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(help_);
    bottom->addStretch();
    bottom->addWidget(altItems_);
    bottom->addWidget(altVendor_);
    bottom->addStretch();
    bottom->addWidget(add_);
    for (int i = 1; i < G::kLookupActions; ++i) bottom->addWidget(actions_[i]);
    bottom->addWidget(actions_[0]);
    bottom->addWidget(exit_);
    auto* main = new QVBoxLayout(this);
    main->addWidget(view_, 1);
    main->addLayout(middle);
    main->addLayout(bottom);

    connect(search_, &QLineEdit::textChanged, this, &frm_Lookup::searchTextChanged);
    connect(clear_, &QPushButton::clicked, this, &frm_Lookup::clearSearch);
    connect(searchNow_, &QPushButton::clicked, this, &frm_Lookup::searchNow);
    connect(stop_, &QPushButton::clicked, this, &frm_Lookup::stopSearch);
    // clicked is sent for the user's own click and not for setChecked, so wildcardClicked can set
    // the box without calling itself again.
    connect(wildcard_, &QCheckBox::clicked, this, [this] { wildcardClicked(); });
    connect(pageUp_, &QPushButton::clicked, this, [this] { move(lmPageUp); });
    connect(pageDown_, &QPushButton::clicked, this, [this] { move(lmPageDown); });
    connect(spin_, &rk_SpinButton::spunUp, this, [this] { move(lmRowUp); });
    connect(spin_, &rk_SpinButton::spunDown, this, [this] { move(lmRowDown); });
    connect(help_, &QPushButton::clicked, this, [] { rk_Help_Ops::gp_ShowWebHelp(); });
    for (int i = 0; i < G::kLookupActions; ++i)
        connect(actions_[i], &QPushButton::clicked, this, [this, i] { actionClicked(i); });
    connect(exit_, &QPushButton::clicked, this, &frm_Lookup::reject);
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        selectSortColumn(col);
        showHeaders();
    });
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& i) { gridClicked(i.row() + 1); });
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (actions_[0]->isEnabled() && i.row() + 1 > 0) acceptRow();
    });

    // Load.
    G::giLookupGridRows = 14;
    // The 14 rows are a provisional size for this set-up; layoutPass replaces them once the view
    // has its real height.
    D::gp_SetUpGrid(grid_);
    mbLoaded = true;
    applySetUpTexts();
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // The viewport receives the mouse events of the view and needs the filter too. Installing the
    // same filter twice does not make it run twice.
    view_->viewport()->installEventFilter(this);
    setWindowState(windowState() | Qt::WindowMaximized);
}

frm_Lookup::~frm_Lookup() = default;

// The item list is known by its first data column being 1, since column 0 is taken by the quantity
// the user types.
bool frm_Lookup::items() const { return G::giLookupFirstCol == 1; }

// The opener creates a window for one showing and destroys it when exec() returns, so the answer
// has to be in the shared state by then.
void frm_Lookup::gp_Install() {
    G::gp_SetLookupOpener([] {
        frm_Lookup w(QApplication::activeWindow());
        w.exec();
    });
}

namespace {
// Any program that has this window opens it for gfs_SelectVendor without further wiring.
const bool kOpenerInstalled = (frm_Lookup::gp_Install(), true);
}  // namespace

bool frm_Lookup::ActivateFirstInstance() { return fwrMain::ActivateFirstInstance(); }

void frm_Lookup::Unload() {
    // Hiding an editor that has the focus sends FocusOut, which would commit its text. The flag is
    // set first to prevent that and stays set while the window closes.
    leaving_ = true;
    editor_->hide();
    done(QDialog::Accepted);
}

// An empty window or exit caption leaves the present text alone, while the search label is always
// overwritten, even with nothing.
void frm_Lookup::applySetUpTexts() {
    if (!G::gsLookupCaption.isEmpty()) setWindowTitle(G::gsLookupCaption);
    if (!G::gsLookupExitCaption.isEmpty()) exit_->setText(G::gsLookupExitCaption);
    pad_->setText(G::gsLookupPadCaption);
    const bool alt = items() && G::gbLookupAltButtons;
    altItems_->setVisible(alt);
    altVendor_->setVisible(alt);
    showActionButtons();
}

// What the bottom row offers. In pick mode (a caller waits for a pick) only the accept,
// as "F10 Accept"; browsing, the set-up's buttons as it gave them, an action button
// without a caption of the set-up's offering nothing. The item lookup always accepts as
// "Accept", without cmdAction(1) and cmdAdd.
void frm_Lookup::showActionButtons() {
    const bool pick = G::gbLookupSelectMode;
    for (int i = 0; i < G::kLookupActions; ++i) {
        QPushButton* b = actions_[i];
        const QString& caption = G::gsLookupActionCaption[i];
        if (i == 0) {
            b->setText(items() ? QStringLiteral("Accept")
                               : (pick || caption.isEmpty() ? QStringLiteral("F10 Accept") : caption));
            // In pick mode the set-up's enabled flag does not count, since a caller is waiting for
            // an answer. A running Search Now disables the button in both modes.
            b->setEnabled(!searching_ && (pick || G::gbLookupActionEnabled[0]));
            continue;
        }
        b->setText(caption);
        b->setVisible(!pick && !caption.isEmpty() && G::gbLookupActionVisible[i] && !(items() && i == 1));
        b->setEnabled(G::gbLookupActionEnabled[i]);
    }
    add_->setVisible(!pick && !items() && G::gbLookupAddVisible);
    add_->setEnabled(G::gbLookupAddEnabled);
}

void frm_Lookup::actionClicked(int action) {
    if (action == 0) acceptRow();
    else tableEvent(action);
}

// Hands an action button to the accept and action handler of the lookup on show.
void frm_Lookup::tableEvent(int action) {
    if (items()) G::gp_InventoryLookupEvent(action, grid_, *this);
    else if (G::giLookupTable == kNamesLookupTable) G::gp_NamesLookupEvent(action, grid_, *this);
    else G::gp_VendorLookupEvent(action, grid_, *this);
}

void frm_Lookup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The first showing lays out and activates. If layoutPass finds nothing to show it clears
    // mbLoaded, and the activation is left out.
    if (!mbFormReady) {
        layoutPass();
        if (mbLoaded) activate();
    }
}

void frm_Lookup::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Layout changes made by layoutPass can cause resize events themselves. inLayout_ keeps them
    // from starting another pass inside the first.
    if (!mbFormReady || inLayout_) return;
    // Another height gives another page size: the page is read again for it.
    const int rows = std::max(1, static_cast<int>(std::lround(
                                     (view_->viewport()->height() * rk_Twips::kPerPixel - kRowTwips) / double(kRowTwips))) + 1);
    // The count uses the same formula as layoutPass. If the two differed, each resize would find a
    // new page size and read the page again.
    if (rows != G::giLookupGridRows) layoutPass();
    // A wider or narrower window keeps its page; only the columns follow the new width.
    else if (view_->viewport()->width() != fittedWidth_) fitColumns();
}

void frm_Lookup::fitColumns() {
    fittedWidth_ = view_->viewport()->width();
    const int widthTwips = std::max(1, fittedWidth_) * rk_Twips::kPerPixel;
    long sum = 0;
    for (int c = 0; c < grid_.Cols(); ++c) sum += grid_.ColWidth(c);
    for (int c = 0; c < grid_.Cols(); ++c) {
        // Columns share the width in proportion, with 90 twips added to the sum as slack. With
        // widths summing to 12000 and a view of 6045 twips, a column of 2000 gets 6045 * 2000 /
        // 12090 = 1000. A column of width 0 stays hidden.
        const long w = sum + 90 > 0 ? std::lround(double(widthTwips) * grid_.ColWidth(c) / double(sum + 90)) : 0;
        view_->setColumnWidth(c, static_cast<int>(w / rk_Twips::kPerPixel));
        view_->setColumnHidden(c, grid_.ColWidth(c) == 0);
    }
    // Every header is read whole (it names the column's function key), and so are the
    // values of a fixed form: stock numbers, quantities, amounts, dates and UPC codes.
    std::vector<int> values;
    for (int c = 0; c < grid_.Cols() && c < static_cast<int>(G::gLookupColumns.size()); ++c)
        switch (G::gLookupColumns[static_cast<size_t>(c)].Kind) {
        case lkQuantity: case lkAmount: case lkDate: case lkSL: case lkUPC: case lkPrice:
            values.push_back(c);
            break;
        default: break;
        }
    rk_FGrid::gp_KeepColumnsWhole(view_, values);
    // The edges are taken after the widening above, so they describe what is on screen. A hidden
    // column repeats the edge before it: widths of 100, hidden and 50 pixels give 100, 100 and 150
    // pixels, stored in twips.
    G::gLookupColEdges.resize(static_cast<size_t>(grid_.Cols()));
    long edge = 0;
    for (int c = 0; c < grid_.Cols(); ++c) {
        edge += view_->isColumnHidden(c) ? 0 : view_->columnWidth(c) * rk_Twips::kPerPixel;
        G::gLookupColEdges[c] = static_cast<qint32>(edge);
    }
}

void frm_Lookup::layoutPass() {
    // The label shows while a Search Now works on the grid; laying out again would replace the
    // page under it.
    if (wait_->isVisible()) return;
    inLayout_ = true;
    rk_Text::gp_ApplyFormLook(this);
    // Column widths fill the grid's width.
    fitColumns();
    const int heightTwips = view_->viewport()->height() * rk_Twips::kPerPixel;
    // A height of 9200 twips gives (9200 - 600) / 600 = 14.33, rounded to 14, plus 1 makes 15
    // rows. A very low window still gets one row.
    G::giLookupGridRows = std::max(1, static_cast<int>(std::lround((heightTwips - kRowTwips) / double(kRowTwips))) + 1);
    // One more than the page, because row 0 of the grid is its heading.
    grid_.setRows(G::giLookupGridRows + 1);
    mbSkipNudge = true;
    if (D::gfb_FillFirstPage(grid_)) {
        // The order in force is set again for its header mark. For items the sort number is
        // counted from the first data column, hence the offset. selectSortColumn ends in
        // clearSearch, so a new page size also empties the search box.
        const int col = items() ? G::giLookupItemSort + G::giLookupFirstCol
                                : (G::giLookupTable == kNamesLookupTable ? G::giLookupNamesSort : G::giLookupVendorSort);
        selectSortColumn(col);
        showHeaders();
        // Again with the first page's values and the bold headers.
        fitColumns();
        int row = 1;
        D::gp_SelectGridRow(row, grid_);
        syncSelection();
    } else if (!(altItems_->isVisible() && altVendor_->isVisible() && G::giLookupItemFilter == 0)) {
        // Nothing to list closes the window with an empty answer. The exception is an unfiltered
        // item list with both alternate buttons showing, which stays open so that they can be
        // used.
        mbLoaded = false;
        inLayout_ = false;
        G::gsLookupResult.clear();
        // The call is queued because the window may still be in the middle of being shown; closing
        // has to wait until the event loop runs.
        QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
        return;
    }
    focusSearch();
    mbFormReady = true;
    inLayout_ = false;
}

void frm_Lookup::activate() {
    D::gsLookupOrderBy.clear();
    D::gbLookupSearched = false;
    mbEnterPressed = false;
    showActionButtons();
    // A grid without a current row takes the remembered one, or row 1 if none is remembered: a
    // remembered 5 gives row 5, a remembered 0 gives row 1.
    if (grid_.Row < 1) grid_.Row = D::giLookupRow > 0 ? D::giLookupRow : 1;
    syncSelection();
    if (!G::gbLookupUpcSort) focusSearch();
}

void frm_Lookup::focusSearch() {
    if (search_->isEnabled() && search_->isVisible()) search_->setFocus();
}

void frm_Lookup::showHeaders() {
    QFont f = view_->horizontalHeader()->font();
    f.setBold(true);
    view_->horizontalHeader()->setFont(f);
    // The arrow is a mark and nothing more, since the records arrive already ordered. A sortCol_
    // of -1 means that no column is marked.
    view_->horizontalHeader()->setSortIndicatorShown(sortCol_ >= 0);
    if (sortCol_ >= 0) view_->horizontalHeader()->setSortIndicator(sortCol_, Qt::AscendingOrder);
}

void frm_Lookup::selectSortColumn(int col) {
    // Cleared before the order is set, so that a flag found afterwards comes from that order and
    // not from the one before.
    G::gbLookupUpcSort = false;
    if (items()) G::gp_SetInventoryOrder(col);
    else if (G::giLookupTable == kNamesLookupTable) G::gp_SetNamesOrder(col);
    else G::gp_SetVendorOrder(col);
    // The header marks the order in force (a refused order keeps the previous mark).
    if (items()) sortCol_ = G::giLookupItemSort + G::giLookupFirstCol;
    else sortCol_ = G::giLookupTable == kNamesLookupTable ? G::giLookupNamesSort : G::giLookupVendorSort;
    applySetUpTexts();
    // An order with a scan field cannot answer while the user types; its search is started by
    // hand, so it needs both buttons. They also stay for a wildcard search under another order.
    if (G::giLookupScanField >= 0) {
        searchNow_->show();
        stop_->show();
    } else if (!D::gbLookupWildcard) {
        searchNow_->hide();
        stop_->hide();
    }
    // The flag is saved and put back, so the state left by the order call survives whatever
    // clearSearch and its reload do to it.
    const bool upc = G::gbLookupUpcSort;
    clearSearch();
    G::gbLookupUpcSort = upc;
}

void frm_Lookup::clearSearch() {
    // Either sign of wildcard mode is enough to leave it. The two search buttons stay when the
    // sort order itself needs them.
    if (wildcard_->isChecked() || D::gbLookupWildcard) {
        wildcard_->setChecked(false);
        D::gbLookupWildcard = false;
        wildcard_->setEnabled(true);
        if (G::giLookupScanField < 0) {
            searchNow_->hide();
            stop_->hide();
        }
    }
    // Clearing the box would call searchTextChanged and start a search of its own. The flag
    // silences it, and the first page is read once below.
    settingText_ = true;
    search_->clear();
    settingText_ = false;
    G::gsLookupSearch.clear();
    D::gbLookupSearched = false;
    D::gfb_ReloadFirstPage(grid_);
    wait_->hide();
    int row = 1;
    D::gp_SelectGridRow(row, grid_);
    syncSelection();
}

void frm_Lookup::searchTextChanged(const QString& text) {
    if (settingText_) return;
    D::gbLookupKeyedText = false;
    QString s = text;
    // The text is turned into the form of the key being searched: a plain stock number for sort
    // key 1, an item key for sort key 2. Keys 6 and 7 are treated alike, but only while a vendor
    // is set.
    if (items() && (G::giLookupSortKey == 1 || (G::giLookupSortKey == 6 && !G::gsLookupVendor.isEmpty()))) {
        s = zolFormats::gfs_UnformatSL(zolFormats::gfs_NormalizeSLEntry(text));
    } else if (items() && (G::giLookupSortKey == 2 || (G::giLookupSortKey == 7 && !G::gsLookupVendor.isEmpty())) &&
               !G::gbLookupUpcSort) {
        s = zolFormats::gfs_ItemIDKey(text, fwrGlobal::gbAlphaItemCodes);
        D::gbLookupKeyedText = true;
    }
    if (s.trimmed().isEmpty()) s.clear();
    // Different typing can give the same key, for which the page on show is already right. An
    // empty key goes on, so that emptying the box brings the list back.
    if (s == G::gsLookupSearch && !s.isEmpty()) return;
    G::gsLookupSearch = s;
    // In these modes typing just stores the text, and the search waits for Search Now or Enter.
    if (D::gbLookupWildcard || G::giLookupScanField >= 0) {
        if (G::gsLookupSortField.startsWith(QLatin1String("Price"), Qt::CaseInsensitive) ||
            G::gsLookupSortField.compare(QLatin1String("QtyOnHand"), Qt::CaseInsensitive) == 0) {
            wildcard_->setChecked(true);
            wildcardClicked();
        }
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    D::gfb_CodeSearch(grid_, [this] { view_->setFocus(); });
    QApplication::restoreOverrideCursor();
    syncSelection();
    focusSearch();
}

void frm_Lookup::searchNow() {
    if (search_->text().isEmpty()) return;
    // The text as typed replaces the converted key that searchTextChanged stored.
    G::gsLookupSearch = search_->text();
    wait_->show();
    // Lowered before the search begins, or a stop asked for earlier would end the new search at
    // once.
    D::gbLookupStop = false;
    // showActionButtons reads this flag, so the first call disables the accept button and the
    // second, after the search, gives it back.
    searching_ = true;
    showActionButtons();
    D::gfb_CodeSearch(grid_);
    searching_ = false;
    showActionButtons();
    syncSelection();
    focusSearch();
}

void frm_Lookup::stopSearch() {
    // This raises a flag and returns; searchNow does its own tidying when the running search comes
    // back to it.
    D::gbLookupStop = true;
    wildcard_->setEnabled(true);
}

void frm_Lookup::wildcardClicked() {
    // The shared flag decides the direction, not the box, whose state the user's click has already
    // changed by now. Once on, the box is disabled until stopSearch or clearSearch frees it.
    if (!D::gbLookupWildcard) {
        D::gbLookupWildcard = true;
        wildcard_->setChecked(true);
        searchNow_->show();
        stop_->show();
        wildcard_->setEnabled(false);
    } else {
        D::gbLookupWildcard = false;
        wildcard_->setChecked(false);
        wildcard_->setEnabled(true);
        searchNow_->hide();
        stop_->hide();
    }
    D::gbLookupStop = false;
    focusSearch();
}

void frm_Lookup::move(qint16 code) {
    // A refused quantity holds the user on its row, since paging would replace the row it belongs
    // to.
    if (editor_->isVisible() && !leaveEditor()) return;
    takeHighlight();
    D::giLookupRow = grid_.Row;
    D::gp_GridNavigate(grid_, code, [this] { focusSearch(); });
    D::giLookupRow = grid_.Row;
    syncSelection();
}

// The grid's own moves (Home and End with Ctrl, a drag of the mouse) highlight a row the
// engine did not choose: the row highlighted is the one the next step starts from.
void frm_Lookup::takeHighlight() {
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    // View row 0 is grid row 1. The limit keeps a highlight beyond the grid's last row from being
    // taken over.
    if (rows.size() == 1 && rows[0].row() + 1 < grid_.Rows()) grid_.Row = rows[0].row() + 1;
}

void frm_Lookup::syncSelection() {
    // Grid row 5 is highlighted as view row 4. A row outside 1 to Rows() - 1 leaves nothing
    // highlighted.
    if (grid_.Row >= 1 && grid_.Row < grid_.Rows() && grid_.HighLight) view_->selectRow(grid_.Row - 1);
    else if (grid_.Row >= 1 && grid_.Row < grid_.Rows()) view_->selectRow(grid_.Row - 1);
    else view_->clearSelection();
}

void frm_Lookup::gridClicked(int row) {
    if (row < 1) return;
    // Comes before the row changes, so a refused quantity leaves the old row current.
    if (editor_->isVisible() && !leaveEditor()) return;
    grid_.Row = row;
    D::giLookupRow = row;
    syncSelection();
    if (items()) openQtyEditor();
    else focusSearch();
}

void frm_Lookup::openQtyEditor() {
    const int row = grid_.Row;
    if (row < 1 || !items()) return;
    const QString code = grid_.TextMatrix(row, G::giLookupSLCol);
    // A blank line at the end of a page has no stock number and so cannot carry a quantity; what
    // stood there is wiped.
    if (code.trimmed().isEmpty()) {
        grid_.setTextMatrix(row, 0, QString());
        return;
    }
    const QString remembered = grid_.TextMatrix(row, 0);
    // The edited row is kept apart from grid_.Row, which may move while the editor is open.
    miEditRow = row;
    editor_->setGeometry(view_->visualRect(grid_.index(row - 1, 0)));
    // A quantity entered before is offered again; a blank cell offers the proposed one. The text
    // is selected, so typing replaces it.
    editor_->setText(remembered.trimmed().isEmpty() ? rk_Conv::NumText(G::gfd_ProposedQuantity(code)) : remembered);
    editor_->show();
    editor_->selectAll();
    editor_->setFocus();
}

bool frm_Lookup::commitEditor() {
    QString text = editor_->text();
    // Exactly 0 is stored as blank, so it takes a quantity back. Other spellings such as 0.0 go on
    // as typed.
    if (text == QLatin1String("0")) text.clear();
    return G::gfb_CommitQuantity(miEditRow, text, grid_);
}

bool frm_Lookup::leaveEditor() {
    // With no editor open the answer is true, so callers can use the result as permission to go
    // on.
    if (!editor_->isVisible() || leaving_) return true;
    // Storing or hiding can take the focus from the editor, and eventFilter would call this method
    // again. The flag breaks that circle.
    leaving_ = true;
    const bool ok = commitEditor();
    if (ok) {
        editor_->hide();
        editor_->clear();
    } else {
        editor_->setFocus();
    }
    leaving_ = false;
    return ok;
}

void frm_Lookup::editorEnter() {
    if (!leaveEditor()) return;
    grid_.Row = miEditRow;
    // The highlight steps down so that quantities can be entered line after line. It stays where
    // it is on the last row of the page or when the next line is blank: with Rows() at 15, row 14
    // does not advance.
    if (miEditRow + 1 < grid_.Rows() && !grid_.TextMatrix(miEditRow + 1, G::giLookupSLCol).trimmed().isEmpty()) {
        int next = miEditRow + 1;
        D::gp_SelectGridRow(next, grid_);
    }
    D::giLookupRow = grid_.Row;
    syncSelection();
    focusSearch();
}

void frm_Lookup::acceptRow() {
    // A search that may still be running is told to stop, because its result no longer matters.
    if (D::gbLookupWildcard || G::giLookupScanField >= 0) D::gbLookupStop = true;
    takeHighlight();
    if (grid_.Row < 1) grid_.Row = 1;
    // A quantity the editor refuses keeps the window open, so nothing typed is lost.
    if (items() && editor_->isVisible() && !leaveEditor()) return;
    tableEvent(0);
    // The item window can remain open after accepting. Without this reset keyPress would go on
    // swallowing letters.
    if (items()) mbEnterPressed = false;
}

void frm_Lookup::reject() {
    // QDialog's own close calls reject(). When closeEvent started it, the picks must survive, so
    // the clearing below is bypassed.
    if (titleBarClose_) {
        QDialog::reject();
        return;
    }
    D::gsLookupOrderBy.clear();
    D::gbLookupClosing = true;
    G::gsLookupResult.clear();
    // Cancelling drops the collected picks but leaves one blank entry, so entry 0 still exists.
    D::gLookupSelections.assign(1, LookupSelection{});
    // Set before the editor is hidden, or its loss of focus would commit a quantity that is being
    // cancelled.
    leaving_ = true;
    editor_->hide();
    // While the set-up is already unloading the window, just the shared state is cleaned and the
    // close is left to that.
    if (!G::gbLookupUnloading) QDialog::reject();
    D::giLookupRow = 0;
    D::gbLookupClosing = false;
}

void frm_Lookup::closeEvent(QCloseEvent* event) {
    // The title bar hands over what was picked so far; the quantity being typed counts.
    if (editor_->isVisible() && !leaveEditor()) {
        // A refused quantity keeps the window open, so the user can correct it before closing.
        event->ignore();
        return;
    }
    D::giLookupRow = 0;
    D::gbLookupClosing = false;
    // Nothing is asked and nothing emptied: the dialog's own close would cancel.
    titleBarClose_ = true;
    QDialog::closeEvent(event);
    titleBarClose_ = false;
}

bool frm_Lookup::keyDown(QObject* watched, QKeyEvent* e) {
    const int key = e->key();
    if (!mbFormReady || !isEnabled()) return false;
    // Digits skip the rules below and go straight to the control that has the focus.
    if (isDigitKey(key)) return false;
    const bool modifiers = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (!modifiers) {
        auto sortBy = [&](int col) {
            // A function key can point past the last column of a short list. The search is then
            // cleared and the header mark removed, with the order unchanged.
            if (col < grid_.Cols()) {
                selectSortColumn(col);
            } else {
                clearSearch();
                sortCol_ = -1;
            }
            showHeaders();
        };
        switch (key) {
        case Qt::Key_F2: acceptRow(); return true;
        case Qt::Key_F3: if (!wildcard_->isChecked() && wildcard_->isEnabled()) wildcardClicked(); return true;
        // The sort keys leave the switch with break on purpose: the test near the end of this
        // method then restores the focus. With items starting at column 1, F8 sorts column 1 + 5 =
        // 6; the other lists use an offset of 8.
        case Qt::Key_F4: sortBy(G::giLookupFirstCol + 0); break;
        case Qt::Key_F5: sortBy(G::giLookupFirstCol + 1); break;
        case Qt::Key_F6: sortBy(G::giLookupFirstCol + 2); break;
        case Qt::Key_F7: if (items()) sortBy(G::giLookupFirstCol + 3); break;
        case Qt::Key_F8: sortBy(G::giLookupFirstCol + (items() ? 5 : 8)); break;
        case Qt::Key_F9: sortBy(G::giLookupFirstCol + (items() ? 6 : 9)); break;
        case Qt::Key_F10:
            // While the Stop button shows, F10 means stop and not accept, so a row is not taken
            // during a scan.
            if (stop_->isVisible()) stopSearch();
            else acceptRow();
            return true;
        case Qt::Key_F11: searchNow(); return true;
        case Qt::Key_F12: clearSearch(); break;
        case Qt::Key_PageUp: move(lmPageUp); return true;
        case Qt::Key_PageDown: move(lmPageDown); return true;
        case Qt::Key_Up: move(lmRowUp); return true;
        case Qt::Key_Down: move(lmRowDown); return true;
        default: break;
        }
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // From here on keyPress drops letters, until an item is accepted or the window is
        // activated anew.
        mbEnterPressed = true;
        // The key goes where it was typed, whichever window the system calls active.
        if (editor_->isVisible() && watched == editor_) {
            editorEnter();
            return true;
        }
        if (!wildcard_->isChecked()) {
            takeHighlight();
            if (items()) {
                // For items, Enter in the search box opens the quantity editor on the highlighted
                // row. Elsewhere it is used up without effect, because a row is accepted by F2 or
                // F10.
                if (watched == search_) gridClicked(grid_.Row < 1 ? 1 : grid_.Row);
                return true;
            }
            // Every character typed is in the search box and the grid shows its search:
            // Enter answers the row highlighted, never a search run again.
            acceptRow();
            return true;
        }
        // In wildcard mode Enter starts the search, since typing alone did not.
        if (searchNow_->isVisible()) searchNow();
        return true;
    }
    // With Shift, Ctrl or Alt held the sorting above is skipped, but the key is still taken here.
    if (key >= Qt::Key_F4 && key <= Qt::Key_F9) {
        if (editor_->isVisible()) editor_->setFocus();
        else focusSearch();
        return true;
    }
    return false;
}

bool frm_Lookup::keyPress(QObject* watched, QKeyEvent* e) {
    const QString t = e->text();
    // Control combinations and editing keys carry no printable text and go on to the control
    // unchanged.
    if (t.isEmpty() || !t.at(0).isPrint()) return false;
    const QChar c = t.at(0);
    // A character typed in the grid is typed in the search box: the grid's own search would
    // highlight a row the search box does not say.
    if ((watched == view_ || watched == view_->viewport()) && search_->isEnabled() && search_->isVisible()) {
        // The focus moves first, so the following characters arrive in the search box by
        // themselves. The copy passes this filter again, where the upper-case rule is applied to
        // it.
        search_->setFocus();
        QKeyEvent moved(e->type(), e->key(), e->modifiers(), t, e->isAutoRepeat(), e->count());
        QCoreApplication::sendEvent(search_, &moved);
        return true;
    }
    if (c.isDigit()) return false;
    // After Enter only digits and the decimal point still reach the controls.
    if (mbEnterPressed && c != QLatin1Char('.')) return true;
    if (c == QLatin1Char('.')) return false;
    // The control receives the upper-case form, once: the form sent comes back through
    // this filter as a character of its own.
    if (c.isLower()) {
        QKeyEvent upper(e->type(), e->key(), e->modifiers(), t.toUpper(), e->isAutoRepeat(), e->count());
        QCoreApplication::sendEvent(watched, &upper);
        return true;
    }
    return false;
}

bool frm_Lookup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Tested before everything else, so Esc also cancels when the window is not ready for
        // other keys.
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (keyDown(watched, k)) return true;
        if (!mbFormReady || !isEnabled()) return false;
        if (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Backspace) return false;
        return keyPress(watched, k);
    }
    // Losing the focus stores the quantity. Both outcomes return false so that the editor still
    // handles its own focus change; after a refusal leaveEditor has already asked for the focus
    // back.
    if (event->type() == QEvent::FocusOut && watched == editor_ && editor_->isVisible() && !leaving_) {
        if (!leaveEditor()) return false;
        return false;
    }
    // Taken before the view sees it, so the view does not send doubleClicked as well and the row
    // is accepted once.
    if (event->type() == QEvent::MouseButtonDblClick && watched == view_->viewport()) {
        if (actions_[0]->isEnabled() && grid_.Row > 0) acceptRow();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
