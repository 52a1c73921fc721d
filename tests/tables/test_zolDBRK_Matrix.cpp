// The matrix tables: their records at the layout's offsets, the tables as created, the
// one-character axis identifier on its wide column, the unique names and cells, and the
// value lists of the deleted-rows log.
#include "packedLayout.h"
#include "tablesFixture.h"

#include "tables/zolDBRK_MtxItem.h"
#include "tables/zolDBRK_matrixGroups.h"
#include "tables/zolDBRK_mtxGroupAxises.h"

using namespace tablesTest;
using packedLayout::K;
using zolDBRK_matrixGroups::gMatrixGroupsRec;
using zolDBRK_mtxGroupAxises::gMtxGroupAxisesRec;
using zolDBRK_MtxItem::gMtxItemRec;
namespace G = zolDBRK_matrixGroups;
namespace A = zolDBRK_mtxGroupAxises;
namespace MatrixItems = zolDBRK_MtxItem;

// The offsets and widths are spelled out by hand, so a moved or resized field fails here before it
// can misread stored records. AxisID takes one character in its record although its column is 32
// wide, a difference the axis test below relies on.
TEST(MatrixRecordLayout, GroupsAxesAndItemsPackAtTheirOffsets) {
    packedLayout::expectRoundTrip(G::module(),
                                  {{"GroupUID", 0, K::Int32},
                                   {"GroupName", 4, K::Text, 32},
                                   {"xAxisLabel", 36, K::Text, 32},
                                   {"yAxisLabel", 68, K::Text, 32},
                                   {"zAxisLabel", 100, K::Text, 32},
                                   {"InvUID", 132, K::Int32},
                                   {"ItemID", 136, K::Text, 15},
                                   {"Cost", 151, K::Cur},
                                   {"Price", 159, K::Cur},
                                   {"MatrixExists", 167, K::Int16},
                                   {"MatrixBuilt", 169, K::Int16}},
                                  G::kPackedSize);
    // The last field starts at 169 and takes two bytes, which gives 171. The literal pins the
    // constant that the round trip above was itself given.
    EXPECT_EQ(G::kPackedSize, 171);
    packedLayout::expectRoundTrip(A::module(),
                                  {{"GroupAxisUID", 0, K::Int32},
                                   {"GroupUID", 4, K::Int32},
                                   {"AxisID", 8, K::Text, 1},
                                   {"Position", 9, K::Int16},
                                   {"AxisValue", 11, K::Text, 32}},
                                  A::kPackedSize);
    EXPECT_EQ(A::kPackedSize, 43);
    packedLayout::expectRoundTrip(MatrixItems::module(),
                                  {{"InvUID", 0, K::Int32},
                                   {"MatrixGroupUID", 4, K::Int32},
                                   {"xAxisValue", 8, K::Text, 32},
                                   {"yAxisValue", 40, K::Text, 32},
                                   {"zAxisValue", 72, K::Text, 32},
                                   {"xpos", 104, K::Int16},
                                   {"Ypos", 106, K::Int16},
                                   {"Zpos", 108, K::Int16}},
                                  MatrixItems::kPackedSize);
    EXPECT_EQ(MatrixItems::kPackedSize, 110);
}

// Each case gives a module, its table number, a key number and the columns expected of that key,
// as positions counted from 0 in table order. The order within a list matters, since it is the
// order in which the key compares.
TEST(MatrixRecordLayout, KeysGiveTheirColumnsInOrder) {
    struct Case {
        zolDBRK_Frame::TableModule* m;
        int table, key;
        // A lone -1 stands for a key the table does not have. Each table has one such case, just
        // past its last key.
        std::vector<int> ordinals;
    };
    // For example, key 3 of the axis table is {1, 4}, the group number and then the axis value;
    // key 4 of the items is {1, 5, 6, 7}, the group and its three positions.
    const Case cases[] = {
        {&G::module(), 27, 0, {0}},       {&G::module(), 27, 1, {1}},       {&G::module(), 27, 2, {0, 2}},
        {&G::module(), 27, 3, {0, 3}},    {&G::module(), 27, 4, {0, 4}},    {&G::module(), 27, 5, {5}},
        {&G::module(), 27, 6, {6}},       {&G::module(), 27, 7, {-1}},      {&A::module(), 28, 0, {0}},
        {&A::module(), 28, 1, {1}},       {&A::module(), 28, 2, {0, 2}},    {&A::module(), 28, 3, {1, 4}},
        {&A::module(), 28, 4, {1, 2}},    {&A::module(), 28, 5, {0, 2, 3}}, {&A::module(), 28, 6, {1, 2, 3}},
        {&A::module(), 28, 7, {-1}},      {&MatrixItems::module(), 29, 0, {0, 1}},    {&MatrixItems::module(), 29, 1, {1, 2, 3}},
        {&MatrixItems::module(), 29, 2, {1, 2, 3, 4}}, {&MatrixItems::module(), 29, 3, {0}},    {&MatrixItems::module(), 29, 4, {1, 5, 6, 7}},
        {&MatrixItems::module(), 29, 5, {-1}},
    };
    // This test opens no engine and installs no registry, so it sizes the table list itself. The
    // keys are asked for by table number, up to 29, and the list must be long enough to be indexed
    // by it.
    M::giTableCount = R::kTableCount;
    M::gTableDefs().resize(R::kTableCount);
    for (const Case& c : cases) {
        // The trace names the table and the key, because all the cases share one comparison and
        // its line number would not tell them apart.
        SCOPED_TRACE(testing::Message() << "table " << c.table << " key " << c.key);
        EXPECT_EQ(keyOrdinals(*c.m, c.table, c.key), c.ordinals);
    }
}

// Each test gets cleared modules, an open engine and the three matrix tables. The helpers insert
// rows through the shared records, so what a record holds after a call is that call's row,
// accepted or not.
class MatrixTables : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        // A skip in the base SetUp ends that function alone, so it has to be checked here before
        // an engine is opened.
        if (IsSkipped()) return;
        // The modules outlive a test, and the layout tests above fill them, so they are reset
        // before use.
        for (auto* m : {&G::module(), &A::module(), &MatrixItems::module()}) m->reset();
        openEngine();
        R::registry().install();
        G::module().InitTable(R::tblMatrixGroups, {dataPath});
        A::module().InitTable(R::tblMtxGroupAxises, {dataPath});
        MatrixItems::module().InitTable(R::tblMtxItem, {dataPath});
    }
    // Numbers go straight into the record, while text goes through setFieldValue, which fits it to
    // the field's width. The y and z labels stay as ClearRecord leaves them. The result is false
    // when one of the unique indexes refuses the row.
    bool group(qint32 uid, const char* name, const char* xLabel, qint32 invUid, const char* itemId) {
        G::module().ClearRecord();
        gMatrixGroupsRec.GroupUID = uid;
        G::module().setFieldValue(QStringLiteral("GroupName"), QLatin1String(name));
        G::module().setFieldValue(QStringLiteral("xAxisLabel"), QLatin1String(xLabel));
        gMatrixGroupsRec.InvUID = invUid;
        G::module().setFieldValue(QStringLiteral("ItemID"), QLatin1String(itemId));
        return M::DBOperation(R::tblMatrixGroups, opInsert, 0);
    }
    // The z value and the z position are left as ClearRecord sets them, so two items in one group
    // share a cell when x and y agree.
    bool item(qint32 invUid, qint32 group, const char* x, const char* y, qint16 xpos, qint16 ypos) {
        MatrixItems::module().ClearRecord();
        gMtxItemRec.InvUID = invUid;
        gMtxItemRec.MatrixGroupUID = group;
        MatrixItems::module().setFieldValue(QStringLiteral("xAxisValue"), QLatin1String(x));
        MatrixItems::module().setFieldValue(QStringLiteral("yAxisValue"), QLatin1String(y));
        gMtxItemRec.xpos = xpos;
        gMtxItemRec.Ypos = ypos;
        return M::DBOperation(R::tblMtxItem, opInsert, 0);
    }
};

// The statements are compared as exact text, odd spaces included, so a change of spacing fails
// here as well as a change of type.
TEST_P(MatrixTables, TablesAreMadeAsDescribed) {
    const TableDef& g = M::gTableDefs().at(R::tblMatrixGroups);
    EXPECT_EQ(g.TableName, QStringLiteral("MTXGRPS"));
    EXPECT_EQ(g.BaseName, QStringLiteral("MatrixGroups"));
    EXPECT_EQ(g.DisplayName, QStringLiteral("Matrix Groups"));
    EXPECT_TRUE(g.FilePath.endsWith(QStringLiteral("MTXGRPS.ZOL")));
    EXPECT_EQ(g.CreateSQL,
              QStringLiteral("Create Table MTXGRPS (GroupUID INTEGER, GroupName CHAR (32), xAxisLabel CHAR (32), "
                             "yAxisLabel CHAR (32), zAxisLabel CHAR (32), InvUID INTEGER , ItemID CHAR (15), "
                             "Cost Decimal (18,2), Price Decimal (18,2), MatrixExists SMALLINT, MatrixBuilt SMALLINT );"));
    const TableDef& a = M::gTableDefs().at(R::tblMtxGroupAxises);
    EXPECT_EQ(a.DisplayName, QStringLiteral("MATRIX GROUP AXIS"));
    EXPECT_EQ(a.BaseName, QStringLiteral("MtxGrpAxis"));
    // AxisID is CHAR (32) here against one character in the record.
    EXPECT_EQ(a.CreateSQL, QStringLiteral("Create Table MTXGRPAXIS (GroupAxisUID INTEGER, GroupUID INTEGER, "
                                          "AxisID CHAR (32), Position SMALLINT, AxisValue CHAR (32) );"));
    // There is one statement for each of the axis table's keys, 0 to 6.
    EXPECT_EQ(a.IndexSQL.count(QLatin1Char(';')), 7);
    const TableDef& i = M::gTableDefs().at(R::tblMtxItem);
    EXPECT_EQ(i.TableName, QStringLiteral("MtxItem"));
    EXPECT_EQ(i.CreateSQL, QStringLiteral("Create Table MtxItem (InvUID INTEGER, MatrixGroupUID INTEGER not null, "
                                          "xAxisValue CHAR (32), yAxisValue CHAR (32), zAxisValue CHAR (32), "
                                          "xpos SMALLINT not null , Ypos SMALLINT not null, Zpos SMALLINT not null );"));
    // The index numbers match the key numbers, and their columns stand in the same order as the
    // positions in the key test. A change to one has to be made in the other.
    EXPECT_EQ(i.IndexSQL,
              QStringLiteral("Create UNIQUE  CLUSTERED Index Index0 On MtxItem (invuid,MatrixGroupUID);"
                             "Create Index Index1 On MtxItem (MatrixGroupUID, xAxisValue, yAxisValue);"
                             "Create UNIQUE Index Index2 On MtxItem (MatrixGroupUID, xAxisValue, yAxisValue, zAxisValue);"
                             "Create Index Index3 On MtxItem (InvUID);"
                             "Create UNIQUE Index Index4 On MtxItem (MatrixGroupUID, xpos, ypos, zpos);"));
    EXPECT_EQ(columnsOf(QStringLiteral("MTXGRPS")).size(), 11);
    EXPECT_EQ(columnsOf(QStringLiteral("MTXGRPAXIS")).size(), 5);
    EXPECT_EQ(columnsOf(QStringLiteral("MtxItem")).size(), 8);
    // An empty log shows that the tables and indexes were made without an SQL error being
    // recorded.
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

// The record has room for one character of an identifier that the column may hold in full. Loading
// and saving such a row therefore shortens it, here from SIZE to S.
TEST_P(MatrixTables, AnAxisIdHeldWideLoadsItsFirstCharacterAndSavesThatBack) {
    // The row is written by plain SQL because the record could not carry more than the S.
    exec(QStringLiteral("INSERT INTO MTXGRPAXIS (GroupAxisUID, GroupUID, AxisID, Position, AxisValue) "
                        "VALUES (7, 3, 'SIZE', 2, 'Small')"));
    A::module().ClearRecord();
    gMtxGroupAxisesRec.GroupAxisUID = 7;
    ASSERT_TRUE(M::DBOperation(R::tblMtxGroupAxises, opGetEqual, 0));
    EXPECT_EQ(gMtxGroupAxisesRec.AxisID, QStringLiteral("S"));
    EXPECT_EQ(gMtxGroupAxisesRec.AxisValue, QStringLiteral("Small").leftJustified(32));
    // Position is the one field changed, yet the update writes AxisID as well, and that is what
    // replaces SIZE.
    gMtxGroupAxisesRec.Position = 4;
    ASSERT_TRUE(M::DBOperation(R::tblMtxGroupAxises, opUpdate, 0)) << sqlErrLog().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT AxisID FROM MTXGRPAXIS")).value(0).trimmed(), QStringLiteral("S"));
    EXPECT_EQ(column(QStringLiteral("SELECT Position FROM MTXGRPAXIS")), QStringList{QStringLiteral("4")});
    // A new row writes its one character too.
    A::module().ClearRecord();
    gMtxGroupAxisesRec.GroupAxisUID = 8;
    gMtxGroupAxisesRec.GroupUID = 3;
    // COLOUR is cut to its first character as it enters the record, so the insert never sees the
    // rest.
    A::module().setFieldValue(QStringLiteral("AxisID"), QStringLiteral("COLOUR"));
    ASSERT_TRUE(M::DBOperation(R::tblMtxGroupAxises, opInsert, 0)) << sqlErrLog().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT AxisID FROM MTXGRPAXIS WHERE GroupAxisUID = 8")).value(0).trimmed(),
              QStringLiteral("C"));
}

// Each refused insert repeats one unique value and differs in the others, so the refusal can be
// traced to a single index.
TEST_P(MatrixTables, UniqueNamesItemsAndCells) {
    ASSERT_TRUE(group(1, "Shirts", "Size", 100, "SHIRT")) << sqlErrLog().toStdString();
    // The name differs from the first row's by its capital alone, so the unique index on it must
    // compare without regard to case on both engines.
    EXPECT_FALSE(group(2, "shirts", "Colour", 101, "SHIRT2")) << "Index1: the name is taken";
    EXPECT_EQ(M::gsDBMessage, QStringLiteral("Duplicate Key"));
    EXPECT_TRUE(group(3, "Pants", "Size", 102, "PANTS")) << "Index2 pairs the x-axis label with the group";
    // Item 100 already belongs to group 1, while the group number, the name and the item code are
    // all new.
    EXPECT_FALSE(group(4, "Hats", "Size", 100, "HAT")) << "Index5: the group item is another group's";
    // The code PANTS was taken by group 3, whose insert just above must have succeeded for this
    // one to fail.
    EXPECT_FALSE(group(5, "Socks", "Size", 103, "PANTS")) << "Index6: the item code is taken";

    ASSERT_TRUE(item(500, 1, "S", "Red", 1, 1)) << sqlErrLog().toStdString();
    // The item and the positions are new, but the same group already has S and Red with a blank z
    // value.
    EXPECT_FALSE(item(501, 1, "S", "Red", 2, 2)) << "Index2: a second item in the cell";
    EXPECT_FALSE(item(502, 1, "M", "Blue", 1, 1)) << "Index4: a second item at the positions";
    EXPECT_FALSE(item(500, 1, "L", "Red", 3, 1)) << "Index0: the item stands in the group already";
    // All three unique indexes on items include the group number, so the same item, values and
    // positions are free again in group 3.
    EXPECT_TRUE(item(500, 3, "S", "Red", 1, 1)) << "another group may hold the item and the cell";
    // Two rows remain of the five tried, so the refused inserts left nothing behind.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM MtxItem")), QStringList{QStringLiteral("2")});

    // Key 2 finds the group with both its number and its x-axis label.
    G::module().ClearRecord();
    // The group number alone would find this row. The lookup after it gives the right number with
    // the wrong label and must fail, which shows that the label is compared too.
    gMatrixGroupsRec.GroupUID = 3;
    G::module().setFieldValue(QStringLiteral("xAxisLabel"), QStringLiteral("Size"));
    ASSERT_TRUE(M::DBOperation(R::tblMatrixGroups, opGetEqual, 2));
    EXPECT_EQ(gMatrixGroupsRec.GroupName.trimmed(), QStringLiteral("Pants"));
    G::module().ClearRecord();
    gMatrixGroupsRec.GroupUID = 3;
    G::module().setFieldValue(QStringLiteral("xAxisLabel"), QStringLiteral("Colour"));
    EXPECT_FALSE(M::DBOperation(R::tblMatrixGroups, opGetEqual, 2));
}

TEST_P(MatrixTables, AQuoteInAnItemCodeIsStoredAsABlank) {
    // A quote would end the text literal in the insert statement, so it goes out as a blank. One
    // character replaces one, and the code keeps its length.
    ASSERT_TRUE(group(1, "Shirts", "Size", 100, "BOB'S")) << sqlErrLog().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT ItemID FROM MTXGRPS")).value(0).trimmed(), QStringLiteral("BOB S"));
}

// The list is built from the record without a row being written. Numbers stand bare, and text is
// quoted at the width of the record's field, not of the column.
TEST_P(MatrixTables, AxisValueListHoldsTheOneCharacterAndTheFullWidthValue) {
    A::module().ClearRecord();
    gMtxGroupAxisesRec.GroupAxisUID = 7;
    gMtxGroupAxisesRec.GroupUID = 3;
    A::module().setFieldValue(QStringLiteral("AxisID"), QStringLiteral("X"));
    gMtxGroupAxisesRec.Position = 2;
    A::module().setFieldValue(QStringLiteral("AxisValue"), QStringLiteral("Red"));
    // Red is followed by 29 blanks to fill its 32 characters, while the axis identifier is written
    // as its single character although the column is wider.
    EXPECT_EQ(A::module().InsertValues(), QStringLiteral("7,3,'X',2,'Red") + QString(29, QLatin1Char(' ')) +
                                              QLatin1Char('\''));
}

// A TEST_P does not run until its fixture is instantiated, so without this line the cases on
// MatrixTables would not be run.
ZOL_ON_EVERY_ENGINE(MatrixTables);
