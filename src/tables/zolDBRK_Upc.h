#pragma once
// Table 16, the UPC bar codes of one store ("UPC" + store number): one row per code,
// naming the item by its code SL and its unique number InvUID, with a label and the send
// flag POLL. Its packed record (58 bytes) is the record of the exchange files HBUP and
// STUP.
#include "records/zolDBRK_Frame.h"

// One UPC row, in column order (also the packed order).
struct UpcRecord {
    QString SL;      // text 8: the item code
    QString UPC;     // text 15: the bar code
    QString LABEL;   // text 30
    QString POLL;    // text 1: "Y" to be sent
    qint32 InvUID{}; // the item's RecordNum
};

namespace zolDBRK_Upc {

inline constexpr int kPackedSize = 58;

extern ::UpcRecord gUpcRec;

zolDBRK_Frame::TableModule& module();

// Points slot t at UPC<store> (store: 1-4 digits; anything else names no table) and
// creates the table with its five indexes when missing; an existing table is used as it
// is. The data path is not used. A failing create raises.
void InitTable(int t, const QString& dataPath, const QString& store);
void BuildCreateSQL(int t);
void LoadRecord(int t);
void StoreRecord(int t);
// Key 0 SL; 1 SL, UPC; 2 UPC; 3 POLL; 4 InvUID.
void SetKey(int t, int key);
// 'SL','UPC','LABEL','POLL',InvUID (a lone quote as a blank).
QString InsertValues();
void EscapeRecord();

// Empties gUpcRec (tests, a new run).
void reset();

}  // namespace zolDBRK_Upc
