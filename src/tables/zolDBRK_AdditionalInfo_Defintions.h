#pragma once
// Table 18, AIDEF: the definitions of additional information, numbered and named fields
// whose values are kept per customer (table 19) and per vendor (table 20).
#include "records/zolDBRK_Frame.h"

// One AIDEF row. Packed: 32 bytes.
struct AdditionalInfoDefinitionsRecord {
    qint16 DefinitionID{};  // the definition's number
    QString Description;    // text 20, unique
    QString Spare;          // text 10
};

namespace zolDBRK_AdditionalInfo_Defintions {

extern AdditionalInfoDefinitionsRecord gAdditionalInfoDefinitionsRec;

zolDBRK_Frame::TableModule& module();

}  // namespace zolDBRK_AdditionalInfo_Defintions
