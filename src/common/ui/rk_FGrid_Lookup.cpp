// zolFwr's grid additions: fitting the columns to the grid and keeping what they show
// whole, sorting by a column, and the shared state of the data-lookup windows.
#include "common/ui/rk_FGrid.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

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

// The width a header section needs for its text (its longest line) between the section's
// margins, in bold (a header draws a section bold while a cell of its column is selected),
// with the sort mark beside it on the section that shows one. Not the header's own size
// hint: that keeps room for a sort mark as wide as the header is high on every section.
int captionWidth(const QHeaderView* header, int col) {
    const QAbstractItemModel* model = header->model();
    const QString text = model ? model->headerData(col, Qt::Horizontal).toString() : QString();
    const QVariant given = model ? model->headerData(col, Qt::Horizontal, Qt::FontRole) : QVariant();
    QFont font = given.canConvert<QFont>() ? given.value<QFont>() : header->font();
    font.setBold(true);
    const QStyle* style = header->style();
    const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int w = 0;
    for (const QString& part : text.split(QLatin1Char('\n'))) w = std::max(w, gfi_TextWidth(part, font));
    w += 2 * margin;
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == col)
        w += style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
    return w;
}

// The width column `col` needs for its widest cell: the text laid out in the cell's font,
// as the view lays it out (its natural width rounded up), between the margins the style
// keeps each side, and the grid line. Blanks at a text's end show nothing and are not
// measured (fixed-width fields come padded with them).
int valuesWidth(const QTableView* g, int col) {
    const QAbstractItemModel* model = g->model();
    if (!model) return 0;
    const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
    int widest = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex i = model->index(r, col);
        QString text = i.data().toString();
        while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
        if (text.isEmpty()) continue;
        const QVariant font = i.data(Qt::FontRole);
        widest = std::max(widest, gfi_TextWidth(text, font.canConvert<QFont>() ? font.value<QFont>() : g->font()));
    }
    return widest == 0 ? 0 : widest + 2 * margin + (g->showGrid() ? 1 : 0);
}

}  // namespace

void gp_FitColumnsToWidth(QTableView* g) {
    const long total = gfl_TotalColWidth(g) + 300;
    const long width = gridWidth(g);
    if (total == width) return;
    for (int c = 0; c < cols(g); ++c)
        setColWidth(g, c, rk_Conv::CLng(static_cast<double>(colWidth(g, c)) * width / total));
}

int gfi_TextWidth(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? static_cast<int>(std::ceil(line.naturalTextWidth())) : 0;
}

void gp_KeepColumnsWhole(QTableView* g, const std::vector<int>& valueCols) {
    const int n = cols(g);
    const QHeaderView* header = g->horizontalHeader();
    std::vector<int> width(static_cast<size_t>(n), 0), need(static_cast<size_t>(n), 0);
    for (int c = 0; c < n; ++c) {
        if (g->isColumnHidden(c)) continue;
        width[static_cast<size_t>(c)] = g->columnWidth(c);
        if (!header->isHidden()) need[static_cast<size_t>(c)] = captionWidth(header, c);
    }
    for (int c : valueCols)
        if (c >= 0 && c < n && !g->isColumnHidden(c))
            need[static_cast<size_t>(c)] = std::max(need[static_cast<size_t>(c)], valuesWidth(g, c));
    long gained = 0, room = 0;
    std::vector<int> spare(static_cast<size_t>(n), 0);
    for (size_t c = 0; c < width.size(); ++c) {
        if (width[c] < need[c]) {
            gained += need[c] - width[c];
            width[c] = need[c];
        } else {
            spare[c] = width[c] - need[c];
            room += spare[c];
        }
    }
    // Each column with room gives its share of what is still to take, rounded up, so the
    // last of them gives what rounding left over.
    long take = std::min(gained, room);
    for (size_t c = 0; c < width.size() && take > 0 && room > 0; ++c) {
        if (spare[c] == 0) continue;
        const long give = std::min<long>(spare[c], (take * spare[c] + room - 1) / room);
        width[c] -= static_cast<int>(give);
        take -= give;
        room -= spare[c];
    }
    for (int c = 0; c < n; ++c)
        if (!g->isColumnHidden(c) && g->columnWidth(c) != width[static_cast<size_t>(c)])
            g->setColumnWidth(c, width[static_cast<size_t>(c)]);
}

void gp_FitSetUpColumns(QTableView* g, const std::vector<long>& setUpWidths, const std::vector<int>& valueCols) {
    for (int c = 0; c < static_cast<int>(setUpWidths.size()); ++c) setColWidth(g, c, setUpWidths[static_cast<size_t>(c)]);
    gp_FitColumnsToWidth(g);
    gp_KeepColumnsWhole(g, valueCols);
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
