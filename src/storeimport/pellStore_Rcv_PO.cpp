#include "storeimport/pellStore_Rcv_PO.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellExchangeKinds.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

namespace M = ZolDBRK_MSDE;
namespace K = pellExchangeKinds;
namespace R = pellDBRK_Interface;
namespace P = pellImportPackage;
using zolDBRK_POHeader::gPOHeaderRec;
using zolDBRK_POLine::gPOLineRec;

namespace pellStore_Rcv_PO {

namespace {

constexpr int kHeads = R::tblPOHeader, kLines = R::tblPOLine;
constexpr int kByPO = 0;  // heads: PO; lines: PO and LineNum
QString gFailure;
// The section read last, or the record a page restored last: what the save saves.
enum class OrderPart { Head, Line };
OrderPart gPart = OrderPart::Head;

bool blank(const QString& s) { return rk_Conv::Trim(s).isEmpty(); }

// The activity line of a head or line: its PO and the vendor of the head read last.
QString orderLine(const QString& po) { return po + QLatin1Char(' ') + gPOHeaderRec.VENDORCODE; }

// A head or line without a PO is passed over (its activity line shown all the same),
// neither added nor reported. Every section read comes here first: it tells the save and the
// page which record the section filled.
bool passOver(OrderPart part, const QString& po) {
    gPart = part;
    return blank(po);
}

bool saveRead() { return gPart == OrderPart::Head ? SavePOHead() : SavePOLine(); }

// The hub's flag is not taken: at the store "Y" would send the order back up.
void dropHubPoll() { gPOHeaderRec.POLL = QStringLiteral(" "); }

// The records of one of the two tables a page holds, written as their save would write
// them one after another: the rows that hold the page's keys are read in one statement; a
// record whose key (its texts loosely) no row holds, nor an earlier record of the page, is
// inserted in a batch, and one whose key exactly one row holds exactly may be kept as its
// save would keep it. Any other record is saved by its save, after the batch before it. A
// batch refused by the table's indexes (a key a row holds in a form the loose look-up did
// not match) fails the page, which is then saved record by record. Written alone on SQLite:
// a batch writes a statement a record, so a refusal leaves the records written before it,
// as they would have ended one by one.
template <typename Record>
class OrderTablePage : public pellStore_Rcv_Frame::WrittenAlonePage<pellStore_Rcv_Frame::RecordsPage<Record>> {
    using Base = pellStore_Rcv_Frame::WrittenAlonePage<pellStore_Rcv_Frame::RecordsPage<Record>>;
    using Base::written_;

public:
    // `columns`: the key's, then those `keep` is given (after the key's) to tell whether the
    // row found is the record's as its save finds it.
    OrderTablePage(Record& current, int table, QStringList columns, int keyColumns, bool (*save)(),
                   bool (*keep)(const Record&, const QVariantList& row))
        : Base(current), table_(table), columns_(std::move(columns)), keyColumns_(keyColumns), save_(save), keep_(keep) {}

    bool Save(pellStore_Rcv_Frame::StoreImport& imp) override {
        zolDBRK_Frame::TableModule& m = pellStore_Rcv_Frame::StoreImport::Module(table_);
        const QString table = M::gTableDefs().at(table_).TableName;
        if (fields_.empty()) {
            for (int c = 0; c < keyColumns_; ++c) {
                fields_.push_back(m.fieldIndex(columns_[c]));
                types_ << M::KeyArrayType(table, columns_[c]);
            }
        }
        const size_t n = this->records_.size();
        std::vector<QString> keys(n);
        std::vector<bool> alone(n, false);
        std::vector<QVariantList> wanted;
        wanted.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            this->current_ = this->records_[i];
            QVariantList bound;
            for (int f : fields_) {
                const QVariant v = m.keyValue(f);
                // A text an insert would store in another form than the key is saved alone.
                if (m.insertedKeyValue(f).isValid()) alone[i] = true;
                keys[i] += looseKeyValue(v) + QChar(0x1f);
                bound << boundKeyValue(v);
            }
            wanted.push_back(std::move(bound));
        }
        QVariantList params;
        // PostgreSQL: each key looked up by the index, whatever the statistics of a table this
        // import fills say; elsewhere the keys' values as lists.
        QString where = M::RowsOfKeysLookedUp(table, columns_.mid(0, keyColumns_), wanted, types_, params);
        if (where.isEmpty()) where = M::AnyRowOf(columns_.mid(0, keyColumns_), wanted, types_, imp.kind().pageSize, params);
        const QString sql = QStringLiteral("SELECT ") + columns_.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + table +
                            QStringLiteral(" WHERE ") + where;
        struct Held {
            int rows = 0;
            QVariantList values;
        };
        QHash<QString, Held> found;
        const bool read = M::ReadRows(sql, params, [&](const zolSqlStatement& row) {
            QString k;
            for (int c = 0; c < keyColumns_; ++c) k += looseKeyValue(row.value(c)) + QChar(0x1f);
            Held& h = found[k];
            if (h.rows++ > 0) return true;
            for (int c = 0; c < row.columnCount(); ++c) h.values << row.value(c);
            return true;
        });
        if (!read) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("The page's keys could not be read"));
        written_.assign(n, false);
        QSet<QString> touched;
        for (size_t i = 0; i < n; ++i) {
            const QString& k = keys[i];
            const bool first = !touched.contains(k);
            touched.insert(k);
            const auto h = found.constFind(k);
            this->current_ = this->records_[i];
            if (first && !alone[i] && h == found.cend()) {
                inserts_.Add(m, i);
                continue;
            }
            if (first && !alone[i] && h->rows == 1 && sameKey(m, h->values) && keep_(this->records_[i], h->values)) {
                written_[i] = true;  // present: nothing to write
                continue;
            }
            flush();
            this->current_ = this->records_[i];
            if (!this->WritesAlone()) {
                if (!save_()) return false;
                continue;
            }
            // Its statements go back together when one is refused.
            QString error;
            if (!P::SaveRow([this] { return save_(); }, error)) return false;
            written_[i] = true;
        }
        flush();
        return true;
    }
    void Restore(int i, zolDBRK_Frame::TableModule& m) override {
        inserts_.SentBack();
        Base::Restore(i, m);
    }
    // Before a page is written: none of its records is stored yet.
    void Forget() { written_.clear(); }

private:
    // A key value as the page compares it: a text loosely, a number by its digits.
    static QString looseKeyValue(const QVariant& v) {
        if (v.metaType().id() == QMetaType::QString) return pellStore_Rcv_Frame::LooseText(v.toString());
        return QString::number(v.toLongLong());
    }
    // A key value as a keyed read binds it: a text without its trailing blanks.
    static QVariant boundKeyValue(const QVariant& v) {
        if (v.metaType().id() != QMetaType::QString) return v;
        return rk_Conv::RTrim(v.toString());
    }
    // True when the row holds the record's key exactly (a text without its trailing blanks).
    bool sameKey(const zolDBRK_Frame::TableModule& m, const QVariantList& row) const {
        for (size_t c = 0; c < fields_.size(); ++c) {
            const QVariant mine = m.keyValue(fields_[c]);
            const QVariant& theirs = row.at(int(c));
            if (theirs.isNull()) return false;
            if (mine.metaType().id() == QMetaType::QString) {
                if (rk_Conv::RTrim(mine.toString()) != rk_Conv::RTrim(theirs.toString())) return false;
            } else if (theirs.metaType().id() == QMetaType::QString || mine.toLongLong() != theirs.toLongLong()) {
                return false;
            }
        }
        return true;
    }
    void flush() { inserts_.Flush(table_, written_); }

    int table_;
    QStringList columns_;
    int keyColumns_;
    bool (*save_)();
    bool (*keep_)(const Record&, const QVariantList&);
    std::vector<int> fields_;
    QStringList types_;
    pellStore_Rcv_Frame::PageInserts inserts_;
};

// A page of heads and lines, each table's records written by a page of its own (a head
// held under another store is left to its save, which refuses it, so the page is saved again
// record by record). Heads and lines are saved apart, so each table's page sees its own
// records in their order; neither's save reads the other table.
class OrdersPage : public pellStore_Rcv_Frame::PageSave {
public:
    OrdersPage()
        : heads_(std::make_unique<OrderTablePage<POHeaderRecord>>(
              gPOHeaderRec, kHeads, QStringList{QStringLiteral("PO"), QStringLiteral("Store")}, 1, &SavePOHead,
              // A head is present under its PO when it is this head's store's.
              [](const POHeaderRecord& r, const QVariantList& row) { return row.value(1).toInt() == int(r.Store); })),
          lines_(std::make_unique<OrderTablePage<POLineRecord>>(
              gPOLineRec, kLines, QStringList{QStringLiteral("PO"), QStringLiteral("LineNum")}, 2, &SavePOLine,
              [](const POLineRecord&, const QVariantList&) { return true; })) {}
    void Take(zolDBRK_Frame::TableModule&) override {
        if (gPart == OrderPart::Head) {
            dropHubPoll();
            order_.push_back({gPart, heads_->Size()});
            heads_->Take(pellStore_Rcv_Frame::StoreImport::Module(kHeads));
        } else {
            order_.push_back({gPart, lines_->Size()});
            lines_->Take(pellStore_Rcv_Frame::StoreImport::Module(kLines));
        }
    }
    int Size() const override { return int(order_.size()); }
    void Restore(int i, zolDBRK_Frame::TableModule&) override {
        const auto [part, at] = order_[size_t(i)];
        gPart = part;
        if (part == OrderPart::Head) heads_->Restore(at, pellStore_Rcv_Frame::StoreImport::Module(kHeads));
        else lines_->Restore(at, pellStore_Rcv_Frame::StoreImport::Module(kLines));
    }
    bool Save(pellStore_Rcv_Frame::StoreImport& imp) override {
        // Saving restores the page's records; the reading goes on from the records as read
        // (a line's activity line names the vendor of the head read last).
        asRead_ = AsRead{gPOHeaderRec, gPOLineRec, gPart};
        heads_->Forget();
        lines_->Forget();
        if (heads_->Size() > 0) {
            if (!heads_->Save(imp)) return false;
        }
        if (lines_->Size() > 0) {
            if (!lines_->Save(imp)) return false;
        }
        return true;
    }
    // Where each table's page writes without a savepoint, so does this one: a refusal leaves
    // the records of each table written before it, and neither table's save reads the other.
    bool WritesAlone() const override { return heads_->WritesAlone() && lines_->WritesAlone(); }
    bool KeepWritten(int i) override {
        const auto [part, at] = order_[size_t(i)];
        return part == OrderPart::Head ? heads_->KeepWritten(at) : lines_->KeepWritten(at);
    }
    void Clear() override {
        if (asRead_) {
            gPOHeaderRec = asRead_->head;
            gPOLineRec = asRead_->line;
            gPart = asRead_->part;
            asRead_.reset();
        }
        heads_->Clear();
        lines_->Clear();
        order_.clear();
    }

private:
    std::unique_ptr<OrderTablePage<POHeaderRecord>> heads_;
    std::unique_ptr<OrderTablePage<POLineRecord>> lines_;
    std::vector<std::pair<OrderPart, int>> order_;  // per record: its table and its place in that table's page
    struct AsRead {
        POHeaderRecord head;
        POLineRecord line;
        OrderPart part;
    };
    std::optional<AsRead> asRead_;
};

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SPORCV"),
        .header = QStringLiteral("Importing Purchase Orders"),
        .what = QStringLiteral("Purchase Orders"),
        .code = QLatin1String(K::kHubPurchaseOrders),
        .table = kHeads,
        .pages = [] { return std::make_unique<OrdersPage>(); },
        .saveFailedText = [](const zolDBRK_Frame::TableModule&) { return gFailure; },
        .activity =
            [](const zolDBRK_Frame::TableModule&) {
                return orderLine(gPart == OrderPart::Head ? gPOHeaderRec.PO : gPOLineRec.PO);
            },
        .sections =
            {{.layout = K::POHeadSection(),
              .table = kHeads,
              .skip = [](const zolDBRK_Frame::TableModule&) { return passOver(OrderPart::Head, gPOHeaderRec.PO); },
              .save = [](pellStore_Rcv_Frame::StoreImport&) { return saveRead(); }},
             {.layout = K::POLineSection(),
              .table = kLines,
              .skip = [](const zolDBRK_Frame::TableModule&) { return passOver(OrderPart::Line, gPOLineRec.PO); },
              .save = [](pellStore_Rcv_Frame::StoreImport&) { return saveRead(); }}},
        .pagesEverySection = true,
    };
    return k;
}

POImport::POImport() : StoreImport(pellStore_Rcv_PO::kind()) {}

bool POImport::RunTask() {
    ReadParameters();
    kind_.header = QStringLiteral("Importing Store #") + p_.targetStore + QStringLiteral(" Purchase Orders");
    return StoreImport::RunTask();
}

POImport::PackageResult POImport::ImportPackage(const QString& zipPath) {
    zolDBRK_Frame::TableModule& lines = Module(kLines);
    lines.InitTable(kLines, zolDBRK_Frame::InitArgs{p_.dataFolder, {}, {}, {}});
    if (!M::OpenTable(kLines)) return PackageResult::Skipped;
    return StoreImport::ImportPackage(zipPath);
}

bool FindPOHead() {
    const POHeaderRecord fromFile = gPOHeaderRec;
    const bool present = M::DBOperation(kHeads, opGetEqual, kByPO) && gPOHeaderRec.Store == fromFile.Store;
    gPOHeaderRec = fromFile;
    return present;
}

bool FindPOLine() {
    const POLineRecord fromFile = gPOLineRec;
    const bool present = M::DBOperation(kLines, opGetEqual, kByPO);
    gPOLineRec = fromFile;
    return present;
}

bool SavePOHead() {
    dropHubPoll();
    gFailure = QStringLiteral("PO [") + gPOHeaderRec.PO + QStringLiteral("] Save Failed");
    return FindPOHead() || M::DBOperation(kHeads, opInsert, kByPO);
}

bool SavePOLine() {
    gFailure = QStringLiteral("POLine [") + gPOLineRec.PO + QStringLiteral("] Save Failed");
    return FindPOLine() || M::DBOperation(kLines, opInsert, kByPO);
}

POImport& importer() {
    static POImport i;
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_PO
