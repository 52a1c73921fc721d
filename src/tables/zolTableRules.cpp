#include "zolTableRules.h"

namespace M = ZolDBRK_MSDE;

namespace zolTableRules {

namespace {

// A schema step that may already be applied (an index that is not there, or is there): run
// inside a savepoint of its own, so a refusal does not spoil the transaction around it.
void tolerated(const QString& sql) {
    if (!M::BeginTrans()) return;
    if (M::ExecuteSQL(sql, {}, M::ExecMode::Upgrade) == -1) M::EndTrans();
    else M::AbortTrans();
}

// The statement that gives every row the next number from 1 up, in the order the table
// holds its rows.
QString numberingStatement(const QString& table) {
    const SqlDialect& d = M::dialect();
    if (d.engine() == SqlDialect::Engine::SQLServer)
        return QStringLiteral("Declare @UID INT SET @UID = 0 UPDATE ") + table + QStringLiteral(" SET @UID =UID = @UID +1");
    const QString id = d.rowIdentity();
    return QStringLiteral("UPDATE %1 SET UID = n.rn FROM (SELECT %2 AS rid, row_number() OVER (ORDER BY %2) AS rn "
                          "FROM %1) AS n WHERE %1.%2 = n.rid")
        .arg(table, id);
}

}  // namespace

bool HasColumn(const QString& table, const QString& column) {
    for (const zolColumnInfo& c : M::Columns(table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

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
    for (const char* old : {"idx_0", "idx_1", "idx_2"})
        tolerated(QStringLiteral("Drop index ") + table + QLatin1Char('.') + QLatin1String(old));
    for (QString s : indexes) {
        s.replace(QLatin1String("%T"), table);
        tolerated(s);
    }
    return M::EndTrans();
}

bool AddBlankColumns(int t, const std::vector<std::pair<QString, QString>>& columns) {
    const QString table = M::gTableDefs().at(t).TableName;
    const bool tx = M::BeginTrans();
    bool ok = true;
    QStringList blanks;
    for (const auto& [column, type] : columns) {
        ok = ok && M::AddColumn(t, column, type);
        blanks << column + QStringLiteral(" = ' '");
    }
    if (ok) M::ExecuteSQL(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + blanks.join(QLatin1Char(',')), {},
                          M::ExecMode::Data, &ok);
    if (tx) ok ? M::EndTrans() : M::AbortTrans();
    return ok;
}

}  // namespace zolTableRules
