/*
 * Finds list entries by the number stored with them, and lays a drop-down list over a grid cell so
 * that it looks like an editor for that cell. Both selection overloads share one test for a match
 * and stop at the first hit. Null widgets are ignored throughout.
 */
#include "common/ui/rk_Combos.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>

namespace rk_Combos {

namespace {

// The ok flag keeps an entry without data, or with data that is no number, from passing as 0:
// toInt() returns 0 for those too, so a search for 0 would otherwise stop at them.
bool carries(const QVariant& data, qint32 value) {
    bool ok = false;
    const qint32 v = data.toInt(&ok);
    return ok && v == value;
}

}  // namespace

void gp_SelectItemData(QComboBox* list, qint32 value) {
    if (!list) return;
    for (int i = 0; i < list->count(); ++i)
        if (carries(list->itemData(i), value)) {
            list->setCurrentIndex(i);
            return;
        }
}

void gp_SelectItemData(QListWidget* list, qint32 value) {
    if (!list) return;
    for (int i = 0; i < list->count(); ++i)
        if (carries(list->item(i)->data(Qt::UserRole), value)) {
            list->setCurrentRow(i);
            return;
        }
}

// The cell's position is known in the grid's viewport and must be turned into the coordinates of
// the list's parent, which therefore has to be an ancestor of that viewport, as mapTo() requires.
// The height comes from the list's own size hint and not from the cell, so a low row does not
// squash it.
void gp_ComboOverCell(QComboBox* list, QAbstractItemView* grid) {
    if (!list || !grid) return;
    const QRect cell = grid->visualRect(grid->currentIndex());
    QWidget* parent = list->parentWidget() ? list->parentWidget() : grid->window();
    const QPoint topLeft = grid->viewport()->mapTo(parent, cell.topLeft());
    list->setGeometry(topLeft.x(), topLeft.y(), cell.width(), list->sizeHint().height());
    QCoreApplication::processEvents();
    // Shown only after it has been placed, so it does not appear at its old position first; raised
    // because the grid may be a sibling that lies above it.
    list->show();
    list->raise();
    list->setFocus();
}

}  // namespace rk_Combos
