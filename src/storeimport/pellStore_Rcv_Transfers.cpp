#include "storeimport/pellStore_Rcv_Transfers.h"

#include "common/rk_Conv.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "records/zolBatch.h"
#include "records/zolDBRK_Frame.h"
#include "records/zolSqlStatement.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "tables/zolDBRK_POHistory.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

namespace M = ZolDBRK_MSDE;
using zolDBRK_InvtXfer::gInvtXferRec;

namespace pellStore_Rcv_Transfers {

namespace {
constexpr int kXfer = pellDBRK_Interface::tblInvtXfer;
constexpr int kByLine = 4;  // XferID and InvUID
QString gFailure;
}  // namespace

QString LineText(const QString& xferId, const QString& tail) {
    return QStringLiteral("Transfer InvtXfer[") + rk_Conv::RTrim(xferId) + tail;
}

namespace {
// Store numbers as the table keeps them ("12" and "0012" as "  12"), so the line is found
// by its stores whether it was added or written over.
void alignStores() {
    gInvtXferRec.FromStore = zolDBRK_InvtXfer::AlignedStore(gInvtXferRec.FromStore);
    gInvtXferRec.ToStore = zolDBRK_InvtXfer::AlignedStore(gInvtXferRec.ToStore);
}
}  // namespace

bool KeepEarlierReceipt(const QString& store, const std::function<bool()>& held, bool& leave) {
    leave = false;
    const InvtXferRecord& line = gInvtXferRec;
    if (rk_Conv::Val(rk_Conv::Trim(line.ToStore)) != rk_Conv::Val(rk_Conv::Trim(store)) || !held()) return true;
    // The receipt rows the line left in the store's POHistory say how much came in.
    float received = 0;
    if (!zolDBRK_POHistory::TransferRowsTotal(zolDBRK_POHistory::TableOfStore(store), line.XferID, line.InvUID,
                                              zolDBRK_POHistory::TransferRows::Received, received))
        return false;
    if (received <= 0) return true;
    const QString item = LineText(line.XferID, QStringLiteral("] ")) + rk_Conv::Trim(line.ItemID);
    if (received >= line.QtyOnXfer) {
        pellLog::ShowActivity(item + QStringLiteral(" Already Received Here: Not Received Again"), true);
        leave = true;
        return true;
    }
    pellLog::ShowActivity(item + QStringLiteral(" Received Here ") + rk_Conv::NumTextSingle(received) +
                              QStringLiteral(" of ") + rk_Conv::NumTextSingle(line.QtyOnXfer) +
                              QStringLiteral(": Only The Rest Pending Receive"),
                          true);
    gInvtXferRec.QtyReceived = received;
    return true;
}

bool SameLine(const InvtXferRecord& held, const InvtXferRecord& sent) {
    return held.QtyOnXfer == sent.QtyOnXfer && held.QtyReceived == sent.QtyReceived &&
           held.Status.trimmed().compare(sent.Status.trimmed(), Qt::CaseInsensitive) == 0;
}

bool SendersOwnLine(const QString& store, const InvtXferRecord& held) {
    if (rk_Conv::Val(rk_Conv::Trim(held.FromStore)) != rk_Conv::Val(rk_Conv::Trim(store))) return false;
    const QString st = rk_Conv::Trim(held.Status);
    return st != QLatin1String(zolDBRK_InvtXfer::kActive) && st != QLatin1String(zolDBRK_InvtXfer::kPendingOut);
}

bool WriteTransferLine(const QString& store, QString& failure) {
    alignStores();
    const InvtXferRecord fromFile = gInvtXferRec;
    failure = LineText(fromFile.XferID, QStringLiteral("] Save Failed"));
    const bool found = M::DBOperation(kXfer, opGetEqual, kByLine);
    const bool same = found && SameLine(gInvtXferRec, fromFile);
    const bool own = found && !same && SendersOwnLine(store, gInvtXferRec);
    gInvtXferRec = fromFile;
    if (same) return true;
    if (own) {
        pellLog::ShowActivity(LineText(fromFile.XferID, QStringLiteral("] ")) + rk_Conv::Trim(fromFile.ItemID) +
                                  QStringLiteral(" Issued Here: Left As It Is"),
                              true);
        return true;
    }
    // A line sent again keeps what this store received of it and waits only for the rest,
    // or, received whole, is left as it is.
    bool leave = false;
    if (!KeepEarlierReceipt(store, [found] { return found; }, leave)) return false;
    return leave || M::DBOperation(kXfer, found ? opUpdate : opInsert, kByLine);
}

namespace {

// A page of transfer lines written as the kind's save writes them one after another. The
// rows of the page's lines are looked for in one statement (on PostgreSQL each line's key by
// the index); a line no row holds, even loosely (letter case, blanks), nor an earlier line of
// the page, is made as the save inserts it and goes into a batched insert; a line whose key
// exactly one row holds with the same quantities is left as it is; any other (a refused one,
// a line written over, whose longer PO the update keeps) goes by the save, after the batch
// before it. On SQLite the page is written without a savepoint of its own (see the frame's
// PageSave): each insert is a statement of its own and each save goes under its own
// savepoint, so a refusal leaves the lines written before it.
// Into a table that held no row when the package's first page was saved, and that no other
// session can write until the package is committed (TableEmptyAndOurs), every row is one an
// earlier line of the package wrote: a page none of whose keys an earlier page may have
// written (PayloadKeysWritten) has no row to look for, and its read is left out.
class TransferPage : public pellStore_Rcv_Frame::WrittenAlonePage<pellStore_Rcv_Frame::RecordsPage<InvtXferRecord>> {
public:
    TransferPage(std::function<bool()> prepare, std::function<bool(pellStore_Rcv_Frame::StoreImport&)> save)
        : WrittenAlonePage(gInvtXferRec), prepare_(std::move(prepare)), save_(std::move(save)) {}
    void Restore(int i, zolDBRK_Frame::TableModule& m) override {
        // Only the frame restores a line (Save reads its own copies): the page is saved again
        // line by line (on a server, after its savepoint, and with it the lock, went back), and
        // from now on every page looks its keys up.
        writtenBy_.End();
        RecordsPage::Restore(i, m);
    }
    bool Save(pellStore_Rcv_Frame::StoreImport& imp) override {
        zolDBRK_Frame::TableModule& m = imp.Module();
        const QString table = M::gTableDefs().at(kXfer).TableName;
        const int idField = m.fieldIndex(QStringLiteral("XferID"));
        const int receivedField = m.fieldIndex(QStringLiteral("QtyReceived"));
        const int onXferField = m.fieldIndex(QStringLiteral("QtyOnXfer"));
        const InvtXferRecord kept = gInvtXferRec;
        const auto restore = qScopeGuard([&] { gInvtXferRec = kept; });
        writtenBy_.PageBegins(kXfer);
        std::vector<QString> keys;
        keys.reserve(records_.size());
        for (const InvtXferRecord& r : records_) {
            gInvtXferRec = r;
            keys.push_back(looseKey(m.keyValue(idField).toString(), r.InvUID));
        }
        // Every key the page may write, before any is written: a refusal half-way leaves none
        // of its rows unaccounted for. A line's save writes the row of its own key.
        const bool lookUp = writtenBy_.PageMayFindRows(keys);
        QHash<QString, Held> found;
        // No row of the table can hold a key of a page left unread.
        if (lookUp && !readRows(m, idField, table, imp.kind().pageSize, found)) return false;
        const std::vector<zolColumnInfo>& catalog = M::Columns(table);
        // A quantity of the row as a load of it gives it to the record.
        const auto loaded = [&](int field, const QVariant& raw) {
            const QString name = m.columnName(field);
            const zolColumnInfo* info = nullptr;
            for (const zolColumnInfo& i : catalog)
                if (i.name.compare(name, Qt::CaseInsensitive) == 0) info = &i;
            const QVariant mine = m.get(field);
            m.loadValue(field, info ? M::ColumnValue(raw, *info) : raw);
            const float v = m.get(field).toFloat();
            m.set(field, mine);
            return v;
        };
        written_.assign(records_.size(), false);
        pending_.clear();
        made_.clear();
        QSet<QString> touched;
        for (size_t i = 0; i < records_.size(); ++i) {
            gInvtXferRec = records_[i];
            const QString& k = keys[i];
            const bool first = !touched.contains(k);
            touched.insert(k);
            const auto h = found.constFind(k);
            if (first && h == found.cend()) {
                if (prepare_()) {
                    alignStores();
                    // The line as the save makes it waits for the batch; the page's record
                    // stays as it was read.
                    made_.push_back(gInvtXferRec);
                    pending_.push_back(i);
                    continue;
                }
            } else if (first && h->rows == 1 && sameKey(m, idField, h->values)) {
                // Only a row of exactly the line's key is the row its keyed read finds.
                if (prepare_() && loaded(receivedField, h->values.at(2)) == gInvtXferRec.QtyReceived &&
                    loaded(onXferField, h->values.at(3)) == gInvtXferRec.QtyOnXfer &&
                    h->values.at(4).toString().trimmed().compare(gInvtXferRec.Status.trimmed(), Qt::CaseInsensitive) ==
                        0) {
                    written_[i] = true;  // nothing to write
                    continue;
                }
            }
            flush(m);
            gInvtXferRec = records_[i];
            const auto save = [&] { return save_(imp); };
            if (!WritesAlone()) {
                if (!save()) return false;
                continue;
            }
            // Its several statements go back together when one is refused.
            QString error;
            if (!pellImportPackage::SaveRow(save, error)) return false;
            written_[i] = true;
        }
        flush(m);
        return true;
    }

private:
    struct Held {
        int rows = 0;
        QVariantList values;  // XferID, InvUID, QtyReceived, QtyOnXfer, Status of the first row
    };
    // The rows that hold the page's keys, even loosely, by loose key; False when they could
    // not be read.
    bool readRows(zolDBRK_Frame::TableModule& m, int idField, const QString& table, int pageSize,
                  QHash<QString, Held>& found) const {
        // Each line's key as a keyed read binds it (the text without its trailing blanks), in
        // every form a row may hold it (as an update or an insert stored it), each asked once.
        std::vector<QVariantList> wanted;
        QSet<QString> asked;
        for (const InvtXferRecord& r : records_) {
            gInvtXferRec = r;
            for (const QVariant& form : m.keyForms(idField)) {
                const QVariantList key{rk_Conv::RTrim(form.toString()), r.InvUID};
                const QString seen = key.at(0).toString() + QChar(0x1f) + QString::number(r.InvUID);
                if (asked.contains(seen)) continue;
                asked.insert(seen);
                wanted.push_back(key);
            }
        }
        const QStringList exprs{QStringLiteral("XferID"), QStringLiteral("InvUID")};
        const QStringList types{QStringLiteral("bpchar"), QStringLiteral("bigint")};
        QVariantList params;
        QString where = M::RowsOfKeysLookedUp(table, exprs, wanted, types, params);
        // Elsewhere each column among its own values: rows of crossed values are told apart
        // below by their keys.
        if (where.isEmpty()) where = M::AnyRowOf(exprs, wanted, types, pageSize, params);
        return M::ReadRows(QStringLiteral("SELECT XferID, InvUID, QtyReceived, QtyOnXfer, Status FROM ") + table +
                               QStringLiteral(" WHERE ") + where,
                           params, [&](const zolSqlStatement& row) {
                               Held& h = found[looseKey(row.value(0).toString(), row.value(1).toLongLong())];
                               if (h.rows++ > 0) return true;
                               for (int c = 0; c < 5; ++c) h.values << row.value(c);
                               return true;
                           });
    }
    static QString looseKey(const QString& xferId, qint64 item) {
        return pellStore_Rcv_Frame::LooseText(xferId) + QChar(0x1f) + QString::number(item);
    }
    // True when the row holds the line's transfer exactly as an update would write it.
    static bool sameKey(const zolDBRK_Frame::TableModule& m, int idField, const QVariantList& row) {
        if (row.at(0).isNull() || row.at(1).isNull()) return false;
        return rk_Conv::RTrim(m.updatedValue(idField).toString()) == rk_Conv::RTrim(row.at(0).toString());
    }
    // The lines waiting for the batch go in as typed inserts straight from the lines kept;
    // those stored are marked written, also when a row is refused (which raises).
    void flush(const zolDBRK_Frame::TableModule& m) {
        if (pending_.empty()) return;
        size_t done = 0;
        const auto mark = qScopeGuard([&] {
            for (size_t k = 0; k < done && k < pending_.size(); ++k) written_[pending_[k]] = true;
            pending_.clear();
            made_.clear();
        });
        M::WriteInsertsAskingAgain(kXfer, m.InsertColumns(), pending_.size(),
                                   [&](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
                                       std::swap(gInvtXferRec, made_[r]);
                                       const auto back = qScopeGuard([&] { std::swap(gInvtXferRec, made_[r]); });
                                       m.InsertFields(each);
                                   },
                                   &done);
    }

    std::function<bool()> prepare_;
    std::function<bool(pellStore_Rcv_Frame::StoreImport&)> save_;
    std::vector<size_t> pending_;        // the page's lines of the batch not yet written
    std::vector<InvtXferRecord> made_;   // each as its insert writes it
    // The loose keys of the lines the package's pages may have written; 1 MB, three probes.
    pellStore_Rcv_Frame::PayloadKeysWritten writtenBy_;
};

}  // namespace

pellStore_Rcv_Frame::Kind TransferKind(const char* taskCode, const char* what, const char* code,
                                       std::function<bool(pellStore_Rcv_Frame::StoreImport&)> save,
                                       const QString* failure, std::function<bool()> prepare,
                                       std::function<QString(const zolDBRK_Frame::TableModule&)> saved) {
    return {
        .taskCode = QLatin1String(taskCode),
        .header = QStringLiteral("Importing ") + QLatin1String(what),
        .what = QLatin1String(what),
        .code = QLatin1String(code),
        .table = kXfer,
        .key = kByLine,
        .pages = [prepare, save] { return std::make_unique<TransferPage>(prepare, save); },
        .saveFailedText = [failure](const zolDBRK_Frame::TableModule&) { return *failure; },
        .saved = std::move(saved),
        .sections = {{.layout = pellExchangeKinds::Get(code).sections.front(), .save = std::move(save)}},
        // The lines of the next page are read and decoded on a thread of their own while a
        // page is written (on a server, while it takes the page's rows).
        .sectionsAhead = pellStore_Rcv_Frame::SectionsAheadOf(gInvtXferRec),
    };
}

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k =
        TransferKind("SXFRRCV", "Transfers", "HBXF",
                     [](pellStore_Rcv_Frame::StoreImport& i) { return SaveTransfer(i.params().targetStore); },
                     &gFailure, [] { return PrepareTransfer(), true; }, {});
    return k;
}

void PrepareTransfer() {
    InvtXferRecord& x = gInvtXferRec;
    // What the hub sent is for this store to receive.
    if (rk_Conv::Trim(x.Status) == QLatin1String(zolDBRK_InvtXfer::kSent))
        x.Status = QLatin1String(zolDBRK_InvtXfer::kPendingReceive);
    // The item's one-letter mark.
    x.Spare2 = pellRecordCodec::FixedText(x.Spare2.left(1), 23);
}

bool SaveTransfer(const QString& store) {
    PrepareTransfer();
    return WriteTransferLine(store, gFailure);
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static pellStore_Rcv_Frame::StoreImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_Transfers

