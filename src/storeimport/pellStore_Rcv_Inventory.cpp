#include "storeimport/pellStore_Rcv_Inventory.h"

#include "common/rk_Conv.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellExchangeKinds.h"
#include "common/zolFormats.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "records/pellPackedReadAhead.h"
#include "records/pellRecordCodec.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/zolBatch.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory_Vendors.h"

#include <QMultiHash>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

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
// The merge just met the same item in a row the store changed since its last upload (see
// sendMarkAfterMerge); valid, as gKnown, for the save of that record number only.
bool gKnownChangedHere = false;

// The send mark of an item the hub's record was merged into. The merged row still holds the
// store's own values (its counts, places, and what the switches leave to the store), so a
// change of them not yet uploaded keeps its mark and goes to the hub; any other merged row
// is as the hub sent it.
QString sendMarkAfterMerge(bool sameItemChangedHere) {
    return sameItemChangedHere ? QStringLiteral("Y") : QStringLiteral("N");
}

bool switchOn(const QString& key) {
    return rk_Conv::Trim(rk_Text::gfv_ValueAfterKey(pellGlobal::gsTaskParameters, key)) ==
           QLatin1String("Y");
}

bool readInvt(int key) { return M::DBOperation(kInvt, opGetEqual, key); }

// The stock numbers of the file's record and of a store row name the same item: the same
// text, or the row holds it as an insert stored it (a lone quote blanked) where the file
// keeps the quote, or the other way round.
bool sameStockNumber(const QString& store, const QString& file) {
    const auto inserted = [](const QString& s) {
        const M::QuotesByRule byRule;
        return rk_Conv::RTrim(M::EscapeQuotes(s, false));
    };
    return rk_Conv::RTrim(store) == rk_Conv::RTrim(file) || inserted(store) == inserted(file);
}

// The item codes of a store row and of the file's record name the same item: equal in upper
// case without their outer blanks, also where one holds a quote the other's insert blanked.
bool sameItemCode(const QString& store, const QString& file) {
    const auto plain = [](const QString& s) { return rk_Conv::Trim(s).toUpper(); };
    const auto inserted = [&](const QString& s) { return plain(M::EscapeQuotes(s, false)); };
    return plain(store) == plain(file) || inserted(store) == inserted(file);
}

// An item the hub gave a new stock number keeps, here too, what hangs on its stock number:
// its note lines (a line the new number holds already stays, the old one goes) and its bar
// codes move with it, or they would lie under a number no item has.
void moveItemRows(const QString& fromSL, const QString& toSL) {
    namespace I = pellDBRK_Interface;
    const QString from = rk_Conv::RTrim(fromSL), to = rk_Conv::RTrim(toSL);
    if (from.isEmpty() || to.isEmpty()) return;
    // The tables are named as their imports name them, and only looked at where they are:
    // nothing here opens or makes a table inside the package's transaction.
    const pellStore_Rcv_Frame::Parameters& p = importer().params();
    const auto tableOf = [&](int t) {
        zolDBRK_Frame::TableModule* m = I::registry().Module(t);
        if (!m) return QString();
        const QString name = m->tableNameOf(t, zolDBRK_Frame::InitArgs{p.dataFolder, m->perStore ? p.targetStore : QString(), {}, {}});
        return !name.isEmpty() && M::TableExists(name) ? name : QString();
    };
    if (const QString notes = tableOf(I::tblNotes); !notes.isEmpty()) {
        M::Execute(QStringLiteral("UPDATE ") + notes + QStringLiteral(" SET REFCODE = ? WHERE FILECODE = 'I' AND REFCODE = ? AND NOT EXISTS (SELECT 1 FROM ") +
                       notes + QStringLiteral(" n WHERE n.FILECODE = 'I' AND n.REFCODE = ? AND n.LINENUM = ") + notes +
                       QStringLiteral(".LINENUM)"),
                   {to, from, to});
        M::Execute(QStringLiteral("DELETE FROM ") + notes + QStringLiteral(" WHERE FILECODE = 'I' AND REFCODE = ?"), {from});
    }
    if (const QString upc = tableOf(I::tblUpc); !upc.isEmpty())
        M::Execute(QStringLiteral("UPDATE ") + upc + QStringLiteral(" SET SL = ? WHERE SL = ?"), {to, from});
}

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
    // Built once: every new item of an import takes the same blanks.
    static const QString blank8(8, QLatin1Char(' ')), blank30(30, QLatin1Char(' '));
    r.QtyOnHand = 0;
    r.OnOrder = 0;
    r.RegionID = 0;
    r.LastSold = blank8;
    r.StoreRef = blank30;
    r.LocFront = blank8;
    r.LocBack = blank8;
    r.NotUsed = QStringLiteral(" ");
    r.HasSold = QStringLiteral("N");
}

// The file's record of an item the store holds under the same record number (and stock
// number or item code), merged with the store's row: the store keeps its counts while the status is the
// same, and what the switches do not hand to the hub.
void mergeSameItem(InventoryRecord& file, const InventoryRecord& store) {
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
    file.NotUsed = QStringLiteral(" ");
}

// The line of a failed save: the import frame writes it, once (saveFailedText).
void fail(const QString& line) { gLastFailure = line; }

// ---- A page of items at once ------------------------------------------------------------------

// A key as the store's keyed reads compare it, loosened: rows that the reads would find
// are always among those that match loosely.
QString looseKey(const QString& s) { return pellStore_Rcv_Frame::LooseText(s); }

// The keys of the items a payload's pages may have written into an item table that held no
// row when the payload's first page was saved: record numbers, and stock numbers and item
// codes loosened, in a filter of a fixed size (a key added is always found again; one never
// added mostly is not). A key it cannot hold names no row, and is not looked for. Every row
// such a payload leaves holds the keys of an item of it: an insert, an update by record
// number and a re-keyed row all take the item's three keys. 4 MB, five probes: at a million
// items about one key in two hundred is looked for in vain; the memory stays the same
// whatever the rows. A row another session commits meanwhile under a key of the payload is
// met by the unique index of that key: the page is refused and saved record by record, which
// reads every key (only a match as loose as a keyed read's, a case or a blank apart, goes
// unseen; the record-by-record save leaves the same between its read and its write).
class ItemKeysWritten {
public:
    enum Of : size_t { RecordNum = 0x9e3779b97f4a7c15u, SL = 0xc2b2ae3d27d4eb4fu, ItemID = 0x165667b19e3779f9u };
    void add(Of of, const QString& key) { keys_.add(Filter::HashesOf(key, size_t(of))); }
    void add(qint32 num) { keys_.add(hashes(num)); }
    bool mayHold(Of of, const QString& key) const { return keys_.mayHold(Filter::HashesOf(key, size_t(of))); }
    bool mayHold(qint32 num) const { return keys_.mayHold(hashes(num)); }

private:
    using Filter = pellStore_Rcv_Frame::KeysWritten<25, 5>;
    static Filter::Hashes hashes(qint32 num) {
        // A 64-bit mix of the number (splitmix64's finaliser): its two halves are the hashes.
        quint64 z = quint64(quint32(num)) + quint64(RecordNum);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        z ^= z >> 31;
        return {z, (z >> 32 | z << 32) | 1};
    }
    Filter keys_;
};

// The page's items are merged in memory by the rules of MergeInventoryRecord against the
// store rows of their record numbers, stock numbers and item codes, read in one statement.
// An item of the same record number and stock number is updated, an item that no row
// matches is inserted; both are written in batches. Any other item (a row to delete or
// re-key, a key that an earlier item of the page touched) is merged and saved one by one
// as always, after the batch written so far, and the keys of the rows it may have changed
// send every later item that shares one the same way.
class ItemPage : public pellStore_Rcv_Frame::PageSave {
public:
    void Take(zolDBRK_Frame::TableModule& m) override {
        const auto texts = [&m](int f) {
            QStringList forms;
            for (const QVariant& v : m.keyForms(f)) forms << v.toString();
            return forms;
        };
        items_.push_back({gInventoryRec, texts(kSLField), texts(kItemIDField)});
    }
    int Size() const override { return int(items_.size()); }
    void Restore(int i, zolDBRK_Frame::TableModule&) override {
        // The page went back to its savepoint, and with it the lock that held the plans.
        plans_.SentBack();
        // Its items are saved again one by one, by steps the page does not follow: from now
        // on every page looks all its keys up.
        written_.reset();
        gInventoryRec = items_[size_t(i)].file;
    }
    void Clear() override { items_.clear(); }
    bool Save(pellStore_Rcv_Frame::StoreImport& imp) override {
        zolDBRK_Frame::TableModule& m = imp.Module();
        module_ = &m;
        // A batch that the database refused is in the page taken back; none of it goes on.
        inserts_.clear();
        insertOwners_.clear();
        updates_.clear();
        if (firstPage_) {
            firstPage_ = false;
            if (pellStore_Rcv_Frame::TableHoldsNoRow(M::gTableDefs().at(kInvt).TableName)) written_ = std::make_unique<ItemKeysWritten>();
        }
        readStoreRows(m, imp.kind().pageSize);
        touchedNums_.clear();
        touchedSLs_.clear();
        touchedItemIDs_.clear();
        for (Item& it : items_) it.written = false;
        for (size_t i = 0; i < items_.size(); ++i) {
            Item& it = items_[i];
            InventoryRecord file = it.file;
            const QString &sl = it.looseSL, &id = it.looseItemID;
            const auto own = byNum_.find(file.RecordNum);
            const bool touched =
                touchedNums_.contains(file.RecordNum) || touchedSLs_.contains(sl) || touchedItemIDs_.contains(id);
            const bool sameItem = own != byNum_.end() && sameStockNumber(own->second.SL, file.SL);
            const bool clash = bySL_.contains(sl) || byItemID_.contains(id);
            // Keys of every row this item's save may change, and its own.
            touch(file.RecordNum, sl, id);
            if (own != byNum_.end()) touch(own->second);
            for (const InventoryRecord* r : bySL_.values(sl)) touch(*r);
            for (const InventoryRecord* r : byItemID_.values(id)) touch(*r);
            if (!touched && file.RecordNum != 0 && (sameItem || (own == byNum_.end() && !clash))) {
                if (sameItem) mergeSameItem(file, own->second);
                else resetStoreKept(file);
                file.Poll = sendMarkAfterMerge(sameItem && pellStore_Rcv_Frame::CarriesUnsentChange(own->second.Poll));
                it.line = file.SL + QLatin1Char(' ') + file.Description;
                if (sameItem) {
                    addUpdate(m, file, own->second, nulls_.at(file.RecordNum), i);
                } else {
                    inserts_.push_back(std::move(file));
                    insertOwners_.push_back(i);
                }
                continue;
            }
            writeBatch();
            const auto save = [&] {
                MergeInventoryRecord(file);
                it.line = gInventoryRec.SL + QLatin1Char(' ') + gInventoryRec.Description;
                return SaveInventoryItem();
            };
            if (!WritesAlone()) {
                if (!save()) return false;
                continue;
            }
            // Its several statements go back together when one is refused.
            QString error;
            if (!pellImportPackage::SaveRow(save, error)) return false;
            it.written = true;
        }
        writeBatch();
        for (const Item& it : items_) pellLog::ShowActivity(it.line, false);
        return true;
    }
    // SQLite takes a refused insert or update back alone; the items batched in a page touch
    // no key that another item of the page touches before them, so the items a refusal
    // leaves written end as they would have ended saved one by one.
    bool WritesAlone() const override { return pellStore_Rcv_Frame::RefusalTakenBackAlone(); }
    bool KeepWritten(int i) override {
        const Item& it = items_[size_t(i)];
        if (it.written) pellLog::ShowActivity(it.line, false);
        return it.written;
    }

private:
    struct Item {
        InventoryRecord file;
        // The keys as a keyed read binds them: as an update stores them, then as an insert
        // does where that differs.
        QStringList sls, itemIds;
        QString looseSL{}, looseItemID{};  // the first of each, loosened
        QString line{};      // its activity line, once merged
        bool written = false;
    };

    // The store rows of the page's record numbers, stock numbers and item codes.
    void readStoreRows(zolDBRK_Frame::TableModule& m, int width) {
        store_.clear();
        nulls_.clear();
        byNum_.clear();
        bySL_.clear();
        byItemID_.clear();
        QVariantList nums, sls, ids;
        using Of = ItemKeysWritten::Of;
        for (Item& it : items_) {
            it.looseSL = looseKey(it.sls.front());
            it.looseItemID = looseKey(it.itemIds.front());
            if (!written_) {
                nums << it.file.RecordNum;
                for (const QString& sl : it.sls) sls << rk_Conv::RTrim(sl);
                for (const QString& id : it.itemIds) ids << rk_Conv::Trim(id);
                continue;
            }
            // Into an item table that was empty, only the keys an earlier item may have
            // written are looked for; each key goes into the filter before any is written, so
            // a batch refused half-way leaves none of its rows unaccounted for.
            if (written_->mayHold(it.file.RecordNum)) nums << it.file.RecordNum;
            written_->add(it.file.RecordNum);
            const auto each = [&](Of of, const QStringList& forms, QVariantList& asked, QString (*bound)(const QString&)) {
                for (const QString& form : forms) {
                    const QString loose = looseKey(form);
                    if (written_->mayHold(of, loose)) asked << bound(form);
                    written_->add(of, loose);
                }
            };
            each(Of::SL, it.sls, sls, [](const QString& v) { return rk_Conv::RTrim(v); });
            each(Of::ItemID, it.itemIds, ids, [](const QString& v) { return rk_Conv::Trim(v); });
        }
        if (nums.isEmpty() && sls.isEmpty() && ids.isEmpty()) {
            lastAsked_ = items_.size();
            lastFound_ = 0;
            return;
        }
        const QString table = M::gTableDefs().at(kInvt).TableName;
        const QString trimmedId = M::dialect().ltrimColumn(QStringLiteral("ItemID"));
        // One condition after the other: the values go in the order of their marks.
        QVariantList params;
        QString sql;
        // PostgreSQL, while the store holds few of the items the pages bring: each key looked
        // up alone in its index. As one OR of the three key lists the planner reads the whole
        // table while it holds fewer rows than three pages of keys would fetch pages, and
        // computes every row's sort keys under the case-blind collation to compare them: most
        // of an import into an empty store. Where the store holds the items, the OR finds
        // each row once by one bitmap of the three indexes, cheaper than three lookups. Both
        // read the same rows. A row its record number finds is not sent again for its other
        // keys; one found by both of those comes twice, and the second is left out below.
        if (M::dialect().engine() == SqlDialect::Engine::PostgreSQL && lastFound_ * 4 < lastAsked_) {
            const QString numbers = M::ArrayLiteral(nums);
            const auto eachOf = [&](const QString& expr, const QVariantList& keys, const QString& type, bool notByNumber) {
                params << M::ArrayLiteral(keys);
                QString lookup = QStringLiteral("SELECT zol_r.* FROM unnest(CAST(? AS ") + type +
                                 QStringLiteral("[])) AS zol_k(v) CROSS JOIN LATERAL (SELECT * FROM ") + table +
                                 QStringLiteral(" WHERE ") + expr + QStringLiteral(" = zol_k.v");
                if (notByNumber) {
                    params << numbers;
                    lookup += QStringLiteral(" AND (RecordNum = ANY(CAST(? AS integer[]))) IS NOT TRUE");
                }
                return lookup + QStringLiteral(" OFFSET 0) AS zol_r");
            };
            const QString byNum = eachOf(QStringLiteral("RecordNum"), nums, QStringLiteral("integer"), false);
            const QString bySL = eachOf(QStringLiteral("SL"), sls, QStringLiteral("bpchar"), true);
            const QString byItemID = eachOf(trimmedId, ids, QStringLiteral("text"), true);
            sql = byNum + QStringLiteral(" UNION ALL ") + bySL + QStringLiteral(" UNION ALL ") + byItemID;
        } else {
            // A key list left empty (none of its keys may be there) is no condition at all: SQLite
            // reads the whole table for an OR that holds a "1 = 0" beside the keyed terms.
            QStringList terms;
            if (!nums.isEmpty()) terms << M::AnyOf(QStringLiteral("RecordNum"), nums, QStringLiteral("integer"), width, params);
            if (!sls.isEmpty()) terms << M::AnyOf(QStringLiteral("SL"), sls, QStringLiteral("bpchar"), width, params);
            if (!ids.isEmpty()) terms << M::AnyOf(trimmedId, ids, QStringLiteral("text"), width, params);
            sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" OR "));
        }
        const std::vector<zolColumnInfo>& columns = M::Columns(table);
        const int fields = std::min(m.fieldCount(), 64);
        const bool read = M::ReadRows(sql, params, [&](const zolSqlStatement& row) {
            // The record number is the table's unique key: a row already read by another key.
            if (!row.isNull(kRecordNumField) && nulls_.count(qint32(row.int64Value(kRecordNumField)))) return true;
            m.LoadFromStatement(row, kInvt, columns);
            quint64 nulls = 0;
            for (int c = 0; c < fields && c < row.columnCount(); ++c)
                if (row.isNull(c)) nulls |= quint64(1) << c;
            store_.push_back(gInventoryRec);
            nulls_[gInventoryRec.RecordNum] = nulls;
            return true;
        });
        if (!read) throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed, QStringLiteral("The store's items could not be read"));
        lastAsked_ = items_.size();
        lastFound_ = store_.size();
        for (const InventoryRecord& r : store_) {
            byNum_.emplace(r.RecordNum, r);
            bySL_.insert(looseKey(r.SL), &r);
            byItemID_.insert(looseKey(r.ItemID), &r);
        }
    }
    void touch(qint32 num, const QString& sl, const QString& id) {
        touchedNums_.insert(num);
        touchedSLs_.insert(sl);
        touchedItemIDs_.insert(id);
    }
    void touch(const InventoryRecord& r) { touch(r.RecordNum, looseKey(r.SL), looseKey(r.ItemID)); }

    // The merged record into the batch as an update of its record number's row, writing the
    // columns that leave the row as the update of that one row would (or none).
    void addUpdate(zolDBRK_Frame::TableModule& m, const InventoryRecord& merged, const InventoryRecord& store,
                   quint64 nulls, size_t owner) {
        gInventoryRec = store;
        QVariantList before;
        before.reserve(m.fieldCount());
        // As the update of a single row writes them (an apostrophe kept).
        for (int i = 0; i < m.fieldCount(); ++i) before << m.updatedValue(i);
        gInventoryRec = merged;
        QString set;
        QVariantList values;
        QStringList columns;
        m.ChangedFields(
            before, [&](int i) { return i < 64 && (nulls >> i) & 1; }, [&](int i) { return i == kRecordNumField; }, set,
            columns, values);
        if (columns.isEmpty()) return;
        columns << m.columnName(kRecordNumField);
        values << m.boundValue(kRecordNumField);
        Batch& b = updates_[set];
        b.columns = columns;
        b.rows.push_back(std::move(values));
        b.owners.push_back(owner);
    }
    // The first `count` of the items behind a batch's rows are stored.
    void markWritten(const std::vector<size_t>& owners, size_t count) {
        for (size_t k = 0; k < count; ++k) items_[owners[k]].written = true;
    }
    // The merged new items inserted, each written straight from its record (on SQLite bound,
    // on PostgreSQL as COPY text); on another server as one batch of value lists.
    void writeInserts() {
        if (inserts_.empty()) return;
        const zolDBRK_Frame::TableModule& m = *module_;
        const InventoryRecord kept = gInventoryRec;
        size_t done = 0;
        const auto written = qScopeGuard([&] {
            markWritten(insertOwners_, done);
            gInventoryRec = kept;
        });
        if (M::dialect().engine() == SqlDialect::Engine::SQLite || M::dialect().engine() == SqlDialect::Engine::PostgreSQL) {
            M::WriteInserts(
                kInvt, m.InsertColumns(), inserts_.size(),
                [&](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
                    // Taken, not copied: the batch is dropped once written.
                    std::swap(gInventoryRec, inserts_[r]);
                    m.InsertFields(each);
                },
                &done);
            // The page's lookups by key stay on the keys' own indexes as the table fills.
            plans_.Added(kInvt, done);
        } else {
            QStringList columns;
            std::vector<QVariantList> rows;
            rows.reserve(inserts_.size());
            for (const InventoryRecord& item : inserts_) {
                gInventoryRec = item;
                QVariantList values;
                m.InsertRow(columns, values);
                rows.push_back(std::move(values));
            }
            M::WriteRows(kInvt, M::RowsWrite::Insert, columns, rows, &done);
        }
        inserts_.clear();
        insertOwners_.clear();
    }
    void writeBatch() {
        writeInserts();
        for (const auto& entry : updates_) {
            // A named reference, not a structured binding: the guard's lambda captures it.
            const Batch& b = entry.second;
            size_t done = 0;
            const auto written = qScopeGuard([&] { markWritten(b.owners, done); });
            M::WriteRows(kInvt, M::RowsWrite::Update, b.columns, b.rows, &done);
        }
        updates_.clear();
    }

    static constexpr int kSLField = 0, kItemIDField = 1;
    const int kRecordNumField = zolDBRK_Inventory::module().fieldIndex(QStringLiteral("RecordNum"));
    std::vector<Item> items_;
    std::vector<InventoryRecord> store_;
    // The items of the page read last, and the store rows found for them (none read yet: as
    // if none were found).
    size_t lastAsked_ = 1, lastFound_ = 0;
    // The items this file's pages inserted, and whether the table's plans are held for them.
    M::FillPlans plans_;  // see M::HoldPlansWhileFilling
    // The keys the payload's pages may have written, where its item table held no row at
    // its first page (else none: every key is looked up).
    std::unique_ptr<ItemKeysWritten> written_;
    bool firstPage_ = true;
    std::unordered_map<qint32, InventoryRecord> byNum_;
    QMultiHash<QString, const InventoryRecord*> bySL_, byItemID_;
    QSet<qint32> touchedNums_;
    QSet<QString> touchedSLs_, touchedItemIDs_;
    std::unordered_map<qint32, quint64> nulls_;  // per record number: the row's NULL columns
    const zolDBRK_Frame::TableModule* module_ = nullptr;
    std::vector<InventoryRecord> inserts_;  // the merged new items, in their order
    std::vector<size_t> insertOwners_;      // their items in the page
    // The updates by the columns they write.
    struct Batch {
        QStringList columns;
        std::vector<QVariantList> rows;
        std::vector<size_t> owners;  // the items in the page
    };
    std::map<QString, Batch> updates_;
};

// The page's alternate vendors saved as SaveAltVendor saves each: the rows of the page's
// record numbers are read in one statement; a record whose number no row holds is inserted,
// one whose number exactly one row holds, under the same item code and vendor code, updates
// that row, both in batches (no batched write moves a unique key, so the order of the rows
// inside a batch cannot decide what is refused). Any other record (a number of several rows,
// a key that moves, a number an earlier record of the page wrote) is saved by SaveAltVendor
// after the batch written so far.
class VendorPage : public pellStore_Rcv_Frame::PageSave {
public:
    void Take(zolDBRK_Frame::TableModule&) override { records_.push_back(gInventoryVendorsRec); }
    int Size() const override { return int(records_.size()); }
    void Restore(int i, zolDBRK_Frame::TableModule&) override { gInventoryVendorsRec = records_[size_t(i)]; }
    void Clear() override { records_.clear(); }
    bool Save(pellStore_Rcv_Frame::StoreImport& imp) override {
        zolDBRK_Frame::TableModule& m = imp.Module();
        struct Held {
            int rows = 0;
            QString itemId, apCode;  // the last row's keys, without trailing blanks
        };
        std::unordered_map<qint32, Held> held;  // per record number: the store's rows
        QVariantList nums;
        for (const InventoryVendorsRecord& r : records_) nums << r.RecordNum;
        const QString table = M::gTableDefs().at(kVendors).TableName;
        QVariantList params;
        const QString sql = QStringLiteral("SELECT RecordNum, ItemID, APCode FROM ") + table + QStringLiteral(" WHERE ") +
                            M::AnyOf(QStringLiteral("RecordNum"), nums, QStringLiteral("integer"), imp.kind().pageSize, params);
        const bool read = M::ReadRows(sql, params, [&](const zolSqlStatement& row) {
            Held& h = held[qint32(row.int64Value(0))];
            ++h.rows;
            h.itemId = rk_Conv::RTrim(row.textValue(1));
            h.apCode = rk_Conv::RTrim(row.textValue(2));
            return true;
        });
        if (!read) throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed, QStringLiteral("The store's vendors could not be read"));
        std::unordered_set<qint32> touched;
        QStringList lines, insertColumns;
        std::vector<QVariantList> inserts, updates;
        QStringList updateColumns;
        const int recordNumField = m.fieldIndex(QStringLiteral("RecordNum"));
        auto flush = [&] {
            M::WriteRows(kVendors, M::RowsWrite::Insert, insertColumns, inserts);
            M::WriteRows(kVendors, M::RowsWrite::Update, updateColumns, updates);
            inserts.clear();
            updates.clear();
        };
        for (const InventoryVendorsRecord& r : records_) {
            gInventoryVendorsRec = r;
            lines << QString::number(r.RecordNum) + QLatin1Char(' ') + r.APCode;
            const auto h = held.find(r.RecordNum);
            const bool none = h == held.end();
            const bool sameKeys = !none && h->second.rows == 1 && h->second.itemId == rk_Conv::RTrim(r.ItemID) &&
                                  h->second.apCode == rk_Conv::RTrim(r.APCode);
            if (touched.insert(r.RecordNum).second && (none || sameKeys)) {
                QVariantList values;
                if (none) {
                    m.InsertRow(insertColumns, values);
                    inserts.push_back(std::move(values));
                } else {
                    // Every column the file gives, keyed by the number its one row holds.
                    updateColumns.clear();
                    for (int i = 0; i < m.fieldCount(); ++i) {
                        if (m.field(i).identity || i == recordNumField) continue;
                        updateColumns << m.columnName(i);
                        values << m.updatedValue(i);  // as the update of a single row
                    }
                    updateColumns << m.columnName(recordNumField);
                    values << m.boundValue(recordNumField);
                    updates.push_back(std::move(values));
                }
                continue;
            }
            flush();
            gInventoryVendorsRec = r;
            if (!SaveAltVendor()) return false;
        }
        flush();
        for (const QString& l : lines) pellLog::ShowActivity(l, false);
        return true;
    }

private:
    std::vector<InventoryVendorsRecord> records_;
};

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
            rk_Text::gfv_ValueAfterKey(pellGlobal::gsTaskParameters, QStringLiteral("HUBNEW="));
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
    // The frame's reading of packed records, but the file is read and unpacked by a thread of
    // its own up to a page ahead (PackedReadAhead): most of the writing of a page waits on the
    // server, and the next page's records are unpacked meanwhile. Each record reaches the
    // kind's steps exactly as the frame's reader leaves it, in the file's order; Stop, a read
    // error and a short last record end the reading where and as they do there.
    void ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) override {
        using ReadAhead = pellRecordCodec::PackedReadAhead<InventoryRecord>;
        zolDBRK_Frame::TableModule& m = Module();
        auto* like = dynamic_cast<zolDBRK_Frame::Table<InventoryRecord>*>(&m);
        if (!like || &like->record() != &gInventoryRec || !ReadAhead::Covers(m))
            return StoreImport::ReadPayload(payload, tally);
        // A page ahead: the next page is ready when this one is written, and no more is held.
        ReadAhead ahead(payload, *like, size_t(std::max(1, kind_.pageSize)));
        std::unique_ptr<pellStore_Rcv_Frame::PageSave> page;
        if (M::dialect().engine() != SqlDialect::Engine::SQLServer) page = kind_.pages();
        pageLines_.clear();
        for (;;) {
            if (!KeepReading(tally)) break;
            if (!ahead.next(gInventoryRec)) break;
            SaveRead(page.get(), !kind_.prepare(m), [this] { return kind_.save(*this); }, tally);
        }
        EndPages(page.get(), tally);
        if (tally.stopped) return;
        if (ahead.readError()) pellImportPackage::FileError(PayloadName());
        if (ahead.isShort())
            RejectRow(kind_.what + QStringLiteral(": the last ") + QString::number(ahead.shortBytes()) +
                          QLatin1String(ahead.shortBytes() == 1 ? " byte" : " bytes") + QStringLiteral(" of ") +
                          PayloadName() + QStringLiteral(" are not a whole record of ") +
                          QString::number(m.PackedSize()) + QStringLiteral(" bytes - not imported"),
                      tally);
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
        .prepare = [](zolDBRK_Frame::TableModule&) { return !rk_Conv::Trim(gInventoryRec.SL).isEmpty(); },
        .save =
            [](pellStore_Rcv_Frame::StoreImport&) {
                const InventoryRecord fileRow = gInventoryRec;
                MergeInventoryRecord(fileRow);
                pellLog::ShowActivity(gInventoryRec.SL + QLatin1Char(' ') + gInventoryRec.Description, false);
                return SaveInventoryItem();
            },
        .pages = [] { return std::make_unique<ItemPage>(); },
        .saveFailedText = [](const zolDBRK_Frame::TableModule&) { return gLastFailure; },
    };
    return k;
}

const pellStore_Rcv_Frame::Kind& vendorKind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SINVTRCV"),
        .header = QStringLiteral("Importing Inventory"),
        .what = QStringLiteral("Inventory"),
        // The second result line of the task: it tells the vendors' pass from the items'.
        .result = QStringLiteral("Inventory Alternate Vendors"),
        .code = QLatin1String(pellExchangeKinds::kHubItemVendors),
        .table = kVendors,
        .pages = [] { return std::make_unique<VendorPage>(); },
        .saveFailedText = [](const zolDBRK_Frame::TableModule&) { return gLastFailure; },
        .sections = {{
            .layout = pellExchangeKinds::Get(pellExchangeKinds::kHubItemVendors).sections.front(),
            // A section without a vendor code is passed over.
            .skip = [](const zolDBRK_Frame::TableModule&) { return rk_Conv::Trim(gInventoryVendorsRec.APCode).isEmpty(); },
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
    const bool items = ImportInventoryFile();
    importer().ShowResult(items);
    // The vendors run whatever the items gave.
    const bool vendors = ImportAltVendorsFile();
    vendorImporter().ShowResult(vendors);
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
    gKnownChangedHere = false;
    zolDBRK_Inventory::ClearRecord();
    if (rk_Conv::Trim(file.SL).isEmpty()) return;  // cleared: passed over

    gInventoryRec.RecordNum = file.RecordNum;
    if (readInvt(kByRecordNum)) {
        const InventoryRecord store = gInventoryRec;
        // The record number and the stock number or the item code make the item: a changed
        // item code (or its letter case), or a changed stock number, does not make it
        // another item, and the store keeps its counts, places and prices.
        const bool sameSL = sameStockNumber(store.SL, file.SL);
        if (sameSL || sameItemCode(store.ItemID, file.ItemID)) {
            if (!sameSL) {
                // A row of another record number that holds the new stock number goes, as
                // where the record number is another item's (below).
                gInventoryRec.SL = file.SL;
                if (readInvt(kBySL) && gInventoryRec.RecordNum != file.RecordNum) deleteItem(gInventoryRec.RecordNum);
                moveItemRows(store.SL, file.SL);
            }
            mergeSameItem(file, store);
            gInventoryRec = file;
            gKnown = sameSL ? Known::SameItemIsCurrent : Known::Nothing;
            gKnownChangedHere = pellStore_Rcv_Frame::CarriesUnsentChange(store.Poll);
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
    const bool changedHere = gKnownRecordNum == m.RecordNum && gKnownChangedHere;
    gKnown = Known::Nothing;
    gKnownChangedHere = false;
    const bool found = known == Known::SameItemIsCurrent || (known == Known::Nothing && readInvt(kByRecordNum));
    if (found) {
        // The row of the record number takes the merged record whole, its stock number
        // and item code included.
        gInventoryRec = m;
        gInventoryRec.Poll = sendMarkAfterMerge(changedHere);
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
