/*
 * Builds a read-only, two-column list of one item's quantities by store, entirely in the
 * constructor. The item comes from the shared gInventoryRec, whose description becomes the heading
 * and whose RecordNum selects the rows, so that record must be filled before the window is
 * created. Nothing is refreshed afterwards; closing the window simply rejects the dialog.
 */
#include "transferedit/ui/FrmShowQty.h"

#include "common/ui/rk_FGrid.h"
#include "tables/zolDBRK_Inventory.h"
#include "transferedit/fwrShowQty.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

FrmShowQty::FrmShowQty(QWidget* lookup) : QDialog(lookup) {
    setObjectName(QStringLiteral("FrmShowQty"));
    setWindowTitle(QStringLiteral("Quantities on Hand "));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint &
                   ~Qt::WindowMaximizeButtonHint & ~Qt::WindowMinimizeButtonHint);
    auto* outer = new QVBoxLayout(this);
    Label1_ = new QLabel(zolDBRK_Inventory::gInventoryRec.Description.trimmed(), this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(11.25);
    Label1_->setFont(f);
    outer->addWidget(Label1_);

    // The two labels name the columns, as the grid's own header.
    FGrid_ = new QTableWidget(this);
    FGrid_->setObjectName(QStringLiteral("FGrid"));
    FGrid_->setColumnCount(2);
    FGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid_->verticalHeader()->setVisible(false);
    const char* captions[2] = {"Store", "Qty on Hand"};
    for (int c = 0; c < 2; ++c) {
        // The table takes ownership of its header and cell items, so nothing here deletes them.
        auto* h = new QTableWidgetItem(QLatin1String(captions[c]));
        QFont bold = h->font();
        bold.setBold(true);
        h->setFont(bold);
        h->setTextAlignment((c == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
        FGrid_->setHorizontalHeaderItem(c, h);
    }
    rk_FGrid::setColWidth(FGrid_, 0, 2000);
    rk_FGrid::setColWidth(FGrid_, 1, 800);
    // The quantity's header names the column: never narrower than its caption.
    FGrid_->setColumnWidth(1, std::max(FGrid_->columnWidth(1), FGrid_->horizontalHeader()->sectionSizeHint(1)));
    const std::vector<fwrShowQty::Row> rows = fwrShowQty::QtyRows(zolDBRK_Inventory::gInventoryRec.RecordNum);
    // The rows must exist before the loop runs, because setItem needs a valid cell to put its item
    // in.
    FGrid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto* store = new QTableWidgetItem(rows[static_cast<size_t>(r)].store);
        auto* qty = new QTableWidgetItem(rows[static_cast<size_t>(r)].quantity);
        store->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        qty->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        FGrid_->setItem(r, 0, store);
        FGrid_->setItem(r, 1, qty);
    }
    // The total is in twips, at 15 to a pixel, and 24 pixels are added to it. A total of 2800
    // (2000 + 800) gives 186 + 24 = 210 pixels; a quantity column widened for its caption raises
    // this.
    FGrid_->setMinimumWidth(static_cast<int>(rk_FGrid::gfl_TotalColWidth(FGrid_) / 15) + 24);
    outer->addWidget(FGrid_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Command1_ = new QPushButton(QStringLiteral("Esc Close"), this);  // its key, said as the others say theirs
    Command1_->setObjectName(QStringLiteral("Command1"));
    // Keeps Enter in the grid from pressing Close.
    Command1_->setAutoDefault(false);
    buttons->addWidget(Command1_);
    buttons->addStretch(1);
    outer->addLayout(buttons);
    // The button uses the same reject that QDialog runs for Esc, so both ways out give the same
    // result.
    connect(Command1_, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(FGrid_, Command1_);
    // The width follows the minimum set on the grid, so this comes after the layout is complete.
    // The height is fixed at 320 and longer lists scroll.
    resize(sizeHint().width(), 320);
    // Without a lookup window there is no place to copy, and Qt chooses the position.
    if (lookup) move(lookup->pos());
}
