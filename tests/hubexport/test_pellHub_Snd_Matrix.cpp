// HMTRXSND: the flagged matrix groups with their axes and items as "[MATRIX GROUP]",
// "[MATRIX AXIS]" and "[MATRIX ITEM]" sections, zipped under the plain names; the work list
// made afresh each run, the hub's own store passed over, a Stop zips nothing.
#include "hubSectionsFixture.h"
#include "hubexport/pellHub_Snd_Matrix.h"
#include "tables/zolDBRK_MtxItem.h"
#include "tables/zolDBRK_matrixGroups.h"
#include "tables/zolDBRK_mtxGroupAxises.h"

using namespace hubExportTest;
namespace MatrixGroups = zolDBRK_matrixGroups;
namespace MA = zolDBRK_mtxGroupAxises;
namespace MatrixItems = zolDBRK_MtxItem;

namespace {

// The sections as the layouts give them, CR LF.
QByteArray groupSection(const QByteArray& uid, const QByteArray& name, const QByteArray& x, const QByteArray& y,
                        const QByteArray& inv, const QByteArray& item, const QByteArray& cost, const QByteArray& price,
                        const QByteArray& exists, const QByteArray& built) {
    return "[MATRIX GROUP]\r\n" + uid + "\r\n" + fixed(name, 32) + "\r\n" + fixed(x, 32) + "\r\n" + fixed(y, 32) +
           "\r\n" + fixed("", 32) + "\r\n" + inv + "\r\n" + fixed(item, 15) + "\r\n" + cost + "\r\n" + price + "\r\n" +
           exists + "\r\n" + built + "\r\n";
}
QByteArray axisSection(const QByteArray& uid, const QByteArray& group, const QByteArray& axis, const QByteArray& pos,
                       const QByteArray& value) {
    return "[MATRIX AXIS]\r\n" + uid + "\r\n" + group + "\r\n" + axis + "\r\n" + pos + "\r\n" + fixed(value, 32) + "\r\n";
}
QByteArray itemSection(const QByteArray& group, const QByteArray& inv, const QByteArray& x, const QByteArray& y,
                       const QByteArray& xpos, const QByteArray& ypos, const QByteArray& zpos) {
    return "[MATRIX ITEM]\r\n" + group + "\r\n" + inv + "\r\n" + fixed(x, 32) + "\r\n" + fixed(y, 32) + "\r\n" +
           fixed("", 32) + "\r\n" + xpos + "\r\n" + ypos + "\r\n" + zpos + "\r\n";
}

const QByteArray kGroup3 = groupSection(" 3 ", "Shirts", "Size", "Colour", " 300 ", "SHIRT", " 4.5", " 10", "-1", "-1");
const QByteArray kAxes3 = axisSection(" 11 ", " 3 ", "X", " 1 ", "S") + axisSection(" 12 ", " 3 ", "Y", " 1 ", "Red");
// In the order of the cells' axis values: M before S.
const QByteArray kItems3 = itemSection(" 3 ", " 500 ", "M", "Red", " 2 ", " 1 ", " 1 ") +
                           itemSection(" 3 ", " 501 ", "S", "Red", " 1 ", " 1 ", " 1 ");

}  // namespace

class Matrix : public HubSectionsTest {
protected:
    void SetUp() override {
        HubSectionsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (auto* m : {&MatrixGroups::module(), &MA::module(), &MatrixItems::module()}) m->reset();
        MatrixGroups::module().InitTable(R::tblMatrixGroups, {dataPath});
        MA::module().InitTable(R::tblMtxGroupAxises, {dataPath});
        MatrixItems::module().InitTable(R::tblMtxItem, {dataPath});
        // Group 3 is flagged, group 4 not; each has axes and items, inserted out of order.
        group(4, "Pants", 400, "PANTS", 0);
        group(3, "Shirts", 300, "SHIRT", -1);
        axis(12, 3, "Y", 1, "Red");
        axis(11, 3, "X", 1, "S");
        axis(13, 4, "X", 1, "W32");
        item(501, 3, "S", "Red", 1, 1);
        item(500, 3, "M", "Red", 2, 1);
        item(600, 4, "W32", "", 1, 1);
    }
    void group(qint32 uid, const char* name, qint32 inv, const char* itemId, qint16 built) {
        auto& m = MatrixGroups::module();
        m.reset();
        MatrixGroups::gMatrixGroupsRec.GroupUID = uid;
        m.setFieldValue(QStringLiteral("GroupName"), QLatin1String(name));
        m.setFieldValue(QStringLiteral("xAxisLabel"), QStringLiteral("Size"));
        m.setFieldValue(QStringLiteral("yAxisLabel"), QStringLiteral("Colour"));
        MatrixGroups::gMatrixGroupsRec.InvUID = inv;
        m.setFieldValue(QStringLiteral("ItemID"), QLatin1String(itemId));
        m.setFieldValue(QStringLiteral("Cost"), 4.5);
        m.setFieldValue(QStringLiteral("Price"), 10.0);
        MatrixGroups::gMatrixGroupsRec.MatrixExists = -1;
        MatrixGroups::gMatrixGroupsRec.MatrixBuilt = built;
        ASSERT_TRUE(M::DBOperation(R::tblMatrixGroups, opInsert, 0));
    }
    void axis(qint32 uid, qint32 group, const char* id, qint16 pos, const char* value) {
        auto& m = MA::module();
        m.reset();
        MA::gMtxGroupAxisesRec.GroupAxisUID = uid;
        MA::gMtxGroupAxisesRec.GroupUID = group;
        m.setFieldValue(QStringLiteral("AxisID"), QLatin1String(id));
        MA::gMtxGroupAxisesRec.Position = pos;
        m.setFieldValue(QStringLiteral("AxisValue"), QLatin1String(value));
        ASSERT_TRUE(M::DBOperation(R::tblMtxGroupAxises, opInsert, 0));
    }
    void item(qint32 inv, qint32 group, const char* x, const char* y, qint16 xpos, qint16 ypos) {
        auto& m = MatrixItems::module();
        m.reset();
        MatrixItems::gMtxItemRec.InvUID = inv;
        MatrixItems::gMtxItemRec.MatrixGroupUID = group;
        m.setFieldValue(QStringLiteral("xAxisValue"), QLatin1String(x));
        m.setFieldValue(QStringLiteral("yAxisValue"), QLatin1String(y));
        MatrixItems::gMtxItemRec.xpos = xpos;
        MatrixItems::gMtxItemRec.Ypos = ypos;
        MatrixItems::gMtxItemRec.Zpos = 1;
        ASSERT_TRUE(M::DBOperation(R::tblMtxItem, opInsert, 0));
    }
    void clearOut() {
        for (const QString& f : files(outPath)) QFile::remove(outPath + QLatin1Char('/') + f);
    }
};

// Store 12 named either way in STORES.LST, the hub's own store 1 passed over: exactly group
// 3's sections, each file in its plain-named zip, nothing else left.
TEST_P(Matrix, TheFlaggedGroupGoesToEveryStoreButTheHub) {
    for (const QByteArray& list : {QByteArray("  12\r\n   1\r\n"), QByteArray("0012\r\n0001\r\n")}) {
        SCOPED_TRACE(list.toStdString());
        clearOut();
        display.allActivity.clear();
        writeStoreList(list);
        // An older export of the store goes first.
        zolTest::writeAll(outPath + QStringLiteral("/HBMI0012.EXP"), "[MATRIX ITEM]\r\nstale\r\n");
        EXPECT_TRUE(dispatch(QStringLiteral("HMTRXSND"), QStringLiteral("EXPORTPATH=") + outPath));
        EXPECT_EQ(files(outPath), (QStringList{"HBMA0012.ZIP", "HBMG0012.ZIP", "HBMI0012.ZIP"}));
        EXPECT_EQ(unzipped(QStringLiteral("HBMG0012.ZIP"), QStringLiteral("HBMG0012.EXP")), kGroup3);
        EXPECT_EQ(unzipped(QStringLiteral("HBMA0012.ZIP"), QStringLiteral("HBMA0012.EXP")), kAxes3);
        EXPECT_EQ(unzipped(QStringLiteral("HBMI0012.ZIP"), QStringLiteral("HBMI0012.EXP")), kItems3);
        EXPECT_EQ(display.allActivity.count(QStringLiteral("300 Shirts") + QString(26, QLatin1Char(' '))), 1);
        EXPECT_TRUE(display.allActivity.contains(QStringLiteral("\t+ Matrix Group Axis")));
        EXPECT_TRUE(display.allActivity.contains(QStringLiteral("\t+ Matrix Item")));
    }
    EXPECT_EQ(display.status[0], QStringLiteral("Exporting Matrix Group + Matrix Axises + Matrix Item..."));
    EXPECT_EQ(pellGlobal::gsTaskTitle, QStringLiteral("Hub Matrix Send"));
    EXPECT_TRUE(log().contains("HMTRXSND Matrix Group Exported\r\n")) << log().toStdString();
    EXPECT_FALSE(QFile::exists(progPath + QStringLiteral("/HBMG.SND")));
}

// A list an earlier run left names group 4 only: it is made afresh, so group 3 goes and
// group 4 (no longer flagged) does not. Without a flagged group nothing goes.
TEST_P(Matrix, TheWorkListIsMadeAfreshAndNoFlaggedGroupSendsNothing) {
    zolTest::writeAll(progPath + QStringLiteral("/HBMG.SND"), " 4 \r\n");
    EXPECT_TRUE(dispatch(QStringLiteral("HMTRXSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    EXPECT_EQ(unzipped(QStringLiteral("HBMG0012.ZIP"), QStringLiteral("HBMG0012.EXP")), kGroup3);

    clearOut();
    M::Execute(QStringLiteral("UPDATE MTXGRPS SET MatrixBuilt = 0"), {});
    EXPECT_TRUE(dispatch(QStringLiteral("HMTRXSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    EXPECT_TRUE(files(outPath).isEmpty()) << files(outPath).join(' ').toStdString();
    EXPECT_TRUE(log().contains("HMTRXSND No Matrix Group Exported\r\n")) << log().toStdString();
    EXPECT_EQ(QDir(progPath).entryList({QStringLiteral("HBMG.*")}, QDir::Files), QStringList{QStringLiteral("HBMG.SND")})
        << "the run's own list is removed; the one found was neither read nor touched";
}

// A Stop while a store's group is written: that store gets no zip and no file of this run.
TEST_P(Matrix, AStopZipsNothing) {
    writeStoreList("  12\r\n  15\r\n");
    stopAt(QStringLiteral("\t+ Matrix Item"));
    EXPECT_FALSE(dispatch(QStringLiteral("HMTRXSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_TRUE(files(outPath).isEmpty()) << files(outPath).join(' ').toStdString();
    EXPECT_TRUE(log().contains("HMTRXSND No Matrix Group Exported\r\n")) << log().toStdString();
}

ZOL_ON_EVERY_ENGINE(Matrix);

// The groups of a page are read with their axes and items together: each file still holds
// the groups in the list's order, each group's axes and items in their own order after it,
// and each group's activity lines follow it (a group without axes or items shows neither).
TEST_P(Matrix, APagesGroupsKeepTheirOwnAxesAndItemsInOrder) {
    ASSERT_EQ(M::Execute(QStringLiteral("UPDATE MTXGRPS SET MatrixBuilt = -1")), 2);
    group(5, "Socks", 700, "SOCKS", -1);
    axis(14, 4, "Y", 1, "Blue");
    item(601, 4, "W30", "", 2, 1);
    writeStoreList("  12\r\n");
    EXPECT_TRUE(dispatch(QStringLiteral("HMTRXSND"), QStringLiteral("EXPORTPATH=") + outPath));
    const QByteArray group4 = groupSection(" 4 ", "Pants", "Size", "Colour", " 400 ", "PANTS", " 4.5", " 10", "-1", "-1");
    const QByteArray group5 = groupSection(" 5 ", "Socks", "Size", "Colour", " 700 ", "SOCKS", " 4.5", " 10", "-1", "-1");
    EXPECT_EQ(unzipped(QStringLiteral("HBMG0012.ZIP"), QStringLiteral("HBMG0012.EXP")), kGroup3 + group4 + group5);
    EXPECT_EQ(unzipped(QStringLiteral("HBMA0012.ZIP"), QStringLiteral("HBMA0012.EXP")),
              kAxes3 + axisSection(" 13 ", " 4 ", "X", " 1 ", "W32") + axisSection(" 14 ", " 4 ", "Y", " 1 ", "Blue"));
    EXPECT_EQ(unzipped(QStringLiteral("HBMI0012.ZIP"), QStringLiteral("HBMI0012.EXP")),
              kItems3 + itemSection(" 4 ", " 601 ", "W30", "", " 2 ", " 1 ", " 1 ") +
                  itemSection(" 4 ", " 600 ", "W32", "", " 1 ", " 1 ", " 1 "));
    QStringList shown;
    for (const QString& line : display.allActivity)
        if (line.startsWith(QLatin1Char('\t')) || line.contains(QStringLiteral("00 "))) shown << line.trimmed();
    EXPECT_EQ(shown, (QStringList{"300 Shirts", "+ Matrix Group Axis", "+ Matrix Item", "400 Pants", "+ Matrix Group Axis",
                                  "+ Matrix Item", "700 Socks"}))
        << shown.join('|').toStdString();
}
