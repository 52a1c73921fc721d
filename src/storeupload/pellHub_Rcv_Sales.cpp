#include "storeupload/pellHub_Rcv_Sales.h"

#include "common/rk_Conv.h"
#include "common/rk_Prompt.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "hubexport/pellHub_Snd_Frame.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "records/zolBatch.h"
#include "records/zolSqlStatement.h"
#include "tables/ZolDBRK_TenderTypes.h"
#include "tables/zolDBRK_ConsolidatedHistory.h"
#include "tables/zolDBRK_Names.h"

#include <QCoreApplication>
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

using zolDBRK_ConsolidatedHistory::gConsolidatedHistoryRec;
using zolDBRK_Names::gNamesRec;
using zolDBRK_SalesHead::gSalesHeadRec;
using zolDBRK_SalesItem::gSalesItemRec;

constexpr qint64 kCurrencyUnit = 10000;
// The highest sale number a store's programs give; anything else is a damaged file.
constexpr qint32 kHighestSaleID = 111111111;
// Heads read at a time where a walk works on them between reads.
constexpr int kWalkPage = 500;

QString table(int t) { return M::gTableDefs().at(t).TableName; }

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

// Reads up to kWalkPage rows of table t (SELECT TOP kWalkPage * + rest), each as its module
// loads it, into `out`. The rows read. The statement itself asks for one page only: a
// server hands over every row a statement selects, so a walk that asked for all the rows
// from its position on would fetch and hold the rest of the table at every page.
template <class Rec>
int readPage(int t, const QString& rest, const QVariantList& params, const Rec& record, std::vector<Rec>& out) {
    out.clear();
    zolDBRK_Frame::TableModule* m = R::registry().Module(t);
    if (!m) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("Unable to read ") + table(t));
    const std::vector<zolColumnInfo>& columns = M::Columns(table(t));
    const bool ok = M::ReadRows(QStringLiteral("SELECT TOP %1 * FROM ").arg(kWalkPage) + table(t) + rest, params,
                                [&](const zolSqlStatement& row) {
                                    m->LoadFromStatement(row, t, columns);
                                    out.push_back(record);
                                    return out.size() < size_t(kWalkPage);
                                });
    if (!ok) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("Unable to read ") + table(t));
    return int(out.size());
}

// Sales saved together: with three or four lines each, a page is some thousand rows. On
// PostgreSQL, where every statement of a page is a round trip and a page's copy is sent
// while its next slice is made, four times as many.
size_t salesPageSize() { return M::dialect().engine() == SqlDialect::Engine::PostgreSQL ? 1000 : 250; }

// A key of two whole numbers (a sale and its line, a hub number and its line) in a set.
quint64 salesPairKey(qint64 a, qint64 b) { return (quint64(quint32(qint32(a))) << 32) | quint32(qint32(b)); }

// A batch of rows of one table, one column list for all.
struct SalesRowBatch {
    QStringList columns;
    std::vector<QVariantList> rows;
};

// Inserts the records `rows` of table t, each bound as InsertRecord binds module m's
// record (`current`, given back as it was): on SQLite and PostgreSQL straight from each
// record (PostgreSQL: one COPY, sent a slice at a time while the next is made, without a
// value list per row), on another server as one batch of value lists.
template <class Rec>
void salesWriteInserts(int t, const zolDBRK_Frame::TableModule& m, Rec& current, std::vector<Rec>& rows) {
    if (rows.empty()) return;
    const Rec kept = current;
    const auto restore = qScopeGuard([&] { current = kept; });
    const SqlDialect::Engine engine = M::dialect().engine();
    if (engine == SqlDialect::Engine::SQLite || engine == SqlDialect::Engine::PostgreSQL) {
        M::WriteInserts(t, m.InsertColumns(), rows.size(),
                        [&](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
                            // Taken, not copied: the batch is dropped once written.
                            std::swap(current, rows[r]);
                            m.InsertFields(each);
                        });
        return;
    }
    QStringList columns;
    std::vector<QVariantList> values;
    values.reserve(rows.size());
    for (Rec& r : rows) {
        std::swap(current, r);
        QVariantList v;
        m.InsertRow(columns, v);
        values.push_back(std::move(v));
    }
    M::WriteRows(t, M::RowsWrite::Insert, columns, values);
}

// The rows new to a store's table (`storeRows`, module storeM) and to the hub's
// (`hubRows`, hubM), where each row is also in the other list when `storeFrom` and `hubFrom`
// (the sales and lines the rows are of) are the same: then one text of the rows (SQLite: one
// set of each row's values) serves both tables, the hub's with its own HubUID (see
// WriteInsertsTwice, WriteMadeInserts). Otherwise, or where the two tables' inserts differ in
// more than that number, each list as salesWriteInserts writes it.
template <class Rec>
void salesWriteInsertPairs(int storeT, const zolDBRK_Frame::TableModule& storeM, std::vector<Rec>& storeRows,
                           const std::vector<quint64>& storeFrom, int hubT, const zolDBRK_Frame::TableModule& hubM,
                           std::vector<Rec>& hubRows, const std::vector<quint64>& hubFrom, Rec& current) {
    const QStringList& columns = storeM.InsertColumns();
    const int hubField = hubM.fieldIndex(QStringLiteral("HubUID"));
    const int column = hubField < 0 ? -1 : int(columns.indexOf(hubM.columnName(hubField)));
    bool shared = !storeRows.empty() && storeFrom == hubFrom && column >= 0 && columns == hubM.InsertColumns();
    if (shared) {
        // The hub's module gives its number as the plain whole number it is.
        const Rec kept = current;
        const auto restore = qScopeGuard([&] { current = kept; });
        current = hubRows.front();
        zolInsertValue seen;
        hubM.InsertFields([&](int col, const zolInsertValue& v) {
            if (col == column) seen = v;
        });
        shared = seen.kind == zolInsertValue::Kind::Whole && seen.whole == hubRows.front().HubUID;
    }
    if (!shared) {
        salesWriteInserts(storeT, storeM, current, storeRows);
        salesWriteInserts(hubT, hubM, current, hubRows);
        return;
    }
    const Rec kept = current;
    const auto restore = qScopeGuard([&] { current = kept; });
    // Row r's values as the store's module inserts them. Swapped in and back: on some
    // engines a row is asked for once per table.
    const auto storeRow = [&](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
        std::swap(current, storeRows[r]);
        const auto back = qScopeGuard([&] { std::swap(current, storeRows[r]); });
        storeM.InsertFields(each);
    };
    // The hub's own number of row r, in place of the store's.
    const auto hubNumber = [&](size_t r) {
        zolInsertValue v;
        v.kind = zolInsertValue::Kind::Whole;
        v.whole = hubRows[r].HubUID;
        return v;
    };
    if (M::dialect().engine() == SqlDialect::Engine::SQLite) {
        // Each row's values are made once, then bound into both tables' statements: making
        // them (fitting and ruling every text) cost as much again as binding them.
        const size_t n = size_t(columns.size());
        std::vector<zolInsertValue> made(storeRows.size() * n);
        for (size_t r = 0; r < storeRows.size(); ++r) {
            zolInsertValue* row = made.data() + r * n;
            storeRow(r, [row, n](int col, const zolInsertValue& v) {
                if (col >= 0 && size_t(col) < n) row[col] = v;
            });
        }
        M::WriteMadeInserts(storeT, columns, storeRows.size(), made.data());
        M::WriteMadeInserts(hubT, columns, hubRows.size(), made.data(), column, hubNumber);
        return;
    }
    M::WriteInsertsTwice(storeT, hubT, columns, storeRows.size(), storeRow, column, hubNumber);
}

// A row as the table holds it: each field as an update of the module's record would write
// it, and whether the row held it as NULL.
struct SalesRowHeld {
    QVariantList values;
    std::vector<bool> nulls;
};

// The update of module m's record (the file's), found by the fields `keys`, into the batch
// of the columns it writes: those the update of its single row writes (a value that
// differs from the row's, a column the row holds as NULL, a date; a blank text only over
// one that is not blank), or none: a row the file does not change is not written.
void salesAddUpdate(const zolDBRK_Frame::TableModule& m, const std::vector<int>& keys, const SalesRowHeld& held,
                    std::map<QString, SalesRowBatch>& batches) {
    QString set;
    QStringList columns;
    QVariantList values;
    m.ChangedFields(
        held.values, [&](int i) { return size_t(i) >= held.nulls.size() || held.nulls[size_t(i)]; },
        [&](int i) { return std::find(keys.begin(), keys.end(), i) != keys.end(); }, set, columns, values);
    if (columns.isEmpty()) return;
    for (int k : keys) {
        columns << m.columnName(k);
        values << m.boundValue(k);
    }
    SalesRowBatch& b = batches[set];
    if (b.columns.isEmpty()) b.columns = columns;
    b.rows.push_back(std::move(values));
}

// Reads the rows of table t that `where` selects, each loaded into t's module (whose record
// is `current`, given back as it was), into `out` under the key `key` makes of the record.
template <class Rec>
void salesReadHeld(int t, Rec& current, const QString& where, const QVariantList& params,
                   const std::function<quint64(const Rec&)>& key, QHash<quint64, SalesRowHeld>& out) {
    const Rec kept = current;
    const auto restore = qScopeGuard([&] { current = kept; });
    zolDBRK_Frame::TableModule* loader = R::registry().Module(t);
    if (!loader) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("Unable to read ") + table(t));
    const std::vector<zolColumnInfo>& columns = M::Columns(table(t));
    const bool ok = M::ReadRows(QStringLiteral("SELECT * FROM ") + table(t) + QStringLiteral(" WHERE ") + where, params,
                                [&](const zolSqlStatement& row) {
                                    loader->LoadFromStatement(row, t, columns);
                                    SalesRowHeld held;
                                    held.values.reserve(loader->fieldCount());
                                    held.nulls.reserve(size_t(loader->fieldCount()));
                                    for (int i = 0; i < loader->fieldCount(); ++i) {
                                        held.values << loader->updatedValue(i);
                                        held.nulls.push_back(loader->LoadedNull(i));
                                    }
                                    out.insert(key(current), std::move(held));
                                    return true;
                                });
    if (!ok) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("The page's rows could not be read"));
}

// The condition that selects the stored lines a page of sales may meet, in the lines table
// of slot t (module m; `key`: its sale and line number fields): the lines of the sales
// `sales`. On PostgreSQL the file's very (sale, line) pairs `pairs` instead, each looked up
// along the pair's unique index: a sale's column alone is no unique key, and without
// statistics (a table the import is filling) the planner takes a page of its values for a
// good part of the table and reads all of it, at every page. Only the file's lines are
// ever looked up among the rows read.
QString salesLinesOf(int t, const zolDBRK_Frame::TableModule& m, const std::vector<int>& key, const QVariantList& sales,
                     const std::vector<QVariantList>& pairs, int width, QVariantList& params) {
    const QString sale = m.columnName(key.at(0));
    if (M::dialect().engine() == SqlDialect::Engine::PostgreSQL) {
        const QString line = m.columnName(key.at(1));
        const QStringList types{M::KeyArrayType(table(t), sale), M::KeyArrayType(table(t), line)};
        if (!types.contains(QString())) return M::AnyRowOf({sale, line}, pairs, types, width, params);
    }
    return M::AnyOf(sale, sales, QStringLiteral("bigint"), width, params);
}

// Whether table t holds a row whose `column` lies from `least` to `most`, after the
// condition `prefix` (its parameters `params`; `order`: its columns, to walk along the index
// they and `column` lead). One step along that index: the pages of a package of new sales
// find nothing there, and their keys need not be looked up one by one. On PostgreSQL such a
// lookup of a page is a scan of the table the import is filling, whose size its planner
// does not know yet.
bool salesAnyInSpan(int t, const QString& prefix, QVariantList params, const QString& order, const QString& column,
                    qint64 least, qint64 most) {
    params << least << most;
    const QString sql = QStringLiteral("SELECT TOP 1 ") + column + QStringLiteral(" FROM ") + table(t) + QStringLiteral(" WHERE ") +
                        prefix + column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" <= ? ORDER BY ") + order +
                        column;
    bool any = false;
    if (!M::ReadRows(sql, params, [&](const zolSqlStatement&) {
            any = true;
            return false;
        }))
        throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("The page's rows could not be read"));
    return any;
}

// The field numbers of the named columns of module m; raises when one is missing.
std::vector<int> salesFields(const zolDBRK_Frame::TableModule& m, std::initializer_list<const char*> names) {
    std::vector<int> out;
    for (const char* n : names) {
        const int f = m.fieldIndex(QLatin1String(n));
        if (f < 0) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("No field ") + QLatin1String(n));
        out.push_back(f);
    }
    return out;
}

}  // namespace

const pellHub_Rcv_Frame::HubKind& kind() {
    static const pellHub_Rcv_Frame::HubKind k{
        .kind = {.taskCode = QStringLiteral("HSALERCV"),
                 .header = QStringLiteral("Importing Store Invoices"),
                 .what = QStringLiteral("Invoices"),
                 .code = QStringLiteral("STSA")},
        .workList = QStringLiteral("HSALERCV.LST"),
    };
    return k;
}

SalesImport::SalesImport() : HubImport(pellHub_Rcv_Sales::kind()) {}

int SalesImport::OwnStore() const {
    auto* common = R::registry().Module(R::tblCommon);
    return common ? int(common->fieldValue(QStringLiteral("StoreNumber")).toLongLong()) : 0;
}

bool SalesImport::ImportStoreFiles(const QString& store) {
    folded_ = false;
    tablesRefused_ = false;
    return HubImport::ImportStoreFiles(store);
}

auto SalesImport::ImportPackage(const QString& zipPath) -> PackageResult {
    if (tablesRefused_) return PackageResult::Skipped;
    if (!folded_) {
        folded_ = true;
        if (!FoldOwnSales()) pellLog::ShowActivity(QStringLiteral("Unable to fold the hub's own sales"), true);
    }
    if (!OpenSalesTables()) {
        // The store's packages wait, untouched, for a run that can open its tables.
        tablesRefused_ = true;
        rk_Prompt::show(QStringLiteral("unable to open Sales"), QCoreApplication::applicationName(), rk_Prompt::Icon::None,
                        rk_Prompt::Buttons::OK);
        return PackageResult::Skipped;
    }
    return StoreImport::ImportPackage(zipPath);
}

bool SalesImport::OpenSalesTables() {
    const QString digits = pellStore_Rcv_Frame::StoreDigits(store_);
    zolDBRK_SalesHead::InitTable(R::tblSalesHubHead, M::gsDBDataPath, QStringLiteral("0"));
    zolDBRK_SalesItem::InitTable(R::tblSalesHubItem, M::gsDBDataPath, QStringLiteral("0"));
    zolDBRK_SalesHead::InitTable(R::tblSalesHead, p_.dataFolder, digits);
    zolDBRK_SalesItem::InitTable(R::tblSalesItem, p_.dataFolder, digits);
    return !digits.isEmpty() && M::OpenTable(R::tblSalesHubHead) && M::OpenTable(R::tblSalesHubItem) &&
           M::OpenTable(R::tblSalesHead) && M::OpenTable(R::tblSalesItem);
}

// ---- The own-site fold -------------------------------------------------------------------

bool SalesImport::FoldOwnSales() {
    const QString own = QString::number(OwnStore());
    zolDBRK_SalesHead::InitTable(R::tblSalesHubHead, M::gsDBDataPath, QStringLiteral("0"));
    zolDBRK_SalesItem::InitTable(R::tblSalesHubItem, M::gsDBDataPath, QStringLiteral("0"));
    zolDBRK_SalesHead::InitTable(R::tblSalesHead, p_.dataFolder, own);
    zolDBRK_SalesItem::InitTable(R::tblSalesItem, p_.dataFolder, own);
    if (!M::OpenTable(R::tblSalesHubHead) || !M::OpenTable(R::tblSalesHubItem) || !M::OpenTable(R::tblSalesHead) ||
        !M::OpenTable(R::tblSalesItem))
        return false;
    const QString heads = table(R::tblSalesHead);
    // Every blank-status own sale the consolidated heads lack, along the indexes.
    const QString missing = QStringLiteral(" WHERE SALEID > ? AND RTRIM(Status) = '' AND NOT EXISTS (SELECT 1 FROM ") +
                            table(R::tblSalesHubHead) + QStringLiteral(" c WHERE c.Store = ") + heads +
                            QStringLiteral(".Store AND c.SALEID = ") + heads + QStringLiteral(".SALEID) ORDER BY SALEID");
    bool ok = true;
    try {
        P::ReadInTransaction([&] {
            std::vector<SalesHeadRecord> page;
            qint32 after = -1;
            while (readPage(R::tblSalesHead, missing, {after}, gSalesHeadRec, page) > 0) {
                for (const SalesHeadRecord& h : page) {
                    after = h.SALEID;
                    pellLog::ShowActivity(QStringLiteral("HUB - ") + h.Invoice, false);
                    QString error;
                    if (!P::SaveRow([&] { return FoldSale(h); }, error) && !error.isEmpty())
                        pellMessage::ShowActivityIndented(error, true);
                }
                if (page.size() < size_t(kWalkPage)) break;
                pellDisplay::yieldOnce();
            }
        });
    } catch (const zolRuntimeError& e) {
        pellLog::ShowActivity(QStringLiteral("Export File Error:") + e.description(), true);
        ok = false;
    }
    return ok;
}

bool SalesImport::FoldSale(const SalesHeadRecord& own) {
    gSalesHeadRec = own;
    gSalesHeadRec.Poll = QStringLiteral(" ");
    const qint32 next = zolDBRK_SalesHead::NextHubUID();
    if (next <= 0) return false;
    gSalesHeadRec.HubUID = next;
    if (!M::InsertRecord(R::tblSalesHubHead)) {
        pellLog::ShowActivity(QStringLiteral("Export File Error:") + M::gsDBMessage + QStringLiteral("Skipped Inv.") +
                                  gSalesHeadRec.Invoice,
                              true);
        return false;
    }
    const SalesHeadRecord folded = gSalesHeadRec;
    for (SalesItemRecord& line : SaleLines(R::tblSalesItem, QStringLiteral("SaleID"), own.SALEID)) {
        line.Poll = QStringLiteral(" ");
        gSalesItemRec = line;
        if (!pellStore_Rcv_Frame::UpsertRow(R::tblSalesItem, 0)) return false;
        gSalesItemRec = line;
        gSalesItemRec.HubUID = next;
        if (!pellStore_Rcv_Frame::UpsertRow(R::tblSalesHubItem, 4)) return false;
    }
    // The own head now says it was consolidated, and under which number.
    gSalesHeadRec = folded;
    return pellStore_Rcv_Frame::UpsertRow(R::tblSalesHead, 0);
}

std::vector<SalesItemRecord> SalesImport::SaleLines(int t, const QString& column, qint32 value) {
    std::vector<SalesItemRecord> lines;
    const bool ok = pellHub_Snd_Frame::ReadTableRows(t, QStringLiteral(" WHERE ") + column + QStringLiteral(" = ? ORDER BY LineNum"),
                                                     {value}, [&] {
                                                         // 1, 2, 3 ... up to the first number missing.
                                                         if (gSalesItemRec.LineNum != qint16(lines.size() + 1)) return false;
                                                         lines.push_back(gSalesItemRec);
                                                         return true;
                                                     });
    if (!ok) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("Unable to read ") + table(t));
    return lines;
}

// ---- The store's sale blocks ----------------------------------------------------------------

void SalesImport::ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) {
    // The sales this package numbers start here; the fold has run.
    const qint32 firstNew = zolDBRK_SalesHead::NextHubUID();
    firstNew_ = firstNew;
    held_.clear();
    historyOpen_ = false;
    tally_ = &tally;
    const auto untally = qScopeGuard([this] { tally_ = nullptr; });
    lastStoreHeadNew_ = lastHubHeadNew_ = false;
    nextHubUID_ = 0;
    pending_.clear();
    zolDBRK_Frame::TableModule& headModule = zolDBRK_SalesHead::module(R::tblSalesHead);
    zolDBRK_Frame::TableModule& lineModule = zolDBRK_SalesItem::module(R::tblSalesItem);
    const int store = storeNumber();
    pellRecordCodec::PackedFileReader reader(payload);
    std::vector<SalesItemRecord> lines;
    // Each record is read into a cleared one: cleared once here and copied, not field by
    // field through the module at every head and line.
    zolDBRK_SalesHead::ClearRecord();
    const SalesHeadRecord clearedHead = gSalesHeadRec;
    zolDBRK_SalesItem::ClearRecord();
    const SalesItemRecord clearedLine = gSalesItemRec;
    for (;;) {
        if (!KeepReading(tally)) break;
        gSalesHeadRec = clearedHead;
        if (!reader.next(headModule)) {
            SaveSalesPage(tally);
            if (reader.isShort())
                RejectRow(QStringLiteral("Invoices: the last sale of ") + PayloadName() +
                              QStringLiteral(" is cut short by the end of the file - not imported"),
                          tally);
            break;
        }
        SalesHeadRecord head = gSalesHeadRec;
        if (head.SALEID < 0 || head.SALEID > kHighestSaleID) {
            SaveSalesPage(tally);
            RejectRow(QStringLiteral("Export File Error: Corrupt Sales import file Store ") + store_, tally);
            break;
        }
        const qint64 count = head.Spare / kCurrencyUnit;
        lines.clear();
        bool cut = false;
        for (qint64 i = 0; i < count; ++i) {
            gSalesItemRec = clearedLine;
            if (!reader.next(lineModule)) {
                cut = true;
                break;
            }
            lines.push_back(gSalesItemRec);
        }
        if (cut) {
            SaveSalesPage(tally);
            RejectRow(QStringLiteral("Invoices: the last sale of ") + PayloadName() + QStringLiteral(" (Inv.") + head.Invoice +
                          QStringLiteral(") is cut short by the end of the file - not imported"),
                      tally);
            break;
        }
        // A package carries its own store's sales only, each line under its own head.
        QString refused;
        if (head.Store != store) {
            refused = QStringLiteral("the head is of store ") + QString::number(head.Store);
        } else {
            for (const SalesItemRecord& l : lines) {
                if (l.StoreNum != store) refused = QStringLiteral("a line is of store ") + QString::number(l.StoreNum);
                else if (l.SaleID != head.SALEID) refused = QStringLiteral("a line is of sale ") + QString::number(l.SaleID);
                if (!refused.isEmpty()) break;
            }
        }
        if (!refused.isEmpty()) {
            // The sales before it are saved first, so the lines come in the file's order.
            SaveSalesPage(tally);
            RejectRow(QStringLiteral("Inv.") + rk_Conv::RTrim(head.Invoice) + QStringLiteral(" (sale ") + QString::number(head.SALEID) +
                          QStringLiteral("): ") + refused + QStringLiteral(", not of store ") + store_ +
                          QStringLiteral(" - refused"),
                      tally);
            continue;
        }
        // Handed over, not copied: the next block is read into a cleared record and list.
        TakeSale(std::move(head), std::move(lines), tally);
    }
    SaveSalesPage(tally);
    if (reader.readError()) P::FileError(PayloadName());
    PostAccountHistory(firstNew);
}

void SalesImport::TakeSale(SalesHeadRecord head, std::vector<SalesItemRecord> lines, pellStore_Rcv_Frame::PackageTally& tally) {
    pending_.push_back({std::move(head), std::move(lines)});
    if (pending_.size() >= salesPageSize()) SaveSalesPage(tally);
}

bool SalesImport::StoreSale(const SalesHeadRecord& head, const std::vector<SalesItemRecord>& lines,
                            pellStore_Rcv_Frame::PackageTally& tally) {
    // A sale that failed gave its number back with its savepoint.
    if (StoreRow([&] { return SaveSale(head, lines); }, tally,
                 QStringLiteral("Export File Error: Inv.") + head.Invoice + QStringLiteral(" Not Imported")))
        return true;
    nextHubUID_ = 0;
    return false;
}

void SalesImport::SaveSalesPage(pellStore_Rcv_Frame::PackageTally& tally) {
    if (pending_.empty()) return;
    NoteHeldSales();
    const SqlDialect::Engine engine = M::dialect().engine();
    bool paged = pending_.size() > 1 && (engine == SqlDialect::Engine::SQLite || engine == SqlDialect::Engine::PostgreSQL);
    // Two sales of one number, or two lines of one number in a sale, are each written
    // over the one before: that order is the record-by-record path's to keep.
    QSet<qint32> ids;
    QSet<qint16> lineNums;
    for (const PendingSale& p : pending_) {
        if (!paged) break;
        if (ids.contains(p.head.SALEID)) paged = false;
        ids.insert(p.head.SALEID);
        lineNums.clear();
        for (const SalesItemRecord& l : p.lines) {
            if (lineNums.contains(l.LineNum)) paged = false;
            lineNums.insert(l.LineNum);
        }
    }
    if (paged) {
        QString error;
        if (P::SaveRow([this] { return WriteSalesPage(); }, error)) {
            for (const PendingSale& p : pending_)
                pellLog::ShowActivity(QStringLiteral("Store - ") + store_ + QLatin1Char(' ') + p.head.Invoice, false);
            tally.stored += int(pending_.size());
            pending_.clear();
            return;
        }
        // The page's numbers went back with its savepoint; its sales are saved one by one,
        // so the one refused is rolled back alone and shown in its turn.
        nextHubUID_ = 0;
    }
    for (const PendingSale& p : pending_) StoreSale(p.head, p.lines, tally);
    pending_.clear();
}

bool SalesImport::WriteSalesPage() {
    zolDBRK_Frame::TableModule& storeHeads = zolDBRK_SalesHead::module(R::tblSalesHead);
    zolDBRK_Frame::TableModule& hubHeads = zolDBRK_SalesHead::module(R::tblSalesHubHead);
    zolDBRK_Frame::TableModule& storeLines = zolDBRK_SalesItem::module(R::tblSalesItem);
    zolDBRK_Frame::TableModule& hubLines = zolDBRK_SalesItem::module(R::tblSalesHubItem);
    const std::vector<int> storeHeadKey = salesFields(storeHeads, {"SALEID"});
    const std::vector<int> hubHeadKey = salesFields(hubHeads, {"Store", "SALEID"});
    const std::vector<int> storeLineKey = salesFields(storeLines, {"saleid", "LineNum"});
    const std::vector<int> hubLineKey = salesFields(hubLines, {"HubUID", "LineNum"});
    const int width = int(salesPageSize());
    const QString intType = QStringLiteral("bigint");

    // What the tables hold of the page's sales, one statement a table.
    QVariantList ids;
    for (const PendingSale& p : pending_) ids << p.head.SALEID;
    QHash<quint64, SalesRowHeld> storeHeadHeld, hubHeadHeld, storeLineHeld, hubLineHeld;
    QHash<qint32, qint32> hubUIDOf;
    // A table is first asked whether it holds anything in the page's span of keys: one step
    // along its index. A package of new sales then skips looking up every key of every page
    // (on SQLite an index probe a key that the insert makes again; on PostgreSQL a scan of the
    // table the import is filling, whose size its planner does not know yet).
    const auto [leastSale, mostSale] = std::minmax_element(pending_.begin(), pending_.end(), [](const PendingSale& a, const PendingSale& b) {
        return a.head.SALEID < b.head.SALEID;
    });
    const qint64 fromSale = leastSale->head.SALEID, toSale = mostSale->head.SALEID;
    const QString saleColumn = QStringLiteral("SALEID");
    QVariantList params;
    QString where;
    if (salesAnyInSpan(R::tblSalesHead, {}, {}, {}, saleColumn, fromSale, toSale)) {
        where = M::AnyOf(saleColumn, ids, intType, width, params);
        salesReadHeld<SalesHeadRecord>(R::tblSalesHead, gSalesHeadRec, where, params,
                                       [](const SalesHeadRecord& h) { return quint64(quint32(h.SALEID)); }, storeHeadHeld);
    }
    const QString ofStore = QStringLiteral("Store = ? AND ");
    if (salesAnyInSpan(R::tblSalesHubHead, ofStore, {storeNumber()}, QStringLiteral("Store, "), saleColumn, fromSale, toSale)) {
        params = {storeNumber()};
        where = ofStore + M::AnyOf(saleColumn, ids, intType, width, params);
        salesReadHeld<SalesHeadRecord>(R::tblSalesHubHead, gSalesHeadRec, where, params,
                                       [&](const SalesHeadRecord& h) {
                                           hubUIDOf.insert(h.SALEID, h.HubUID);
                                           return quint64(quint32(h.SALEID));
                                       },
                                       hubHeadHeld);
    }
    params.clear();
    std::vector<QVariantList> storePairs;
    for (const PendingSale& p : pending_)
        for (const SalesItemRecord& l : p.lines) storePairs.push_back({l.SaleID, l.LineNum});
    qint64 fromLineSale = 0, toLineSale = -1;
    for (const QVariantList& pair : storePairs) {
        const qint64 sale = pair.front().toLongLong();
        if (toLineSale < fromLineSale) fromLineSale = toLineSale = sale;
        fromLineSale = std::min(fromLineSale, sale);
        toLineSale = std::max(toLineSale, sale);
    }
    if (!storePairs.empty() &&
        (salesAnyInSpan(R::tblSalesItem, {}, {}, {}, storeLines.columnName(storeLineKey.at(0)), fromLineSale, toLineSale))) {
        where = salesLinesOf(R::tblSalesItem, storeLines, storeLineKey, ids, storePairs, width, params);
        salesReadHeld<SalesItemRecord>(R::tblSalesItem, gSalesItemRec, where, params,
                                       [](const SalesItemRecord& l) { return salesPairKey(l.SaleID, l.LineNum); }, storeLineHeld);
    }

    // A sale new to the hub takes the next number, in the file's order.
    qint32 next = nextHubUID_;
    bool numbered = false;
    std::vector<qint32> hubUIDs;
    QVariantList hubKeys;
    for (const PendingSale& p : pending_) {
        const auto known = hubUIDOf.constFind(p.head.SALEID);
        qint32 hub = 0;
        if (known != hubUIDOf.constEnd()) {
            hub = known.value();
        } else {
            if (next <= 0) next = zolDBRK_SalesHead::NextHubUID();
            if (next <= 0) return false;
            hub = next++;
            numbered = true;
        }
        hubUIDs.push_back(hub);
        hubKeys << hub;
    }
    params.clear();
    std::vector<QVariantList> hubPairs;
    for (size_t i = 0; i < pending_.size(); ++i)
        for (const SalesItemRecord& l : pending_[i].lines) hubPairs.push_back({hubUIDs[i], l.LineNum});
    const auto [leastHub, mostHub] = std::minmax_element(hubUIDs.begin(), hubUIDs.end());
    if (!hubPairs.empty() &&
        (salesAnyInSpan(R::tblSalesHubItem, {}, {}, {}, hubLines.columnName(hubLineKey.at(0)), *leastHub, *mostHub))) {
        where = salesLinesOf(R::tblSalesHubItem, hubLines, hubLineKey, hubKeys, hubPairs, width, params);
        salesReadHeld<SalesItemRecord>(R::tblSalesHubItem, gSalesItemRec, where, params,
                                       [](const SalesItemRecord& l) { return salesPairKey(l.HubUID, l.LineNum); }, hubLineHeld);
    }

    std::vector<SalesHeadRecord> storeHeadIns, hubHeadIns;
    std::vector<SalesItemRecord> storeLineIns, hubLineIns;
    // The sale (and line) each new row is of, to see whether both tables take the same rows.
    std::vector<quint64> storeHeadFrom, hubHeadFrom, storeLineFrom, hubLineFrom;
    std::map<QString, SalesRowBatch> storeHeadUpd, hubHeadUpd, storeLineUpd, hubLineUpd;
    const SalesHeadRecord keptHead = gSalesHeadRec;
    const SalesItemRecord keptLine = gSalesItemRec;
    for (size_t i = 0; i < pending_.size(); ++i) {
        SalesHeadRecord head = pending_[i].head;
        head.Spare = 0;  // heads are stored without the count of their lines
        const quint64 headKey = quint64(quint32(head.SALEID));
        if (const auto held = storeHeadHeld.constFind(headKey); held != storeHeadHeld.constEnd()) {
            gSalesHeadRec = head;
            salesAddUpdate(storeHeads, storeHeadKey, held.value(), storeHeadUpd);
        } else {
            storeHeadIns.push_back(head);
            storeHeadFrom.push_back(i);
        }
        head.HubUID = hubUIDs[i];
        if (const auto held = hubHeadHeld.constFind(headKey); held != hubHeadHeld.constEnd()) {
            gSalesHeadRec = head;
            salesAddUpdate(hubHeads, hubHeadKey, held.value(), hubHeadUpd);
        } else {
            hubHeadIns.push_back(std::move(head));
            hubHeadFrom.push_back(i);
        }
        for (SalesItemRecord line : pending_[i].lines) {
            if (const auto held = storeLineHeld.constFind(salesPairKey(line.SaleID, line.LineNum));
                held != storeLineHeld.constEnd()) {
                gSalesItemRec = line;
                salesAddUpdate(storeLines, storeLineKey, held.value(), storeLineUpd);
            } else {
                storeLineIns.push_back(line);
                storeLineFrom.push_back(salesPairKey(qint64(i), line.LineNum));
            }
            line.HubUID = hubUIDs[i];
            if (const auto held = hubLineHeld.constFind(salesPairKey(line.HubUID, line.LineNum)); held != hubLineHeld.constEnd()) {
                gSalesItemRec = line;
                salesAddUpdate(hubLines, hubLineKey, held.value(), hubLineUpd);
            } else {
                hubLineFrom.push_back(salesPairKey(qint64(i), line.LineNum));
                hubLineIns.push_back(std::move(line));
            }
        }
    }
    gSalesHeadRec = keptHead;
    gSalesItemRec = keptLine;
    // Inserts before updates: a row's new values never meet the old ones of a row the page
    // changes later (such a page is refused and saved sale by sale, in the file's order).
    const auto updates = [](int t, const std::map<QString, SalesRowBatch>& batches, int keyColumns) {
        for (const auto& [set, b] : batches) M::UpdateRows(t, b.columns, keyColumns, b.rows);
    };
    salesWriteInsertPairs(R::tblSalesHead, storeHeads, storeHeadIns, storeHeadFrom, R::tblSalesHubHead, hubHeads, hubHeadIns,
                          hubHeadFrom, gSalesHeadRec);
    updates(R::tblSalesHead, storeHeadUpd, 1);
    updates(R::tblSalesHubHead, hubHeadUpd, 2);
    salesWriteInsertPairs(R::tblSalesItem, storeLines, storeLineIns, storeLineFrom, R::tblSalesHubItem, hubLines, hubLineIns,
                          hubLineFrom, gSalesItemRec);
    updates(R::tblSalesItem, storeLineUpd, 2);
    updates(R::tblSalesHubItem, hubLineUpd, 2);

    if (numbered) nextHubUID_ = next;
    lastStoreHeadNew_ = !storeHeadHeld.contains(quint64(quint32(pending_.back().head.SALEID)));
    lastHubHeadNew_ = !hubUIDOf.contains(pending_.back().head.SALEID);
    return true;
}

bool SalesImport::SaveSale(SalesHeadRecord head, const std::vector<SalesItemRecord>& lines) {
    head.Spare = 0;  // heads are stored without the count of their lines
    gSalesHeadRec = head;
    pellLog::ShowActivity(QStringLiteral("Store - ") + store_ + QLatin1Char(' ') + head.Invoice, false);
    // A package's sales are mostly all new or all there already: the store head is written
    // the way the one before it went, and the lines of a head new to a table are new too.
    bool storeHeadThere = true;
    if (!pellStore_Rcv_Frame::UpsertRow(R::tblSalesHead, 0, &storeHeadThere, lastStoreHeadNew_)) return false;
    lastStoreHeadNew_ = !storeHeadThere;

    gSalesHeadRec = head;
    qint32 hubUID = 0;
    // After a sale new to the hub the next one is most likely new too: it is numbered and
    // inserted at once, and read only when the insert is refused.
    bool hubHeadNew = lastHubHeadNew_ && TryNumberedInsert();
    if (hubHeadNew) {
        hubUID = gSalesHeadRec.HubUID;
    } else if (M::DBOperation(R::tblSalesHubHead, opGetEqual, 0)) {
        // Known at the hub: updated in place under the number it has.
        hubUID = gSalesHeadRec.HubUID;
        gSalesHeadRec = head;
        gSalesHeadRec.HubUID = hubUID;
        if (!M::DBOperation(R::tblSalesHubHead, opUpdate, 0)) return false;
    } else {
        gSalesHeadRec = head;
        if (!InsertNumberedHead()) return false;
        hubUID = gSalesHeadRec.HubUID;
        hubHeadNew = true;
    }
    lastHubHeadNew_ = hubHeadNew;
    for (const SalesItemRecord& line : lines) {
        gSalesItemRec = line;
        if (!pellStore_Rcv_Frame::UpsertRow(R::tblSalesItem, 0, nullptr, !storeHeadThere)) return false;
        gSalesItemRec = line;
        gSalesItemRec.HubUID = hubUID;
        if (!pellStore_Rcv_Frame::UpsertRow(R::tblSalesHubItem, 4, nullptr, hubHeadNew)) return false;
    }
    return true;
}

bool SalesImport::InsertNumberedHead() {
    const QString invoice = gSalesHeadRec.Invoice;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (TryNumberedInsert()) return true;
        // A sale that cannot be numbered fails whole: none of its lines may take a number
        // a later sale is given.
        pellLog::ShowActivity(QStringLiteral("Export File Error:") + M::gsDBMessage +
                                  (attempt == 0 ? QStringLiteral("Inv.") : QStringLiteral("Skipped Inv.")) + invoice,
                              true);
    }
    return false;
}

bool SalesImport::TryNumberedInsert() {
    // The number after the one this package gave last is the highest + 1 as long as the
    // package's sales stand; it is asked of the table again after anything else.
    const qint32 next = nextHubUID_ > 0 ? nextHubUID_ : zolDBRK_SalesHead::NextHubUID();
    nextHubUID_ = 0;
    if (next <= 0) return false;
    gSalesHeadRec.HubUID = next;
    if (!M::InsertRecord(R::tblSalesHubHead)) return false;
    nextHubUID_ = next + 1;
    return true;
}

// ---- Account posting --------------------------------------------------------------------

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
        M::DBOperation(R::tblNames, opUpdate, 1);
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
    pellLog::ShowActivity(QStringLiteral("Inv.") + rk_Conv::RTrim(h.Invoice) + QStringLiteral(" (sale ") +
                              QString::number(h.SALEID) + QStringLiteral(" of store ") + QString::number(h.Store) +
                              QStringLiteral("): customer [") + rk_Conv::RTrim(h.ARCode) +
                              QStringLiteral("] not found - posted to the account once the customer is at the hub"),
                          true);
    MarkWaiting(h.HubUID, kWaitsForCustomer);
}

void SalesImport::MarkWaiting(qint32 hubUID, qint64 spare) {
    M::Execute(QStringLiteral("UPDATE ") + table(R::tblSalesHubHead) + QStringLiteral(" SET Spare = ? WHERE HubUID = ?"),
               {rk_Conv::CurToDouble(spare), hubUID});
}

void SalesImport::PostWaitingSales(const QString& dataFolder) {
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
        if (!there) continue;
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
        M::DBOperation(R::tblNames, opUpdate, 1);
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
            M::DBOperation(R::tblNames, opUpdate, 1);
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

SalesImport& importer() {
    static SalesImport i;
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_Sales
