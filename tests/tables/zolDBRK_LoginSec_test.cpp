// The login audit: its table, the numbering of events (also when another station takes a
// number first), the two date columns and the record's own order.
#include "tablesFixture.h"

#include "common/rk_Conv.h"
#include "tables/zolDBRK_LoginSec.h"

#include <QtEndian>

using namespace tablesTest;
using zolDBRK_LoginSec::gLoginSecRec;
namespace LS = zolDBRK_LoginSec;

// The record's order is not the table's: aTime is the third column but is packed after ID. The
// fields run 8, 8, 20, 1, 4, 8 and 2 bytes, which reaches 51, and ten more bytes make up the 61.
TEST(LoginSecRecordLayout, ATimeFollowsIDInThe61ByteRecord) {
    LS::module().reset();
    gLoginSecRec.SalesCode = QStringLiteral("ANN");
    gLoginSecRec.aDate = 46000.5;
    gLoginSecRec.Detail = QStringLiteral("Login");
    gLoginSecRec.Result = QStringLiteral("S");
    gLoginSecRec.ID = 77;
    // The two dates differ in their fraction, so swapping them would show; .5 and .25 are exact in
    // binary and can be compared directly.
    gLoginSecRec.aTime = 46000.25;
    gLoginSecRec.Station = 3;
    const QByteArray b = LS::module().Pack();
    ASSERT_EQ(b.size(), 61);
    EXPECT_EQ(b.left(8), QByteArray("ANN     "));
    EXPECT_EQ(qFromLittleEndian<double>(b.constData() + 8), 46000.5);
    EXPECT_EQ(b.mid(16, 20), QByteArray("Login").leftJustified(20, ' '));
    EXPECT_EQ(b.mid(36, 1), QByteArray("S"));
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 37), 77);
    EXPECT_EQ(qFromLittleEndian<double>(b.constData() + 41), 46000.25);
    EXPECT_EQ(qFromLittleEndian<qint16>(b.constData() + 49), 3);

    // ClearRecord is not a full reset: it leaves both dates alone, so whoever fills the next event
    // has to set aDate and aTime itself, as event() does.
    LS::ClearRecord();
    EXPECT_EQ(gLoginSecRec.SalesCode, QString(8, QLatin1Char(' ')));
    EXPECT_EQ(gLoginSecRec.Detail, QString(20, QLatin1Char(' ')));
    EXPECT_EQ(gLoginSecRec.ID, 0);
    EXPECT_EQ(gLoginSecRec.Station, 0);
    EXPECT_EQ(gLoginSecRec.aDate, 46000.5) << "the dates of the previous event stay";
    EXPECT_EQ(gLoginSecRec.aTime, 46000.25);
}

class LoginSec : public TablesTest {
protected:
    static constexpr int kT = R::tblLoginSec;
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        // The module must be in the registry before install() below, which works on what is
        // registered.
        R::Register(kT, LS::module());
        LS::module().reset();
        openEngine();
        R::registry().install();  // what OpenAllTables does before it initialises the tables
    }
    // Takes the module out again so that it does not stay registered for later tests. Google Test
    // also calls this after a skipped SetUp, when nothing was registered.
    void TearDown() override {
        R::registry().Unregister(kT);
        TablesTest::TearDown();
    }
    // Fills a whole event and stores it. The ID is left at 0 by the clear; InsertNumbered picks
    // the number and leaves it in the record, where the tests read it.
    bool event(const QString& code, const QDateTime& at, const QString& detail = QStringLiteral("Login")) {
        LS::ClearRecord();
        gLoginSecRec.SalesCode = code;
        gLoginSecRec.aDate = rk_Conv::DateTimeToOle(at);
        gLoginSecRec.aTime = rk_Conv::DateTimeToOle(at);
        gLoginSecRec.Detail = detail;
        gLoginSecRec.Result = QStringLiteral("S");
        gLoginSecRec.Station = 2;
        return LS::InsertNumbered(kT);
    }
};

TEST_P(LoginSec, NewTableWithFourIndexesAndAnExistingOneLeftAlone) {
    LS::module().InitTable(kT, {dataPath});
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
    EXPECT_EQ(columnsOf(QStringLiteral("LogInSec")),
              (QStringList{"salescode", "adate", "atime", "detail", "result", "id", "station", "spare"}));
    EXPECT_EQ(indexesOf(QStringLiteral("LogInSec")).size(), 4);
    const TableDef& d = M::gTableDefs().at(kT);
    EXPECT_EQ(d.TableName, QStringLiteral("LogInSec"));
    EXPECT_EQ(d.DisplayName, QStringLiteral("Login Security"));
    EXPECT_EQ(d.FilePath, QDir::toNativeSeparators(dataPath + QStringLiteral("/Login.ZOL")));

    exec(QStringLiteral("DROP TABLE LogInSec"));
    // A table of the same name with quite other columns: InitTable must neither rebuild it nor add
    // anything to it.
    exec(QStringLiteral("Create Table LogInSec (SalesCode CHAR (8), Odd INTEGER);"));
    const QStringList before = schema();
    LS::module().InitTable(kT, {dataPath});
    EXPECT_EQ(schema(), before);
}

TEST_P(LoginSec, EventsAreNumberedFromTheHighestID) {
    LS::module().InitTable(kT, {dataPath});
    const QDateTime at(QDate(2026, 3, 14), QTime(9, 26, 53));
    ASSERT_TRUE(event(QStringLiteral("ANN"), at));
    EXPECT_EQ(gLoginSecRec.ID, 1);
    ASSERT_TRUE(event(QStringLiteral("BOB"), at));
    EXPECT_EQ(gLoginSecRec.ID, 2);
    // Leaves a gap between 1 and 41. The next number is then 42, which a count of the rows would
    // not give.
    exec(QStringLiteral("UPDATE LogInSec SET ID = 41 WHERE ID = 2"));
    ASSERT_TRUE(event(QStringLiteral("O'NEIL"), at.addSecs(1), QStringLiteral("Password Change")));
    EXPECT_EQ(gLoginSecRec.ID, 42);
    EXPECT_EQ(LS::HighestID(kT), 42);

    gLoginSecRec.ID = 42;
    // Key 0 is the ID. The read replaces the O'NEIL still in the record with the stored form,
    // which shows that the row was really loaded.
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 0));
    EXPECT_EQ(gLoginSecRec.SalesCode, QStringLiteral("O NEIL  ")) << "a lone quote is stored as a blank";
    EXPECT_EQ(gLoginSecRec.Detail.trimmed(), QStringLiteral("Password Change"));
    EXPECT_EQ(rk_Conv::OleToDateTime(gLoginSecRec.aDate), at.addSecs(1));
    EXPECT_EQ(rk_Conv::OleToDateTime(gLoginSecRec.aTime), at.addSecs(1));
    EXPECT_EQ(gLoginSecRec.Station, 2);
}

// aTime carries a full date of its own, a day before aDate, so copying one column into the other
// or keeping only the time of day would fail.
TEST_P(LoginSec, EachDateColumnKeepsItsOwnValue) {
    LS::module().InitTable(kT, {dataPath});
    const QDateTime date(QDate(2026, 3, 14), QTime(18, 0, 5));
    const QDateTime time(QDate(2026, 3, 13), QTime(7, 30, 0));
    LS::ClearRecord();
    gLoginSecRec.SalesCode = QStringLiteral("ANN");
    gLoginSecRec.aDate = rk_Conv::DateTimeToOle(date);
    gLoginSecRec.aTime = rk_Conv::DateTimeToOle(time);
    ASSERT_TRUE(LS::InsertNumbered(kT));
    LS::ClearRecord();
    // ClearRecord keeps the dates, so they are zeroed by hand; otherwise the values just inserted
    // would pass the checks below without a read.
    gLoginSecRec.aDate = 0;
    gLoginSecRec.aTime = 0;
    gLoginSecRec.ID = 1;
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 0));
    EXPECT_EQ(rk_Conv::OleToDateTime(gLoginSecRec.aDate), date);
    EXPECT_EQ(rk_Conv::OleToDateTime(gLoginSecRec.aTime), time);
}

// Another station takes the number between our read of the highest ID and our insert:
// the event goes in under the next number instead of being lost.
TEST_P(LoginSec, ANumberTakenMeanwhileIsFollowedByTheNext) {
    LS::module().InitTable(kT, {dataPath});
    const QDateTime at(QDate(2026, 3, 14), QTime(9, 0, 0));
    // Takes number 1, so that the next event tries 2, the number the trigger waits for.
    ASSERT_TRUE(event(QStringLiteral("ANN"), at));
    if (isPg()) {
        // Before a row numbered 2 goes in, the trigger inserts its own row 2, and the event's
        // insert then meets a duplicate key. The test on SalesCode keeps the trigger's own insert
        // from setting it off again.
        exec(QStringLiteral("CREATE FUNCTION take_two() RETURNS trigger AS $$ BEGIN "
                            "IF NEW.ID = 2 AND NEW.SalesCode <> 'OTHER' THEN "
                            "INSERT INTO LogInSec (SalesCode, ID) VALUES ('OTHER', 2); END IF; "
                            "RETURN NEW; END $$ LANGUAGE plpgsql"));
        exec(QStringLiteral("CREATE TRIGGER take_two BEFORE INSERT ON LogInSec FOR EACH ROW EXECUTE FUNCTION take_two()"));
    } else {
        // The same for SQLite, which needs no test on SalesCode because it does not fire triggers
        // recursively by default.
        exec(QStringLiteral("CREATE TRIGGER take_two BEFORE INSERT ON LogInSec WHEN NEW.ID = 2 "
                            "BEGIN INSERT INTO LogInSec (SalesCode, ID) VALUES ('OTHER', 2); END"));
    }
    ASSERT_TRUE(event(QStringLiteral("BOB"), at)) << sqlErrLog().toStdString();
    // The refused statement also undoes the trigger's row, so reading the highest ID again would
    // give 2 once more. Reaching 3 takes counting on from the refused number.
    EXPECT_EQ(gLoginSecRec.ID, 3);
    // The refused number is an expected event and must not appear in the error log.
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(SalesCode) FROM LogInSec WHERE ID = 3")), QStringList{"BOB"});
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginSec, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
