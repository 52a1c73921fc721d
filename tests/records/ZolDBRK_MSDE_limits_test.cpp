// A value its column cannot hold (a text beyond its width, a number beyond its range or
// its precision) is refused alike on every engine, whichever way the record engine writes
// it: the write fails through the SQL error path in the server's words and the row stays
// as it was. This holds also for a table made before its columns carried their checks
// (a site's older SQLite database, which stores anything anywhere). Values at the limits,
// and amounts that round to within them, are stored.
#include "recordsFixture.h"

#include "common/zolError.h"
#include "records/zolBatch.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <functional>

namespace {

namespace M = ZolDBRK_MSDE;
namespace P = pellDBRK_Interface;

// Most fields are wider than their columns, so a value the column cannot hold survives in the
// record and reaches the write. Code keeps twelve characters for a column of ten, and Grp and Tiny
// are 32-bit, so 40000 or 256 arrives uncut.
struct LimitRecord {
    QString Code;     // CHAR(10), the record holds twelve
    qint64 Qty = 0;   // DECIMAL(8,2)
    qint32 Grp = 0;   // SMALLINT
    double Seq = 0;   // INT
    QString Note;     // VARCHAR(5)
    qint32 Tiny = 0;  // TINYINT
    qint32 Id = 0;    // unique
};
// The one record buffer limitFrame() binds its columns to. setField and setRecord fill it, and the
// DBOperation calls in write() work through it.
LimitRecord gLimitRec;

// The table is a function static, built on the first call and kept across tests, so make() can
// register the same object again after clearing the registry.
zolDBRK_Frame::Table<LimitRecord>& limitFrame() {
    using namespace zolDBRK_Frame;
    using R = LimitRecord;
    static Table<R> t(gLimitRec, {
        .baseName = QStringLiteral("LIMITROWS"),
        .sqlName = QStringLiteral("LimitRows"),
        .displayName = QStringLiteral("Limit rows"),
        .legacyFile = QStringLiteral("LIMITROWS"),
        .columns = {{text(&R::Code, QStringLiteral("Code"), 12).ownColumn(), "CHAR (10) NOT NULL"},
                    {currency(&R::Qty, QStringLiteral("Qty")), "DECIMAL (8,2)"},
                    {longInt(&R::Grp, QStringLiteral("Grp")), "SMALLINT"},
                    {dbl(&R::Seq, QStringLiteral("Seq")), "INT"},
                    {varText(&R::Note, QStringLiteral("Note")), "VARCHAR (5)"},
                    {longInt(&R::Tiny, QStringLiteral("Tiny")), "TINYINT"},
                    {longInt(&R::Id, QStringLiteral("Id")), "INT NOT NULL"}},
        .end = QStringLiteral(", "),
        .keys = {{0, {QStringLiteral("Id")}}},
        .indexes = {QStringLiteral("Create UNIQUE Index idx_id On %T (Id)")},
    });
    return t;
}

// The order is shared with the Column enum and baseRow: the enum's value indexes both lists. A
// column added to one has to be added at the same place in the others.
const QStringList kColumns = {QStringLiteral("Code"), QStringLiteral("Qty"),  QStringLiteral("Grp"), QStringLiteral("Seq"),
                              QStringLiteral("Note"), QStringLiteral("Tiny"), QStringLiteral("Id")};
enum Column { Code, Qty, Grp, Seq, Note, Tiny, Id };

// The row every write starts from (Id 1 holds it; an insert writes it under a new Id).
QVariantList baseRow(int id) {
    // The C++ types matter as well as the values: WriteInserts in write() picks its kind from the
    // variant's type, so 1.0 goes as a real and 1 as a whole number.
    return {QStringLiteral("BASE"), 1.0, 1, 1.0, QStringLiteral("n"), 1, id};
}

// Id has no case here, because setRecord sets it itself.
void setField(int column, const QVariant& v) {
    switch (column) {
    case Code: gLimitRec.Code = v.toString(); break;
    // The record holds an amount as ten-thousandths, two digits finer than the column's scale:
    // 999999.995 becomes 9999999950, so rounding to cents is still left to the write. llround
    // keeps a product just under a whole number from losing a unit.
    case Qty: gLimitRec.Qty = std::llround(v.toDouble() * 10000); break;
    case Grp: gLimitRec.Grp = static_cast<qint32>(v.toLongLong()); break;
    case Seq: gLimitRec.Seq = v.toDouble(); break;
    case Note: gLimitRec.Note = v.toString(); break;
    case Tiny: gLimitRec.Tiny = static_cast<qint32>(v.toLongLong()); break;
    }
}

// Clears what the previous write left in the shared record, then fills each column before Id. The
// loop's bound relies on Id being the last enumerator.
void setRecord(const QVariantList& row) {
    limitFrame().ClearRecord();
    for (int c = Code; c < Id; ++c) setField(c, row[c]);
    gLimitRec.Id = row[Id].toInt();
}

// How a row reaches the table.
enum class Path { InsertByField, InsertByList, Update, RowsInsert, RowsUpdate, Inserts };
const char* pathName(Path p) {
    switch (p) {
    case Path::InsertByField: return "InsertRecord, each field bound";
    case Path::InsertByList: return "InsertRecord, a value list";
    case Path::Update: return "positioned update";
    case Path::RowsInsert: return "WriteRows insert";
    case Path::RowsUpdate: return "WriteRows update";
    case Path::Inserts: return "WriteInserts";
    }
    return "";
}

// Whether OpenTable creates the table from the frame's definitions, or make() creates it by hand
// first, without checks.
enum class Made { ByTheModule, BeforeTheChecks };

// Runs one table of values through each way of writing, against either kind of table. Each test
// calls make() first, which leaves the base row under Id 1, then everyPathRefusesAlike().
class ColumnLimits : public recordsTest::EngineTest {
protected:
    static constexpr int T = P::tblNames;
    // The insert mode and the registry outlive a test, so both are put back before the base class
    // tears down.
    void TearDown() override {
        M::SetInsertByField(true);
        P::registry().clear();
        EngineTest::TearDown();
    }
    // The frame is registered and installed before open(). A table without checks has to exist
    // before OpenTable runs, so that OpenTable finds it instead of creating its own.
    void make(Made how) {
        P::registry().clear();
        P::Register(T, limitFrame());
        P::registry().install();
        ASSERT_TRUE(open());
        if (how == Made::BeforeTheChecks) {
            QString name;
            M::OpenConnection(name);
            // As an older site has it: the same columns, no checks. PostgreSQL has no TINYINT:
            // it holds one as a SMALLINT with its own range's check, as the engine makes it.
            const QString collate = isPg() ? QStringLiteral(" COLLATE ") + SqlDialect::pgCollation()
                                           : QStringLiteral(" COLLATE NOCASE");
            const QString tiny = isPg() ? M::dialect().renderColumnDef(QStringLiteral("Tiny TINYINT")) : QStringLiteral("Tiny TINYINT");
            // %1 occurs twice, so Code and Note both get the collation, and %2 takes the whole
            // Tiny column definition.
            exec(QStringLiteral("CREATE TABLE LimitRows (Code CHAR(10)%1 NOT NULL, Qty DECIMAL(8,2), Grp SMALLINT, "
                                "Seq INTEGER, Note VARCHAR(5)%1, %2, Id INTEGER NOT NULL)")
                     .arg(collate, tiny));
            exec(QStringLiteral("CREATE UNIQUE INDEX LimitRows_idx_id ON LimitRows (Id)"));
        }
        limitFrame().InitTable(T, {dataPath});
        ASSERT_TRUE(M::OpenTable(T));
        // SQLite keeps the text of the CREATE statement, which shows whether the table really has
        // its checks. Without this, the test of an older table could pass on a newly made one.
        if (!isPg()) {
            QSqlQuery q(M::goConnection());
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'LimitRows'")) && q.next());
            EXPECT_EQ(q.value(0).toString().contains(QLatin1String("CHECK")), how == Made::ByTheModule)
                << q.value(0).toString().toStdString();
        }
        // The same values as baseRow(1). The update paths need this row, and a refused write is
        // compared with it.
        exec(QStringLiteral("INSERT INTO LimitRows (Code, Qty, Grp, Seq, Note, Tiny, Id) VALUES ('BASE', 1, 1, 1, 'n', 1, 1)"));
    }
    void exec(const QString& sql) {
        QSqlQuery q(M::goConnection());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // Returns an invalid QVariant when the query fails or no row has that Id; the check for an
    // unwanted new row relies on this.
    QVariant stored(int column, int id) {
        QSqlQuery q(M::goConnection());
        if (!q.exec(QStringLiteral("SELECT %1 FROM LimitRows WHERE Id = %2").arg(kColumns[column]).arg(id)) || !q.next())
            return QVariant();
        return q.value(0);
    }
    // Gives -1 when the count cannot be read, which no real count can equal.
    int rows() {
        QSqlQuery q(M::goConnection());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM LimitRows")) && q.next() ? q.value(0).toInt() : -1;
    }

    // Writes `value` to `column` by `path` (a new row, or row 1); True when written. What
    // the engine said is appended to `said` (a thrown error's text, SQLERR.log's lines).
    bool write(Path path, int column, const QVariant& value, int id, QByteArray& said) {
        // The other columns keep values that fit, so a refusal can come from the column under test
        // alone.
        QVariantList row = baseRow(id);
        row[column] = value;
        bool written = false;
        try {
            switch (path) {
            case Path::InsertByField:
            case Path::InsertByList:
                M::SetInsertByField(path == Path::InsertByField);
                setRecord(row);
                written = M::DBOperation(T, opInsert, 0);
                M::SetInsertByField(true);
                break;
            case Path::Update:
                // The record needs Id 1 before the read, since key 0 is the frame's key on Id. The
                // value is set after the read, so that the row fetched into the record does not
                // replace it.
                setRecord(baseRow(1));
                if (!M::DBOperation(T, opGetEqual, 0)) return false;
                setField(column, value);
                written = M::DBOperation(T, opUpdate, 0);
                break;
            case Path::RowsInsert:
                // WriteRows reports a refusal by throwing, so the next line is reached only when
                // the row was taken. The same holds for the update and for WriteInserts below.
                M::WriteRows(T, M::RowsWrite::Insert, kColumns, {row});
                written = true;
                break;
            case Path::RowsUpdate:
                // Sends just the column under test and the Id that finds row 1; the other columns
                // are not part of the write.
                M::WriteRows(T, M::RowsWrite::Update, {kColumns[column], QStringLiteral("Id")}, {{value, 1}});
                written = true;
                break;
            case Path::Inserts:
                // The callback is asked for a row and hands over its values one by one through
                // `each`, with the column's index. A new zolInsertValue per column keeps one
                // value's kind from carrying over to the next.
                M::WriteInserts(T, kColumns, 1, [&](size_t, const std::function<void(int, const zolInsertValue&)>& each) {
                    for (int c = 0; c < row.size(); ++c) {
                        zolInsertValue v;
                        if (row[c].metaType().id() == QMetaType::QString) {
                            v.kind = zolInsertValue::Kind::Text;
                            v.text = row[c].toString();
                        } else if (row[c].metaType().id() == QMetaType::Double) {
                            v.kind = zolInsertValue::Kind::Real;
                            v.real = row[c].toDouble();
                        } else {
                            v.kind = zolInsertValue::Kind::Whole;
                            v.whole = row[c].toLongLong();
                        }
                        each(c, v);
                    }
                });
                written = true;
                break;
            }
        } catch (const zolRuntimeError& e) {
            // The batch paths tell of a refusal by throwing, while DBOperation returns False and
            // leaves its words in the log. Gathering both in `said` lets the caller check every
            // path the same way.
            said += e.description().toUtf8();
            written = false;
        }
        // A throw skips the reset inside the switch, so the mode is put back here too.
        M::SetInsertByField(true);
        said += sqlErrLog();
        return written;
    }

    // Writes each case by each path. A value that fits must read back as `held`; one that does not
    // must fail with the refusal's words, add no row and leave row 1 alone.
    void everyPathRefusesAlike() {
        struct Case {
            int column;
            QVariant value;
            const char* refusal;  // nullptr: stored
            QVariant held;        // what the column then holds
        };
        const QString accented = QStringLiteral("\u00c4\u00d6\u00dc\u00df\u00e9\u00e8\u00e0\u00e7\u00f1\u00f8");
        // The emoji is a surrogate pair, so QString's size() gives 11 for these ten characters. A
        // width check counting UTF-16 units would wrongly refuse the text.
        const QString nineAndAnEmoji = QStringLiteral("ABCDEFGHI") + QString::fromUcs4(U"\U0001F600", 1);
        // The nearest double to 1.005 lies slightly below it, so rounding that binary value
        // directly would give 1.00. The case expects the decimal result, 1.01, on every path.
        const Case cases[] = {
            {Qty, 999999.99, nullptr, 999999.99},
            {Qty, -999999.99, nullptr, -999999.99},
            {Qty, 999999.994, nullptr, 999999.99},  // rounded to the scale first, as the servers do
            {Qty, 1.005, nullptr, 1.01},
            {Qty, 1000000.0, "numeric field overflow", {}},
            {Qty, -1000000.0, "numeric field overflow", {}},
            {Qty, 999999.995, "numeric field overflow", {}},  // rounds to a million
            {Grp, 32767, nullptr, 32767},
            {Grp, -32768, nullptr, -32768},
            {Grp, 40000, "smallint out of range", {}},
            {Grp, -32769, "smallint out of range", {}},
            {Seq, 2147483647.0, nullptr, 2147483647},
            {Seq, -2147483648.0, nullptr, -2147483648.0},
            {Seq, 2147483648.0, "integer out of range", {}},
            {Seq, -2147483649.0, "integer out of range", {}},
            {Code, QStringLiteral("ABCDEFGHIJ"), nullptr, QStringLiteral("ABCDEFGHIJ")},
            {Code, QStringLiteral("ABCDEFGHIJ  "), nullptr, QStringLiteral("ABCDEFGHIJ")},
            {Code, accented, nullptr, accented},  // ten characters, twenty bytes
            {Code, nineAndAnEmoji, nullptr, nineAndAnEmoji},  // ten characters, eleven UTF-16 units
            {Code, QStringLiteral("ABCDEFGHIJK"), "value too long for type character(10)", {}},
            {Code, accented + QLatin1Char('x'), "value too long for type character(10)", {}},
            {Note, QStringLiteral("abcde"), nullptr, QStringLiteral("abcde")},
            {Note, QStringLiteral("abcdef"), "value too long for type character varying(5)", {}},
            // Each integer width its own range: SQL Server's TINYINT holds 0 to 255.
            {Tiny, 255, nullptr, 255},
            {Tiny, 0, nullptr, 0},
            {Tiny, 256, "tinyint out of range", {}},
            {Tiny, -1, "tinyint out of range", {}},
        };
        std::vector<Path> paths = {Path::InsertByField, Path::InsertByList, Path::Update, Path::RowsInsert,
                                   Path::RowsUpdate};
        if (!isPg()) paths.push_back(Path::Inserts);  // SQLite's own bulk insert
        // Each insert takes the next Id, starting at 101, so rows stored by earlier cases stay in
        // the table without meeting the unique index, and Id 1 stays the base row's.
        int id = 100;
        for (const Case& c : cases) {
            for (Path path : paths) {
                SCOPED_TRACE(std::string(pathName(path)) + ": " + kColumns[c.column].toStdString() + " = " +
                             c.value.toString().toStdString());
                // The log and the shown boxes are emptied before each write, so what is found
                // afterwards belongs to this write.
                QFile::remove(dataPath + QStringLiteral("/SQLERR.log"));
                prompter->shown.clear();
                const bool update = path == Path::Update || path == Path::RowsUpdate;
                const int at = update ? 1 : ++id;
                // Both are read before the write, for the refused cases to compare with
                // afterwards.
                const int before = rows();
                const QVariant was = stored(c.column, 1);
                QByteArray said;
                const bool written = write(path, c.column, c.value, at, said);
                if (!c.refusal) {
                    EXPECT_TRUE(written) << said.toStdString();
                    const QVariant held = stored(c.column, at);
                    // Text is trimmed because a CHAR column may come back padded with blanks.
                    // Numbers are compared as doubles because the engines may return different
                    // types for one column.
                    if (c.held.metaType().id() == QMetaType::QString)
                        EXPECT_EQ(held.toString().trimmed(), c.held.toString());
                    else
                        EXPECT_EQ(held.toDouble(), c.held.toDouble()) << held.toString().toStdString();
                    // Puts row 1 back to its base value after a stored update, so the next case
                    // does not start from this one's limit. The numeric columns all have 1 as
                    // their base.
                    if (update) exec(QStringLiteral("UPDATE LimitRows SET %1 = %2 WHERE Id = 1")
                                         .arg(kColumns[c.column], c.column == Code ? QStringLiteral("'BASE'")
                                                                  : c.column == Note ? QStringLiteral("'n'")
                                                                                     : QStringLiteral("1")));
                    continue;
                }
                EXPECT_FALSE(written);
                // PostgreSQL words a whole number beyond its column two ways: "smallint out of
                // range" as it converts a bound number, 'value "40000" is out of range for type
                // smallint' as it reads one from a batch's JSON document.
                const QByteArray type = QByteArray(c.refusal).split(' ').value(0);
                const bool pgBatch = isPg() && (path == Path::RowsInsert || path == Path::RowsUpdate);
                // The second wording is built from the refusal's first word: "smallint out of
                // range" gives "is out of range for type smallint". It is accepted only for
                // PostgreSQL's two batch paths.
                EXPECT_TRUE(said.contains(c.refusal) ||
                            (pgBatch && said.contains("is out of range for type " + type)))
                    << said.toStdString();
                EXPECT_FALSE(said.contains("CHECK constraint failed")) << "SQLite's refusal reads as the server's";
                // Only the two InsertRecord paths are held to the log and the error box. Exactly
                // one box is expected, so an error reported twice fails as well.
                if (path == Path::InsertByField || path == Path::InsertByList) {
                    EXPECT_TRUE(sqlErrLog().contains(c.refusal)) << "an insert logs its error";
                    EXPECT_EQ(prompter->shown.size(), 1u) << "and shows the SQL error box";
                }
                EXPECT_EQ(rows(), before) << "no row was added";
                EXPECT_EQ(stored(c.column, 1), was) << "the row written to is as it was";
                // For an update `at` is row 1, which does exist, so the check counts for inserts
                // only.
                EXPECT_FALSE(stored(c.column, at).isValid() && !update) << "no row under the new Id";
            }
        }
    }
};

TEST_P(ColumnLimits, EveryWriteRefusesWhatTheColumnCannotHoldInATableMadeNow) {
    make(Made::ByTheModule);
    everyPathRefusesAlike();
}

// The refusal here cannot come from the table's own checks on SQLite, which would store the value
// as given; the write itself has to refuse it.
TEST_P(ColumnLimits, EveryWriteRefusesWhatTheColumnCannotHoldInATableMadeBeforeItsColumnsHadChecks) {
    make(Made::BeforeTheChecks);
    everyPathRefusesAlike();
}

// A TEST_P suite runs only once it is instantiated, so without this line neither test above would
// run.
ZOL_ON_EVERY_ENGINE(ColumnLimits);

}  // namespace
