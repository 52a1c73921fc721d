#pragma once
// Task SPRCCRCV: the store takes the hub's price changes (HBPC, tab-separated lines, in
// HBPC<MMDDhhmm><store>.ZIP). Every line is shown and copied, as it came, to
// PRCC<store>.LST in the data folder, which afterwards holds the lines of the last
// payload read (written beside it and renamed into place). With UPDATEXFR=Y each line
// also changes its item in invt<TOSTORE>: cost, price, status "D" when the sixth field
// is "N", poll flag "Y", logged by an item-history row before ("Us") and after ("Uf")
// the change; the line and its history rows stand or fall together. A line whose item
// the store does not have is passed over; a line of fewer than six fields, or whose cost
// or price is no number, is a failed record.
#include "storeimport/pellStore_Rcv_Frame.h"

#include <optional>

namespace pellStore_Rcv_PriceChanges {

// One line's change: fields 0 (item code), 2 (cost), 3 (price) and 5 ("N": deleted).
struct PriceChange {
    QString sl;           // the item code at its 8 characters
    qint64 cost = 0;      // currency
    qint64 price = 0;     // currency
    bool deleted = false;
};

const pellStore_Rcv_Frame::Kind& kind();
pellStore_Rcv_Frame::StoreImport& importer();
// The task entry (see StoreImport::RunTask).
bool RunTask();

// The change a line asks for, the amounts read with "." as decimal point; nothing, and
// `why` saying what is wrong, when the line has fewer than six fields or its cost or
// price is no number.
std::optional<PriceChange> ParsePriceChangeLine(const QString& line, QString& why);
// Applies a change to its item of table 5 between its two history rows. True when done
// (an item the store does not have included); False when the item's update was refused.
bool ApplyPriceChange(const PriceChange& change);

}  // namespace pellStore_Rcv_PriceChanges
