#pragma once
// The transfer editor's rules without its window: how the lines of the open transfer
// (fwrTransferLines::gTransferLines) are loaded, added from picks, deleted, sorted and
// totalled, and which "Issue To" store the editor takes. The window (frmTransferItems)
// draws the lines and calls these; its redraw is installed as the display hook.
#include <QString>
#include <QVector>
#include <functional>

struct TransferLine;

namespace fwrTransferItems {

inline const QString kNotFoundText = QStringLiteral("Inventory Item not found.  Press Add to find Item");
inline const QString kNotFoundTitle = QStringLiteral("Item Not Found");
inline const QString kValidNumber = QStringLiteral("Please enter a valid number.");
inline const QString kInTransit = QStringLiteral("Could not delete In Transit/Completed Transfer Item");
inline const QString kSameStore = QStringLiteral("Source and Destination cannot be the same store");

// "Default Order Quantity to 1": kept for the whole run, so the next editor opens ticked.
extern bool gbDefaultQtyOne;

// The open editor's state (one editor at a time).
extern qint16 giMode;          // 1 new, 2 edit, 4 receive
extern bool mbHasLines;        // lines were loaded or added since the editor opened
extern bool mbChanged;         // a line was deleted or a received quantity changed
extern int miLineCount;        // the transfer's lines
extern qint64 mcGrandTotal;    // Currency: the sum of the lines' ExtCost

// Starts an editor in `mode`: one cleared line, nothing loaded, no change.
void gp_Open(qint16 mode);
// Forgets the editor's state when it closes (gbDefaultQtyOne stays).
void gp_Close();

// The window's redraw of the grid from gTransferLines; called after loading and adding.
// Without one, the total is still recomputed.
void gp_SetDisplay(std::function<void()> display);
// The total recomputed from every line, then the display hook.
void gpXferItem_toGrid_display();
// The sum of ExtCost over every line.
qint64 GrandTotal();
// Cost x quantity, Currency.
qint64 ExtCost(qint64 cost, double qty);
// A typed or shown item code in the stored 8-character form ("" for a blank one).
QString StoredSL(const QString& code);

// The lines of `xferID` whose status is `status`, in the order the table returns them,
// appended to gTransferLines (the editor's cleared first line filled first). Sets
// gsXferID, gsStorePOReq and (a line marked "D") gbStoreToStore. A line's BaseQty is its
// QtyOnXfer when editing (mode 2) and, when receiving (mode 4), what its earlier receipts
// at this store added (fwrTransferSave::ReceivedQuantity). False when no line was read.
bool LoadTransferLines(const QString& xferID, const QString& status);

// The picks of gLookupSelections taken into the transfer: a pick of an item already on it
// adds to that line (BaseQty = what it held), another makes a new line "A"; picks of
// quantity 0 or with no code are skipped, and a pick whose item is found neither by stock
// number nor by ItemID adds nothing. Empties the picks; redraws when there are lines.
void gpXferItem_wNewItems_populate();
// The picks replaced by one: element 1 with this code and quantity.
void gp_SetSinglePick(const QString& code, double quantity);
// The quantity data lookup's pick as the transfer takes it: the absolute value of the
// typed number, to four decimals ("#####.00##").
double PickedQuantity(const QString& typed);

// Removes line i: cleared, the later lines moved up, the array one shorter (never below
// one element).
void gpXferItem_delete(int i);
// F4 after its question: "" when line i left the transfer (its stored row, when there is
// one, marked "V" with LineCount -1; the total and the count lowered), else the refusal: a
// received line, a line some of whose stock has left this store (its issue rows; it is on
// the road), or a stored line another station moved on since this window read it
// (fwrTransferSave::MovedOnSince, judged on the row read inside the write's transaction),
// which stays as it is, in the table and in the window (fwrTransferSave::ChangedElsewhereText),
// or a row that could not be read (fwrTransferSave::kCouldNotSave).
QString DeleteLine(int i);
// F6's refusal for line i ("" when it may be edited).
QString EditRefusal(int i);
// Takes the adjusted copy (gTransferLineEdit) back into line i, its ExtCost recomputed;
// the total follows.
void TakeEditedLine(int i);

// The "Utility" sorts, by the grid column 2 (S/L), 3 (ItemID), 10 (status text), 4
// (Description) or 5 (Sub-Desc): as text, ascending, without regard to case, lines of
// equal text kept in their order; the lines renumbered 1, 2, 3 ... in the new order.
void SortLines(int column);
// The text a sort column shows for a line.
QString ColumnText(const TransferLine& line, int column);

// "Issue To" typed in modes 1 and 2. "" when taken: gsDestinationStore is the store's
// number and gbStoreToStore follows it; else the refusal (the destination unchanged).
QString TakeIssueTo(const QString& text);
// "Issue To" as a save takes it, before anything is written, whatever started the save:
// the box's text when it is not the destination already (TakeIssueTo); nothing in mode 4.
// "" when the save may go on, else the refusal (nothing is to be saved).
QString TakeTypedIssueTo(const QString& text);

}  // namespace fwrTransferItems
