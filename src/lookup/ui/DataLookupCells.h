#pragma once
// What the two data lookup windows share over their QTableWidget grids: cell texts (an
// absent cell reads empty, a written one is not editable in place) and the whole-number
// quantity they propose.
#include <QString>

class QTableWidget;

namespace DataLookupCells {

QString text(const QTableWidget* g, int row, int col);
void setText(QTableWidget* g, int row, int col, const QString& text);
// The proposal for the item of the shown S/L, rounded to a whole number (halves to
// even); 1 when that is not above 0.
QString wholeProposal(const QString& shownSL);
// The editor's text as a quantity: refused (the box shown, False) or the cell's text.
bool commitText(const QString& typed, QString* cell, double* value = nullptr);

}  // namespace DataLookupCells
