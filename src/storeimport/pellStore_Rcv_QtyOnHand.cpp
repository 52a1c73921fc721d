#include "storeimport/pellStore_Rcv_QtyOnHand.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "exchange/pellImportPackage.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolBatch.h"
#include "records/zolDBRK_Frame.h"
#include "records/zolSqlStatement.h"
#include "tables/zolDBRK_InvtQuantity.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>

namespace M = ZolDBRK_MSDE;
using zolDBRK_InvtQuantity::gInvtQuantityRec;

namespace pellStore_Rcv_QtyOnHand {

namespace {

constexpr int kTable = pellDBRK_Interface::tblInvtQuantity;
constexpr int kByItemAndStore = 0;

// An item at a store, as the table's key finds it.
quint64 qtyKeyOf(qint32 item, qint16 store) { return (quint64(quint32(item)) << 16) | quint16(store); }

// The module's record put back as the frame left it, once a page has used it.
[[nodiscard]] auto keepingRecord() {
    return qScopeGuard([current = gInvtQuantityRec] { gInvtQuantityRec = current; });
}

// A page of quantities saved as SaveQuantity saves each in turn: the store's rows of the
// page's items and stores read in one statement (on PostgreSQL, within the update), and the
// records that change a row or bring a new one written in batches. A record of an item and store that the page wrote
// before is saved by SaveQuantity itself once the batches before it are written, so it
// meets the row as the earlier record left it, and a batch never holds two records of one
// item and store. A page the database refuses goes back to its savepoint and is saved
// again record by record.
class QtyPage : public pellStore_Rcv_Frame::RecordsPage<InvtQuantityRecord> {
public:
    QtyPage() : RecordsPage(gInvtQuantityRec) {}
    void Restore(int i, zolDBRK_Frame::TableModule& m) override {
        // The page went back to its savepoint, and with it the lock that held the plans.
        plans_.SentBack();
        RecordsPage::Restore(i, m);
    }
    void Clear() override {
        RecordsPage::Clear();
        waiting_.clear();
    }
    // PostgreSQL: the page's update goes to the server while the frame reads the next page.
    bool Sends() const override { return M::dialect().engine() == SqlDialect::Engine::PostgreSQL; }
    bool Ready(pellStore_Rcv_Frame::StoreImport& imp) override {
        zolDBRK_Frame::TableModule& m = imp.Module();
        const auto putBack = keepingRecord();
        if (keyColumns_.isEmpty()) keyColumnsOf(m);
        touched_.clear();
        waiting_.clear();
        for (const InvtQuantityRecord& r : records_) {
            // A second record of an item and store is saved after the first is written.
            const quint64 key = qtyKeyOf(r.InvUID, r.Store);
            if (touched_.contains(key)) return false;
            touched_.insert(key);
            waiting_.push_back(&r);
        }
        ready_ = makeWaiting(m);
        return true;
    }
    void Send(pellStore_Rcv_Frame::StoreImport&) override { M::SendChangedRowsFinding(ready_); }
    void SwapSent() override {
        std::swap(records_, sentRecords_);
        std::swap(waiting_, sentWaiting_);
        std::swap(ready_, sentReady_);
    }
    bool Finish(pellStore_Rcv_Frame::StoreImport& imp) override {
        zolDBRK_Frame::TableModule& m = imp.Module();
        const auto putBack = keepingRecord();
        inserts_.clear();
        updates_.clear();
        insertNotFound(M::ChangedRowsFound(ready_));
        writeBatches(m);
        return true;
    }
    bool Save(pellStore_Rcv_Frame::StoreImport& imp) override {
        zolDBRK_Frame::TableModule& m = imp.Module();
        const auto putBack = keepingRecord();
        inserts_.clear();
        updates_.clear();
        touched_.clear();
        waiting_.clear();
        // PostgreSQL: the page's reading of its rows is folded into its update. A record of an
        // item and store not yet taken by the page waits; the waiting records update the rows
        // whose quantity they change in one statement, which says which of them found a row,
        // and those that found none are inserted.
        const bool folded = M::dialect().engine() == SqlDialect::Engine::PostgreSQL;
        if (folded) {
            if (keyColumns_.isEmpty()) keyColumnsOf(m);
        } else {
            readStoreRows(m);
        }
        const auto write = [&] { folded ? writeWaiting(m) : writeBatches(m); };
        for (const InvtQuantityRecord& r : records_) {
            const quint64 key = qtyKeyOf(r.InvUID, r.Store);
            if (touched_.contains(key)) {
                // A row this page wrote holds the quantity as the column keeps it, which the
                // record's may not be: its own save reads the row, after the batches before it.
                write();
                gInvtQuantityRec = r;
                if (!SaveQuantity()) return false;
                continue;
            }
            if (folded) {
                touched_.insert(key);
                waiting_.push_back(&r);
                continue;
            }
            const auto row = quantities_.constFind(key);
            if (row != quantities_.cend() && *row == r.Quantity) continue;  // the row stays as it is
            touched_.insert(key);
            if (row == quantities_.cend()) {
                inserts_.push_back(&r);
            } else {
                gInvtQuantityRec = r;
                updates_.push_back(pellStore_Rcv_Frame::UpdateByKey(m, keyFields_, updateColumns_));
            }
        }
        write();
        return true;
    }

private:
    // The waiting records' rows updated where their quantity changes, and the records that
    // found no row inserted.
    void writeWaiting(zolDBRK_Frame::TableModule& m) {
        if (waiting_.empty()) return;
        M::ChangedRowsStatement s = makeWaiting(m);
        M::SendChangedRowsFinding(s);
        insertNotFound(M::ChangedRowsFound(s));
        writeBatches(m);
    }
    // The waiting records' update, made; nothing run.
    M::ChangedRowsStatement makeWaiting(zolDBRK_Frame::TableModule& m) {
        QStringList against;
        updates_.clear();
        for (const InvtQuantityRecord* r : waiting_) {
            gInvtQuantityRec = *r;
            updates_.push_back(pellStore_Rcv_Frame::UpdateByKey(m, keyFields_, updateColumns_));
            against << exactText(r->Quantity);
        }
        M::ChangedRowsStatement s = M::MakeChangedRowsFinding(kTable, updateColumns_, int(keyFields_.size()),
                                                              m.columnName(quantityField(m)), against, updates_);
        updates_.clear();
        return s;
    }
    // The waiting records whose update found no row, to be inserted.
    void insertNotFound(const std::vector<char>& found) {
        for (size_t i = 0; i < waiting_.size(); ++i)
            if (!found[i]) inserts_.push_back(waiting_[i]);
        waiting_.clear();
    }
    // The quantity's exact value, as a number's text.
    static QString exactText(qint64 q) {
        const quint64 a = q < 0 ? quint64(0) - quint64(q) : quint64(q);
        const QString frac = QString::number(a % quint64(rk_Conv::kCurrencyScale)).rightJustified(4, QLatin1Char('0'));
        return (q < 0 ? QStringLiteral("-") : QString()) + QString::number(a / quint64(rk_Conv::kCurrencyScale)) +
               QLatin1Char('.') + frac;
    }
    static int quantityField(const zolDBRK_Frame::TableModule& m) {
        for (int i = 0; i < m.fieldCount(); ++i)
            if (m.columnName(i).compare(QLatin1String("Quantity"), Qt::CaseInsensitive) == 0) return i;
        throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed, QStringLiteral("The store's quantities could not be read"));
    }
    void keyColumnsOf(zolDBRK_Frame::TableModule& m) {
        const QString table = M::gTableDefs().at(kTable).TableName;
        for (int f : *m.KeyFields(kByItemAndStore)) {
            keyColumns_ << m.columnName(f);
            keyTypes_ << M::KeyArrayType(table, m.columnName(f));
        }
        keyFields_ = *m.KeyFields(kByItemAndStore);
    }
    // The quantities of the store's rows that the page's keys find.
    void readStoreRows(zolDBRK_Frame::TableModule& m) {
        quantities_.clear();
        const QString table = M::gTableDefs().at(kTable).TableName;
        if (keyColumns_.isEmpty()) keyColumnsOf(m);
        std::vector<QVariantList> keys;
        QSet<quint64> asked;
        for (const InvtQuantityRecord& r : records_)
            if (!asked.contains(qtyKeyOf(r.InvUID, r.Store))) {
                asked.insert(qtyKeyOf(r.InvUID, r.Store));
                keys.push_back({r.InvUID, r.Store});
            }
        QVariantList params;
        const QString where = M::dialect().engine() == SqlDialect::Engine::PostgreSQL
                                  ? M::RowsOfKeysLookedUp(table, keyColumns_, keys, keyTypes_, params)
                                  : M::AnyRowOf(keyColumns_, keys, keyTypes_, int(records_.size()), params);
        const std::vector<zolColumnInfo>& columns = M::Columns(table);
        const bool read = M::ReadRows(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + where, params,
                                      [&](const zolSqlStatement& row) {
                                          // A row of no item or store is one a keyed read never finds.
                                          for (int f : keyFields_)
                                              if (row.isNull(f)) return true;
                                          m.LoadFromStatement(row, kTable, columns);
                                          const quint64 key = qtyKeyOf(gInvtQuantityRec.InvUID, gInvtQuantityRec.Store);
                                          if (asked.contains(key) && !quantities_.contains(key))
                                              quantities_.insert(key, gInvtQuantityRec.Quantity);
                                          return true;
                                      });
        if (!read)
            throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed, QStringLiteral("The store's quantities could not be read"));
    }
    void writeBatches(zolDBRK_Frame::TableModule& m) {
        if (!inserts_.empty()) {
            pellStore_Rcv_Frame::WriteRecordInserts(kTable, m, gInvtQuantityRec, inserts_);
            // The page's lookups by key stay on the key's own index as the table fills.
            plans_.Added(kTable, inserts_.size());
        }
        if (!updates_.empty()) M::UpdateRows(kTable, updateColumns_, int(keyFields_.size()), updates_);
        inserts_.clear();
        updates_.clear();
    }

    QStringList keyColumns_, keyTypes_, updateColumns_;
    std::vector<int> keyFields_;
    QHash<quint64, qint64> quantities_;  // by item and store: the quantity its row held before the page
    std::vector<const InvtQuantityRecord*> inserts_, waiting_;
    M::ChangedRowsStatement ready_;
    // The page sent, while the next is taken (SwapSent).
    std::vector<InvtQuantityRecord> sentRecords_;
    std::vector<const InvtQuantityRecord*> sentWaiting_;
    M::ChangedRowsStatement sentReady_;
    std::vector<QVariantList> updates_;
    QSet<quint64> touched_;  // the items and stores the page wrote
    M::FillPlans plans_;
};

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SQTYRCV"),
        .header = QStringLiteral("Importing Inventory Qty"),
        .what = QStringLiteral("Inventory Qty"),
        .code = QStringLiteral("HBIQ"),
        .table = kTable,
        .prepare =
            [](zolDBRK_Frame::TableModule&) {
                gInvtQuantityRec.Poll = QStringLiteral("N");
                return true;
            },
        .save = [](pellStore_Rcv_Frame::StoreImport&) { return SaveQuantity(); },
        .pages = [] { return std::make_unique<QtyPage>(); },
        .saveFailedText =
            [](const zolDBRK_Frame::TableModule&) {
                return QStringLiteral("Inventory Qty [") + QString::number(gInvtQuantityRec.InvUID) +
                       QStringLiteral(" Store ") + QString::number(gInvtQuantityRec.Store) +
                       QStringLiteral("] Save Failed");
            },
    };
    return k;
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static pellStore_Rcv_Frame::StoreImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

bool SaveQuantity() {
    const InvtQuantityRecord fromFile = gInvtQuantityRec;
    const bool found = M::DBOperation(kTable, opGetEqual, kByItemAndStore);
    const bool same = found && gInvtQuantityRec.Quantity == fromFile.Quantity;
    gInvtQuantityRec = fromFile;
    if (same) return true;  // nothing to write: the store's row stays as it is
    return M::DBOperation(kTable, found ? opUpdate : opInsert, kByItemAndStore);
}

}  // namespace pellStore_Rcv_QtyOnHand
