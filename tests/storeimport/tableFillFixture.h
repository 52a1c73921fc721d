#pragma once
// An import filling an empty table on PostgreSQL while another session analyses the table,
// as autovacuum does at any moment: that session cannot see the import's rows yet, and
// would record a table of many pages and no rows, on which the planner may look a key up
// through an index that holds the key's column second (the whole index read for every
// key). The import's own lookups must stay on each key's own index.
#include "records/ZolDBRK_MSDE.h"
#include "storeimport/pellStore_Rcv_Frame.h"
#include "zolTest.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <vector>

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
    // Runs one statement, committed at once as another program's would be (or, after a
    // BEGIN, inside the session's own transaction).
    bool exec(const QString& sql) {
        QSqlError error;
        const bool ok = tryExec(sql, error);
        EXPECT_TRUE(ok) << error.text().toStdString();
        return ok;
    }
    // As exec, for a statement the server may refuse: False with the refusal in `error`.
    bool tryExec(const QString& sql, QSqlError& error) {
        QSqlQuery q(QSqlDatabase::database(name_));
        const bool ok = q.exec(sql);
        error = q.lastError();
        return ok;
    }

private:
    QString name_;
};

// True when the import's own connection holds `table` against other sessions' writes.
inline bool HeldAgainstOtherWriters(const QString& table) {
    QSqlQuery q(M::goConnection());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = pg_backend_pid() AND relation = "
                                      "to_regclass(lower('%1')) AND mode = 'ShareRowExclusiveLock' AND granted")
                           .arg(table)) &&
                q.next())
        << q.lastError().text().toStdString();
    return q.value(0).toInt() == 1;
}

// Imports into `table`, emptied first, by either road: held against other writers, then while
// `other` has a write (`otherWrite`) under way, rolled back once the import is done. Each
// import (`import`: True when it stored every record) writes `pages` pages, each with the
// table held on the first road alone. The rows `stored` reads after each.
inline std::vector<QStringList> StoredHeldAndLookingUp(OtherSession& other, const QString& table,
                                                       const QString& otherWrite, size_t pages,
                                                       const std::function<bool()>& import,
                                                       const std::function<QStringList()>& stored) {
    std::vector<QStringList> rows;
    for (const bool othersWriting : {false, true}) {
        SCOPED_TRACE(othersWriting ? "another session writing" : "held");
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("DELETE FROM ") + table)) << q.lastError().text().toStdString();
        zolTest::forgetTakenPackages(goDataPath().DataPath());
        if (othersWriting) {
            other.exec(QStringLiteral("BEGIN"));
            other.exec(otherWrite);
        }
        std::vector<bool> held;
        pellStore_Rcv_Frame::setPageWrittenHook([&] { held.push_back(HeldAgainstOtherWriters(table)); });
        EXPECT_TRUE(import());
        pellStore_Rcv_Frame::setPageWrittenHook(nullptr);
        if (othersWriting) other.exec(QStringLiteral("ROLLBACK"));
        EXPECT_EQ(held, std::vector<bool>(pages, !othersWriting));
        rows.push_back(stored());
    }
    return rows;
}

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

// Watches an import fill `table`: after its first page written, another session analyses
// the table; after its second, the import's own connection plans each lookup by a key.
class FillWatch {
public:
    struct Lookup {
        const char* what;
        QString sql, index;  // a lookup by one key; the index it must go through
        QString planned{};
    };
    FillWatch(const QString& dbName, QString table, std::vector<Lookup> lookups)
        : other_(dbName), table_(std::move(table)), lookups_(std::move(lookups)) {
        pellStore_Rcv_Frame::setPageWrittenHook([this] {
            if (++pages_ == 1) {
                // Whatever the other session's analysis does (or leaves undone), it runs now.
                rowsPlanned_ = other_.analyse(table_);
            } else if (pages_ == 2) {
                for (Lookup& l : lookups_) l.planned = PlanAmongIndexes(l.sql);
            }
        });
    }
    ~FillWatch() { pellStore_Rcv_Frame::setPageWrittenHook(nullptr); }
    FillWatch(const FillWatch&) = delete;
    FillWatch& operator=(const FillWatch&) = delete;
    int pages() const { return pages_; }
    // The table's row count as the planner had it after that analysis.
    double rowsPlanned() const { return rowsPlanned_; }
    void expectOwnIndexes() const {
        // The index's name followed by a blank: invt12_idx_1 is not invt12_idx_12.
        for (const Lookup& l : lookups_)
            EXPECT_TRUE(l.planned.contains(l.index + QLatin1Char(' '))) << l.what << ":\n" << l.planned.toStdString();
    }

private:
    OtherSession other_;
    QString table_;
    std::vector<Lookup> lookups_;
    int pages_ = 0;
    double rowsPlanned_ = -1;
};

}  // namespace storeImportTest
