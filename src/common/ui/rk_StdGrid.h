#pragma once
// Stretches one column of a grid so that the columns fill the grid's width.
class QTableView;

namespace rk_StdGrid {

// Width of `col` = grid width - (sum of the other columns + 240 twips), at least
// minWidth twips. A grid without columns is left alone.
void gp_StretchColumn(QTableView* g, int col, long minWidth);

}  // namespace rk_StdGrid
