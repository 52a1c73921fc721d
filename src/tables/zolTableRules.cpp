/*
 * Brings older tables up to the current layout and helps the table modules load rows from tables
 * that still lag behind it. The upgrade functions first ask the catalog through HasColumn whether
 * their column is there, which lets them be called at every start, while AddBlankColumns and
 * AddFilledColumns leave that test to their caller. Table and column names go into the SQL as
 * text, since only values can be bound, so several functions check the name before using it. The
 * load helpers keep numbers too large for a field, and values of the previous row, out of the
 * record.
 */
#include "zolTableRules.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"

#include <QRegularExpression>
#include <cmath>

namespace M = ZolDBRK_MSDE;

namespace zolTableRules {

using Engine = SqlDialect::Engine;

namespace {

// A schema step that may already be applied (an index that is not there, or is there): run
// inside a savepoint of its own, so a refusal does not spoil the transaction around it.
void tolerated(const QString& sql) {
    // Without a savepoint the statement is not run at all, as its failure could then undo the
    // caller's work.
    if (!M::BeginTrans()) return;
    // A result of -1 keeps the step. After any other result only this step is rolled back.
    if (M::ExecuteSQL(sql, {}, M::ExecMode::Upgrade) == -1) M::EndTrans();
    else M::AbortTrans();
}

// The statement that gives every row the next number from 1 up, in the order the table
// holds its rows.
QString numberingStatement(const QString& table) {
    // SQL Server counts in a variable: @UID starts at 0, and each row raises it by one and stores
    // the result, giving 1, 2, 3. The other engines number the rows by their row identity in a
    // subquery and join back on it, so identities 3, 7 and 9 become 1, 2 and 3.
    const SqlDialect& d = M::dialect();
    if (d.engine() == SqlDialect::Engine::SQLServer)
        return QStringLiteral("Declare @UID INT SET @UID = 0 UPDATE ") + table + QStringLiteral(" SET @UID =UID = @UID +1");
    const QString id = d.rowIdentity();
    return QStringLiteral("UPDATE %1 SET UID = n.rn FROM (SELECT %2 AS rid, row_number() OVER (ORDER BY %2) AS rn "
                          "FROM %1) AS n WHERE %1.%2 = n.rid")
        .arg(table, id);
}

QString primaryKeyStatement(const QString& table, const QString& column, const QString& constraint) {
    return QStringLiteral(" ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY(%3)").arg(table, constraint, column);
}

// SQLite: a new table of the module's layout takes the rows in their stored order (the
// identity numbers them 1, 2, 3 ...), then the old one's name and the module's indexes.
void rebuildWithIdentity(int t, const zolDBRK_Frame::TableModule& m, const QString& table) {
    const QString temp = QStringLiteral("zol_upgrade_") + table;
    QStringList columns;
    // The identity column is left out so that the new table numbers the rows itself. A column the
    // old table lacks is left out too, as the SELECT could not name it.
    for (int i = 0; i < m.fieldCount(); ++i)
        if (!m.field(i).identity && HasColumn(table, m.columnName(i))) columns << m.columnName(i);
    const QString list = columns.join(QLatin1Char(','));
    M::Execute(QStringLiteral("Create Table ") + temp + QStringLiteral(" (") + m.columns + QStringLiteral(");"));
    M::Execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid").arg(temp, list, table));
    // The old table has to go before the new one can take its name. Its indexes go with it, which
    // is why they are created again below.
    M::Execute(QStringLiteral("DROP TABLE ") + table);
    M::Execute(QStringLiteral("ALTER TABLE ") + temp + QStringLiteral(" RENAME TO ") + table);
    // Runs before IndexSQL is read, so that the statements come from this module's layout.
    m.BuildCreateSQL(t);
    for (const QString& index : M::gTableDefs().at(t).IndexSQL.split(QLatin1Char(';')))
        if (!index.trimmed().isEmpty()) M::Execute(index.trimmed());
}

}  // namespace

// A name that is not blank wins over base and store. With base "UPC", store " 12 " gives "UPC12",
// while the name "9UPC" is refused because it starts with a digit. Callers have to test for the
// empty result.
QString CheckedTableName(const QString& name, const QString& base, const QString& store, bool withStore,
                         const QString& source) {
    const QString n = name.trimmed();
    QString refused;
    if (!n.isEmpty()) {
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
        if (plain.match(n).hasMatch()) return n;
        refused = name;
    } else if (!withStore) {
        return base;
    } else if (SqlDialect::isStoreSuffix(store.trimmed())) {
        return base + store.trimmed();
    } else {
        refused = base + store;
    }
    M::LogSqlError(QStringLiteral("-1"), QStringLiteral("Invalid table name: ") + refused, source, QString());
    return {};
}

void AddPrimaryKey(const QString& column, const QString& constraint, const QString& table) {
    if (M::dialect().engine() == Engine::SQLite) return;
    M::ExecuteSQL(primaryKeyStatement(table, column, constraint), {}, M::ExecMode::Upgrade);
}

void AddIdentityKey(int t, const zolDBRK_Frame::TableModule& m, const QString& column, const QString& constraint) {
    const QString table = M::gTableDefs().at(t).TableName;
    // Both tests come before any change: the name goes into the statements as text, and a table
    // that has the column is finished.
    if (!SqlDialect::isIdentifier(table) || HasColumn(table, column)) return;
    const Engine engine = M::dialect().engine();
    const QString addColumn = QStringLiteral("ALTER TABLE %1 ADD %2 INT IDENTITY").arg(table, column);
    if (engine == Engine::SQLServer) {
        // SQL Server's own form: it tests for the column itself.
        M::ExecuteSQL(QStringLiteral("IF NOT EXISTS(SELECT TOP 1 1 From INFORMATION_SCHEMA.Columns "
                                     "Where [TABLE_NAME] = '%1' AND [COLUMN_NAME] = '%2') Begin  %3; %4; END")
                          .arg(table, column, addColumn, primaryKeyStatement(table, column, constraint)),
                      {}, M::ExecMode::Upgrade);
        return;
    }
    if (!M::BeginTrans()) return;
    // Holds the step at work, so that the catch below can log which one failed.
    QString step;
    try {
        if (engine == Engine::SQLite) {
            step = QStringLiteral("rebuild of %1 with %2").arg(table, column);
            rebuildWithIdentity(t, m, table);
        } else {
            step = addColumn;
            M::Execute(addColumn);
            step = primaryKeyStatement(table, column, constraint);
            M::Execute(step);
        }
        M::EndTrans();
    } catch (const zolRuntimeError& e) {
        M::AbortTrans();
        M::LogSqlError(QString::number(e.number()), e.description(), e.source(), step);
    }
}

// Rounds before comparing: 32767.4 becomes 32767 and fits, 32768 does not. NaN and infinity count
// as beyond. NULL and Boolean values give false and are left to the ordinary setting of the field.
bool BeyondInt16(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return false;
    const int type = v.metaType().id();
    if (type == QMetaType::Bool) return false;
    // A number the engine hands over as text (a NUMERIC column) is read as a load reads it.
    const double d = type == QMetaType::QString ? rk_Conv::ValOrZero(v.toString()) : v.toDouble();
    return !std::isfinite(d) || std::nearbyint(d) < -32768.0 || std::nearbyint(d) > 32767.0;
}

void ClearField(zolDBRK_Frame::TableModule& m, int i) {
    using zolDBRK_Frame::Kind;
    switch (m.field(i).kind) {
    case Kind::Text:
    case Kind::VarText: m.set(i, QString()); break;
    case Kind::Boolean: m.set(i, false); break;
    default: m.set(i, 0); break;
    }
}

// Goes by the number of columns, not by their names, so it holds only where the missing columns
// are the last ones of the layout. With 4 columns present and columnFields 6, fields 4 and 5 are
// cleared.
void ClearMissingColumns(zolDBRK_Frame::TableModule& m, int t, int columnFields) {
    const QString table = M::gTableDefs().at(t).TableName;
    if (table.isEmpty()) return;
    const int present = static_cast<int>(M::Columns(table).size());
    if (present <= 0) return;  // the catalog could not be read: nothing is known to be missing
    for (int i = present; i < columnFields; ++i) ClearField(m, i);
}

// An empty column list gives false, just as a missing column does.
bool HasColumn(const QString& table, const QString& column) {
    for (const zolColumnInfo& c : M::Columns(table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The new column and its numbers are required, and a failure there rolls everything back. The
// index changes go through tolerated(), so one that is refused does not undo the numbering.
bool NumberRows(int t, const QStringList& indexes) {
    const QString table = M::gTableDefs().at(t).TableName;
    if (!SqlDialect::isIdentifier(table) || HasColumn(table, QStringLiteral("UID"))) return true;
    if (!M::BeginTrans()) return false;
    if (!M::AddColumn(t, QStringLiteral("UID"), QStringLiteral("INTEGER"))) {
        M::AbortTrans();
        return false;
    }
    bool ok = true;
    M::ExecuteSQL(numberingStatement(table), {}, M::ExecMode::Data, &ok);
    if (!ok) {
        M::AbortTrans();
        return false;
    }
    // The old indexes go first because the new ones reuse their names. Otherwise the new ones
    // would be refused and, being tolerated, silently left out.
    for (const char* old : {"idx_0", "idx_1", "idx_2"})
        tolerated(QStringLiteral("Drop index ") + table + QLatin1Char('.') + QLatin1String(old));
    // Created after the numbering, since a unique index on UID needs distinct values. Each s is a
    // copy, so the caller's list keeps its "%T" for another table.
    for (QString s : indexes) {
        s.replace(QLatin1String("%T"), table);
        tolerated(s);
    }
    return M::EndTrans();
}

bool AddBlankColumns(int t, const std::vector<std::pair<QString, QString>>& columns) {
    return AddFilledColumns(t, columns, QStringLiteral(" "));
}

void AddPlacedColumn(int t) {
    const QString table = M::gTableDefs().at(t).TableName;
    // This test also protects the marks: running the UPDATE again would set "H" on rows keyed in
    // here since.
    if (!SqlDialect::isIdentifier(table) || HasColumn(table, QLatin1String(kPlacedColumn))) return;
    AddFilledColumns(t, {{QLatin1String(kPlacedColumn), QStringLiteral("CHAR (1)")}}, QLatin1String(kPlacedByHub));
}

// The list must not be empty, or the UPDATE would have nothing after SET. One UPDATE fills all the
// new columns, with the value bound once for each of them.
bool AddFilledColumns(int t, const std::vector<std::pair<QString, QString>>& columns, const QString& value) {
    const QString table = M::gTableDefs().at(t).TableName;
    const bool tx = M::BeginTrans();
    bool ok = true;
    QStringList sets;
    QVariantList values;
    for (const auto& [column, type] : columns) {
        // After the first failure no further column is added, and the UPDATE below is skipped.
        ok = ok && M::AddColumn(t, column, type);
        sets << column + QStringLiteral(" = ?");
        values << value;
    }
    if (ok) M::ExecuteSQL(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')), values,
                          M::ExecMode::Data, &ok);
    // Ends only a transaction that was begun here.
    if (tx) ok ? M::EndTrans() : M::AbortTrans();
    return ok;
}

}  // namespace zolTableRules
