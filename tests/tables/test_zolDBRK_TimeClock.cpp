// The time clock: the 34-byte STTC record, the database's own numbering of punches, the
// punch key, and the upgrade of a table from before the row number.
#include "tablesFixture.h"

#include "tables/zolDBRK_TimeClock.h"

#include <QDate>
#include <QtEndian>

using namespace tablesTest;
using zolDBRK_TimeClock::gTimeClockRec;
namespace TC = zolDBRK_TimeClock;

namespace {

// 14 March 2026, 08:30:15 as an OLE date: days since 30 December 1899 and the day's fraction.
double punchMoment() {
    // Only the 86400.0 makes this a floating division; with a plain 86400 the time of day would be
    // cut to 0. The value is 46095 days plus 30615 / 86400, about 46095.35434.
    return double(QDate(1899, 12, 30).daysTo(QDate(2026, 3, 14))) + (8 * 3600 + 30 * 60 + 15) / 86400.0;
}

// One punch: SCode "JOSÉ" (É is 0xC9 in the code page), in, store 12, to send, shift 2,
// spare "x", row number 777 at the sending store.
QByteArray goldenPunch() {
    // Each call appends its field directly after the one before, with no alignment gaps, so the
    // order and widths here are the layout itself: 8 + 8 + 1 + 2 + 1 + 2 + 8 + 4 = 34 bytes.
    // Changing one width moves every later offset, including the 30 that the punch key test writes
    // to.
    return Bytes{}
        .text("JOS\xC9", 8)        // SCode, offset 0
        .le<double>(punchMoment())  // dtDateTime, 8
        .text("I", 1)               // InOut, 16
        .le<qint16>(12)             // Store, 17
        .text("Y", 1)               // Poll, 19
        .le<qint16>(2)              // Shift, 20
        .text("x", 8)               // Spare, 22
        .le<qint32>(777)            // ClockUID, 30
        .b;
}

}  // namespace

TEST(TimeClockRecordLayout, PacksToTheThirtyFourByteSTTCRecordAndBack) {
    // The module works on the one global gTimeClockRec, so the test clears it, sets text fields by
    // name and numbers directly, and Pack takes its values from there.
    TC::module().reset();
    TC::module().setFieldValue(QStringLiteral("SCode"), QString::fromUtf8("JOSÉ"));
    gTimeClockRec.dtDateTime = punchMoment();
    TC::module().setFieldValue(QStringLiteral("InOut"), QStringLiteral("I"));
    gTimeClockRec.Store = 12;
    TC::module().setFieldValue(QStringLiteral("Poll"), QStringLiteral("Y"));
    gTimeClockRec.Shift = 2;
    TC::module().setFieldValue(QStringLiteral("Spare"), QStringLiteral("x"));
    gTimeClockRec.ClockUID = 777;
    // A copy, because the reset below clears the global record. The text fields are later compared
    // with this copy, in the form setFieldValue gave them, and not with the bare literals.
    const TimeClockRecord packed = gTimeClockRec;
    ASSERT_EQ(goldenPunch().size(), 34);
    EXPECT_EQ(TC::module().Pack(), goldenPunch());

    // Without this reset the record would still hold the values set above, and an Unpack that
    // skipped a field would go unnoticed.
    TC::module().reset();
    const QByteArray golden = goldenPunch();
    rk_Packed::Reader r(golden);
    ASSERT_TRUE(TC::module().Unpack(r));
    EXPECT_EQ(gTimeClockRec.SCode, packed.SCode);
    EXPECT_EQ(gTimeClockRec.dtDateTime, packed.dtDateTime);
    EXPECT_EQ(gTimeClockRec.InOut, packed.InOut);
    EXPECT_EQ(gTimeClockRec.Store, 12);
    EXPECT_EQ(gTimeClockRec.Poll, packed.Poll);
    EXPECT_EQ(gTimeClockRec.Shift, 2);
    EXPECT_EQ(gTimeClockRec.Spare, packed.Spare);
    EXPECT_EQ(gTimeClockRec.ClockUID, 777);
}

// Runs each TEST_P once per engine named at the end of the file. Tests fill the global
// gTimeClockRec, call the table operations on it and then check the database with plain SQL, so
// the record's contents carry over from one step to the next unless it is reset.
class TimeClock : public TablesTest {
protected:
    static constexpr int kT = R::tblTimeClock;
    void SetUp() override {
        TablesTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // here before an engine is opened.
        if (IsSkipped()) return;
        TC::module().reset();
        openEngine();
        R::registry().install();
    }
    // Fills the record and inserts it. Shift and Spare keep their reset values, and the record
    // stays filled afterwards, which later checks use. The ASSERT ends only this helper: a failed
    // insert fails the test, but the calling test body runs on.
    void punch(const char* code, double at, const char* inOut, int store, qint32 uid = 0) {
        TC::module().reset();
        TC::module().setFieldValue(QStringLiteral("SCode"), QLatin1String(code));
        gTimeClockRec.dtDateTime = at;
        TC::module().setFieldValue(QStringLiteral("InOut"), QLatin1String(inOut));
        gTimeClockRec.Store = static_cast<qint16>(store);
        TC::module().setFieldValue(QStringLiteral("Poll"), QStringLiteral("Y"));
        gTimeClockRec.ClockUID = uid;
        ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    }
    QStringList primaryKey() { return primaryKeyOf(QStringLiteral("ClockInOut")); }
    QStringList clockUIDs() { return column(QStringLiteral("SELECT ClockUID FROM ClockInOut ORDER BY ClockUID")); }
    // The table as it was before the row number: seven columns, one index, three punches.
    void buildOldTable() {
        exec(QStringLiteral("Create Table ClockInOut (SCode CHAR (8),dtDateTime DATETIME,InOut CHAR (1),"
                            "Store SMALLINT,Poll CHAR (1),Shift SMALLINT,Spare CHAR (8))"));
        exec(QStringLiteral("Create  Index idx_1 On ClockInOut (Poll)"));
        const QString insert = QStringLiteral("INSERT INTO ClockInOut (SCode,dtDateTime,InOut,Store,Poll,Shift,Spare) "
                                              "VALUES (?,?,?,?,?,?,?)");
        const QDateTime at(QDate(2025, 11, 3), QTime(9, 0, 0));
        // The rows go in as ANN, BOB, ANN, which is not the order of SCode. Numbering by name
        // would give ANN, ANN, BOB, so the upgrade test can tell it from the stored order.
        exec(insert, {QStringLiteral("ANN"), at, QStringLiteral("I"), 4, QStringLiteral("N"), 1, QString()});
        exec(insert, {QStringLiteral("BOB"), at.addSecs(60), QStringLiteral("I"), 4, QStringLiteral("Y"), 1, QString()});
        exec(insert, {QStringLiteral("ANN"), at.addSecs(3600), QStringLiteral("O"), 4, QStringLiteral("Y"), 1, QString()});
    }
};

TEST_P(TimeClock, NewTableIsKeyedByTheNumberTheDatabaseGivesEachPunch) {
    TC::module().InitTable(kT, {});
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
    EXPECT_EQ(columnsOf(QStringLiteral("ClockInOut")),
              (QStringList{"scode", "dtdatetime", "inout", "store", "poll", "shift", "spare", "clockuid"}));
    EXPECT_EQ(primaryKey(), QStringList{QStringLiteral("clockuid")});
    // The filter counts names containing idx_, so an index the engine keeps for the primary key
    // under another name does not add to the two.
    EXPECT_EQ(indexesOf(QStringLiteral("ClockInOut")).filter(QStringLiteral("idx_")).size(), 2);
    const TableDef& d = M::gTableDefs().at(kT);
    EXPECT_EQ(d.TableName, QStringLiteral("ClockInOut"));
    EXPECT_EQ(d.DisplayName, QStringLiteral("TimeClock"));
    EXPECT_TRUE(d.FilePath.isEmpty());

    punch("ANN", punchMoment(), "I", 12);
    punch("BOB", punchMoment(), "I", 12, 777);  // a number from the sending store
    // A quarter of a day is six hours, so ANN goes out at 14:30:15.
    punch("ANN", punchMoment() + 0.25, "O", 12);
    // BOB's row is number 2: the 777 in the record is not stored.
    EXPECT_EQ(clockUIDs(), (QStringList{"1", "2", "3"}));
    // The last punch was made with uid 0 while its row got 3. A caller that needs the number has
    // to read the row back.
    EXPECT_EQ(gTimeClockRec.ClockUID, 0) << "the record is not changed by the insert";
    EXPECT_EQ(TC::module().InsertValues().count(QLatin1Char(',')), 6) << "seven values, none for ClockUID";

    // An update leaves the row's number alone.
    TC::module().setFieldValue(QStringLiteral("SCode"), QStringLiteral("BOB"));
    gTimeClockRec.dtDateTime = punchMoment();
    TC::module().setFieldValue(QStringLiteral("InOut"), QStringLiteral("I"));
    gTimeClockRec.Store = 12;
    // Key 0 finds the row by SCode, moment, InOut and Store, and loads the whole row, including
    // its number, into the record.
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 0));
    EXPECT_EQ(gTimeClockRec.ClockUID, 2);
    // A wrong number is put in the record on purpose. The update must neither write 99 to the row
    // nor use it to find the row; the result "2:3" shows the old number beside the new shift.
    gTimeClockRec.ClockUID = 99;
    gTimeClockRec.Shift = 3;
    ASSERT_TRUE(M::DBOperation(kT, opUpdate, 0)) << sqlErrLog().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT ClockUID || ':' || Shift FROM ClockInOut WHERE SCode = 'BOB'")),
              QStringList{QStringLiteral("2:3")});

    TC::module().InitTable(kT, {});  // an eight-column table is left as it is
    EXPECT_EQ(clockUIDs(), (QStringList{"1", "2", "3"}));
}

TEST_P(TimeClock, AnSTTCRecordIsStoredAndReadBackByItsPunchKey) {
    TC::module().InitTable(kT, {});
    // This row takes number 1, so the unpacked record below becomes row 2. It has the same moment,
    // letter and store, so only SCode tells the two apart.
    punch("AL", punchMoment(), "I", 12);
    TC::module().reset();
    const QByteArray golden = goldenPunch();
    rk_Packed::Reader r(golden);
    ASSERT_TRUE(TC::module().Unpack(r));
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();

    // The same moment, another letter or another store, is another punch.
    struct Probe { const char* inOut; int store; bool found; };
    for (const Probe& p : {Probe{"I", 12, true}, Probe{"O", 12, false}, Probe{"I", 13, false}}) {
        // Clears what a successful probe loaded, so that each probe searches with its own four
        // values only.
        TC::module().reset();
        TC::module().setFieldValue(QStringLiteral("SCode"), QString::fromUtf8("JOSÉ"));
        gTimeClockRec.dtDateTime = punchMoment();
        TC::module().setFieldValue(QStringLiteral("InOut"), QLatin1String(p.inOut));
        gTimeClockRec.Store = static_cast<qint16>(p.store);
        EXPECT_EQ(M::DBOperation(kT, opGetEqual, 0), p.found) << p.inOut << p.store;
    }
    TC::module().reset();
    TC::module().setFieldValue(QStringLiteral("SCode"), QString::fromUtf8("JOSÉ"));
    gTimeClockRec.dtDateTime = punchMoment();
    TC::module().setFieldValue(QStringLiteral("InOut"), QStringLiteral("I"));
    gTimeClockRec.Store = 12;
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 0));
    QByteArray expected = goldenPunch();
    // Replaces the last four bytes, 777, with 2. The other 30 bytes must come back from the
    // database exactly as they were received.
    qToLittleEndian<qint32>(2, expected.data() + 30);  // this table's own number for the row
    EXPECT_EQ(TC::module().Pack(), expected);

    // Key 2 looks up by ClockUID alone. The record still holds JOSÉ's other fields, and AL is
    // found all the same.
    gTimeClockRec.ClockUID = 1;
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 2));
    // A CHAR (8) value can come back padded with blanks, hence the trim.
    EXPECT_EQ(gTimeClockRec.SCode.trimmed(), QStringLiteral("AL"));
}

TEST_P(TimeClock, AnEmptyOrMissingMomentLoadsAsZero) {
    TC::module().InitTable(kT, {});
    exec(QStringLiteral("INSERT INTO ClockInOut (SCode, dtDateTime, InOut, Store) VALUES ('NUL', NULL, 'I', 1)"));
    if (!isPg())  // only SQLite can hold an empty text in a date-time column
        exec(QStringLiteral("INSERT INTO ClockInOut (SCode, dtDateTime, InOut, Store) VALUES ('EMP', '', 'I', 1)"));
    for (const char* code : {"NUL", "EMP"}) {
        if (isPg() && qstrcmp(code, "EMP") == 0) continue;
        // A moment other than zero is set first, so the 0.0 below must come from LoadRecord and
        // cannot be left over.
        gTimeClockRec.dtDateTime = punchMoment();
        ASSERT_TRUE(M::OpenBySQL(QStringLiteral("SELECT * FROM ClockInOut WHERE SCode = ?"), kT, false,
                                 {QLatin1String(code)}));
        TC::module().LoadRecord(kT);
        EXPECT_EQ(gTimeClockRec.dtDateTime, 0.0) << code;
        // Shift is not named in either INSERT, and it too must load as 0.
        EXPECT_EQ(gTimeClockRec.Shift, 0) << code;
    }
}

TEST_P(TimeClock, AnOldTableGetsTheRowNumberAndKeyAndKeepsItsRows) {
    buildOldTable();
    const QStringList before = rowsOf(QStringLiteral("ClockInOut"), QStringLiteral("SCode, dtDateTime"));
    TC::module().InitTable(kT, {});
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
    EXPECT_EQ(columnsOf(QStringLiteral("ClockInOut")),
              (QStringList{"scode", "dtdatetime", "inout", "store", "poll", "shift", "spare", "clockuid"}));
    EXPECT_EQ(primaryKey(), QStringList{QStringLiteral("clockuid")});
    // The rows in their stored order, numbered 1 to 3, nothing else changed.
    EXPECT_EQ(column(QStringLiteral("SELECT ClockUID || ':' || rtrim(SCode) || ':' || InOut FROM ClockInOut "
                                    "ORDER BY ClockUID")),
              (QStringList{"1:ANN:I", "2:BOB:I", "3:ANN:O"}));
    QStringList after;
    // The upgraded rows have an eighth value, ClockUID, at the end. Sections 0 to 6 keep the
    // original seven, so the text can be compared with the rows read before the upgrade.
    for (const QString& row : rowsOf(QStringLiteral("ClockInOut"), QStringLiteral("SCode, dtDateTime")))
        after << row.section(QLatin1Char('|'), 0, 6);
    EXPECT_EQ(after, before);
    // SQLite drops a table's indexes together with the table, so a rebuild has to create idx_1
    // again.
    EXPECT_FALSE(indexesOf(QStringLiteral("ClockInOut")).filter(QStringLiteral("idx_1")).isEmpty());

    // The numbering must go on after the upgraded rows. If it began at 1 again, this insert would
    // collide with the first row's key.
    punch("CY", punchMoment(), "I", 4);
    EXPECT_EQ(clockUIDs(), (QStringList{"1", "2", "3", "4"}));

    // A second start finds nothing to do.
    const QStringList schemaBefore = schema();
    TC::module().InitTable(kT, {});
    // Comparing the whole schema also catches an index or helper table left behind or added twice.
    EXPECT_EQ(schema(), schemaBefore);
    EXPECT_EQ(clockUIDs(), (QStringList{"1", "2", "3", "4"}));
}

// A step that fails takes every other step back with it: the old table and all its rows
// stay, the failure is logged, and the next start completes the upgrade.
TEST_P(TimeClock, AFailedUpgradeLeavesTheOldTableForTheNextStart) {
    buildOldTable();
    // Something already holds a name the upgrade needs (SQLite: the table it rebuilds into;
    // PostgreSQL: the name of the primary key, which comes after the new column).
    const QString obstacle = isPg() ? QStringLiteral("PK_ClockInOut") : QStringLiteral("zol_upgrade_ClockInOut");
    // On PostgreSQL tables and indexes share one set of names within a schema, so a plain table is
    // enough to block the index behind the primary key.
    exec(QStringLiteral("Create Table %1 (x INTEGER)").arg(obstacle));
    const QStringList rows = rowsOf(QStringLiteral("ClockInOut"), QStringLiteral("SCode, dtDateTime"));
    TC::module().InitTable(kT, {});
    EXPECT_FALSE(sqlErrLog().isEmpty()) << "the failure is logged";
    // Seven columns means that on PostgreSQL the ClockUID column, already added when the key
    // failed, was rolled back too.
    EXPECT_EQ(columnsOf(QStringLiteral("ClockInOut")).size(), 7) << "no column without its key";
    EXPECT_EQ(rowsOf(QStringLiteral("ClockInOut"), QStringLiteral("SCode, dtDateTime")), rows);

    // With the name free again, the same InitTable call must complete the upgrade from the
    // untouched old table.
    exec(QStringLiteral("DROP TABLE %1").arg(obstacle));
    TC::module().InitTable(kT, {});
    EXPECT_EQ(clockUIDs(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(primaryKey(), QStringList{QStringLiteral("clockuid")});
}

TEST_P(TimeClock, OpenAllTablesUpgradesTheOldTable) {
    buildOldTable();
    // Reaches the upgrade through the general opening of all tables instead of a direct InitTable
    // call; SetUp has installed the registry by then.
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_EQ(clockUIDs(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(primaryKey(), QStringList{QStringLiteral("clockuid")});
}

INSTANTIATE_TEST_SUITE_P(Engines, TimeClock, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
