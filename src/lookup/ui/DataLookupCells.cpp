/*
 * Carries out the table work of the data lookup windows: cell texts, the floating quantity editor,
 * the column set-up and the typed search. A window makes the grid and its editor first, then sets
 * up the columns, and pairs each placeEditor with a commitEditor for the same row. The row being
 * edited and the busy flag stay with the window, while column descriptions and picks go into
 * rk_FGrid's shared state.
 */
#include "lookup/ui/DataLookupCells.h"

#include "common/rk_Conv.h"
#include "common/rk_Prompt.h"
#include "lookup/GridSetUpBackOffice.h"

#include "common/ui/rk_FGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

namespace DataLookupCells {

QString text(const QTableWidget* g, int row, int col) {
    const QTableWidgetItem* i = g->item(row, col);
    return i ? i->text() : QString();
}

void setText(QTableWidget* g, int row, int col, const QString& text) {
    QTableWidgetItem* i = g->item(row, col);
    // An existing item is reused, so its alignment and flags survive a new text.
    if (!i) {
        i = new QTableWidgetItem;
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
        g->setItem(row, col, i);
    }
    i->setText(text);
}

QString wholeProposal(const QString& shownSL) {
    const qint32 q = rk_Conv::CLng(GridSetUpBackOffice::gfd_ProposedQuantity(shownSL));
    // A proposal of 2.5 gives 2 and 3.5 gives 4; 0.5 rounds to 0 and therefore gives 1.
    return QString::number(q > 0 ? q : 1);
}

void placeEditor(QTableWidget* g, QLineEdit* editor, int row, const QString& text) {
    // Making the cell current can scroll the grid, so its rectangle is read afterwards. The editor
    // is a child of the viewport, whose coordinates visualItemRect uses.
    g->setCurrentCell(row, 0);
    editor->setGeometry(g->visualItemRect(g->item(row, 0)));
    editor->setText(text);
    editor->show();
    editor->selectAll();
    editor->setFocus();
}

bool commitEditor(QTableWidget* g, QLineEdit* editor, int row, bool& busy, const std::function<bool(double)>& keep) {
    if (!editor->isVisible() || busy) return true;
    busy = true;
    double v = 0;
    if (!GridSetUpBackOffice::gfb_ValidQuantity(editor->text(), &v)) {
        rk_Prompt::show(GridSetUpBackOffice::kQtyRefusedText);
        editor->setFocus();
        busy = false;
        return false;
    }
    // `busy` is still set while `keep` runs, so a focus change during it cannot start a second
    // commit. A quantity of 0 is not put to `keep`.
    if (keep && v > 0 && !keep(v)) v = 0;
    busy = false;
    if (row >= 0 && row < g->rowCount()) setText(g, row, 0, GridSetUpBackOffice::gfs_QuantityCell(v));
    editor->hide();
    editor->clear();
    return true;
}

QTableWidget* newGrid(QWidget* parent, QLineEdit** editor) {
    auto* g = new QTableWidget(parent);
    g->setObjectName(QStringLiteral("fgrdItems"));
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    *editor = new QLineEdit(g->viewport());
    (*editor)->setObjectName(QStringLiteral("txtText"));
    (*editor)->hide();
    return g;
}

// Answers 0, 0, -1 land on row 1, the one before the deciding row; -1 at row 0 stays on row 0.
int searchTarget(int rows, const std::function<int(int)>& test) {
    for (int i = 0; i < rows; ++i) {
        const int t = test(i);
        if (t > 0) return i;
        if (t < 0) return i > 0 ? i - 1 : 0;
    }
    return rows;
}

int setUpColumns(QTableWidget* g, const std::vector<Column>& cols) {
    int slCol = -1;
    g->setColumnCount(static_cast<int>(cols.size()));
    g->setRowCount(1);
    for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
        // The shared entry has the same index as the grid column, so callers can look up a caption
        // by column number.
        auto& d = rk_FGrid::gDataLookupColumns[static_cast<size_t>(c)];
        d.Field = cols[c].field;
        d.Kind = cols[c].kind;
        d.Caption = cols[c].caption;
        d.Width = cols[c].width;
        g->setHorizontalHeaderItem(c, new QTableWidgetItem(d.Caption));
        rk_FGrid::setColWidth(g, c, d.Width);
        if (d.Kind == 4) slCol = c;
    }
    rk_FGrid::giDataLookupColCount = static_cast<qint16>(cols.size());
    rk_FGrid::gp_BoldHeaderRow(g);
    // One blank pick remains at index 0, so a list of size 1 means nothing was picked.
    rk_FGrid::gDataLookupPicks.assign(1, rk_FGrid::DataLookupPick{});
    return slCol;
}

}  // namespace DataLookupCells
