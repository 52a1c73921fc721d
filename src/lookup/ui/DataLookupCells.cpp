#include "lookup/ui/DataLookupCells.h"

#include "common/rk_Conv.h"
#include "common/rk_Prompt.h"
#include "lookup/GridSetUpBackOffice.h"

#include <QTableWidget>

namespace DataLookupCells {

QString text(const QTableWidget* g, int row, int col) {
    const QTableWidgetItem* i = g->item(row, col);
    return i ? i->text() : QString();
}

void setText(QTableWidget* g, int row, int col, const QString& text) {
    QTableWidgetItem* i = g->item(row, col);
    if (!i) {
        i = new QTableWidgetItem;
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
        g->setItem(row, col, i);
    }
    i->setText(text);
}

QString wholeProposal(const QString& shownSL) {
    const qint32 q = rk_Conv::CLng(GridSetUpBackOffice::gfd_ProposedQuantity(shownSL));
    return QString::number(q > 0 ? q : 1);
}

bool commitText(const QString& typed, QString* cell, double* value) {
    double v = 0;
    if (!GridSetUpBackOffice::gfb_ValidQuantity(typed, &v)) {
        rk_Prompt::show(GridSetUpBackOffice::kQtyRefusedText);
        return false;
    }
    if (cell) *cell = GridSetUpBackOffice::gfs_QuantityCell(v);
    if (value) *value = v;
    return true;
}

}  // namespace DataLookupCells
