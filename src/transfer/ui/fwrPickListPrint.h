#pragma once
// The transfer order drawn into the print preview: the editor's F9 and the print-out that
// Accept offers.
#include <QString>

class QWidget;
class frmRKPRNT_PREVIEW;

namespace fwrPickListPrint {

// Draws the open transfer's order (fwrPickList) on the preview's document, which the
// caller has started and ends.
void PrintPickList(const QString& xferID, frmRKPRNT_PREVIEW& preview);
// Disables `editor` (when given; hidden too unless it runs modally, which hiding would end),
// shows the order in the preview modally and returns when the user has closed it; the
// editor is then shown and enabled again, its lines as they were.
void gp_PrintTransferOrder(const QString& xferID, QWidget* editor);

}  // namespace fwrPickListPrint
