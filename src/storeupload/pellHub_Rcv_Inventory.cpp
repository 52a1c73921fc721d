/*
 * Feeds stores' item packages through the hub import frame, with the kind's steps all working on
 * the one shared record gInventoryRec. For each package the frame calls ReadPayload, which lends a
 * reject report to the save for as long as the payload is read. Records go through prepareItem
 * first, then are written a page at a time. SaveItem runs when records are saved singly, as after
 * a failed page, and hands each refused item to writeReject.
 */
#include "storeupload/pellHub_Rcv_Inventory.h"

#include "common/zolFormats.h"
#include "exchange/pellSendFiles.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Inventory.h"

namespace pellHub_Rcv_Inventory {

namespace {

using zolDBRK_Inventory::gInventoryRec;
constexpr int kInv = pellDBRK_Interface::tblInventory;

// An item without its record number is no item of the hub's.
bool prepareItem(zolDBRK_Frame::TableModule&) {
    if (gInventoryRec.RecordNum <= 0) return false;
    // Set here because the kind has no rewrite step: a page inserts the record as this step leaves
    // it, so both ways of saving store the same values.
    gInventoryRec.Poll = QStringLiteral("Y");
    gInventoryRec.NotUsed = QStringLiteral(" ");
    return true;
}

}  // namespace

const pellRecordCodec::SectionLayout& rejectSection() {
    using pellRecordCodec::Form;
    static const pellRecordCodec::SectionLayout layout{
        QStringLiteral("INVENTORY"),
        {{QStringLiteral("SL")}, {QStringLiteral("ItemID")}, {QStringLiteral("Description")},
         {QStringLiteral("SubDescription")}, {QStringLiteral("ReorderFlag")}, {QStringLiteral("Serialized")},
         {QStringLiteral("HasSold")}, {QStringLiteral("VendorCode")}, {QStringLiteral("Price"), Form::Str},
         {QStringLiteral("Cost"), Form::Str}, {QStringLiteral("QtyOnHand"), Form::Str},
         {QStringLiteral("MinQ"), Form::Str}, {QStringLiteral("MaxQ"), Form::Str},
         {QStringLiteral("QTYINPACK"), Form::Str}, {QStringLiteral("TaxCode")}, {QStringLiteral("DeptCode")},
         {QStringLiteral("PriceFactor")}, {QStringLiteral("OnOrder"), Form::Str},
         {QStringLiteral("AvgCost"), Form::Str}, {QStringLiteral("Notes")}, {QStringLiteral("Kit")},
         {QStringLiteral("Poll")}, {QStringLiteral("Scalable")}, {QStringLiteral("FoodStamp")}}};
    return layout;
}

const pellHub_Rcv_Frame::HubKind& kind() {
    // The cast in save holds only while an InventoryImport runs this kind. Pages bypass SaveItem,
    // so a refused item reaches the report from the single-record pass alone.
    static const pellHub_Rcv_Frame::HubKind k{
        .kind = {.taskCode = QStringLiteral("HINVTRCV"),
                 .header = QStringLiteral("Importing Store Inventory"),
                 .what = QStringLiteral("Inventory"),
                 .code = QStringLiteral("STIV"),
                 .table = kInv,
                 .prepare = prepareItem,
                 .save = [](pellStore_Rcv_Frame::StoreImport& i) { return static_cast<InventoryImport&>(i).SaveItem(); }},
        .failedItem = QStringLiteral("Inventory Item"),
        .failedKey = [] { return zolFormats::gfs_FormatSL(gInventoryRec.SL); },
        .paged = true,
        .keepRecord = pellHub_Rcv_Frame::KeepByCopy(gInventoryRec),
    };
    return k;
}

// The namespace's kind(): inside the class the name is the frame's accessor.
InventoryImport::InventoryImport() : HubImport(pellHub_Rcv_Inventory::kind()) {}

void InventoryImport::ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) {
    // Every package read leaves the report of its own rejects in place of an earlier
    // package's: opened at the first reject, and empty when there was none.
    pellSendFiles::ExchangeFile report(BaseName() + QStringLiteral(".ERR"), false);
    // Points at a local object, so it must be cleared on both ways out, the throwing one included,
    // or a later save would write through a dangling pointer.
    report_ = &report;
    rejected_ = false;
    try {
        HubImport::ReadPayload(payload, tally);
    } catch (...) {
        report_ = nullptr;
        throw;
    }
    report_ = nullptr;
    if (rejected_) {
        report.finish();
    } else {
        report.discard();
        pellHub_Rcv_Frame::WriteEmptyReport(report.path());
    }
}

bool InventoryImport::SaveItem() {
    bool ok = false;
    try {
        // A refusal comes back as false or as an exception; both are reported, and the exception
        // is passed on so the caller still sees the failure.
        ok = UpsertTelling(0);
    } catch (...) {
        writeReject();
        throw;
    }
    if (!ok) writeReject();
    return ok;
}

void InventoryImport::writeReject() {
    QIODevice* out = report_ ? report_->device() : nullptr;
    if (!out) return;
    // Set only once a device is there: if none could be had, ReadPayload takes the empty-report
    // branch instead of finishing.
    rejected_ = true;
    pellRecordCodec::SectionWriter w(*out);
    w.section(rejectSection(), Module());  // a report: a write that fails is passed over
}

InventoryImport& importer() {
    // One instance, built at the first call; it carries the report state, so two payloads must not
    // be read at once.
    static InventoryImport i;
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_Inventory
