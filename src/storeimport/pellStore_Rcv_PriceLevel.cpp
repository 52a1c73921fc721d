/*
 * Replaces the store's price level table with the rows of one package, inside a single savepoint.
 * ReadPayload deletes the old rows, lets the base class read the sections and count them in the
 * tally, then keeps or undoes the whole from those counts. Rows are written a page at a time by
 * PriceLevelPage or singly by SavePriceLevel; both pass the record through the global
 * gPriceLevelsRec and take their numbers from nextPriceLevelNumber.
 */
#include "storeimport/pellStore_Rcv_PriceLevel.h"

#include "common/zolError.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolBatch.h"
#include "records/zolDBRK_Frame.h"
#include "tables/zolDBRK_PriceLevels.h"

#include <algorithm>

namespace M = ZolDBRK_MSDE;
namespace P = pellImportPackage;
using zolDBRK_PriceLevels::gPriceLevelsRec;

namespace pellStore_Rcv_PriceLevel {

namespace {
constexpr int kPriceLevels = pellDBRK_Interface::tblPriceLevels;

// The number the next row takes: numbers start at 1, a row numbered 0 counts as one
// without a number. Leaves gPriceLevelsRec as it was.
qint32 nextPriceLevelNumber() {
    // The caller's record may be waiting in the global to be inserted, as in SavePriceLevel, so it
    // is put back after the lookup.
    const PriceLevelsRecord kept = gPriceLevelsRec;
    const qint32 next = std::max<qint32>(1, zolDBRK_PriceLevels::NextUniqueID());
    gPriceLevelsRec = kept;
    return next;
}

// A page of price levels inserted in one batch, numbered on from the table's highest
// number as SavePriceLevel numbers them one after another.
class PriceLevelPage : public pellStore_Rcv_Frame::RecordsPage<PriceLevelsRecord> {
public:
    PriceLevelPage() : RecordsPage(gPriceLevelsRec) {}
    bool Save(pellStore_Rcv_Frame::StoreImport& imp) override {
        zolDBRK_Frame::TableModule& m = imp.Module();
        // Asked once per page and counted on in memory, because the page's rows reach the table
        // only with WriteRows: if 41 is next, three records get 41, 42 and 43.
        qint32 next = nextPriceLevelNumber();
        QStringList columns;
        std::vector<QVariantList> rows;
        rows.reserve(records_.size());
        for (const PriceLevelsRecord& r : records_) {
            // InsertRow is handed no record, so each one goes into the global first; the global is
            // left holding the page's last record.
            gPriceLevelsRec = r;
            gPriceLevelsRec.UniqueID = next++;
            QVariantList values;
            m.InsertRow(columns, values);
            rows.push_back(std::move(values));
        }
        M::WriteRows(kPriceLevels, M::RowsWrite::Insert, columns, rows);
        return true;
    }
};

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SPRLRCV"),
        .header = QStringLiteral("Importing Price Levels"),
        .what = QStringLiteral("Price Level"),
        .code = QStringLiteral("HBPL"),
        .names = pellStore_Rcv_Frame::PackageNames::Exact,
        .table = kPriceLevels,
        .pages = [] { return std::make_unique<PriceLevelPage>(); },
        .saveFailedText = [](const zolDBRK_Frame::TableModule&) { return QStringLiteral("Item Already Imported"); },
        .activity =
            [](const zolDBRK_Frame::TableModule&) { return gPriceLevelsRec.SL + QLatin1Char(' ') + gPriceLevelsRec.Level; },
        .sections = {{.layout = pellExchangeKinds::Get("HBPL").sections.front(),
                      .save = [](pellStore_Rcv_Frame::StoreImport&) { return SavePriceLevel(); }}},
    };
    return k;
}

// The name is qualified because a plain kind() here would find StoreImport's own member, on a base
// not yet constructed.
PriceLevelImport::PriceLevelImport() : StoreImport(pellStore_Rcv_PriceLevel::kind()) {}

void PriceLevelImport::ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) {
    // Begun outside the try, so a savepoint that never started is not aborted.
    if (!M::BeginTrans())
        throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("The price levels' savepoint could not be begun"));
    try {
        M::Execute(QStringLiteral("DELETE FROM ") + M::gTableDefs().at(kPriceLevels).TableName);
        StoreImport::ReadPayload(payload, tally);
        // The last page's lines come once it is written: a Stop pressed while they were
        // shown ends this package too.
        if (!tally.stopped) KeepReading(tally);
    } catch (...) {
        M::AbortTrans();
        throw;
    }
    // One failed row undoes all: 200 stored and 1 failed goes to AbortTrans. Requiring a stored
    // row keeps an empty payload from emptying the table.
    if (tally.stored > 0 && tally.failed == 0 && !tally.stopped) {
        if (!M::EndTrans())
            throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("The price levels could not be kept"));
        return;
    }
    M::AbortTrans();
    tally.stored = 0;  // nothing of the package stays
    pellLog::ShowActivity(QStringLiteral("Price Levels Left As They Were"), true);
}

bool SavePriceLevel() {
    // Overwrites whatever number the record carried.
    gPriceLevelsRec.UniqueID = nextPriceLevelNumber();
    return M::DBOperation(kPriceLevels, opInsert, 0);
}

PriceLevelImport& importer() {
    static PriceLevelImport i;
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_PriceLevel
