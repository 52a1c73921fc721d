/*
 * Ties table slots to the modules that serve them and brings the database up in two passes.
 * gp_RegisterAll fills one shared registry; OpenAllTables installs it in the record engine, reads
 * the company row and uses its store number to describe the other start-up slots; ReopenAllTables
 * then opens slots 0 to 15 in turn. Registration has to come before OpenAllTables, because a slot
 * without a module is passed over when its table is described. The record callbacks at the end
 * hand their slot number straight to the registry.
 */
#include "transfer/fwrDBRK_Interface.h"

#include "common/zolError.h"
#include "records/ZolDBRK_MSDE.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Dept.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_Inventory_Vendors.h"
#include "tables/zolDBRK_InvtQuantity.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "tables/zolDBRK_LoginSec.h"
#include "tables/zolDBRK_Notes.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POHistory.h"
#include "tables/zolDBRK_POLine.h"
#include "tables/zolDBRK_SalesCodes.h"
#include "tables/zolDBRK_Store.h"
#include "tables/zolDBRK_Upc.h"
#include "tables/zolDBRK_Vendors.h"
#include "transfer/fwrGlobal.h"

namespace M = ZolDBRK_MSDE;

namespace fwrDBRK_Interface {

namespace {

// The slots described at start-up after COMMON, in their order; `perStore` ones take this
// store's number.
struct Step {
    int slot;
    bool perStore;
};
// These 15 entries and fwrCommon make up the 16 slots that ReopenAllTables opens, so a slot added
// below kStartupSlots needs an entry here as well. Slots 16 to 23 have modules but are not
// described at start-up.
const Step kOrder[] = {
    {fwrInventory, true}, {fwrInventoryVendors, true}, {fwrUpc, true},    {fwrInvtXfer, false},
    {fwrInvtQuantity, false}, {fwrVendors, false},     {fwrNotes, false}, {fwrSalesCodes, false},
    {fwrSerial, false},   {fwrStore, false},           {fwrLoginSec, false}, {fwrPOHistory, true},
    {fwrDept, false},     {fwrPOHeader, false},        {fwrPOLine, false},
};

// Describes one slot through its module. OpenAllTables ignores the result, so one slot that fails
// does not keep the following ones from being described; an exception other than zolRuntimeError
// still gets out.
bool init(int t, const zolDBRK_Frame::InitArgs& args) {
    auto* m = registry().Module(t);
    // fwrSerial (slot 9) takes this way out: it is listed in kOrder but gp_RegisterAll gives it no
    // module.
    if (!m) return true;  // no module serves it yet
    try {
        m->InitTable(t, args);
        return true;
    } catch (const zolRuntimeError&) {
        // The slot's open mark stays clear; ReopenAllTables reports it.
        return false;
    }
}

}  // namespace

// The static inside the function is built at the first call, so the registry can be used whatever
// order the program's globals are set up in.
zolTableRegistry& registry() {
    static zolTableRegistry r;
    return r;
}

void gp_RegisterAll() {
    auto& r = registry();
    r.Register(fwrCommon, zolDBRK_Common::module());
    r.Register(fwrNotes, zolDBRK_Notes::module());
    r.Register(fwrSalesCodes, zolDBRK_SalesCodes::module());
    // These six slots share one module and its one record, so copy a value that must outlive a
    // read through another of them.
    for (int t : {fwrInventory, fwrInventory16, fwrInventory17, fwrSourceInventory, fwrDestInventory, fwrInventory20})
        r.Register(t, zolDBRK_Inventory::module());
    r.Register(fwrUpc, zolDBRK_Upc::module());
    r.Register(fwrVendors, zolDBRK_Vendors::module());
    r.Register(fwrInventoryVendors, zolDBRK_Inventory_Vendors::module());
    for (int t : {fwrPOHistory, fwrSourcePOHistory, fwrDestPOHistory}) r.Register(t, zolDBRK_POHistory::module());
    r.Register(fwrStore, zolDBRK_Store::module());
    r.Register(fwrLoginSec, zolDBRK_LoginSec::module());
    r.Register(fwrDept, zolDBRK_Dept::module());
    r.Register(fwrPOHeader, zolDBRK_POHeader::module());
    r.Register(fwrPOLine, zolDBRK_POLine::module());
    for (int t : {fwrInvtXfer, fwrDestInvtXfer}) r.Register(t, zolDBRK_InvtXfer::module());
    r.Register(fwrInvtQuantity, zolDBRK_InvtQuantity::module());
    // Slot 9 (serial numbers) comes with its module.
}

bool OpenAllTables() {
    M::gsDBDataPath = goDataPath().DataPath();
    M::giTableCount = kSlotCount;
    M::gbFwrProgram = true;
    registry().install();
    M::OpenDatabase();
    // COMMON gets no store number, since the number for the other tables is read out of its own
    // row.
    init(fwrCommon, {M::gsDBDataPath, {}, {}, {}});
    auto& common = zolDBRK_Common::gCommonRec;
    bool opened = false;
    try {
        // The row is read only if the table opened; a failed open, a failed read and an exception
        // all end the same way.
        opened = M::OpenTable(fwrCommon) && M::DBOperation(fwrCommon, opStepFirst, -1);
    } catch (const zolRuntimeError&) {
        opened = false;
    }
    // Without the company row the store is unknown: describing store 0's tables (or
    // taking the site for the hub) would put this store's stock in the wrong tables.
    if (!opened) return false;
    const QString store = QString::number(common.StoreNumber);
    fwrGlobal::gsSourceStore = fwrGlobal::gsDestinationStore = fwrGlobal::gsViewStore = store;
    // The three store values above are already set when this open fails, so a false result does
    // not mean that they are blank.
    if (!M::OpenDatabase()) return false;
    const QString dataPath = goDataPath().DataPath();
    // With store 3, fwrUpc is described with "3" and fwrNotes with an empty store.
    for (const Step& s : kOrder) init(s.slot, {dataPath, s.perStore ? store : QString(), {}, {}});
    return true;
}

bool ReopenAllTables() {
    for (int t = 0; t < kStartupSlots; ++t) {
        bool ok = false;
        try {
            ok = M::OpenTable(t);
        } catch (const zolRuntimeError&) {
            ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

void CloseAllTables() {
    auto& defs = M::gTableDefs();
    // Both limits count: giTableCount can be larger than the list of descriptors, for instance
    // while that list is still empty.
    for (int t = 0; t < M::giTableCount && t < static_cast<int>(defs.size()); ++t)
        if (defs[t].IsOpen) M::CloseTable(t);
}

void LoadRecord(int t) { registry().LoadRecord(t); }
void StoreRecord(int t) { registry().StoreRecord(t); }
void SetKey(int t, int key) { registry().SetKey(t, key); }
QString InsertValues(int t) { return registry().InsertValues(t); }

}  // namespace fwrDBRK_Interface
