// The engine's reads on the PostgreSQL connection's own PGconn give back exactly what the
// Qt driver gives (type, NULL and value, column by column), select the same rows for the
// same bound values, report errors as the driver does, and share the driver's transaction.
#include "zolTest.h"

#include "records/zolPgStatement.h"
#include "records/zolSqlStatement.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Gives each test a PostgreSQL database of its own holding the empty table v, and one Qt
// connection to it. The tests build both kinds of statement on that same connection, so they can
// compare results and share transactions.
class PgDatabase : public testing::Test {
protected:
    void SetUp() override {
        ZOL_REQUIRE_PG();
        const auto pg = *zolTest::pgServer();
        const QString dbName = zolTest::createPgDatabase(QStringLiteral("pgstmt"));
        ASSERT_FALSE(dbName.isEmpty());
        // Set only once the database exists: TearDown takes an empty name to mean that no
        // connection was added. The UUID keeps the name apart from other connections of the run.
        name = QUuid::createUuid().toString();
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(pg.host);
        db.setPort(pg.port);
        db.setUserName(pg.user);
        db.setDatabaseName(dbName);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        // One column for each type the reads must convert; none but the id is needed in an insert,
        // so tests can add bare rows.
        ASSERT_TRUE(run(QStringLiteral(
            "CREATE TABLE v (id INTEGER, c_text VARCHAR(40), c_char CHAR(5), c_int INTEGER, c_small SMALLINT, "
            "c_big BIGINT, c_num NUMERIC(18,4), c_money NUMERIC(19,4), c_real REAL, c_double DOUBLE PRECISION, "
            "c_bool BOOLEAN, c_blob BYTEA, c_ts TIMESTAMP, c_date DATE)")));
        ASSERT_TRUE(run(QStringLiteral("CREATE UNIQUE INDEX v_id ON v (id)")));
    }
    void TearDown() override {
        if (name.isEmpty()) return;
        db.close();
        // The member's handle must let go before removeDatabase, as Qt warns of a connection still
        // in use while a QSqlDatabase refers to it. Statements are gone by now, being locals of
        // the test bodies.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    bool run(const QString& sql) {
        QSqlQuery q(db);
        const bool ok = q.exec(sql);
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return ok;
    }
    // Every row of `sql` (values bound) read through `s`, as "type:null:value" texts.
    static QStringList rows(zolSqlStatement& s, const QString& sql, const QVariantList& bound = {}) {
        QStringList out;
        // A failure comes back as a list of one text, so a comparison shows the error itself, and
        // an empty list means the statement ran and found nothing.
        if (!s.prepare(sql)) return {QStringLiteral("prepare failed: ") + s.lastError().text()};
        for (int i = 0; i < bound.size(); ++i) s.bindValue(i, bound.at(i));
        if (!s.exec()) return {QStringLiteral("exec failed: ") + s.lastError().text()};
        while (s.next()) {
            QString row;
            for (int c = 0; c < s.columnCount(); ++c) {
                const QVariant v = s.value(c);
                // An int 2 gives "int:0:2|". The value goes in last, so a percent sign in it is
                // not taken for a place marker.
                row += QStringLiteral("%1:%2:%3|").arg(QLatin1String(v.metaType().name())).arg(v.isNull()).arg(v.toString());
                // Bytes are added as hex too, since their text form can lose them: a lone ff is
                // not valid UTF-8. The bytes 00 01 7a add "00017a".
                if (!v.isNull() && v.metaType().id() == QMetaType::QByteArray) row += QString::fromLatin1(v.toByteArray().toHex());
            }
            out << row;
        }
        return out;
    }
    QString name;
    QSqlDatabase db;
};

// Reads the same rows through the native statement and through the driver's general one, in three
// ways: as whole rows, by the typed readers, and by conditions with bound values. The driver's
// answer is the expected one throughout.
TEST_F(PgDatabase, ReadsGoOnTheConnectionsOwnHandleAndGiveWhatTheDriverGives) {
    ASSERT_TRUE(zolPgStatement::isNative(db)) << "the driver's libpq is not the one linked: every bulk read is slow";
    // A table of values, each column's edge cases: NULL, blanks, padding, signs, limits,
    // scale, non-Latin text, quotes, bytes with NUL, fractions of seconds.
    const QStringList inserts = {
        "1, 'Zoë €''x', 'ab', 0, 0, 0, 0, 0, 0, 0, false, '\\x00017a'::bytea, '2024-02-29 23:59:59.123', '2024-02-29'",
        "2, '', '', -1, -32768, -9223372036854775808, -12345678901234.5678, 0.0001, -0.5, 1e-300, true, ''::bytea, "
        "'1899-12-30 00:00:00', '1899-12-30'",
        "3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL",
        "4, '  lead', 'x    ', 2147483647, 32767, 9223372036854775807, 99999999999999.9999, 1.5, 3.4e38, "
        "0.30000000000000004, true, '\\xff'::bytea, '9999-12-31 23:59:59', '9999-12-31'",
        "5, 'It''s \"quoted\" ?', '?', 42, 7, 1099511627776, 12.5, 19.99, 0.1, -1.25, false, NULL, "
        "'2026-03-29 02:30:00', '2026-03-29'"};
    // The values go in as SQL literals, so the stored rows do not depend on the binding tested
    // further down.
    for (const QString& r : inserts) ASSERT_TRUE(run(QStringLiteral("INSERT INTO v VALUES (") + r + QLatin1Char(')')));
    const QString all = QStringLiteral("SELECT * FROM v ORDER BY id");
    auto native = zolSqlStatement::create(db);
    auto general = zolSqlStatement::createGeneral(db);
    const QStringList expected = rows(*general, all);
    // Without this count, two statements failing with the same error text would compare as equal.
    ASSERT_EQ(expected.size(), 5);
    EXPECT_EQ(rows(*native, all), expected);

    // Typed access without a QVariant gives the same values.
    ASSERT_TRUE(native->prepare(all) && native->exec());
    ASSERT_TRUE(general->prepare(all) && general->exec());
    // Both results are walked in step, row for row; the check after the loop that the general one
    // has ended too shows that neither has a row more.
    while (native->next()) {
        ASSERT_TRUE(general->next());
        for (int c = 0; c < native->columnCount(); ++c) {
            SCOPED_TRACE(native->columnName(c).toStdString());
            EXPECT_EQ(native->columnName(c), general->columnName(c));
            EXPECT_EQ(native->columnType(c), general->columnType(c));
            const QVariant g = general->value(c);
            EXPECT_EQ(native->isNull(c), g.isNull());
            // The reader is chosen by the storage the native statement reports; a kind with no
            // typed reader here is compared as a QVariant.
            switch (native->storage(c)) {
            case zolSqlStatement::Storage::Integer: EXPECT_EQ(native->int64Value(c), g.toLongLong()); break;
            case zolSqlStatement::Storage::Real: EXPECT_EQ(native->doubleValue(c), g.toDouble()); break;
            case zolSqlStatement::Storage::Text: {
                EXPECT_EQ(native->textValue(c), g.toString());
                int bytes = 0;
                // The length is in bytes, not characters: the first row's text has 7 characters
                // but 10 bytes, as ë takes two and € three. Reading by that length needs no end
                // mark.
                const char* p = native->utf8Text(c, bytes);
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(QString::fromUtf8(p, bytes), g.toString());
                break;
            }
            default: EXPECT_EQ(native->value(c), g); break;
            }
        }
    }
    EXPECT_FALSE(general->next());

    // Bound values select the same rows as through the driver, each kind of value.
    const struct {
        // Each condition holds one place for a value. In the last one the question mark inside the
        // quotes is plain text, so the 0 goes to the second, and row 5 is found by the mark in its
        // text. The "{1,4,5}" is a single text that the server casts to an array.
        const char* where;
        QVariant value;
    } binds[] = {{"c_text = ?", QStringLiteral("Zoë €'x")}, {"c_text = ?", QString()},
                 {"c_text = ?", QStringLiteral("")},        {"c_char = ?", QStringLiteral("x")},
                 {"c_int = ?", 42},                         {"c_small = ?", QVariant::fromValue(qint16(-32768))},
                 {"c_big = ?", QVariant::fromValue(qint64(1) << 40)},
                 {"c_big >= ?", QVariant::fromValue(std::numeric_limits<qint64>::max())},
                 {"c_num = ?", 12.5},                       {"c_money = ?", QStringLiteral("19.99")},
                 {"c_double = ?", 0.30000000000000004},     {"c_real < ?", 0.5f},
                 {"c_bool = ?", true},                      {"c_blob = ?", QByteArray("\0\x01z", 3)},
                 {"c_ts = ?", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 123))},
                 {"c_date = ?", QDate(1899, 12, 30)},       {"id = ANY(?::int[])", QStringLiteral("{1,4,5}")},
                 {"c_text LIKE '%?%' AND id > ?", 0}};
    for (const auto& b : binds) {
        const QString sql = QStringLiteral("SELECT id, c_text FROM v WHERE ") + QLatin1String(b.where) +
                            QStringLiteral(" ORDER BY id");
        SCOPED_TRACE((sql + QLatin1Char(' ') + b.value.toString()).toStdString());
        const QStringList want = rows(*general, sql, {b.value});
        // A value that is not null must find at least one row, or two empty answers would agree
        // and prove nothing. The null text is let off, as an equals test with NULL matches no row.
        EXPECT_FALSE(want.isEmpty() && b.value.isValid() && !b.value.toString().isNull());
        EXPECT_EQ(rows(*native, sql, {b.value}), want);
    }
}

// Takes one native statement through a failed prepare, a failed run and a good one, then shows by
// a rollback and by a half-read result that native reads work beside the driver's on one
// connection.
TEST_F(PgDatabase, ErrorsAreReportedAsTheDriverReportsThemAndReadsShareTheDriversTransaction) {
    auto native = zolSqlStatement::create(db);
    // The unknown table is reported at prepare already, before any run; 42P01 is PostgreSQL's code
    // for it.
    EXPECT_FALSE(native->prepare(QStringLiteral("SELECT c FROM nowhere")));
    EXPECT_EQ(native->lastError().nativeErrorCode(), QStringLiteral("42P01"));
    EXPECT_TRUE(native->lastError().databaseText().contains(QStringLiteral("nowhere")));
    ASSERT_TRUE(native->prepare(QStringLiteral("SELECT 1 / ? FROM v")));
    // Gives the prepared SELECT a row to return, which the read after 1 / 1 needs.
    ASSERT_TRUE(run(QStringLiteral("INSERT INTO v (id) VALUES (1)")));
    native->bindValue(0, 0);
    EXPECT_FALSE(native->exec());
    EXPECT_EQ(native->lastError().nativeErrorCode(), QStringLiteral("22012"));
    // Binding the same place again replaces the 0 that failed with 22012, division by zero; the
    // statement is not prepared anew.
    native->bindValue(0, 1);
    ASSERT_TRUE(native->exec()) << "the statement is usable after an error";
    ASSERT_TRUE(native->next());
    EXPECT_EQ(native->value(0), QVariant(1));
    native->bindValue(0, 1);
    // The SQL has one marker, place 0, so a value at place 1 has nowhere to go and the run must be
    // refused.
    native->bindValue(1, 2);
    EXPECT_FALSE(native->exec()) << "a value too many";

    // What the driver's open transaction wrote is what the handle reads, and a rollback
    // takes it away for both.
    ASSERT_TRUE(db.transaction());
    ASSERT_TRUE(run(QStringLiteral("INSERT INTO v (id, c_text) VALUES (2, 'in tx')")));
    auto reader = zolSqlStatement::create(db);
    // The row is not committed yet, so a second connection could not see it; finding it shows that
    // the reader is on the driver's own.
    EXPECT_EQ(rows(*reader, QStringLiteral("SELECT c_text FROM v WHERE id = ?"), {2}),
              QStringList{QStringLiteral("QString:0:in tx|")});
    ASSERT_TRUE(db.rollback());
    // The same reader prepares and runs again after the rollback. Since an error would come back
    // as a text, the empty list means a good read of no rows.
    EXPECT_TRUE(rows(*reader, QStringLiteral("SELECT c_text FROM v WHERE id = ?"), {2}).isEmpty());

    // A read of the driver's left half-way does not keep ours from running (the driver
    // drops the rest of its own read, as it does for a second query of its own).
    for (int i = 3; i <= 50; ++i) ASSERT_TRUE(run(QStringLiteral("INSERT INTO v (id) VALUES (%1)").arg(i)));
    auto open = zolSqlStatement::createGeneral(db);
    // Stops on the first of many rows, leaving the driver's result open while the reader runs its
    // count.
    ASSERT_TRUE(open->prepare(QStringLiteral("SELECT id FROM v ORDER BY id")) && open->exec() && open->next());
    // The count is 49: id 1 and the 48 ids from 3 to 50, as id 2 went with the rollback.
    EXPECT_EQ(rows(*reader, QStringLiteral("SELECT COUNT(*) FROM v WHERE id > ?"), {0}),
              QStringList{QStringLiteral("qulonglong:0:49|")});
}

// Runs a bound delete and then a COPY in one open transaction, and reads the outcome through the
// driver after the commit.
TEST_F(PgDatabase, ACopyRightAfterAWriteGoesOnTheConnectionItself) {
    ASSERT_TRUE(zolPgStatement::isNative(db));
    ASSERT_TRUE(run(QStringLiteral("INSERT INTO v (id, c_text) VALUES (1, 'one'), (2, 'two')")));
    ASSERT_TRUE(db.transaction());
    // A write with a bound value, as an import's page deletes the rows it replaces.
    auto del = zolSqlStatement::create(db);
    ASSERT_TRUE(del->prepare(QStringLiteral("DELETE FROM v WHERE id = ?")));
    del->bindValue(0, 1);
    ASSERT_TRUE(del->exec()) << del->lastError().text().toStdString();
    EXPECT_EQ(del->numRowsAffected(), 1);
    // Ends the delete before the COPY starts, as both use the same connection and it runs one
    // command at a time.
    del->finish();
    QSqlError error;
    bool sent = false;
    // Supplies the COPY's data in its text form, a tab between columns and a newline after each
    // row. Returning false says that no chunk follows, yet the chunk filled in that same call
    // still counts: rows 3 and 4 are expected below.
    const auto more = [&sent](QByteArray& chunk) {
        chunk = "3\tthree\n4\tfour\n";
        sent = true;
        return false;
    };
    EXPECT_EQ(zolPgStatement::copyIn(db, "COPY v (id, c_text) FROM STDIN", more, error), zolPgStatement::CopyResult::Done)
        << error.text().toStdString();
    EXPECT_TRUE(sent);
    ASSERT_TRUE(db.commit());
    auto read = zolSqlStatement::createGeneral(db);
    // Row 1 was deleted, row 2 left alone, and rows 3 and 4 came by the COPY, so both writes were
    // committed together.
    EXPECT_EQ(rows(*read, QStringLiteral("SELECT id, c_text FROM v ORDER BY id")),
              (QStringList{QStringLiteral("int:0:2|QString:0:two|"), QStringLiteral("int:0:3|QString:0:three|"),
                           QStringLiteral("int:0:4|QString:0:four|")}));
}

}  // namespace
