/*
 * Holds the lookup grid's cells in flat row-by-row vectors and answers a view from them, with grid
 * row 0 split off as the horizontal header. A data row's text may live in an attached page
 * instead, so text reads and writes of data rows go through rowTexts, which picks the place per
 * row. Writers compare before they store and then signal one span or block of changed cells. Model
 * rows are one less than grid rows throughout.
 */
#include "lookup/rk_LookupGrid.h"

#include <utility>

namespace {
// One roles list for every change: a page changes a few hundred cells.
const QList<int>& displayRoles() {
    static const QList<int> roles{Qt::DisplayRole};
    return roles;
}
}  // namespace

rk_LookupGrid::rk_LookupGrid(QObject* parent) : QAbstractTableModel(parent) {}

// A cell's place depends on the column count, so the old cells are copied into new vectors: with 3
// columns cell (2,1) is at index 7, with 5 columns at 11. at() must still work with the old count
// during the copy, so rows_ and cols_ change only afterwards. Negative sizes become 0, and an
// unchanged size causes no reset.
void rk_LookupGrid::resize(int rows, int cols) {
    rows = qMax(0, rows);
    cols = qMax(0, cols);
    if (rows == rows_ && cols == cols_) return;
    beginResetModel();
    QVector<QString> text(rows * cols);
    QVector<qint32> back(rows * cols);
    QVector<qint16> align(rows * cols);
    for (int r = 0; r < qMin(rows, rows_); ++r)
        for (int c = 0; c < qMin(cols, cols_); ++c) {
            text[r * cols + c] = text_[at(r, c)];
            back[r * cols + c] = back_[at(r, c)];
            align[r * cols + c] = cellAlign_[at(r, c)];
        }
    text_.swap(text);
    back_.swap(back);
    cellAlign_.swap(align);
    rows_ = rows;
    cols_ = cols;
    colWidth_.resize(cols);
    colAlign_.resize(cols);
    rowHeight_.resize(rows);
    endResetModel();
}

void rk_LookupGrid::setRows(int n) { resize(n, cols_); }
void rk_LookupGrid::setCols(int n) { resize(rows_, n); }

// Only the grid's own texts are emptied here; texts kept in the page are not touched.
void rk_LookupGrid::Clear() {
    beginResetModel();
    text_.fill(QString());
    endResetModel();
}

const QString* rk_LookupGrid::rowTexts(int row) const {
    if (const QVector<QString>* shown = shownPageRow(row)) return shown->constData();
    return text_.constData() + at(row, 0);
}
// The test goes through the const lookup, so a row that is not shown from the page leaves the page
// unshared. The non-const access may move the row to new storage, after which a pointer from the
// const overload is stale. The caller checks the row first.
QString* rk_LookupGrid::rowTexts(int row) {
    if (shownPageRow(row)) return (*page_)[row].data();
    return text_.data() + at(row, 0);
}

QString rk_LookupGrid::TextMatrix(int row, int col) const { return valid(row, col) ? rowTexts(row)[col] : QString(); }

void rk_LookupGrid::setTextMatrix(int row, int col, const QString& text) {
    if (!valid(row, col) || std::as_const(*this).rowTexts(row)[col] == text) return;
    rowTexts(row)[col] = text;
    changed(row, col, col);
}

void rk_LookupGrid::setRowTexts(int row, int first, const QVector<QString>& texts) {
    if (row < 0 || row >= rows_) return;
    first = qMax(0, first);
    // The same object is compared by address, since comparing its texts with themselves would find
    // no change and the view would not be told.
    if (&texts == shownPageRow(row)) {
        // The page row the row shows: its texts are where the grid reads them already.
        if (first < cols_) changed(row, first, cols_ - 1);
        return;
    }
    int from = -1, to = -1;
    const QString* shown = std::as_const(*this).rowTexts(row);
    QString* text = nullptr;  // one check for sharing, and only when a cell changes
    for (int c = first; c < cols_ && c < texts.size(); ++c) {
        // Once a cell has been written, reads switch to the writable pointer. Changes in columns 2
        // and 5 give one signal for 2 to 5, unchanged cells between them included.
        if ((text ? text : shown)[c] == texts[c]) continue;
        if (!text) text = rowTexts(row);
        text[c] = texts[c];
        if (from < 0) from = c;
        to = c;
    }
    if (from >= 0) changed(row, from, to);
}

// Row 0 is kept out by the lower bound, so the header survives. The signalled block is the
// smallest rectangle around the cells emptied.
void rk_LookupGrid::clearRows(int from, int to) {
    from = qMax(1, from);
    to = qMin(rows_ - 1, to);
    int top = -1, bottom = -1, left = cols_, right = -1;
    bool shown = false;  // a row shows the page, whose owner may have emptied it already
    for (int r = from; r <= to; ++r) {
        shown = shown || shownPageRow(r);
        const QString* held = std::as_const(*this).rowTexts(r);
        QString* text = nullptr;
        for (int c = 0; c < cols_; ++c) {
            // An empty text is already what the cell shows (as setRowTexts leaves it).
            if ((text ? text : held)[c].isEmpty()) continue;
            if (!text) text = rowTexts(r);
            text[c] = QString();
            if (top < 0) top = r;
            bottom = r;
            left = qMin(left, c);
            right = qMax(right, c);
        }
    }
    // Cells the page's owner emptied beforehand look unchanged to the loop, so the whole range is
    // signalled across every column.
    if (shown && from <= to) {
        top = from;
        bottom = to;
        left = 0;
        right = cols_ - 1;
    }
    // No cell changed, or the grid has no columns to name in a signal.
    if (top < 0 || right < 0) return;
    emit dataChanged(index(top - 1, left), index(bottom - 1, right), displayRoles());
}

void rk_LookupGrid::changed(int row, int from, int to) {
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, from, to);
    } else {
        emit dataChanged(index(row - 1, from), index(row - 1, to), displayRoles());
    }
}

// The setters for widths, heights, alignments and colours ignore an index out of range and emit no
// signal.
void rk_LookupGrid::setColWidth(int col, qint32 twips) {
    if (col >= 0 && col < cols_) colWidth_[col] = twips;
}
void rk_LookupGrid::setColAlignment(int col, qint16 a) {
    if (col >= 0 && col < cols_) colAlign_[col] = a;
}
qint16 rk_LookupGrid::CellAlignment(int row, int col) const { return valid(row, col) ? cellAlign_[at(row, col)] : 0; }
void rk_LookupGrid::setCellAlignment(int row, int col, qint16 a) {
    if (valid(row, col)) cellAlign_[at(row, col)] = a;
}
qint32 rk_LookupGrid::CellBackColor(int row, int col) const { return valid(row, col) ? back_[at(row, col)] : 0; }
void rk_LookupGrid::setCellBackColor(int row, int col, qint32 bgr) {
    if (valid(row, col)) back_[at(row, col)] = bgr;
}
void rk_LookupGrid::setRowHeight(int row, qint32 twips) {
    if (row >= 0 && row < rows_) rowHeight_[row] = twips;
}

// The header row is not counted: 51 grid rows give 50 model rows, and 0 grid rows still give 0.
int rk_LookupGrid::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : qMax(0, rows_ - 1); }
int rk_LookupGrid::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

namespace {
// The grid's alignment values (1 left, 4 centred, 7 right; all vertically centred).
Qt::Alignment alignmentOf(qint16 a) {
    switch (a) {
    case 4: return Qt::AlignCenter;
    case 7: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
}  // namespace

// Data cells take their alignment from the column, while headerData takes it from the header cell
// itself.
QVariant rk_LookupGrid::data(const QModelIndex& index, int role) const {
    const int r = index.row() + 1, c = index.column();
    if (!index.isValid() || !valid(r, c)) return {};
    switch (role) {
    case Qt::DisplayRole: return rowTexts(r)[c];
    case Qt::TextAlignmentRole: return static_cast<int>(alignmentOf(colAlign_[c]));
    case BackColorRole: return back_[at(r, c)];
    default: return {};
    }
}

// The page never supplies row 0, so the header text is read straight from the grid's own store.
// Vertical headers keep the base class's numbering.
QVariant rk_LookupGrid::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || !valid(0, section)) return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return text_[at(0, section)];
    if (role == Qt::TextAlignmentRole) return static_cast<int>(alignmentOf(cellAlign_[at(0, section)]));
    return {};
}
