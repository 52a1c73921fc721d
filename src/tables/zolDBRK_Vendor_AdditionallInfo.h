#pragma once
// Table 20, VENDORAI: the values of additional information per vendor, one row per vendor
// code and definition, with the row number it arrived with. The record, packed, is the
// record of the exchange file HBVI.
#include "records/zolDBRK_Frame.h"

// One VENDORAI row. Packed: 121 bytes (APCode 0, DefinitionID 15, Info 17, UID 117).
struct VendorAdditionalInfoRecord {
    QString APCode;         // text 15: the vendor code
    qint16 DefinitionID{};  // the definition (table 18)
    QString Info;           // text 100: the value
    qint32 UID{};           // the row number
};

namespace zolDBRK_Vendor_AdditionallInfo {

extern VendorAdditionalInfoRecord gVendorAdditionalInfoRec;

zolDBRK_Frame::TableModule& module();

// Fills slot t (VENDORAI) and creates the table with its three indexes when missing. An old
// table without UID gets the column, its rows the numbers 1 to n, and the four indexes of an
// upgraded table, all in one transaction. A failing create raises.
void InitTable(int t, const QString& dataPath);
void BuildCreateSQL(int t);
// Current row of t into the record.
void LoadRecord(int t);
void StoreRecord(int t);
// Keys 0 APCode; 1 APCode, DefinitionID; 2 DefinitionID. Others define nothing.
void SetKey(int t, int key);
// The literal value list of an insert (a quote in a text becomes a blank).
QString InsertValues();
// The record's text fields made safe for a quoted literal, in place, by each field's quote rule.
void EscapeRecord();
// Blank values into the current row of t (texts empty, numbers 0), neither saved nor
// copied into the record; nothing without a current row.
void BlankRow(int t);

// Clears the record (tests, a new run).
void reset();

}  // namespace zolDBRK_Vendor_AdditionallInfo
