#pragma once
// Table 14, the lines of stock transfers between stores (INVTXFER), the common ground of
// zolFwr (which enters, sends, receives and completes transfers) and zolPell (which
// carries the lines between sites as [TRANSFER] sections and moves their status on).
// One row is one item line; every line of a transfer carries its XferID. No key is unique.
//
// Store numbers: StoreRecord and keys 1 and 2 align FromStore and ToStore in the record
// itself ("12" and "0012" both become "  12", a blank "   0", a longer number keeps its
// last four digits), and the record keeps them so; an insert writes them as the record
// holds them; a load gives them to the record trimmed.
//
// PO: the column holds ten characters, the record eight. An update keeps a column value
// whose first eight characters are the record's, so a ten-character reference survives a
// change of the line's status.
#include "records/zolDBRK_Frame.h"

// One transfer line, in column order.
struct InvtXferRecord {
    QString XferID;      // text 10: 5-digit counter, "X", the issuing store in 4 digits
    QString FromStore;   // text 4
    qint32 InvUID{};     // the item's RecordNum
    qint32 Spare1{};
    QString ItemID;      // text 15: the item code
    float QtyReceived{};
    float QtyOnXfer{};
    QString ToStore;     // text 4
    QString PO;          // text 8 over a 10-character column
    QString Issued;      // text 8: yyyymmdd
    QString Updated;     // text 8: yyyymmdd
    QString SCode;       // text 8: a user's sales code
    QString Status;      // text 1: a TransferStatus letter
    qint16 LineCount{};  // the line's number within its transfer
    QString Poll;        // text 1: "Y" to be sent, blank once sent
    QString Spare2;      // text 23: zolFwr marks some lines "D"
    QString Spare3;      // text 24: kSentBefore once the sending store has sent the line again
};

namespace zolDBRK_InvtXfer {

// TransferStatus letters.
inline constexpr char kActive[] = "A", kSent[] = "S", kPendingOut[] = "T", kDirect[] = "D", kPendingReceive[] = "R",
                      kCompleted[] = "C", kException[] = "E", kPending[] = "P", kWaiting[] = "W", kDeleted[] = "X";

// Spare3 of a line the sending store has sent again (Send Again of a completed transfer):
// the line has been carried to the receiving store before, so its stock may have been
// received there already. No exchange file carries Spare3; it stays the sending store's own.
inline constexpr char kSentBefore[] = "SENT BEFORE";
inline bool SentBefore(const ::InvtXferRecord& line) { return line.Spare3.trimmed() == QLatin1String(kSentBefore); }

extern ::InvtXferRecord gInvtXferRec;

zolDBRK_Frame::TableModule& module();

// A store number as the table holds it after an update: the number the text begins with
// (leading blanks skipped; no digits: 0), right-aligned in four characters, only the
// last four kept.
QString AlignedStore(const QString& store);

// The transfer's PO number in the POHistory rows of its lines: the first five characters
// of the trimmed XferID, "X", its last two (00001X0012 gives 00001X12).
QString TransferPO(const QString& xferID);

}  // namespace zolDBRK_InvtXfer
