#pragma once
// Table 24, POHistory<store>: one row per quantity of an item received or moved under a
// purchase-order number, with its cost, vendor, clerk and dates. Each store keeps its rows
// in a table named after its store number, and the hub holds one per store. A store sends
// its new rows to the hub as packed records in the file "STPB"; the transfer program
// writes rows for the quantities its transfers issue ("X") and receive ("R").
#include "records/zolDBRK_Frame.h"

#include <vector>

// One POHistory row in column order. Packed: 110 bytes, the STPB record.
struct POHistoryRecord {
    QString DateReceived;  // text 8
    QString PONumber;      // text 10
    qint32 InvUID{};
    qint16 Spare{};
    float UnitQty{};
    qint64 UnitCost{};     // currency (ten-thousandths), stored to three decimals
    qint16 Pack{};
    QString VendorCode;    // text 15
    QString Status;        // text 1
    QString Poll;          // text 1: "Y" changed since the last export
    QString ARCode;        // text 15
    QString SalesCode;     // text 8
    qint32 UniqueID{};     // unique; given by the writer of the row
    QString DateOrdered;   // text 8
    QString SPARE2;        // text 20
};

namespace zolDBRK_POHistory {

extern POHistoryRecord gPOHistoryRec;

zolDBRK_Frame::TableModule& module();

// The POHistory table of a store ("POHistory" and the store's number: "12" and "0012"
// alike); "" for a text that is no store number.
QString TableOfStore(const QString& store);
// The names a store's table may have in this database: TableOfStore's, and the one a hub's
// import of the store's PO history gives it, after the four digits of the store's packages
// (POHistory0012); none for a text that is no store number.
QStringList TablesOfStore(const QString& store);

// The rows a transfer line has left in a store's POHistory table: its issue rows ("X", the
// stock it took from that store, quantities negative) or its receipt rows ("R", the stock
// it added there). A row is the line's by the transfer's PO number
// (zolDBRK_InvtXfer::TransferPO) and the item; a receipt row also by its ARCode, which holds
// the XferID: two stores' transfers can share a PO number at the store receiving both.
// These rows are what keeps a line from being issued, or received, twice.
enum class TransferRows { Issued, Received };
// The rows' WHERE clause (" WHERE ...") with its values.
QString TransferRowsWhere(const QString& xferID, qint32 invUID, TransferRows which, QVariantList& params);
// The rows' quantities in `table`; a table not made yet holds none. False when they could
// not be read.
bool TransferRowQuantities(const QString& table, const QString& xferID, qint32 invUID, TransferRows which,
                           std::vector<float>& quantities);
// Their sum (0 when none); False when they could not be read.
bool TransferRowsTotal(const QString& table, const QString& xferID, qint32 invUID, TransferRows which, float& total);

}  // namespace zolDBRK_POHistory
