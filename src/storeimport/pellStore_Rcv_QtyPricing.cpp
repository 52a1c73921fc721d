#include "storeimport/pellStore_Rcv_QtyPricing.h"

#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolBatch.h"
#include "tables/zolDBRK_QPrice.h"

#include <QScopeGuard>
#include <QSet>
#include <memory>
#include <utility>
#include <vector>

namespace M = ZolDBRK_MSDE;
using zolDBRK_QPrice::gQPriceRec;

namespace pellStore_Rcv_QtyPricing {

namespace {

constexpr int kTable = pellDBRK_Interface::tblQPrice;

// The items whose store rows the package being read has replaced already.
QSet<qint32> gReplaced;

// The page's prices stored as SaveQtyPrice stores each: the rows of every item the package
// has not replaced yet deleted in one statement, then every price inserted in one batch (an
// item's rows all go before any of its prices is inserted, as one by one). A page saved
// again one by one starts from the items replaced before it.
// Where the table held no row when the package's first page was saved and no other session
// can write it (TableEmptyAndOurs), every row it holds is one the package wrote, all of them
// of items the package replaced already: an item it has not met yet has no row to delete.
class QtyPricePage : public pellStore_Rcv_Frame::PageSave {
public:
    void Take(zolDBRK_Frame::TableModule&) override { records_.push_back(gQPriceRec); }
    int Size() const override { return int(records_.size()); }
    void Restore(int i, zolDBRK_Frame::TableModule&) override {
        if (i == 0)
            for (qint32 item : std::exchange(firsts_, {})) gReplaced.remove(item);
        // Saved again one by one, each first price by its own delete; and the lock that kept
        // other writers off may have gone back with the page's savepoint: every later page
        // deletes the rows of the items it meets first.
        onlyOurs_ = false;
        gQPriceRec = records_[size_t(i)];
    }
    void Clear() override { records_.clear(); }
    bool Save(pellStore_Rcv_Frame::StoreImport& imp) override {
        zolDBRK_Frame::TableModule& m = imp.Module();
        // A page that does not end stored goes back to its savepoint, and with it the lock
        // that held the table's plans: the next page written holds them again.
        auto sentBack = qScopeGuard([this] { plans_.SentBack(); });
        firsts_.clear();
        if (firstPage_) {
            firstPage_ = false;
            onlyOurs_ = pellStore_Rcv_Frame::TableEmptyAndOurs(kTable);
        }
        QVariantList items;
        QSet<qint32> firsts;
        for (const QPriceRecord& r : records_) {
            if (!gReplaced.contains(r.InvUID) && !firsts.contains(r.InvUID)) {
                firsts.insert(r.InvUID);
                if (!onlyOurs_) items << r.InvUID;
            }
        }
        if (!items.isEmpty()) {
            QVariantList params;
            M::Execute(QStringLiteral("DELETE FROM ") + M::gTableDefs().at(kTable).TableName + QStringLiteral(" WHERE ") +
                           M::AnyOf(QStringLiteral("InvUID"), items, QStringLiteral("integer"), imp.kind().pageSize, params),
                       params);
        }
        // Each price written straight from its record, without a list of values.
        M::WriteInserts(kTable, m.InsertColumns(), records_.size(),
                        [&](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
                            gQPriceRec = records_[r];
                            m.InsertFields(each);
                        });
        // The items this page replaced first, to be forgotten when it is saved again one by
        // one (the set of a whole package is not copied for each page).
        for (qint32 item : firsts) gReplaced.insert(item);
        firsts_.assign(firsts.cbegin(), firsts.cend());
        // Each page's delete by item stays on the item index as the table fills: without
        // it a table that was empty is read whole for every page, the import's cost growing
        // with the square of its rows.
        plans_.Added(kTable, records_.size());
        sentBack.dismiss();
        return true;
    }

private:
    std::vector<QPriceRecord> records_;
    std::vector<qint32> firsts_;  // the items the last Save replaced first
    bool firstPage_ = true;
    bool onlyOurs_ = false;  // every row the table holds is one this package wrote
    M::FillPlans plans_;  // see M::HoldPlansWhileFilling
};

class QtyPricingImport : public pellStore_Rcv_Frame::StoreImport {
public:
    using StoreImport::StoreImport;
    void ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) override {
        gReplaced.clear();
        StoreImport::ReadPayload(payload, tally);
        gReplaced.clear();
    }
};

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SQPRCRCV"),
        .header = QStringLiteral("Importing Qty Pricing"),
        .what = QStringLiteral("Qty Pricing"),
        .code = QStringLiteral("HBQP"),
        .table = kTable,
        .save = [](pellStore_Rcv_Frame::StoreImport&) { return SaveQtyPrice(); },
        .pages = [] { return std::make_unique<QtyPricePage>(); },
        // A price is a short row: in pages of a thousand, what each page costs of its own
        // (its savepoint, its copy begun and ended on the server) was a good part of the
        // import; five thousand a page hold a few MB.
        .pageSize = 5000,
        .readAhead = pellStore_Rcv_Frame::ReadAheadOf(gQPriceRec),
        .saveFailedText =
            [](const zolDBRK_Frame::TableModule&) {
                return QStringLiteral("Qty Pricing [") + gQPriceRec.SL + QLatin1Char(' ') +
                       QString::number(gQPriceRec.InvUID) + QStringLiteral("] Save Failed");
            },
        // The hub sends its whole table every night: an item whose price breaks it deleted
        // loses them here too.
        .wholeSet = {QStringLiteral("InvUID")},
    };
    return k;
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static QtyPricingImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

bool SaveQtyPrice() {
    const qint32 item = gQPriceRec.InvUID;
    const bool first = !gReplaced.contains(item);
    if (first)
        M::Execute(QStringLiteral("DELETE FROM ") + M::gTableDefs().at(kTable).TableName +
                       QStringLiteral(" WHERE InvUID = ?"),
                   {item});
    if (!M::InsertRecord(kTable)) return false;
    // Marked only once stored: a refused first row takes its delete back with it.
    if (first) gReplaced.insert(item);
    return true;
}

}  // namespace pellStore_Rcv_QtyPricing
