#pragma once
// Task SPPRCRCV: the store takes the hub's promotions (HBPP: "[PROMO]" sections of every
// field of a row, dates as M/d/yyyy with the time of day, in HBPP<MMDDhhmm><store>.ZIP)
// into its promotions table. A promotion is the hub's by its number (UniqueID): the row
// of that number is written over, another promotion of the same item and start date
// included or not; a number the store does not hold is added.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_PromoPrices {

const pellStore_Rcv_Frame::Kind& kind();
pellStore_Rcv_Frame::StoreImport& importer();
// The task entry (see StoreImport::RunTask).
bool RunTask();
// Updates the row of gPromoPricingRec's UniqueID, else inserts the record; shows "Item
// Update" or "Item Insert" once written (its activity line is the kind's). True when written.
bool SavePromoPrice();

}  // namespace pellStore_Rcv_PromoPrices
