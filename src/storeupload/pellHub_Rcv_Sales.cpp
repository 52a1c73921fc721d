// The sales import: a store's sale blocks read and saved a page at a time into its tables and the
// hub's under the hub's numbers, and the hub's own sales folded in (posting: pellHub_Rcv_SalesPosting).
#include "storeupload/pellHub_Rcv_Sales.h"
#include "storeupload/pellHub_Rcv_SalesShared.h"

#include "common/rk_Conv.h"
#include "common/rk_Prompt.h"
#include "common/zolError.h"
#include "exchange/pellHub_Rcv_All.h"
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

#include <QCoreApplication>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <map>
#include <optional>

namespace M = ZolDBRK_MSDE;
namespace P = pellImportPackage;
namespace R = pellDBRK_Interface;

namespace pellHub_Rcv_Sales {

QString table(int t) { return M::gTableDefs().at(t).TableName; }

size_t salesPageSize() { return M::dialect().engine() == SqlDialect::Engine::PostgreSQL ? 1000 : 250; }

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

namespace {

using zolDBRK_SalesHead::gSalesHeadRec;
using zolDBRK_SalesItem::gSalesItemRec;

// The highest sale number a store's programs give; anything else is a damaged file.
constexpr qint32 kHighestSaleID = 111111111;

// A key of two whole numbers (a sale and its line, a hub number and its line) in a set.
quint64 salesPairKey(qint64 a, qint64 b) { return (quint64(quint32(qint32(a))) << 32) | quint32(qint32(b)); }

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

bool SalesImport::RunTask() {
    bool posted = true;
    if (!pellHub_Rcv_All::Running()) {
        ReadParameters();
        posted = PostWaitingSalesAtStart(p_.dataFolder);
    }
    return HubImport::RunTask() && posted;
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


SalesImport& importer() {
    static SalesImport i;
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_Sales