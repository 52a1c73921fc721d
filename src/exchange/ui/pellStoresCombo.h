#pragma once
// The task-list chooser's polling-store choice.
#include <QString>

class QComboBox;

namespace pellStores {

// Fills the combo box with the entries of PollingStoreEntries (item data: the store's
// value, 0 for " All Stores", -1 for "Task List Defined Store") and selects as it says.
// What the box held before is replaced.
void FillPollingStoreCombo(QComboBox* combo, const QString& storeToSelect, bool withAll);

}  // namespace pellStores
