/*
 * Keeps the open transfer's lines in a shared array whose element 0 is a filler, so two elements
 * mean one line.
 */
#include "transfer/fwrTransferLines.h"

namespace fwrTransferLines {

QVector<TransferLine> gTransferLines;
TransferLine gTransferLineEdit;

void gpXferItem_LineItem_clear(TransferLine& line) {
    line = TransferLine{};
    line.XferID = line.FromStore = QStringLiteral("0");
}

int UBound() { return gTransferLines.isEmpty() ? 0 : static_cast<int>(gTransferLines.size()) - 1; }

void gp_ResetLines() {
    // Resizing keeps elements already there, so both are cleared explicitly.
    gTransferLines.resize(2);
    gpXferItem_LineItem_clear(gTransferLines[0]);
    gpXferItem_LineItem_clear(gTransferLines[1]);
}

void reset() {
    gTransferLines.clear();
    gpXferItem_LineItem_clear(gTransferLineEdit);
}

}  // namespace fwrTransferLines
