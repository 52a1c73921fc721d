#pragma once
// What zolFwr alone does with the transfer table: hands out transfer numbers, names a
// line's status, works out a transfer's status from its lines, and deletes a transfer
// (its lines marked "X", the stock its issue rows took and nobody can have received given
// back, the deletion logged to XferLog.log in the data folder).
//
// A transfer number (XferID) is the five-digit counter, "X" and the issuing store as
// "000#": counter 1 at store 12 is 00001X0012. The counter lives in ZOL.INI, which every
// station of the site shares.
#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

namespace zolDBRK_InvtXfer_ops {

// The counter's place in ZOL.INI.
inline const QString kIniSection = QStringLiteral("INVENTORY");
inline const QString kIniKey = QStringLiteral("Last TransferID Processed");
// The lock file beside ZOL.INI that every station takes while it steps the counter.
inline const QString kCounterLock = QStringLiteral("ZOL.INI.lck");
inline const QString kXferLog = QStringLiteral("XferLog.log");

// Why New opens nothing.
inline const QString kNumberNotSaved =
    QStringLiteral("The transfer number could not be saved in ZOL.INI.\r\nNo transfer was started.");
inline const QString kNumbersExhausted =
    QStringLiteral("All 99999 transfer numbers are in use.\r\nNo transfer was started.");

// The next free counter as five digits, after the last one handed out: read from ZOL.INI,
// stepped past 99999 to 1 and past every number the transfer table of `slot` holds, and
// written back, all under the counter's lock; gInvtXferRec.XferID then holds the full
// number. Empty when ZOL.INI could not be written, the lock could not be had, or every
// number is in use; `failure` (when given) then receives the box text.
QString NextTransferNumber(qint16 slot, QString* failure = nullptr);
// The full XferID for a counter text: a 10-character text unchanged; otherwise the
// trimmed text ("1" when its value is above 99999) as "0000#", "X", this store as "000#",
// the last ten characters of that.
QString MakeXferID(const QString& text);
// This store's POHistory table, where a transfer line's issue and receipt rows are
// (zolDBRK_POHistory::TransferRows).
QString HistoryTable();

// The text of a status letter (compared exactly; other letters give ""). S and T read
// gInvtXferRec.ToStore: at the hub, a line addressed to this store is "Sent (Transfer
// Request)".
QString gfs_StatusText(const QString& letter);
// The first of T, S, A, R, C, V, P among the transfer's lines, else "E". Leaves the last
// line read in gInvtXferRec.
QString gfs_OverallStatus(const QString& xferID);

// Deletes the transfer: each of its lines (one transaction per line) is marked "X", and the
// stock that left this store under it (the transfer's issue rows, "X" rows of this store's
// POHistory) and has not been received anywhere this site can see (the receipt rows of the
// receiving store's POHistory, where this database holds that table, as a hub does) is given
// back, the issue rows of what is given back removed; the line is logged. A line already
// marked "X" is left as it is. A transfer with a line whose stock this site cannot account
// for is not touched (DeleteRefusal); `refusal` (when given) then receives the box text. The
// result is that of the last line's rewrite; False when no line was found, the transfer was
// refused, or a line's transaction failed.
bool DeleteTransfer(const QString& xferID, QString* refusal = nullptr);
// Why the transfer cannot be deleted, "" when it can: one of its lines came to this store
// from another store (CannotDeleteIncomingText), or one of its lines has left this store
// and been carried to the receiving store (completed here, or sent again since), and this
// site cannot see that store's receipt rows showing the whole line arrived there; giving its
// stock back could then count it twice, at both stores.
QString DeleteRefusal(const QString& xferID);
// The box of a refused delete (title kDeleteRefusedTitle).
QString CannotDeleteText(const QString& xferID, const QString& toStore);
// The box of a refused delete at the receiving store: a line that came here from another
// store (not a request saved here that nobody has issued, "A" or "T") is received, never
// deleted, since its stock has left that store.
QString CannotDeleteIncomingText(const QString& xferID, const QString& fromStore);
inline const QString kDeleteRefusedTitle = QStringLiteral("Validation");
// Appends "mm/dd/yy", the XferID (10 characters), the item's stored SL (empty when the
// item is gone), gsUserID and "Deleted", TAB-separated, CR LF, to XferLog.log.
void WriteXferLog(const QString& xferID, qint32 recordNum);

// Runs `writes` in one write transaction (ZolDBRK_MSDE::BeginWriteTrans): committed when
// it returns True, rolled back when it returns False or throws. True when committed.
bool RunInTransaction(const std::function<bool()>& writes);
// Inside such a transaction: hold one line's row of this database's transfer table, or
// one item's row, until the transaction ends, so that another station changing the same
// line or stock waits for this one, and what is read next is what it committed. False
// after an error.
bool HoldLine(const QString& xferID, qint32 invUID);
bool HoldItem(qint32 recordNum);

// The date and time this module writes (the clock unless tests set one; invalid: the clock).
QDateTime gfd_Now();
void setClockForTests(const QDateTime& now);

}  // namespace zolDBRK_InvtXfer_ops
