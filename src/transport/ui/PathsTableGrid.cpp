#include "transport/ui/PathsTableGrid.h"

#include <QTableWidget>
#include <algorithm>

int PathsTableGrid::rows() const { return t_->rowCount() + 1; }

void PathsTableGrid::setRows(int rows) { t_->setRowCount(std::max(0, rows - 1)); }

int PathsTableGrid::cols() const { return t_->columnCount(); }

QString PathsTableGrid::text(int row, int col) const {
    const QTableWidgetItem* item = row == 0 ? t_->horizontalHeaderItem(col) : t_->item(row - 1, col);
    return item ? item->text() : QString();
}

void PathsTableGrid::setText(int row, int col, const QString& text) {
    if (row == 0) {
        t_->setHorizontalHeaderItem(col, new QTableWidgetItem(text));
        return;
    }
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (col == 0) item->setTextAlignment(Qt::AlignCenter);
    t_->setItem(row - 1, col, item);
}

void PathsTableGrid::sortByFirstColumn() { t_->sortItems(0, Qt::AscendingOrder); }
