#pragma once
// "Adjust Transfer Quantity" without its window: the checks and statuses of one line's
// adjustment, working on fwrTransferLines::gTransferLineEdit. Mode 0 edits the quantity
// sent (F6 while a transfer is made or changed); mode 1 enters the quantity received
// (Change while receiving).
#include <QString>
#include <QStringList>

namespace fwrQtyAdjust {

inline const QString kOutMessage = QStringLiteral(
    "Quantity Transfer Out is greater than the quantity on hand at the Source Store or quantity has been "
    "received in Destination Store");
inline const QString kInMessage =
    QStringLiteral("Quantity Received  is greater than the quantity transfered from the Source Store ");

// The item of the line read by its stock number: InvUID set from it. Returns its
// quantity on hand at this store (0 when it is not found).
double ReadItem();

// The status list for a line status: "C-Completed", "V-Cancel", "S-Sent" alone for those
// statuses, else "A-Active" and "S-Sent".
QStringList StatusEntries(const QString& status);
// The entry of the list whose letter is the status (-1 when it is not listed).
int StatusIndex(const QStringList& entries, const QString& status);

// What a check of a typed quantity found.
enum class Check {
    NotNumber,  // "Please enter a valid number.", the focus back to the box
    Ok,
    Warn,       // the message shown; the quantity is taken
    Refuse,     // the message shown, the focus back to the box; Accept keeps the window open
};
// Leaving "Qty Transfer Out" with `typed`, against "Qty On Hand" and what was received.
Check CheckOut(const QString& typed, double onHand);
// Leaving "Qty Transfer In": sets the line's status ("C" equal to what is still to come,
// "P" below, "E" above; above also warns).
Check CheckIn(const QString& typed);
// What is still to come (QtyOnXfer - BaseQty) and what was received before (BaseQty).
double StillToCome();

// F10. Mode 0: False (refused) when the quantity is below what was received; else
// QtyOnXfer takes it. Mode 1: QtyReceived = the quantity + BaseQty, RcvChanged set.
bool Accept(int mode, const QString& typed);

}  // namespace fwrQtyAdjust
