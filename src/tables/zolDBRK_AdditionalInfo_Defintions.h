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

// Fills slot t (AIDEF, legacy file dataPath\AIDEF.ZOL) and creates the table with its two
// unique indexes when missing; an existing table is left as it is. A failing create raises.
void InitTable(int t, const QString& dataPath);
void BuildCreateSQL(int t);
// Current row of t into the record.
void LoadRecord(int t);
void StoreRecord(int t);
// Key 0 DefinitionID, key 1 Description; any other number defines nothing.
void SetKey(int t, int key);
// The literal value list of an insert (a quote in a text becomes a blank).
QString InsertValues();
// The record's text fields made safe for a quoted literal, in place, by each field's quote rule.
void EscapeRecord();

// Clears the record (tests, a new run).
void reset();

}  // namespace zolDBRK_AdditionalInfo_Defintions
