#pragma once
// Lists and drop-down lists: choose an entry by its item data (Qt::UserRole, a 32-bit
// number), and drop a list over a grid's current cell.
#include <QtGlobal>

class QAbstractItemView;
class QComboBox;
class QListWidget;

namespace rk_Combos {

// Selects the first entry (from index 0) whose item data equals the value; an empty list
// or no match leaves the selection as it was.
void gp_SelectItemData(QComboBox* list, qint32 value);
void gp_SelectItemData(QListWidget* list, qint32 value);

// Places the drop-down list over the grid's current cell (the cell's width, its left and
// top in the list's parent), yields to the window system once, shows the list and gives
// it the focus.
void gp_ComboOverCell(QComboBox* list, QAbstractItemView* grid);

}  // namespace rk_Combos
