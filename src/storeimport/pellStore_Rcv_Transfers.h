#pragma once
// Task SXFRRCV: the store takes the transfer lines the hub sent it (HBXF: "[TRANSFER]"
// sections of 19 value lines, in HBXF<MMDDhhmm><store>.ZIP) into its transfer table. A
// line is known by its transfer and item (XferID, InvUID): a known line is written over
// only when a quantity or its status differs, else it is left as it is and counts as
// taken; a line this store has received is never offered for receipt again
// (WriteTransferLine). A line in status "S" is stored "R", for this store to receive; any
// other status as sent.
#include "storeimport/pellStore_Rcv_Frame.h"

struct InvtXferRecord;

namespace pellStore_Rcv_Transfers {

// HBXF, from the hub.
const pellStore_Rcv_Frame::Kind& kind();
pellStore_Rcv_Frame::StoreImport& importer();
bool RunTask();
// Writes gInvtXferRec as told above (`store`: the store the run imports for); True when
// written or left as it was.
bool SaveTransfer(const QString& store);
// The status and mark of gInvtXferRec as SaveTransfer writes them.
void PrepareTransfer();

// ---- Shared with the direct transfers ----
// A transfer kind: its `save` reads the section's line in gInvtXferRec; the failure line
// of a save is `*failure` as the save left it. `prepare` makes the line as `save` makes it
// before WriteTransferLine, False when `save` refuses it; `saved` is the activity line of a
// line stored (unset: none).
pellStore_Rcv_Frame::Kind TransferKind(const char* taskCode, const char* what, const char* code,
                                       std::function<bool(pellStore_Rcv_Frame::StoreImport&)> save,
                                       const QString* failure, std::function<bool()> prepare,
                                       std::function<QString(const zolDBRK_Frame::TableModule&)> saved);
// The line the table holds is the one the file sends: the same quantities and status. A
// line held otherwise (deleted, made Active, or not waiting) is written again, so that a
// transfer sent again repairs it.
bool SameLine(const InvtXferRecord& held, const InvtXferRecord& sent);
// A line `store` sends (its FromStore) that the store holds as more than a request to
// issue ("A", "T"): issued, carried, deleted or removed there. Its stock is the store's to
// account for, so no import writes over it (a transfer the receiver sent again, or a
// request sent again after it was issued, is left as the sender holds it).
bool SendersOwnLine(const QString& store, const InvtXferRecord& held);
// Writes gInvtXferRec unless its line (XferID, InvUID) is there with the same quantities
// and status (SameLine), or the store sends it and holds it as its own (SendersOwnLine);
// True when written or left as it was. A line there is never made waiting again for what
// this store received of it (KeepEarlierReceipt, `store` the run's). `failure` receives
// the line's failure text (also when the receipt rows could not be read).
bool WriteTransferLine(const QString& store, QString& failure);
// The one rule of every import that writes a transfer line over at the site that receives
// it (a store's imports of its incoming lines, the hub's of the stores' lines for the
// hub): gInvtXferRec, a line about to be written, that is for `store` (this site's store,
// whose POHistory holds its receipts), that the table holds (`held`, asked only of such a
// line) and that `store` has received, by its receipt rows, is never made waiting for that
// quantity again. Received whole: `leave` is set, the line is to be left as it is; in
// part: its QtyReceived becomes what came in, so that only the rest is received. Either is
// shown and logged ("Transfer InvtXfer[<XferID>] <ItemID> Already Received Here: Not
// Received Again", "... Received Here 3 of 7: Only The Rest Pending Receive"). False when
// the receipt rows could not be read.
bool KeepEarlierReceipt(const QString& store, const std::function<bool()>& held, bool& leave);
// "Transfer InvtXfer[" + the XferID without trailing blanks + `tail`.
QString LineText(const QString& xferId, const QString& tail);

}  // namespace pellStore_Rcv_Transfers
