#pragma once
// Report page values shared by every grid print, the page header and footer texts built
// from them, the remembered text size that survives page breaks, and the pure rules of
// the grid-to-table printer (column format, header and body lines, forced page breaks).
// No window here: the preview and the printer live in common/ui.
#include <QString>
#include <QStringList>
#include <vector>

namespace rk_Print {

// Page values: empty at start, set by each caller before a print, never cleared.
extern QString gsPrintTitle;         // left of the page header
extern QString gsPrintHeaderCenter;  // centre of the page header
extern QString gsPrintHeaderRight;   // right of the page header
extern QString gsPrintFooterLeft;    // left of the page footer
extern QString gsPrintFooterCenter;  // centre of the page footer
extern QString gsPrintFooterRight;   // right of the page footer

// Header text: "|" separates left, centre and right fields. A blank centre or right part
// is left out (so a blank right part leaves no right field).
QString gfs_PageHeader();
// Footer text: left "|" centre, then "|" right, or "Page %d" appended straight after the
// centre part when the right part is blank. "%d" stands for the page number.
QString gfs_PageFooter();

// Remembers a text size as a whole number (half to even): called at every page start.
void gp_SaveTextSettings(double fontSize);
// Sets fontSize back to the remembered size when one above 0 is remembered.
void gp_RestoreFontSize(double& fontSize);
// The remembered size (0 before any page start).
long rememberedFontSize();
// Clears the page values and the remembered size (tests).
void reset();

// Twips: 1440 per inch.
constexpr int kTwipsPerInch = 1440;
long twipsFromPixels(double pixels, double dpi);
double pixelsFromTwips(double twips, double dpi);

// ---- Rules of the grid-to-table printer ------------------------------------------

inline constexpr QChar kColumnSeparator = u'|';
inline constexpr QChar kRowSeparator = u'\n';

// Alignment code of a column from its header cells' alignment code (0-8, 9 general):
// 0-2 "<", 3-5 "^", 6-8 ">", anything else "<".
QChar alignmentCode(int fixedAlignment);

// One printed column as the table format sees it.
struct FormatColumn {
    long width = 0;         // twips; 0 = hidden, not printed
    int fixedAlignment = 9;
};
// The column format: per column of width above 0, alignment code and width scaled by
// printable / total (whole twips), the kept column keeping its own width when the grid
// fits the page; entries joined by "|", ended by the row separator. A kept column
// outside the range keeps nothing.
QString tableFormat(const std::vector<FormatColumn>& columns, int keptColumn, long printable);

// One printed line: the fixed columns' cells, then the cells of the later columns whose
// width is above 0, each trimmed of blanks, joined by "|". widths and cells run over
// the same columns.
QString tableLine(const QStringList& cells, const std::vector<long>& widths, int fixedCols);

// True when the printer starts a new page before the pending line of grid row r.
bool forcesPageBreak(int row, int fixedRows);

}  // namespace rk_Print
