// SXGRCV, SXLRCV, SXIRCV: HBXG, HBXL and HBXI packages built from the 108-, 17- and
// 49-byte layouts replace the store's rows by their unique ids; rows the whole set does
// not name go; a level of id 0 or less only removes; rows that swapped labels, codes or
// quantities end as the package says; a value the package names twice is a failed record.
#include "hubRecordsFixture.h"
#include "tables/zolDBRK_MIXGroupLevels.h"
#include "tables/zolDBRK_MixGroups.h"
#include "tables/zolDBRK_MixItem.h"

#include "common/rk_Packed.h"

using namespace storeImportTest;

class MixMatch : public HubRecordsTest {
protected:
    void SetUp() override {
        HubRecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_MixGroups::module().InitTable(R::tblMixGroups, {dataPath});
        zolDBRK_MIXGroupLevels::module().InitTable(R::tblMixGroupLevels, {dataPath});
        zolDBRK_MixItem::module().InitTable(R::tblMixItem, {dataPath});
    }
    // A store row made from a packed record through its table's module.
    void storeRow(int t, const QByteArray& record) {
        zolDBRK_Frame::TableModule& m = *R::registry().Module(t);
        rk_Packed::Reader reader(record);
        ASSERT_TRUE(m.Unpack(reader));
        ASSERT_TRUE(M::InsertRecord(t));
    }
    QStringList groups() { return rowsOf(QStringLiteral("SELECT MixGroupUID, Label, Code, AddlInfo FROM MIXGROUPS ORDER BY MixGroupUID")); }
    QStringList levels() {
        return rowsOf(QStringLiteral("SELECT MixGroupLevelUID, MixGroupUID, QtyLevel, DiscountLevel FROM MIXGRPLV "
                                     "ORDER BY MixGroupLevelUID"));
    }
    QStringList items() { return rowsOf(QStringLiteral("SELECT MixItemUID, GroupLabel, MixGroupUID, InvUID FROM MIXItems ORDER BY MixItemUID")); }
};

TEST_P(MixMatch, GroupsLevelsAndItemsAreReplacedByTheirIds) {
    storeRow(R::tblMixGroups, packedMixGroup(3, "Store three", "S3"));
    storeRow(R::tblMixGroups, packedMixGroup(5, "Store five", "S5"));
    storeRow(R::tblMixGroups, packedMixGroup(9, "Store nine", "S9"));
    storeRow(R::tblMixGroupLevels, packedMixLevel(0, 3, 1, 0.5f));
    storeRow(R::tblMixGroupLevels, packedMixLevel(1, 3, 2, 1));
    storeRow(R::tblMixGroupLevels, packedMixLevel(2, 5, 2, 1));
    storeRow(R::tblMixItem, packedMixItem(1, "Store three", 3, 100));
    storeRow(R::tblMixItem, packedMixItem(2, "Store five", 5, 200));

    package("HBXG", packedMixGroup(3, "Hub's \x93three\x94", "H3") + packedMixGroup(9, "Caf\xe9 nine", "H9"));
    package("HBXL", packedMixLevel(0, 3, 9, 9) + packedMixLevel(1, 3, 4, 2.5f) + packedMixLevel(7, 9, 3, 1.5f));
    package("HBXI", packedMixItem(1, "Hub three", 3, 101) + packedMixItem(4, "Caf\xe9 nine", 9, 900));

    EXPECT_TRUE(import(QStringLiteral("SXGRCV")));
    EXPECT_TRUE(import(QStringLiteral("SXLRCV")));
    EXPECT_TRUE(import(QStringLiteral("SXIRCV")));

    // Each package is the hub's whole table: the store's 5 and what hangs on it go.
    EXPECT_EQ(groups(), (QStringList{"3|Hub's \u201cthree\u201d|H3|hub", "9|Caf\u00e9 nine|H9|hub"}))
        << "the hub's 3 and 9 alone (a quote kept as the package carried it)";
    EXPECT_EQ(levels(), (QStringList{"1|3|4|2.5", "7|9|3|1.5"})) << "level 0 only removed the store's 0";
    EXPECT_EQ(items(), (QStringList{"1|Hub three|3|101", "4|Caf\u00e9 nine|9|900"}));
    EXPECT_EQ(entries(inPath), QStringList());
    for (const char* line : {"MixMatchGroup Imported", "MixMatchItem Imported"})
        EXPECT_TRUE(display.processLines.contains(QLatin1String(line)));
    EXPECT_EQ(display.processLines.count(QStringLiteral("MixMatchGroup Imported")), 2) << "groups and levels";
}

// A package is the hub's whole set: groups that swapped labels or codes at the hub, levels
// that swapped quantities, a label now held by a group the hub no longer has; in either
// order of the rows, the store ends holding exactly the package.
TEST_P(MixMatch, RowsThatSwappedTheirUniqueValuesEndAsThePackageSays) {
    const struct {
        const char* name;
        const char* stamp;
        QByteArray groups;
    } orders[] = {
        {"3 first", "12171430", packedMixGroup(3, "Bravo", "S9") + packedMixGroup(9, "Alpha", "S3") + packedMixGroup(4, "Taken", "S5")},
        {"9 first", "12171431", packedMixGroup(4, "Taken", "S5") + packedMixGroup(9, "Alpha", "S3") + packedMixGroup(3, "Bravo", "S9")},
    };
    for (const auto& o : orders) {
        SCOPED_TRACE(o.name);
        M::Execute(QStringLiteral("DELETE FROM MIXGROUPS"));
        M::Execute(QStringLiteral("DELETE FROM MIXGRPLV"));
        storeRow(R::tblMixGroups, packedMixGroup(3, "Alpha", "S3"));
        storeRow(R::tblMixGroups, packedMixGroup(9, "Bravo", "S9"));
        storeRow(R::tblMixGroups, packedMixGroup(5, "Taken", "S5"));
        storeRow(R::tblMixGroupLevels, packedMixLevel(1, 3, 1, 0.5f));
        storeRow(R::tblMixGroupLevels, packedMixLevel(2, 3, 2.5f, 1));
        package("HBXG", o.groups, o.stamp);
        package("HBXL", packedMixLevel(2, 3, 1, 1) + packedMixLevel(1, 3, 2.5f, 0.5f), o.stamp);

        EXPECT_TRUE(import(QStringLiteral("SXGRCV"))) << log().toStdString();
        EXPECT_TRUE(import(QStringLiteral("SXLRCV"))) << log().toStdString();

        EXPECT_EQ(groups(), (QStringList{"3|Bravo|S9|hub", "4|Taken|S5|hub", "9|Alpha|S3|hub"}));
        EXPECT_EQ(levels(), (QStringList{"1|3|2.5|0.5", "2|3|1|1"}));
        EXPECT_EQ(entries(inPath), QStringList());
    }
}

// A package that names one label twice is no set the hub can hold: the second is a failed
// record, the first stays as the package wrote it.
TEST_P(MixMatch, ALabelThePackageNamesTwiceIsAFailedRecord) {
    storeRow(R::tblMixGroups, packedMixGroup(3, "Old three", "S3"));
    package("HBXG", packedMixGroup(3, "Twice", "H3") + packedMixGroup(9, "Twice", "H9"));

    EXPECT_FALSE(import(QStringLiteral("SXGRCV")));

    EXPECT_EQ(groups(), (QStringList{"3|Twice|H3|hub"}));
    EXPECT_EQ(entries(inPath), QStringList{"HBXG0012.ERROR"});
    EXPECT_TRUE(log().contains("SXGRCV   MixMatchGroup [9] Save Failed\r\n")) << log().toStdString();
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No MixMatchGroup Imported (1 record failed)")));
}

INSTANTIATE_TEST_SUITE_P(Engines, MixMatch, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
