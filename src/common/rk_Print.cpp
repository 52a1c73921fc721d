/*
 * Prepares the text a grid print needs: page header and footer from the shared page values, and
 * the column format and lines of the table. It also keeps one font size between pages, saved by
 * gp_SaveTextSettings and put back by gp_RestoreFontSize. The page values must be set before the
 * header or footer is asked for.
 */
#include "common/rk_Print.h"
#include "common/rk_Conv.h"

#include <algorithm>
#include <cmath>

namespace rk_Print {

QString gsPrintTitle;
QString gsPrintHeaderCenter;
QString gsPrintHeaderRight;
QString gsPrintFooterLeft;
QString gsPrintFooterCenter;
QString gsPrintFooterRight;

namespace {
// 0 means nothing is remembered, and restoring then leaves the caller's size alone.
long gRememberedSize = 0;

// Blank as the page values see it: nothing left once leading and trailing blanks go.
bool isBlank(const QString& s) {
    for (QChar c : s)
        if (c != u' ') return false;
    return true;
}
}  // namespace

QString gfs_PageHeader() {
    // The first bar is written even when the centre is blank, so title "Sales" and right part
    // "May" give "Sales||May" and the right part keeps its place.
    QString s = gsPrintTitle + u'|';
    if (!isBlank(gsPrintHeaderCenter)) s += gsPrintHeaderCenter;
    if (!isBlank(gsPrintHeaderRight)) s += u'|' + gsPrintHeaderRight;
    return s;
}

QString gfs_PageFooter() {
    QString s = gsPrintFooterLeft + u'|';
    if (!isBlank(gsPrintFooterCenter)) s += gsPrintFooterCenter;
    if (!isBlank(gsPrintFooterRight)) s += u'|' + gsPrintFooterRight;
    else s += QStringLiteral("Page %d");
    return s;
}

void gp_SaveTextSettings(double fontSize) {
    // nearbyint rounds an exact half to the even neighbour, as the original's
    // conversion to a whole number did (10.5 -> 10).
    gRememberedSize = static_cast<long>(std::nearbyint(fontSize));
}

void gp_RestoreFontSize(double& fontSize) {
    if (gRememberedSize > 0) fontSize = static_cast<double>(gRememberedSize);
}

long rememberedFontSize() { return gRememberedSize; }

void reset() {
    gsPrintTitle.clear();
    gsPrintHeaderCenter.clear();
    gsPrintHeaderRight.clear();
    gsPrintFooterLeft.clear();
    gsPrintFooterCenter.clear();
    gsPrintFooterRight.clear();
    gRememberedSize = 0;
}

long twipsFromPixels(double pixels, double dpi) {
    // An unknown resolution counts as 96 dpi, 15 twips to the pixel, so 10 pixels make 150 twips.
    if (dpi <= 0) dpi = 96;
    return std::lround(pixels * kTwipsPerInch / dpi);
}

double pixelsFromTwips(double twips, double dpi) {
    if (dpi <= 0) dpi = 96;
    return twips * dpi / kTwipsPerInch;
}

QChar alignmentCode(int fixedAlignment) {
    if (fixedAlignment >= 0 && fixedAlignment <= 2) return u'<';
    if (fixedAlignment >= 3 && fixedAlignment <= 5) return u'^';
    if (fixedAlignment >= 6 && fixedAlignment <= 8) return u'>';
    return u'<';
}

QString tableFormat(const std::vector<FormatColumn>& columns, int keptColumn, long printable) {
    long total = 0;
    for (const auto& c : columns) total += c.width;
    long own = 0;
    if (keptColumn >= 0 && keptColumn < static_cast<int>(columns.size()))
        own = columns[static_cast<size_t>(keptColumn)].width;
    // A grid wider than the page has all its printed columns scaled down, the kept one included.
    if (printable < total) own = 0;

    QString out;
    bool first = true;
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto& c = columns[i];
        if (c.width <= 0) continue;
        // Widths 1000 and 3000 on a printable 6000, the first kept, with alignments 0 and 7, give
        // "<1000|>4500"; unkept, the first would be 1500. The product is taken as double so that
        // it cannot overflow a long.
        long w = static_cast<long>(std::trunc(static_cast<double>(printable) * c.width / total));
        if (static_cast<int>(i) == keptColumn && own != 0) w = own;
        // The flag, not the index, decides on the separator, since leading columns may be hidden.
        if (!first) out += kColumnSeparator;
        first = false;
        out += alignmentCode(c.fixedAlignment) + QString::number(w);
    }
    out += kRowSeparator;
    return out;
}

QString tableLine(const QStringList& cells, const std::vector<long>& widths, int fixedCols) {
    QStringList parts;
    const int n = static_cast<int>(std::min<size_t>(cells.size(), widths.size()));
    for (int c = 0; c < n; ++c) {
        // An empty cell still adds a part, which keeps later cells under their columns. Cells "A",
        // "B", "C" with widths 0, 0, 500 and one fixed column give "A|C".
        if (c < fixedCols || widths[static_cast<size_t>(c)] > 0) parts << rk_Conv::Trim(cells[c]);
    }
    return parts.join(kColumnSeparator);
}

bool forcesPageBreak(int row, int fixedRows) {
    // Row 0 and the row at fixedRows + 1 are exempt, even when a multiple of 35; otherwise rows
    // 35, 70 and so on break.
    if (row == 0 || row == fixedRows + 1) return false;
    return row % 35 == 0;
}

}  // namespace rk_Print
