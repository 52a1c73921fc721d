#pragma once
// Table 20, VENDORAI: the values of additional information per vendor, one row per vendor
// code and definition, with the row number it arrived with. The record, packed, is the
// record of the exchange file HBVI.
#include "records/zolDBRK_Frame.h"

// One VENDORAI row. Packed: 121 bytes (APCode 0, DefinitionID 15, Info 17, UID 117);
// Origin is the store's own and is not packed.
struct VendorAdditionalInfoRecord {
    QString APCode;         // text 15: the vendor code
    qint16 DefinitionID{};  // the definition (table 18)
    QString Info;           // text 100: the value
    qint32 UID{};           // the row number
    QString Origin;         // text 1: "H" a value the hub's set brought, blank one keyed in here (not packed)
};

namespace zolDBRK_Vendor_AdditionallInfo {

extern VendorAdditionalInfoRecord gVendorAdditionalInfoRec;

zolDBRK_Frame::TableModule& module();

// Blank values into the current row of t (texts empty, numbers 0), neither saved nor
// copied into the record; nothing without a current row.
void BlankRow(int t);

}  // namespace zolDBRK_Vendor_AdditionallInfo
