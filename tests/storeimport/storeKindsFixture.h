#pragma once
// The store imports of the hub's notes, users, customers and files in a test: every
// zolPell table registered, packages of plain and stamped names, rows read back as text.
#include "hubRecordsFixture.h"
#include "storeSectionsFixture.h"

namespace storeImportTest {

class StoreKindsTest : public HubRecordsTest {
protected:
    // HB..0012.ZIP (no stamp) holding `entry` (default <code>0012.EXP).
    void plainPackage(const char* code, const QByteArray& payload) {
        makeZip(in(QLatin1String(code) + QStringLiteral("0012.ZIP")),
                {{QLatin1String(code) + QStringLiteral("0012.EXP"), payload}});
    }
    bool exec(const QString& sql) {
        QSqlQuery q(M::goConnection());
        const bool ok = q.exec(sql);
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return ok;
    }
    // Makes the database refuse new rows of `table` whose `column` is `value`.
    void refuseInserts(const QString& table, const QString& column, const QString& value) {
        if (GetParam() == QLatin1String("PSQL")) {
            exec(QStringLiteral("CREATE OR REPLACE FUNCTION zol_refuse() RETURNS trigger AS $$ BEGIN IF rtrim(NEW.%1) = "
                                "'%2' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                     .arg(column, value));
            exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION zol_refuse()")
                     .arg(table));
        } else {
            exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN rtrim(NEW.%2) = '%3' BEGIN SELECT "
                                "RAISE(ABORT, 'refused'); END")
                     .arg(table, column, value));
        }
    }
};

}  // namespace storeImportTest
