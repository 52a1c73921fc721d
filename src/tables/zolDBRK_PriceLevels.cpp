#include "zolDBRK_PriceLevels.h"

#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/zolError.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QThread>
#include <vector>

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_PriceLevels {

::PriceLevelsRecord gPriceLevelsRec;

namespace {

constexpr int kTable = pellDBRK_Interface::tblPriceLevels;
constexpr int kUniqueID = 8;

// The indexes of the current layout; idx_4 keeps the row numbers apart.
const QStringList kPlainIndexes = {
    QStringLiteral("Create Index idx_0 On %T (SL, LEVEL)"),
    QStringLiteral("Create Index idx_1 On %T (DEPTCODE, LEVEL)"),
    QStringLiteral("Create Index idx_2 On %T (VENDOR, LEVEL)"),
    QStringLiteral("Create Index idx_3 On %T (AllItems, LEVEL, ChangeDate)"),
};
const QString kUniqueIndex = QStringLiteral("Create Unique Index idx_4 On %T (UniqueID)");

QString tableName() { return M::gTableDefs().at(kTable).TableName; }
QString onTable(QString sql) { return sql.replace(QLatin1String("%T"), tableName()); }

// A statement that may already have been applied (an index that is gone or there).
void tolerated(const QString& sql) { M::ExecuteSQL(sql, {}, M::ExecMode::Upgrade); }

// A data statement of the upgrade; False when it failed (logged by the engine).
bool run(const QString& sql, const QVariantList& params = {}) {
    bool ok = true;
    M::ExecuteSQL(sql, params, M::ExecMode::Data, &ok);
    return ok;
}

// The column count after a fresh look at the table; -1 when it cannot be opened.
int columnCount(int t) { return M::ReopenTable(t) ? M::FieldCount(t) : -1; }

// The upgrade waits a moment before it looks at the table again, as it always has.
void pause() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}

// Numbers the rows 2 to n+1 in the order the table holds them.
bool numberFromTwo(const QString& table) {
    const SqlDialect& d = M::dialect();
    if (d.engine() == SqlDialect::Engine::SQLServer)
        return run(QStringLiteral("Declare @uniqueID INT SET @UniqueID = 0 UPDATE ") + table +
                   QStringLiteral(" SET @UniqueID =UniqueID = @UniqueID +1")) &&
               run(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET UniqueID = UniqueID + 1"));
    const QString id = d.rowIdentity();
    return run(QStringLiteral("UPDATE %1 SET UniqueID = n.rn + 1 FROM (SELECT %2 AS rid, row_number() OVER (ORDER BY %2) "
                              "AS rn FROM %1) AS n WHERE %1.%2 = n.rid")
                   .arg(table, id));
}

// Runs `step` inside a transaction of its own: committed when it succeeded, rolled back
// when it failed or raised. False unless committed.
template <class Step>
bool inTransaction(Step step) {
    if (!M::BeginTrans()) return false;
    bool ok = false;
    try {
        ok = step();
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        M::AbortTrans();
        return false;
    }
    return M::EndTrans();
}

struct RowKey {
    QString sl, level, dept, vendor;
    qint64 id = 0;
};

// SL, Level, DeptCode, Vendor and UniqueID of the table's rows that `tail` (a WHERE or
// ORDER BY clause) gives; False after an error.
bool readKeys(const QString& table, const QString& tail, std::vector<RowKey>& rows) {
    rows.clear();
    const QString sql = QStringLiteral("SELECT SL, Level, DeptCode, Vendor, UniqueID FROM ") + table + QLatin1Char(' ') + tail;
    return M::ReadRows(sql, {}, [&](const zolSqlStatement& r) {
        rows.push_back({rk_Conv::RTrim(r.value(0).toString()), rk_Conv::RTrim(r.value(1).toString()), rk_Conv::RTrim(r.value(2).toString()),
                        rk_Conv::RTrim(r.value(3).toString()), r.value(4).toLongLong()});
        return true;
    });
}

// Rows without a number get the next ones, one row at a time.
bool numberNullRows(const QString& table, qint64& oldMaximum) {
    std::vector<RowKey> nulls;
    if (!readKeys(table, QStringLiteral("WHERE UniqueID IS NULL"), nulls))
        return false;
    if (nulls.empty()) return true;
    bool ok = true;
    const qint32 changed =
        M::ExecuteSQL(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET UniqueID = 0 where uniqueid is null"), {},
                      M::ExecMode::Data, &ok);
    if (!ok) return false;
    if (changed == 0) return true;
    qint32 n = NextUniqueID();
    oldMaximum = n - 1;
    if (!M::OpenBySQL(QStringLiteral("SELECT * from ") + table + QStringLiteral(" where uniqueID =0"), kTable)) return true;
    zolRowSet& rs = M::goTableRS(kTable);
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) {
        M::SetFieldIfChanged(kTable, kUniqueID, n);
        if (!M::UpdateCurrentRow(kTable)) return false;  // raises on an SQL error
        ++n;
    }
    return true;
}

// The second of two item rows of one SL and Level goes, unless it is the older of the two.
bool removeDuplicateItems(const QString& table, qint64 oldMaximum) {
    std::vector<RowKey> rows;
    if (!readKeys(table, QStringLiteral("where sl > ' ' order by sl,level,uniqueid"), rows))
        return false;
    std::vector<qint64> doomed;
    for (size_t k = 0; k + 1 < rows.size(); ++k) {
        if (rows[k].sl != rows[k + 1].sl || rows[k].level != rows[k + 1].level) continue;
        doomed.push_back(rows[k + 1].id > oldMaximum ? rows[k + 1].id : rows[k].id);
    }
    for (qint64 id : doomed)
        if (!run(QStringLiteral("Delete from ") + table + QStringLiteral(" where uniqueid = ?"), {id})) return false;
    return true;
}

// Rows of another SL, Level, department or vendor that share a number get a fresh one.
bool separateSharedNumbers(const QString& table) {
    std::vector<RowKey> rows;
    if (!readKeys(table, QStringLiteral("order by uniqueid"), rows))
        return false;
    std::vector<RowKey> apart;
    for (size_t k = 0; k + 1 < rows.size(); ++k) {
        const RowKey &a = rows[k], &b = rows[k + 1];
        if (a.id == b.id && (a.dept != b.dept || a.sl != b.sl || a.level != b.level || a.vendor != b.vendor))
            apart.push_back(b);
    }
    for (const RowKey& r : apart) {
        const qint32 n = NextUniqueID();
        // A Null text matches as blanks, as the row loads.
        if (!run(QStringLiteral("UPDATE ") + table +
                     QStringLiteral(" SET UniqueID = ? WHERE COALESCE(Level, '') = ? AND COALESCE(SL, '') = ? AND "
                                    "COALESCE(DeptCode, '') = ? AND COALESCE(Vendor, '') = ?"),
                 {n, r.level, r.sl, r.dept, r.vendor}))
            return false;
    }
    return true;
}

void upgrade(int t) {
    const QString table = tableName();
    int columns = columnCount(t);
    if (columns < 0 || columns == 11) return;
    if (columns == 7) {
        M::AddColumn(t, QStringLiteral("Status"), QStringLiteral("CHAR (1)"));
        if (!run(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET Status = ' '"))) return;
    }
    if (columnCount(t) == 8) {
        M::AddColumn(t, QStringLiteral("UniqueID"), QStringLiteral("INTEGER"));
        if (!numberFromTwo(table)) return;
    }
    pause();
    if (columnCount(t) == 9) {
        M::AddColumn(t, QStringLiteral("ChangeDate"), QStringLiteral("CHAR (8)"));
        if (!run(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ChangeDate = ?"),
                 {rk_DateTime::gfd_Today().toString(QStringLiteral("yyyyMMdd"))}))
            return;
    }
    if (columnCount(t) != 10) return;
    for (int i = 0; i <= 4; ++i) tolerated(QStringLiteral("Drop index %1.idx_%2").arg(table).arg(i));
    if (!RepairUniqueIDs()) return;
    if (!inTransaction([&] { return run(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN Level CHAR(3)")); }))
        return;
    for (const QString& s : kPlainIndexes) tolerated(onTable(s));
    tolerated(onTable(kUniqueIndex));
    M::AddColumn(t, QStringLiteral("Updated"), QStringLiteral("CHAR (1)"));
    M::ReopenTable(t);
}

Layout<::PriceLevelsRecord> layout() {
    using R = ::PriceLevelsRecord;
    Layout<::PriceLevelsRecord> s;
    s.baseName = QStringLiteral("PriceLevel");
    s.sqlName = QStringLiteral("PriceLevel");
    s.displayName = QStringLiteral("Price Levels");
    s.columns = {
        {text(&R::SL, "SL", 8)},
        {text(&R::Level, "Level", 3)},
        {single(&R::Amount, "Amount"), "decimal (18,2)"},
        {integer(&R::Method, "Method"), "SMALLINT"},
        {text(&R::DeptCode, "DeptCode", 11)},
        {text(&R::Vendor, "Vendor", 15)},
        {text(&R::AllItems, "AllItems", 1)},
        {text(&R::Status, "Status", 1)},
        {longInt(&R::UniqueID, "UniqueID"), "INTEGER"},
        {text(&R::ChangeDate, "ChangeDate", 8)},
        {text(&R::Updated, "Updated", 1)},
    };
    s.keys = {
        {0, {QStringLiteral("SL"), QStringLiteral("Level")}},
        {1, {QStringLiteral("DeptCode"), QStringLiteral("Level")}},
        {2, {QStringLiteral("Vendor"), QStringLiteral("Level")}},
        {3, {QStringLiteral("AllItems"), QStringLiteral("Level"), QStringLiteral("ChangeDate")}},
        {4, {QStringLiteral("UniqueID")}},
    };
    s.indexes = kPlainIndexes;
    s.indexes << kUniqueIndex;
    s.upgrades = {custom(upgrade)};
    return s;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<::PriceLevelsRecord> table(gPriceLevelsRec, layout());
    return table;
}

void InitTable(int t, const QString& dataPath) { module().InitTable(t, {dataPath}); }

qint32 NextUniqueID() {
    // Rows without a number are passed over: PostgreSQL would sort them first.
    if (!M::OpenBySQL(QStringLiteral("SELECT top 1 * from ") + tableName() +
                          QStringLiteral(" WHERE UniqueID IS NOT NULL ORDER BY uniqueID DESC"),
                      kTable))
        return 0;
    return M::GetFieldValue(kTable, kUniqueID).toInt() + 1;
}

bool RepairUniqueIDs() {
    const QString table = tableName();
    if (!SqlDialect::isIdentifier(table)) return false;
    qint64 oldMaximum = 0;
    if (!inTransaction([&] { return numberNullRows(table, oldMaximum) && removeDuplicateItems(table, oldMaximum); }))
        return false;
    return separateSharedNumbers(table);
}

}  // namespace zolDBRK_PriceLevels
