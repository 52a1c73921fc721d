#pragma once
// Table 19, NameAdditionalInfo: the values of additional information per customer, one
// row per customer code and definition, numbered by UID. The record, packed, is the record
// of the exchange file HBNI.
#include "records/zolDBRK_Frame.h"

// One NameAdditionalInfo row. Packed: 121 bytes (ARCode 0, DefinitionID 15, Info 17, UID 117).
struct NameAdditionalInfoRecord {
    QString ARCode;         // text 15: the customer code
    qint16 DefinitionID{};  // the definition (table 18)
    QString Info;           // text 100: the value
    qint32 UID{};           // the row number
};

namespace zolDBRK_Name_AdditionallInfo {

extern NameAdditionalInfoRecord gNameAdditionalInfoRec;

zolDBRK_Frame::TableModule& module();

// Fills slot t (NameAdditionalInfo; the third value is not used) and creates the table with
// its four indexes when missing. An old table without UID gets the column, its rows the
// numbers 1 to n, and the four indexes, all in one transaction. A failing create raises.
void InitTable(int t, const QString& dataPath, const QString& unused = QString());
void BuildCreateSQL(int t);
// Current row of t into the record; a NULL column (a UID the numbering never gave) loads as 0.
void LoadRecord(int t);
void StoreRecord(int t);
// Keys 0 ARCode; 1 ARCode, DefinitionID; 2 DefinitionID; 3 UID. Others define nothing.
void SetKey(int t, int key);
// The literal value list of an insert (a quote in a text becomes a blank).
QString InsertValues();
// The record's text fields made safe for a quoted literal, in place, by each field's quote rule.
void EscapeRecord();
// The UID for a new row of table t: the highest UID + 1, 1 for a table without numbered
// rows. Replaces t's row set with the row of the highest UID; the record is not changed.
qint32 NextUID(int t = 19);

// Clears the record (tests, a new run).
void reset();

}  // namespace zolDBRK_Name_AdditionallInfo
