/*
 * Builds a store list from two sources: the store table first, then the path records, which add
 * just the stores the table did not give. Both passes share one set of store numbers, so the
 * table's entry wins over a path record. Along the way the fill updates the hub and this-store
 * globals.
 */
#include "transfer/fwrStoreCombo.h"

#include "common/rk_Conv.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "transfer/fwrDBRK_Interface.h"
#include "transfer/fwrGlobal.h"
#include "transport/rk_Stores_Path.h"

#include <QSet>
#include <exception>

namespace rk_Stores_Path {

namespace {

QString numberText(const QString& stored) {
    if (!fwrGlobal::gbVrbMarker) return stored;
    // Pads without cutting: "12" becomes "0012", while 12345 keeps its five digits.
    return QString::number(qint64(rk_Conv::ValOrZero(stored))).rightJustified(4, QLatin1Char('0'));
}

// A read that throws counts as the end of the table, so the fill goes on with the rows it already
// has.
bool readStore(int op) {
    try {
        return ZolDBRK_MSDE::DBOperation(fwrDBRK_Interface::fwrStore, op, 0);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void gp_FillStoreCombo(StoreComboList& list, const QString&, bool includeAll) {
    list.clear();
    if (includeAll) list.addItem(QStringLiteral("*All"), -1);
    fwrGlobal::gsHubStoreNumber.clear();  // a hub unmarked since the last fill is none
    // Stores already listed, by number: a store is listed once whatever its number text
    // looks like ("0001(Hub)" and a STORES.PTH "1" are one store).
    QSet<qint64> listed;
    const auto& s = zolDBRK_Store::gStoreRec;
    for (bool more = readStore(opGetFirst); more; more = readStore(opGetNext)) {
        QString number = numberText(s.StoreNumber);
        if (zolDBRK_Store::IsHubRow(s)) {
            number += QStringLiteral("(Hub)");
            // Kept as stored, without padding or the "(Hub)" suffix; if several rows are hubs, the
            // last one read stands.
            fwrGlobal::gsHubStoreNumber = rk_Conv::Trim(s.StoreNumber);
        }
        const qint64 value = qint64(rk_Conv::ValOrZero(number));
        if (value <= 0) continue;
        listed.insert(value);
        const QString name = s.Name.leftJustified(40, QLatin1Char(' '));
        // For the hub the name must hold the suffix too: "Main 0012" still gets the prefix when
        // the number is "0012(Hub)".
        const QString text = name.contains(rk_Conv::Trim(number), Qt::CaseInsensitive)
                                 ? name
                                 : QStringLiteral("Store ") + number + QStringLiteral("  ") + name;
        list.addItem(text, qint32(value));
        // Takes the store number, the same value as the item data, not a list position; it keeps
        // its old value when this store has no row.
        if (value == zolDBRK_Common::gCommonRec.StoreNumber) fwrGlobal::giThisStoreIndex = qint32(value);
    }
    if (StoreDefautls_wFile_populate()) {
        // Element 0 of the path records is passed over.
        for (int i = 1; i < gaStorePaths.size(); ++i) {
            const StorePathRecord& r = gaStorePaths.at(i);
            if (!(r.DataPath > QStringLiteral(" "))) continue;
            const QString number = numberText(r.Store);
            const qint64 value = qint64(rk_Conv::ValOrZero(number));
            if (value <= 0 || listed.contains(value)) continue;
            listed.insert(value);
            list.addItem(QStringLiteral("Store ") + number + QLatin1Char('\t'), qint32(value));
        }
    }
    list.setListIndex(0);
}

}  // namespace rk_Stores_Path
