/*
 * Presents a QTableWidget through the grid calls the store paths code uses, and builds the
 * controls of a store paths editor. The grid calls count the header as row 0 while the table keeps
 * it apart, so data row n is table row n - 1. BuildStorePathsControls sets neither columns nor
 * headings, so its caller must do that before cells are filled.
 */
#include "transport/ui/PathsTableGrid.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

int PathsTableGrid::rows() const { return t_->rowCount() + 1; }

// A request for 4 rows gives 3 table rows; the lower bound keeps a request for 0 from becoming -1.
void PathsTableGrid::setRows(int rows) { t_->setRowCount(std::max(0, rows - 1)); }

int PathsTableGrid::cols() const { return t_->columnCount(); }

QString PathsTableGrid::text(int row, int col) const {
    // A cell that was never set has no item, so the null case below reads as empty text.
    const QTableWidgetItem* item = row == 0 ? t_->horizontalHeaderItem(col) : t_->item(row - 1, col);
    return item ? item->text() : QString();
}

void PathsTableGrid::setText(int row, int col, const QString& text) {
    if (row == 0) {
        t_->setHorizontalHeaderItem(col, new QTableWidgetItem(text));
        return;
    }
    // The table owns the new item and deletes the one it replaces, so no pointer to a cell's item
    // may be kept across this call.
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (col == 0) item->setTextAlignment(Qt::AlignCenter);
    t_->setItem(row - 1, col, item);
}

void PathsTableGrid::sortByFirstColumn() { t_->sortItems(0, Qt::AscendingOrder); }

// The owner should not have a layout yet, as the outer one is installed on it here. It also
// becomes the parent of the controls, so the returned pointers are valid only while it lives.
StorePathsControls BuildStorePathsControls(QDialog* owner) {
    StorePathsControls c;
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(10);
    c.grid = new QTableWidget(owner);
    c.grid->setObjectName(QStringLiteral("fgrdItems"));
    c.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    c.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.grid->verticalHeader()->setVisible(false);
    // The owner's eventFilter sees the events of the grid, and of the buttons below, before they
    // do.
    c.grid->installEventFilter(owner);
    outer->addWidget(c.grid, 1);

    auto* buttons = new QHBoxLayout;
    const char* captions[3] = {"&Add", "&Change", "&Delete"};
    for (int i = 0; i < 3; ++i) {
        c.edit[i] = new QPushButton(QLatin1String(captions[i]), owner);
        c.edit[i]->setObjectName(QStringLiteral("cmdEdit%1").arg(i));
        buttons->addWidget(c.edit[i]);
    }
    buttons->addStretch(1);
    c.print = new QPushButton(QStringLiteral("F9  Print"), owner);
    c.print->setObjectName(QStringLiteral("cmdPrint"));
    c.exit = new QPushButton(QStringLiteral("Esc Cancel"), owner);
    c.exit->setObjectName(QStringLiteral("cmdExit"));
    buttons->addWidget(c.print);
    buttons->addWidget(c.exit);
    outer->addLayout(buttons);
    QWidget* order[] = {c.grid, c.edit[0], c.edit[1], c.edit[2], c.print, c.exit};
    for (int i = 1; i < 6; ++i) QWidget::setTabOrder(order[i - 1], order[i]);
    for (QPushButton* b : {c.edit[0], c.edit[1], c.edit[2], c.print, c.exit}) {
        // Buttons in a QDialog are auto-default otherwise, and Enter could then press one of them.
        b->setAutoDefault(false);
        b->installEventFilter(owner);
    }
    return c;
}
