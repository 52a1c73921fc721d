// The record engine's writes of one record and the caller's statements: the insert of a
// table module's record, ExecuteSQL and Execute, and the logs of what failed (SQLERR.log)
// and of deleted rows. The positioned update and delete are ZolDBRK_MSDE_RowWrites.cpp's,
// many rows at once ZolDBRK_MSDE_Batches.cpp's, the dialect's statement parts
// ZolDBRK_MSDE_Statements.cpp's.
#include "ZolDBRK_MSDE.h"
#include "ZolDBRK_MSDE_Internal.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_Files.h"
#include "common/rk_Prompt.h"
#include "station/clsDataPath.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <algorithm>
#include <cstdio>
#include <bit>

namespace ZolDBRK_MSDE {
namespace detail {

QString programName() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }
QString programTitle() {
    const QString t = QCoreApplication::applicationName();
    return t.isEmpty() ? programName() : t;
}

QString dataFile(const QString& name) {
    QString dir = goDataPath().DataPath().trimmed();
    return QDir(dir).filePath(name);
}

bool appendLines(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& l : lines) bytes += rk_Ansi::encode(l) + "\r\n";
    QString why;
    if (rk_Files::gfb_AppendWhole(path, bytes, &why)) return true;
    // What a person would look for in the file is not lost with it.
    const QString text = QDir::toNativeSeparators(path) + QStringLiteral(" cannot be written (") + why +
                         QStringLiteral("): ") + lines.join(QStringLiteral(" | "));
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    return false;
}

QString nowText() { return rk_Conv::DateText(rk_Conv::DateTimeToOle(rk_DateTime::gfd_Now())); }

bool isSchemaStatement(const QString& s) {
    static const QRegularExpression rx(QStringLiteral("^\\s*(create|alter|drop|truncate|exec\\s+sp_rename|sp_rename)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return rx.match(s).hasMatch();
}

}  // namespace detail

using namespace detail;

// ---- Writes and statements -------------------------------------------------------------

namespace {
bool gInsertByField = true;
}

void SetInsertByField(bool on) { gInsertByField = on; }

namespace detail {
// PostgreSQL plans a statement for its table as it stands when the statement is first
// run, and a transaction's own rows count for no statistics until it commits: a read
// planned while an import's table was empty would read the whole table for every record
// as the import fills it. At the 64th row a transaction inserts, and at every doubling
// after, the statements plan again (a few times an import, for the table as it now is).
// A batch adds its rows at once: the plans are made again when it passes one of those counts.
void rowsAdded(quint64 rows) {
    const quint64 before = S().rowsInserted;
    const quint64 n = S().rowsInserted += rows;
    if (n >= 64 && std::bit_floor(n) > std::max<quint64>(before, 63)) zolSqlStatement::ReplanAll();
}
}  // namespace detail

bool InsertRecord(int t) {
    QStringList cols;
    QVariantList values;
    const bool known = checkTable(t) && S().registry;
    const bool byField = known && gInsertByField && S().registry->InsertColumns(t, cols);
    if (!byField && (!known || !S().registry->InsertRow(t, cols, values))) {
        gsDBMessage.clear();
        LogSqlError(QStringLiteral("-1"), QStringLiteral("No table module serves table ") + QString::number(t), QString(),
                    QStringLiteral("INSERT INTO ") + S().defs[t].TableName + QStringLiteral(" VALUES()"));
        return false;
    }
    // The statement and the columns' kinds are worked out once per table and column list.
    struct InsertPlan {
        QString table;
        QStringList columns;
        quint64 generation = 0;
        QString sql;
        std::vector<const zolColumnInfo*> kinds;
        Columns_t meta;  // keeps `kinds` alive
    };
    static std::vector<InsertPlan> plans;
    if (plans.size() < S().defs.size()) plans.resize(S().defs.size());
    InsertPlan& plan = plans[t];
    const QString table = tableName(t);
    if (plan.generation != S().generation || plan.table != table || plan.columns != cols) {
        plan = InsertPlan{};
        QStringList marks;
        plan.meta = columnsOf(table);
        for (const QString& c : cols) {
            if (!SqlDialect::isIdentifier(c)) return false;
            const zolColumnInfo* k = nullptr;
            for (const auto& m : *plan.meta)
                if (m.name.compare(c, Qt::CaseInsensitive) == 0) { k = &m; break; }
            plan.kinds.push_back(k);
            marks << QStringLiteral("?");
        }
        plan.sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(QLatin1Char(',')) +
                   QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        plan.table = table;
        plan.columns = cols;
        plan.generation = S().generation;
    }
    // Each value bound straight from the record; a value list converted here as run() would
    // bind it, so that it need not convert it again.
    std::function<void(zolSqlStatement&)> binder;
    QString refused;
    if (byField) {
        binder = [&plan, t](zolSqlStatement& q) {
            S().registry->InsertFields(t, [&](int col, const zolInsertValue& v) {
                if (col >= 0 && size_t(col) < plan.kinds.size()) bindForColumn(q, col, v, plan.kinds[size_t(col)]);
            });
        };
    } else {
        for (int i = 0; i < cols.size(); ++i) {
            values[i] = toDb(values[i], plan.kinds[i]);
            if (refused.isNull()) refused = refusalOf(values[i], plan.kinds[i]);
            if (plan.kinds[i]) values[i] = toDb(values[i], nullptr);
        }
    }
    const QString sql = plan.sql;
    // Inside a PostgreSQL transaction a refused row must not spoil the rest of the work.
    const bool guard = S().txDepth > 0 && S().dialect.engine() == SqlDialect::Engine::PostgreSQL;
    Failure f;
    static const QString kGuard = QStringLiteral("zol_insert");
    if (guard) runSavepointStep(SavepointStep::Begin, kGuard, f);
    Prepared* p = nullptr;
    if (!refused.isNull()) f = refusedFailure(refused);
    else p = run(sql, values, f, true, QString(), true, binder);
    if (p) {
        p->query->finish();
        if (guard) runSavepointStep(SavepointStep::Release, kGuard, f);
        if (S().dialect.engine() == SqlDialect::Engine::PostgreSQL) rowsAdded(1);
        return true;
    }
    if (guard) {
        Failure g;
        runSavepointStep(SavepointStep::Rollback, kGuard, g);
        runSavepointStep(SavepointStep::Release, kGuard, g);
    }
    gsDBMessage.clear();
    if (f.duplicate) {
        gsDBMessage = QStringLiteral("Duplicate Key");
        return false;
    }
    if (gbFwrProgram) {
        gsDBMessage = f.description.trimmed();
        return false;
    }
    LogSqlError(f.number, f.description, f.source, sql);
    return false;
}

qint32 ExecuteSQL(const QString& sql, const QVariantList& params, ExecMode mode, bool* ok) {
    if (ok) *ok = true;
    if (sql.contains(QLatin1String("Invt")) && sql.contains(QLatin1String("DELETE"))) LogDeletedRecord(5);
    QString alterTable, alterDef;
    if (S().dialect.engine() == SqlDialect::Engine::SQLite && SqlDialect::parseAlterColumn(sql, alterTable, alterDef)) {
        Failure f;
        const bool done = sqliteAlterColumn(alterTable, alterDef, f);
        schemaChanged();
        if (done) return -1;
        if (mode == ExecMode::Upgrade && f.type == QSqlError::StatementError) return 0;
        LogSqlError(f.number, f.description, f.source, sql);
        if (mode == ExecMode::Upgrade) return 0;
        if (ok) *ok = false;
        return kExecuteFailed;
    }
    const QStringList statements = S().dialect.renderStatement(sql);
    qint32 total = 0;
    for (const QString& s : statements) {
        Failure f;
        const bool schema = isSchemaStatement(s);
        bool ran;
        int affected = 0;
        if (schema) {
            dropPrepared();
            ran = runDirect(s, f, &affected);
            schemaChanged();
            if (ran) affected = -1;
        } else {
            Prepared* p = run(s, params, f);
            ran = p != nullptr;
            if (p) {
                affected = p->query->isSelect() ? 0 : p->query->numRowsAffected();
                p->query->finish();
            }
        }
        if (!ran) {
            if (mode == ExecMode::Upgrade && f.type == QSqlError::StatementError) return 0;
            LogSqlError(f.number, f.description, f.source, sql);
            if (mode == ExecMode::Upgrade) return 0;
            if (ok) *ok = false;
            return kExecuteFailed;
        }
        total = statements.size() == 1 ? affected : (affected < 0 ? -1 : total + affected);
    }
    return total;
}

qint32 Execute(const QString& sql, const QVariantList& params) {
    QString alterTable, alterDef;
    if (S().dialect.engine() == SqlDialect::Engine::SQLite && SqlDialect::parseAlterColumn(sql, alterTable, alterDef)) {
        Failure f;
        const bool done = sqliteAlterColumn(alterTable, alterDef, f);
        schemaChanged();
        if (!done) raise(f);
        return -1;
    }
    const QStringList statements = S().dialect.renderStatement(sql);
    qint32 total = 0;
    for (const QString& s : statements) {
        Failure f;
        if (isSchemaStatement(s)) {
            dropPrepared();
            int affected = 0;
            const bool ran = runDirect(s, f, &affected);
            schemaChanged();
            if (!ran) raise(f);
            total = -1;
            continue;
        }
        Prepared* p = run(s, params, f);
        if (!p) raise(f);
        total += p->query->isSelect() ? 0 : p->query->numRowsAffected();
        p->query->finish();
    }
    return total;
}

void LogDeletedRecord(int t, const QString&) {
    const QString values = S().registry ? S().registry->InsertValues(t) : QString();
    const QString name = validSlot(t) ? S().defs[t].TableName : QString();
    appendLines(dataFile(QStringLiteral("DeleteRecall.txt")),
                {nowText() + QLatin1Char(' ') + gsUserID + QStringLiteral("  ") + programName(),
                 QStringLiteral("INSERT INTO ") + name + QStringLiteral(" VALUES(") + values + QLatin1Char(')')});
}

void LogSqlError(const QString& number, const QString& description, const QString& source, const QString& sql) {
    appendLines(dataFile(QStringLiteral("SQLERR.log")),
                {nowText() + gsUserID + programName() + QStringLiteral(" [EXE FAIL]") + number +
                     QStringLiteral(" Description: ") + scrub(description) + QStringLiteral(" Source: ") + source,
                 sql});
    rk_Prompt::show(QStringLiteral("An error occurred in executing SQL. View SQLERR.log in datapath for details."),
                    programTitle());
}

}  // namespace ZolDBRK_MSDE
