// The sales import's account posting: a package's new sales posted to their customers' accounts,
// the sales it changed corrected, and the sales of a customer not at the hub yet posted once it is.
#include "storeupload/pellHub_Rcv_Sales.h"
#include "storeupload/pellHub_Rcv_SalesShared.h"

#include "common/rk_Conv.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "hubexport/pellHub_Snd_Frame.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "records/zolSqlStatement.h"
#include "tables/ZolDBRK_TenderTypes.h"
#include "tables/zolDBRK_ConsolidatedHistory.h"
#include "tables/zolDBRK_Names.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace M = ZolDBRK_MSDE;
namespace P = pellImportPackage;
namespace R = pellDBRK_Interface;

namespace pellHub_Rcv_Sales {

namespace {

// The line that says a sale waits for its customer, the night it arrives and every later one.
void sayWaiting(const SalesHeadRecord& h) {
    pellLog::ShowActivity(QStringLiteral("Inv.") + rk_Conv::RTrim(h.Invoice) + QStringLiteral(" (sale ") +
                              QString::number(h.SALEID) + QStringLiteral(" of store ") + QString::number(h.Store) +
                              QStringLiteral("): customer [") + rk_Conv::RTrim(h.ARCode) +
                              QStringLiteral("] not found - posted to the account once the customer is at the hub"),
                          true);
}


using zolDBRK_ConsolidatedHistory::gConsolidatedHistoryRec;
using zolDBRK_Names::gNamesRec;
using zolDBRK_SalesHead::gSalesHeadRec;
using zolDBRK_SalesItem::gSalesItemRec;

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

// The first `n` characters of a text.
QString first(const QString& s, int n) { return s.left(n); }

// The history row of a posting's key (customer, day, store, invoice), read into
// gConsolidatedHistoryRec; False when there is none.
bool readHistoryRowOf(const QString& arCode, const QString& saleDate, qint16 store, const QString& invoice) {
    zolDBRK_ConsolidatedHistory::module().ClearRecord();
    ConsolidatedHistoryRecord& row = zolDBRK_ConsolidatedHistory::gConsolidatedHistoryRec;
    row.ARCode = arCode;
    row.InvDate = saleDate;
    row.Store = store;
    row.Invoice = invoice;
    return M::DBOperation(R::tblConsolidatedHistory, opGetEqual, 0);
}
// True for a head whose posting may move an account: another store's sale (than `own`)
// on a customer code, with a blank status and an invoice.
bool mayMoveAccount(const SalesHeadRecord& h, int own) {
    return h.Store != own && !blank(h.ARCode) && rk_Conv::RTrim(h.Status).isEmpty() && !blank(h.Invoice);
}
bool readHistoryRow(const SalesHeadRecord& h) { return readHistoryRowOf(h.ARCode, h.SaleDate, h.Store, h.Invoice); }
bool readHistoryRow(const ConsolidatedHistoryRecord& r) { return readHistoryRowOf(r.ARCode, r.InvDate, r.Store, r.Invoice); }

}  // namespace

// ---- Account posting --------------------------------------------------------------------

void SalesImport::RefusePosting(const QString& code, const QString& sale) {
    // A sale stored and not posted would leave its account short for good: no later run posts
    // it. A refusal of this site is said as such by the import's transaction.
    throw pellImportPackage::PackageFault((sale.isEmpty() ? QString() : sale + QStringLiteral(": ")) +
                                          QStringLiteral("the posting to account ") + rk_Conv::RTrim(code) +
                                          QStringLiteral(" cannot be stored"));
}

namespace {
QString saleText(const SalesHeadRecord& h) {
    return QStringLiteral("Inv.") + rk_Conv::RTrim(h.Invoice) + QStringLiteral(" (sale ") + QString::number(h.SALEID) +
           QLatin1Char(')');
}
}  // namespace

bool SalesImport::PostAccountHistory(qint32 firstNewHubUID) {
    if (firstNewHubUID <= 0) return true;
    zolDBRK_ConsolidatedHistory::module().InitTable(R::tblConsolidatedHistory, {p_.dataFolder});
    zolDBRK_Names::module().InitTable(R::tblNames, {p_.dataFolder});
    ZolDBRK_TenderTypes::module().InitTable(R::tblTenderTypes, {p_.dataFolder});
    M::OpenTable(R::tblConsolidatedHistory);
    M::OpenTable(R::tblTenderTypes);
    if (!M::OpenTable(R::tblNames)) return true;
    pellMessage::ShowTaskHeader(QStringLiteral("Adding Store #") + store_ + QStringLiteral(" Consolidated Sales"),
                                QStringLiteral("HUB"));
    // The sales this package numbered that can move an account: another store's, with a
    // customer, a blank status. On PostgreSQL walked a span of numbers at a time, up to the
    // highest there is: asked for "the next page from here on", its planner, without
    // statistics on the table the package has just filled, takes the page for a few rows
    // and sorts the whole rest of the table for it, at every page.
    const QString sale = QStringLiteral(" AND Store <> ? AND RTRIM(ARCode) <> '' AND RTRIM(Status) = '' ORDER BY HubUID");
    // One past the highest number; 0: not known, or no span wanted.
    const qint32 end = M::dialect().engine() == SqlDialect::Engine::PostgreSQL ? zolDBRK_SalesHead::NextHubUID() : 0;
    const bool spans = end > 0;
    const QString rest = (spans ? QStringLiteral(" WHERE HubUID >= ? AND HubUID < ?") : QStringLiteral(" WHERE HubUID >= ?")) + sale;
    std::vector<SalesHeadRecord> page, whole;
    qint32 from = firstNewHubUID;
    while (!spans || from < end) {
        const qint32 to = spans ? (end - from > kWalkPage ? from + kWalkPage : end) : 0;
        const QVariantList params = spans ? QVariantList{from, to, OwnStore()} : QVariantList{from, OwnStore()};
        // The page's numbers and customers first; only the heads whose customer is there are
        // read whole (most sales are on no account, or on one the hub does not keep).
        const int read = readPostingKeys(rest, params, page);
        if (read > 0) {
            const std::optional<QSet<QString>> known = KnownCustomers(page);
            // The heads of a customer the hub does not keep are read whole too: an account
            // sale among them is reported.
            QVariantList wanted;
            for (const SalesHeadRecord& h : page) wanted << h.HubUID;
            if (!wanted.isEmpty()) {
                QVariantList byNumber;
                const QString these = QStringLiteral(" WHERE ") +
                                      M::AnyOf(QStringLiteral("HubUID"), wanted, QStringLiteral("bigint"), kWalkPage, byNumber) +
                                      QStringLiteral(" ORDER BY HubUID");
                readPage(R::tblSalesHubHead, these, byNumber, gSalesHeadRec, whole);
            } else {
                whole.clear();
            }
            // On SQLite the lines of the page's heads in one read along their index (posting
            // changes no line). On PostgreSQL each posted sale's own: a page of numbers in an
            // array, on the lines table the import has just filled and whose size its planner
            // does not know yet, may be taken for a scan of all of it.
            const bool together = M::dialect().engine() == SqlDialect::Engine::SQLite;
            if (known)
                for (const SalesHeadRecord& h : whole)
                    if (!known->contains(pellStore_Rcv_Frame::LooseText(h.ARCode))) ReportMissingCustomer(h);
            const QHash<qint32, qint64> itemAmounts = together ? SumItemAmountsOf(whole) : QHash<qint32, qint64>();
            if (together && known && PostPage(whole, *known, itemAmounts)) {
                if (spans) from = to;
                else if (read < kWalkPage) break;
                else from = page.back().HubUID + 1;
                continue;
            }
            for (const SalesHeadRecord& h : whole) {
                // A customer not even loosely there is not found by its keyed read either.
                if (known && !known->contains(pellStore_Rcv_Frame::LooseText(h.ARCode))) continue;
                PostSale(h, together ? &itemAmounts : nullptr);
            }
        }
        if (spans) {
            from = to;
            continue;
        }
        if (read < kWalkPage) break;
        from = page.back().HubUID + 1;
    }
    // The sales the hub held before the package, posted again from their values now.
    const std::map<qint32, std::optional<EarlierPosting>> held = std::exchange(held_, {});
    for (const auto& [hubUID, earlier] : held) {
        std::vector<SalesHeadRecord> heads;
        const SalesHeadRecord kept = gSalesHeadRec;
        readPage(R::tblSalesHubHead, QStringLiteral(" WHERE HubUID = ?"), {hubUID}, gSalesHeadRec, heads);
        gSalesHeadRec = kept;
        if (!heads.empty()) CorrectPosting(heads.front(), earlier);
    }
    PostWaitingSales(p_.dataFolder);
    return true;
}

void SalesImport::NoteHeldSales() {
    // The file's values of each sale of the page (the last, where a sale comes twice).
    QHash<qint32, const SalesHeadRecord*> fileHead;
    QVariantList ids;
    for (const PendingSale& p : pending_) {
        if (!fileHead.contains(p.head.SALEID)) ids << p.head.SALEID;
        fileHead.insert(p.head.SALEID, &p.head);
    }
    const auto [least, most] = std::minmax_element(ids.begin(), ids.end(), [](const QVariant& a, const QVariant& b) {
        return a.toLongLong() < b.toLongLong();
    });
    const QString ofStore = QStringLiteral("Store = ? AND ");
    // A package of new sales: one step along the index, nothing held.
    if (!salesAnyInSpan(R::tblSalesHubHead, ofStore, {storeNumber()}, QStringLiteral("Store, "), QStringLiteral("SALEID"),
                        least->toLongLong(), most->toLongLong()))
        return;
    QVariantList params{storeNumber(), firstNew_};
    const QString where = QStringLiteral(" WHERE Store = ? AND HubUID < ? AND ") +
                          M::AnyOf(QStringLiteral("SALEID"), ids, QStringLiteral("bigint"), int(salesPageSize()), params);
    std::vector<SalesHeadRecord> heads;
    {
        const SalesHeadRecord kept = gSalesHeadRec;
        const auto restore = qScopeGuard([&] { gSalesHeadRec = kept; });
        if (!pellHub_Snd_Frame::ReadTableRows(R::tblSalesHubHead, where, params, [&] {
                heads.push_back(gSalesHeadRec);
                return true;
            }))
            throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("Unable to read ") + table(R::tblSalesHubHead));
    }
    const int own = OwnStore();
    for (const SalesHeadRecord& h : heads) {
        if (held_.count(h.HubUID)) continue;  // noted before an earlier page changed it
        std::optional<EarlierPosting> earlier;
        if (mayMoveAccount(h, own)) {
            if (!historyOpen_) {
                zolDBRK_ConsolidatedHistory::module().InitTable(R::tblConsolidatedHistory, {p_.dataFolder});
                historyOpen_ = M::OpenTable(R::tblConsolidatedHistory);
            }
            // A row at 0 is a posting taken back already, its merchandise total with it.
            if (historyOpen_ && readHistoryRow(h) && gConsolidatedHistoryRec.Amount != 0)
                earlier = EarlierPosting{gConsolidatedHistoryRec, SumItemAmounts(h.HubUID)};
            zolDBRK_ConsolidatedHistory::module().ClearRecord();
        }
        const SalesHeadRecord* file = fileHead.value(h.SALEID);
        if (earlier || (file && mayMoveAccount(*file, own))) held_.emplace(h.HubUID, std::move(earlier));
    }
}

void SalesImport::MoveAccount(const QString& code, qint64 amount, qint64 itemTotal) {
    if (amount == 0 && itemTotal == 0) return;
    zolDBRK_Names::ClearRecord();
    gNamesRec.ARCode = code;
    if (M::DBOperation(R::tblNames, opGetEqual, 1)) {
        MoveCustomer(gNamesRec, amount, itemTotal);
        if (!M::DBOperation(R::tblNames, opUpdate, 1)) RefusePosting(code, {});
    }
    zolDBRK_Names::ClearRecord();
}

void SalesImport::CorrectPosting(const SalesHeadRecord& h, const std::optional<EarlierPosting>& earlier) {
    // The movement the sale makes now: none unless it may move an account and its customer
    // is at the hub.
    std::optional<Movement> now;
    if (mayMoveAccount(h, OwnStore())) {
        zolDBRK_Names::ClearRecord();
        gNamesRec.ARCode = h.ARCode;
        if (M::DBOperation(R::tblNames, opGetEqual, 1)) {
            pellLog::ShowActivity(QStringLiteral("HUB - ") + first(h.ARCode, 15) + first(h.Invoice, 7), false);
            const std::optional<SalesItemRecord> line1 = PostedLine1(h);
            const Movement m = AccountMovement(h, line1 ? &*line1 : nullptr, gNamesRec.RECURAMOUNTDESC);
            if (m.any) now = m;
        } else {
            ReportMissingCustomer(h);
        }
        zolDBRK_Names::ClearRecord();
    }
    const qint64 items = now ? SumItemAmounts(h.HubUID) : 0;
    const auto sameKey = [&h](const ConsolidatedHistoryRecord& r) {
        return rk_Conv::RTrim(r.ARCode) == rk_Conv::RTrim(h.ARCode) && r.InvDate == h.SaleDate && r.Store == h.Store &&
               rk_Conv::RTrim(r.Invoice) == rk_Conv::RTrim(h.Invoice);
    };
    const bool stays = earlier && now && sameKey(earlier->row);
    // A row the sale's earlier values made and its values now do not (another customer or
    // day, or no movement) is set to 0, and its movement taken back: the stores, which keep
    // the rows they were sent, get it so.
    if (earlier && !stays && readHistoryRow(earlier->row)) {
        const qint64 was = gConsolidatedHistoryRec.Amount;
        gConsolidatedHistoryRec.Amount = 0;
        gConsolidatedHistoryRec.Poll = QStringLiteral("Y");
        if (M::DBOperation(R::tblConsolidatedHistory, opUpdate, 0)) MoveAccount(earlier->row.ARCode, -was, -earlier->itemTotal);
    }
    zolDBRK_ConsolidatedHistory::module().ClearRecord();
    if (!now) return;
    // The row of the sale's key takes its movement now; the account moves by the difference.
    if (!readHistoryRow(h)) {
        if (WriteHistoryRow(h, *now)) MoveAccount(h.ARCode, now->amount, items);
        return;
    }
    const qint64 wasAmount = gConsolidatedHistoryRec.Amount;
    const qint64 wasItems = stays ? earlier->itemTotal : 0;
    if (wasAmount == now->amount && gConsolidatedHistoryRec.PaymentDesc == now->paymentDesc && wasItems == items) {
        zolDBRK_ConsolidatedHistory::module().ClearRecord();
        return;
    }
    gConsolidatedHistoryRec.Amount = now->amount;
    gConsolidatedHistoryRec.PaymentDesc = now->paymentDesc;
    gConsolidatedHistoryRec.Poll = QStringLiteral("Y");
    if (M::DBOperation(R::tblConsolidatedHistory, opUpdate, 0)) MoveAccount(h.ARCode, now->amount - wasAmount, items - wasItems);
    zolDBRK_ConsolidatedHistory::module().ClearRecord();
}

void SalesImport::ReportMissingCustomer(const SalesHeadRecord& h) {
    if (!mayMoveAccount(h, OwnStore())) return;
    const std::optional<SalesItemRecord> line1 = PostedLine1(h);
    if (!AccountMovement(h, line1 ? &*line1 : nullptr, QString()).any) return;
    // Not a failure of the package: the sale is stored, and posted once its customer is here.
    sayWaiting(h);
    MarkWaiting(h.HubUID, kWaitsForCustomer);
}

void SalesImport::MarkWaiting(qint32 hubUID, qint64 spare) {
    M::Execute(QStringLiteral("UPDATE ") + table(R::tblSalesHubHead) + QStringLiteral(" SET Spare = ? WHERE HubUID = ?"),
               {rk_Conv::CurToDouble(spare), hubUID});
}

void SalesImport::PostWaitingSales(const QString& dataFolder, bool say) {
    // A program that keeps no consolidated sales has none waiting.
    if (!R::registry().Module(R::tblSalesHubHead) || !R::registry().Module(R::tblSalesHubItem)) return;
    zolDBRK_SalesHead::InitTable(R::tblSalesHubHead, M::gsDBDataPath, QStringLiteral("0"));
    zolDBRK_SalesItem::InitTable(R::tblSalesHubItem, M::gsDBDataPath, QStringLiteral("0"));
    zolDBRK_ConsolidatedHistory::module().InitTable(R::tblConsolidatedHistory, {dataFolder});
    zolDBRK_Names::module().InitTable(R::tblNames, {dataFolder});
    ZolDBRK_TenderTypes::module().InitTable(R::tblTenderTypes, {dataFolder});
    if (!M::OpenTable(R::tblSalesHubHead) || !M::OpenTable(R::tblSalesHubItem) || !M::OpenTable(R::tblConsolidatedHistory) ||
        !M::OpenTable(R::tblNames))
        return;
    M::OpenTable(R::tblTenderTypes);
    const SalesHeadRecord kept = gSalesHeadRec;
    const auto restore = qScopeGuard([&] { gSalesHeadRec = kept; });
    const int own = OwnStore();
    // Few sales wait at a time: read together along their index, then posted.
    std::vector<SalesHeadRecord> waiting;
    if (!pellHub_Snd_Frame::ReadTableRows(R::tblSalesHubHead, QStringLiteral(" WHERE Spare = ? AND Store <> ? ORDER BY HubUID"),
                                          {rk_Conv::CurToDouble(kWaitsForCustomer), own}, [&] {
                                              waiting.push_back(gSalesHeadRec);
                                              return true;
                                          }))
        throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("Unable to read ") + table(R::tblSalesHubHead));
    for (const SalesHeadRecord& h : waiting) {
        // A sale changed since so that it moves no account waits for nothing.
        if (!mayMoveAccount(h, own)) {
            MarkWaiting(h.HubUID, 0);
            continue;
        }
        zolDBRK_Names::ClearRecord();
        gNamesRec.ARCode = h.ARCode;
        const bool there = M::DBOperation(R::tblNames, opGetEqual, 1);
        zolDBRK_Names::ClearRecord();
        if (!there) {
            if (say) sayWaiting(h);
            continue;
        }
        MarkWaiting(h.HubUID, 0);
        SalesHeadRecord posted = h;
        posted.Spare = 0;
        CorrectPosting(posted, std::nullopt);
    }
}

int SalesImport::readPostingKeys(const QString& rest, const QVariantList& params, std::vector<SalesHeadRecord>& out) {
    out.clear();
    zolDBRK_Frame::TableModule& heads = zolDBRK_SalesHead::module(R::tblSalesHubHead);
    const int number = heads.fieldIndex(QStringLiteral("HubUID"));
    const int customer = heads.fieldIndex(QStringLiteral("ARCode"));
    const std::vector<zolColumnInfo>& columns = M::Columns(table(R::tblSalesHubHead));
    if (number < 0 || customer < 0 || size_t(std::max(number, customer)) >= columns.size())
        throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("Unable to read ") + table(R::tblSalesHubHead));
    const SalesHeadRecord kept = gSalesHeadRec;
    const auto restore = qScopeGuard([&] { gSalesHeadRec = kept; });
    const QString sql = QStringLiteral("SELECT TOP %1 ").arg(kWalkPage) + heads.columnName(number) + QStringLiteral(", ") +
                        heads.columnName(customer) + QStringLiteral(" FROM ") + table(R::tblSalesHubHead) + rest;
    const bool ok = M::ReadRows(sql, params, [&](const zolSqlStatement& row) {
        // Each value as the head's own read loads it.
        zolDBRK_SalesHead::ClearRecord();
        heads.setFromColumn(number, row, 0, &columns[size_t(number)]);
        heads.setFromColumn(customer, row, 1, &columns[size_t(customer)]);
        out.push_back(gSalesHeadRec);
        return out.size() < size_t(kWalkPage);
    });
    if (!ok) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("Unable to read ") + table(R::tblSalesHubHead));
    return int(out.size());
}

std::optional<QSet<QString>> SalesImport::KnownCustomers(const std::vector<SalesHeadRecord>& heads) {
    zolDBRK_Frame::TableModule& names = zolDBRK_Names::module();
    const int field = names.fieldIndex(QStringLiteral("ARCode"));
    if (field < 0) return std::nullopt;
    const QString column = names.columnName(field);
    const QString pgType = M::KeyArrayType(table(R::tblNames), column);
    if (pgType != QLatin1String("bpchar") && pgType != QLatin1String("text")) return std::nullopt;
    const NamesRecord kept = gNamesRec;
    QVariantList codes;
    for (const SalesHeadRecord& h : heads) {
        gNamesRec.ARCode = h.ARCode;
        // Each form in which a row may hold the code, as its keyed read binds it.
        for (const QVariant& v : names.keyForms(field)) codes << rk_Conv::RTrim(v.toString());
    }
    gNamesRec = kept;
    QSet<QString> known;
    QVariantList params;
    const QString sql = QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table(R::tblNames) +
                        QStringLiteral(" WHERE ") + M::AnyOf(column, codes, pgType, 2 * kWalkPage, params);
    const bool ok = M::ReadRows(sql, params, [&](const zolSqlStatement& row) {
        known.insert(pellStore_Rcv_Frame::LooseText(row.value(0).toString()));
        return true;
    });
    if (!ok) return std::nullopt;
    return known;
}

void SalesImport::PostSale(const SalesHeadRecord& h, const QHash<qint32, qint64>* itemAmounts) {
    zolDBRK_Names::ClearRecord();
    gNamesRec.ARCode = h.ARCode;
    if (!M::DBOperation(R::tblNames, opGetEqual, 1)) {
        ReportMissingCustomer(h);
        return;
    }
    pellLog::ShowActivity(QStringLiteral("HUB - ") + first(h.ARCode, 15) + first(h.Invoice, 7), false);

    const std::optional<SalesItemRecord> line1 = PostedLine1(h);
    const Movement move = AccountMovement(h, line1 ? &*line1 : nullptr, gNamesRec.RECURAMOUNTDESC);
    if (WriteHistoryRow(h, move)) {
        MoveCustomer(gNamesRec, move.amount, itemAmounts ? itemAmounts->value(h.HubUID) : SumItemAmounts(h.HubUID));
        if (!M::DBOperation(R::tblNames, opUpdate, 1)) RefusePosting(h.ARCode, saleText(h));
    }
    zolDBRK_Names::ClearRecord();
}

std::optional<SalesItemRecord> SalesImport::PostedLine1(const SalesHeadRecord& h) {
    const QString description = h.Description.trimmed();
    if (h.Description != QLatin1String("Layaway Complet") && description != QLatin1String("PAYROL")) return std::nullopt;
    qint16 n = 1, t = R::tblSalesHubItem;
    gSalesHeadRec = h;
    if (!zolDBRK_SalesItem::ReadSaleLine(h.SALEID, n, t, h.HubUID)) return std::nullopt;
    return gSalesItemRec;
}

bool SalesImport::WriteHistoryRow(const SalesHeadRecord& h, const Movement& move) {
    if (!move.any || blank(h.Invoice)) return false;
    bool posted = false;
    zolDBRK_ConsolidatedHistory::module().ClearRecord();
    ConsolidatedHistoryRecord& row = gConsolidatedHistoryRec;
    row.Store = h.Store;
    row.Invoice = h.Invoice;
    row.InvDate = h.SaleDate;
    row.Amount = move.amount;
    row.PaymentDesc = move.paymentDesc;
    row.ARCode = h.ARCode;
    row.Poll = QStringLiteral("Y");
    row.Spare = QStringLiteral("N");
    const ConsolidatedHistoryRecord entry = row;
    // One row per customer, date, store and invoice: a sale moves its account once.
    if (!M::DBOperation(R::tblConsolidatedHistory, opGetEqual, 0)) {
        gConsolidatedHistoryRec = entry;
        posted = M::InsertRecord(R::tblConsolidatedHistory);
        if (!posted) RefusePosting(h.ARCode, saleText(h));
    }
    zolDBRK_ConsolidatedHistory::module().ClearRecord();
    return posted;
}

void SalesImport::MoveCustomer(NamesRecord& customer, qint64 amount, qint64 itemTotal) {
    customer.ConsolidatedBalance += amount;
    customer.BALANCE = customer.ConsolidatedBalance;
    customer.POLL = QStringLiteral("Y");
    if (itemTotal != 0) customer.TOTALSALES += itemTotal;
}

bool SalesImport::PostPage(const std::vector<SalesHeadRecord>& heads, const QSet<QString>& known,
                           const QHash<qint32, qint64>& itemAmounts) {
    zolDBRK_Frame::TableModule& names = zolDBRK_Names::module();
    const int field = names.fieldIndex(QStringLiteral("ARCode"));
    if (field < 0) return false;
    const NamesRecord kept = gNamesRec;
    const auto restore = qScopeGuard([&] { gNamesRec = kept; });
    // The rows of the customers the page names, read once: each as its keyed read loads it,
    // and as the row holds it (for the columns its update writes).
    QVariantList codes;
    for (const SalesHeadRecord& h : heads) {
        if (!known.contains(pellStore_Rcv_Frame::LooseText(h.ARCode))) continue;
        gNamesRec.ARCode = h.ARCode;
        for (const QVariant& v : names.keyForms(field)) codes << rk_Conv::RTrim(v.toString());
    }
    if (codes.isEmpty()) return true;  // no head's customer is there: nothing is posted
    struct Customer {
        NamesRecord record;
        SalesRowHeld held;
        bool moved = false;
    };
    std::vector<Customer> customers;
    QHash<QString, qsizetype> byCode;  // loosened code -> customer; -1: two rows answer to it
    QVariantList params;
    const QString where = M::AnyOf(names.columnName(field), codes, QStringLiteral("text"), 2 * kWalkPage, params);
    QHash<quint64, SalesRowHeld> none;
    salesReadHeld<NamesRecord>(R::tblNames, gNamesRec, where, params, [&](const NamesRecord& n) -> quint64 {
        const QString code = pellStore_Rcv_Frame::LooseText(n.ARCode);
        if (byCode.contains(code)) {
            byCode[code] = -1;
            return ~quint64(0);
        }
        byCode.insert(code, qsizetype(customers.size()));
        customers.push_back({n, {}, false});
        return quint64(customers.size() - 1);
    }, none);
    for (auto it = none.begin(); it != none.end(); ++it)
        if (it.key() < customers.size()) customers[size_t(it.key())].held = std::move(it.value());
    // Only where each head's customer is its one row, of the very code, is the posting sure
    // to meet the row a keyed read would: otherwise the page goes sale by sale.
    std::vector<qsizetype> customerOf(heads.size(), -1);
    for (size_t i = 0; i < heads.size(); ++i) {
        const QString code = pellStore_Rcv_Frame::LooseText(heads[i].ARCode);
        if (!known.contains(code)) continue;
        const qsizetype c = byCode.value(code, -1);
        if (c < 0 || rk_Conv::RTrim(customers[size_t(c)].record.ARCode) != rk_Conv::RTrim(heads[i].ARCode)) return false;
        customerOf[i] = c;
    }
    for (size_t i = 0; i < heads.size(); ++i) {
        if (customerOf[i] < 0) continue;
        const SalesHeadRecord& h = heads[i];
        Customer& c = customers[size_t(customerOf[i])];
        pellLog::ShowActivity(QStringLiteral("HUB - ") + first(h.ARCode, 15) + first(h.Invoice, 7), false);
        const std::optional<SalesItemRecord> line1 = PostedLine1(h);
        const Movement move = AccountMovement(h, line1 ? &*line1 : nullptr, c.record.RECURAMOUNTDESC);
        if (!WriteHistoryRow(h, move)) continue;
        MoveCustomer(c.record, move.amount, itemAmounts.value(h.HubUID));
        c.moved = true;
    }
    // Each customer moved is written once, with the columns its row's own update writes.
    std::map<QString, SalesRowBatch> batches;
    for (const Customer& c : customers) {
        if (!c.moved) continue;
        gNamesRec = c.record;
        salesAddUpdate(names, {field}, c.held, batches);
    }
    try {
        for (const auto& [set, b] : batches) M::UpdateRows(R::tblNames, b.columns, 1, b.rows);
    } catch (const zolRuntimeError&) {
        // As a sale's own update, a refused one leaves the row as it was: each customer is
        // written alone (one already written is met with its sums and left as it is).
        for (const Customer& c : customers) {
            if (!c.moved) continue;
            zolDBRK_Names::ClearRecord();
            gNamesRec.ARCode = c.record.ARCode;
            if (!M::DBOperation(R::tblNames, opGetEqual, 1)) continue;
            gNamesRec.ConsolidatedBalance = c.record.ConsolidatedBalance;
            gNamesRec.BALANCE = c.record.BALANCE;
            gNamesRec.POLL = c.record.POLL;
            gNamesRec.TOTALSALES = c.record.TOTALSALES;
            if (!M::DBOperation(R::tblNames, opUpdate, 1)) RefusePosting(c.record.ARCode, {});
        }
    }
    zolDBRK_Names::ClearRecord();
    return true;
}

Movement SalesImport::AccountMovement(const SalesHeadRecord& h, const SalesItemRecord* line1, const QString& recurDesc) {
    auto cents = [](qint64 tenThousandths) {
        const double v = rk_Text::gfv_RoundDecimals(double(tenThousandths) / kCurrencyUnit, 2, true);
        return qint64(std::llround(v * kCurrencyUnit));
    };
    Movement m;
    const QString description = h.Description.trimmed();
    if (description == QLatin1String("ROA")) {
        // A payment received on account.
        if (h.TotalSale == 0) return m;
        m.any = true;
        m.amount = cents(-h.TotalSale);
        if (h.Reference.contains(QLatin1String("Receive on"))) {
            m.paymentDesc = h.Reference;
        } else {
            const SalesTenderLine& t = h.TenderLines[0];
            ZolDBRK_TenderTypes::module().ClearRecord();  // a tender not there has no description
            if (ZolDBRK_TenderTypes::GetTenderType(t.TendType) == 1)
                m.paymentDesc = ZolDBRK_TenderTypes::gTenderTypesRec.Description;
            else
                m.paymentDesc = (ZolDBRK_TenderTypes::gTenderTypesRec.Description.trimmed() + QLatin1Char(':') +
                                 t.TendRef.trimmed())
                                    .left(15);
        }
    } else if (h.Description == QLatin1String("Layaway Complet") || description == QLatin1String("PAYROL")) {
        // A layaway paid off or a payroll charge: line 1 is the pseudo item 2.
        if (!line1 || line1->InvUID != 2) return m;
        m.any = true;
        m.amount = cents(-line1->LineTotal);
        m.paymentDesc = h.Description.contains(QLatin1String("Layaway")) ? h.Description : line1->Reference.left(15);
    } else {
        // A sale with an account tender: the first one is posted.
        if (h.TotalSale == 0) return m;
        const int tenders = std::clamp<int>(h.Tenders, 0, 5);
        for (int i = 0; i < tenders; ++i) {
            if (h.TenderLines[size_t(i)].TendType != 0) continue;
            m.any = true;
            m.amount = cents(h.TenderLines[size_t(i)].TendAmount);
            if (description == QLatin1String("Paid Out")) m.paymentDesc = h.Description;
            else if (h.TotalSale < 0) m.paymentDesc = QStringLiteral("Returned Sale");
            else if (description == QLatin1String("Recurring") || recurDesc.trimmed() == h.Reference.trimmed())
                m.paymentDesc = h.Reference;
            else m.paymentDesc = h.Description;
            break;
        }
    }
    m.paymentDesc = pellRecordCodec::FixedText(m.paymentDesc, 15);
    return m;
}

namespace {
// The lines a sale's merchandise amount counts (item number 1, or above 10): one rule for
// the sum of one sale and for a page's sums.
bool countsAsMerchandise(const SalesItemRecord& l) { return l.InvUID == 1 || l.InvUID > 10; }
}  // namespace

qint64 SalesImport::SumItemAmounts(qint32 hubUID) {
    qint64 total = 0;
    for (const SalesItemRecord& l : SaleLines(R::tblSalesHubItem, QStringLiteral("HubUID"), hubUID))
        if (countsAsMerchandise(l)) total += l.LineTotal;
    return total;
}

QHash<qint32, qint64> SalesImport::SumItemAmountsOf(const std::vector<SalesHeadRecord>& heads) {
    QHash<qint32, qint64> sums;
    if (heads.empty()) return sums;
    QVariantList numbers, params;
    for (const SalesHeadRecord& h : heads) numbers << h.HubUID;
    const QString where = QStringLiteral(" WHERE ") + M::AnyOf(QStringLiteral("HubUID"), numbers, QStringLiteral("bigint"), kWalkPage, params) +
                          QStringLiteral(" ORDER BY HubUID, LineNum");
    // Each sale's lines from 1 up to the first number missing, as SumItemAmounts takes them.
    qint32 sale = 0;
    qint16 expected = 0;
    const SalesItemRecord kept = gSalesItemRec;
    const auto restore = qScopeGuard([&] { gSalesItemRec = kept; });
    const bool ok = pellHub_Snd_Frame::ReadTableRows(R::tblSalesHubItem, where, params, [&] {
        const SalesItemRecord& l = gSalesItemRec;
        if (expected == 0 || l.HubUID != sale) {
            sale = l.HubUID;
            expected = 1;
        }
        if (expected < 0 || l.LineNum != expected) {
            expected = -1;  // past this sale's first missing number
            return true;
        }
        ++expected;
        qint64& sum = sums[sale];
        if (countsAsMerchandise(l)) sum += l.LineTotal;
        return true;
    });
    if (!ok) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("Unable to read ") + table(R::tblSalesHubItem));
    return sums;
}
}  // namespace pellHub_Rcv_Sales

namespace pellHub_Rcv_Sales {

bool SalesImport::PostWaitingSalesAtStart(const QString& dataFolder) {
    // A hub that has taken in no sales yet has none waiting (and its tables are not made here).
    if (!R::registry().Module(R::tblSalesHubHead)) return true;
    zolDBRK_SalesHead::InitTable(R::tblSalesHubHead, M::gsDBDataPath, QStringLiteral("0"));
    if (!M::TableExists(table(R::tblSalesHubHead))) return true;
    if (!M::BeginTrans()) return false;
    try {
        PostWaitingSales(dataFolder, true);
    } catch (const zolRuntimeError& e) {
        M::AbortTrans();
        pellLog::ShowActivity(QStringLiteral("Waiting account sales not posted: ") + e.what(), true);
        return false;
    }
    if (M::EndTrans()) return true;
    M::AbortTrans();
    pellLog::ShowActivity(QStringLiteral("Waiting account sales not posted: ") + M::gsDBMessage, true);
    return false;
}

}  // namespace pellHub_Rcv_Sales
