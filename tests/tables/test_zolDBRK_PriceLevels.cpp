// Price levels: the new table, the upgrade of older layouts up to 11 columns, the repair
// of the row numbers, a repair that fails, and the next number.
#include "tablesFixture.h"
#include "tables/zolDBRK_PriceLevels.h"

#include <QDate>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

using namespace tablesTest;
namespace PL = zolDBRK_PriceLevels;

namespace {

constexpr int kPriceLevelsTable = R::tblPriceLevels;
const QString k7Columns = QStringLiteral(
    "SL CHAR (8), Level CHAR (1), Amount decimal (18,2), Method SMALLINT, DeptCode CHAR(11), Vendor CHAR(15), "
    "AllItems CHAR(1)");
const QStringList kAllColumns = {"sl",       "level",  "amount",   "method",     "deptcode", "vendor",
                                 "allitems", "status", "uniqueid", "changedate", "updated"};

// One row of a fixture: item code, level, department, number (none: Null).
struct PLRow {
    const char* sl;
    const char* level;
    const char* dept;
    std::optional<int> id;
};

class PriceLevels : public TablesTest {
protected:
    // No engine is opened here: a test that needs an older table opens the engine and makes that
    // table itself, while the others let OpenAllTables do all of it.
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        PL::module().reset();
    }
    // A table of the old 10-column layout holding `rows`.
    void tenColumnTable(const std::vector<PLRow>& rows) {
        openEngine();
        exec(QStringLiteral("Create Table PriceLevel (") + k7Columns +
             QStringLiteral(", Status CHAR(1), UniqueID INTEGER, ChangeDate CHAR(8))"));
        exec(QStringLiteral("Create Index idx_0 On PriceLevel (SL, LEVEL)"));
        // The values are bound, so a row without a number passes an empty QVariant and is stored
        // as Null rather than as 0.
        for (const PLRow& r : rows)
            exec(QStringLiteral("INSERT INTO PriceLevel (SL, Level, Amount, Method, DeptCode, Vendor, AllItems, Status, "
                                "UniqueID, ChangeDate) VALUES (?, ?, 1.5, 1, ?, '', 'N', ' ', ?, '20200101')"),
                 {QLatin1String(r.sl), QLatin1String(r.level), QLatin1String(r.dept),
                  r.id ? QVariant(*r.id) : QVariant()});
        // Ends the setup, so that the OpenAllTables a test calls next meets the old table as a new
        // start would.
        M::reset();
    }
    // "SL|Level|Dept" of every row, and the numbers, each sorted.
    QStringList rowKeys() {
        // Trailing blanks are cut so that padded CHAR columns compare alike on both engines: item
        // ABC at level 1 without a department gives "ABC|1|".
        QStringList k = column(QStringLiteral("SELECT rtrim(SL) || '|' || rtrim(Level) || '|' || rtrim(DeptCode) FROM PriceLevel"));
        k.sort();
        return k;
    }
    QList<int> ids() {
        QList<int> out;
        // A Null number is shown as -1, which keeps it countable and sorts it first: the numbers 7
        // and Null give -1, 7.
        for (const QString& s : column(QStringLiteral("SELECT coalesce(UniqueID, -1) FROM PriceLevel"))) out << s.toInt();
        std::sort(out.begin(), out.end());
        return out;
    }
    int levelWidth() {
        // The name is compared without regard to case, as engines may report it folded; -1 means
        // that there is no such column.
        for (const zolColumnInfo& c : M::Columns(QStringLiteral("PriceLevel")))
            if (c.name.compare(QLatin1String("Level"), Qt::CaseInsensitive) == 0) return c.width;
        return -1;
    }
    // True when the database refuses a second row numbered `id`.
    bool refusesNumber(int id) {
        QSqlQuery q(M::goConnection());
        // The statement runs straight on the connection, so an expected refusal does not reach the
        // error log that the tests want empty. If it is not refused, the row ZZ stays in the
        // table, so rows and numbers are to be checked before this call.
        return !q.exec(QStringLiteral("INSERT INTO PriceLevel (SL, Level, UniqueID) VALUES ('ZZ', 'A', %1)").arg(id));
    }
};

TEST_P(PriceLevels, ANewTableHasElevenColumnsAndItsFiveIndexes) {
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_EQ(columnsOf(QStringLiteral("PriceLevel")), kAllColumns);
    EXPECT_EQ(indexesOf(QStringLiteral("PriceLevel")).size(), 5);
    // The old layouts declare Level as CHAR(1); the width 3 tells the current one.
    EXPECT_EQ(levelWidth(), 3);
    exec(QStringLiteral("INSERT INTO PriceLevel (SL, Level, UniqueID) VALUES ('A', '1', 7)"));
    EXPECT_TRUE(refusesNumber(7));
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

// A 7-column table passes every generation in one start: blank Status, numbers 2 to 4,
// today's ChangeDate, Level CHAR(3), idx_0 to idx_4 with idx_4 unique, Updated Null. The
// next start changes nothing.
TEST_P(PriceLevels, ASevenColumnTableGrowsToElevenInOneStart) {
    openEngine();
    exec(QStringLiteral("Create Table PriceLevel (") + k7Columns + QLatin1Char(')'));
    exec(QStringLiteral("Create Index idx_0 On PriceLevel (SL, LEVEL)"));
    for (const char* sl : {"ZED", "ALPHA", "MID"})
        exec(QStringLiteral("INSERT INTO PriceLevel VALUES (?, '1', 2.5, 1, '', '', 'N')"), {QLatin1String(sl)});
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());

    EXPECT_EQ(columnsOf(QStringLiteral("PriceLevel")), kAllColumns);
    // One count tests all the conditions together: it is 3 only if each of the three rows meets
    // every one of them.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM PriceLevel WHERE Status IS NOT NULL AND rtrim(Status) = '' "
                                    "AND Updated IS NULL AND ChangeDate = ?"),
                     {QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))}),
              QStringList{QStringLiteral("3")});
    EXPECT_EQ(ids(), (QList<int>{2, 3, 4}));
    EXPECT_EQ(levelWidth(), 3);
    QStringList idx = indexesOf(QStringLiteral("PriceLevel"));
    EXPECT_EQ(idx.size(), 5) << idx.join(QLatin1Char(',')).toStdString();
    // An index name may carry the table's name in front, so only its ending is compared.
    for (int i = 0; i <= 4; ++i)
        EXPECT_TRUE(std::any_of(idx.begin(), idx.end(), [i](const QString& s) { return s.endsWith(QStringLiteral("idx_%1").arg(i)); }))
            << i;
    EXPECT_TRUE(refusesNumber(3)) << "idx_4 is unique";
    // SQLite does not enforce CHAR lengths, so there this passes at any width and levelWidth above
    // is the real check; on PostgreSQL a column still one character wide would refuse the text.
    exec(QStringLiteral("UPDATE PriceLevel SET Level = 'ABC' WHERE rtrim(SL) = 'MID'"));
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(Level) FROM PriceLevel WHERE rtrim(SL) = 'MID'")),
              QStringList{QStringLiteral("ABC")});

    // The whole schema is taken as a snapshot, so a second start that rebuilt, renamed or added
    // something in it would show.
    const QStringList before = schema();
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_EQ(schema(), before);
    EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

// The repair of a 10-column table's numbers, one case per fixture.
struct RepairCase {
    const char* name;
    std::vector<PLRow> rows;
    QList<int> ids;       // the numbers afterwards
    QStringList keys;     // "SL|Level|Dept" of the rows left
};

TEST_P(PriceLevels, TheRepairOfTenColumnTables) {
    // Rows alike in item, level and department shrink to the one with the lowest number. Rows that
    // differ but share a number are kept and one is renumbered: D1 and D2 both hold 4 and end as 4
    // and 5, while XYZ keeps 2. A Null row beside 7 is first numbered 8 and then removed as the
    // higher of two equals.
    const RepairCase cases[] = {
        {"the higher of two equal item rows goes",
         {{"ABC", "1", "", 5}, {"ABC", "1", "", 9}},
         {5},
         {"ABC|1|"}},
        {"a Null row is numbered above the highest, then goes",
         {{"ABC", "1", "", 7}, {"ABC", "1", "", std::nullopt}},
         {7},
         {"ABC|1|"}},
        {"of four equal rows the lowest number stays",
         {{"ABC", "1", "", 3}, {"ABC", "1", "", 1}, {"ABC", "1", "", 4}, {"ABC", "1", "", 2}},
         {1},
         {"ABC|1|"}},
        {"department rows sharing a number are told apart",
         {{"", "1", "D1", 4}, {"", "1", "D2", 4}, {"XYZ", "2", "", 2}},
         {2, 4, 5},
         {"XYZ|2|", "|1|D1", "|1|D2"}},
        {"rows without numbers are numbered from 1",
         {{"A", "1", "", std::nullopt}, {"B", "1", "", std::nullopt}},
         {1, 2},
         {"A|1|", "B|1|"}},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        tenColumnTable(c.rows);
        ASSERT_TRUE(R::OpenAllTables());
        EXPECT_EQ(ids(), c.ids);
        // Both sides are sorted by the same QString order, so the cases need not know in which
        // order the engine returns rows.
        QStringList keys = c.keys;
        keys.sort();
        EXPECT_EQ(rowKeys(), keys);
        EXPECT_EQ(columnsOf(QStringLiteral("PriceLevel")).size(), 11);
        // The lowest expected number is surely in the table, so its refusal shows that the unique
        // index was made after the repair.
        EXPECT_TRUE(refusesNumber(c.ids.front()));
        EXPECT_FALSE(M::InTransaction());
        EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
        // Each case makes the table anew with Create Table, which would fail if the table of the
        // case before were still there.
        exec(QStringLiteral("DROP TABLE PriceLevel"));
        M::reset();
    }
}

// A removal the database refuses rolls the repair back (the Null row keeps its Null), leaves
// no transaction open and the table at 10 columns; the next start, the refusal gone, ends
// the upgrade.
TEST_P(PriceLevels, AFailedRepairLeavesTenColumnsAndRunsAgain) {
    tenColumnTable({{"ABC", "1", "", 7}, {"ABC", "1", "", std::nullopt}});
    // tenColumnTable ended with M::reset(), so the engine is opened again before its connection is
    // used for the trigger.
    openEngine();
    QSqlQuery q(M::goConnection());
    // Both triggers refuse any DELETE on the table. PostgreSQL needs a function for it and folds
    // the unquoted table name to lower case, while SQLite raises the error inside the trigger
    // itself.
    if (isPg()) {
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE FUNCTION no_delete() RETURNS trigger LANGUAGE plpgsql AS "
                                          "$$ BEGIN RAISE EXCEPTION 'deleting is refused'; END $$")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON pricelevel FOR EACH ROW "
                                          "EXECUTE FUNCTION no_delete()")));
    } else {
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON PriceLevel BEGIN "
                                          "SELECT RAISE(ABORT, 'deleting is refused'); END")));
    }
    M::reset();
    // The start as a whole still succeeds: a repair that fails costs this table its upgrade, not
    // the opening of the tables.
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_FALSE(M::InTransaction());
    EXPECT_EQ(columnsOf(QStringLiteral("PriceLevel")).size(), 10);
    EXPECT_EQ(ids(), (QList<int>{-1, 7})) << "the numbering was rolled back with the removal";
    EXPECT_FALSE(sqlErrLog().isEmpty());

    // A new query is made because M::reset() and a new start came after the first one was bound to
    // its connection.
    QSqlQuery drop(M::goConnection());
    // PostgreSQL wants the table named when a trigger is dropped; SQLite does not accept that
    // clause.
    ASSERT_TRUE(drop.exec(QStringLiteral("DROP TRIGGER no_delete") + (isPg() ? QStringLiteral(" ON pricelevel") : QString())));
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_EQ(columnsOf(QStringLiteral("PriceLevel")).size(), 11);
    // The second run repeats the repair from the beginning: the Null row is numbered 8, then
    // removed as the double of 7.
    EXPECT_EQ(ids(), QList<int>{7});
}

TEST_P(PriceLevels, NextUniqueIDFollowsTheHighestNumber) {
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_EQ(PL::NextUniqueID(), 0) << "an empty table";
    // The highest number is neither the first nor the last row, and the Null row must not count:
    // 41 gives 42.
    exec(QStringLiteral("INSERT INTO PriceLevel (SL, Level, UniqueID) VALUES ('A', '1', NULL), ('B', '1', 41), ('C', '1', 7)"));
    EXPECT_EQ(PL::NextUniqueID(), 42);
}

// A Null column loads as blanks or 0, never as the row before's value.
TEST_P(PriceLevels, NullColumnsLoadAsBlanksOrZero) {
    ASSERT_TRUE(R::OpenAllTables());
    exec(QStringLiteral("INSERT INTO PriceLevel (SL, Level, Amount, Method, DeptCode, UniqueID) VALUES "
                        "('A', '1', 3.25, 2, 'D1', 17), ('B', '1', NULL, NULL, NULL, NULL)"));
    // Key 0 is item and level, so these two fields are all the opGetEqual below needs to find row
    // A.
    PL::module().setFieldValue(QStringLiteral("SL"), QStringLiteral("A"));
    PL::module().setFieldValue(QStringLiteral("Level"), QStringLiteral("1"));
    ASSERT_TRUE(M::DBOperation(kPriceLevelsTable, opGetEqual, 0));
    EXPECT_EQ(PL::gPriceLevelsRec.UniqueID, 17);
    EXPECT_FLOAT_EQ(PL::gPriceLevelsRec.Amount, 3.25f);
    // Row A is loaded first with a value in each field checked, so anything left over from it
    // would show in row B, whose columns are Null.
    ASSERT_TRUE(M::DBOperation(kPriceLevelsTable, opGetNext, 0));
    EXPECT_EQ(PL::gPriceLevelsRec.SL, QStringLiteral("B       "));
    EXPECT_EQ(PL::gPriceLevelsRec.UniqueID, 0);
    EXPECT_EQ(PL::gPriceLevelsRec.Method, 0);
    EXPECT_EQ(PL::gPriceLevelsRec.Amount, 0.0f);
    EXPECT_EQ(PL::gPriceLevelsRec.DeptCode, QString(11, QLatin1Char(' ')));
}

TEST_P(PriceLevels, KeysFollowTheIndexes) {
    ASSERT_TRUE(R::OpenAllTables());
    auto& m = PL::module();
    // The numbers are zero-based positions in kAllColumns: key 1 is DeptCode and Level (4, 1), key
    // 3 is AllItems, Level and ChangeDate (6, 1, 9). A key that does not exist gives the single
    // value -1.
    EXPECT_EQ(keyOrdinals(m, kPriceLevelsTable, 0), (std::vector<int>{0, 1}));
    EXPECT_EQ(keyOrdinals(m, kPriceLevelsTable, 1), (std::vector<int>{4, 1}));
    EXPECT_EQ(keyOrdinals(m, kPriceLevelsTable, 2), (std::vector<int>{5, 1}));
    EXPECT_EQ(keyOrdinals(m, kPriceLevelsTable, 3), (std::vector<int>{6, 1, 9}));
    EXPECT_EQ(keyOrdinals(m, kPriceLevelsTable, 4), (std::vector<int>{8}));
    EXPECT_EQ(keyOrdinals(m, kPriceLevelsTable, 5), (std::vector<int>{-1}));
}

ZOL_ON_EVERY_ENGINE(PriceLevels);

}  // namespace
