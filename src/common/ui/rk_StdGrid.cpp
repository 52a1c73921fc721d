/*
 * Resizes one grid column to take the room the other columns leave.
 */
#include "common/ui/rk_StdGrid.h"

#include "common/ui/rk_FGrid.h"

namespace rk_StdGrid {

void gp_StretchColumn(QTableView* g, int col, long minWidth) {
    const int n = rk_FGrid::cols(g);
    if (n == 0) return;
    long others = 0;
    for (int c = 0; c < n; ++c)
        if (c != col) others += rk_FGrid::colWidth(g, c);
    // A grid of 9000 with others at 5000 gives 9000 - 5240 = 3760.
    long width = rk_FGrid::gridWidth(g) - (others + 240);
    if (width < minWidth) width = minWidth;
    rk_FGrid::setColWidth(g, col, width);
}

}  // namespace rk_StdGrid
