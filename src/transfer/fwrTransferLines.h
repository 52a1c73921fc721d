#pragma once
// The lines of the transfer open in the editor, held in memory until they are saved; the
// direct transfer engine reads them and marks the lines it applied.
#include <QString>
#include <QVector>

// One line of the open transfer.
struct TransferLine {
    QString XferID;          // the transfer's number ("0" when cleared)
    QString FromStore;       // the sending store as text ("0" when cleared)
    QString ToStore;         // the receiving store as text
    QString Spare;
    QString SL;              // the item's stored 8-character stock number
    qint32 InvUID{};         // the item's RecordNum
    QString ItemID;
    QString Description;
    QString SubDescription;
    float QtyOnXfer{};       // sent
    float QtyReceived{};     // received
    qint16 UnitsPerPack{};   // the item's QTYINPACK
    qint64 Cost{};           // Currency
    qint64 ExtCost{};        // Currency: Cost x QtyOnXfer, kept with every change of the quantity
    QString Issued;          // yyyymmdd
    float BaseQty{};         // the quantity before the change now being made
    qint16 LineCount{};      // the number given when loaded or added; never renumbered
    QString Status;          // a TransferStatus letter
    QString SCode;           // the sales code of the user who added it
    bool Transferred{};      // applied by the direct transfer engine
    QString Spare2;
    bool RcvChanged{};       // the received quantity was entered by hand
    QString StoredStatus;    // its row's status when this editor read or last wrote it ("": none)
};

namespace fwrTransferLines {

// 1-based: element 0 is never used, elements 1 to UBound() are the lines. An editor
// starts it with one cleared line (gp_ResetLines).
extern QVector<TransferLine> gTransferLines;
// The copy of the line under adjustment.
extern TransferLine gTransferLineEdit;

// Every text empty except XferID and FromStore ("0"), every number and flag zero.
void gpXferItem_LineItem_clear(TransferLine& line);
// The highest index (0 when there are no lines at all).
int UBound();
// One cleared line (element 1).
void gp_ResetLines();
// Forgets the lines (tests, a new run): no line at all.
void reset();

}  // namespace fwrTransferLines
