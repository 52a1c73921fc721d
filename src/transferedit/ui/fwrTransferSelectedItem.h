#pragma once
// The quantity data lookup's pick handed to the open transfer.
class frmQtyDataLookup;

namespace fwrGlobal {

// The last pick (gsPickSL, gsPickQty: its absolute value to four decimals) becomes the one
// pick of gLookupSelections, its row leaves the lookup's grid, and the open transfer
// takes it (a line added, or added to).
void TransferSelectedItem(frmQtyDataLookup& form);

}  // namespace fwrGlobal
