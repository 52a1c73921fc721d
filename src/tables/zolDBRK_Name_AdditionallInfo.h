#pragma once
// Table 19, NameAdditionalInfo: the values of additional information per customer, one
// row per customer code and definition, numbered by UID. The record, packed, is the record
// of the exchange file HBNI.
#include "records/zolDBRK_Frame.h"

// One NameAdditionalInfo row. Packed: 121 bytes (ARCode 0, DefinitionID 15, Info 17, UID 117);
// Origin is the store's own and is not packed.
struct NameAdditionalInfoRecord {
    QString ARCode;         // text 15: the customer code
    qint16 DefinitionID{};  // the definition (table 18)
    QString Info;           // text 100: the value
    qint32 UID{};           // the row number
    QString Origin;         // text 1: "H" a value the hub's set brought, blank one keyed in here (not packed)
};

namespace zolDBRK_Name_AdditionallInfo {

extern NameAdditionalInfoRecord gNameAdditionalInfoRec;

zolDBRK_Frame::TableModule& module();

// The UID for a new row of table t: the highest UID + 1, 1 for a table without numbered
// rows. Replaces t's row set with the row of the highest UID; the record is not changed.
qint32 NextUID(int t = 19);

}  // namespace zolDBRK_Name_AdditionallInfo
