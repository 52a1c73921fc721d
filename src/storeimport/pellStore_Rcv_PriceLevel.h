#pragma once
// Task SPRLRCV: the store takes the hub's price levels (HBPL: "[PRICE LEVEL]" sections of
// a row's first seven fields, in HBPL<store>.ZIP exactly) in place of its own. The hub
// sends its table whole, so the store's table is replaced whole or not at all: emptying
// it and writing every section are one unit, and a package with no section, a section
// that cannot be written or is cut short, or a Stop leaves the old rows as they were
// (the package is kept as .ERROR).
//
// Each row gets the table's next free number (UniqueID, from 1), a blank status, change
// date and updated flag.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_PriceLevel {

const pellStore_Rcv_Frame::Kind& kind();

class PriceLevelImport : public pellStore_Rcv_Frame::StoreImport {
public:
    PriceLevelImport();
    // The emptying and the sections, inside a savepoint that is kept only when the whole
    // payload was written.
    void ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) override;
};

PriceLevelImport& importer();
// The task entry (see StoreImport::RunTask).
bool RunTask();
// Inserts gPriceLevelsRec under the next free UniqueID; True when written.
bool SavePriceLevel();

}  // namespace pellStore_Rcv_PriceLevel
