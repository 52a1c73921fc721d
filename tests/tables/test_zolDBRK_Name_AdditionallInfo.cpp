// Customer and vendor additional information: the 121-byte packed records, the numbering of
// an old three-column table's rows, the mark of an older table's rows as the hub's, the next
// row number, and the blank row.
#include "packedLayout.h"
#include "tablesFixture.h"
#include "tables/zolDBRK_Name_AdditionallInfo.h"
#include "tables/zolDBRK_Vendor_AdditionallInfo.h"

using namespace tablesTest;
using namespace packedLayout;
namespace NA = zolDBRK_Name_AdditionallInfo;
namespace VA = zolDBRK_Vendor_AdditionallInfo;
using NA::gNameAdditionalInfoRec;
using VA::gVendorAdditionalInfoRec;

TEST(AdditionalInfoRecordLayout, BothPackToThe121ByteRecordAndBack) {
    NA::module().reset();
    VA::module().reset();
    expectRoundTrip(NA::module(), {{"ARCode", 0, K::Text, 15}, {"DefinitionID", 15, K::Int16},
                                   {"Info", 17, K::Text, 100}, {"UID", 117, K::Int32}}, 121);
    expectRoundTrip(VA::module(), {{"APCode", 0, K::Text, 15}, {"DefinitionID", 15, K::Int16},
                                   {"Info", 17, K::Text, 100}, {"UID", 117, K::Int32}}, 121);
    // Where a value came from is the store's own: never in the file, never taken from it.
    for (zolDBRK_Frame::TableModule* m : {&NA::module(), &VA::module()}) {
        m->ClearRecord();
        const QByteArray blank = m->Pack();
        ASSERT_TRUE(m->setFieldValue(QStringLiteral("Origin"), QStringLiteral("H")));
        EXPECT_EQ(m->Pack(), blank);
        rk_Packed::Reader r(blank.constData(), blank.size());
        ASSERT_TRUE(m->Unpack(r));
        EXPECT_EQ(m->fieldValue(QStringLiteral("Origin")).toString(), QStringLiteral("H"));
    }
}

// One case per table: its number, SQL name, code column, and the indexes of a new table.
struct AITable {
    int t;
    const char* name;
    const char* code;
    int newIndexes;
};
const AITable kAITables[] = {
    {R::tblNameAdditionalInfo, "NameAdditionalInfo", "ARCode", 4},
    {R::tblVendorAdditionalInfo, "VENDORAI", "APCode", 3},
};

class AdditionalInfo : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        NA::module().reset();
        VA::module().reset();
    }
    QStringList uidsByCode(const AITable& a) {
        return column(QStringLiteral("SELECT rtrim(%1) || ':' || UID FROM %2 ORDER BY UID").arg(QLatin1String(a.code),
                                                                                                 QLatin1String(a.name)));
    }
    QStringList originsByCode(const AITable& a) {
        return column(QStringLiteral("SELECT rtrim(%1) || ':' || coalesce(rtrim(Origin), '') FROM %2 ORDER BY UID")
                          .arg(QLatin1String(a.code), QLatin1String(a.name)));
    }
};

TEST_P(AdditionalInfo, NewTablesHaveTheirIndexes) {
    ASSERT_TRUE(R::OpenAllTables());
    for (const AITable& a : kAITables) {
        EXPECT_EQ(columnsOf(QLatin1String(a.name)).size(), 5) << a.name;
        EXPECT_EQ(indexesOf(QLatin1String(a.name)).size(), a.newIndexes) << a.name;
    }
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

// An old table without row numbers gets UIDs 1 to n in the order it holds its rows, the four
// indexes of an upgraded table (a second row of a code and definition is then refused), and
// the next start changes nothing.
TEST_P(AdditionalInfo, OldThreeColumnTablesGetRowNumbersOneToN) {
    openEngine();
    for (const AITable& a : kAITables) {
        exec(QStringLiteral("Create Table %1 (%2 CHAR (15) NOT NULL, DefinitionID SMALLINT, Info CHAR (100))")
                 .arg(QLatin1String(a.name), QLatin1String(a.code)));
        exec(QStringLiteral("Create Index idx_0 On %1 (%2)").arg(QLatin1String(a.name), QLatin1String(a.code)));
        exec(QStringLiteral("Create Index idx_2 On %1 (DefinitionID)").arg(QLatin1String(a.name)));
        for (const char* code : {"ZED", "ALPHA", "MID"})
            exec(QStringLiteral("INSERT INTO %1 (%2, DefinitionID, Info) VALUES (?, 3, 'x')")
                     .arg(QLatin1String(a.name), QLatin1String(a.code)),
                 {QLatin1String(code)});
    }
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    for (const AITable& a : kAITables) {
        EXPECT_EQ(uidsByCode(a), (QStringList{"ZED:1", "ALPHA:2", "MID:3"})) << a.name;
        EXPECT_EQ(indexesOf(QLatin1String(a.name)).size(), 4) << a.name;
        // The pair of code and definition is unique now.
        exec(QStringLiteral("DELETE FROM %1 WHERE UID = 3").arg(QLatin1String(a.name)));
    }
    NA::module().setFieldValue(QStringLiteral("ARCode"), QStringLiteral("ZED"));
    gNameAdditionalInfoRec.DefinitionID = 3;
    gNameAdditionalInfoRec.UID = 99;
    EXPECT_FALSE(M::DBOperation(R::tblNameAdditionalInfo, opInsert, 0));
    EXPECT_EQ(M::gsDBMessage, QStringLiteral("Duplicate Key"));
    VA::module().setFieldValue(QStringLiteral("APCode"), QStringLiteral("ALPHA"));
    gVendorAdditionalInfoRec.DefinitionID = 3;
    gVendorAdditionalInfoRec.UID = 98;
    EXPECT_FALSE(M::DBOperation(R::tblVendorAdditionalInfo, opInsert, 0));
    EXPECT_EQ(M::gsDBMessage, QStringLiteral("Duplicate Key"));

    const QStringList before = schema();
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_EQ(schema(), before);
    for (const AITable& a : kAITables) {
        EXPECT_EQ(uidsByCode(a), (QStringList{"ZED:1", "ALPHA:2"})) << a.name;
        EXPECT_EQ(originsByCode(a), (QStringList{"ZED:H", "ALPHA:H"})) << a.name;
    }
    EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

// A table of the layout before the store kept where a value came from: every row it holds
// is marked the hub's once (the hub's set of the night before left no other), a row written
// here after is not, and the next start marks nothing again.
TEST_P(AdditionalInfo, FourColumnTablesMarkTheirRowsTheHubsOnce) {
    openEngine();
    for (const AITable& a : kAITables) {
        exec(QStringLiteral("Create Table %1 (%2 CHAR (15) NOT NULL, DefinitionID SMALLINT, Info CHAR (100), UID INTEGER)")
                 .arg(QLatin1String(a.name), QLatin1String(a.code)));
        exec(QStringLiteral("INSERT INTO %1 (%2, DefinitionID, Info, UID) VALUES ('ZED', 1, 'x', 4), ('ALPHA', 2, 'y', 8)")
                 .arg(QLatin1String(a.name), QLatin1String(a.code)));
    }
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    for (const AITable& a : kAITables) {
        EXPECT_EQ(columnsOf(QLatin1String(a.name)).size(), 5) << a.name;
        EXPECT_EQ(uidsByCode(a), (QStringList{"ZED:4", "ALPHA:8"})) << a.name;
        EXPECT_EQ(originsByCode(a), (QStringList{"ZED:H", "ALPHA:H"})) << a.name;
    }
    // A value written here, by the module and by a till that knows nothing of the column.
    NA::module().setFieldValue(QStringLiteral("ARCode"), QStringLiteral("MID"));
    gNameAdditionalInfoRec.DefinitionID = 3;
    gNameAdditionalInfoRec.UID = 9;
    ASSERT_TRUE(M::DBOperation(R::tblNameAdditionalInfo, opInsert, 0)) << sqlErrLog().toStdString();
    exec(QStringLiteral("INSERT INTO VENDORAI (APCode, DefinitionID, Info, UID) VALUES ('MID', 3, 'z', 9)"));
    // The packed record is the file's still.
    EXPECT_EQ(NA::module().PackedSize(), 121);
    EXPECT_EQ(VA::module().PackedSize(), 121);
    const QStringList before = schema();
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_EQ(schema(), before);
    for (const AITable& a : kAITables) EXPECT_EQ(originsByCode(a), (QStringList{"ZED:H", "ALPHA:H", "MID:"})) << a.name;
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

TEST_P(AdditionalInfo, NextUIDFollowsTheHighestRowNumber) {
    ASSERT_TRUE(R::OpenAllTables());
    constexpr int kT = R::tblNameAdditionalInfo;
    EXPECT_EQ(NA::NextUID(kT), 1);
    exec(QStringLiteral("INSERT INTO NameAdditionalInfo (ARCode, DefinitionID, Info, UID) VALUES "
                        "('A', 1, 'x', 41), ('B', 1, 'y', 7), ('C', 1, 'z', NULL)"));
    NA::module().setFieldValue(QStringLiteral("Info"), QStringLiteral("kept"));
    EXPECT_EQ(NA::NextUID(kT), 42);
    EXPECT_EQ(gNameAdditionalInfoRec.Info.trimmed(), QStringLiteral("kept")) << "the record is not changed";
    // As the hub's import numbers a new row.
    NA::module().setFieldValue(QStringLiteral("ARCode"), QStringLiteral("D'ARCY"));
    gNameAdditionalInfoRec.DefinitionID = 2;
    NA::module().setFieldValue(QStringLiteral("Info"), QStringLiteral("Lee's"));
    gNameAdditionalInfoRec.UID = NA::NextUID(kT);
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(ARCode) || '|' || rtrim(Info) FROM NameAdditionalInfo WHERE UID = 42")),
              QStringList{QStringLiteral("D ARCY|Lee s")});
    NA::module().reset();
    NA::module().setFieldValue(QStringLiteral("ARCode"), QStringLiteral("D'ARCY"));
    gNameAdditionalInfoRec.DefinitionID = 2;
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 1));
    EXPECT_EQ(gNameAdditionalInfoRec.UID, 42);
    EXPECT_EQ(NA::NextUID(kT), 43);
}

TEST_P(AdditionalInfo, BlankRowBlanksTheCurrentRowWithoutSavingOrLoading) {
    ASSERT_TRUE(R::OpenAllTables());
    constexpr int kT = R::tblVendorAdditionalInfo;
    exec(QStringLiteral("INSERT INTO VENDORAI (APCode, DefinitionID, Info, UID) VALUES ('ACME', 4, 'blue', 9)"));
    VA::module().setFieldValue(QStringLiteral("APCode"), QStringLiteral("ACME"));
    gVendorAdditionalInfoRec.DefinitionID = 4;
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 1));
    VA::BlankRow(kT);
    EXPECT_EQ(M::GetFieldValue(kT, 1).toInt(), 0);
    EXPECT_EQ(M::GetFieldValue(kT, 3).toInt(), 0);
    EXPECT_EQ(M::GetFieldValue(kT, 2).toString().trimmed(), QString());
    EXPECT_EQ(gVendorAdditionalInfoRec.Info.trimmed(), QStringLiteral("blue")) << "the record is untouched";
    EXPECT_EQ(column(QStringLiteral("SELECT UID FROM VENDORAI")), QStringList{QStringLiteral("9")}) << "nothing saved";
}

INSTANTIATE_TEST_SUITE_P(Engines, AdditionalInfo, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
