// The engine's statements on the SQLite handle store and give back values exactly as the
// Qt driver does, report errors as it does, and let the connection close; rows loaded
// straight from a statement, and fields packed and unpacked straight from the record, are
// what the general QVariant paths give.
#include "recordsFixture.h"
#include "testTableModule.h"

#include "common/rk_Packed.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolSqlStatement.h"

#include <QSqlQuery>
#include <QUuid>
#include <cmath>
#include <limits>

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;
namespace P = pellDBRK_Interface;
using testTableModule::gTestRec;

namespace {

// Gives each test its own database file and its own connection name. The name comes from a fresh
// UUID because Qt keeps connections in a process-wide list by name, and adding a name twice
// replaces the earlier connection.
class SqliteFile : public testing::Test {
protected:
    void SetUp() override {
        name = QUuid::createUuid().toString();
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dir.file(QStringLiteral("s.db")));
        ASSERT_TRUE(db.open());
        // The declared types matter through SQLite's column affinity, which converts a value as it
        // is stored. The text "0042" stays text in c_text but becomes the integer 42 in c_int and
        // c_num. The width in CHAR(5) is not enforced.
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral(
            "CREATE TABLE v (id INTEGER, c_text TEXT, c_char CHAR(5), c_int INTEGER, c_num DECIMAL(18,4), c_real REAL, "
            "c_blob BLOB)")));
        // A separate unique index, not a primary key, decides the extended error code that a
        // duplicate id gives in the error test below.
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("CREATE UNIQUE INDEX v_id ON v (id)")));
    }
    void TearDown() override {
        // Statements go before the connection, since SQLite can refuse to close a connection that
        // still has prepared statements.
        zolSqlFinalizeAll(db);
        db.close();
        // Qt wants no QSqlDatabase copy alive when a connection is removed, so the member is
        // replaced by an empty handle first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    // "type:value" of a stored cell, as SQLite itself reports it.
    QString stored(int id, const QString& column) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT typeof(%1), quote(%1) FROM v WHERE id = %2").arg(column).arg(id)));
        return q.next() ? q.value(0).toString() + QLatin1Char(':') + q.value(1).toString() : QStringLiteral("<none>");
    }
    zolTest::TempDir dir;
    QString name;
    QSqlDatabase db;
};

// Stores each of 14 values in each of 6 columns twice, once through the statement and once through
// QSqlQuery, and compares the two cells as SQLite describes them. Then it reads one cell back both
// ways. The driver's behaviour is the expected result, so no table of conversions is needed here.
TEST_F(SqliteFile, TheSqliteHandleIsUsedAndValuesGoInAndComeOutAsThroughTheDriver) {
    ASSERT_TRUE(zolSqlStatement::isNative(db)) << "the driver's SQLite is not the one linked: every bulk path is slow";
    const QStringList columns = {"c_text", "c_char", "c_int", "c_num", "c_real", "c_blob"};
    // The list mixes a null QString, an empty but non-null one and an invalid QVariant, because
    // null and empty must not be confused. The largest quint64 lies beyond SQLite's signed 64-bit
    // integer, the byte array starts with a NUL, and the last two texts look like numbers and so
    // are subject to affinity.
    const QVariantList values = {QStringLiteral("Zoë €'x"), QString(), QStringLiteral(""), QVariant(),
                                 QVariant::fromValue(qint16(-1)), 7, QVariant::fromValue(qint64(1) << 40),
                                 QVariant::fromValue(std::numeric_limits<quint64>::max()), 1.25, QVariant::fromValue(0.5f),
                                 true, QByteArray("\0\x01z", 3), QStringLiteral("12.5"), QStringLiteral("0042")};
    auto native = zolSqlStatement::create(db);
    int id = 0;
    for (const QString& c : columns) {
        // The same statement object is prepared anew for each column and then run once per value,
        // so this also covers preparing over an already used statement.
        ASSERT_TRUE(native->prepare(QStringLiteral("INSERT INTO v (id, %1) VALUES (?, ?)").arg(c)));
        for (const QVariant& v : values) {
            SCOPED_TRACE((c + QLatin1Char(' ') + v.metaType().name() + QLatin1Char(' ') + v.toString()).toStdString());
            native->bindValue(0, ++id);
            native->bindValue(1, v);
            ASSERT_TRUE(native->exec()) << native->lastError().text().toStdString();
            EXPECT_EQ(native->numRowsAffected(), 1);
            QSqlQuery q(db);
            ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO v (id, %1) VALUES (?, ?)").arg(c)));
            // Ids run on in pairs: the first value is row 1 from the statement and row 2 from the
            // driver. After this line id names the driver's row and id - 1 the statement's.
            q.addBindValue(++id);
            q.addBindValue(v);
            ASSERT_TRUE(q.exec());
            EXPECT_EQ(stored(id - 1, c), stored(id, c));

            // Read back both ways: the same type and value.
            auto reader = zolSqlStatement::create(db);
            ASSERT_TRUE(reader->prepare(QStringLiteral("SELECT %1 FROM v WHERE id = ?").arg(c)));
            // Both readers fetch the driver's row, so a difference found below comes from reading
            // and not from storing.
            reader->bindValue(0, id);
            ASSERT_TRUE(reader->exec());
            ASSERT_TRUE(reader->next());
            QSqlQuery r(db);
            ASSERT_TRUE(r.exec(QStringLiteral("SELECT %1 FROM v WHERE id = %2").arg(c).arg(id)) && r.next());
            // The type is compared on its own because QVariant equality converts between numeric
            // types and would accept an int for a qlonglong of the same value.
            EXPECT_EQ(reader->value(0).metaType(), r.value(0).metaType());
            EXPECT_EQ(reader->value(0).isNull(), r.value(0).isNull());
            EXPECT_EQ(reader->value(0), r.value(0));
            EXPECT_FALSE(reader->next());
        }
    }
}

TEST_F(SqliteFile, ErrorsAreReportedAsTheDriverReportsThemAndTheStatementStaysUsable) {
    auto s = zolSqlStatement::create(db);
    ASSERT_TRUE(s->prepare(QStringLiteral("INSERT INTO v (id, c_text) VALUES (?, ?)")));
    s->bindValue(0, 1);
    s->bindValue(1, QStringLiteral("a"));
    ASSERT_TRUE(s->exec());
    // Only the text is bound again. The id keeps its 1 from the first run, which makes this row
    // the duplicate.
    s->bindValue(1, QStringLiteral("b"));
    EXPECT_FALSE(s->exec()) << "a second row with id 1";
    // 2067 is SQLite's extended code for a unique constraint. The plain constraint code would be
    // 19, so this shows that the extended one is reported.
    EXPECT_EQ(s->lastError().nativeErrorCode(), QStringLiteral("2067"));
    EXPECT_TRUE(s->lastError().databaseText().contains(QStringLiteral("UNIQUE constraint failed")));
    // Here it is the other way round: the id changes and the text "b" stays bound from the refused
    // run, as the stored cell shows.
    s->bindValue(0, 2);
    EXPECT_TRUE(s->exec()) << "the statement is usable after a refused row";
    EXPECT_EQ(stored(2, QStringLiteral("c_text")), QStringLiteral("text:'b'"));

    auto two = zolSqlStatement::create(db);
    // SQLite compiles only the first statement of a text and hands back the rest, so the second
    // one has to be noticed and refused at prepare.
    EXPECT_FALSE(two->prepare(QStringLiteral("SELECT 1; SELECT 2")));
    EXPECT_FALSE(two->lastError().text().isEmpty());
    auto bad = zolSqlStatement::create(db);
    // Table names are resolved when SQLite compiles the statement, so the failure is due at
    // prepare and not at exec.
    EXPECT_FALSE(bad->prepare(QStringLiteral("SELECT c FROM nowhere")));
    EXPECT_TRUE(bad->lastError().databaseText().contains(QStringLiteral("no such table")))
        << bad->lastError().databaseText().toStdString() << "|" << bad->lastError().text().toStdString();
    auto missing = zolSqlStatement::create(db);
    ASSERT_TRUE(missing->prepare(QStringLiteral("SELECT ?, ?")));
    missing->bindValue(0, 1);
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(QStringLiteral("SELECT ?, ?")));
    q.bindValue(0, 1);
    // The second parameter is left unbound. Whether that is an error is not written down here; the
    // statement has to agree with what the driver does.
    EXPECT_EQ(missing->exec(), q.exec()) << "a value short: " << q.lastError().text().toStdString();
}

TEST_F(SqliteFile, ATypedTextStoresWhatTheDriverStoresAndAWidthCheckReadsItWhole) {
    // rtrim() takes off trailing blanks before the length is checked, so "ab" with four blanks
    // counts as 2 and passes, while "abcd" counts as 4 and is refused.
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE w (id INTEGER, c CHAR(3) CHECK (length(rtrim(c)) <= 3))")));
    struct Case {
        const char* what;
        QString text;
        bool fits;
    };
    // SQLite's length() counts the characters before the first NUL. "a", NUL, "bcd" therefore
    // counts as 1 and passes, although it holds five characters, and "abcd", NUL, "x" counts as 4
    // and fails. "Zoë" counts as 3 although it takes four bytes in UTF-8.
    const Case cases[] = {
        {"plain", QStringLiteral("abc"), true},
        {"trailing blanks past the width", QStringLiteral("ab    "), true},
        {"too long", QStringLiteral("abcd"), false},
        {"a NUL within", QString::fromUtf16(u"a\0bcd", 5), true},
        {"a NUL within, too long before it", QString::fromUtf16(u"abcd\0x", 6), false},
        {"empty", QStringLiteral(""), true},
        {"not ASCII", QStringLiteral("Zoë"), true},
    };
    auto typed = zolSqlStatement::create(db);
    ASSERT_TRUE(typed->prepare(QStringLiteral("INSERT INTO w (id, c) VALUES (?, ?)")));
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses up two ids even when its rows are refused, so id - 1 and id name the pair
        // of the current case.
        typed->bindInt64(0, ++id);
        typed->bindText(1, c.text);
        EXPECT_EQ(typed->exec(), c.fits) << typed->lastError().text().toStdString();
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO w (id, c) VALUES (?, ?)")));
        q.addBindValue(++id);
        q.addBindValue(c.text);
        EXPECT_EQ(q.exec(), c.fits);
        if (!c.fits) continue;
        QSqlQuery r(db);
        // hex() shows the bytes after a NUL too, which a plain text comparison could lose. The
        // order by id puts the row from bindText first.
        ASSERT_TRUE(r.exec(QStringLiteral("SELECT typeof(c), hex(c) FROM w WHERE id IN (%1, %2) ORDER BY id").arg(id - 1).arg(id)));
        ASSERT_TRUE(r.next());
        const QString bound = r.value(0).toString() + QLatin1Char(':') + r.value(1).toString();
        ASSERT_TRUE(r.next());
        EXPECT_EQ(bound, r.value(0).toString() + QLatin1Char(':') + r.value(1).toString());
    }
}

TEST_F(SqliteFile, AStatementLeftHalfReadDoesNotKeepTheConnectionFromClosing) {
    for (int i = 1; i <= 3; ++i) QSqlQuery(db).exec(QStringLiteral("INSERT INTO v (id) VALUES (%1)").arg(i));
    auto s = zolSqlStatement::create(db);
    ASSERT_TRUE(s->prepare(QStringLiteral("SELECT id FROM v ORDER BY id")));
    ASSERT_TRUE(s->exec());
    ASSERT_TRUE(s->next());
    zolSqlFinalizeAll(db);
    db.close();
    // close() returns nothing, so a refusal can be seen only in lastError().
    EXPECT_EQ(db.lastError().type(), QSqlError::NoError) << db.lastError().text().toStdString();
    // The object outlives its SQLite handle and must answer false here instead of stepping a
    // handle that is gone.
    EXPECT_FALSE(s->next()) << "a finalised statement gives no more rows";
    ASSERT_TRUE(db.open());
    // Deleting needs a write lock on the file, which a reader left open on the old connection
    // would block.
    EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral("DELETE FROM v"))) << "the file is not held by a lost handle";
}

// ---- The record frame's direct paths against its general ones ------------------------------

class FrameDirect : public TestModuleTest {
protected:
    // The values go in the order of the column list, and there must be eleven of them, one for
    // each placeholder.
    void row(const QVariantList& values) {
        M::Execute(QStringLiteral("INSERT INTO TestRows (Code, Name, Memo, Grp, Sub, Seq, Id, Weight, Price, Stamp, ItemID) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   values);
    }
    static constexpr int T = kTestTable;
};

// Loads each column of each row twice, through the TableModule version and through the frame's own
// override, and compares what get() returns. The second half compares a whole row loaded by
// LoadFromStatement with the same row read by the engine.
TEST_P(FrameDirect, AStatementRowLoadsAsTheGeneralPathLoadsIt) {
    auto& f = testTableModule::frame();
    const QDateTime when(QDate(2026, 12, 17), QTime(14, 30, 5));
    row({QStringLiteral("abc"), QStringLiteral("Zoë € x'y"), QVariant(), -3, QStringLiteral("x"), 70000, 1, 1.5, 12.3456, when,
         QStringLiteral("  lead")});
    row({QStringLiteral("B"), QString(), QStringLiteral("quote ' kept"), 0, QVariant(), -1, 2, 0, 5, QVariant(), QVariant()});
    // The limits of the number fields: 32767 is the largest qint16, and -0.0001 is the smallest
    // step below zero in a price kept in ten-thousandths.
    row({QStringLiteral("c"), QStringLiteral("n"), QStringLiteral("m"), 32767, QStringLiteral("s"), 0, 3, 2, -0.0001, when,
         QStringLiteral("I")});
    if (GetParam() == QLatin1String("SQLITE")) {
        // What only SQLite lets a column hold, in a table another program wrote or one made
        // before its columns refused such values: a text longer than its width, numbers as
        // text, a text in a number column.
        QSqlQuery(M::goConnection()).exec(QStringLiteral("PRAGMA ignore_check_constraints = 1"));
        row({QStringLiteral("0123456789ABCDEF"), 42, QStringLiteral("m"), QStringLiteral("7x"), QStringLiteral("s"),
             QStringLiteral("12"), 4, QStringLiteral("3.5"), QStringLiteral("1.23"), when, 1.5});
        QSqlQuery(M::goConnection()).exec(QStringLiteral("PRAGMA ignore_check_constraints = 0"));
    }
    int rows = 0;
    const std::vector<zolColumnInfo> columns = M::Columns(QStringLiteral("TestRows"));
    // An ASSERT, because the loop uses i for the field, the statement's column and the entry in
    // columns alike. A differing count would index past the end.
    ASSERT_EQ(static_cast<int>(columns.size()), f.fieldCount());
    ASSERT_TRUE(M::ReadRows(QStringLiteral("SELECT * FROM TestRows ORDER BY Id"), {}, [&](const zolSqlStatement& s) {
        ++rows;
        for (int i = 0; i < f.fieldCount(); ++i) {
            // Both paths start from the same leftover, so one that skips a NULL column while the
            // other blanks the field shows up as a difference.
            f.set(i, QStringLiteral("stale"));
            // The qualified name bypasses the virtual override and runs the general path on the
            // same object.
            f.TableModule::setFromColumn(i, s, i, &columns[i]);
            const QVariant general = f.get(i);
            f.set(i, QStringLiteral("stale"));
            f.setFromColumn(i, s, i, &columns[i]);
            EXPECT_EQ(f.get(i), general) << "row " << rows << " field " << f.field(i).name.toStdString();
        }
        return true;
    }));
    // Without this count the test would pass if the lambda were never called.
    EXPECT_EQ(rows, GetParam() == QLatin1String("SQLITE") ? 4 : 3);
    // A whole row as the engine's own read loads it.
    gTestRec = TestRecord{};
    gTestRec.Id = 1;
    ASSERT_TRUE(M::DBOperation(T, opGetEqual, 7));
    // Packed now, because the load below overwrites the one global record that both reads fill.
    const QByteArray engine = f.Pack();
    ASSERT_TRUE(M::ReadRows(QStringLiteral("SELECT * FROM TestRows WHERE Id = ?"), {1}, [&](const zolSqlStatement& s) {
        // Cleared first, so that a field the load misses cannot match by keeping the engine's
        // value.
        f.ClearRecord();
        f.LoadFromStatement(s, T, columns);
        return true;
    }));
    EXPECT_EQ(f.Pack(), engine);
}

TEST_P(FrameDirect, FieldsPackAndUnpackAsTheGeneralPathDoes) {
    auto& f = testTableModule::frame();
    f.ClearRecord();
    gTestRec.Code = QStringLiteral("Zoë €");
    gTestRec.Name = QStringLiteral("a name that is far too long for twenty");
    gTestRec.Grp = -2;
    gTestRec.Seq = 123456;
    gTestRec.Weight = 2.75f;
    // Price counts ten-thousandths, so this is -12345.6789.
    gTestRec.Price = -123456789;
    // A day number with a fraction: 46373 is 17 December 2026 and .604 of a day is about 14:29:46.
    gTestRec.Stamp = 46373.604;
    rk_Packed::Writer direct, general;
    for (int i = 0; i < f.fieldCount(); ++i) {
        f.packField(i, direct);
        f.TableModule::packField(i, general);
    }
    // Both readers below take their input from the direct writer, so the bytes must agree before
    // unpacking can be compared.
    ASSERT_EQ(direct.bytes(), general.bytes());
    // Back: whole, then cut short in the middle of a field (the fields after it stay).
    for (qsizetype cut : {direct.size(), qsizetype(13), qsizetype(0)}) {
        const QByteArray bytes = direct.bytes().left(cut);
        f.ClearRecord();
        // A marker that is not the cleared value. If the input ends before Seq and one path zeroes
        // the field while the other leaves it, the packed records differ.
        gTestRec.Seq = 99;
        rk_Packed::Reader a(bytes);
        for (int i = 0; i < f.fieldCount(); ++i) f.unpackField(i, a);
        const QByteArray viaDirect = f.Pack();
        f.ClearRecord();
        gTestRec.Seq = 99;
        rk_Packed::Reader b(bytes);
        for (int i = 0; i < f.fieldCount(); ++i) f.TableModule::unpackField(i, b);
        EXPECT_EQ(viaDirect, f.Pack()) << "cut at " << cut;
        // Both readers must also agree on whether the input ran out, not only on the fields they
        // filled.
        EXPECT_EQ(a.isShort(), b.isShort());
    }
}

// Inserts each case twice, with insert-by-field on and then off, and expects the same verdict and
// the same stored columns from both.
TEST_P(FrameDirect, AnInsertBoundFieldByFieldStoresWhatTheValueListStores) {
    auto& f = testTableModule::frame();
    struct Case {
        QString code, name, memo;
        qint16 grp;
        QString sub;
        qint32 seq;
        float weight;
        qint64 price;  // ten-thousandths
        double stamp;  // OLE day
        QString item;
    };
    // NaN stands for no date, since 0.0 is itself a valid day, 30 December 1899.
    const double noDate = std::nan("");
    const QString quoteOnly = QStringLiteral("'");
    // Prices are in ten-thousandths, so -12345678951 is -1234567.8951. In an OLE date the fraction
    // counts forward even before day zero, so -1.5 is noon on 29 December 1899; 2958465.5 is noon
    // on 31 December 9999.
    const std::vector<Case> cases = {
        // Windows-1252 letters, a lone and a doubled quote, trailing blanks, the upper limits.
        {QStringLiteral("Zo\u00eb \u20ac\u201a\u0192"), QStringLiteral("O'Brien  "), QStringLiteral("it's kept "), 32767,
         QStringLiteral("ab "), std::numeric_limits<qint32>::max(), std::numeric_limits<float>::max(),
         std::numeric_limits<qint64>::max(), 46373.604, QStringLiteral("  lead")},
        // Blanks, an empty and a null text, the lower limits, money to round, day zero.
        {QStringLiteral("          "), QStringLiteral("   "), QStringLiteral(""), -32768, QString(),
         std::numeric_limits<qint32>::min(), 0.0f, -12345678951, 0.0, QString()},
        // Control characters, quotes alone, half a cent, a day before day zero.
        {QStringLiteral("a\tb\x01"), QStringLiteral("x''y'"), quoteOnly, 0, QStringLiteral("\x7f"), 0, 1.5f, 5, -1.5,
         QStringLiteral("I")},
        // The smallest amount and a tiny weight, no date, texts at their widths.
        {quoteOnly, QStringLiteral("\u00c4").repeated(20), QStringLiteral("\u00e9").repeated(20), 1, QStringLiteral("\u20ac\u20ac\u20ac\u20ac"), 1,
         1e-7f, std::numeric_limits<qint64>::min(), noDate, QStringLiteral("\u00ff")},
        // A text longer than its column (every engine refuses it, either way).
        {QStringLiteral("c"), QStringLiteral("a name that is far too long for twenty"), QStringLiteral("m"), 2,
         QStringLiteral("s"), 3, 2.75f, 123455000, 2958465.5, QStringLiteral("x")},
    };
    struct Restore {
        // The switch outlives the test, so a destructor puts it back even when an ASSERT leaves
        // the function early.
        ~Restore() { M::SetInsertByField(true); }
    } restore;
    // The typed path is the one taken: texts, whole numbers and reals arrive without a QVariant.
    QStringList columns;
    ASSERT_TRUE(P::registry().InsertColumns(T, columns));
    std::vector<zolInsertValue::Kind> kinds;
    P::registry().InsertFields(T, [&](int, const zolInsertValue& v) { kinds.push_back(v.kind); });
    ASSERT_EQ(kinds.size(), size_t(columns.size()));
    using V = zolInsertValue::Kind;
    // One kind for each column, in column order. Stamp is the one field still handed over as a
    // QVariant.
    EXPECT_EQ(kinds, (std::vector<V>{V::Text, V::Text, V::Text, V::Whole, V::Text, V::Whole, V::Whole, V::Real, V::Real,
                                     V::Variant, V::Text}));
    int id = 0, stored = 0;
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        bool ok[2] = {};
        for (bool byField : {true, false}) {
            f.ClearRecord();
            // The id goes up even when the row is refused: case 0 takes 1 and 2, case 4 takes 9
            // and 10. The by-field run comes first and has the odd id.
            gTestRec = {c.code, c.name, c.memo, c.grp, c.sub, c.seq, ++id, c.weight, c.price, c.stamp, c.item};
            M::SetInsertByField(byField);
            // The bool serves as the index: ok[1] is the by-field run and ok[0] the value list.
            ok[byField] = M::InsertRecord(T);
        }
        EXPECT_EQ(ok[1], ok[0]) << "case " << n;
        // A refused case has no rows to compare; the line above has already checked that both runs
        // agree.
        if (!ok[1] || !ok[0]) continue;
        ++stored;
        const auto byField = storedRows(QStringLiteral("TestRows"), QStringLiteral("Id = %1").arg(id - 1), QStringLiteral("Id"),
                                        QStringLiteral("Id"));
        const auto byList = storedRows(QStringLiteral("TestRows"), QStringLiteral("Id = %1").arg(id), QStringLiteral("Id"),
                                       QStringLiteral("Id"));
        ASSERT_EQ(byField.size(), 1u) << "case " << n;
        ASSERT_EQ(byList.size(), 1u) << "case " << n;
        for (qsizetype i = 0; i < byList[0].size(); ++i)
            EXPECT_EQ(byField[0][i].toStdString(), byList[0][i].toStdString()) << "case " << n;
    }
    // Four of the five cases must go in. Otherwise two paths that refuse everything would also
    // agree.
    EXPECT_EQ(stored, 4) << sqlErrLog().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, FrameDirect, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);

}  // namespace
