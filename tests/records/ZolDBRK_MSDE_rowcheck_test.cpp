// Positioned updates and deletes while a second connection (another program, another
// station) changes the table: a write lands on the row that was read or fails with "The
// row cannot be located ...", never on a row that took the read row's identity. And the
// rows of a caller's own statement on one table stay updatable in place.
#include "recordsFixture.h"
#include "testTableModule.h"

#include "common/zolError.h"
#include "records/pellDBRK_Interface.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;
namespace P = pellDBRK_Interface;
using testTableModule::gTestRec;

namespace {
const QString kOther = QStringLiteral("zol_other_program");
}  // namespace

class RowCheck : public TestModuleTest {
protected:
    void TearDown() override {
        if (QSqlDatabase::contains(kOther)) {
            QSqlDatabase::database(kOther, false).close();
            QSqlDatabase::removeDatabase(kOther);
        }
        TestModuleTest::TearDown();
    }
    // The second program's own connection to the same database.
    QSqlDatabase other() {
        if (QSqlDatabase::contains(kOther)) return QSqlDatabase::database(kOther);
        QSqlDatabase d = QSqlDatabase::addDatabase(isPg() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), kOther);
        if (isPg()) {
            const auto pg = *zolTest::pgServer();
            d.setHostName(pg.host);
            d.setPort(pg.port);
            d.setUserName(pg.user);
            d.setDatabaseName(dbName);
        } else {
            d.setDatabaseName(dataPath + QStringLiteral("/zol.db"));
            d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=25000"));
        }
        EXPECT_TRUE(d.open()) << d.lastError().text().toStdString();
        return d;
    }
    // Runs a statement on the second connection (the engine's read transaction ended first,
    // as the next turn of the event loop ends it).
    void otherRuns(const QString& sql, const QVariantList& params = {}) {
        M::goConnection();
        QSqlQuery q(other());
        if (params.isEmpty()) {
            // Unprepared: PostgreSQL prepares no VACUUM.
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return;
        }
        ASSERT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        for (const QVariant& v : params) q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // The row identity of the row with this Id, as the second connection sees it.
    QString identityOf(int id) {
        M::goConnection();
        QSqlQuery q(other());
        q.prepare(QStringLiteral("SELECT CAST(%1 AS text) FROM TestRows WHERE Id = ?").arg(isPg() ? "ctid" : "rowid"));
        q.addBindValue(id);
        if (!q.exec() || !q.next()) return {};
        return q.value(0).toString();
    }
    void insertRow(const QString& code, const QString& name, int id) {
        testTableModule::frame().ClearRecord();
        testTableModule::frame().setFieldValue(QStringLiteral("Code"), code);
        testTableModule::frame().setFieldValue(QStringLiteral("Name"), name);
        gTestRec.Id = id;
        ASSERT_TRUE(M::DBOperation(T, opInsert, 0)) << sqlErrLog().toStdString();
    }
    void readId(int id) {
        testTableModule::frame().ClearRecord();
        gTestRec.Id = id;
        ASSERT_TRUE(M::DBOperation(T, opGetEqual, 7));
        ASSERT_EQ(gTestRec.Id, id);
    }
    int count(const QString& where, const QVariantList& params) {
        QString from = QStringLiteral("TestRows WHERE ") + where;
        return M::CountRows(T, from, params);
    }
    // The operation fails with the engine's text of a row that cannot be located.
    void expectNotLocated(int op, const char* text) {
        try {
            M::DBOperation(T, op, 0);
            ADD_FAILURE() << "the write reported success";
        } catch (const zolRuntimeError& e) {
            EXPECT_EQ(e.description(), QLatin1String(text));
        }
    }
};

TEST_P(RowCheck, AWriteNeverLandsOnARowThatTookTheIdentityOfTheRowRead) {
    struct Case {
        const char* what;
        // What the other program does to row 2 once this one has read it; `reused`: the
        // new row 3 takes row 2's old identity.
        std::function<void()> change;
        bool reused;
        int rowsAfter;
    };
    const Case cases[] = {
        {"deleted, and a new row inserted in its place",
         [this] {
             otherRuns(QStringLiteral("DELETE FROM TestRows WHERE Id = 2"));
             // PostgreSQL hands the slot of a removed row out again once VACUUM (or page
             // pruning) freed it; SQLite gives the highest rowid again after its delete.
             if (isPg()) otherRuns(QStringLiteral("VACUUM TestRows"));
             otherRuns(QStringLiteral("INSERT INTO TestRows (Code, Name, Id) VALUES ('C', 'Cee', 3)"));
         },
         true, 2},
        {"moved, and a new row inserted where it was",
         [this] {
             const QString was = identityOf(2);
             if (isPg()) {
                 // An update of an indexed column moves the row; VACUUM frees its old slot.
                 otherRuns(QStringLiteral("UPDATE TestRows SET Code = 'B2' WHERE Id = 2"));
                 otherRuns(QStringLiteral("VACUUM TestRows"));
                 otherRuns(QStringLiteral("INSERT INTO TestRows (Code, Name, Id) VALUES ('C', 'Cee', 3)"));
             } else {
                 otherRuns(QStringLiteral("UPDATE TestRows SET rowid = 1000 WHERE Id = 2"));
                 otherRuns(QStringLiteral("INSERT INTO TestRows (rowid, Code, Name, Id) VALUES (?, 'C', 'Cee', 3)"),
                             {was.toLongLong()});
             }
         },
         true, 3},
        {"changed meanwhile",
         [this] { otherRuns(QStringLiteral("UPDATE TestRows SET Name = 'Changed' WHERE Id = 2")); }, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(M::TruncateTable(T, false));  // every case from the table's first slots
        ASSERT_NO_FATAL_FAILURE(insertRow(QStringLiteral("A"), QStringLiteral("Ay"), 1));
        ASSERT_NO_FATAL_FAILURE(insertRow(QStringLiteral("B"), QStringLiteral("Bee"), 2));
        ASSERT_NO_FATAL_FAILURE(readId(2));
        const QString identity = identityOf(2);
        ASSERT_NO_FATAL_FAILURE(c.change());
        if (c.reused) ASSERT_EQ(identityOf(3), identity) << "the new row took the identity of the row read";
        testTableModule::frame().setFieldValue(QStringLiteral("Memo"), QStringLiteral("ours"));
        expectNotLocated(opUpdate, "The row cannot be located for updating.");
        EXPECT_EQ(count(QStringLiteral("Memo = ?"), {QStringLiteral("ours")}), 0) << "written nowhere";
        expectNotLocated(opDelete, "The row cannot be located for deleting.");
        EXPECT_EQ(count(QStringLiteral("Id = ?"), {3}), c.reused ? 1 : 0) << "the other program's row stays";
        EXPECT_EQ(M::CountRows(T), c.rowsAfter) << "nothing deleted";
        EXPECT_EQ(count(QStringLiteral("Name = ?"), {QStringLiteral("Changed")}), c.reused ? 0 : 1);
    }
}

TEST_P(RowCheck, TheRowReadIsWrittenWhateverElseChangedAndHoweverItsValuesAreHeld) {
    ASSERT_NO_FATAL_FAILURE(insertRow(QStringLiteral("A"), QStringLiteral("Ay"), 1));
    ASSERT_NO_FATAL_FAILURE(insertRow(QStringLiteral("B"), QStringLiteral("Bee"), 2));
    // Values another program stored otherwise than the engine writes them: trailing
    // blanks kept, a text in a number's column, a date without its time.
    otherRuns(QStringLiteral("UPDATE TestRows SET Name = 'Padded   ', Sub = NULL, Stamp = '2024-02-29' WHERE Id = 2"));
    if (!isPg()) otherRuns(QStringLiteral("UPDATE TestRows SET Price = '' WHERE Id = 2"));
    ASSERT_NO_FATAL_FAILURE(readId(2));
    // Another row's change is no change of this one.
    otherRuns(QStringLiteral("UPDATE TestRows SET Name = 'Other' WHERE Id = 1"));
    testTableModule::frame().setFieldValue(QStringLiteral("Memo"), QStringLiteral("first"));
    ASSERT_TRUE(M::DBOperation(T, opUpdate, 0));
    // The engine's own writes leave the row its own: a second update and the delete follow.
    testTableModule::frame().setFieldValue(QStringLiteral("Memo"), QStringLiteral("second"));
    ASSERT_TRUE(M::DBOperation(T, opUpdate, 0));
    EXPECT_EQ(count(QStringLiteral("Id = ? AND Memo = ?"), {2, QStringLiteral("second")}), 1);
    ASSERT_TRUE(M::DBOperation(T, opDelete, 0));
    EXPECT_EQ(count(QStringLiteral("Id = ?"), {2}), 0);
    EXPECT_EQ(count(QStringLiteral("Id = ? AND Name = ?"), {1, QStringLiteral("Other")}), 1);
    EXPECT_TRUE(sqlErrLog().isEmpty());
}

TEST_P(RowCheck, RowsOfACallersStatementOnOneTableStayUpdatableInPlace) {
    for (int id = 1; id <= 4; ++id) ASSERT_NO_FATAL_FAILURE(insertRow(QStringLiteral("K%1").arg(id), QStringLiteral("N%1").arg(id), id));
    struct Case {
        const char* sql;
        int rows;
        bool updatable;
    } cases[] = {
        {"SELECT * FROM TestRows ORDER BY Name, Code", 4, true},
        {"SELECT * FROM TestRows WHERE Id IN (1, 2) ORDER BY Name, Code", 2, true},
        {"SELECT * FROM TestRows WHERE Name <> 'a, b (union)' AND Id IN (SELECT x.Id FROM TestRows x JOIN TestRows y ON "
         "y.Id = x.Id WHERE x.Id > 2)",
         2, true},
        {"SELECT * FROM TestRows WHERE Id = 1 UNION SELECT * FROM TestRows WHERE Id = 2", 2, false},
        {"SELECT * FROM TestRows a JOIN TestRows b ON b.Id = a.Id WHERE a.Id = 1", 1, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_TRUE(M::OpenBySQL(QString::fromLatin1(c.sql), T));
        zolRowSet& rs = M::goTableRS(T);
        ASSERT_EQ(rs.RecordCount(), c.rows);
        const QString memo = QStringLiteral("round %1").arg(++round);
        int updated = 0;
        for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) {
            ASSERT_TRUE(M::goTableRS(T).setValue(rs.FieldIndex(QStringLiteral("Memo")), memo));
            if (c.updatable) {
                ASSERT_TRUE(M::DBOperation(T, opUpdate, 0, true));
                ++updated;
            } else {
                expectNotLocated(opUpdate, "The row cannot be located for updating.");
            }
        }
        EXPECT_EQ(count(QStringLiteral("Memo = ?"), {memo}), updated);
        EXPECT_EQ(updated, c.updatable ? c.rows : 0);
    }
}

ZOL_ON_EVERY_ENGINE(RowCheck);
