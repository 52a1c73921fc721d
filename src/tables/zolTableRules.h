#pragma once
// Rules that several table modules share beyond what the frame knows: the catalog's view
// of a column, and the numbering of rows an older layout kept without row numbers.
#include "records/ZolDBRK_MSDE.h"
#include "records/zolDBRK_Frame.h"

namespace zolTableRules {

// True when the table's catalog lists the column (names compared without regard to case).
bool HasColumn(const QString& table, const QString& column);

// Brings a table of the old layout without row numbers up to date: adds the UID column,
// numbers the rows 1 to n in the order the table holds them, and replaces the indexes
// idx_0 to idx_2 by `indexes` ("%T" = the table name). All of it lands in one transaction
// or none of it does, so a start that stops halfway is done again at the next start.
// Nothing happens while the table has its UID column. False when a step failed (reported).
bool NumberRows(int t, const QStringList& indexes);

// Adds each (column, type) to table t's table and puts a blank in it in every row, all in
// one transaction or none of it. False when a step failed (reported).
bool AddBlankColumns(int t, const std::vector<std::pair<QString, QString>>& columns);

}  // namespace zolTableRules
