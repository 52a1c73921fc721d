#pragma once
// Task SINVTRCV: the store takes the hub's item master. HBIV (packed 328-byte item
// records, HBIV<MMDDhhmm><store>.ZIP) is merged row by row into invt<TOSTORE>: the hub
// owns descriptions, codes and flags; the store keeps what it counts (stock, on order,
// region, last sold, store reference, locations, sold flag) while the item and its
// status are the same, and its prices, costs, min/max and tax code unless the task line
// hands them to the hub (HUBPRICE=Y, HUBACT=Y cost, HUBCOST=Y average cost, HUBMINMAX=Y,
// HUBTAX=Y). An item is identified by its record number; store rows that clash with it
// are deleted or re-keyed, always inside the package's transaction. Then HBAV ("[ALT
// VENDOR]" sections) gives each item's first alternate vendor into InvtVendors<TOSTORE>.
//
// During the item import the COMMON slot points at DATAPATH's COMMON row; it is pointed
// back at this station's data folder after every run, whatever the run found.
#include "storeimport/pellStore_Rcv_Frame.h"
#include "tables/zolDBRK_Inventory.h"

namespace pellStore_Rcv_Inventory {

// The task line's hand-over switches: each on when its value, blanks trimmed, is "Y".
struct Switches {
    bool price = false;    // HUBPRICE=: Price, Price2
    bool avgCost = false;  // HUBCOST=: AvgCost
    bool cost = false;     // HUBACT=: Cost
    bool minMax = false;   // HUBMINMAX=: MinQ, MaxQ
    bool tax = false;      // HUBTAX=: TaxCode
    QString hubNew;        // HUBNEW=: read, used nowhere
};

// The two kinds of the task (items HBIV into table 5; vendors HBAV into table 21).
const pellStore_Rcv_Frame::Kind& kind();
const pellStore_Rcv_Frame::Kind& vendorKind();
pellStore_Rcv_Frame::StoreImport& importer();
pellStore_Rcv_Frame::StoreImport& vendorImporter();

// The switches of the last ReadParameters.
const Switches& switches();

// Parameters, "Importing Inventory" / "STORE", the item import and its result line,
// then the vendor import and its result line ("Inventory Imported", then "Inventory
// Alternate Vendors Imported", each with "No " in front when it failed). True when each
// of the two imported every package it listed (or listed none).
bool RunTask();
// The frame's keys and the switches, for both imports.
void ReadParameters();
// The items: COMMON pointed at DATAPATH and read afresh, the frame's run over the HBIV
// packages, COMMON pointed back at this station's data folder. True when every package
// handled was imported.
bool ImportInventoryFile();
// The alternate vendors over the HBAV packages.
bool ImportAltVendorsFile();

// Leaves in gInventoryRec the file row merged with the store's row of the same record
// number (see the header comment), or a cleared record when the file row's SL is blank.
// Rows of other record numbers that hold the file row's SL (else its ItemID) are
// deleted when the record number belongs to another item.
void MergeInventoryRecord(const InventoryRecord& fileRow);
// Writes the merged record in gInventoryRec (Poll "N"): updates the row of its record
// number, else re-keys the row of its SL (else ItemID), else inserts it. True when
// written; a failure is shown and logged.
bool SaveInventoryItem();
// Moves the store row in gInventoryRec to m's record number, SL and ItemID, its other
// values kept. Delete and insert stand or fall together. True when moved.
bool ReinsertInventoryItem(InventoryRecord& m);
// Updates the item's first vendor row (key 0, RecordNum) or inserts one. True when
// written; a failure is shown and logged.
bool SaveAltVendor();

// The last failure line of a save (for the frame's failed-record line).
const QString& lastFailure();

}  // namespace pellStore_Rcv_Inventory
