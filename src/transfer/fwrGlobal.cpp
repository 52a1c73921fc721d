/*
 * Holds the program-wide values and works out an item's quantity on hand for display. For another
 * store, QtyOnHandAtStore finds the item by its SL and passes the record number to
 * QtyOnHandOfItem, which reads the quantity row; QtyOnHandText makes cell text of the result. For
 * this store the quantity comes from the shared gInventoryRec, so the caller must have loaded the
 * right item there first.
 */
#include "transfer/fwrGlobal.h"

#include "common/rk_Conv.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtQuantity.h"
#include "transfer/fwrDBRK_Interface.h"

#include <exception>

namespace fwrGlobal {

QString gsHelpFile;
bool gbSiteSwitch = false;
bool gbVrbMarker = false;
bool gbAlphaItemCodes = false;
bool gbStorePathsDefined = false;
bool gbMayEditTransfers = false;
bool gbMayReceive = false;
QString gsMultiStoreSetting;
QString gsSourceStore, gsDestinationStore, gsViewStore;
QString gsXferID, gsStorePOReq;
bool gbStoreToStore = false;
qint16 giTransferType = 0;
bool gbUpdateHubQOH = false;
qint32 giThisStoreIndex = 0;
QString gsHubStoreNumber;

void SetPollTimes() {}

qint64 CustomerBalance() { return 0; }

QVariant QtyOnHandAtStore(const QString& sl, qint16 store) {
    if (store == zolDBRK_Common::gCommonRec.StoreNumber) return QVariant(zolDBRK_Inventory::gInventoryRec.QtyOnHand);
    return QtyOnHandOfItem(zolDBRK_Inventory::ReadBySL(sl, false), store);
}

QVariant QtyOnHandOfItem(qint32 invUID, qint16 store) {
    if (store == zolDBRK_Common::gCommonRec.StoreNumber) return QVariant(zolDBRK_Inventory::gInventoryRec.QtyOnHand);
    auto& q = zolDBRK_InvtQuantity::gInvtQuantityRec;
    q.Store = store;
    q.InvUID = invUID;
    bool found = false;
    try {
        found = ZolDBRK_MSDE::DBOperation(fwrDBRK_Interface::fwrInvtQuantity, opGetEqual, 0);
    } catch (const std::exception&) {
        // A read that throws counts as a missing row: the result is Empty, which shows as a blank
        // cell and not as a quantity of 0.
        found = false;
    }
    if (!found) return {};
    return rk_Conv::CurToDouble(q.Quantity);
}

QString QtyOnHandText(const QVariant& qty) {
    if (!qty.isValid()) return {};
    // A float needs its own branch: 0.1 held as a float and widened to double is about
    // 0.1000000015, and those digits would show in the cell.
    if (qty.typeId() == QMetaType::Float) return rk_Conv::StrSingleTrimmed(qty.toFloat());
    return rk_Conv::StrTrimmed(qty.toDouble());
}

void reset() {
    gsHelpFile.clear();
    gbSiteSwitch = gbVrbMarker = gbAlphaItemCodes = gbStorePathsDefined = false;
    gbMayEditTransfers = gbMayReceive = false;
    gsMultiStoreSetting.clear();
    gsSourceStore.clear();
    gsDestinationStore.clear();
    gsViewStore.clear();
    gsXferID.clear();
    gsStorePOReq.clear();
    gbStoreToStore = false;
    giTransferType = 0;
    giThisStoreIndex = 0;
    gbUpdateHubQOH = false;
    gsHubStoreNumber.clear();
}

}  // namespace fwrGlobal
