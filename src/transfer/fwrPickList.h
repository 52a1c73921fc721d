#pragma once
// The transfer order (pick list) of the open transfer as text: its title, its four header
// lines, its table's column format, header and one row per line of
// fwrTransferLines::gTransferLines. The window side draws it into the print preview.
#include <QString>
#include <QStringList>
#include <functional>

namespace fwrPickList {

// Column format and header of the table ("<" left, ">" right, widths in twips). The stock
// number and the quantity columns are wide enough for a stock number and the headers on
// one line inside the document's cell padding; the description gives up what they take.
inline const QString kColumnFormat = QStringLiteral("<800|<1300|<1600|<2400|<1500|>1300|>1300;");
inline const QString kHeaderText = QStringLiteral("Line|S/L|ItemID|Description|Sub-Desc|Qty Xfer.|Qty Rec.;\r");
inline const QString kNotReceived = QStringLiteral("_____");
inline const QString kPrintQuestion = QStringLiteral("Print Transfer Order?");

// "TRANSFER ORDER" at the sending store, "TRANSFER ORDER (RECEIVED)" at the receiving one,
// "" elsewhere (stores compared as numbers with this site's).
QString Title();
// "Transfer No:", "Issued Date:", "Issued By:", "Issued From:", each a label, a TAB and
// its value.
QStringList HeaderLines(const QString& xferID);
// One row per line 1..UBound (an empty line gives none): the cells joined by "|", ended by a carriage return.
QStringList RowTexts();

// Unless the order was printed in this window, asks "Print Transfer Order?" (Yes/No);
// Yes runs `print`. True when it printed.
bool AskPrintOrder(bool printed, const std::function<void()>& print);

}  // namespace fwrPickList
