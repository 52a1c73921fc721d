/*
 * Builds the list of stores to poll from the Stores table and walks it in passes until there is
 * nothing left to call. SelectStoresToPoll fills goPollList and gaPollStores with the same shared
 * entries; WalkCallList takes finished ones out of goPollList only, so gaPollStores keeps the full
 * selection. The selection must come before the walk, which returns at once on an empty list.
 */
#include "exchange/pellCallList.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"

namespace pellCallList {

QMap<int, std::shared_ptr<clsStoreInfo>> goPollList;
std::vector<std::shared_ptr<clsStoreInfo>> gaPollStores;

// "12" becomes "0012" and blank text "0000"; text longer than four characters is left whole.
QString ZeroPadded(const QString& text) { return text.rightJustified(4, QLatin1Char('0')); }

bool SelectStoresToPoll(const QString& letter) {
    goPollList.clear();
    gaPollStores.clear();
    const int t = pellGlobal::kStoresTable;
    const auto& defs = ZolDBRK_MSDE::gTableDefs();
    int made = 0;
    if (static_cast<size_t>(t) < defs.size() && !defs[t].TableName.isEmpty()) {
        auto& rec = zolDBRK_Store::gStoreRec;
        const int own = zolDBRK_Common::gCommonRec.StoreNumber;
        try {
            for (bool ok = ZolDBRK_MSDE::DBOperation(t, opGetFirst, 0); ok;
                 ok = ZolDBRK_MSDE::DBOperation(t, opGetNext, 0)) {
                // The site's own row is skipped by number rather than by text, so padding does not
                // matter; the poll method must equal the letter exactly.
                if (rk_Conv::ValOrZero(rec.StoreNumber.trimmed()) == own || rec.PollMethod != letter) continue;
                auto entry = std::make_shared<clsStoreInfo>();
                entry->setStore(ZeroPadded(rec.StoreNumber.trimmed()));
                entry->setStartTime(ZeroPadded(rec.PollAfter.trimmed()));
                entry->setEndTime(ZeroPadded(rec.PollBefore.trimmed()));
                entry->setMaxTrys(QString::number(rec.MaxTrys));
                entry->setPhone(rec.IPAddress);
                gaPollStores.push_back(entry);
                goPollList.insert(made++, entry);
            }
        } catch (const std::exception&) {
            // A read that fails ends the walk, as the end of the table does.
        }
    }
    if (made == 0) pellLog::ShowActivity(QStringLiteral("No Stores Found To Poll"), true);
    return made > 0;
}

void WalkCallList(const std::function<Visit(int key, clsStoreInfo& entry)>& visit,
                  const std::function<bool()>& stopped) {
    while (!goPollList.isEmpty()) {
        bool calledAny = false;
        // The keys of this pass; an entry removed meanwhile is never addressed again.
        for (const int key : goPollList.keys()) {
            const auto it = goPollList.constFind(key);
            if (it == goPollList.constEnd()) continue;
            if (stopped && stopped()) return;
            // This copy of the pointer keeps the entry alive while visit runs, even if visit
            // empties the list.
            const std::shared_ptr<clsStoreInfo> entry = it.value();
            const Visit v = visit(key, *entry);
            calledAny = calledAny || v.called;
            if (v.done) goPollList.remove(key);
            if (v.leave) return;
        }
        // Without this, entries that are neither called nor done would be visited for ever.
        if (!calledAny) return;
    }
}

void reset() {
    goPollList.clear();
    gaPollStores.clear();
}

}  // namespace pellCallList
