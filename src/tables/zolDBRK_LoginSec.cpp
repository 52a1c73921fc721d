/*
 * Lays out the login audit table and appends rows to it under running numbers. InsertNumbered asks
 * HighestID for the last number, puts the next one into gLoginSecRec and inserts, relying on the
 * unique index on ID to refuse a number another station has just used. The caller fills the other
 * fields of the record first.
 */
#include "zolDBRK_LoginSec.h"

#include "records/ZolDBRK_MSDE.h"

#include <algorithm>

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_LoginSec {

LoginSecRecord gLoginSecRec;

namespace {

Layout<LoginSecRecord> layout() {
    using R = LoginSecRecord;
    Layout<LoginSecRecord> s;
    s.baseName = QStringLiteral("LogInSec");
    s.sqlName = QStringLiteral("LogInSec");
    s.displayName = QStringLiteral("Login Security");
    s.legacyFile = QStringLiteral("Login");
    s.columns = {
        {text(&R::SalesCode, "SalesCode", 8), "CHAR (8) NOT NULL"},
        {date(&R::aDate, "aDate"), "DATETIME"},
        {date(&R::aTime, "aTime"), "DATETIME"},
        {text(&R::Detail, "Detail", 20), "CHAR (20) DEFAULT ' '"},
        {text(&R::Result, "Result", 1), "CHAR (1) DEFAULT ' '"},
        {longInt(&R::ID, "ID"), "INTEGER"},
        {integer(&R::Station, "Station"), "SMALLINT"},
        {text(&R::Spare, "Spare", 10), "CHAR (10) DEFAULT ' '"},
    };
    s.keys = {
        {0, {QStringLiteral("ID")}},
        {1, {QStringLiteral("SalesCode"), QStringLiteral("aDate"), QStringLiteral("ID")}},
        {2, {QStringLiteral("aDate"), QStringLiteral("SalesCode"), QStringLiteral("ID")}},
        {3, {QStringLiteral("aDate"), QStringLiteral("aTime"), QStringLiteral("ID")}},
    };
    // Index names do not follow the key numbers: key 0 is served by idx_1, key 1 by idx_3, key 2
    // by idx_2 and key 3 by idx_4. The unique idx_1 is what InsertNumbered depends on to detect a
    // number already taken.
    s.indexes = {
        QStringLiteral("Create UNIQUE CLUSTERED Index idx_1 On %T (ID)"),
        QStringLiteral("Create UNIQUE Index idx_2 On %T (adate,SalesCode,ID)"),
        QStringLiteral("Create UNIQUE Index idx_3 On %T (SalesCode,adate,ID)"),
        QStringLiteral("Create UNIQUE Index idx_4 On %T (adate,atime,ID)"),
    };
    // Record order: SalesCode, aDate, Detail, Result, ID, aTime, Station, Spare.
    s.packedOrder = {0, 1, 3, 4, 5, 2, 6, 7};
    return s;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<LoginSecRecord> table(gLoginSecRec, layout());
    return table;
}

void ClearRecord() {
    TableModule& table = module();
    for (const char* name : {"SalesCode", "Result", "Detail", "Spare"})
        table.setFieldValue(QLatin1String(name), QStringLiteral(" "));
    gLoginSecRec.ID = 0;
    gLoginSecRec.Station = 0;
}

qint32 HighestID(int t) {
    const QString name = M::gTableDefs().at(t).TableName;
    // The query runs in slot t itself and so replaces the row set open there. When it yields
    // nothing the result is 0, which makes the first event number 1.
    if (!M::OpenBySQL(QStringLiteral("SELECT top 1 ID from ") + name + QStringLiteral(" ORDER BY ID DESC"), t))
        return 0;
    return M::GetFieldValue(t, 0).toInt();
}

bool InsertNumbered(int t, int tries) {
    qint32 tried = 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        // Past the highest row and past every number already refused.
        tried = std::max(HighestID(t) + 1, tried + 1);
        gLoginSecRec.ID = tried;
        if (M::DBOperation(t, opInsert, 0)) return true;
        // Only a number taken meanwhile is worth another try; any other refusal is final.
        if (M::gsDBMessage != QLatin1String("Duplicate Key")) return false;
    }
    // Reached when all tries met a taken number, or when tries is 0 or less; after failed tries
    // the record keeps the last number tried.
    return false;
}

}  // namespace zolDBRK_LoginSec
