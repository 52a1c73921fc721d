/*
 * Lays a grid out as table text and prints or previews it through the document of a hidden preview
 * form. gp_PrintFlexGrid settles the orientation first, because gfv_TableFormat fits the columns
 * to the page width then in force. It next walks the rows with one line held back in a pending
 * string, so bold and page breaks can be set before that line is added.
 */
#include "common/ui/rk_Print_FlexGrid.h"

#include "common/rk_Print.h"
#include "common/ui/frmRKPRNT_PREVIEW.h"
#include "common/ui/rk_FGrid.h"
#include "common/ui/zolPrintDocument.h"

#include <QCoreApplication>
#include <QTableView>

#include <algorithm>
#include <memory>
#include <vector>

namespace rk_Print_FlexGrid {

namespace {
// Cells of one grid row and the widths of all columns, as the line rules take them.
QString rowLine(const QTableView* g, int row, int startColumn) {
    const int fixed = rk_FGrid::fixedCols(g);
    QStringList cells;
    std::vector<long> widths;
    for (int c = 0; c < rk_FGrid::cols(g); ++c) {
        // With 1 fixed column and startColumn 3, columns 0, 3, 4 and onward are kept.
        if (c >= fixed && c < startColumn) continue;
        cells << rk_FGrid::textMatrix(g, row, c);
        widths.push_back(rk_FGrid::colWidth(g, c));
    }
    // Cannot exceed the cells collected, should the grid have fewer columns than fixed ones.
    const int keptFixed = std::min(fixed, static_cast<int>(widths.size()));
    return rk_Print::tableLine(cells, widths, keptFixed);
}
}  // namespace

long gfl_PrintableWidth(const zolPrintDocument& doc) {
    return doc.pageWidth() - (doc.marginLeft() + doc.marginRight());
}

long gfl_ColWidthRange(const QTableView* grid, int first, int last) {
    long sum = 0;
    for (int c = first; c <= last; ++c) sum += rk_FGrid::colWidth(grid, c);
    return sum;
}

QString gp_BuildHeaderRow(const QTableView* grid, int startColumn) {
    return rowLine(grid, 0, startColumn) + rk_Print::kRowSeparator;
}

QString gfv_TableFormat(const QTableView* grid, int keptColumn, const zolPrintDocument& doc) {
    std::vector<rk_Print::FormatColumn> columns;
    for (int c = 0; c < rk_FGrid::cols(grid); ++c)
        columns.push_back({rk_FGrid::colWidth(grid, c), rk_FGrid::fixedAlignment(grid, c)});
    return rk_Print::tableFormat(columns, keptColumn, gfl_PrintableWidth(doc));
}

void gp_PrintFlexGrid(QTableView* grid, int keptColumn, int /*unused*/, int printDirectly, int copies,
                      int noBorders, const QString& trailingText) {
    // The preview window is loaded hidden; it shows itself modally when the document ends.
    auto form = std::make_unique<frmRKPRNT_PREVIEW>(grid ? grid->window() : nullptr);
    form->ModalMode = 1;
    QCoreApplication::processEvents();
    zolPrintDocument& doc = *form->vsvPrinter();

    if (printDirectly == -1) {
        doc.setPreview(false);
        if (copies > 0) doc.setCopies(copies);
    } else {
        doc.setPreview(true);
    }
    doc.setFontSize(12);
    // Portrait must be in force before gfl_PrintableWidth is read, since the choice below compares
    // the grid with the portrait page: 12000 against 10000 twips goes landscape, equal widths stay
    // portrait.
    doc.setOrientation(zolPrintDocument::Orientation::Portrait);
    doc.setBold(true);

    const long total = rk_FGrid::gfl_TotalColWidth(grid);
    const long printable = gfl_PrintableWidth(doc);
    doc.setOrientation(printable < total ? zolPrintDocument::Orientation::Landscape
                                         : zolPrintDocument::Orientation::Portrait);

    doc.setHeader(rk_Print::gfs_PageHeader());
    doc.setFooter(rk_Print::gfs_PageFooter());
    doc.setTableSeparators(rk_Print::kColumnSeparator, rk_Print::kRowSeparator);
    doc.setTableBorder(noBorders != 0 ? zolPrintDocument::TableBorder::None
                                      : zolPrintDocument::TableBorder::AllLines);

    QString pending = gp_BuildHeaderRow(grid, 0);
    doc.setBold(true);
    doc.startDoc();
    const QString format = gfv_TableFormat(grid, keptColumn, doc);

    const int rows = rk_FGrid::rows(grid);
    const int fixedRows = rk_FGrid::fixedRows(grid);
    for (int r = fixedRows; r < rows; ++r) {
        // The line added in this pass is the previous one: with 1 fixed row, r = 1 adds the bold
        // header and stores row 1, and r = 2 turns bold off before adding row 1.
        if (r == 0 || r == fixedRows + 1) doc.setBold(false);
        else if (rk_Print::forcesPageBreak(r, fixedRows)) doc.newPage();
        doc.addTable(format + pending);
        // A row of zero height leaves this empty, so its text never reaches the table.
        pending.clear();
        if (rk_FGrid::rowHeight(grid, r) > 0) {
            doc.setBold(false);
            pending = rowLine(grid, r, 0);
            if (r != rows - 1) pending += rk_Print::kRowSeparator;
        }
        QCoreApplication::processEvents();
    }
    // The loop ends one line behind; this adds the last row, or the header when there are no data
    // rows.
    doc.addTable(format + pending);

    if (!trailingText.isEmpty()) {
        doc.setTextAlign(4);
        doc.setBold(true);
        doc.addParagraph(trailingText);
    }
    doc.endDoc();  // in preview mode this returns when the window has closed
}

}  // namespace rk_Print_FlexGrid
