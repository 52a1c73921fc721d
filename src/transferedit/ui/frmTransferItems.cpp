/*
 * Shows the lines of one transfer in a grid and lets the user add, edit, receive, delete, sort and
 * save them. The lines live in the shared gTransferLines, counted from 1, and fwrTransferItems
 * applies the rules; the grid is a picture of them, redrawn through a display callback or one row
 * at a time. The number in the grid's column 1 leads from a row back to its line, so it must match
 * the line order. Keys and focus changes from the children pass through eventFilter, where busy_
 * and closing_ stop the window's own prompts and its closing from being taken for user moves.
 */
#include "transferedit/ui/frmTransferItems.h"
#include "common/rk_DateTime.h"
#include "transferedit/ui/FrmShowQty.h"

#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "common/rk_Prompt.h"
#include "common/ui/rk_FGrid.h"
#include "common/ui/rk_Help_Ops.h"
#include "common/ui/rk_Keyboard.h"
#include "common/ui/rk_Mouse.h"
#include "common/ui/rk_Twips.h"
#include "common/zolFormats.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "transfer/fwrGlobal.h"
#include "transfer/fwrPickList.h"
#include "transfer/fwrTransferLines.h"
#include "transfer/fwrTransferSave.h"
#include "transfer/zolDBRK_InvtXfer_ops.h"
#include "transfer/zolInventory_Ops.h"
#include "transfer/ui/fwrPickListPrint.h"
#include "transferedit/fwrRanges.h"
#include "transferedit/fwrTransferItems.h"
#include "transferedit/ui/FrmRanges.h"
#include "transferedit/ui/frmQty_Adjust.h"
#include "transferedit/ui/fwrSound.h"
#include "lookup/GridSetUpBackOffice.h"
#include "lookup/rk_DataGrid.h"
#include "lookup/ui/frmQtyDataLookup.h"
#include "lookup/ui/frm_Lookup.h"
#include "transfer/ui/frmTransfer.h"
#include "transferedit/ui/fwrTransferSelectedItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace T = fwrTransferItems;
using fwrTransferLines::gTransferLines;

namespace {

// The last of the grid's 11 columns. It is also the column number SortLines gets for a sort by
// status.
constexpr int kStatusCol = 10;
// Windows colours &H00BBGGRR.
const QColor kEditBar(0x00, 0x40, 0x00), kReceiveBar(0x80, 0x00, 0x00), kStatusCell(0xFF, 0xFF, 0x00);
const QColor kEntryBar(0x40, 0x40, 0x40);

// Returns a reference to the pointer, so the constructor and destructor can set and clear it
// through the same call that reads it.
frmTransferItems*& openEditor() {
    static frmTransferItems* e = nullptr;
    return e;
}

void box(const QString& text, const QString& title = fwrGlobal::kProductName,
         rk_Prompt::Icon icon = rk_Prompt::Icon::None) {
    rk_Prompt::show(text, title, icon);
}

QString money(qint64 cur) { return rk_Conv::Format(rk_Conv::CurToDouble(cur), u"$#,##0.00"); }

QString qtyText(float q) { return rk_Conv::NumTextSingle(q); }

// Changes one role in a copy of the widget's palette, so the other colours stay as they were.
void setColour(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

}  // namespace

// Connects this window to frmTransfer and the quantity lookup through callbacks, so neither has to
// know its class. Until this has run, those windows have none of these handlers.
void frmTransferItems::gp_Install() {
    frmTransfer::gp_SetTransferEditor([](const frmTransfer::EditorRequest& r) {
        frmTransferItems editor(r.mode, r.xferID, QApplication::activeWindow());
        // Loads the lines and labels before exec shows the window. The constructor leaves this to
        // its caller, so a new place that opens the editor must make the same call.
        editor.setup_XferItem();
        if (r.directTitle) editor.titleLabel(0)->setText(QStringLiteral("Direct Transfer Order"));
        editor.exec();
        // The editor lives on the stack, so its result is read before it is destroyed at the end
        // of this handler.
        return editor.Canceled;
    });
    frmQtyDataLookup::gp_SetPickHandler([](frmQtyDataLookup& form) { fwrGlobal::TransferSelectedItem(form); });
    frmQtyDataLookup::gp_SetShowQtyHandler([](QWidget* lookup) {
        FrmShowQty show(lookup);
        show.exec();
    });
}

frmTransferItems* frmTransferItems::gp_OpenEditor() { return openEditor(); }

// The order matters: buildUi creates the grid, gp_Open starts a fresh set of lines, and the
// display callback is in place before setup_XferItem can load anything. The grid's columns must be
// set up before their widths are added together.
frmTransferItems::frmTransferItems(qint16 mode, const QString& xferID, QWidget* parent)
    : QDialog(parent), Mode(mode), XferID(xferID) {
    setObjectName(QStringLiteral("frmTransferItems"));
    setWindowTitle(QStringLiteral("Transfer Item"));
    // No control box: the window is left by Accept or Esc.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint &
                   ~Qt::WindowContextHelpButtonHint);
    setSizeGripEnabled(true);
    buildUi();
    // Form_Load: a fresh set of lines.
    T::gp_Open(mode);
    // The callback holds a bare this, so the destructor has to withdraw it.
    T::gp_SetDisplay([this] { gpXferItem_toGrid_display(); });
    openEditor() = this;
    SetUpLineGrid();
    // The window as wide as the grid's columns, as the grid's own set-up gives them.
    long w = rk_FGrid::colWidth(fgrdItems_, 0) + rk_FGrid::colWidth(fgrdItems_, 1);
    // Works in twips. With the widths listed in SetUpLineGrid, columns 0 and 1 give 500, columns 2
    // to 9 give 9760 and the status 1700, so w is about 500 + 1.1 * 9760 + 1.1 * 1790 = 13205
    // before the 300 added below.
    long middle = 0;
    for (int c = 2; c <= 9; ++c) middle += rk_FGrid::colWidth(fgrdItems_, c);
    w += static_cast<long>(1.1 * middle + 1.1 * (rk_FGrid::colWidth(fgrdItems_, kStatusCol) + 90));
    resize(static_cast<int>((w + 300) / rk_Twips::kPerPixel), 560);
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

// Clears the shared pointer if it still points to this window, and withdraws the callback before
// the lines are closed, so that nothing can draw into a grid that is going away. After an accept
// or a cancel, unload has already run once, so gp_Close has to bear a second call.
frmTransferItems::~frmTransferItems() {
    if (openEditor() == this) openEditor() = nullptr;
    T::gp_SetDisplay({});
    unload();
}

// Creates the widgets and connects them but fills in no transfer data. The names set here are what
// button() searches for, so renaming one breaks the lookup by that name.
void frmTransferItems::buildUi() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 0, 6, 6);
    auto* menus = new QMenuBar(this);
    QMenu* utility = menus->addMenu(QStringLiteral("Utility"));
    const char* sorts[5] = {"Sort List by SL", "Sort List by ItemID", "Sort List by Status", "Sort List by Desc",
                            "Sort List by Sub-Desc"};
    // The position in this list is the index mnuSortby_Click receives, so the two lists must be
    // kept in the same order.
    for (int i = 0; i < 5; ++i) {
        mnuSortby_[i] = utility->addAction(QLatin1String(sorts[i]));
        connect(mnuSortby_[i], &QAction::triggered, this, [this, i] { mnuSortby_Click(i); });
    }
    outer->setMenuBar(menus);

    // Header panel.
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("picHeader"));
    header->setAutoFillBackground(true);
    setColour(header, QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    auto* hl = new QGridLayout(header);
    const char* titles[6] = {"Transfer Order", "TransferID", "Issue To", "Transfer From", "Issued Date",
                             "Store PO Req. #"};
    for (int i = 0; i < 6; ++i) {
        lblTitle_[i] = new QLabel(QLatin1String(titles[i]), header);
        lblTitle_[i]->setObjectName(QStringLiteral("lblTitle%1").arg(i));
    }
    QFont big = lblTitle_[0]->font();
    big.setPointSize(14);
    big.setBold(true);
    lblTitle_[0]->setFont(big);
    lblXferID_ = new QLabel(header);
    lblXferID_->setObjectName(QStringLiteral("lblXferID"));
    QFont idFont = lblXferID_->font();
    idFont.setBold(true);
    lblXferID_->setFont(idFont);
    pdateFilter_ = new QDateEdit(header);
    pdateFilter_->setObjectName(QStringLiteral("pdateFilter0"));
    // It shows the date the transfer's lines carry, which no save takes from it: shown,
    // never typed into.
    pdateFilter_->setReadOnly(true);
    pdateFilter_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Index 0 is the destination store and index 1 the source. The titles run the other way:
    // lblTitle_[2], Issue To, stands beside lblStore_[0], and lblTitle_[3], Transfer From, beside
    // lblStore_[1].
    for (int i = 0; i < 2; ++i) {
        lblStore_[i] = new QLineEdit(header);
        lblStore_[i]->setObjectName(QStringLiteral("lblStore%1").arg(i));
        lblStore_[i]->setMaximumWidth(90);
    }
    lblPOReq_ = new QLineEdit(header);
    lblPOReq_->setObjectName(QStringLiteral("lblPOReq"));
    lblPOReq_->setMaxLength(8);
    lblPOReq_->setMaximumWidth(120);
    for (QLineEdit* e : {lblStore_[0], lblStore_[1], lblPOReq_}) setColour(e, QPalette::Base, palette().color(QPalette::ToolTipBase));
    Check1_ = new QCheckBox(QStringLiteral("Default Order Quantity to 1"), header);
    Check1_->setObjectName(QStringLiteral("Check1"));
    hl->addWidget(lblTitle_[0], 0, 0, 1, 4);
    hl->addWidget(lblTitle_[1], 1, 0);
    hl->addWidget(lblXferID_, 1, 1);
    hl->addWidget(lblTitle_[4], 1, 2);
    hl->addWidget(pdateFilter_, 1, 3);
    hl->addWidget(lblTitle_[3], 2, 0);
    hl->addWidget(lblStore_[1], 2, 1);
    hl->addWidget(lblTitle_[2], 2, 2);
    hl->addWidget(lblStore_[0], 2, 3);
    hl->addWidget(lblTitle_[5], 3, 0);
    hl->addWidget(lblPOReq_, 3, 1);
    hl->addWidget(Check1_, 3, 2, 1, 2);
    hl->setColumnStretch(4, 1);
    outer->addWidget(header);

    fgrdItems_ = new QTableWidget(this);
    fgrdItems_->setObjectName(QStringLiteral("fgrdItems"));
    fgrdItems_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fgrdItems_->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgrdItems_->setSelectionMode(QAbstractItemView::SingleSelection);
    fgrdItems_->verticalHeader()->setVisible(false);
    // Tab leaves the grid for the boxes and buttons; the arrows move in it.
    fgrdItems_->setTabKeyNavigation(false);
    outer->addWidget(fgrdItems_, 1);

    // Entry bar.
    Shape3_ = new QWidget(this);
    Shape3_->setObjectName(QStringLiteral("Shape3"));
    Shape3_->setAutoFillBackground(true);
    setColour(Shape3_, QPalette::Window, kEntryBar);
    setColour(Shape3_, QPalette::WindowText, Qt::white);
    auto* el = new QHBoxLayout(Shape3_);
    auto* l1 = new QLabel(QStringLiteral("Enter Item to add to Transfer"), Shape3_);
    txtEnterItem_ = new QLineEdit(Shape3_);
    txtEnterItem_->setObjectName(QStringLiteral("txtEnterItem"));
    l1->setBuddy(txtEnterItem_);
    auto* l2 = new QLabel(QStringLiteral("Enter Quantity"), Shape3_);
    txtQty_ = new QLineEdit(Shape3_);
    txtQty_->setObjectName(QStringLiteral("txtQty"));
    txtQty_->setMaximumWidth(80);
    l2->setBuddy(txtQty_);
    cmdViewQOH_ = new QPushButton(QStringLiteral("F2 View Qty OH"), Shape3_);
    cmdViewQOH_->setObjectName(QStringLiteral("cmdViewQOH0"));
    // Hidden explicitly, so showing the entry bar later does not bring it back.
    cmdViewQOH_->setVisible(false);
    el->addWidget(l1);
    el->addWidget(txtEnterItem_, 2);
    el->addWidget(l2);
    el->addWidget(txtQty_);
    el->addWidget(cmdViewQOH_);
    outer->addWidget(Shape3_);

    auto* totalRow = new QHBoxLayout;
    totalRow->addStretch(1);
    auto* lt = new QLabel(QStringLiteral("Total"), this);
    lblGrandTotal_ = new QLabel(QStringLiteral("$000,000,000.00 "), this);
    lblGrandTotal_->setObjectName(QStringLiteral("lblGrandTotal"));
    lblGrandTotal_->setMinimumWidth(140);
    lblGrandTotal_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblGrandTotal_->setFrameShape(QFrame::Panel);
    lblGrandTotal_->setFrameShadow(QFrame::Sunken);
    totalRow->addWidget(lt);
    totalRow->addWidget(lblGrandTotal_);
    outer->addLayout(totalRow);

    // Button bar.
    Picture1_ = new QWidget(this);
    Picture1_->setObjectName(QStringLiteral("Picture1"));
    Picture1_->setAutoFillBackground(true);
    auto* bl = new QHBoxLayout(Picture1_);
    // Adds the button to the bar as it is made, so the order of the calls below is the order on
    // screen, and the stretch between them pushes Accept and Cancel to the right.
    auto make = [&](const char* name, const char* caption, const char* tip) {
        auto* b = new QPushButton(QLatin1String(caption), Picture1_);
        b->setObjectName(QLatin1String(name));
        // Enter is used to enter items and quantities here and must not press a button of the bar.
        b->setAutoDefault(false);
        if (tip) b->setToolTip(QLatin1String(tip));
        bl->addWidget(b);
        return b;
    };
    cmdHelp_ = make("cmdHelp", "F1 Help", nullptr);
    cmdAdd_ = make("cmdAdd", "F7 Add", "Add Item to Order");
    cmdChangeRcvd_ = make("cmdChangeRcvd", "F3 Change", "Special Instructions");
    cmdChange_ = make("cmdChange", "F6 Edit", "Modify an Item");
    cmdDelete_ = make("cmdDelete", "F4  Delete", "Remove an Item");
    cmdPrint_ = make("cmdPrint", "F9 Print Pick List", "Print Purchase Order");
    bl->addStretch(1);
    cmdAccept_ = make("cmdAccept", "F10 Accept", "Save Changes");
    cmdExit_ = make("cmdExit", "Esc Cancel", "Don't Save Changes");
    outer->addWidget(Picture1_);

    // Reading order.
    QWidget* order[] = {pdateFilter_, lblStore_[1], lblStore_[0], lblPOReq_, Check1_, fgrdItems_, txtEnterItem_,
                        txtQty_, cmdHelp_, cmdAdd_, cmdChangeRcvd_, cmdChange_, cmdDelete_, cmdPrint_, cmdAccept_,
                        cmdExit_};
    // Chains neighbours in pairs, so a widget added to the array takes its place in the Tab order
    // without further changes.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    // Covers the widgets created so far; a child made after this line would not send its keys and
    // focus changes to eventFilter.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    connect(cmdHelp_, &QPushButton::clicked, this, &frmTransferItems::cmdHelp_Click);
    connect(cmdAdd_, &QPushButton::clicked, this, &frmTransferItems::cmdAdd_Click);
    connect(cmdChangeRcvd_, &QPushButton::clicked, this, &frmTransferItems::cmdChangeRcvd_Click);
    connect(cmdChange_, &QPushButton::clicked, this, &frmTransferItems::cmdChange_Click);
    connect(cmdDelete_, &QPushButton::clicked, this, &frmTransferItems::cmdDelete_Click);
    connect(cmdPrint_, &QPushButton::clicked, this, &frmTransferItems::cmdPrint_Click);
    connect(cmdAccept_, &QPushButton::clicked, this, &frmTransferItems::cmdAccept_Click);
    connect(cmdExit_, &QPushButton::clicked, this, &frmTransferItems::cmdExit_Click);
    // clicked reports the user's own clicks and not setChecked, which is why showEvent calls
    // check1Clicked itself after ticking the box.
    connect(Check1_, &QCheckBox::clicked, this, &frmTransferItems::check1Clicked);
    connect(fgrdItems_, &QTableWidget::cellClicked, this,
            [this] { rk_FGrid::gp_ShowCurrentRow(fgrdItems_, kStatusCol); });
    // A double click does what F3 does when receiving and what F6 does otherwise.
    connect(fgrdItems_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (Mode == 4) cmdChangeRcvd_Click();
        else cmdChange_Click();
    });
}

// Defines the columns by position. ShowLine, the sort menu and fitColumns refer to them by number,
// so moving a column means changing those too. Columns 0 and 9 have no width and no text.
void frmTransferItems::SetUpLineGrid() {
    struct Column {
        const char* header;
        long width;
        Qt::Alignment align;
    };
    const Column columns[11] = {
        {"", 0, Qt::AlignLeft},
        {"Line", 500, Qt::AlignLeft},
        {"S/L", 800, Qt::AlignLeft},
        {"ItemID", 1600, Qt::AlignLeft},
        {"Description", 2800, Qt::AlignLeft},
        {"Sub-Desc", 1860, Qt::AlignLeft},
        {"On Xfer", 900, Qt::AlignRight},
        {"Received", 900, Qt::AlignRight},
        {"Unit/Pack", 900, Qt::AlignHCenter},
        {"", 0, Qt::AlignLeft},
        {"Status", 1700, Qt::AlignHCenter},
    };
    // clear also removes the header items, so it has to come before they are set.
    fgrdItems_->clear();
    fgrdItems_->setColumnCount(11);
    fgrdItems_->setRowCount(1);
    baseWidths_.clear();
    for (int c = 0; c < 11; ++c) {
        auto* h = new QTableWidgetItem(QLatin1String(columns[c].header));
        h->setTextAlignment(columns[c].align | Qt::AlignVCenter);
        fgrdItems_->setHorizontalHeaderItem(c, h);
        rk_FGrid::setColWidth(fgrdItems_, c, columns[c].width);
        // Kept beside the grid because fitting changes the real widths; later fits start from
        // these and not from an already narrowed column.
        baseWidths_.push_back(columns[c].width);
    }
    QFont f = fgrdItems_->font();
    f.setPointSize(10);
    fgrdItems_->setFont(f);
}

// Called after the texts or the window size change. It passes the set-up widths, so that one fit
// does not build on the last.
void frmTransferItems::fitColumns() {
    // Line, S/L, ItemID, the quantities and the status are read whole; the description and
    // sub-description give up room for them.
    rk_FGrid::gp_FitSetUpColumns(fgrdItems_, baseWidths_, {1, 2, 3, 6, 7, 8, kStatusCol});
}

// Fills the window for its mode. Modes 2 and 4 load existing lines; other modes start with the
// empty set from gp_Open. The labels come after the load because the issued date is taken from the
// first line.
void frmTransferItems::setup_XferItem() {
    rk_Mouse::gp_MouseBusy();
    // An empty XferID keeps the transfer already named in gsXferID. From here on the global is
    // what is used, also for printing.
    fwrGlobal::gsXferID = XferID.isEmpty() ? fwrGlobal::gsXferID : XferID;
    if (Mode == 2 || Mode == 4) {
        // Mode 2 loads by the transfer's overall status, mode 4 by the fixed status R.
        const QString status = Mode == 2 ? zolDBRK_InvtXfer_ops::gfs_OverallStatus(fwrGlobal::gsXferID)
                                         : QStringLiteral("R");
        // The grid stays disabled if the load fails, so no row can be clicked for a transfer that
        // did not arrive.
        fgrdItems_->setEnabled(false);
        if (T::LoadTransferLines(fwrGlobal::gsXferID, status)) fgrdItems_->setEnabled(true);
    }
    gpToolsLabels_XferItem_setup();
    mpButtonEnable_update();
    showTotal(false);
    rk_Mouse::gp_MouseNormal();
}

// Copies the transfer's globals into the header and sets what may be typed: the destination except
// in mode 4, the request number where gbHubSite is true. The source store is read-only in both
// cases.
void frmTransferItems::gpToolsLabels_XferItem_setup() {
    lblXferID_->setText(fwrGlobal::gsXferID);
    lblStore_[1]->setText(fwrGlobal::gsSourceStore);
    lblStore_[1]->setReadOnly(true);
    lblStore_[0]->setText(fwrGlobal::gsDestinationStore);
    lblStore_[0]->setReadOnly(Mode == 4);
    lblPOReq_->setText(fwrGlobal::gsStorePOReq);
    lblPOReq_->setReadOnly(!gbHubSite);
    QColor bar;
    if (Mode == 4) {
        setWindowTitle(QStringLiteral("RECEIVING Transfer Order"));
        cmdAccept_->setText(QStringLiteral("F10 Accept"));
        cmdAccept_->setToolTip(QStringLiteral("Complete Receiving Transfer Order"));
        bar = kReceiveBar;
        Shape3_->setVisible(false);
    } else {
        bar = kEditBar;
        setWindowTitle(fwrGlobal::giTransferType == 1 || fwrGlobal::giTransferType == 2 ? QStringLiteral("Direct Transfer")
                                                                                        : QStringLiteral("Polling Transfer"));
        cmdAccept_->setText(QStringLiteral("F10 Accept"));
        // Shown explicitly, as takeTypedBoxes and showEvent use the visibility of this bar to tell
        // whether items can be typed.
        Shape3_->setVisible(true);
    }
    setColour(Picture1_, QPalette::Window, bar);
    // The transfer number is a label, whose text uses the WindowText role; the two stores are line
    // edits, which use Text.
    for (QWidget* w : {static_cast<QWidget*>(lblXferID_), static_cast<QWidget*>(lblStore_[0]),
                       static_cast<QWidget*>(lblStore_[1])})
        setColour(w, lblXferID_ == w ? QPalette::WindowText : QPalette::Text, bar);
    // The first line's issue date stands for the whole transfer. With no lines, or a blank date on
    // the first, today is shown in the same yyyyMMdd form.
    const QString issued = T::mbHasLines && !gTransferLines.value(1).Issued.trimmed().isEmpty()
                               ? gTransferLines[1].Issued
                               : rk_DateTime::gfd_Today().toString(QStringLiteral("yyyyMMdd"));
    // E puts the day first. The display format must be set before the date, because fromString
    // below reads the converted text by that format, and both have to follow the same style.
    const QString style = zolDBRK_Common::gCommonRec.USEurope;
    pdateFilter_->setDisplayFormat(style == QLatin1String("E") ? QStringLiteral("dd/MM/yyyy")
                                                               : QStringLiteral("MM/dd/yyyy"));
    pdateFilter_->setDate(QDate::fromString(rk_DateTime::gfs_DateYMDToText(issued, style), pdateFilter_->displayFormat()));
}

// Switches the buttons off, enables those that suit the mode, the rows and the user's right to
// edit, then hides what stayed disabled. The handlers test that same state through usable.
void frmTransferItems::mpButtonEnable_update() {
    // One more than the number of rows, so r > 1 and r >= 2 both mean at least one row. The blank
    // row left by SetUpLineGrid counts too, which is why the handlers still ask currentLine for a
    // real line.
    const int r = fgrdItems_->rowCount() + 1;
    for (QPushButton* b : {cmdAdd_, cmdChange_, cmdDelete_, cmdChangeRcvd_, cmdPrint_}) b->setEnabled(false);
    cmdPrint_->setEnabled(r > 1);
    if (Mode == 4) {
        cmdChangeRcvd_->setEnabled(r > 1);
    } else {
        cmdAdd_->setEnabled(fwrGlobal::gbMayEditTransfers);
        cmdChange_->setEnabled(r >= 2 && fwrGlobal::gbMayEditTransfers);
        cmdDelete_->setEnabled(r >= 2 && fwrGlobal::gbMayEditTransfers);
    }
    for (QPushButton* b : {cmdAdd_, cmdChange_, cmdDelete_, cmdChangeRcvd_, cmdPrint_}) b->setVisible(b->isEnabled());
}

// Redraws the whole grid, with line i in row i - 1. A line with neither S/L nor InvUID keeps its
// row but gets blank cells, so the rows after it still match their lines, and currentLine returns
// 0 for it.
void frmTransferItems::gpXferItem_toGrid_display() {
    // Called back by the rules once they have totalled the lines.
    fgrdItems_->clearSelection();
    const int n = fwrTransferLines::UBound();
    fgrdItems_->setRowCount(n);
    for (int i = 1; i <= n; ++i) {
        // A loaded line whose item is not in this store's inventory shows by its ItemID.
        if (!gTransferLines[i].SL.isEmpty() || gTransferLines[i].InvUID != 0) ShowLine(i - 1, i);
        else
            for (int c = 0; c < 11; ++c) fgrdItems_->setItem(i - 1, c, new QTableWidgetItem);
    }
    showTotal(true);
    rk_FGrid::gp_SelectFirstRow(fgrdItems_, kStatusCol);
    mpButtonEnable_update();
    // Comes last, since the widths depend on the texts just written.
    fitColumns();
}

void frmTransferItems::gpXferItem_wNewItems_populate() { T::gpXferItem_wNewItems_populate(); }

// Replaces the cells of one row with new items; setItem deletes the old ones. Column 1 gets the
// line number i, which currentLine reads back, so the row and line passed in must belong together.
void frmTransferItems::ShowLine(int row, int i) {
    const TransferLine& l = gTransferLines[i];
    const QString texts[11] = {QString(),
                               QString::number(i),
                               l.SL.isEmpty() ? QString() : zolFormats::gfs_FormatSL(l.SL),
                               l.ItemID,
                               l.Description,
                               l.SubDescription,
                               qtyText(l.QtyOnXfer),
                               qtyText(l.QtyReceived),
                               QString::number(l.UnitsPerPack),
                               QString(),
                               zolDBRK_InvtXfer_ops::gfs_StatusText(l.Status)};
    const Qt::Alignment align[11] = {Qt::AlignLeft,  Qt::AlignLeft,  Qt::AlignLeft,    Qt::AlignLeft,
                                     Qt::AlignLeft,  Qt::AlignLeft,  Qt::AlignRight,   Qt::AlignRight,
                                     Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignHCenter};
    for (int c = 0; c < 11; ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        item->setTextAlignment(align[c] | Qt::AlignVCenter);
        if (c == kStatusCol) item->setBackground(kStatusCell);
        fgrdItems_->setItem(row, c, item);
    }
}

void frmTransferItems::showTotal(bool leadingBlank) {
    lblGrandTotal_->setText((leadingBlank ? QStringLiteral(" ") : QString()) + money(T::mcGrandTotal));
}

// Returns the line number shown in the current row, or 0 when there is no row, no number, a number
// outside 1 to UBound, or a line without S/L. A line shown by its ItemID alone therefore cannot be
// edited, received or deleted here.
int frmTransferItems::currentLine() const {
    const int r = fgrdItems_->currentRow();
    if (r < 0) return 0;
    const QTableWidgetItem* it = fgrdItems_->item(r, 1);
    const int i = it ? it->text().toInt() : 0;
    return i >= 1 && i <= fwrTransferLines::UBound() && !gTransferLines[i].SL.isEmpty() ? i : 0;
}

// Scrolls the row just handled to the top and moves to the next, so that pressing the same key
// again works down the list. On the last row the position stays.
void frmTransferItems::moveDownAndShow() {
    const int r = fgrdItems_->currentRow();
    if (r >= 0) {
        if (QTableWidgetItem* it = fgrdItems_->item(r, 1)) fgrdItems_->scrollToItem(it, QAbstractItemView::PositionAtTop);
        if (r < fgrdItems_->rowCount() - 1) fgrdItems_->setCurrentCell(r + 1, 1);
    }
    rk_FGrid::gp_ShowCurrentRow(fgrdItems_, kStatusCol);
}

// The dialog works on a copy in gTransferLineEdit, and gTransferLines takes the change through
// TakeEditedLine after an accept. Cancelling leaves the line as it was, but still moves on to the
// next row.
void frmTransferItems::cmdChange_Click() {
    if (!usable(cmdChange_)) return;
    const int i = currentLine();
    if (!i) return;
    fwrTransferLines::gTransferLineEdit = gTransferLines[i];
    const QString refusal = T::EditRefusal(i);
    if (!refusal.isEmpty()) return box(refusal);
    frmQty_Adjust adjust(0, this);
    adjust.exec();
    if (!adjust.Cancel) {
        T::TakeEditedLine(i);
        // Redraws before moveDownAndShow, while the current row is still the one that was edited.
        ShowLine(fgrdItems_->currentRow(), i);
        fitColumns();
    }
    moveDownAndShow();
    showTotal(false);
}

// The receiving counterpart of cmdChange_Click: mode 1 of the dialog, no refusal check, and the
// edited copy written straight back to the line.
void frmTransferItems::cmdChangeRcvd_Click() {
    if (!usable(cmdChangeRcvd_)) return;
    const int i = currentLine();
    if (!i) return;
    // Removes the highlight but keeps the current row, which ShowLine and moveDownAndShow rely on
    // below.
    fgrdItems_->clearSelection();
    fwrTransferLines::gTransferLineEdit = gTransferLines[i];
    frmQty_Adjust adjust(1, this);
    adjust.exec();
    if (!adjust.Cancel) {
        // Marks the set as changed here because the line is assigned directly. cmdExit_Click reads
        // the flag when the user leaves without saving.
        T::mbChanged = true;
        gTransferLines[i] = fwrTransferLines::gTransferLineEdit;
        ShowLine(fgrdItems_->currentRow(), i);
        fitColumns();
    }
    moveDownAndShow();
}

// Asks first, then lets DeleteLine decide. The grid row goes after the line has gone, so a refusal
// leaves both untouched and in step.
void frmTransferItems::cmdDelete_Click() {
    if (!usable(cmdDelete_)) return;
    const int i = currentLine();
    if (!i) return;
    const QString number = fgrdItems_->item(fgrdItems_->currentRow(), 1)->text();
    if (rk_Prompt::show(QStringLiteral("Are you sure you want to delete\rItem ") + number +
                            QStringLiteral(" from the Xfer order?"),
                        QStringLiteral("Delete Xfer Order Item"), rk_Prompt::Icon::Question,
                        rk_Prompt::Buttons::YesNo) != rk_Prompt::Answer::Yes)
        return;
    const QString refusal = T::DeleteLine(i);
    if (!refusal.isEmpty()) return box(refusal);
    RemoveGridRow();
    fitColumns();
    showTotal(true);
    rk_FGrid::gp_ShowCurrentRow(fgrdItems_, kStatusCol);
    mpButtonEnable_update();
}

// Takes out the current row and closes the gap in the numbering, without redrawing the other
// cells.
void frmTransferItems::RemoveGridRow() {
    const int r = fgrdItems_->currentRow();
    if (fgrdItems_->rowCount() > 1 && r >= 0) {
        fgrdItems_->removeRow(r);
        // currentLine trusts these numbers, so they must follow the lines moving up. After
        // removing row 2 of five, the rows that showed 4 and 5 now show 3 and 4.
        for (int k = r; k < fgrdItems_->rowCount(); ++k)
            if (QTableWidgetItem* it = fgrdItems_->item(k, 1)) it->setText(QString::number(k + 1));
        // Stays at the same place, or goes to the new last row: removing row 4 of rows 0 to 4
        // leaves row 3 current.
        fgrdItems_->setCurrentCell(std::min(r, fgrdItems_->rowCount() - 1), 1);
    } else {
        // Removing the only row empties the grid, which makes mpButtonEnable_update switch off
        // Edit, Delete and Print.
        fgrdItems_->setRowCount(0);
    }
}

// Does nothing unless the current row holds a usable line.
void frmTransferItems::mnuSortby_Click(int index) {
    // Grid columns in the order of the menu: S/L, ItemID, status, description, sub-description.
    // Index 2, Sort List by Status, thus gives column 10.
    static const int columns[5] = {2, 3, kStatusCol, 4, 5};
    if (!currentLine()) return;
    T::SortLines(columns[index]);
    // A full redraw, because sorting changes which line each row number stands for.
    gpXferItem_toGrid_display();
}

void frmTransferItems::cmdPrint_Click() {
    if (!cmdPrint_->isEnabled()) return;
    fwrPickListPrint::gp_PrintTransferOrder(fwrGlobal::gsXferID, this);
    // Remembered so that AskPrintOrder is told, when the transfer is accepted, that a list has
    // been printed.
    mbPrinted = true;
}

// Returns true when the save may go on. A false result means that a prompt was shown or the focus
// was moved to the box that still needs attention.
bool frmTransferItems::takeTypedBoxes() {
    // An item and a quantity typed but not yet entered are entered now; a code not found or
    // a quantity that is no number stops the save with its own box.
    if (Shape3_->isVisible() && !txtEnterItem_->text().trimmed().isEmpty()) {
        // An item without a quantity cannot be added yet. Its code is looked up unless that was
        // already done, and the user is sent to the quantity box instead of the save going on.
        if (txtQty_->text().trimmed().isEmpty()) {
            if (checkedText_ != txtEnterItem_->text() && !findTypedItem()) return false;
            txtQty_->setFocus();
            txtQty_->selectAll();
            return false;
        }
        if (!addTypedItem()) return false;
    }
    // In mode 4 the destination cannot be typed, so there is nothing to take from it.
    if (lblStore_[0]->isReadOnly()) return true;
    const QString refusal = T::TakeTypedIssueTo(lblStore_[0]->text());
    if (!refusal.isEmpty()) {
        refuseStoreBox(0, refusal);
        return false;
    }
    // Shows the store as the rules have taken it, which may differ from what was typed.
    lblStore_[0]->setText(fwrGlobal::gsDestinationStore);
    return true;
}

// Saves in a fixed order: typed boxes, request number, Accept, then closing. A refusal from a box
// returns before anything has been saved.
void frmTransferItems::cmdAccept_Click() {
    // The key reaches this handler even when the button is hidden or disabled, and could come
    // again while the window is closing.
    if (!usable(cmdAccept_) || closing_) return;
    // What the boxes show is what is saved, whatever key or click started the save: their
    // texts are taken first, also from a box that still has the focus.
    if (!takeTypedBoxes()) return;
    fwrGlobal::gsStorePOReq = lblPOReq_->text();
    fwrTransferSave::Accept(Mode, lblPOReq_->text(), [this] {
        // The inner function prints if AskPrintOrder calls for it. The trailing test keeps
        // mbPrinted true once a list has been printed, whatever the answer is now.
        mbPrinted = fwrPickList::AskPrintOrder(mbPrinted, [this] {
            fwrPickListPrint::gp_PrintTransferOrder(fwrGlobal::gsXferID, this);
        }) || mbPrinted;
    });
    Canceled = false;
    unload();
    // Set before the window hides, because hiding moves the focus and eventFilter would otherwise
    // check the boxes of a transfer already closed.
    closing_ = true;
    QDialog::accept();
}

// Cancel keeps the window open, Yes goes through the normal save, and No discards the changes.
void frmTransferItems::cmdExit_Click() {
    if (closing_) return;
    const rk_Prompt::Answer a = rk_Prompt::show(
        QStringLiteral("Do you want to save Transfer ") + fwrGlobal::gsXferID.trimmed() + QStringLiteral(" before exiting?"),
        QStringLiteral("Save Transfer"), rk_Prompt::Icon::Question, rk_Prompt::Buttons::YesNoCancel);
    if (a == rk_Prompt::Answer::Cancel) return;
    // Yes saves, or, when a typed box refuses the save, leaves the window open with it.
    if (a == rk_Prompt::Answer::Yes) return cmdAccept_Click();
    // Read before unload closes the set of lines. It is true when changes are being dropped, and
    // false when there were none.
    Canceled = T::mbChanged;
    unload();
    closing_ = true;
    QDialog::reject();
}

// Close requests from Qt get the same question as Esc. The handlers finish with QDialog::accept or
// QDialog::reject by full name, so they do not return here.
void frmTransferItems::reject() { cmdExit_Click(); }

// Run on accept, on cancel and again by the destructor, which covers a window destroyed without
// either.
void frmTransferItems::unload() {
    T::gp_Close();
    mbPrinted = false;
}

void frmTransferItems::cmdHelp_Click() { rk_Help_Ops::gp_ShowWebHelp(QStringLiteral("40")); }

// Goes through three steps: FrmRanges for the filters, the inventory lookup in select mode, then
// adding what was chosen. Cancelling the first step ends it with nothing changed.
void frmTransferItems::cmdAdd_Click() {
    if (!usable(cmdAdd_)) return;
    FrmRanges ranges(this);
    ranges.exec();
    if (ranges.Cancel) return;
    // Set before the lookup is prepared, which follows on the next lines.
    if (fwrRanges::NoFilter()) GridSetUpBackOffice::giLookupItemFilter = 1;
    GridSetUpBackOffice::gbLookupSelectMode = true;
    if (GridSetUpBackOffice::gfb_SetUpInventoryLookup()) {
        frm_Lookup lookup(this);
        lookup.exec();
    }
    QCoreApplication::processEvents();
    // A list of one entry counts as nothing chosen; two or more entries are needed before lines
    // are added.
    if (rk_DataGrid::gLookupSelections.size() > 1) gpXferItem_wNewItems_populate();
}

// ---- Typed entry ----

bool frmTransferItems::findTypedItem() {
    const QString code = txtEnterItem_->text().trimmed();
    // Remembers the text exactly as typed, so that Enter, leaving the box and F10 do not look up
    // the same code again. The search itself uses the trimmed code.
    checkedText_ = txtEnterItem_->text();
    if (zolInventory_Ops::gfb_FindItem(code)) {
        // Copied out at once, since gInventoryRec is shared and may hold another item by the time
        // the quantity is entered.
        msFoundSL = zolDBRK_Inventory::gInventoryRec.SL;
        return true;
    }
    // The message takes the focus from the entry box, and without busy_ that loss would start
    // another search for the same code.
    busy_ = true;
    fwrSound::gp_PlayAndWait(rk_Files::gfs_ProgramFolder() + QStringLiteral("/log.wav"));
    box(T::kNotFoundText, T::kNotFoundTitle);
    busy_ = false;
    txtEnterItem_->clear();
    // Forgotten along with the text, so typing the same code again is searched afresh.
    checkedText_.clear();
    msFoundSL.clear();
    txtEnterItem_->setFocus();
    return false;
}

// With the default quantity on, Enter adds the item directly, which suits entering one code after
// another. Otherwise it checks the code and moves to the quantity.
void frmTransferItems::itemBoxEnter() {
    const QString q = txtQty_->text();
    // Compares text, not numbers: 1, 10 and 5 pass, while an empty box, a blank or 0.5 sorts
    // before 1 and leads to the quantity box instead.
    if (T::gbDefaultQtyOne && q.compare(QLatin1String("1")) >= 0) {
        if (!txtEnterItem_->text().isEmpty() && findTypedItem() && !txtEnterItem_->text().isEmpty()) addTypedItem();
        return;
    }
    if (!txtEnterItem_->text().isEmpty() && checkedText_ != txtEnterItem_->text() && !findTypedItem()) return;
    txtQty_->setFocus();
    txtQty_->selectAll();
}

// Returns false when the quantity or the item was refused. A missing item or quantity returns true
// with nothing added, so leaving the quantity box early causes no message.
bool frmTransferItems::addTypedItem() {
    const QString item = txtEnterItem_->text(), qty = txtQty_->text();
    // The single blank is what check1Clicked puts in the quantity box when the default is switched
    // off, so it counts as empty.
    if (item.isEmpty() || item == QLatin1String(" ") || qty.isEmpty() || qty == QLatin1String(" ")) return true;
    if (!rk_Conv::IsNumeric(qty)) {
        busy_ = true;
        box(T::kValidNumber);
        busy_ = false;
        txtQty_->clear();
        txtQty_->setFocus();
        return false;
    }
    // The item may have been retyped since the last search, and msFoundSL would then still belong
    // to the earlier code.
    if (checkedText_ != item && !findTypedItem()) return false;
    T::gp_SetSinglePick(msFoundSL.trimmed(), rk_Conv::CDbl(qty));
    // Adds the single pick set on the line before, by the same route as the items chosen in the
    // lookup.
    gpXferItem_wNewItems_populate();
    msFoundSL.clear();
    checkedText_.clear();
    // Emptied before the focus moves. Leaving the quantity box calls this method again, and an
    // empty item makes that second call do nothing instead of adding the line twice.
    txtEnterItem_->clear();
    txtQty_->setText(T::gbDefaultQtyOne ? QStringLiteral("1") : QString());
    txtEnterItem_->setFocus();
    return true;
}

// Fills the quantity box to match the tick: 1 when on, a single blank when off.
void frmTransferItems::check1Clicked(bool ticked) {
    txtQty_->setText(ticked ? QStringLiteral("1") : QStringLiteral(" "));
    T::gbDefaultQtyOne = ticked;
}

// Takes a typed destination. The source store box is read-only after setup, so index 1 returns at
// the first test.
void frmTransferItems::storeBoxValidate(int i) {
    if (lblStore_[i]->isReadOnly()) return;
    const QString refusal = T::TakeIssueTo(lblStore_[i]->text());
    if (refusal.isEmpty()) {
        lblStore_[i]->setText(fwrGlobal::gsDestinationStore);
        return;
    }
    refuseStoreBox(i, refusal);
}

// Shows the reason with busy_ set, so the prompt does not trigger the check again, then puts back
// the destination still in force and returns to the box.
void frmTransferItems::refuseStoreBox(int i, const QString& refusal) {
    busy_ = true;
    box(refusal, fwrGlobal::kProductName, refusal == T::kSameStore ? rk_Prompt::Icon::Critical : rk_Prompt::Icon::None);
    busy_ = false;
    lblStore_[i]->setText(fwrGlobal::gsDestinationStore);
    lblStore_[i]->setFocus();
}

// ---- Window events ----

void frmTransferItems::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    fitColumns();
    // mpButtonEnable_update enables printing for any mode with rows, so receiving hides the button
    // when the window is shown.
    if (Mode == 4) {
        cmdPrint_->setEnabled(false);
        cmdPrint_->setVisible(false);
    }
    // The choice outlasts the window in gbDefaultQtyOne. setChecked does not emit clicked, so the
    // quantity is filled by a direct call.
    if (T::gbDefaultQtyOne) {
        Check1_->setChecked(true);
        check1Clicked(true);
    }
    // In mode 4 the entry bar is hidden, and the focus is left where Qt puts it.
    if (txtEnterItem_->isVisible() && txtEnterItem_->isEnabled()) txtEnterItem_->setFocus();
}

void frmTransferItems::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    fitColumns();
}

// Function keys call the handlers directly, past the buttons, so each command that depends on the
// mode asks here whether its button is on offer.
bool frmTransferItems::usable(const QPushButton* b) { return b->isVisible() && b->isEnabled(); }

QPushButton* frmTransferItems::button(const QString& name) const { return findChild<QPushButton*>(name); }

// Reached from eventFilter for keys pressed in a child, and from Qt when the dialog itself has the
// focus. The codes match the captions: 118 is F7 Add, 121 is F10 Accept, 27 is Esc.
void frmTransferItems::keyPressEvent(QKeyEvent* e) {
    switch (rk_Keyboard::gfi_KeyCodeOf(e)) {
    case 112: case 47: return cmdHelp_Click();
    case 118: return cmdAdd_Click();
    case 117: return cmdChange_Click();
    case 115: return cmdDelete_Click();
    case 114: return cmdChangeRcvd_Click();
    case 120: return cmdPrint_Click();
    case 121: return cmdAccept_Click();
    case 27: return cmdExit_Click();
    case 113: return;  // F2: the quantities button is never shown
    default: break;
    }
    QDialog::keyPressEvent(e);
}

// Routes function keys, gives Enter its meaning in the entry and store boxes, and checks a box
// when it is left. A focus event is passed on in the end, so the box still handles it itself.
bool frmTransferItems::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int code = rk_Keyboard::gfi_KeyCodeOf(k);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Covers F1 to F10 and Esc. Those without a command, such as 116 and 119, are also kept
        // from the focused child.
        if ((code >= 112 && code <= 121) || code == 27) {
            // A key held down from the window that opened this one (F10 in "Select
            // Stores") would otherwise accept the new transfer before anything is in it.
            if (!k->isAutoRepeat()) keyPressEvent(k);
            return true;
        }
        if (enter && watched == txtEnterItem_) {
            itemBoxEnter();
            return true;
        }
        if (enter && watched == txtQty_) {
            // The result is not needed: a refused entry has already shown its message and set the
            // focus.
            addTypedItem();
            return true;
        }
        if (enter && (watched == lblStore_[0] || watched == lblStore_[1])) {
            // Enter is consumed, so it does not travel on to the dialog.
            storeBoxValidate(watched == lblStore_[0] ? 0 : 1);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && !busy_ && !closing_ && isVisible()) {
        auto* f = static_cast<QFocusEvent*>(event);
        // A box raised by the entry itself, or the window losing focus, is no move.
        if (f->reason() != Qt::PopupFocusReason && f->reason() != Qt::ActiveWindowFocusReason) {
            // A code already checked is left alone, so moving away after a successful search does
            // not search again.
            if (watched == txtEnterItem_ && !txtEnterItem_->text().isEmpty() && checkedText_ != txtEnterItem_->text()) {
                if (findTypedItem()) {
                    // Once the code is found the quantity comes next, wherever the focus was
                    // heading.
                    txtQty_->setFocus();
                    txtQty_->selectAll();
                }
            } else if (watched == txtQty_) {
                // Leaving the quantity box enters the line, as Enter does.
                addTypedItem();
            } else if (watched == lblStore_[0] && lblStore_[0]->text() != fwrGlobal::gsDestinationStore) {
                // Reached when the text differs from the destination in force, so just passing
                // through the box asks nothing.
                storeBoxValidate(0);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
