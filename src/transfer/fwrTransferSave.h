#pragma once
// The transfer editor's Accept without its window: the open transfer's lines
// (fwrTransferLines::gTransferLines) written to the transfer table, one row per line, and,
// by the editor's mode and the transfer method in force, saved for polling, issued from
// the sending store's stock, handed to the direct transfer engine, or received.
//
// Each line is one transaction: its row, its stock change and its POHistory row (and, when
// receiving, its purchase-request line) are written together or not at all, so a run cut
// short leaves every line either saved with its stock moved or as it was, and saving again
// issues each line once.
#include <QString>
#include <QStringList>
#include <functional>

struct TransferLine;

namespace fwrTransferSave {

enum EditorMode : qint16 { modeNew = 1, modeEdit = 2, modeReceive = 4 };

inline const QString kTransferNowText =
    QStringLiteral("This transfer will be completed and no longer editable if you select 'Yes'\r\nTransfer Now?");
inline const QString kTransferNowTitle = QStringLiteral("Save Order and Transfer");
inline const QString kCouldNotSave = QStringLiteral("Could not save/update this Transfer Item");

// Accept's dispatch: modes 1 and 2 save (SaveDirectQuick under Direct-Quick, else
// SaveTransfer), mode 4 receives (nothing under Direct-Quick); then `askPrintOrder` runs
// when something was written. `poRequest` is the text of the "Store PO Req. #" box.
void Accept(qint16 mode, const QString& poRequest, const std::function<void()>& askPrintOrder = {});

// The paths. Each numbers a new transfer first when gsXferID is blank (mode 1); False when
// no number could be had (the box has been shown) or, for SaveTransfer, nothing was asked.
// Both read each stored line inside its transaction and leave a line that another station
// moved on since this window read it (MovedOnSince) as it is, naming such lines in one box
// (ChangedElsewhereText); so does the editor's F4 (fwrTransferItems::DeleteLine).
bool SaveTransfer(qint16 mode, const QString& poRequest);
bool SaveDirectQuick(qint16 mode);
// Receives each line still waiting ("R" in the table, read inside the line's
// transaction): received whole it is completed, received short (or at 0) it stays "R" with
// what came in, waiting for the rest; a line already received at another station is left
// as it is, and a line
// whose item is not in this store's inventory stays "R" with its stock untouched. A line
// adds to the stock only what its earlier receipt rows have not added yet (a transfer sent
// again after it was received, all or part). After the last line a box names each.
bool ReceiveTransfer();
// The boxes of ReceiveTransfer.
QString NotInInventoryText(const QString& itemID);
QString AlreadyReceivedText(const QString& xferID, const QStringList& items);
// The box of lines counted in above what was sent (each received as what was sent): one
// BeyondSentLine each ("A100: 12 counted, 10 sent").
QString BeyondSentText(const QString& xferID, const QStringList& lines);
QString BeyondSentLine(const QString& itemID, float counted, float sent);
// The box of lines received before: one EarlierReceiptLine each ("A100: 3 received
// before, 4 now").
QString EarlierReceiptText(const QString& xferID, const QStringList& lines);
QString EarlierReceiptLine(const QString& itemID, float before, float now);

// What of the line has already left the sending store: the sum of its issue rows'
// quantities (negative; 0 when none).
float IssuedQuantity(const TransferLine& line);
// What of the line this store has already received: the sum of its receipt rows'
// quantities (0 when none). False when they could not be read.
bool ReceivedQuantity(const TransferLine& line, float& received);
// Line i of gTransferLines into gInvtXferRec (fields of the line record).
void LineToRecord(int i);
// The status and Poll of gInvtXferRec by the rules of a save (transferNow: answered Yes;
// issuedWhole: all of the line's quantity has left this store, so a line marked "S" or
// "D" keeps the mark when the answer is No). At the hub every method gives "S".
void SetLineStatus(bool transferNow, bool issuedWhole);
// A stored line this editor's copy may no longer be saved over: its status (`storedStatus`,
// read inside the save's transaction) is not the one the editor read (line.StoredStatus),
// or it has been carried, received, deleted or removed ("C", "R", "W", "X", "V").
bool MovedOnSince(const TransferLine& line, const QString& storedStatus);
// The box of SaveTransfer for the lines it left as another station made them.
QString ChangedElsewhereText(const QString& xferID, const QStringList& items);

// Tests: called inside a line's transaction once its row is written and its stock has
// moved, before its POHistory row (the kill test stops a save there).
void setLineWrittenHookForTests(std::function<void(int line)> hook);

}  // namespace fwrTransferSave
