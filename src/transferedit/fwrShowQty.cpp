/*
 * Lists an item's quantities in two passes: the store table is read into a map of names, then the
 * item's rows are walked in key order and each is matched to its name. Both passes read into the
 * tables' shared records and overwrite what those held.
 */
#include "transferedit/fwrShowQty.h"

#include "common/rk_Conv.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_InvtQuantity.h"
#include "tables/zolDBRK_Store.h"
#include "transfer/fwrDBRK_Interface.h"

#include <limits>
#include <map>

namespace M = ZolDBRK_MSDE;
namespace F = fwrDBRK_Interface;

namespace fwrShowQty {

namespace {

// The store names by the value of their numbers.
std::map<double, QString> storeNames() {
    std::map<double, QString> names;
    zolDBRK_Store::module().ClearRecord();
    for (bool ok = M::DBOperation(F::fwrStore, opGetFirst, 0); ok; ok = M::DBOperation(F::fwrStore, opGetNext, 0)) {
        const auto& s = zolDBRK_Store::gStoreRec;
        const QString n = rk_Conv::Trim(s.StoreNumber);
        // When two rows have the same number, as "12" and "0012" do, emplace keeps the first name.
        if (rk_Conv::IsNumeric(n)) names.emplace(rk_Conv::CDbl(n), rk_Conv::Trim(s.Name));
    }
    return names;
}

}  // namespace

std::vector<Row> QtyRows(qint32 invUID) {
    const std::map<double, QString> names = storeNames();
    std::vector<Row> rows;
    auto& q = zolDBRK_InvtQuantity::gInvtQuantityRec;
    zolDBRK_InvtQuantity::module().ClearRecord();
    q.InvUID = invUID;
    // The lowest value the type can hold, so the search starts at the item's first row whatever
    // its store number.
    q.Store = std::numeric_limits<qint16>::min();
    // Each read refills q, so the walk ends at another item's row or a failed read; an item
    // without rows gives an empty list.
    for (bool ok = M::DBOperation(F::fwrInvtQuantity, opGetGreaterOrEqual, 0); ok && q.InvUID == invUID;
         ok = M::DBOperation(F::fwrInvtQuantity, opGetNext, 0)) {
        const QString number = QString::number(q.Store);
        const auto it = names.find(q.Store);
        rows.push_back({it == names.end() ? number : number + QStringLiteral("  ") + it->second,
                        rk_Conv::CurText(q.Quantity)});
    }
    return rows;
}

}  // namespace fwrShowQty
