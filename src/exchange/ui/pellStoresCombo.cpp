/*
 * Turns the computed store entries into combo rows; the selection is set last, because its index
 * refers to rows that must already exist.
 */
#include "exchange/ui/pellStoresCombo.h"

#include "exchange/pellStores.h"

#include <QComboBox>

namespace pellStores {

void FillPollingStoreCombo(QComboBox* combo, const QString& storeToSelect, bool withAll) {
    if (!combo) return;
    const ComboFill fill = PollingStoreEntries(storeToSelect, withAll);
    combo->clear();
    for (const ComboEntry& e : fill.entries) combo->addItem(e.text, e.data);
    combo->setCurrentIndex(fill.selected);
}

}  // namespace pellStores
