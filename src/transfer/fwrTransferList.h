#pragma once
// The transfer list of zolFwr without its window: the rows it shows (one per transfer,
// incoming ones first), the rules by which its buttons refuse a row, and Send Again.
#include <QDate>
#include <QString>
#include <vector>

namespace fwrTransferList {

// One row of the list, made from the first line read of its transfer.
struct Row {
    bool incoming = false;   // red marker; outgoing rows are green
    bool grey = false;       // an incoming transfer with a line still to be received
    QString clerk, date, xferID, fromStore, toStore;
    QString status;          // the status text and its one trailing blank
};

// The incoming transfers ("R" and "W" lines addressed to the view store, as numbers); none
// when the view store is -1 (all stores).
std::vector<Row> ReadIncomingTransfers(const QString& viewStore);
// The outgoing transfers: lines "A", "S", "D", "T" from the view store (-1: any), and "W"
// lines of every store. Resending: "C" lines this site issued (IssuedHere) and "W" lines,
// issued within the 30 days before `today`; a transfer with the hub on neither side shows
// "Direct Transfer". (The third argument, the last transfer's source store, is not read: a
// transfer received here is never this site's to send again.)
std::vector<Row> ReadOutgoingTransfers(bool resend, const QString& viewStore, const QString& sourceStore,
                                       const QString& hubStore, const QDate& today);
// The line's stock left this site: its FromStore, as a number, is this store.
bool IssuedHere(const QString& fromStore);
// Incoming rows, then outgoing ones (not resending).
std::vector<Row> ReadTransfers(const QString& viewStore, const QString& sourceStore, const QString& hubStore);

// The status letter a row's decisions read: the first character of the trimmed text.
QString StatusLetter(const QString& statusText);

// The box text with which a button refuses the row, "" when it acts. `thisStore` is this
// site's store number; stores are compared as numbers.
QString EditRefusal(const Row& row, int thisStore, bool transferOut);
QString ReceiveRefusal(const Row& row, int thisStore);
QString DeleteRefusal(const Row& row);
// The question Delete asks.
QString DeleteQuestion(const QString& xferID);

enum class DoubleClick { Nothing, Receive, Edit };
// A double-click receives a transfer coming to this store and edits an "Active " one of
// this store.
DoubleClick DoubleClickAction(const Row& row, int thisStore);

// The transfer runs between two stores without the hub: neither store is the hub's store
// number (compared as numbers; no hub: True).
bool IsStoreToStore(const QString& source, const QString& destination, const QString& hubStore);

// Sends a completed transfer again: its "W" lines, and its "C" lines when this site issued
// it (IssuedHere), get Poll "Y", the status "D" (this site is not the hub and the hub is on
// neither side) or "S", and the mark of a line carried before (zolDBRK_InvtXfer::kSentBefore
// in Spare3). False when no line was sent again or the update failed.
bool SendAgain(const QString& xferID, const QString& hubStore);

// Texts of the list's boxes.
inline const QString kCantEdit = QStringLiteral("Can't edit this Transfer");
inline const QString kCantTransferOut = QStringLiteral("Can't Transfer out this item");
inline const QString kCantEditItem = QStringLiteral("Can't Edit this item");
inline const QString kCantReceive = QStringLiteral("Can't Receive this this item");
inline const QString kCantDelete = QStringLiteral("Can't delete this Transfer");
inline const QString kFlaggedForTransferOut = QStringLiteral("This transfer has been flagged for Transfer Out.");
inline const QString kSelectToSend = QStringLiteral("Select Transfers to Send");
inline const QString kNoneIn30Days = QStringLiteral("No Transfers Found in last 30 days");
inline const QString kPathsFirst = QStringLiteral("Store Data paths should be defined before doing direct transfer.");

}  // namespace fwrTransferList
