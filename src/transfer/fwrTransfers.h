#pragma once
// The direct store-to-store transfer: each line of a transfer taken off the item at the
// sending store and added to the item at the receiving store, a POHistory row written at
// both, the line completed, and (at the hub) the quantity rows kept in step; every run
// and every failing step written to FWRLOG.ZOL in the program folder. One transaction a
// line: a line is applied at both stores or at neither, and a completed line is not
// applied again, so a run cut short can simply run again.
//
// The other store's tables: on SQLite the database file of this site's name in that
// store's folder (STORES.PTH; this folder when none is given), attached to the one
// connection; on a server its store-numbered tables in this database. Nothing is ever
// created there.
#include <QDateTime>
#include <QString>
#include <functional>

namespace fwrTransfers {

// Runs the transfer's lines (lines with LineCount -1 or less are skipped). True when
// every line was applied ("Transfer Completed - No Errors" logged); False when the other
// store's tables did not open or a line failed (its box shown, nothing of it kept).
bool RunDirectTransfer(const QString& xferID);

// An item of this store (slot 5): quantity changed by qtyDelta, cost and price set, the
// running average cost taken over, reorder flag and Poll "Y". False after a box.
bool UpdateInventoryQty(qint32 recordNum, qint16 qtyDelta, qint64 unitCost, qint64 price);
// One POHistory row of this store (slot 10) for the item; False at once for qty 0.
bool AddPOHistoryRow(qint32 recordNum, float qty, qint64 cost, const QString& poNumber, const QString& vendor,
                     const QString& status, const QString& dateOrdered);
// The POHistory row of the current transfer line at the source (slot 22) or the
// destination (23); the item is the one that store's inventory slot just read.
bool AddPOHistoryRowAt(int slot, const QString& poNumber, float qty, qint64 cost);

// Appends "yyyymmdd hh:mm <XferID, 10> text" and CR LF to FWRLOG.ZOL.
void WriteTransferLog(const QString& text);
// The hub's quantity row of the store for the item in gInventoryRec (option on only).
bool UpdateHubQtyOnHand(const QString& store, float qty);
// One record operation; False (logged "Update Failed") when it did not go through.
bool RecordOpWithRetry(int slot, int operation);
bool OpenSourceTables();
bool OpenDestinationTables();
bool IssueLineAtSource();
bool ReceiveLineAtDestination();
bool CompleteTransferLine();

// The path of the log.
QString LogFile();
// The clock of the log and the history rows (tests fix it); an empty function: now.
void setClock(std::function<QDateTime()> clock);

}  // namespace fwrTransfers
