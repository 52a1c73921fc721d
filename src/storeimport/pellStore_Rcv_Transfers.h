#pragma once
// Task SXFRRCV: the store takes the transfer lines the hub sent it (HBXF: "[TRANSFER]"
// sections of 19 value lines, in HBXF<MMDDhhmm><store>.ZIP) into its transfer table. A
// line is known by its transfer and item (XferID, InvUID): a known line is written over
// only when a quantity differs, else it is left as it is and counts as taken; a line this
// store has received is never offered for receipt again (WriteTransferLine). A line in
// status "S" is stored "R", for this store to receive; any other status as sent.
#include "storeimport/pellStore_Rcv_Frame.h"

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
// Writes gInvtXferRec unless its line (XferID, InvUID) is there with the same quantities;
// True when written or left as it was. A line for `store` (the run's) that is there and
// that this store has received, by its receipt rows in the store's POHistory, is never
// made waiting for that quantity again: received whole, it is left as it is; in part, it is
// written with the quantity received, so that only the rest is received. Either is shown
// and logged. `failure` receives the line's failure text (also when the receipt rows
// could not be read).
bool WriteTransferLine(const QString& store, QString& failure);
// "Transfer InvtXfer[" + the XferID without trailing blanks + `tail`.
QString LineText(const QString& xferId, const QString& tail);

}  // namespace pellStore_Rcv_Transfers
