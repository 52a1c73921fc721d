// The connection and the whole-table operations of the record engine, on SQLite and on
// PostgreSQL alike.
#include "recordsFixture.h"

#include "common/zolError.h"
#include "records/ZolDBRK_MSDE_Internal.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;

namespace {

// The column order matters to the tests below: Vendor is field 1, counted from 0, and the five
// columns are the count FieldCount has to give. Both engines get this same text, though DATETIME
// is no PostgreSQL type and neither engine's grammar takes the comma before the closing bracket,
// so the record engine has to translate it before it runs.
const QString kCreatePoTable = QStringLiteral(
    "Create Table %1 (PONumber CHAR (10) NOT NULL, Vendor CHAR (8), Amount MONEY, Qty SMALLINT DEFAULT (0), "
    "Placed DATETIME, );");
// Two statements in one text, each ended by its semicolon; a single arg() call fills both %1
// places. The index names carry no table name here, but in the database they are expected as
// poheader_idx_1 and poheader_idx_2.
const QString kIndexPoTable = QStringLiteral("Create UNIQUE  CLUSTERED Index idx_1 On %1 (PONumber);"
                                      "Create Index idx_2 On %1 (Vendor,PONumber);");

// Only fills the descriptor in slot t; no statement runs here. The table comes into being at the
// first OpenTable(t), which is why tests that need it call OpenTable right after this.
void describe(int t, const QString& name) {
    TableDef& d = M::gTableDefs()[t];
    d.TableName = name;
    d.CreateSQL = kCreatePoTable.arg(name);
    d.IndexSQL = kIndexPoTable.arg(name);
}

// Reads the catalogue directly, so the result does not lean on the engine's own table functions.
// Names come back in lower case, which lets one expected list serve both engines. A query that
// fails gives an empty list, which then shows up as a mismatch in the caller.
QStringList indexesOf(const QString& table, bool pg) {
    QSqlQuery q(M::goConnection());
    if (pg) {
        q.prepare(QStringLiteral("SELECT indexname FROM pg_indexes WHERE tablename = lower(?) ORDER BY indexname"));
    } else {
        // The comparison with tbl_name is exact in case, so the caller must pass the table's name
        // as it was created; the PostgreSQL branch lowers it instead, because unquoted names are
        // stored in lower case there.
        q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? ORDER BY name"));
    }
    q.addBindValue(table);
    q.exec();
    QStringList out;
    while (q.next()) out << q.value(0).toString().toLower();
    return out;
}

}  // namespace

class Tables : public EngineTest {};

// Creating and opening take two calls: the first OpenTable finds no table, runs the descriptor's
// CREATE and index texts without showing a box, and returns false; the second finds the table and
// opens it.
TEST_P(Tables, MissingTableIsCreatedWithItsIndexesThenOpens) {
    ASSERT_TRUE(open());
    describe(36, QStringLiteral("POHeader"));
    EXPECT_FALSE(M::TableExists(QStringLiteral("POHeader")));
    EXPECT_FALSE(M::OpenTable(36)) << "the pass that creates the table reports False";
    EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(M::TableExists(QStringLiteral("POHeader")));
    EXPECT_EQ(indexesOf(QStringLiteral("POHeader"), isPg()),
              (QStringList{QStringLiteral("poheader_idx_1"), QStringLiteral("poheader_idx_2")}));
    EXPECT_TRUE(M::OpenTable(36));
    // An open table is marked with -1 and one that failed to open with 0, so the tests compare the
    // number and not a truth value.
    EXPECT_EQ(M::gTableDefs()[36].IsOpen, -1);
    EXPECT_EQ(M::FieldCount(36), 5);
}

TEST_P(Tables, OpenErrorOfAnotherKindIsReportedNotAnsweredWithCreate) {
    ASSERT_TRUE(open());
    describe(36, QStringLiteral("POHeader"));
    // False is the expected result of the creating pass. POHeader has to exist from here on, or
    // the check at the end that it is still there would prove nothing.
    ASSERT_FALSE(M::OpenTable(36));
    // The table exists but its descriptor now names a bad CREATE; a failing open must not
    // lead to a CREATE. Make the open fail by a name that is no identifier.
    M::gTableDefs()[37].TableName = QStringLiteral("POLine; DROP TABLE POHeader");
    // The text creates X, not the table the descriptor names, so looking for X afterwards tells
    // whether the CREATE text was run.
    M::gTableDefs()[37].CreateSQL = QStringLiteral("Create Table X (a INT);");
    EXPECT_FALSE(M::OpenTable(37));
    EXPECT_FALSE(M::TableExists(QStringLiteral("X")));
    // Still there, so the second statement contained in the table name was not carried out.
    EXPECT_TRUE(M::TableExists(QStringLiteral("POHeader")));
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_TRUE(prompter->shown[0].text.contains(QLatin1String("Open Table Error")));
}

// The descriptor gets a name but no CreateSQL, so there is nothing to create the missing table
// from: one box appears and the slot stays at 0.
TEST_P(Tables, MissingTableWithoutCreateTextGivesTheOpenTableErrorBox) {
    ASSERT_TRUE(open());
    M::gTableDefs()[36].TableName = QStringLiteral("POHeader");
    EXPECT_FALSE(M::OpenTable(36));
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_TRUE(prompter->shown[0].text.contains(QLatin1String("    Open Table Error    "))) << prompter->shown[0].text.toStdString();
    EXPECT_EQ(M::gTableDefs()[36].IsOpen, 0);
}

// Slot 17 is given no name by this test. Opening it succeeds at the first call and marks it open,
// unlike a named table that is missing.
TEST_P(Tables, BlankTableNameOpensWithoutStatement) {
    ASSERT_TRUE(open());
    EXPECT_TRUE(M::OpenTable(17));
    EXPECT_EQ(M::gTableDefs()[17].IsOpen, -1);
}

TEST_P(Tables, TableExistsIsExactApartFromCase) {
    ASSERT_TRUE(open());
    describe(36, QStringLiteral("POHeader"));
    M::OpenTable(36);
    // Starts as the opposite of the expected value, so the true seen below must have been written
    // by TableExists.
    bool looked = false;
    EXPECT_TRUE(M::TableExists(QStringLiteral("poheader"), &looked));
    EXPECT_TRUE(looked);
    // A leading blank is not trimmed away; the next two names check that neither a shorter nor a
    // longer name matches.
    EXPECT_FALSE(M::TableExists(QStringLiteral(" POHeader")));
    EXPECT_FALSE(M::TableExists(QStringLiteral("POHead")));
    EXPECT_FALSE(M::TableExists(QStringLiteral("POHeaderX")));
}

// A false result alone cannot tell "no such table" from "could not ask"; the second argument makes
// the difference. Here the table was created, yet the answer is false with looked set to false.
TEST_P(Tables, TableExistsThatCannotLookSaysSo) {
    ASSERT_TRUE(open());
    describe(36, QStringLiteral("POHeader"));
    M::OpenTable(36);
    // Closing alone would not be enough, since the engine can connect again on the next call. The
    // lines below therefore also take away what a new connection needs: the SQLite file or a
    // reachable server.
    M::goConnection().close();
    // The database cannot be reached any more.
    if (!isPg()) QFile::remove(dataPath + QStringLiteral("/zol.db"));
    else M::gsServer = QStringLiteral("/nonexistent-socket-dir:5999");
    bool looked = true;
    EXPECT_FALSE(M::TableExists(QStringLiteral("POHeader"), &looked));
    EXPECT_FALSE(looked);
    EXPECT_TRUE(sqlErrLog().contains(" [EXE FAIL]"));
    EXPECT_FALSE(M::OpenTable(36));
    // The whole list is compared, so the failed TableExists and the failed OpenTable together show
    // exactly one box.
    EXPECT_EQ(prompter->texts(), QStringList{QStringLiteral("Failed to connect to database. ")});
}

TEST_P(Tables, ListTablesGivesEachNameAfterABar) {
    ASSERT_TRUE(open());
    int t = 36;
    for (const QString& n : {QStringLiteral("POHeader"), QStringLiteral("POHeader12"), QStringLiteral("POHeaderX"),
                             QStringLiteral("POLine")}) {
        describe(t, n);
        M::OpenTable(t++);
    }
    // The argument works as a prefix: POHeader, POHeader12 and POHeaderX match, POLine does not.
    const QString list = M::ListTables(QStringLiteral("POHeader"));
    // The bar comes before each name, so "|poheader|poheader12" splits into an empty first part
    // and two names. The check for the leading bar makes sure that the part removed below is that
    // empty one.
    QStringList names = list.split(QLatin1Char('|'));
    ASSERT_TRUE(list.startsWith(QLatin1Char('|')));
    names.removeFirst();
    // Case and order may differ between the engines, so both are evened out before the comparison.
    for (QString& n : names) n = n.toLower();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("poheader"), QStringLiteral("poheader12"), QStringLiteral("poheaderx")}));
    // Without a match the result is empty, with no lone bar.
    EXPECT_EQ(M::ListTables(QStringLiteral("Nothing")), QString());
}

// PostgreSQL: the catalogue statements that tell which tables there are and what columns
// a table has give what information_schema gives, row for row, whatever the columns' types
// (a domain's, an array, a dropped column's place, a view's columns).
TEST_P(Tables, ThePostgreSqlCatalogueReadsAgreeWithTheInformationSchema) {
    if (!isPg()) GTEST_SKIP() << "PostgreSQL's catalogue";
    ASSERT_TRUE(open());
    EXPECT_FALSE(M::TableExists(QStringLiteral("CatalogueA")));  // the connection made
    for (const char* sql : {
             "CREATE DOMAIN catalogue_code AS CHAR(6) NOT NULL",
             "CREATE TABLE CatalogueA (Code CHAR(8) NOT NULL, Name VARCHAR(40), Amount NUMERIC(18,4), Rate NUMERIC, "
             "Whole INTEGER NOT NULL, Small SMALLINT, Big BIGINT, Real4 REAL, Real8 DOUBLE PRECISION, Day DATE, "
             "Stamp TIMESTAMP, Flag BOOLEAN, Blob BYTEA, Notes TEXT, Bits BIT(3), Tags TEXT[], Own catalogue_code, Gone INTEGER)",
             "ALTER TABLE CatalogueA DROP COLUMN Gone",
             "ALTER TABLE CatalogueA ADD COLUMN zol_walkid bigint GENERATED BY DEFAULT AS IDENTITY",
             "CREATE TABLE CatalogueB (Code CHAR(3))",
             "CREATE VIEW CatalogueV AS SELECT Code, Amount FROM CatalogueA"}) {
        ASSERT_TRUE(QSqlQuery(M::goConnection()).exec(QString::fromLatin1(sql))) << sql;
    }
    // Turns a result into one text per row, with its values joined by bars. A null becomes
    // "<null>" so that it differs from an empty text. A null table name means that the statement
    // has no placeholder, so nothing is bound.
    const auto rows = [](const QString& sql, const QString& table) {
        QSqlQuery q(M::goConnection());
        q.prepare(sql);
        if (!table.isNull()) q.addBindValue(table);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QStringList out;
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < q.record().count(); ++c) row << (q.value(c).isNull() ? QStringLiteral("<null>") : q.value(c).toString());
            out << row.join(QLatin1Char('|'));
        }
        return out;
    };
    // The reference the engine's query is measured against, with the same columns in the same
    // order. It leaves out zol_walkid, which the engine's column list is expected not to show.
    const QString viewColumns = QStringLiteral(
        "SELECT column_name, data_type, character_maximum_length, numeric_scale, is_nullable, udt_name FROM "
        "information_schema.columns WHERE table_schema = current_schema() AND table_name = lower(?) AND "
        "column_name <> 'zol_walkid' ORDER BY ordinal_position");
    // The names cover mixed case, lower case, a view and a table that does not exist; for the
    // last, both queries must give no rows.
    for (const QString& table : {QStringLiteral("CatalogueA"), QStringLiteral("catalogueb"), QStringLiteral("CatalogueV"),
                                 QStringLiteral("Nowhere")}) {
        const QStringList expected = rows(viewColumns, table);
        EXPECT_EQ(rows(M::detail::pgColumnsQuery(), table), expected) << table.toStdString();
        EXPECT_EQ(int(M::Columns(table).size()), int(expected.size())) << table.toStdString();
    }
    // CatalogueA is created with 18 columns; dropping Gone leaves 17, and the added zol_walkid is
    // not counted. The fixed number also keeps two empty results from passing as agreement.
    EXPECT_EQ(rows(M::detail::pgColumnsQuery(), QStringLiteral("CatalogueA")).size(), 17);
    const QStringList tables = rows(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                                   "current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name"),
                                    QString());
    // Makes sure the reference list holds a real table and no view before the engine's list is
    // compared with it, order included.
    EXPECT_TRUE(tables.contains(QStringLiteral("cataloguea")) && !tables.contains(QStringLiteral("cataloguev")));
    EXPECT_EQ(rows(M::dialect().listTablesQuery(), QString()), tables);
    EXPECT_TRUE(M::TableExists(QStringLiteral("CATALOGUEB")));
    EXPECT_FALSE(M::TableExists(QStringLiteral("CatalogueV")));
}

// CountRows takes its text by reference: a blank one is replaced by the table's name, while a
// given one is used as the FROM part, with its parameters bound in order.
TEST_P(Tables, CountRowsWithBlankTextCountsTheTableAndHandsBackItsName) {
    ASSERT_TRUE(open());
    describe(36, QStringLiteral("POHeader"));
    M::OpenTable(36);
    for (const char* po : {"A1", "A2", "B1"})
        ASSERT_EQ(M::Execute(QStringLiteral("INSERT INTO POHeader (PONumber, Vendor) VALUES (?, ?)"),
                             {QString::fromLatin1(po), QStringLiteral("V")}),
                  1);
    QString from;
    EXPECT_EQ(M::CountRows(36, from), 3);
    EXPECT_EQ(from, QStringLiteral("POHeader"));
    QString where = QStringLiteral("POHeader WHERE PONumber >= ?");
    // The lower-case "a2" has to match without regard to case: A2 and B1 count, A1 does not. By
    // plain byte values both capital letters would sort before "a" and the count would be 0.
    EXPECT_EQ(M::CountRows(36, where, {QStringLiteral("a2")}), 2);
}

// The second call finds no Vendor column any more and returns false without a box, so a rename can
// be repeated without disturbing the user.
TEST_P(Tables, RenameColumnTrueThenFalseAndNoTrailingBlank) {
    ASSERT_TRUE(open());
    describe(36, QStringLiteral("POHeader"));
    M::OpenTable(36);
    EXPECT_TRUE(M::RenameColumn(QStringLiteral("POHeader"), QStringLiteral("Vendor"), QStringLiteral("VendorID")));
    EXPECT_FALSE(M::RenameColumn(QStringLiteral("POHeader"), QStringLiteral("Vendor"), QStringLiteral("VendorID")));
    // Field names are read from the open table, so it is reopened before field 1 is asked for its
    // new name.
    ASSERT_TRUE(M::ReopenTable(36));
    EXPECT_EQ(M::GetFieldName(36, 1).toLower(), QStringLiteral("vendorid"));
    EXPECT_TRUE(prompter->shown.empty());
}

// Adding a column that is already there is an ordinary false: neither a box nor a line in the
// error log may come of it. The count then rises from 5 to 6, not to 7.
TEST_P(Tables, AddColumnOnceThenQuietlyFalse) {
    ASSERT_TRUE(open());
    describe(36, QStringLiteral("POHeader"));
    M::OpenTable(36);
    EXPECT_TRUE(M::AddColumn(36, QStringLiteral("Notes"), QStringLiteral("CHAR (20)")));
    EXPECT_FALSE(M::AddColumn(36, QStringLiteral("Notes"), QStringLiteral("CHAR (20)")));
    EXPECT_TRUE(prompter->shown.empty());
    EXPECT_TRUE(sqlErrLog().isEmpty());
    ASSERT_TRUE(M::ReopenTable(36));
    EXPECT_EQ(M::FieldCount(36), 6);
}

TEST_P(Tables, AlterColumnWidensInPlaceKeepingRowsAndIndexes) {
    ASSERT_TRUE(open());
    describe(36, QStringLiteral("POHeader"));
    M::OpenTable(36);
    M::Execute(QStringLiteral("INSERT INTO POHeader (PONumber, Vendor) VALUES (?, ?)"), {QStringLiteral("P1"), QStringLiteral("abc")});
    // The second round alters the column to the type it already has and must succeed just like the
    // first, so an upgrade step can run again.
    for (int round = 0; round < 2; ++round) {
        bool ok = false;
        EXPECT_EQ(M::ExecuteSQL(QStringLiteral("ALTER TABLE POHeader ALTER COLUMN Vendor CHAR (12)"), {}, M::ExecMode::Upgrade, &ok), -1);
        EXPECT_TRUE(ok);
    }
    ASSERT_TRUE(M::ReopenTable(36));
    // "abc" now reads back with nine blanks, filled up to the new width of 12.
    EXPECT_EQ(M::GetFieldValue(36, 1).toString(), QStringLiteral("abc         "));
    // idx_2 covers the altered Vendor column, so it is the index most exposed to the change; it
    // must remain under the same name.
    EXPECT_EQ(indexesOf(QStringLiteral("POHeader"), isPg()),
              (QStringList{QStringLiteral("poheader_idx_1"), QStringLiteral("poheader_idx_2")}));
    QString where = QStringLiteral("POHeader WHERE Vendor = ?");
    // The altered column still compares without case: "ABC" finds the stored "abc".
    EXPECT_EQ(M::CountRows(36, where, {QStringLiteral("ABC")}), 1);
    // A column that does not exist gives 0, where a successful ALTER gives -1.
    EXPECT_EQ(M::ExecuteSQL(QStringLiteral("ALTER TABLE POHeader ALTER COLUMN NoSuch CHAR (12)"), {}, M::ExecMode::Upgrade), 0);
    // The column keeps its default.
    EXPECT_EQ(M::ExecuteSQL(QStringLiteral("ALTER TABLE POHeader ALTER COLUMN Qty INT"), {}, M::ExecMode::Upgrade), -1);
    M::Execute(QStringLiteral("INSERT INTO POHeader (PONumber) VALUES (?)"), {QStringLiteral("P2")});
    where = QStringLiteral("POHeader WHERE Qty = ?");
    // P1 was inserted while Qty was SMALLINT and P2 after it became INT. Neither insert names Qty,
    // so a count of 2 shows that the default 0 survived the change of type.
    EXPECT_EQ(M::CountRows(36, where, {0}), 2) << "both rows took the default";
    EXPECT_TRUE(prompter->shown.empty());
}

TEST_P(Tables, TruncateEmptiesTheTable) {
    ASSERT_TRUE(open());
    describe(36, QStringLiteral("POHeader"));
    M::OpenTable(36);
    M::Execute(QStringLiteral("INSERT INTO POHeader (PONumber) VALUES (?)"), {QStringLiteral("X")});
    EXPECT_TRUE(M::TruncateTable(36));
    EXPECT_EQ(M::CountRows(36), 0);
    // Slot 35 names a table that was never created, so truncating it has to fail with a box
    // instead of passing as already empty.
    M::gTableDefs()[35].TableName = QStringLiteral("Missing");
    EXPECT_FALSE(M::TruncateTable(35));
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_TRUE(prompter->shown[0].text.startsWith(QLatin1String("Unable To Purge Table\r\r")));
}

// Vendor holds "ABC  " and "abc", which must count as equal. PONumber gets a dash at the end so
// that these two differ there ("ABC  -" and "abc-"); without it they would collide in the unique
// index, which compares text in the same way.
TEST_P(Tables, TextComparesWithoutCaseAndTrailingBlanks) {
    ASSERT_TRUE(open());
    describe(36, QStringLiteral("POHeader"));
    M::OpenTable(36);
    for (const char* po : {"abd", "ABC  ", "abb", "abc", "ABE"})
        M::Execute(QStringLiteral("INSERT INTO POHeader (PONumber, Vendor) VALUES (?, ?)"),
                   {QString::fromLatin1(po) + QStringLiteral("-"), QString::fromLatin1(po)});
    QString where = QStringLiteral("POHeader WHERE Vendor = ?");
    EXPECT_EQ(M::CountRows(36, where, {QStringLiteral("ABC  ")}), 2);
    where = QStringLiteral("POHeader WHERE Vendor = ?");
    EXPECT_EQ(M::CountRows(36, where, {QStringLiteral("abc")}), 2);
    // The expected order is abb, the two abc rows, abd, ABE. By byte values the capital ABC and
    // ABE would come first, so abb in first place shows that sorting ignores case too.
    ASSERT_TRUE(M::OpenBySQL(QStringLiteral("SELECT * FROM POHeader ORDER BY Vendor"), 36)) << sqlErrLog().toStdString();
    QStringList order;
    zolRowSet& rs = M::goTableRS(36);
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) order << rs.Value(1).toString();
    ASSERT_EQ(order.size(), 5);
    EXPECT_EQ(order[0], QStringLiteral("abb     ")) << "CHAR(8) reads back padded";
    // The two equal rows may come in either order, so they are compared trimmed and in lower case.
    EXPECT_EQ(order[1].trimmed().toLower(), QStringLiteral("abc"));
    EXPECT_EQ(order[2].trimmed().toLower(), QStringLiteral("abc"));
    EXPECT_EQ(order[3].trimmed().toLower(), QStringLiteral("abd"));
}

TEST_P(Tables, TraceHoldsTheStepsButNeverThePassword) {
    // The blanks around the value test that it is trimmed when read; the trace is then searched
    // for the beginning of the password only, so even a part of it would be found.
    setting(QStringLiteral("DATABASE"), QStringLiteral("Password"), QStringLiteral("  s3cret-Pw  "));
    ASSERT_TRUE(open());
    EXPECT_EQ(M::gsPassword, QStringLiteral("s3cret-Pw"));
    const QByteArray t = trace();
    EXPECT_FALSE(t.contains("s3cret"));
    EXPECT_TRUE(t.contains("Server Status = 1\r\n"));
    if (isPg()) return;  // trust authentication: the password is not asked for
    EXPECT_EQ(M::gsUserName, QStringLiteral("sa"));
    // The start of the trace is compared as one text, which fixes the order of the steps as well
    // as their wording: server set, connect, then the status.
    EXPECT_TRUE(t.startsWith("zol.db\r\nServername = \r\nset Server \r\nServer set \r\nConnect now  sa\r\n"
                             "Server Status = 1\r\n"))
        << t.toStdString();
    EXPECT_TRUE(t.contains("Time verified\r\n"));
    EXPECT_FALSE(t.contains("s3cret"));
}

// Appended at every start, the trace stays bounded: once it holds 200,000 bytes the next
// start keeps whole lines of its last 8,000 and goes on after them.
TEST_P(Tables, TraceIsCutBackLikeTheLog) {
    QByteArray old;
    // Each line carries its number, so no two are alike and the check of the last 200 bytes below
    // can only match the true end of the old text.
    for (int i = 0; old.size() < 200000; ++i) old += "an old start's line " + QByteArray::number(i) + "\r\n";
    ASSERT_TRUE(zolTest::writeAll(progPath + QStringLiteral("/52.txt"), old));
    ASSERT_TRUE(open());
    const QByteArray t = trace();
    // At most 8,000 old bytes are kept, which leaves up to 2,000 for the lines of this start.
    EXPECT_LT(t.size(), 8000 + 2000) << "cut back, then this start's lines";
    // A cut at a fixed number of bytes can fall inside a line; the trace must then begin at the
    // next whole one.
    EXPECT_TRUE(t.startsWith("an old start's line ")) << "whole lines only";
    EXPECT_TRUE(t.contains(old.right(200)));
    EXPECT_TRUE(t.contains("Server Status = 1\r\n"));
}

TEST_P(Tables, MissingDatabaseShowsTheBoxAndEndsTheProgram) {
    setting(QStringLiteral("DATABASE"), QStringLiteral("DBName"), QStringLiteral("nowhere_db"));
    // In the "fast" style the child process is forked and runs the statement at once, so it keeps
    // the setting saved above and the fixture's folders.
    GTEST_FLAG_SET(death_test_style, "fast");
    // OpenDatabase ends the process here, so it runs in a child. The headless prompter prints the
    // box's text to stderr, the one output EXPECT_EXIT matches against its pattern.
    EXPECT_EXIT(
        {
            rk_Prompt::install(std::make_unique<rk_Prompt::HeadlessPrompter>(
                [](const QString& s) { fprintf(stderr, "%s\n", qPrintable(s)); }));
            ZolDBRK_MSDE::giTableCount = 43;
            ZolDBRK_MSDE::OpenDatabase();
        },
        testing::ExitedWithCode(1), "Database not found\\.");
    // The trace is read back from disk; what the child changed in its own memory is not visible in
    // this process.
    EXPECT_TRUE(trace().contains("Database Create\r\n"));
    EXPECT_FALSE(QFileInfo::exists(dataPath + QStringLiteral("/nowhere_db"))) << "no database is ever created";
}

INSTANTIATE_TEST_SUITE_P(Engines, Tables, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);

// A wrong server or a refused login: the box, and the password nowhere.
TEST(Connection, RefusedLoginShowsTheBoxWithoutThePassword) {
    ZOL_REQUIRE_PG();
    zolTest::freshSettings();
    // This test does not use the Tables fixture, so it clears the engine's state and sets up its
    // folder and prompter itself.
    ZolDBRK_MSDE::reset();
    zolTest::TempDir dir;
    goDataPath().setDataPath(dir.path());
    rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("PATHS"), QStringLiteral("ProgramFolder"), dir.path());
    // install() takes ownership, and the raw pointer is kept to read the boxes. It must not be
    // used after the previous prompter is put back at the end.
    auto* p = new rk_Prompt::ScriptedPrompter;
    auto prev = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(p));
    const auto pg = *zolTest::pgServer();
    const QString db = QStringLiteral("DATABASE");
    // Two ways to fail: a server that answers but does not know the user, and a known user with a
    // server that cannot be reached.
    for (const auto& [server, user] : {std::pair{pg.host + QLatin1Char(':') + QString::number(pg.port), QStringLiteral("nobody_x")},
                                      std::pair{QStringLiteral("/nonexistent-socket-dir:5999"), pg.user}}) {
        // Emptied for each round, so that the first and last boxes checked below belong to this
        // attempt.
        p->shown.clear();
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, db, QStringLiteral("Engine"), QStringLiteral("PSQL"));
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, db, QStringLiteral("Server"), server);
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, db, QStringLiteral("UserName"), user);
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, db, QStringLiteral("Password"), QStringLiteral("Hunter2-pw"));
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, db, QStringLiteral("DBName"), QStringLiteral("zol"));
        ZolDBRK_MSDE::giTableCount = 43;
        EXPECT_FALSE(ZolDBRK_MSDE::OpenDatabase());
        ASSERT_GE(p->shown.size(), 1u);
        EXPECT_EQ(p->shown[0].title, QStringLiteral("ZOL MSDE"));
        EXPECT_EQ(p->shown[0].icon, rk_Prompt::Icon::Critical);
        for (const auto& b : p->shown) EXPECT_FALSE(b.text.contains(QLatin1String("Hunter2"))) << b.text.toStdString();
        EXPECT_TRUE(p->shown.back().text.startsWith(QLatin1String("Database Error\r")));
        EXPECT_FALSE(zolTest::readAll(dir.file(QStringLiteral("52.txt"))).contains("Hunter2"));
        EXPECT_FALSE(zolTest::readAll(dir.file(QStringLiteral("SQLERR.log"))).contains("Hunter2"));
        // The second round must start from an engine without the state of the failed attempt; the
        // table count is therefore set again before each open.
        ZolDBRK_MSDE::reset();
    }
    rk_Prompt::install(std::move(prev));
}

// A date text reads as the same local date and time whichever form it was stored in, and
// exactly as the text forms tried one by one read it (the rule the engine always had).
TEST(ColumnValue, DateTextsReadAsTheirTextFormsReadThem) {
    zolColumnInfo date;
    date.kind = zolColumnInfo::Kind::Date;
    // The slower rule that tries the text forms one by one serves as the reference for both loops.
    const auto byForms = [](const QString& s) { return ZolDBRK_MSDE::detail::dateByTextForms(s); };
    const char* const texts[] = {"2026-12-19 09:45:12.345", "2026-12-19 09:45:12", "2026-12-19T09:45:12.007",
                                 "2026-12-19T23:59:59", "2026-12-19 09:45", "2026-12-19", "1899-12-30",
                                 "2099-12-31 00:00:00", "2024-02-29 12:00:00.000", " 2026-01-02 03:04:05 "};
    for (const char* t : texts) {
        const QString s = QString::fromLatin1(t);
        // The text goes in untrimmed, while the reference gets it trimmed, so the last sample
        // checks that ColumnValue drops the outer blanks itself.
        const QVariant got = M::ColumnValue(s, date);
        const QVariant want = byForms(s.trimmed());
        // Without this check, two results that are both no date could compare equal and pass.
        ASSERT_EQ(want.metaType().id(), QMetaType::QDateTime) << t;
        EXPECT_TRUE(ZolDBRK_MSDE::detail::storedDateTime(s.trimmed()).isValid()) << t << ": read by position";
        ASSERT_EQ(got.metaType().id(), QMetaType::QDateTime) << t;
        EXPECT_EQ(got.toDateTime(), want.toDateTime()) << t;
        // Two QDateTime values are equal when they mean the same instant, even in different time
        // specs, so the spec, the date and the time are compared separately.
        EXPECT_EQ(got.toDateTime().timeSpec(), want.toDateTime().timeSpec()) << t;
        EXPECT_EQ(got.toDateTime().date(), want.toDateTime().date()) << t;
        EXPECT_EQ(got.toDateTime().time(), want.toDateTime().time()) << t;
    }
    // Texts the stored forms do not cover (an impossible day, another separator, a letter)
    // go on to the same rule as before.
    for (const char* t : {"2026-02-30", "2026-13-01 00:00:00", "2026/12/19", "2026-12-19X09:45:12", "2026-12-1a",
                          "2026-12-19 24:00:00", "2026-12-19T09:45", "12/19/2026 9:45:12 AM"}) {
        const QString s = QString::fromLatin1(t);
        // The reader by position must refuse these texts rather than guess. "2026-02-30" has its
        // digits in the right places but names no real day, and "2026-12-19T09:45" lacks the
        // seconds, though the same form with a blank is accepted above.
        EXPECT_FALSE(ZolDBRK_MSDE::detail::storedDateTime(s).isValid()) << t;
        // Compared as plain variants, because some of these texts need not give a date at all;
        // whatever the reference returns is what ColumnValue must return.
        EXPECT_EQ(M::ColumnValue(s, date), byForms(s)) << t;
    }
}
