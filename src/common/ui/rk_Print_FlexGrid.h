#pragma once
// Prints any grid as a bordered table: the three-part page header and footer from the
// report page values (common/rk_Print.h), the header row in bold on the first page,
// portrait unless the grid is wider than the portrait page, a forced new page before
// the lines of grid rows 34, 69, 104, ... In preview mode the call returns when the
// user has closed the preview window.
#include <QString>

class QTableView;
class zolPrintDocument;

namespace rk_Print_FlexGrid {

// Prints `grid`. keptColumn keeps its own width when the grid fits the page; `unused`
// is not read; printDirectly -1 sends the document to the default printer (copies when
// above 0), anything else previews it; noBorders not 0 draws no cell borders; a
// non-empty trailingText is printed in bold below the table.
void gp_PrintFlexGrid(QTableView* grid, int keptColumn, int unused, int printDirectly, int copies,
                      int noBorders, const QString& trailingText);

// The table's header line: row 0's cells (fixed columns, then the shown columns from
// startColumn on), trimmed of blanks, joined by "|", ended by the row separator.
QString gp_BuildHeaderRow(const QTableView* grid, int startColumn);
// The column format for `grid` on the document's page (see rk_Print::tableFormat).
QString gfv_TableFormat(const QTableView* grid, int keptColumn, const zolPrintDocument& doc);
// Sum of the column widths from first to last (twips; an empty range gives 0).
long gfl_ColWidthRange(const QTableView* grid, int first, int last);
// Page width less the left and right margins, in the orientation in force (twips).
long gfl_PrintableWidth(const zolPrintDocument& doc);

}  // namespace rk_Print_FlexGrid
