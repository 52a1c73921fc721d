#pragma once
// Task HINVTRCV: the stores' STIV packages (packed 328-byte item records) into the hub's
// copy of each store's item table (invt<store as four digits>, created when missing),
// inserted or updated by record number and left Poll "Y" for the stock consolidation.
// A record without a record number is passed over. An item that cannot be saved is
// reported ("Inventory Item [<SL>] Insert Failed") and written as an "[INVENTORY]"
// section into the reject report STIV<store>.ERR beside the packages, made afresh for
// every package read: it holds the rejects of the last one (empty when there were none).
#include "exchange/pellSendFiles.h"
#include "storeupload/pellHub_Rcv_Frame.h"

namespace pellHub_Rcv_Inventory {

// The reject report's section: the marker and 24 value lines.
const pellRecordCodec::SectionLayout& rejectSection();

class InventoryImport : public pellHub_Rcv_Frame::HubImport {
public:
    InventoryImport();
    // Reads the payload with the reject report open beside it.
    void ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) override;
    // Saves gInventoryRec by record number; a failed save goes to the reject report.
    bool SaveItem();

private:
    void writeReject();
    pellSendFiles::ExchangeFile* report_ = nullptr;  // while a payload is read
    bool rejected_ = false;
};

const pellHub_Rcv_Frame::HubKind& kind();
InventoryImport& importer();
bool RunTask();

}  // namespace pellHub_Rcv_Inventory
