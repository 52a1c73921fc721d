#pragma once
// Task SQPRCRCV: the store takes the hub's quantity prices (HBQP, packed 25-byte
// quantity-price records, in HBQP<MMDDhhmm><store>.ZIP) into qprice. A package replaces
// the price breaks of every item it names: the store's rows of an item are deleted once,
// before the package's first row of that item is stored, so every row the package holds
// for the item stays, adjacent or not (item 0 alike). Items the package does not name
// keep their rows.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_QtyPricing {

const pellStore_Rcv_Frame::Kind& kind();
pellStore_Rcv_Frame::StoreImport& importer();
// The task entry (see StoreImport::RunTask).
bool RunTask();

// Stores gQPriceRec, first deleting the store's rows of its item when this package has
// not stored a row of that item yet; True when stored.
bool SaveQtyPrice();

}  // namespace pellStore_Rcv_QtyPricing
