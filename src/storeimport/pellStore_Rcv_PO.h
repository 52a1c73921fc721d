#pragma once
// Task SPORCV: the store takes the purchase orders the hub sent it (HBPO: "[PO Head]"
// sections, each followed by the "[PO Line]" sections of its lines, in
// HBPO<MMDDhhmm><store>.ZIP) into its order tables. It only adds: a head the store holds
// under the same PO and store, or a line of the same PO and line number, is passed over
// (and counts as taken); no row is changed. A head whose PO the store holds under another
// store cannot be added and fails the package (kept as .ERROR), as does a line that
// cannot be added. A line is taken by itself, whatever became of its head. The hub's poll
// flag of a head is not taken: the hub's orders do not go back up.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_PO {

const pellStore_Rcv_Frame::Kind& kind();

class POImport : public pellStore_Rcv_Frame::StoreImport {
public:
    POImport();
    // The header names the store: "Importing Store #" + TOSTORE + " Purchase Orders".
    bool RunTask() override;

protected:
    // The lines' table is opened beside the heads'; a package waits when it cannot be.
    PackageResult ImportPackage(const QString& zipPath) override;
};

POImport& importer();
// The task entry (see RunTask above).
bool RunTask();

// True when table 36 holds gPOHeaderRec's PO under its Store; the record is left as it was.
bool FindPOHead();
// True when table 37 holds gPOLineRec's PO and LineNum; the record is left as it was.
bool FindPOLine();
// Inserts the head or line unless it is present; True when present or written.
bool SavePOHead();
bool SavePOLine();

}  // namespace pellStore_Rcv_PO
