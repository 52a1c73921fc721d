#include "zolDBRK_TimeClock.h"

#include "common/zolError.h"
#include "records/ZolDBRK_MSDE.h"
#include "zolTableRules.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;
using Engine = SqlDialect::Engine;

namespace zolDBRK_TimeClock {

TimeClockRecord gTimeClockRec;

namespace {

// The number and key of the rows are the database's; these statements name the one
// time-clock table directly.
const QString kPrimaryKey = QStringLiteral(" ALTER TABLE ClockInOut ADD CONSTRAINT PK_ClockInOut PRIMARY KEY(ClockUID)");
const QString kAddClockUID = QStringLiteral("ALTER TABLE ClockInOut ADD ClockUID INT IDENTITY");
// SQL Server's own form of the upgrade: it tests for the column itself.
const QString kUpgradeBatch = QStringLiteral(
    "IF NOT EXISTS(SELECT TOP 1 1 From INFORMATION_SCHEMA.Columns "
    "Where [TABLE_NAME] = 'ClockInOut'"
    " AND [COLUMN_NAME] = 'ClockUID')"
    " Begin  ALTER TABLE ClockInOut ADD ClockUID INT IDENTITY; "
    " ALTER TABLE ClockInOut ADD CONSTRAINT PK_ClockInOut PRIMARY KEY(ClockUID); END");
const QString kOldColumns = QStringLiteral("SCode,dtDateTime,InOut,Store,Poll,Shift,Spare");

void addPrimaryKey(int);
void addClockUID(int t);

Layout<TimeClockRecord> layout() {
    using R = TimeClockRecord;
    Layout<TimeClockRecord> s;
    s.baseName = QStringLiteral("ClockInOut");
    s.sqlName = QStringLiteral("ClockInOut");
    s.displayName = QStringLiteral("TimeClock");
    s.columns = {
        {text(&R::SCode, "SCode", 8), "CHAR (8)"},
        {date(&R::dtDateTime, "dtDateTime"), "DATETIME"},
        {text(&R::InOut, "InOut", 1), "CHAR (1)"},
        {integer(&R::Store, "Store"), "SMALLINT"},
        {text(&R::Poll, "Poll", 1), "CHAR (1)"},
        {integer(&R::Shift, "Shift"), "SMALLINT"},
        {text(&R::Spare, "Spare", 8), "CHAR (8)"},
        // Left out of every insert and update: the receiving table numbers its own rows.
        {longInt(&R::ClockUID, "ClockUID", true), "INT IDENTITY"},
    };
    s.separator = QStringLiteral(",");
    s.keys = {
        {0, {QStringLiteral("SCode"), QStringLiteral("dtDateTime"), QStringLiteral("InOut"), QStringLiteral("Store")}},
        {1, {QStringLiteral("Poll")}},
        {2, {QStringLiteral("ClockUID")}},
    };
    s.indexes = {
        QStringLiteral("Create  Index idx_0 On %T (Scode,Store,dtDateTime,InOut)"),
        QStringLiteral("Create  Index idx_1 On %T (Poll)"),
    };
    s.seed = addPrimaryKey;
    s.upgrades = {custom(addClockUID)};
    return s;
}

// The primary key of a table just created. On SQLite the identity column is already the
// table's key (a key cannot be added to an existing SQLite table).
void addPrimaryKey(int) {
    if (M::dialect().engine() == Engine::SQLite) return;
    M::ExecuteSQL(kPrimaryKey, {}, M::ExecMode::Upgrade);
}

// SQLite: a new table of the full layout takes the rows in their stored order (numbering
// them 1, 2, 3 ...) and the old one's name and indexes.
void rebuildWithClockUID(int t) {
    const QString temp = QStringLiteral("zol_upgrade_ClockInOut");
    M::Execute(QStringLiteral("Create Table ") + temp + QStringLiteral(" (") + module().columns + QStringLiteral(");"));
    M::Execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM ClockInOut ORDER BY rowid").arg(temp, kOldColumns));
    M::Execute(QStringLiteral("DROP TABLE ClockInOut"));
    M::Execute(QStringLiteral("ALTER TABLE ") + temp + QStringLiteral(" RENAME TO ClockInOut"));
    module().BuildCreateSQL(t);
    for (const QString& index : M::gTableDefs().at(t).IndexSQL.split(QLatin1Char(';')))
        if (!index.trimmed().isEmpty()) M::Execute(index.trimmed());
}

// An older table of seven columns, before ClockUID: the column, its numbers for the rows
// there, and the primary key, in one transaction, so a failure leaves the old table and
// every row for the next start to try again.
void addClockUID(int t) {
    const QString table = M::gTableDefs().at(t).TableName;
    if (M::Columns(table).size() != 7 || zolTableRules::HasColumn(table, QStringLiteral("ClockUID"))) return;
    const Engine engine = M::dialect().engine();
    if (engine == Engine::SQLServer) {
        M::ExecuteSQL(kUpgradeBatch, {}, M::ExecMode::Upgrade);
        return;
    }
    if (!M::BeginTrans()) return;
    QString step;
    try {
        if (engine == Engine::SQLite) {
            step = QStringLiteral("rebuild of ClockInOut with ClockUID");
            rebuildWithClockUID(t);
        } else {
            step = kAddClockUID;
            M::Execute(kAddClockUID);
            step = kPrimaryKey;
            M::Execute(kPrimaryKey);
        }
        M::EndTrans();
    } catch (const zolRuntimeError& e) {
        M::AbortTrans();
        M::LogSqlError(QString::number(e.number()), e.description(), e.source(), step);
    }
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<TimeClockRecord> table(gTimeClockRec, layout());
    return table;
}

}  // namespace zolDBRK_TimeClock
