// The mix-and-match tables: their packed records at the offsets the exchange files carry,
// the upgrades of older tables at start-up, the unique labels, codes and quantities, and
// the loads of Null columns.
#include "packedLayout.h"
#include "tablesFixture.h"

#include "tables/zolDBRK_MIXGroupLevels.h"
#include "tables/zolDBRK_MixGroups.h"
#include "tables/zolDBRK_MixItem.h"

using namespace tablesTest;
using packedLayout::K;
using zolDBRK_MIXGroupLevels::gMixGroupLevelsRec;
using zolDBRK_MixGroups::gMixGroupsRec;
namespace MixGroups = zolDBRK_MixGroups;
namespace L = zolDBRK_MIXGroupLevels;
namespace MixItems = zolDBRK_MixItem;

// Each offset is the sum of the widths before it, with no padding between fields. In the groups
// record Label ends at 4 + 32 = 36, where the 3-byte Code starts, and the 2-byte Built follows at
// 39 although that is odd. An item's own Code is 5 wide, not 3, so the two layouts cannot share
// offsets past 36.
TEST(MixRecordLayout, GroupsLevelsAndItemsPackAtTheirOffsetsBothWays) {
    packedLayout::expectRoundTrip(MixGroups::module(),
                                  {{"MixGroupUID", 0, K::Int32},
                                   {"Label", 4, K::Text, 32},
                                   {"Code", 36, K::Text, 3},
                                   {"Built", 39, K::Int16},
                                   {"StartDate", 41, K::Date},
                                   {"EndDate", 49, K::Date},
                                   {"Spare", 57, K::Text, 20},
                                   {"Loyalty", 77, K::Text, 1},
                                   {"AddlInfo", 78, K::Text, 30}},
                                  MixGroups::kPackedSize);
    // The size is repeated as a plain number because kPackedSize is also the value handed to the
    // call above. If the constant changed, only this line would still hold it to 78 + 30 = 108.
    EXPECT_EQ(MixGroups::kPackedSize, 108);
    packedLayout::expectRoundTrip(L::module(),
                                  {{"MixGroupLevelUID", 0, K::Int32},
                                   {"MixGroupUID", 4, K::Int32},
                                   {"QtyLevel", 8, K::Single},
                                   {"DiscountLevel", 12, K::Single},
                                   {"ChangeBy", 16, K::Text, 1}},
                                  L::kPackedSize);
    EXPECT_EQ(L::kPackedSize, 17);
    packedLayout::expectRoundTrip(MixItems::module(),
                                  {{"MixItemUID", 0, K::Int32},
                                   {"GroupLabel", 4, K::Text, 32},
                                   {"Code", 36, K::Text, 5},
                                   {"MixGroupUID", 41, K::Int32},
                                   {"InvUID", 45, K::Int32}},
                                  MixItems::kPackedSize);
    EXPECT_EQ(MixItems::kPackedSize, 49);
}

class MixTables : public TablesTest {
protected:
    // The base may skip the test when its engine is not to be had. A skip ends only the base's own
    // SetUp, so this one must ask IsSkipped itself before it opens anything. The records are
    // globals shared by the tests, hence the reset of all three modules first.
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        for (auto* m : {&MixGroups::module(), &L::module(), &MixItems::module()}) m->reset();
        openEngine();
        R::registry().install();
    }
    // Stands for one program start as far as these three tables go. Tests call it again on the
    // same database to see what a second start does.
    void initAll() {
        MixGroups::module().InitTable(R::tblMixGroups, {dataPath});
        L::module().InitTable(R::tblMixGroupLevels, {dataPath});
        MixItems::module().InitTable(R::tblMixItem, {dataPath});
    }
    // The declared width of a CHAR column, as the catalogue gives it.
    int widthOf(const QString& table, const QString& column) {
        for (const zolColumnInfo& c : M::Columns(table))
            if (c.name.compare(column, Qt::CaseInsensitive) == 0) return c.width;
        // No such column. -1 differs from any real width, so a missing column fails the caller's
        // comparison.
        return -1;
    }
    // Fills the shared record and inserts it, giving false when the table refuses the row.
    // ClearRecord comes first so that fields not set here, such as Loyalty, do not carry over from
    // the previous group. The record keeps these values afterwards.
    bool group(qint32 uid, const char* label, const char* code) {
        MixGroups::module().ClearRecord();
        gMixGroupsRec.MixGroupUID = uid;
        MixGroups::module().setFieldValue(QStringLiteral("Label"), QLatin1String(label));
        MixGroups::module().setFieldValue(QStringLiteral("Code"), QLatin1String(code));
        gMixGroupsRec.StartDate = 46000;
        gMixGroupsRec.EndDate = 46030;
        return M::DBOperation(R::tblMixGroups, opInsert, 0);
    }
    // ChangeBy defaults to a visible X, so a test can tell a value that was kept from one that was
    // blanked.
    bool level(qint32 uid, qint32 group, float qty, float discount, const char* changeBy = "X") {
        L::module().ClearRecord();
        gMixGroupLevelsRec.MixGroupLevelUID = uid;
        gMixGroupLevelsRec.MixGroupUID = group;
        gMixGroupLevelsRec.QtyLevel = qty;
        gMixGroupLevelsRec.DiscountLevel = discount;
        L::module().setFieldValue(QStringLiteral("ChangeBy"), QLatin1String(changeBy));
        return M::DBOperation(R::tblMixGroupLevels, opInsert, 0);
    }
    // The groups table of the layout before Loyalty and AddlInfo, with a one-character code.
    void oldGroups() {
        exec(QStringLiteral("CREATE TABLE MIXGROUPS (MixGroupUID INTEGER NOT NULL, Label CHAR (32), Code CHAR (1), "
                            "Built SMALLINT NOT NULL, StartDate DATE, EndDate DATE, Spare CHAR (20))"));
        // The code is already unique in the old table. The upgrade has to bring this index along
        // with the rows, which the two-row case below checks.
        exec(QStringLiteral("Create UNIQUE Index Index2 On MIXGROUPS (Code)"));
    }
    // Built is NOT NULL and so gets a 0; the dates and Spare are left Null. The code is bound as a
    // QVariant so that a case can pass a Null.
    void oldGroupRow(int uid, const QVariant& code) {
        exec(QStringLiteral("INSERT INTO MIXGROUPS (MixGroupUID, Label, Code, Built) VALUES (?, ?, ?, 0)"),
             {uid, QStringLiteral("Group %1").arg(uid), code});
    }
};

TEST_P(MixTables, NewTablesAreMadeAsDescribed) {
    initAll();
    const TableDef& g = M::gTableDefs().at(R::tblMixGroups);
    EXPECT_EQ(g.BaseName, QStringLiteral("MixGroups"));
    EXPECT_EQ(g.DisplayName, QStringLiteral("Mix Match Groups"));
    EXPECT_TRUE(g.FilePath.endsWith(QStringLiteral("MIXGROUPS.ZOL")));
    // The text is compared exactly, down to the two blanks after the first UNIQUE. Label and Code
    // each have a unique index of their own, so a group can be refused for either one alone.
    EXPECT_EQ(g.IndexSQL, QStringLiteral("Create UNIQUE  CLUSTERED Index Index0 On MIXGROUPS (MixGroupUID);"
                                         "Create UNIQUE Index Index1 On MIXGROUPS (Label);"
                                         "Create UNIQUE Index Index2 On MIXGROUPS (Code);"));
    EXPECT_EQ(M::gTableDefs().at(R::tblMixGroupLevels).CreateSQL,
              QStringLiteral("Create Table MIXGRPLV (MixGroupLevelUID INTEGER, MixGroupUID INTEGER, "
                             "QtyLevel Decimal (10,3), DiscountLevel Decimal (10,3), ChangeBy CHAR(1) NOT NULL);"));
    EXPECT_EQ(M::gTableDefs().at(R::tblMixItem).TableName, QStringLiteral("MIXItems"));
    EXPECT_EQ(M::gTableDefs().at(R::tblMixItem).DisplayName, QStringLiteral("Mix Match Items"));
    EXPECT_EQ(columnsOf(QStringLiteral("MIXGROUPS")).size(), 9);
}

// Each case: the table as an older start left it, then one start.
TEST_P(MixTables, UpgradesOfOlderTables) {
    // The loop below runs before, one start, check, and then a second start. The text in what is
    // more than a label: a case whose text contains "stay" must also leave the schema exactly as
    // before left it.
    struct Case {
        const char* what;
        std::function<void()> before;
        std::function<void()> check;
    };
    // In lower case and in table order, as columnsOf gives them. The two columns the old layout
    // lacks come last.
    const QStringList current = QStringList{"mixgroupuid", "label", "code", "built", "startdate", "enddate", "spare",
                                            "loyalty", "addlinfo"};
    const std::vector<Case> cases = {
        {"an empty old table is made anew",
         [&] { oldGroups(); },
         [&] {
             EXPECT_EQ(columnsOf(QStringLiteral("MIXGROUPS")), current);
             EXPECT_EQ(widthOf(QStringLiteral("MIXGROUPS"), QStringLiteral("Code")), 3);
         }},
        {"7 columns with a one-character code",
         [&] {
             oldGroups();
             oldGroupRow(1, QStringLiteral("A"));
             oldGroupRow(2, QStringLiteral("B"));
         },
         [&] {
             EXPECT_EQ(columnsOf(QStringLiteral("MIXGROUPS")), current);
             // The width is read from the catalogue because an insert alone proves little: SQLite,
             // for one, does not enforce a declared CHAR length and would take three characters in
             // a CHAR (1) column.
             EXPECT_EQ(widthOf(QStringLiteral("MIXGROUPS"), QStringLiteral("Code")), 3);
             EXPECT_EQ(rowsOf(QStringLiteral("MIXGROUPS"), QStringLiteral("MixGroupUID")).size(), 2);
             ASSERT_TRUE(M::OpenBySQL(QStringLiteral("SELECT * FROM MIXGROUPS ORDER BY MixGroupUID"), R::tblMixGroups));
             for (int row = 0; row < 2; ++row, M::goTableRS(R::tblMixGroups).MoveNext()) {
                 // Columns added to rows that already exist must hold blanks at their full width,
                 // 1 and 30, and not Null.
                 EXPECT_EQ(M::GetFieldValue(R::tblMixGroups, QStringLiteral("Loyalty")), QStringLiteral(" "));
                 EXPECT_EQ(M::GetFieldValue(R::tblMixGroups, QStringLiteral("AddlInfo")), QString(30, QLatin1Char(' ')));
             }
             EXPECT_TRUE(group(3, "Third", "ABC")) << "a three-character code fits";
             // The number and the label are new, so only the code can clash. "abc" against the
             // stored "ABC" shows that codes differing only in case count as the same.
             EXPECT_FALSE(group(4, "Fourth", "abc")) << "Index2 is unique on the code";
             EXPECT_TRUE(indexesOf(QStringLiteral("MIXGROUPS")).join(' ').contains(QStringLiteral("index2"),
                                                                                  Qt::CaseInsensitive));
         }},
        {"a Null code in the first row raises nothing",
         [&] {
             oldGroups();
             // A QVariant made from a type alone has no value and is bound as an SQL Null.
             oldGroupRow(1, QVariant(QMetaType::fromType<QString>()));
         },
         [&] {
             EXPECT_EQ(columnsOf(QStringLiteral("MIXGROUPS")), current);
             EXPECT_EQ(widthOf(QStringLiteral("MIXGROUPS"), QStringLiteral("Code")), 3);
         }},
        {"an empty table of the current layout stays as it is, made by no start again",
         [&] {
             initAll();
             // An index the program does not know of serves as a marker. Dropping and remaking the
             // table would lose it, so finding it after the start proves that the table was left
             // alone, which an empty table could not show by its rows.
             exec(QStringLiteral("CREATE INDEX MixGroupsOwnIndex ON MIXGROUPS (Spare)"));
         },
         [&] {
             EXPECT_TRUE(indexesOf(QStringLiteral("MIXGROUPS")).join(' ').contains(QStringLiteral("mixgroupsownindex"),
                                                                                  Qt::CaseInsensitive));
         }},
        {"9 columns stay as they are",
         [&] {
             initAll();
             ASSERT_TRUE(group(1, "One", "ONE"));
         },
         [&] { EXPECT_EQ(rowsOf(QStringLiteral("MIXGROUPS"), QStringLiteral("MixGroupUID")).size(), 1); }},
        {"levels of 4 columns get a blank ChangeBy",
         [&] {
             exec(QStringLiteral("CREATE TABLE MIXGRPLV (MixGroupLevelUID INTEGER, MixGroupUID INTEGER, "
                                 "QtyLevel Decimal (10,3), DiscountLevel Decimal (10,3))"));
             exec(QStringLiteral("INSERT INTO MIXGRPLV VALUES (1, 1, 2.5, 10)"));
         },
         [&] {
             // Position 4 is the fifth column. value() gives an empty string when there is none,
             // so a missing column fails the comparison and does not stop the run.
             EXPECT_EQ(columnsOf(QStringLiteral("MIXGRPLV")).value(4), QStringLiteral("changeby"));
             ASSERT_TRUE(M::OpenBySQL(QStringLiteral("SELECT * FROM MIXGRPLV"), R::tblMixGroupLevels));
             EXPECT_EQ(M::GetFieldValue(R::tblMixGroupLevels, 4).toString(), QStringLiteral(" "));
         }},
        {"levels of 5 columns stay as they are",
         [&] {
             initAll();
             ASSERT_TRUE(level(1, 1, 2.5f, 10));
         },
         [&] { EXPECT_EQ(column(QStringLiteral("SELECT ChangeBy FROM MIXGRPLV")), QStringList{"X"}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, so both tables are dropped before each one. What a case
        // does not make itself, initAll then makes new.
        exec(QStringLiteral("DROP TABLE IF EXISTS MIXGROUPS"));
        exec(QStringLiteral("DROP TABLE IF EXISTS MIXGRPLV"));
        c.before();
        // Taken after the case has set up its tables and before the start under test, for the
        // comparison at the end of the loop.
        const QStringList before = schema();
        ASSERT_NO_THROW(initAll());
        c.check();
        // This also covers the insert refused inside the two-row case: a duplicate key is an
        // expected answer and must not reach the error log.
        EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
        EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join('|').toStdString();
        const QStringList after = schema();
        ASSERT_NO_THROW(initAll());
        EXPECT_EQ(schema(), after) << "a second start changes nothing";
        // Applies to the three cases that start from the current layout. The others are meant to
        // change, so for them only the second start is held to the same schema.
        if (QLatin1String(c.what).contains(QLatin1String("stay"))) EXPECT_EQ(after, before);
    }
}

TEST_P(MixTables, RepeatedLabelsAndQuantitiesWithinAGroupAreRefused) {
    initAll();
    ASSERT_TRUE(group(1, "Summer", "SUM")) << sqlErrLog().toStdString();
    // Number and code are both new here, which leaves the label as the only possible clash.
    EXPECT_FALSE(group(2, "Summer", "WIN")) << "the label is taken";
    // WIN was also the code of the refused row. That it is accepted now shows the refusal left
    // nothing behind.
    EXPECT_TRUE(group(3, "Winter", "WIN"));
    ASSERT_TRUE(level(1, 1, 2, 5));
    // The level number and the discount differ from the first level, so the refusal comes from the
    // pair of group 1 and quantity 2.
    EXPECT_FALSE(level(2, 1, 2, 8)) << "the group has that quantity";
    EXPECT_TRUE(level(3, 3, 2, 8)) << "another group may";
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM MIXGRPLV")), QStringList{QStringLiteral("2")});
}

TEST_P(MixTables, ANullChangeByLoadsAsABlankNotAsTheLevelBefore) {
    initAll();
    // The current table declares ChangeBy NOT NULL and could not hold the row this test needs, so
    // it is replaced by one that allows a Null.
    exec(QStringLiteral("DROP TABLE MIXGRPLV"));
    exec(QStringLiteral("CREATE TABLE MIXGRPLV (MixGroupLevelUID INTEGER, MixGroupUID INTEGER, "
                        "QtyLevel Decimal (10,3), DiscountLevel Decimal (10,3), ChangeBy CHAR (1))"));
    exec(QStringLiteral("INSERT INTO MIXGRPLV VALUES (1, 1, 2, 5, 'X')"));
    // DiscountLevel and ChangeBy are left out and so are Null.
    exec(QStringLiteral("INSERT INTO MIXGRPLV (MixGroupLevelUID, MixGroupUID, QtyLevel) VALUES (2, 1, 4)"));
    ASSERT_TRUE(M::OpenBySQL(QStringLiteral("SELECT * FROM MIXGRPLV ORDER BY MixGroupLevelUID"), R::tblMixGroupLevels));
    R::LoadRecord(R::tblMixGroupLevels);
    // Must hold before moving on: the record has to carry the first row's X, or the blank found
    // later would prove nothing. The second load writes into this same record.
    ASSERT_EQ(gMixGroupLevelsRec.ChangeBy, QStringLiteral("X"));
    M::goTableRS(R::tblMixGroupLevels).MoveNext();
    R::LoadRecord(R::tblMixGroupLevels);
    EXPECT_EQ(gMixGroupLevelsRec.MixGroupLevelUID, 2);
    EXPECT_EQ(gMixGroupLevelsRec.QtyLevel, 4.0f);
    // 0, and not the 5 of the level before.
    EXPECT_EQ(gMixGroupLevelsRec.DiscountLevel, 0.0f);
    EXPECT_EQ(gMixGroupLevelsRec.ChangeBy, QStringLiteral(" "));
}

TEST_P(MixTables, ValueListsCarryNumbersUnquotedAndTheDatesWithTheirTime) {
    L::module().ClearRecord();
    gMixGroupLevelsRec.MixGroupLevelUID = 7;
    gMixGroupLevelsRec.MixGroupUID = 3;
    gMixGroupLevelsRec.QtyLevel = 2.5f;
    gMixGroupLevelsRec.DiscountLevel = 10;
    L::module().setFieldValue(QStringLiteral("ChangeBy"), QStringLiteral("'"));
    // Reading '''' from the left: the opening quote, the quote in the value written twice, and the
    // closing quote. The four numbers before it stand bare, and 10 has no decimals.
    EXPECT_EQ(L::module().InsertValues(), QStringLiteral("7,3,2.5,10,''''")) << "ChangeBy's quote is doubled";

    MixGroups::module().ClearRecord();
    gMixGroupsRec.MixGroupUID = 4;
    MixGroups::module().setFieldValue(QStringLiteral("Label"), QStringLiteral("Bob's"));
    gMixGroupsRec.StartDate = 46005.5;  // 12:00
    const QString v = MixGroups::module().InsertValues();
    // Label follows another rule than ChangeBy: its quote becomes a blank. "Bob s" is 5
    // characters, so 27 blanks fill it to 32. The cleared Code gives three blanks, Built is a bare
    // 0, and the quote at the end opens StartDate.
    EXPECT_TRUE(v.startsWith(QStringLiteral("4,'Bob s") + QString(27, QLatin1Char(' ')) + QStringLiteral("','   ',0,'"))) << v.toStdString();
    EXPECT_TRUE(v.contains(QStringLiteral(" 12:00:00"))) << v.toStdString();

    initAll();
    // Inserts the record filled above, so initAll must not disturb it. Clearing the record
    // afterwards makes sure that the date checked below comes from the table.
    ASSERT_TRUE(M::DBOperation(R::tblMixGroups, opInsert, 0)) << sqlErrLog().toStdString();
    MixGroups::module().ClearRecord();
    ASSERT_TRUE(M::OpenBySQL(QStringLiteral("SELECT * FROM MIXGROUPS"), R::tblMixGroups));
    R::LoadRecord(R::tblMixGroups);
    // The half day is in the insert's text but not in the column: 46005.5 goes in and 46005.0
    // comes back.
    EXPECT_EQ(gMixGroupsRec.StartDate, 46005.0) << "the DATE column keeps the day";
}

ZOL_ON_EVERY_ENGINE(MixTables);
