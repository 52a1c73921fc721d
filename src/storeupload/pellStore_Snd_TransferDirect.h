#pragma once
// Task SXFDSND: a store sends transfer lines straight to the receiving store. The store
// list STORES.LST is written anew (pellStores::PrepareStoreList); then, for TOSTORE= or
// else each store of the list, the lines of this site's transfer table in status "D"
// (direct) whose ToStore is that store by number (0012, "  12" and 12 alike) go as
// "[TRANSFER]" sections (the HBXD layout: 15 values, Spare2 last) into HBXD<store>.EXP,
// zipped as HBXD<MMDDhhmm><store>.ZIP for the transports to carry to that store. Only
// after the zip was made are exactly the lines written, while still "D", completed ("C",
// Poll blank), in one transaction; a line that becomes "D" meanwhile stays "D".
//
// A receiving store that is blank or no store number of one to four digits above 0 gets
// nothing ("Invalid Store [..]"). Each store shows its header and its result line
// "Store #<store> Transfers Direct Store to Store Exported" ("No " in front when nothing
// went out).
#include "storeupload/pellStore_Snd_Transfers.h"

namespace pellStore_Snd_TransferDirect {

class DirectUpload : public pellStore_Snd_Transfers::TransfersUpload {
public:
    DirectUpload();
    // STATION=, MAXSTATIONS=, TOSTORE=, DATAPATH=, EXPORTPATH=.
    void ReadParameters() override;
    bool SendToStores() override;
    // One receiving store, as given.
    bool ExportStore(const QString& store) override;

protected:
    // The direct lines of the receiving store.
    QString SelectionCondition() const override;

private:
    int target_ = 0;  // the receiving store's number
};

const pellStore_Snd_Frame::UploadKind& kind();
DirectUpload& uploader();
bool RunTask();

}  // namespace pellStore_Snd_TransferDirect
