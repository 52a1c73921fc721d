#pragma once
// Task SNAMERCV: the store takes the hub's customers (HBNA, packed 502-byte customer
// records, in HBNA<MMDDhhmm><store>.ZIP) into its customer table. A customer is known by
// its code; the hub owns the customer numbers, so a store row that holds the hub's number
// under another code is moved aside (number + 100000 for a known customer taking its
// number, + 50000 for a new one), in the same savepoint as the customer's write. A known
// customer keeps the store's sales total, discount and balances unless HUBSALES=Y (sales
// total) or HUBCONBAL=Y (balances) says otherwise; a new one starts at zero unless told
// the same. Every customer written takes this store's number (ORGSTORE=Y: the hub's) and
// a blank poll flag. A customer the store changed since its last upload (its poll flag
// "Y") keeps what the store keyed in and its flag; the fields the hub owns (number, sales
// total and balances as the switches say, billing) follow the hub even so. A payload that
// is not a whole number of records is not read at all.
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_Names {

// The switches of a run (each on only for "Y").
struct Switches {
    bool hubSales = false;
    bool hubConBal = false;
    bool orgStore = false;
};

const pellStore_Rcv_Frame::Kind& kind();
pellStore_Rcv_Frame::StoreImport& importer();
bool RunTask();
// Writes the customer in gNamesRec as told above; True when written.
bool SaveName(const Switches& s, int targetStore);

}  // namespace pellStore_Rcv_Names
