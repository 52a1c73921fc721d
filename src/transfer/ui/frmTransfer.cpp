/*
 * Shows the site's open transfers in a grid and turns buttons, menu items and keys into checks on
 * the current row, followed by a modal editor, a delete or a repeated send. Data runs from the
 * fwrTransferList readers through setup_grid and fillRows into rows_ and the grid, and currentRow
 * takes it back from both. The chosen transfer, its stores and the options pass to other parts
 * through fwrGlobal, so a handler sets those globals before it opens the editor. The window has
 * two modes, the open list with seven columns and the Send Again selection with eight;
 * selectMode_, the column count and the visible buttons must change together, which
 * CmdReDoXfr_Click and returnToList see to.
 */
#include "transfer/ui/frmTransfer.h"

#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_Prompt.h"
#include "common/ui/rk_FGrid.h"
#include "common/ui/rk_Help_Ops.h"
#include "common/ui/rk_Keyboard.h"
#include "common/ui/rk_Mouse.h"
#include "common/ui/rk_Twips.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "transfer/fwrDBRK_Interface.h"
#include "transfer/fwrGlobal.h"
#include "transfer/fwrMain.h"
#include "transfer/fwrOptions.h"
#include "transfer/zolDBRK_InvtXfer_ops.h"
#include "transport/rk_Stores_Path.h"
#include "transfer/ui/frmStore_Paths.h"
#include "transfer/ui/frmStores.h"
#include "transfer/ui/fwrStoreComboBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace L = fwrTransferList;

namespace {

// Exists only after SetUpGridColumns(true). In the seven-column list this index is past the end,
// so toggleSend checks the column count before it uses it.
constexpr int kSelectColumn = 7;
// Windows colours &H00BBGGRR.
const QColor kOutgoingMarker(0x00, 0xC0, 0x00), kIncomingMarker(0xFF, 0x00, 0x00);
// The legend squares have darker shades than the row markers and their own constants, so changing
// a marker colour does not change the legend.
const QColor kOutLegend(0x00, 0x80, 0x00), kInLegend(0xC0, 0x00, 0x00);

// Built on first use, so an editor can be installed before any window exists, even during static
// initialisation. One slot serves every frmTransfer.
frmTransfer::TransferEditor& editorSlot() {
    static frmTransfer::TransferEditor e;
    return e;
}

// Read at each call and not kept, so a refusal check works with the store number the common record
// holds at that moment.
int thisStore() { return zolDBRK_Common::gCommonRec.StoreNumber; }

// A cell that was never given an item yields a null pointer in Qt; it reads here as empty text, so
// callers need no null test.
QString cell(const QTableWidget* g, int row, int col) {
    const QTableWidgetItem* i = g->item(row, col);
    return i ? i->text() : QString();
}

void box(const QString& text) { rk_Prompt::show(text, fwrGlobal::kProductName, rk_Prompt::Icon::None); }

}  // namespace

// Replaces the editor installed before. An empty function takes it out again, and openEditor then
// answers as if the user had canceled.
void frmTransfer::gp_SetTransferEditor(TransferEditor editor) { editorSlot() = std::move(editor); }

// buildUi has to come before Load, which uses the menus, the grid and the store list without null
// tests. Load also reads the tables, so the data path and the common record must be ready before a
// window is created.
frmTransfer::frmTransfer(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmTransfer"));
    setWindowTitle(QStringLiteral("Transfer"));
    // Without the title bar's close button the user leaves through Exit, whose handler first looks
    // whether the selection mode has to be left instead.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    setFont(f);
    buildUi();
    // Sizes are kept in twips: at 15 twips per pixel this would be 656 by 440 pixels. The resize
    // comes before the move because the centring below uses rect(), which must already have the
    // final size.
    resize(9840 / rk_Twips::kPerPixel, 6600 / rk_Twips::kPerPixel);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    Load();
}

// Runs once, from the constructor. The widgets are only created and connected here; what they show
// comes from Load, and later visibility from UpdateButtons and ShowModeButtons.
void frmTransfer::buildUi() {
    auto* menus = menuBar();
    QMenu* mnuFile = menus->addMenu(QStringLiteral("&File"));
    connect(mnuFile->addAction(QStringLiteral("Edit Direct Transfer Store &Path")), &QAction::triggered, this, [this] {
        frmStore_Paths paths(this);
        paths.exec();
    });
    connect(mnuFile->addAction(QStringLiteral("E&xit")), &QAction::triggered, this, &frmTransfer::cmdExit_Click);
    QMenu* mnuOrder = menus->addMenu(QStringLiteral("&Transfer"));
    mnuAdd_ = mnuOrder->addAction(QStringLiteral("&Add"));
    mnuChange_ = mnuOrder->addAction(QStringLiteral("&Change"));
    connect(mnuAdd_, &QAction::triggered, this, &frmTransfer::cmdAdd_Click);
    // The menu item shares the handler of the F6 button, and that handler tests the button, so the
    // item does nothing while the button is hidden or disabled.
    connect(mnuChange_, &QAction::triggered, this, [this] { cmdChange_Click(0); });
    menus->addMenu(QStringLiteral("R&eceive"));
    QMenu* mnuOptions = menus->addMenu(QStringLiteral("&Options"));
    QMenu* mnuTransferType = mnuOptions->addMenu(QStringLiteral("Transfer Type"));
    const char* types[3] = {"Polling Transfer", "Direct-Quick ", "Direct-Editable"};
    for (int i = 0; i < 3; ++i) {
        // The index is the value stored in giTransferType, so the order of the texts matters. The
        // hidden middle item must keep its place for Direct-Editable to remain 2.
        mnuTransfer_[i] = mnuTransferType->addAction(QLatin1String(types[i]));
        // The items are checkable but form no exclusive QActionGroup; mnuTransfer_Click clears the
        // others itself.
        mnuTransfer_[i]->setCheckable(true);
        connect(mnuTransfer_[i], &QAction::triggered, this, [this, i] { mnuTransfer_Click(i); });
    }
    mnuTransfer_[1]->setVisible(false);  // Direct-Quick is never offered
    mnuOptions_update_ = mnuOptions->addAction(QStringLiteral("&Auto Update InvtQty at Hub"));
    mnuOptions_update_->setCheckable(true);
    connect(mnuOptions_update_, &QAction::triggered, this, &frmTransfer::mnuOptions_update_Click);
    QMenu* mnuHelp = menus->addMenu(QStringLiteral("&Help"));
    QAction* contents = mnuHelp->addAction(QStringLiteral("Contents"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    connect(contents, &QAction::triggered, this, &frmTransfer::help);
    connect(mnuHelp->addAction(QStringLiteral("Index")), &QAction::triggered, this, &frmTransfer::help);
    mnuHelp->addAction(QStringLiteral("&About"));

    auto* body = new QWidget(this);
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* top = new QHBoxLayout;
    const QColor legendColours[2] = {kOutLegend, kInLegend};
    const char* legendTexts[2] = {"Transfer Out", "Transfer In"};
    for (int i = 0; i < 2; ++i) {
        auto* pic = new QLabel(body);
        pic->setObjectName(QStringLiteral("picLabel%1").arg(i));
        pic->setFixedSize(16, 16);
        pic->setAutoFillBackground(true);
        pic->setStyleSheet(QStringLiteral("background-color: %1;").arg(legendColours[i].name()));
        auto* lbl = new QLabel(QLatin1String(legendTexts[i]), body);
        lbl->setObjectName(QStringLiteral("lblLabel%1").arg(i));
        top->addWidget(pic);
        top->addWidget(lbl);
        top->addSpacing(16);
    }
    top->addStretch(1);
    lblStore_ = new QLabel(QStringLiteral("View Store Transfers "), body);
    lblStore_->setObjectName(QStringLiteral("lblStore"));
    CboStore_ = new QComboBox(body);
    CboStore_->setObjectName(QStringLiteral("CboStore"));
    CboStore_->setMinimumWidth(220);
    lblStore_->setBuddy(CboStore_);
    top->addWidget(lblStore_);
    top->addWidget(CboStore_);
    outer->addLayout(top);

    fgrdXfers_ = new QTableWidget(body);
    fgrdXfers_->setObjectName(QStringLiteral("fgrdXfers"));
    fgrdXfers_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fgrdXfers_->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgrdXfers_->setSelectionMode(QAbstractItemView::SingleSelection);
    fgrdXfers_->verticalHeader()->setVisible(false);
    // Tab leaves the list for the buttons.
    fgrdXfers_->setTabKeyNavigation(false);
    // The grid would use keys such as Space and letters for its own navigation; the filter gives
    // runKey the first look.
    fgrdXfers_->installEventFilter(this);
    outer->addWidget(fgrdXfers_, 1);

    auto* bar = new QWidget(body);
    bar->setObjectName(QStringLiteral("Shape1"));
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(0, 4, 0, 0);
    // Creates a button, names it for button() and findChild, and adds it to the row, so the order
    // of the calls is the order on screen. The event filter lets the function keys work while a
    // button has the focus.
    auto make = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), bar);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->installEventFilter(this);
        buttons->addWidget(b);
        return b;
    };
    // Every action has a key of its own that works alone, named on its button; the Alt
    // letters kept are those no menu uses ("R&eceive" and "&Transfer" are menus).
    CmdReDoXfr_[0] = make("CmdReDoXfr0", "F9 &Send Again");
    cmdAdd_ = make("cmdAdd", "F7 &New Transfer");
    cmdChange_[0] = make("cmdChange0", "F6 Edit Transfer");
    cmdChange_[1] = make("cmdChange1", "F8 Transfer Out");
    cmdDelete_ = make("cmdDelete", "F4 &Delete");
    cmdReceivePO_ = make("cmdReceivePO", "F3 &Receive");
    CmdReDoXfr_[1] = make("CmdReDoXfr1", "F10 &Accept");
    lblSelectKeys_ = new QLabel(QStringLiteral("Space (or a click) marks the row Send"), bar);
    lblSelectKeys_->setObjectName(QStringLiteral("lblSelectKeys"));
    // Hidden until ShowModeButtons(false), since marking rows works in the selection mode only.
    lblSelectKeys_->setVisible(false);
    buttons->addWidget(lblSelectKeys_);
    buttons->addStretch(1);
    cmdHelp_ = make("cmdHelp", "F1 Help");
    cmdExit_ = make("cmdExit", "Esc E&xit");
    // The Help button starts hidden and the mode changes leave it so; F1 and the Help menu reach
    // the same help().
    cmdHelp_->setVisible(false);
    CmdReDoXfr_[1]->setVisible(false);
    outer->addWidget(bar);
    setCentralWidget(body);

    QWidget* order[] = {CboStore_, fgrdXfers_, CmdReDoXfr_[0], cmdAdd_, cmdChange_[0], cmdChange_[1],
                        cmdDelete_, cmdReceivePO_, CmdReDoXfr_[1], cmdHelp_, cmdExit_};
    // setTabOrder links two widgets at a time, so the chain is built from neighbours: the store
    // list to the grid, the grid to Send Again, and so on. Hidden buttons are passed over when
    // tabbing.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    CboStore_->installEventFilter(this);

    connect(cmdAdd_, &QPushButton::clicked, this, &frmTransfer::cmdAdd_Click);
    connect(cmdChange_[0], &QPushButton::clicked, this, [this] { cmdChange_Click(0); });
    connect(cmdChange_[1], &QPushButton::clicked, this, [this] { cmdChange_Click(1); });
    connect(cmdDelete_, &QPushButton::clicked, this, &frmTransfer::cmdDelete_Click);
    connect(cmdReceivePO_, &QPushButton::clicked, this, &frmTransfer::cmdReceivePO_Click);
    connect(CmdReDoXfr_[0], &QPushButton::clicked, this, [this] { CmdReDoXfr_Click(0); });
    connect(CmdReDoXfr_[1], &QPushButton::clicked, this, [this] { CmdReDoXfr_Click(1); });
    connect(cmdExit_, &QPushButton::clicked, this, &frmTransfer::cmdExit_Click);
    connect(cmdHelp_, &QPushButton::clicked, this, &frmTransfer::help);
    connect(fgrdXfers_, &QTableWidget::cellClicked, this, [this](int row, int) { gridClicked(row); });
    connect(fgrdXfers_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { gridDoubleClicked(); });
    // A click on a header reads the list again and does not sort. In the selection mode it is
    // ignored, because setup_grid would put the open transfers in place of the completed ones and
    // lose the marks.
    connect(fgrdXfers_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int) {
        if (selectMode_) return;
        setup_grid();
        rk_FGrid::gp_ShowCurrentRow(fgrdXfers_, fgrdXfers_->columnCount() - 1);
    });
    connect(CboStore_, &QComboBox::currentIndexChanged, this, &frmTransfer::viewStoreChanged);
}

// loading_ holds back the refills that filling and setting the store list would set off through
// viewStoreChanged, so the list is read once, after the hub number and the view store are known.
// It must be cleared before setup_grid, which returns at once while it is set.
void frmTransfer::Load() {
    loading_ = true;
    // Needed before the first setup_grid, which hands the hub number to ReadOutgoingTransfers.
    fwrGlobal::gsHubStoreNumber = zolDBRK_Store::HubStoreNumber(fwrDBRK_Interface::fwrStore);
    fwrGlobal::gbStoreToStore = false;
    SetUpGridColumns(false);
    lblStore_->setVisible(gbHubSite);
    CboStore_->setVisible(gbHubSite);
    if (gbHubSite) {
        // Filled only when empty.
        if (CboStore_->count() == 0) gpStoreCbo_populate(CboStore_, true);
        // The first store after "*All".
        if (CboStore_->count() > 1) CboStore_->setCurrentIndex(1);
        // Set by hand because viewStoreChanged returns early during loading. Away from the hub the
        // value of gsViewStore is left as it is.
        fwrGlobal::gsViewStore = QString::number(CboStore_->currentData().toInt());
    }
    loading_ = false;
    setup_grid();
    // Only the text "True", in any case, turns the option on; an empty or different text counts as
    // off.
    const bool update = fwrOptions::GetOption(QStringLiteral("UpdateHubQOH")).compare(QLatin1String("True"),
                                                                                      Qt::CaseInsensitive) == 0;
    // setChecked does not emit triggered, so mnuOptions_update_Click does not run and nothing is
    // saved while loading.
    mnuOptions_update_->setChecked(update);
    fwrGlobal::gbUpdateHubQOH = update;
    // Every run starts with Polling Transfer.
    fwrGlobal::giTransferType = 0;
    // Kept for mnuTransfer_Click, which lets a direct method be chosen only when the store paths
    // are defined.
    fwrGlobal::gbStorePathsDefined = rk_Stores_Path::StoreDefautls_wFile_populate();
    for (int i = 0; i < 3; ++i) mnuTransfer_[i]->setChecked(i == 0);
}

// Clearing first lets the same list be filled again without duplicates. On the view store list
// clear() reports index -1, which viewStoreChanged ignores.
void frmTransfer::gpStoreCbo_populate(QComboBox* list, bool includeAll) {
    list->clear();
    fwrStoreComboBox adapter(list);
    rk_Stores_Path::gp_FillStoreCombo(adapter, goDataPath().DataPath(), includeAll);
}

// Empties the grid and lays out its columns, but leaves rows_ alone, so a call must be followed by
// fillRows or setup_grid before currentRow is used. The positions are fixed: currentRow reads 3 to
// 6, fillRows centres 4 and 5, and Select has to be last.
void frmTransfer::SetUpGridColumns(bool withSelect) {
    struct Column {
        const char* header;
        long width;
        Qt::Alignment align;
    };
    const Column columns[] = {
        {"", 100, Qt::AlignLeft},           {"Clerk", 1000, Qt::AlignLeft},
        {"Date", 900, Qt::AlignLeft},       {"Transfer ID", 1000, Qt::AlignLeft},
        {"From Store", 900, Qt::AlignHCenter}, {"To Store", 750, Qt::AlignHCenter},
        {"Status", 2000, Qt::AlignLeft},    {"Select", 1000, Qt::AlignLeft},
    };
    const int n = withSelect ? 8 : 7;
    // Rebuilt together with the columns, so that fitColumns finds one width for each column after
    // either layout.
    baseWidths_.clear();
    fgrdXfers_->setRowCount(0);
    fgrdXfers_->setColumnCount(n);
    for (int c = 0; c < n; ++c) {
        auto* h = new QTableWidgetItem(QLatin1String(columns[c].header));
        h->setTextAlignment(columns[c].align | Qt::AlignVCenter);
        fgrdXfers_->setHorizontalHeaderItem(c, h);
        rk_FGrid::setColWidth(fgrdXfers_, c, columns[c].width);
        baseWidths_.push_back(columns[c].width);
    }
}

void frmTransfer::fitColumns() {
    // Every column but the colour marker holds a short value read whole: a transfer ID, a
    // date, a store, a clerk's code, a status.
    std::vector<int> values;
    // Starts at 1 to leave out the colour marker: seven columns give 1 to 6, eight give 1 to 7.
    for (int c = 1; c < fgrdXfers_->columnCount(); ++c) values.push_back(c);
    rk_FGrid::gp_FitSetUpColumns(fgrdXfers_, baseWidths_, values);
}

// Keeps rows_ and the grid in step, row for row, which currentRow depends on. The number of cells
// follows the current column count, so SetUpGridColumns has to come first.
void frmTransfer::fillRows(const std::vector<L::Row>& rows) {
    rows_ = rows;
    fgrdXfers_->setRowCount(static_cast<int>(rows.size()));
    const QColor grey = palette().color(QPalette::Disabled, QPalette::WindowText);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const L::Row& row = rows[static_cast<size_t>(r)];
        const QString texts[] = {QString(), row.clerk, row.date, row.xferID, row.fromStore, row.toStore, row.status};
        for (int c = 0; c < fgrdXfers_->columnCount(); ++c) {
            // texts has seven entries, 0 to 6. The Select column, 7, is given an empty item, which
            // avoids a read past the end and means that rows start unmarked.
            auto* item = new QTableWidgetItem(c < 7 ? texts[c] : QString());
            if (c == 4 || c == 5) item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            // The marker keeps its direction colour on a grey row as well; grey goes to the other
            // cells only.
            if (c == 0) item->setBackground(row.incoming ? kIncomingMarker : kOutgoingMarker);
            else if (row.grey) item->setBackground(grey);
            fgrdXfers_->setItem(r, c, item);
        }
    }
}

// Reads both directions again and rebuilds the rows, so a selection made before is not kept. It
// expects the seven-column layout; from the selection mode go through returnToList.
void frmTransfer::setup_grid(qint16) {
    if (loading_) return;
    // Exit is disabled while the tables are read. UpdateButtons enables it again, so a new early
    // return after this line would leave it disabled.
    cmdExit_->setEnabled(false);
    const std::vector<L::Row> incoming = L::ReadIncomingTransfers(fwrGlobal::gsViewStore);
    std::vector<L::Row> rows = incoming;
    // The first argument asks for open transfers here; CmdReDoXfr_Click passes true to get the
    // completed ones.
    const std::vector<L::Row> outgoing = L::ReadOutgoingTransfers(
        false, fwrGlobal::gsViewStore, fwrGlobal::gsSourceStore, fwrGlobal::gsHubStoreNumber, rk_DateTime::gfd_Today());
    rows.insert(rows.end(), outgoing.begin(), outgoing.end());
    // Taken from the two separate lists, before UpdateButtons reads them. With 0 incoming and 3
    // outgoing rows only mbOutgoingFound is set, which is enough to offer the row actions.
    mbIncomingFound = !incoming.empty();
    mbOutgoingFound = !outgoing.empty();
    fillRows(rows);
    // 6 is the last column of the seven-column layout, the same value columnCount() - 1 gives
    // elsewhere.
    rk_FGrid::gp_SelectFirstRow(fgrdXfers_, 6);
    UpdateButtons();
    QFont f = fgrdXfers_->font();
    f.setPointSize(10);
    fgrdXfers_->setFont(f);
    // Comes after the font change so that the columns are fitted to the 10-point text.
    fitColumns();
}

// Derives the button states from the two found flags and the user's rights. With no rows and the
// right to edit, New Transfer is the one action button of the five left showing.
void frmTransfer::UpdateButtons() {
    // Waiting events are delivered here, so other handlers can run inside this call. The flags and
    // rights are read afterwards and thus include what such a handler changed; callers must have
    // rows and grid in place before calling.
    QCoreApplication::processEvents();
    const bool hasRows = mbIncomingFound || mbOutgoingFound;
    const bool mayEdit = fwrGlobal::gbMayEditTransfers;
    cmdExit_->setEnabled(true);
    cmdAdd_->setEnabled(mayEdit);
    mnuAdd_->setEnabled(mayEdit);
    for (QPushButton* b : {cmdChange_[0], cmdChange_[1], cmdDelete_}) b->setEnabled(hasRows && mayEdit);
    mnuChange_->setEnabled(hasRows && mayEdit);
    cmdReceivePO_->setEnabled(hasRows && fwrGlobal::gbMayReceive);
    // In the selection mode these five stay hidden whatever their enabled state; ShowModeButtons
    // shows them again on the way back.
    if (!selectMode_)
        for (QPushButton* b : {cmdAdd_, cmdChange_[0], cmdChange_[1], cmdDelete_, cmdReceivePO_})
            b->setVisible(b->isEnabled());
}

// The one place where selectMode_ changes. It switches visibility and captions but not columns or
// rows, which the callers handle.
void frmTransfer::ShowModeButtons(bool normal) {
    selectMode_ = !normal;
    // In the list the five buttons show exactly while they may be used.
    for (QPushButton* b : {cmdReceivePO_, cmdDelete_, cmdChange_[0], cmdChange_[1], cmdAdd_})
        b->setVisible(normal && b->isEnabled());
    CmdReDoXfr_[0]->setVisible(normal);
    CmdReDoXfr_[1]->setVisible(!normal);
    lblSelectKeys_->setVisible(!normal);
    if (!normal) {
        cmdExit_->setText(QStringLiteral("Esc Return"));
    } else {
        cmdExit_->setText(QStringLiteral("Esc E&xit"));
        // Undoes the "Completed Store Transfers" text that CmdReDoXfr_Click sets on entering the
        // selection.
        lblStore_->setText(QStringLiteral("View Store Transfer"));
    }
}

// The columns are fitted again because the grid has its real width only once it is shown. A window
// shown again during a selection keeps that mode.
void frmTransfer::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    fitColumns();
    if (!selectMode_) ShowModeButtons(true);
    // With the focus in the grid, keys pass through eventFilter and the arrow keys move between
    // the transfers at once.
    if (isEnabled()) fgrdXfers_->setFocus();
}

void frmTransfer::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    fitColumns();
}

// Any close that reaches the window ends the program, so cmdExit_Click only needs close() and must
// not shut down by itself.
void frmTransfer::closeEvent(QCloseEvent* e) {
    e->accept();
    fwrMain::ShutDown(fwrMain::kExitOk);
}

// Keys and menu items call the handlers directly, past the button's own disabled state, so the
// handlers repeat the test here. isVisible is also false while the window itself is hidden.
bool frmTransfer::usable(const QPushButton* b) { return b->isVisible() && b->isEnabled(); }

// The name is the one given in buildUi, for example "CmdReDoXfr0"; an unknown name gives a null
// pointer.
QPushButton* frmTransfer::button(const QString& name) const { return findChild<QPushButton*>(name); }

// The direction and the grey flag come from rows_, the ID, stores and status from the cells.
// Callers take an empty xferID as "no row".
L::Row frmTransfer::currentRow() const {
    const int r = fgrdXfers_->currentRow();
    if (r < 0 || r >= static_cast<int>(rows_.size())) return {};
    L::Row row = rows_[static_cast<size_t>(r)];
    // The decisions read the row back from the grid.
    row.xferID = cell(fgrdXfers_, r, 3);
    row.fromStore = cell(fgrdXfers_, r, 4);
    row.toStore = cell(fgrdXfers_, r, 5);
    row.status = cell(fgrdXfers_, r, 6);
    return row;
}

// Fills the request from the globals, so the caller sets gsXferID first. True means canceled,
// which is why callers refill the list only on false.
bool frmTransfer::openEditor(qint16 mode) {
    if (!editorSlot()) return true;  // no editor installed: nothing was saved
    EditorRequest request;
    request.mode = mode;
    request.xferID = fwrGlobal::gsXferID;
    request.directTitle = fwrGlobal::gbStoreToStore;
    return editorSlot()(request);
}

// Asks for the stores, then for a transfer number, then opens the editor in mode 1. The number is
// requested only when the dialog was accepted and both stores are filled in, so a canceled dialog
// does not ask for one.
void frmTransfer::cmdAdd_Click() {
    if (!usable(cmdAdd_)) return;
    frmStores stores(this);
    stores.Source = fwrGlobal::gsSourceStore;
    stores.Load();
    stores.exec();
    fwrGlobal::gsSourceStore = stores.Source;
    fwrGlobal::gsDestinationStore = stores.Destination;
    if (!stores.Canceled && !fwrGlobal::gsSourceStore.trimmed().isEmpty() &&
        !fwrGlobal::gsDestinationStore.trimmed().isEmpty()) {
        rk_Mouse::gp_MouseBusy();
        QString why;
        const QString counter = zolDBRK_InvtXfer_ops::NextTransferNumber(fwrDBRK_Interface::fwrInvtXfer, &why);
        // The normal pointer comes back before either branch, so neither the message nor the
        // editor appears under the busy one.
        rk_Mouse::gp_MouseNormal();
        // An empty number means failure, and why then carries the text to show; the editor is not
        // opened.
        if (counter.isEmpty()) {
            rk_Prompt::show(why, fwrGlobal::kProductName, rk_Prompt::Icon::Exclamation);
        } else {
            fwrGlobal::gsXferID = zolDBRK_InvtXfer_ops::MakeXferID(counter);
            if (!openEditor(1)) setup_grid();
        }
    }
    show();
}

// Index 0 is Edit Transfer, 1 is Transfer Out. Both open the editor in mode 2 and differ only in
// the flag given to EditRefusal. The globals are written after the refusal check, so a refused row
// leaves them untouched.
void frmTransfer::cmdChange_Click(int index) {
    if (!usable(cmdChange_[index])) return;
    const L::Row row = currentRow();
    if (row.xferID.isEmpty()) return;
    const QString refusal = L::EditRefusal(row, thisStore(), index == 1);
    if (!refusal.isEmpty()) return box(refusal);
    fwrGlobal::gsXferID = row.xferID;
    fwrGlobal::gsDestinationStore = row.toStore;
    fwrGlobal::gsSourceStore = row.fromStore;
    // Decides the editor's title: openEditor passes it on as directTitle.
    fwrGlobal::gbStoreToStore = L::IsStoreToStore(row.fromStore, row.toStore, fwrGlobal::gsHubStoreNumber);
    if (!openEditor(2)) setup_grid();
    UpdateButtons();
}

// Follows the pattern of cmdChange_Click with the rules for receiving and mode 4. Its button
// depends on gbMayReceive, so a user without the right to edit can still receive.
void frmTransfer::cmdReceivePO_Click() {
    if (!usable(cmdReceivePO_)) return;
    const L::Row row = currentRow();
    if (row.xferID.isEmpty()) return;
    const QString refusal = L::ReceiveRefusal(row, thisStore());
    if (!refusal.isEmpty()) return box(refusal);
    fwrGlobal::gsXferID = row.xferID;
    fwrGlobal::gsDestinationStore = row.toStore;
    fwrGlobal::gsSourceStore = row.fromStore;
    if (!openEditor(4)) setup_grid();
    UpdateButtons();
    show();
}

// The row's own rules come first, then the stock check, then the question, so the user is not
// asked about a delete already known to be refused.
void frmTransfer::cmdDelete_Click() {
    if (!usable(cmdDelete_)) return;
    const L::Row row = currentRow();
    if (row.xferID.isEmpty()) return;
    const QString refusal = L::DeleteRefusal(row);
    if (!refusal.isEmpty()) return box(refusal);
    // Stock this site cannot account for (the transfer has been carried to the receiving
    // store) refuses before the question; the delete judges it again when it runs.
    const auto cannot = [](const QString& why) {
        rk_Prompt::show(why, zolDBRK_InvtXfer_ops::kDeleteRefusedTitle, rk_Prompt::Icon::Exclamation);
    };
    if (const QString why = zolDBRK_InvtXfer_ops::DeleteRefusal(row.xferID); !why.isEmpty()) return cannot(why);
    fwrGlobal::gsXferID = row.xferID;
    if (rk_Prompt::show(L::DeleteQuestion(row.xferID), QStringLiteral("Delete Transfer"), rk_Prompt::Icon::Question,
                        rk_Prompt::Buttons::YesNo) != rk_Prompt::Answer::Yes)
        return;
    QString why;
    zolDBRK_InvtXfer_ops::DeleteTransfer(fwrGlobal::gsXferID, &why);
    if (!why.isEmpty()) cannot(why);
    // The list is read again after a refused delete too, so it shows what the tables now hold.
    setup_grid();
    UpdateButtons();
}

// Index 0 opens the selection of completed transfers, index 1 sends the marked ones and goes back
// to the open list.
void frmTransfer::CmdReDoXfr_Click(int index) {
    if (index == 0) {
        if (!usable(CmdReDoXfr_[0])) return;
        // The eighth column must exist before fillRows, which creates cells for the current column
        // count.
        SetUpGridColumns(true);
        lblStore_->setText(QStringLiteral("Completed Store Transfers"));
        fillRows(L::ReadOutgoingTransfers(true, fwrGlobal::gsViewStore, fwrGlobal::gsSourceStore,
                                          fwrGlobal::gsHubStoreNumber, rk_DateTime::gfd_Today()));
        fitColumns();
        if (!rows_.empty()) {
            // The mode changes only when there is something to select. With no rows selectMode_
            // stays false, and returnToList restores the columns and the label.
            ShowModeButtons(false);
            box(L::kSelectToSend);
        } else {
            box(L::kNoneIn30Days);
            returnToList();
        }
        return;
    }
    if (!usable(CmdReDoXfr_[1])) return;
    // The marks live in the grid text alone. With three rows and "Send" on the first and third,
    // SendAgain runs twice, in grid order; with no marks it does not run. The loop has to finish
    // before returnToList clears the rows.
    for (int r = 0; r < fgrdXfers_->rowCount(); ++r)
        if (cell(fgrdXfers_, r, kSelectColumn) == QLatin1String("Send"))
            L::SendAgain(cell(fgrdXfers_, r, 3), fwrGlobal::gsHubStoreNumber);
    returnToList();
}

// The mode is reset first, because UpdateButtons, called at the end of setup_grid, shows the
// action buttons only outside the selection. The seven columns must be back before setup_grid
// fills them.
void frmTransfer::returnToList() {
    fgrdXfers_->setRowCount(0);
    ShowModeButtons(true);
    SetUpGridColumns(false);
    fitColumns();
    setup_grid();
}

// During a selection the first Esc or click only goes back to the list and drops the marks; the
// next one closes the window.
void frmTransfer::cmdExit_Click() {
    if (selectMode_) return returnToList();
    close();
}

// Space passes the current row, which is -1 when there is none, hence the test. The text "Send" is
// the mark itself: CmdReDoXfr_Click(1) compares with the same word, so both must change together.
void frmTransfer::toggleSend(int row) {
    if (!selectMode_ || row < 0 || fgrdXfers_->columnCount() != 8) return;
    QTableWidgetItem* item = fgrdXfers_->item(row, kSelectColumn);
    if (item) item->setText(item->text() == QLatin1String("Send") ? QString() : QStringLiteral("Send"));
}

void frmTransfer::gridClicked(int row) {
    // Does nothing in the open list, so one click handler serves both modes.
    toggleSend(row);
    rk_FGrid::gp_ShowCurrentRow(fgrdXfers_, fgrdXfers_->columnCount() - 1);
}

// Goes through the button handlers, so the rights and refusal checks apply to a double click as
// well.
void frmTransfer::gridDoubleClicked() {
    if (selectMode_) return;
    const L::Row row = currentRow();
    if (row.xferID.isEmpty()) return;
    switch (L::DoubleClickAction(row, thisStore())) {
    case L::DoubleClick::Receive: cmdReceivePO_Click(); break;
    case L::DoubleClick::Edit: cmdChange_Click(0); break;
    case L::DoubleClick::Nothing: break;
    }
}

// An index below 0 comes from clearing the list and is no choice of a store.
void frmTransfer::viewStoreChanged() {
    if (loading_ || CboStore_->currentIndex() < 0) return;
    const QString store = QString::number(CboStore_->currentData().toInt());
    // Stores are compared as numbers, so a different spelling of the same store causes no new
    // read. An empty gsViewStore means nothing was chosen yet, and then even store 0 goes on to
    // the refill.
    if (rk_Conv::ValOrZero(store) == rk_Conv::ValOrZero(fwrGlobal::gsViewStore) && !fwrGlobal::gsViewStore.isEmpty())
        return;
    fwrGlobal::gsViewStore = store;
    setup_grid();
}

void frmTransfer::mnuTransfer_Click(int index) {
    // The menu has already toggled the item: one that was checked is now unchecked, and
    // then no method is checked.
    if (mnuTransfer_[index]->isChecked()) {
        // setChecked emits no triggered signal, so clearing the items does not call this handler
        // again.
        for (QAction* a : mnuTransfer_) a->setChecked(false);
        // Polling needs no store paths and can be chosen at any time; the direct methods need them
        // defined.
        if (index == 0 || fwrGlobal::gbStorePathsDefined) mnuTransfer_[index]->setChecked(true);
        else box(L::kPathsFirst);
    }
    // With no item checked giTransferType keeps its value. If it is 0 and index 2 is refused for
    // missing paths, all three items end unchecked and 0 is saved again.
    for (int i = 0; i < 3; ++i)
        if (mnuTransfer_[i]->isChecked()) {
            fwrGlobal::giTransferType = static_cast<qint16>(i);
            break;
        }
    fwrOptions::SaveOption(QStringLiteral("TransferType"), fwrGlobal::giTransferType);
}

// Qt has already toggled the item, so isChecked is the new state. Load reads the saved option at
// the next start.
void frmTransfer::mnuOptions_update_Click() {
    fwrGlobal::gbUpdateHubQOH = mnuOptions_update_->isChecked();
    fwrOptions::SaveOption(QStringLiteral("UpdateHubQOH"), fwrGlobal::gbUpdateHubQOH);
}

void frmTransfer::help() { rk_Help_Ops::gp_ShowWebHelp(QStringLiteral("1")); }

// A listed code counts as handled even when its handler declines: 115 with Delete hidden does
// nothing and goes no further. 116, between F4 and F6, is not listed and passes on to Qt.
bool frmTransfer::runKey(int code) {
    // Each button's key acts as its click does (and only while the button may be used).
    switch (code) {
    case 47: case 112: help(); return true;
    case 88: case 27: cmdExit_Click(); return true;
    case 114: cmdReceivePO_Click(); return true;    // F3
    case 115: cmdDelete_Click(); return true;       // F4
    case 117: cmdChange_Click(0); return true;      // F6
    case 118: cmdAdd_Click(); return true;          // F7
    case 119: cmdChange_Click(1); return true;      // F8
    case 120: CmdReDoXfr_Click(0); return true;     // F9
    case 121: CmdReDoXfr_Click(1); return true;     // F10
    default: return false;
    }
}

// Catches keys that reach the window without having been taken by eventFilter, such as those from
// a widget that has no filter installed.
void frmTransfer::keyPressEvent(QKeyEvent* e) {
    if (!runKey(rk_Keyboard::gfi_KeyCodeOf(e))) QMainWindow::keyPressEvent(e);
}

bool frmTransfer::eventFilter(QObject* watched, QEvent* event) {
    // The window sees every key before its controls.
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // A key held down from the window that closed before (F10 of the editor) acts once.
        if (k->isAutoRepeat() && k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12) return true;
        if (runKey(rk_Keyboard::gfi_KeyCodeOf(k))) return true;
        // Selecting transfers to send again: Space marks the list's current row.
        if (selectMode_ && watched == fgrdXfers_ && k->key() == Qt::Key_Space) {
            toggleSend(fgrdXfers_->currentRow());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
