#pragma once
// What the sales import's reading and its account posting share: the pages of a walk, a table's
// rows as it holds them and their batched updates. Only the sales import's own sources include it.
#include "storeupload/pellHub_Rcv_Sales.h"

#include "common/zolError.h"
#include "exchange/pellImportPackage.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolDBRK_Frame.h"
#include "records/zolSqlStatement.h"

#include <QHash>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <vector>

namespace pellHub_Rcv_Sales {

inline constexpr qint64 kCurrencyUnit = 10000;
// Heads read at a time where a walk works on them between reads.
inline constexpr int kWalkPage = 500;

QString table(int t);

// Sales saved together: with three or four lines each, a page is some thousand rows. On
// PostgreSQL, where every statement of a page is a round trip and a page's copy is sent
// while its next slice is made, four times as many.
size_t salesPageSize();

// A batch of rows of one table, one column list for all.
struct SalesRowBatch {
    QStringList columns;
    std::vector<QVariantList> rows;
};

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
                    std::map<QString, SalesRowBatch>& batches);

// Whether table t holds a row whose `column` lies from `least` to `most`, after the
// condition `prefix` (its parameters `params`; `order`: its columns, to walk along the index
// they and `column` lead). One step along that index: the pages of a package of new sales
// find nothing there, and their keys need not be looked up one by one. On PostgreSQL such a
// lookup of a page is a scan of the table the import is filling, whose size its planner
// does not know yet.
bool salesAnyInSpan(int t, const QString& prefix, QVariantList params, const QString& order, const QString& column,
                    qint64 least, qint64 most);

// Reads up to kWalkPage rows of table t (SELECT TOP kWalkPage * + rest), each as its module
// loads it, into `out`. The rows read. The statement itself asks for one page only: a
// server hands over every row a statement selects, so a walk that asked for all the rows
// from its position on would fetch and hold the rest of the table at every page.
template <class Rec>
int readPage(int t, const QString& rest, const QVariantList& params, const Rec& record, std::vector<Rec>& out) {
    out.clear();
    zolDBRK_Frame::TableModule* m = pellDBRK_Interface::registry().Module(t);
    if (!m) throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed, QStringLiteral("Unable to read ") + table(t));
    const std::vector<zolColumnInfo>& columns = ZolDBRK_MSDE::Columns(table(t));
    const bool ok = ZolDBRK_MSDE::ReadRows(QStringLiteral("SELECT TOP %1 * FROM ").arg(kWalkPage) + table(t) + rest, params,
                                [&](const zolSqlStatement& row) {
                                    m->LoadFromStatement(row, t, columns);
                                    out.push_back(record);
                                    return out.size() < size_t(kWalkPage);
                                });
    if (!ok) throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed, QStringLiteral("Unable to read ") + table(t));
    return int(out.size());
}

// Reads the rows of table t that `where` selects, each loaded into t's module (whose record
// is `current`, given back as it was), into `out` under the key `key` makes of the record.
template <class Rec>
void salesReadHeld(int t, Rec& current, const QString& where, const QVariantList& params,
                   const std::function<quint64(const Rec&)>& key, QHash<quint64, SalesRowHeld>& out) {
    const Rec kept = current;
    const auto restore = qScopeGuard([&] { current = kept; });
    zolDBRK_Frame::TableModule* loader = pellDBRK_Interface::registry().Module(t);
    if (!loader) throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed, QStringLiteral("Unable to read ") + table(t));
    const std::vector<zolColumnInfo>& columns = ZolDBRK_MSDE::Columns(table(t));
    const bool ok = ZolDBRK_MSDE::ReadRows(QStringLiteral("SELECT * FROM ") + table(t) + QStringLiteral(" WHERE ") + where, params,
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
    if (!ok) throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed, QStringLiteral("The page's rows could not be read"));
}

}  // namespace pellHub_Rcv_Sales
