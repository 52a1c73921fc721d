#include "storeimport/pellStore_Rcv_Inventory.h"

#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellExchangeKinds.h"
#include "common/zolFormats.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "records/pellRecordCodec.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory_Vendors.h"

namespace M = ZolDBRK_MSDE;
namespace R = pellDBRK_Interface;
using zolDBRK_Inventory::gInventoryRec;
using zolDBRK_Inventory_Vendors::gInventoryVendorsRec;

namespace pellStore_Rcv_Inventory {

namespace {

constexpr int kInvt = R::tblInventory;
constexpr int kVendors = R::tblInventoryVendors;
constexpr int kCommon = R::tblCommon;
constexpr int kByRecordNum = 0, kBySL = 1, kByItemID = 2;

Switches gSwitches;
QString gLastFailure;

// What the merge just learnt of the item's record number, so that the save right after
// it does not read the same row again: the row it found is still table 5's current row,
// or no row has it. Valid for one save of that record number only.
enum class Known { Nothing, SameItemIsCurrent, NoRow };
Known gKnown = Known::Nothing;
qint32 gKnownRecordNum = 0;

// VB's Trim: blanks only.
QString trimBlanks(const QString& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && s.at(a) == QLatin1Char(' ')) ++a;
    while (b > a && s.at(b - 1) == QLatin1Char(' ')) --b;
    return s.mid(a, b - a);
}
// A CHAR column's value compares without its trailing blanks, as the database compares it.
QString rtrim(const QString& s) {
    qsizetype b = s.size();
    while (b > 0 && s.at(b - 1) == QLatin1Char(' ')) --b;
    return s.left(b);
}
bool switchOn(const QString& key) {
    return trimBlanks(rk_Text::gfs_ValueAfterKey(pellGlobal::gsTaskParameters, key, QStringLiteral(" "))) ==
           QLatin1String("Y");
}

bool readInvt(int key) { return M::DBOperation(kInvt, opGetEqual, key); }

// Deletes the item row of a record number (the engine's deleted-row log sees the row
// still in gInventoryRec). True when a row went.
bool deleteItem(qint32 recordNum) {
    const QString sql = QStringLiteral("DELETE FROM ") + M::gTableDefs().at(kInvt).TableName +
                        QStringLiteral(" WHERE RecordNum = ?");
    // The engine logs item deletions it recognises by the table's name; one named after
    // the store number alone is logged here.
    if (!sql.contains(QLatin1String("Invt"))) M::LogDeletedRecord(kInvt);
    bool ok = true;
    const qint32 n = M::ExecuteSQL(sql, {recordNum}, M::ExecMode::Data, &ok);
    return ok && n > 0;
}

// The store-kept fields of `from` into `to`.
void takeStoreKept(InventoryRecord& to, const InventoryRecord& from) {
    to.QtyOnHand = from.QtyOnHand;
    to.OnOrder = from.OnOrder;
    to.RegionID = from.RegionID;
    to.LastSold = from.LastSold;
    to.StoreRef = from.StoreRef;
    to.LocFront = from.LocFront;
    to.LocBack = from.LocBack;
    to.HasSold = from.HasSold;
}

// A new item at this store: nothing counted, sold or located yet.
void resetStoreKept(InventoryRecord& r) {
    r.QtyOnHand = 0;
    r.OnOrder = 0;
    r.RegionID = 0;
    r.LastSold = QString(8, QLatin1Char(' '));
    r.StoreRef = QString(30, QLatin1Char(' '));
    r.LocFront = QString(8, QLatin1Char(' '));
    r.LocBack = QString(8, QLatin1Char(' '));
    r.NotUsed = QStringLiteral(" ");
    r.HasSold = QStringLiteral("N");
}

// The line of a failed save: the import frame writes it, once (saveFailedText).
void fail(const QString& line) { gLastFailure = line; }

// ---- The two imports on the frame ---------------------------------------------------------------

class InventoryImport : public pellStore_Rcv_Frame::StoreImport {
public:
    using StoreImport::StoreImport;
    void ReadParameters() override {
        StoreImport::ReadParameters();
        gSwitches = Switches{};
        gSwitches.price = switchOn(QStringLiteral("HUBPRICE="));
        gSwitches.avgCost = switchOn(QStringLiteral("HUBCOST="));
        gSwitches.cost = switchOn(QStringLiteral("HUBACT="));
        gSwitches.minMax = switchOn(QStringLiteral("HUBMINMAX="));
        gSwitches.tax = switchOn(QStringLiteral("HUBTAX="));
        gSwitches.hubNew =
            rk_Text::gfs_ValueAfterKey(pellGlobal::gsTaskParameters, QStringLiteral("HUBNEW="), QStringLiteral(" "));
    }
    bool ImportFile() override {
        // COMMON is read afresh from the data folder of the run ...
        zolDBRK_Common::InitTable(kCommon, p_.dataFolder);
        R::ReadCommonRecord();
        // ... and given back to this station whatever the run found or raised.
        struct Restore {
            ~Restore() {
                M::CloseTable(kCommon);
                zolDBRK_Common::InitTable(kCommon, M::gsDBDataPath);
                R::ReadCommonRecord();
            }
        } restore;
        return StoreImport::ImportFile();
    }
};

}  // namespace

const Switches& switches() { return gSwitches; }
const QString& lastFailure() { return gLastFailure; }

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SINVTRCV"),
        .header = QStringLiteral("Importing Inventory"),
        .what = QStringLiteral("Inventory"),
        .code = QLatin1String(pellExchangeKinds::kHubItems),
        .table = kInvt,
        // A record with a blank stock number is passed over: no line, no change.
        .prepare = [](zolDBRK_Frame::TableModule&) { return !trimBlanks(gInventoryRec.SL).isEmpty(); },
        .save =
            [](pellStore_Rcv_Frame::StoreImport&) {
                const InventoryRecord fileRow = gInventoryRec;
                MergeInventoryRecord(fileRow);
                pellLog::ShowActivity(gInventoryRec.SL + QLatin1Char(' ') + gInventoryRec.Description, false);
                return SaveInventoryItem();
            },
        .saveFailedText = [](const zolDBRK_Frame::TableModule&) { return gLastFailure; },
    };
    return k;
}

const pellStore_Rcv_Frame::Kind& vendorKind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SINVTRCV"),
        .header = QStringLiteral("Importing Inventory"),
        .what = QStringLiteral("Inventory"),
        .code = QLatin1String(pellExchangeKinds::kHubItemVendors),
        .table = kVendors,
        .saveFailedText = [](const zolDBRK_Frame::TableModule&) { return gLastFailure; },
        .sections = {{
            .layout = pellExchangeKinds::Get(pellExchangeKinds::kHubItemVendors).sections.front(),
            // A section without a vendor code is passed over.
            .skip = [](const zolDBRK_Frame::TableModule&) { return trimBlanks(gInventoryVendorsRec.APCode).isEmpty(); },
            .save =
                [](pellStore_Rcv_Frame::StoreImport&) {
                    pellLog::ShowActivity(
                        QString::number(gInventoryVendorsRec.RecordNum) + QLatin1Char(' ') + gInventoryVendorsRec.APCode,
                        false);
                    return SaveAltVendor();
                },
        }},
    };
    return k;
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static InventoryImport i(kind());
    return i;
}
pellStore_Rcv_Frame::StoreImport& vendorImporter() {
    static pellStore_Rcv_Frame::StoreImport i(vendorKind());
    return i;
}

bool RunTask() {
    ReadParameters();
    pellMessage::ShowTaskHeader(kind().header, kind().site);
    auto result = [](pellStore_Rcv_Frame::StoreImport& imp, bool ok) {
        QString verb = QStringLiteral("Imported");
        if (const int n = imp.FailedRecords(); n > 0)
            verb += QStringLiteral(" (") + QString::number(n) +
                    QLatin1String(n == 1 ? " record failed)" : " records failed)");
        pellMessage::ShowTaskResult(kind().what, verb, ok);
    };
    const bool items = ImportInventoryFile();
    result(importer(), items);
    // The vendors run whatever the items gave.
    const bool vendors = ImportAltVendorsFile();
    result(vendorImporter(), vendors);
    return (items || importer().NothingListed()) && (vendors || vendorImporter().NothingListed());
}

void ReadParameters() {
    importer().ReadParameters();
    vendorImporter().ReadParameters();
}

bool ImportInventoryFile() { return importer().ImportFile(); }
bool ImportAltVendorsFile() { return vendorImporter().ImportFile(); }

// ---- Merge ----------------------------------------------------------------------------------------

void MergeInventoryRecord(const InventoryRecord& fileRow) {
    InventoryRecord file = fileRow;
    gKnown = Known::Nothing;
    zolDBRK_Inventory::ClearRecord();
    if (trimBlanks(file.SL).isEmpty()) return;  // cleared: passed over

    gInventoryRec.RecordNum = file.RecordNum;
    if (readInvt(kByRecordNum)) {
        const InventoryRecord store = gInventoryRec;
        // The record number and the stock number make the item: a changed item code
        // (or its letter case) does not make it another item.
        if (rtrim(store.SL) == rtrim(file.SL)) {
            if (file.Status == store.Status) takeStoreKept(file, store);
            if (!gSwitches.price) {
                file.Price = store.Price;
                file.Price2 = store.Price2;
            }
            if (!gSwitches.cost) file.Cost = store.Cost;
            if (!gSwitches.avgCost) file.AvgCost = store.AvgCost;
            if (!gSwitches.minMax) {
                file.MinQ = store.MinQ;
                file.MaxQ = store.MaxQ;
            }
            if (!gSwitches.tax) file.TaxCode = store.TaxCode;
            gInventoryRec = file;
            gInventoryRec.NotUsed = QStringLiteral(" ");
            gKnown = Known::SameItemIsCurrent;
            gKnownRecordNum = file.RecordNum;
            return;
        }
        // The record number is another item's here: a row holding the file's stock number,
        // failing that its item code, goes; the row of the record number is re-keyed by
        // the save.
        gInventoryRec.SL = file.SL;
        if (readInvt(kBySL)) {
            deleteItem(gInventoryRec.RecordNum);
        } else {
            gInventoryRec.ItemID = file.ItemID;
            if (readInvt(kByItemID)) deleteItem(gInventoryRec.RecordNum);
        }
    } else {
        gKnown = Known::NoRow;
        gKnownRecordNum = file.RecordNum;
    }
    resetStoreKept(file);
    gInventoryRec = file;
    gInventoryRec.NotUsed = QStringLiteral(" ");
}

// ---- Save -----------------------------------------------------------------------------------------

bool SaveInventoryItem() {
    InventoryRecord m = gInventoryRec;
    gLastFailure.clear();
    auto updateFailed = [&] {
        fail(QStringLiteral("Inventory Item [") + zolFormats::gfs_FormatSL(m.SL) + QStringLiteral("] Update Failed Err: ") +
             M::gsDBMessage);
    };
    const Known known = gKnownRecordNum == m.RecordNum ? gKnown : Known::Nothing;
    gKnown = Known::Nothing;
    const bool found = known == Known::SameItemIsCurrent || (known == Known::Nothing && readInvt(kByRecordNum));
    if (found) {
        // The row of the record number takes the merged record whole, its stock number
        // and item code included.
        gInventoryRec = m;
        gInventoryRec.Poll = QStringLiteral("N");
        bool ok = false;
        try {
            ok = M::DBOperation(kInvt, opUpdate, kByRecordNum);
        } catch (const zolRuntimeError& e) {
            M::gsDBMessage = e.description();
        }
        if (!ok) updateFailed();
        return ok;
    }

    bool rekeyed = false;
    gInventoryRec = m;
    if (readInvt(kBySL)) {
        rekeyed = ReinsertInventoryItem(m);
    } else {
        gInventoryRec = m;
        if (readInvt(kByItemID)) rekeyed = ReinsertInventoryItem(m);
    }
    if (rekeyed) return true;

    gInventoryRec = m;
    gInventoryRec.Poll = QStringLiteral("N");
    const bool ok = M::InsertRecord(kInvt);
    if (!ok && m.RecordNum != 0)
        fail(QStringLiteral("Inventory Item [") + zolFormats::gfs_FormatSL(m.SL) + QStringLiteral("] Insert Failed Err: ") +
             M::gsDBMessage);
    return ok || m.RecordNum == 0;
}

bool ReinsertInventoryItem(InventoryRecord& m) {
    InventoryRecord moved = gInventoryRec;
    const qint32 from = moved.RecordNum;
    moved.SL = m.SL;
    moved.ItemID = m.ItemID;
    moved.RecordNum = m.RecordNum;
    // The delete and the insert are one step: a row is never gone without its new self.
    if (!M::BeginTrans()) return false;
    bool ok = false;
    try {
        ok = deleteItem(from);
        if (ok) {
            gInventoryRec = moved;
            ok = M::InsertRecord(kInvt);
        }
    } catch (const zolRuntimeError&) {
        ok = false;
    }
    if (ok) ok = M::EndTrans();
    else M::AbortTrans();
    return ok;
}

// ---- Alternate vendors ----------------------------------------------------------------------------

bool SaveAltVendor() {
    const InventoryVendorsRecord v = gInventoryVendorsRec;
    gLastFailure.clear();
    const bool found = M::DBOperation(kVendors, opGetEqual, 0);
    gInventoryVendorsRec = v;
    bool ok = false;
    try {
        ok = M::DBOperation(kVendors, found ? opUpdate : opInsert, 0);
    } catch (const zolRuntimeError& e) {
        M::gsDBMessage = e.description();
    }
    if (!ok) {
        const QString status = QString::number(M::gTableDefs().at(kVendors).Status);
        fail(found ? QStringLiteral("Inventory Item [") + zolFormats::gfs_FormatSL(QString::number(v.RecordNum)) +
                         QStringLiteral("] Update Failed Err: ") + status
                   : QStringLiteral("Inventory Item [") + v.ItemID + QStringLiteral("] Insert Failed Err: ") + status);
    }
    return ok;
}

}  // namespace pellStore_Rcv_Inventory
