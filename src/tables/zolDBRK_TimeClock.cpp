/*
 * Describes the ClockInOut table of clock punches to the record engine, with gTimeClockRec as its
 * working record. The database numbers the rows through ClockUID, and the seed and upgrade steps
 * both see to the primary key on that column.
 */
#include "zolDBRK_TimeClock.h"

#include "records/ZolDBRK_MSDE.h"
#include "zolTableRules.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_TimeClock {

TimeClockRecord gTimeClockRec;

namespace {

// Both names are shared by the seed and the upgrade step, so a new table and an upgraded one end
// up with the same column and key name.
const QString kClockUID = QStringLiteral("ClockUID");
const QString kPrimaryKey = QStringLiteral("PK_ClockInOut");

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
    // The number and key of the rows are the database's.
    s.seed = [](int t) { zolTableRules::AddPrimaryKey(kClockUID, kPrimaryKey, M::gTableDefs().at(t).TableName); };
    // For tables made before ClockUID was there. The lambda calls module() when it runs, not while
    // layout() is running, because the table object does not exist until layout() has returned.
    s.upgrades = {custom([](int t) { zolTableRules::AddIdentityKey(t, module(), kClockUID, kPrimaryKey); })};
    return s;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<TimeClockRecord> table(gTimeClockRec, layout());
    return table;
}

}  // namespace zolDBRK_TimeClock
