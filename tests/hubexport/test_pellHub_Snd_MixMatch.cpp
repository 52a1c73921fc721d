// HMIXMSND: the three mix-and-match tables whole, in key order, to every listed store
// (the hub's own too), each file zipped under the store's one stamp; an empty table ends a
// store's export there; a file not zipped makes the result line say so.
#include "hubExportFixture.h"
#include "zolPutAside.h"
#include "exchange/pellTables.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_MIXGroupLevels.h"
#include "tables/zolDBRK_MixGroups.h"
#include "tables/zolDBRK_MixItem.h"

using namespace hubExportTest;
namespace MG = zolDBRK_MixGroups;
namespace ML = zolDBRK_MIXGroupLevels;
namespace MI = zolDBRK_MixItem;

// Runs the HMIXMSND task against real tables and checks the zips, their contents, the result line
// and the log. SetUp registers the tables and opens the three under test; group, level and item
// then each fill their module's shared record, insert it and return its packed bytes. A test joins
// those bytes in key order to get the payload it expects from entry, and compares the folder
// listing with zips. The record is reused by the next insert, so the bytes have to be taken at
// each call.
class MixMatch : public HubExportTest {
protected:
    void SetUp() override {
        HubExportTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be tested again
        // here before any table is touched.
        if (IsSkipped()) return;
        pellTables::gp_RegisterAll();
        zolDBRK_Common::module().setFieldValue(QStringLiteral("StoreNumber"), 1);  // the hub is store 1
        for (auto* m : {&MG::module(), &ML::module(), &MI::module()}) m->reset();
        MG::module().InitTable(R::tblMixGroups, {dataPath});
        ML::module().InitTable(R::tblMixGroupLevels, {dataPath});
        MI::module().InitTable(R::tblMixItem, {dataPath});
    }
    // Inserts a row and gives back its packed record.
    QByteArray group(qint32 uid, const QString& label) {
        // The record is shared by every call, so it is cleared first to keep an earlier row's
        // values out of this one.
        MG::module().ClearRecord();
        MG::gMixGroupsRec.MixGroupUID = uid;
        MG::module().setFieldValue(QStringLiteral("Label"), label);
        // "Seven" gives the code "Sev".
        MG::module().setFieldValue(QStringLiteral("Code"), label.left(3));
        MG::gMixGroupsRec.Built = -1;
        MG::gMixGroupsRec.StartDate = 46000;
        MG::gMixGroupsRec.EndDate = 46031;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(M::DBOperation(R::tblMixGroups, opInsert, 0));
        return MG::module().Pack();
    }
    // Inside this method and item, the parameter hides the group() method.
    QByteArray level(qint32 uid, qint32 group, float qty) {
        ML::module().ClearRecord();
        ML::gMixGroupLevelsRec.MixGroupLevelUID = uid;
        ML::gMixGroupLevelsRec.MixGroupUID = group;
        ML::gMixGroupLevelsRec.QtyLevel = qty;
        ML::gMixGroupLevelsRec.DiscountLevel = 12.5f;
        ML::module().setFieldValue(QStringLiteral("ChangeBy"), QStringLiteral("P"));
        EXPECT_TRUE(M::DBOperation(R::tblMixGroupLevels, opInsert, 0));
        return ML::module().Pack();
    }
    QByteArray item(qint32 uid, qint32 group, qint32 inv) {
        MI::module().ClearRecord();
        MI::gMixItemRec.MixItemUID = uid;
        MI::module().setFieldValue(QStringLiteral("GroupLabel"), QStringLiteral("Group %1").arg(group));
        MI::module().setFieldValue(QStringLiteral("Code"), QStringLiteral("C%1").arg(uid));
        MI::gMixItemRec.MixGroupUID = group;
        MI::gMixItemRec.InvUID = inv;
        EXPECT_TRUE(M::DBOperation(R::tblMixItem, opInsert, 0));
        return MI::module().Pack();
    }
    QByteArray entry(const QString& code, const QString& store) const { return stampedEntry(code, store); }
    // Pairs every code with every store, so three codes and two stores give six names, all under
    // one stamp. Sorted to match the order of the folder listing.
    QStringList zips(const QStringList& codes, const QStringList& stores) {
        QStringList out;
        for (const QString& c : codes)
            for (const QString& s : stores) out << c + stamp() + s + QStringLiteral(".ZIP");
        out.sort();
        return out;
    }
};

TEST_P(MixMatch, EveryListedStoreTheHubsOwnTooGetsTheWholeTablesInKeyOrder) {
    // In each table the higher key goes in first, so an export in insertion order would give g7 +
    // g3 and fail.
    const QByteArray g7 = group(7, QStringLiteral("Seven")), g3 = group(3, QStringLiteral("Three"));
    const QByteArray l20 = level(20, 3, 4), l10 = level(10, 3, 2);
    const QByteArray i200 = item(200, 7, 55), i100 = item(100, 3, 44);
    ASSERT_EQ(g7.size(), 108);
    ASSERT_EQ(l20.size(), 17);
    ASSERT_EQ(i200.size(), 49);
    // Store 1 is the hub itself, set in SetUp. The blank-padded numbers come back zero-padded in
    // the file names, "  12" as 0012.
    writeStoreList("   1\r\n  12\r\n");
    EXPECT_TRUE(dispatch(QStringLiteral("HMIXMSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), zips({"HBXG", "HBXL", "HBXI"}, {"0001", "0012"}));
    for (const QString store : {QStringLiteral("0001"), QStringLiteral("0012")}) {
        SCOPED_TRACE(store.toStdString());
        EXPECT_EQ(entry(QStringLiteral("HBXG"), store), g3 + g7);
        EXPECT_EQ(entry(QStringLiteral("HBXL"), store), l10 + l20);
        EXPECT_EQ(entry(QStringLiteral("HBXI"), store), i100 + i200);
    }
    EXPECT_EQ(display.status[0], QStringLiteral("Exporting MixMatch Files..."));
    EXPECT_EQ(display.status[1], QStringLiteral("STORE"));
    EXPECT_TRUE(log().endsWith("HMIXMSND MixMatch Files Exported\r\n")) << log().toStdString();
}

TEST_P(MixMatch, AnEmptyTableEndsTheStoresExportThereAndIsNoFailure) {
    // No groups: nothing at all.
    level(1, 1, 2);
    EXPECT_TRUE(dispatch(QStringLiteral("HMIXMSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(log().endsWith("HMIXMSND MixMatch Files Exported\r\n")) << log().toStdString();

    // Groups and items without levels: the groups alone, and no items file of an earlier
    // run is left behind.
    ASSERT_EQ(M::Execute(QStringLiteral("DELETE FROM MIXGRPLV")), 1);
    const QByteArray g = group(1, QStringLiteral("One"));
    item(1, 1, 9);
    // 49 bytes is the size of one packed item, so the leftover could pass for a real export. The
    // listing below proves it is gone.
    zolTest::writeAll(outPath + QStringLiteral("/HBXI0012.EXP"), QByteArray(49, 'x'));
    EXPECT_TRUE(dispatch(QStringLiteral("HMIXMSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{"HBXG" + stamp() + "0012.ZIP"});
    EXPECT_EQ(entry(QStringLiteral("HBXG"), QStringLiteral("0012")), g);
    EXPECT_TRUE(log().endsWith("HMIXMSND MixMatch Files Exported\r\n")) << log().toStdString();
}

TEST_P(MixMatch, AFileNotZippedMakesTheResultLineSaySo) {
    group(1, QStringLiteral("One"));
    level(1, 1, 2);
    // All three tables hold a row, so no empty table can end the export early and the zip is the
    // only cause of failure.
    item(1, 1, 9);
    // An unimported plain-named zip that cannot be put aside: HBXG cannot be zipped.
    ASSERT_TRUE(zolTest::BlockPutAside(outPath, QStringLiteral("HBXG0012.ZIP"), clock));
    EXPECT_FALSE(dispatch(QStringLiteral("HMIXMSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No MixMatch Files Exported")));
    EXPECT_TRUE(log().endsWith("HMIXMSND No MixMatch Files Exported\r\n")) << log().toStdString();
    EXPECT_EQ(zolTest::readAll(outPath + QStringLiteral("/HBXG0012.EXP")).size(), 108) << "kept for the next run";
    // Unlike an empty table, a failed zip does not stop the tables after it: the levels still go.
    EXPECT_TRUE(files(outPath).contains("HBXL" + stamp() + "0012.ZIP"));
}

ZOL_ON_EVERY_ENGINE(MixMatch);
