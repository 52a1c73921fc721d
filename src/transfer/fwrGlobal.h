#pragma once
// zolFwr's program-wide values (flags: True = -1 where stored; here bool) and the small
// procedures that shared modules and the lookups call. The logged-in sales code is the
// record engine's gsUserID; the hub flag is the records library's gbHubSite.
#include <QString>
#include <QVariant>

namespace fwrGlobal {

// The program's product name: the title of its message boxes.
inline const QString kProductName = QStringLiteral("Ferrow");

extern QString gsHelpFile;           // the program folder's "Transfer.hlp"
extern bool gbSiteSwitch;            // /QRT=Y or the site's switch in ZOL.INI
extern bool gbVrbMarker;             // VRB.SET in the program folder
extern bool gbAlphaItemCodes;        // VRB.SET or the site switch
extern bool gbStorePathsDefined;     // STORES.PTH read (the transfer list sets it)
extern bool gbMayEditTransfers;      // right 82
extern bool gbMayReceive;            // right 83
extern QString gsMultiStoreSetting;  // the site role of ZOL.INI ("Y" marks a hub)
// The option "Auto Update InvtQty at Hub": the direct transfer keeps the hub's
// quantity rows in step.
extern bool gbUpdateHubQOH;
// This store's number as the store combo last listed it (0 when it did not).
extern qint32 giThisStoreIndex;
// The trimmed number of the Stores row marked as hub; "" when none.
extern QString gsHubStoreNumber;
// The stores of the transfer at hand and the list's view store; this store at start-up.
extern QString gsSourceStore, gsDestinationStore, gsViewStore;
// The transfer at hand: its number, its store PO request number, whether the hub is on
// neither side, and the transfer method in force (0 Polling, 1 Direct-Quick, 2
// Direct-Editable).
extern QString gsXferID, gsStorePOReq;
extern bool gbStoreToStore;
extern qint16 giTransferType;

// Called after a switch to local mode and by the lookups; the transfer program polls
// nothing.
void SetPollTimes();
// The balance the names lookup compares customers' balances with (Currency, 0).
qint64 CustomerBalance();

// The quantity on hand of an item at a store. This store: the QtyOnHand (a float) of the
// item already in gInventoryRec, nothing read. Another store: the item found by its
// stored SL (loaded into gInventoryRec), then its InvtQuantity row (slot 2): the Quantity
// as a double; an invalid QVariant (Empty) when the row is missing.
QVariant QtyOnHandAtStore(const QString& sl, qint16 store);
// The same for an item whose record number is known (its record already in
// gInventoryRec): another store's row is read without finding the item again.
QVariant QtyOnHandOfItem(qint32 invUID, qint16 store);
// The quantity as a cell shows it: Str's form trimmed (a float in single precision), ""
// for Empty.
QString QtyOnHandText(const QVariant& qty);

// Forgets every value (tests, a new run).
void reset();

}  // namespace fwrGlobal
