#pragma once
// Table 33, the customers' account history gathered from every store
// (ConsolidatedSales): one row per invoice or payment of an account at one store. The
// hub adds the rows while it imports the stores' sales and sends the marked ones to every
// store; its packed record (68 bytes) is the record of the exchange file HBCS.
#include "records/zolDBRK_Frame.h"

// One consolidated row, in column order (also the packed order).
struct ConsolidatedHistoryRecord {
    qint16 Store{};       // where the invoice or payment was made
    QString Invoice;      // text 7
    QString InvDate;      // text 8
    qint64 Amount{};      // Currency
    QString PaymentDesc;  // text 15: "Returned Sale", ...
    QString ARCode;       // text 15: the customer's account
    QString Poll;         // text 1: "Y" to be sent, blank once sent
    QString Spare;        // text 12 over a 10-character column: the hub writes "N"
};

namespace zolDBRK_ConsolidatedHistory {

inline constexpr int kPackedSize = 68;

extern ::ConsolidatedHistoryRecord gConsolidatedHistoryRec;

zolDBRK_Frame::TableModule& module();

}  // namespace zolDBRK_ConsolidatedHistory
