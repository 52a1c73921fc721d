#pragma once
// A database that refuses to grow, as a full disk leaves it, through the engine's own error:
// SQLite may not take one page more ("database or disk is full"); on PostgreSQL every insert
// or update of one table is refused with the server's disk-full state (53100). For the test
// executables that hold the record engine's connection.
#include "records/ZolDBRK_MSDE.h"

#include <QSqlQuery>
#include <QString>

namespace zolTest {

// True when the database now refuses to grow (`table`: the table PostgreSQL refuses).
inline bool FillDisk(bool psql, const QString& table) {
    QSqlQuery q(ZolDBRK_MSDE::goConnection());
    if (psql)
        return q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION zol_disk_full() RETURNS trigger AS $$ BEGIN RAISE "
                                     "EXCEPTION 'could not extend file: No space left on device' USING ERRCODE = "
                                     "'disk_full'; END $$ LANGUAGE plpgsql")) &&
               q.exec(QStringLiteral("CREATE TRIGGER disk_full BEFORE INSERT OR UPDATE ON ") + table +
                      QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION zol_disk_full()"));
    if (!q.exec(QStringLiteral("PRAGMA page_count")) || !q.next()) return false;
    return q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(q.value(0).toInt()));
}

// True when the database may grow again.
inline bool FreeDisk(bool psql, const QString& table) {
    QSqlQuery q(ZolDBRK_MSDE::goConnection());
    return psql ? q.exec(QStringLiteral("DROP TRIGGER disk_full ON ") + table)
                : q.exec(QStringLiteral("PRAGMA max_page_count = 1073741823"));
}

}  // namespace zolTest
