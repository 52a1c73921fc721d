// zolFwr's grid additions: fitting the columns to the grid, sorting by a column, and the
// shared state of the data-lookup windows.
#include "common/ui/rk_FGrid.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"

#include <QTableWidget>

#include <algorithm>

namespace rk_FGrid {

qint16 giDataLookupKeyCol = -1, giDataLookupColCount = -1, giDataLookupFirstCol = -1, giDataLookupTable = 0,
       giDataLookupKeyNo = -1, giDataLookupKeyField = -1, giDataLookupKeyKind = 0;
QVariant gvDataLookupStart = QString(), gvDataLookupEnd = QString();
std::array<DataLookupColumn, 100> gDataLookupColumns;
std::vector<DataLookupPick> gDataLookupPicks(1);

namespace {

double numberOf(const QString& s) {
    try {
        return rk_Conv::Val(s);
    } catch (const zolRuntimeError&) {
        return 0;
    }
}

// < of two cell texts under a sort setting's kind (the ascending form).
bool less(const QString& a, const QString& b, int kind) {
    switch (kind) {
    case 1:  // generic: numbers as numbers, else text
        if (rk_Conv::IsNumeric(a) && rk_Conv::IsNumeric(b)) return numberOf(a) < numberOf(b);
        return a.compare(b, Qt::CaseInsensitive) < 0;
    case 2: return numberOf(a) < numberOf(b);
    case 3: return a.compare(b, Qt::CaseInsensitive) < 0;
    default: return a.compare(b, Qt::CaseSensitive) < 0;
    }
}

}  // namespace

void gp_FitColumnsToWidth(QTableView* g) {
    const long total = gfl_TotalColWidth(g) + 300;
    const long width = gridWidth(g);
    if (total == width) return;
    for (int c = 0; c < cols(g); ++c)
        setColWidth(g, c, rk_Conv::CLng(static_cast<double>(colWidth(g, c)) * width / total));
}

void gp_SortByColumn(QTableView* g, int col, int sortSetting) {
    if (col < 0 || col >= cols(g)) return;
    const bool descending = sortSetting % 2 == 0;
    const int kind = (sortSetting + 1) / 2;  // 1 generic, 2 numeric, 3 no case, 4 case
    if (auto* w = qobject_cast<QTableWidget*>(g)) {
        const int n = w->rowCount(), m = w->columnCount();
        std::vector<std::vector<QTableWidgetItem*>> rowsOut(n, std::vector<QTableWidgetItem*>(m));
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < m; ++c) rowsOut[r][c] = w->takeItem(r, c);
        auto text = [col](const std::vector<QTableWidgetItem*>& row) { return row[col] ? row[col]->text() : QString(); };
        std::stable_sort(rowsOut.begin(), rowsOut.end(), [&](const auto& x, const auto& y) {
            return descending ? less(text(y), text(x), kind) : less(text(x), text(y), kind);
        });
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < m; ++c) w->setItem(r, c, rowsOut[r][c]);
    } else if (g->model()) {
        g->model()->sort(col, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    if (rows(g) > 1 && g->model()) g->setCurrentIndex(g->model()->index(0, col));
}

void gp_ResetDataLookupState() {
    giDataLookupKeyCol = giDataLookupColCount = giDataLookupFirstCol = giDataLookupKeyNo = giDataLookupKeyField = -1;
    giDataLookupTable = 0;
    gvDataLookupStart = QString();
    gvDataLookupEnd = QString();
    gDataLookupColumns.fill(DataLookupColumn{});
    gDataLookupPicks.assign(1, DataLookupPick{});
}

}  // namespace rk_FGrid
