/*
 * Hands one lookup pick over in three steps. The pick must be stored as the sole selection before
 * the closing populate call, which takes it.
 */
#include "transferedit/ui/fwrTransferSelectedItem.h"

#include "lookup/GridSetUpBackOffice.h"
#include "lookup/ui/frmQtyDataLookup.h"
#include "transferedit/fwrTransferItems.h"

namespace fwrGlobal {

void TransferSelectedItem(frmQtyDataLookup& form) {
    fwrTransferItems::gp_SetSinglePick(GridSetUpBackOffice::gsPickSL,
                                       fwrTransferItems::PickedQuantity(GridSetUpBackOffice::gsPickQty));
    form.RemovePickedRow();
    fwrTransferItems::gpXferItem_wNewItems_populate();
}

}  // namespace fwrGlobal
