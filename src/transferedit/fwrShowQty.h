#pragma once
// "Quantities on Hand " without its window: one item's quantity rows, every store's.
#include <QString>
#include <vector>

namespace fwrShowQty {

struct Row {
    QString store;     // "12  Harbour Street", or the number alone for a store not listed
    QString quantity;  // the shortest form: "3", "2.25"
};

// The quantity rows of the item (slot 2, InvUID and Store), from the lowest store number
// up, the hub's among them. A store is named by the store table's row of the same number,
// however the table writes it ("12", "  12", "0012").
std::vector<Row> QtyRows(qint32 invUID);

}  // namespace fwrShowQty
