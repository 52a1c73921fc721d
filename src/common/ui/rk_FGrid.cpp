/*
 * Lets callers treat a Qt table view as a grid whose row 0 is the header and whose sizes are in
 * twips. The small accessors do the two translations, view row = grid row - 1 and twips to pixels
 * at the view's DPI, and answer out-of-range cells with 0 or empty text. The routines for
 * selecting, scrolling, header bolding and row fitting are built on them, so they keep to grid row
 * numbers until they call the view itself. No state is held here; it all lives in the view and its
 * model.
 */
#include "common/ui/rk_FGrid.h"

#include "common/rk_Print.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace rk_FGrid {

namespace {
double dpiX(const QTableView* g) { return g->logicalDpiX(); }
double dpiY(const QTableView* g) { return g->logicalDpiY(); }

QModelIndex indexAt(const QTableView* g, int dataRow, int col) {
    return g->model() ? g->model()->index(dataRow, col) : QModelIndex();
}

// Selects data row `row` (0-based) from column c0 to c1 and makes (row, c0) current.
void selectRange(QTableView* g, int row, int c0, int c1) {
    auto* sm = g->selectionModel();
    if (!sm || !g->model()) return;
    const int last = cols(g) - 1;
    // Callers may pass a last column beyond the grid: with 5 columns, 1 to 9 becomes 1 to 4. The
    // start is clamped first because it is the lower limit for the end.
    c0 = std::clamp(c0, 0, std::max(0, last));
    c1 = std::clamp(c1, c0, std::max(0, last));
    const QModelIndex a = indexAt(g, row, c0);
    // Moves the current cell without touching the selection; the next call then replaces the old
    // selection in one step.
    sm->setCurrentIndex(a, QItemSelectionModel::NoUpdate);
    sm->select(QItemSelection(a, indexAt(g, row, c1)), QItemSelectionModel::ClearAndSelect);
}
}  // namespace

// A view without a model still counts its header row, so a result above 1 is the test for data
// rows used below.
int rows(const QTableView* g) { return g->model() ? g->model()->rowCount() + 1 : 1; }
int cols(const QTableView* g) { return g->model() ? g->model()->columnCount() : 0; }
int fixedRows(const QTableView*) { return 1; }

int fixedCols(const QTableView* g) {
    const QVariant v = g->property("FixedCols");
    return v.isValid() ? std::max(0, v.toInt()) : 0;
}

long colWidth(const QTableView* g, int col) {
    if (col < 0 || col >= cols(g) || g->isColumnHidden(col)) return 0;
    return rk_Print::twipsFromPixels(g->columnWidth(col), dpiX(g));
}

// Negative widths hide the column just as 0 does, and a positive one shows a hidden column again.
// At 96 DPI, 1440 twips become 96 pixels.
void setColWidth(QTableView* g, int col, long twips) {
    if (col < 0 || col >= cols(g)) return;
    if (twips <= 0) {
        g->setColumnHidden(col, true);
        return;
    }
    g->setColumnHidden(col, false);
    g->setColumnWidth(col, static_cast<int>(std::lround(rk_Print::pixelsFromTwips(twips, dpiX(g)))));
}

long rowHeight(const QTableView* g, int row) {
    if (row == 0) {
        const QHeaderView* h = g->horizontalHeader();
        return h->isHidden() ? 0 : rk_Print::twipsFromPixels(h->height(), dpiY(g));
    }
    if (row < 0 || row >= rows(g) || g->isRowHidden(row - 1)) return 0;
    return rk_Print::twipsFromPixels(g->rowHeight(row - 1), dpiY(g));
}

void setRowHeight(QTableView* g, int row, long twips) {
    const int px = static_cast<int>(std::lround(rk_Print::pixelsFromTwips(twips, dpiY(g))));
    // The header has no view row to hide, so it takes the height directly, even for 0.
    if (row == 0) {
        g->horizontalHeader()->setFixedHeight(px);
        return;
    }
    if (row < 0 || row >= rows(g)) return;
    if (twips <= 0) {
        g->setRowHidden(row - 1, true);
        return;
    }
    g->setRowHidden(row - 1, false);
    g->setRowHeight(row - 1, px);
}

QString textMatrix(const QTableView* g, int row, int col) {
    if (!g->model() || col < 0 || col >= cols(g)) return {};
    if (row == 0) return g->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    if (row < 0 || row >= rows(g)) return {};
    return indexAt(g, row - 1, col).data(Qt::DisplayRole).toString();
}

// The code is 3 x horizontal + vertical, with left and vertical centre assumed when the flags name
// neither: centred both ways gives 1 x 3 + 1 = 4, right and bottom gives 2 x 3 + 2 = 8.
int fixedAlignment(const QTableView* g, int col) {
    if (!g->model()) return 9;
    const QVariant v = g->model()->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole);
    if (!v.isValid() || v.toInt() == 0) return 9;
    const int a = v.toInt();
    const int h = (a & Qt::AlignHCenter) ? 1 : (a & Qt::AlignRight) ? 2 : 0;
    const int vv = (a & Qt::AlignTop) ? 0 : (a & Qt::AlignBottom) ? 2 : 1;
    return h * 3 + vv;
}

long gridWidth(const QTableView* g) { return rk_Print::twipsFromPixels(g->width(), dpiX(g)); }

int currentRow(const QTableView* g) {
    const QModelIndex i = g->currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

// A row cut off at either edge counts as not visible: in a viewport 200 pixels high, a row at 180
// that is 30 high ends at 210 and fails.
bool rowIsVisible(const QTableView* g, int row) {
    if (row <= 0 || row >= rows(g) || g->isRowHidden(row - 1)) return false;
    // Judged by the row's vertical span: hidden first columns give no cell rectangle.
    const int top = g->rowViewportPosition(row - 1);
    const int bottom = top + g->rowHeight(row - 1);
    return top >= 0 && bottom <= g->viewport()->height();
}

long gfl_TotalColWidth(const QTableView* g) {
    long total = 0;
    for (int c = 0; c < cols(g); ++c) total += colWidth(g, c);
    return total;
}

void gp_SelectFirstRow(QTableView* g, int lastCol) {
    if (rows(g) > 1) {
        g->scrollToTop();
        selectRange(g, 0, 0, lastCol);
    } else {
        g->clearSelection();
    }
}

// Starts from row 1 when no row is current. It scrolls only if the row is not wholly in view, so
// the list does not jump under the user. In a grid with a single column, selectRange() brings the
// start back to column 0.
void gp_ShowCurrentRow(QTableView* g, int lastCol) {
    if (rows(g) > 1) {
        int row = currentRow(g);
        if (row == 0) row = 1;
        if (!rowIsVisible(g, row))
            g->scrollTo(indexAt(g, row - 1, 0), QAbstractItemView::PositionAtTop);
        selectRange(g, row - 1, 1, lastCol);
    } else {
        g->clearSelection();
    }
}

void gp_BoldHeaderRow(QTableView* g) {
    QFont f = g->horizontalHeader()->font();
    f.setBold(true);
    g->horizontalHeader()->setFont(f);
    // A header item of a table widget can carry its own font, which wins over the header's, so
    // each item is set as well; columns without an item are skipped.
    if (auto* tw = qobject_cast<QTableWidget*>(g)) {
        for (int c = 0; c < tw->columnCount(); ++c) {
            if (QTableWidgetItem* it = tw->horizontalHeaderItem(c)) {
                QFont itf = it->font();
                itf.setBold(true);
                it->setFont(itf);
            }
        }
    }
    gp_SelectFirstRow(g, cols(g) - 1);
}

// No break or one gives 500 twips, three give 750, and 200 are cut to 131 and give 32,750.
long fitRowHeightTwips(const QString& cellText) {
    // A CR LF pair, a lone CR and a lone LF each count as one line break.
    long n = 0;
    for (qsizetype i = 0; i < cellText.size(); ++i) {
        const QChar c = cellText[i];
        if (c == u'\r') {
            ++n;
            // Steps over the LF of a CR LF pair, which would otherwise be counted as a second
            // break.
            if (i + 1 < cellText.size() && cellText[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            ++n;
        }
    }
    constexpr long kMaxBreaks = 131;  // 131 x 250 = 32,750 twips, the tallest row kept
    n = std::min(n, kMaxBreaks);
    return n >= 2 ? 250 * n : 500;
}

// Row 0 is fitted to its header text; a row outside the grid changes nothing, as setRowHeight()
// ignores it.
void gp_FitRowHeight(QTableView* g, int row, int col) {
    setRowHeight(g, row, fitRowHeightTwips(textMatrix(g, row, col)));
}

}  // namespace rk_FGrid
