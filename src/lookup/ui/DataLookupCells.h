#pragma once
// What the two data lookup windows share over their QTableWidget grids: cell texts (an
// absent cell reads empty, a written one is not editable in place) and the whole-number
// quantity they propose.
#include <QString>
#include <functional>
#include <vector>

class QLineEdit;
class QTableWidget;
class QWidget;

namespace DataLookupCells {

QString text(const QTableWidget* g, int row, int col);
void setText(QTableWidget* g, int row, int col, const QString& text);
// The proposal for the item of the shown S/L, rounded to a whole number (halves to
// even); 1 when that is not above 0.
QString wholeProposal(const QString& shownSL);

// Shows `editor` over the quantity cell (column 0) of `row` holding `text`, all selected.
void placeEditor(QTableWidget* g, QLineEdit* editor, int row, const QString& text);
// Commits the editor into column 0 of `row` and hides it; a refused text shows the box
// and keeps the editor open (False). `keep`, when given, may still drop an accepted
// value (it answers False): the cell is then emptied. A hidden editor, or a commit already
// under way (`busy`: the box it shows moves the focus, which asks for a commit again),
// commits nothing and answers True.
bool commitEditor(QTableWidget* g, QLineEdit* editor, int row, bool& busy,
                  const std::function<bool(double)>& keep = {});

// The list grid of a data lookup (whole rows selected, nothing edited in place) and its
// hidden quantity editor.
QTableWidget* newGrid(QWidget* parent, QLineEdit** editor);

// One column of a data lookup, as the shared data-lookup state keeps it.
struct Column {
    qint16 field;
    qint16 kind;
    QString caption;
    qint32 width;
};
// Writes the columns into the shared state and the grid's header (one empty row, the
// header bold, the picks emptied); the column of kind 4 (the S/L), -1 when none.
int setUpColumns(QTableWidget* g, const std::vector<Column>& cols);

// The row a typed search lands on: rows are tested in order; `test` answers 1 when row i
// is the one, -1 when the one before it is (the first row at the least), 0 to go on.
// `rows` (past the last) when no row decides.
int searchTarget(int rows, const std::function<int(int)>& test);

}  // namespace DataLookupCells
