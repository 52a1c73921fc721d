/*
 * Appends the time entries worked out for the given offset to a combo box or a list widget, so
 * both kinds offer the same times; a null list is ignored.
 */
#include "common/ui/rk_DateTimeUi.h"

#include "common/rk_DateTime.h"

#include <QComboBox>
#include <QListWidget>

namespace rk_DateTime {

void gp_FillTimeList(QComboBox* list, qint16 minuteOffset) {
    if (list) list->addItems(gfs_TimeListEntries(minuteOffset));
}

void gp_FillTimeList(QListWidget* list, qint16 minuteOffset) {
    if (list) list->addItems(gfs_TimeListEntries(minuteOffset));
}

}  // namespace rk_DateTime
