#pragma once
// Table 3, TenderTypes: the kinds of payment the point-of-sale programs accept, each with
// its number, description, grouping tender type (0 on account, 1 cash, 2 check, 3 credit
// card, 4 debit, 14 layaway account) and three one-letter options. A new table gets the
// ten default tenders; the hub looks tenders up by number when it posts store sales.
#include "records/zolDBRK_Frame.h"

// One TenderTypes row in column order. The tender number is held in 32 bits: its column
// is BIGINT, and a number beyond 16 bits must not wrap when a row is loaded. Packed: 33 bytes.
struct TenderTypesRecord {
    qint32 TenderID{};
    QString Description;   // text 20
    qint16 TenderType{};
    QString EDC;           // text 1, "Y" / "N"
    QString Drawer;        // text 1, "Y" / "N"
    QString PrintReceipt;  // text 1
    float ExchangeRate{};
};

namespace ZolDBRK_TenderTypes {

extern TenderTypesRecord gTenderTypesRec;

zolDBRK_Frame::TableModule& module();

// The tender type of tender `tender`, its row then in gTenderTypesRec (the caller reads
// Description); 0 when there is no such tender, the record then unchanged.
qint16 GetTenderType(qint32 tender, int t = 3);
// Inserts the ten default tenders into table t, one by one; a refused row does not stop
// the others. Every new table gets the same rows: PrintReceipt blank, ExchangeRate 0.
void SeedDefaultTenders(int t = 3);

}  // namespace ZolDBRK_TenderTypes
