#pragma once
// An import filling an empty table on PostgreSQL while another session analyses the table,
// as autovacuum does at any moment: that session cannot see the import's rows yet, and
// would record a table of many pages and no rows, on which the planner may look a key up
// through an index that holds the key's column second (the whole index read for every
// key). The import's own lookups must stay on each key's own index.
#include "records/ZolDBRK_MSDE.h"
#include "zolTest.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

namespace storeImportTest {

// A session of its own on database `dbName`, as autovacuum's worker is; closed with it.
class OtherSession {
public:
    explicit OtherSession(const QString& dbName) : name_(QUuid::createUuid().toString()) {
        const auto pg = *zolTest::pgServer();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db.setHostName(pg.host);
        db.setPort(pg.port);
        db.setUserName(pg.user);
        db.setDatabaseName(dbName);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~OtherSession() {
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }
    OtherSession(const OtherSession&) = delete;
    OtherSession& operator=(const OtherSession&) = delete;
    // Runs the analysis another session would (or skips it, as autovacuum does, where the
    // table is locked) and gives the table's row count as the planner then has it.
    double analyse(const QString& table) {
        QSqlQuery q(QSqlDatabase::database(name_));
        EXPECT_TRUE(q.exec(QStringLiteral("ANALYZE (SKIP_LOCKED) ") + table)) << q.lastError().text().toStdString();
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT reltuples FROM pg_class WHERE relname = lower('%1')").arg(table)) &&
                    q.next());
        return q.value(0).toDouble();
    }

private:
    QString name_;
};

// The plan the import's own connection makes for `sql`, one line a step, among the indexes
// alone: a table this small is read whole, whichever its row count.
inline QString PlanAmongIndexes(const QString& sql) {
    QSqlQuery q(M::goConnection());
    EXPECT_TRUE(q.exec(QStringLiteral("SET enable_seqscan = off")));
    EXPECT_TRUE(q.exec(QStringLiteral("SET enable_bitmapscan = off")));
    EXPECT_TRUE(q.exec(QStringLiteral("EXPLAIN ") + sql)) << q.lastError().text().toStdString();
    QStringList lines;
    while (q.next()) lines << q.value(0).toString();
    EXPECT_TRUE(q.exec(QStringLiteral("RESET enable_seqscan")));
    EXPECT_TRUE(q.exec(QStringLiteral("RESET enable_bitmapscan")));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace storeImportTest
