#pragma once
// The suite's grid conventions over a Qt table view (QTableWidget or any QTableView).
// A grid here is seen the way the suite's lists use it: row 0 is the header row (the
// view's horizontal header), data row r (1..Rows-1) is the view's row r-1; widths and
// heights are twips (1440 per inch), converted at the view's logical DPI; a hidden
// column or row has width or height 0. A view may carry the dynamic property
// "FixedCols" (int, default 0): that many leading columns are the grid's fixed columns.
#include <QString>
#include <QVariant>

#include <array>
#include <vector>

class QFont;
class QTableView;

namespace rk_FGrid {

// ---- The grid's properties (row 0 = header row) ----------------------------------
int rows(const QTableView* g);          // data rows + 1
int cols(const QTableView* g);
int fixedRows(const QTableView* g);     // always 1: the header row
int fixedCols(const QTableView* g);     // the "FixedCols" property, 0 when unset
long colWidth(const QTableView* g, int col);            // twips, 0 when hidden
void setColWidth(QTableView* g, int col, long twips);   // 0 hides the column
long rowHeight(const QTableView* g, int row);           // twips, 0 when hidden
void setRowHeight(QTableView* g, int row, long twips);  // 0 hides the row
QString textMatrix(const QTableView* g, int row, int col);
// Alignment code of the column's header cells: 0-8 as left/centre/right (x3) crossed
// with top/centre/bottom, 9 when the header sets none.
int fixedAlignment(const QTableView* g, int col);
long gridWidth(const QTableView* g);    // the view's own width, twips
int currentRow(const QTableView* g);    // 1.. for a data row, 0 when none is current
bool rowIsVisible(const QTableView* g, int row);

// ---- The routines ----------------------------------------------------------------
// Sum of the widths of all columns, hidden ones counting 0 (32-bit).
long gfl_TotalColWidth(const QTableView* g);
// Selects row 1 from column 0 to lastCol and scrolls to the top; with no data rows the
// selection is cleared instead.
void gp_SelectFirstRow(QTableView* g, int lastCol);
// Scrolls the current row to the top when it is out of view, makes column 1 current and
// selects the row from column 1 to lastCol; with no data rows clears the selection.
void gp_ShowCurrentRow(QTableView* g, int lastCol);
// Sets every header cell in bold, then selects the first data row up to the last column.
void gp_BoldHeaderRow(QTableView* g);
// Row height from the line breaks of cell (row, col): 250 twips per break when there are
// 2 or more, else 500; more than 131 breaks count as 131 (32,750 twips), so a cell full
// of line breaks can never give a height the grid cannot hold.
void gp_FitRowHeight(QTableView* g, int row, int col);
// The row height gp_FitRowHeight gives for a cell text (twips).
long fitRowHeightTwips(const QString& cellText);

// ---- zolFwr's additions ------------------------------------------------------------
// Scales every column so that the columns and 300 twips fill the grid's width; a grid
// they already fill keeps its widths.
void gp_FitColumnsToWidth(QTableView* g);
// The width (pixels) a one-line text takes in `font`, laid out as a view lays out a cell's
// text: its natural width rounded up.
int gfi_TextWidth(const QString& text, const QFont& font);
// Keeps what the columns show whole in the fonts the grid draws them with: every shown
// column at least as wide as its header, and each of `valueCols` as wide as its widest
// cell too. What a column gains comes out of the room the other columns have above their
// own header, shared in proportion to that room, so the columns keep the width they had
// together as long as there is room to take.
void gp_KeepColumnsWhole(QTableView* g, const std::vector<int>& valueCols);
// The columns at their set-up widths (twips, one per column), fitted to the grid's width
// (gp_FitColumnsToWidth), then kept whole (gp_KeepColumnsWhole). From the set-up widths
// each time, so a window shown, filled or resized many times never drifts.
void gp_FitSetUpColumns(QTableView* g, const std::vector<long>& setUpWidths, const std::vector<int>& valueCols);
// Sorts the data rows by `col` with a flex grid's sort setting (1 generic ascending, 2
// generic descending, 3/4 numeric, 5/6 text without regard to case, 7/8 text with
// regard to case; odd ascending, even descending), then makes (row 1, col) current.
// A QTableWidget is sorted row by row; other views through their model.
void gp_SortByColumn(QTableView* g, int col, int sortSetting);

// The shared state of the data-lookup windows.
struct DataLookupColumn {
    qint16 Field = 0;   // table column ordinal the keyed walk writes; negative: left empty
    qint16 Kind = 0;    // 4: the stock-number column
    QString Caption;
    qint32 Width = 0;   // twips; 0 hides the column
    qint32 Spare = 0;
    QString KeyText;
};
struct DataLookupPick {
    QVariant Code;      // the item's record number
    QVariant Quantity;
};
extern qint16 giDataLookupKeyCol, giDataLookupColCount, giDataLookupFirstCol, giDataLookupTable, giDataLookupKeyNo,
    giDataLookupKeyField, giDataLookupKeyKind;
extern QVariant gvDataLookupStart, gvDataLookupEnd;
extern std::array<DataLookupColumn, 100> gDataLookupColumns;
// Element 0 is never used; picks start at 1.
extern std::vector<DataLookupPick> gDataLookupPicks;
// Columns, walk and picks back to their start (giDataLookupKeyKind keeps its value).
void gp_ResetDataLookupState();

}  // namespace rk_FGrid
