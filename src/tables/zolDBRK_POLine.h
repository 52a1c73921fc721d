#pragma once
// Table 37, POLine: one row per item line of a purchase order, joined to its header by
// the PO number: the item, quantities ordered, on order and received, cost, line total and
// state. The lines travel with the headers as "[PO Line]" text sections. At the hub the
// table number points at a numbered copy per store (POLine12), always with the header.
#include "records/zolDBRK_Frame.h"

// One POLine row in column order. Packed: 112 bytes.
struct POLineRecord {
    QString PO;             // text 8
    qint16 LineNum{};
    QString ARCode;         // text 15: the item's stock number
    QString SCode;          // text 8
    QString OrderDate;      // text 8
    float Quantity2Order{};
    qint64 Cost{};          // currency (ten-thousandths)
    qint64 LineTotal{};     // currency
    float Tags{};
    QString ChangeDate;     // text 8
    QString Status;         // text 1: the header's STATUS codes
    qint16 Store{};
    qint32 InvUID{};
    qint32 Spare{};
    float OnOrder{};
    float Received{};
    QString Poll;           // text 1: "Y" changed since the last export
    QString Spare1;         // text 19
};

namespace zolDBRK_POLine {

extern POLineRecord gPOLineRec;

zolDBRK_Frame::TableModule& module();

}  // namespace zolDBRK_POLine
