#pragma once
// The lookup grid engine: one page of a lookup's records at a time, read by keyset. A
// page is one statement (the record engine's page read) on the lookup's sort key, after
// or before the key values of a row shown, with the row test and the search as its
// condition; nothing is counted, sorted or held beyond the page. Each shown row keeps its
// record and position in memory, so the moves past the page continue from it. The grid
// is the headless model the window views; boxes go through rk_Prompt.
#include "lookup/GridSetUpBackOffice.h"
#include "lookup/rk_LookupGrid.h"
#include "records/zolRowValues.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>
#include <vector>

// The moves of the grid, as every caller passes them.
enum LookupMove : qint16 { lmRowUp = 0, lmPageUp = 1, lmPageDown = 2, lmRowDown = 3 };

// One pick of the item lookup: the item's S/L in display form (empty: the pick was
// withdrawn), the quantity picked, the entry's own position in the list and the vendor
// criterion when it was first picked.
struct LookupSelection {
    QString ItemCode;
    double Quantity = 0;
    qint16 Index = 0;
    QString VendorCode;
};

// A record shown on the page: the lookup table's row (by column ordinal) and in UPC order
// the UPC row that put the item there; the row the walk read (the UPC row in UPC order)
// holds where the walk continues from it.
struct LookupRecord {
    zolRowValues values;
    zolRowValues upc;
    QVariantList position() const { return upc.isEmpty() ? values.position() : upc.position(); }
};

namespace rk_DataGrid {

// ---- Engine state (the whole run) ----
extern QVector<QVector<QString>> gLookupPage;                // (0 .. P + 1) x (0 .. columns)
extern std::vector<std::optional<LookupRecord>> gLookupPageRecords;  // by page row, beside gLookupPage
extern QString gsLookupEdge;        // "Top", "Bottom" or ""
extern bool gbLookupAtTop;
extern bool gbLookupAtEnd;
extern int giLookupRow;             // database mode: the grid row between moves
extern bool gbLookupWildcard;       // the page shows the results of a wildcard search
extern int giLookupResultPos;       // wildcard mode: result position of the last page row
extern bool gbLookupStop;           // a running fill or search is to stop
extern bool gbLookupClosing;        // the window's exit command is running
extern bool gbLookupKeyedText;      // the search text is already a stored item code
extern bool gbLookupSearched;       // a typed search is running
extern QString gsLookupOrderBy;     // the wildcard search's order, for the window's label
extern std::vector<LookupSelection> gLookupSelections;  // the picks, from element 1

// The window's hand-back of the focus to its search box after a move (may be empty).
using FocusBack = std::function<void()>;

// Lays the grid out from the column set-up; empties the picks. Nothing without a set-up.
void gp_SetUpGrid(rk_LookupGrid& grid);
// The first page of the order. False after "No matching data found" or when the window
// is closing; an empty table gives an empty page and True. A page already shown at the
// same size is kept (True, nothing read).
bool gfb_FillFirstPage(rk_LookupGrid& grid);
// The first page read again, the grid row forgotten.
bool gfb_ReloadFirstPage(rk_LookupGrid& grid);
// A move of the grid (LookupMove); inside the page only the selection changes.
void gp_GridNavigate(rk_LookupGrid& grid, qint16& move, const FocusBack& focusBack = {});
// Selects the whole row from the first data column; a row below 1 becomes 1.
void gp_SelectGridRow(int& row, rk_LookupGrid& grid);
// The grid column whose text identifies a record in the current order.
int gfi_SortKeyColumn();

// ---- Moves past the page ----
// Puts the record the move continues from in place: True when the move can go on,
// False when there is nothing further in that direction.
bool gfb_RepositionCursor(int row, int move, int span);
void gp_LineUp(rk_LookupGrid& grid);
void gp_LineDown(rk_LookupGrid& grid);
void gp_PageUp(rk_LookupGrid& grid);
void gp_PageDown(rk_LookupGrid& grid);

// ---- Searches ----
// The typed-code search of gsLookupSearch: True when a row already shown begins with it
// (nothing read), False after "No UPC Codes in UPC File" or "Error No Data found in
// File", invalid (Empty) otherwise.
QVariant gfb_CodeSearch(rk_LookupGrid& grid, const FocusBack& focusGrid = {});
// Every item whose sort column contains gsLookupSearch, in the order of the sort key.
void gfb_WildcardSearch(rk_LookupGrid& grid);

// ---- Row formatting ----
// Writes the record into page row `row` and the grid, column by column as the set-up
// says; nothing while gbLookupStop is set.
void gp_FormatRow(int row, const LookupRecord& record, rk_LookupGrid& grid);
// Empties page row `row` and its grid cells.
void gp_ClearRow(int row, rk_LookupGrid& grid);
// Empties page rows `from` .. `to` and their grid cells, as gp_ClearRow does row by row.
void gp_ClearRows(int from, int to, rk_LookupGrid& grid);
// The row-by-row and wildcard match test of a record against gsLookupSearch.
bool gfb_RowMatchesSearch(const LookupRecord& record);

// Forgets the engine state (tests, a new opening of the run).
void reset();

}  // namespace rk_DataGrid
