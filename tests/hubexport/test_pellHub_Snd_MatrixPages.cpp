// HMTRXSND over more flagged groups than one page of the list: every flagged group goes
// once, in the list's order, each with exactly its own axes and items, the activity lines
// in the same order, whichever page a group falls in.
#include "hubSectionsFixture.h"
#include "hubexport/pellHub_Snd_Matrix.h"
#include "tables/zolDBRK_MtxItem.h"
#include "tables/zolDBRK_matrixGroups.h"
#include "tables/zolDBRK_mtxGroupAxises.h"

#include <functional>

using namespace hubExportTest;
namespace MGP = zolDBRK_matrixGroups;
namespace MAP = zolDBRK_mtxGroupAxises;
namespace MIP = zolDBRK_MtxItem;

namespace {

// More than two pages of the list; every seventh group is not flagged, every second has an
// axis, every third two items.
constexpr int kMatrixPageGroups = 1203;
bool pagedGroupFlagged(int g) { return g % 7 != 0; }
bool pagedGroupHasAxis(int g) { return g % 2 == 0; }
bool pagedGroupHasItems(int g) { return g % 3 == 0; }

QByteArray pagedGroupName(int g) { return "Group " + QByteArray::number(g); }

}  // namespace

class MatrixPages : public HubSectionsTest {
protected:
    void SetUp() override {
        HubSectionsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (auto* m : {&MGP::module(), &MAP::module(), &MIP::module()}) m->reset();
        MGP::module().InitTable(R::tblMatrixGroups, {dataPath});
        MAP::module().InitTable(R::tblMtxGroupAxises, {dataPath});
        MIP::module().InitTable(R::tblMtxItem, {dataPath});
        for (const char* t : {"MTXGRPS", "MTXGRPAXIS", "MtxItem"}) M::Execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        ASSERT_TRUE(M::BeginTrans());
        // Inserted from the highest number down, so the table's order is not the list's.
        for (int g = kMatrixPageGroups; g >= 1; --g) {
            MGP::module().reset();
            MGP::gMatrixGroupsRec.GroupUID = g;
            MGP::module().setFieldValue(QStringLiteral("GroupName"), QString::fromLatin1(pagedGroupName(g)));
            MGP::gMatrixGroupsRec.InvUID = 10000 + g;
            MGP::module().setFieldValue(QStringLiteral("ItemID"), QStringLiteral("MTX%1").arg(g));
            MGP::gMatrixGroupsRec.MatrixBuilt = pagedGroupFlagged(g) ? -1 : 0;
            ASSERT_TRUE(M::DBOperation(R::tblMatrixGroups, opInsert, 0));
            if (pagedGroupHasAxis(g)) {
                MAP::module().reset();
                MAP::gMtxGroupAxisesRec.GroupAxisUID = g;
                MAP::gMtxGroupAxisesRec.GroupUID = g;
                MAP::module().setFieldValue(QStringLiteral("AxisID"), QStringLiteral("X"));
                ASSERT_TRUE(M::DBOperation(R::tblMtxGroupAxises, opInsert, 0));
            }
            for (int i = 0; pagedGroupHasItems(g) && i < 2; ++i) {
                MIP::module().reset();
                MIP::gMtxItemRec.InvUID = 2 * g + i;
                MIP::gMtxItemRec.MatrixGroupUID = g;
                MIP::module().setFieldValue(QStringLiteral("xAxisValue"), i == 0 ? QStringLiteral("S") : QStringLiteral("M"));
                MIP::gMtxItemRec.xpos = static_cast<qint16>(i + 1);
                ASSERT_TRUE(M::DBOperation(R::tblMtxItem, opInsert, 0));
            }
        }
        M::EndTrans();
    }

    // Runs the export for store 12 and checks that exactly the groups `flagged` says went,
    // in number order, each with its own axes and items and its activity lines.
    void expectEveryFlaggedGroup(const std::function<bool(int)>& flagged);
};

TEST_P(MatrixPages, EveryFlaggedGroupGoesOnceWithItsOwnAxesAndItems) { expectEveryFlaggedGroup(pagedGroupFlagged); }

// Every group flagged: each page of the list is a run of consecutive numbers, read as one
// range; an axis and an item of a number just past the last group (no group of its own)
// go nowhere.
TEST_P(MatrixPages, PagesOfConsecutiveGroupsTakeOnlyTheirOwnRows) {
    M::Execute(QStringLiteral("UPDATE MTXGRPS SET MatrixBuilt = -1"));
    MAP::module().reset();
    MAP::gMtxGroupAxisesRec.GroupAxisUID = kMatrixPageGroups + 1;
    MAP::gMtxGroupAxisesRec.GroupUID = kMatrixPageGroups + 1;
    ASSERT_TRUE(M::DBOperation(R::tblMtxGroupAxises, opInsert, 0));
    MIP::module().reset();
    MIP::gMtxItemRec.InvUID = 9 * kMatrixPageGroups;
    MIP::gMtxItemRec.MatrixGroupUID = kMatrixPageGroups + 1;
    ASSERT_TRUE(M::DBOperation(R::tblMtxItem, opInsert, 0));
    expectEveryFlaggedGroup([](int) { return true; });
}

void MatrixPages::expectEveryFlaggedGroup(const std::function<bool(int)>& flagged) {
    const auto pagedGroupFlagged = flagged;
    writeStoreList("  12\r\n");
    EXPECT_TRUE(dispatch(QStringLiteral("HMTRXSND"), QStringLiteral("EXPORTPATH=") + outPath));
    const QByteArray groups = unzipped(QStringLiteral("HBMG0012.ZIP"), QStringLiteral("HBMG0012.EXP"));
    const QByteArray axes = unzipped(QStringLiteral("HBMA0012.ZIP"), QStringLiteral("HBMA0012.EXP"));
    const QByteArray items = unzipped(QStringLiteral("HBMI0012.ZIP"), QStringLiteral("HBMI0012.EXP"));

    // The expected activity: each flagged group in number order, then its axis and items.
    QStringList expected;
    int flagged = 0, withAxis = 0, withItems = 0;
    for (int g = 1; g <= kMatrixPageGroups; ++g) {
        if (!pagedGroupFlagged(g)) continue;
        ++flagged;
        expected << QString::number(10000 + g) + QLatin1Char(' ') + QString::fromLatin1(pagedGroupName(g));
        if (pagedGroupHasAxis(g)) {
            ++withAxis;
            expected << QStringLiteral("+ Matrix Group Axis");
        }
        if (pagedGroupHasItems(g)) {
            ++withItems;
            expected << QStringLiteral("+ Matrix Item");
        }
    }
    QStringList shown;
    for (const QString& line : display.allActivity) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("+ Matrix")) || t.startsWith(QLatin1Char('1'))) shown << t;
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(groups.count("[MATRIX GROUP]"), flagged);
    EXPECT_EQ(axes.count("[MATRIX AXIS]"), withAxis);
    EXPECT_EQ(items.count("[MATRIX ITEM]"), 2 * withItems);

    // Each group's own rows, in the list's order: the group number leads each axis and item
    // section after its marker, and the groups' names come in number order.
    QList<int> axisGroups, itemGroups;
    const QList<QByteArray> axisLines = axes.split('\n'), itemLines = items.split('\n');
    for (qsizetype i = 0; i + 2 < axisLines.size(); ++i)
        if (axisLines[i].trimmed() == "[MATRIX AXIS]") axisGroups << axisLines[i + 2].trimmed().toInt();
    for (qsizetype i = 0; i + 1 < itemLines.size(); ++i)
        if (itemLines[i].trimmed() == "[MATRIX ITEM]") itemGroups << itemLines[i + 1].trimmed().toInt();
    QList<int> wantAxes, wantItems;
    for (int g = 1; g <= kMatrixPageGroups; ++g) {
        if (!pagedGroupFlagged(g)) continue;
        if (pagedGroupHasAxis(g)) wantAxes << g;
        if (pagedGroupHasItems(g)) wantItems << g << g;
    }
    EXPECT_EQ(axisGroups, wantAxes);
    EXPECT_EQ(itemGroups, wantItems);
}

INSTANTIATE_TEST_SUITE_P(Engines, MatrixPages, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
