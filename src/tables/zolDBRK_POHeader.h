#pragma once
// Table 36, POHeader: one row per purchase order with its vendor, dates, total, store,
// shipping data and state; the lines are in POLine, joined by the PO number. Stores send
// orders and purchase requests to the hub and the hub sends orders out, each header as a
// "[PO Head]" text section. At the hub the table number points at a numbered copy per
// store (POHeader12).
#include "records/zolDBRK_Frame.h"

// One POHeader row in column order. ShipUID is held in 32 bits, as its INTEGER column,
// so a number beyond 16 bits loads whole. Packed: 177 bytes.
struct POHeaderRecord {
    QString PO;              // text 8
    QString VendorPONum;     // text 12
    QString SENTOUT;         // text 1: "Y" the order was sent
    QString VENDORCODE;      // text 15: a quote in it is stored as a quote
    QString WHO;             // text 15
    QString ETADATE;         // text 8
    QString REMARKS;         // text 1
    QString SCODE;           // text 8
    QString ORDERDATE;       // text 8
    qint64 TOTAL{};          // currency (ten-thousandths), stored to two decimals
    QString CHANGEDATE;      // text 8
    QString STATUS;          // text 1: "" / "P" open, "C" closed, "X"
    QString POTYPE;          // text 1: "S" a store purchase request
    qint16 Store{};
    QString SHIPDATE;        // text 8
    QString CANCELDATE;      // text 8
    QString CostCenter;      // text 2
    QString ApprovedBy;      // text 8
    QString BillTo;          // text 15
    QString ShippingMethod;  // text 16
    qint32 ShipUID{};
    QString POLL;            // text 1: "Y" changed since the last export
    QString Spare1;          // text 19
};

namespace zolDBRK_POHeader {

extern POHeaderRecord gPOHeaderRec;

zolDBRK_Frame::TableModule& module();

}  // namespace zolDBRK_POHeader
