#pragma once
// Filling a list or combo box with the times of the day.
#include <QtGlobal>

class QComboBox;
class QListWidget;

namespace rk_DateTime {

// Adds the 97 entries of rk_DateTime::gfs_TimeListEntries(minuteOffset) ("12:00 AM",
// "12:15 AM", ... "11:45 PM", "11:59 PM") to the end of the list; the list is not cleared.
void gp_FillTimeList(QComboBox* list, qint16 minuteOffset);
void gp_FillTimeList(QListWidget* list, qint16 minuteOffset);

}  // namespace rk_DateTime
