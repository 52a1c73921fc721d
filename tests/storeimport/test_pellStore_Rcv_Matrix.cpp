// The store's matrix import through the dispatcher: HBMG, HBMA and HBMI packages built
// from their layouts; groups only added, axis values and cells written over by key.
#include "storeSectionsFixture.h"
#include "exchange/pellExchangeTasks.h"
#include "exchange/pellGlobal.h"
#include "storeimport/pellStore_Rcv_Frame.h"
#include "tables/zolDBRK_MtxItem.h"
#include "tables/zolDBRK_matrixGroups.h"
#include "tables/zolDBRK_mtxGroupAxises.h"

using namespace storeImportTest;

namespace {

QString pad(const QString& s, int n) { return s.leftJustified(n); }
QString num(int n) { return QStringLiteral(" %1 ").arg(n); }

QByteArray group(int uid, const QString& name, int invUid, const QString& cost = QStringLiteral(" 4.5"), int cut = 0) {
    return section("HBMG", QStringLiteral("MATRIX GROUP"),
                   {num(uid), pad(name, 32), pad(QStringLiteral("Size"), 32), pad(QStringLiteral("Colour"), 32),
                    pad(QString(), 32), num(invUid), pad(QStringLiteral("G%1").arg(invUid), 15), cost, " 9", "-1",
                    "-1"},
                   cut);
}
QByteArray axis(int uid, int groupUid, const char* axisId, int position, const QString& value) {
    return section("HBMA", QStringLiteral("MATRIX AXIS"),
                   {num(uid), num(groupUid), QLatin1String(axisId), num(position), pad(value, 32)});
}
QByteArray item(int groupUid, int invUid, const char* x, int xpos) {
    return section("HBMI", QStringLiteral("MATRIX ITEM"),
                   {num(groupUid), num(invUid), pad(QLatin1String(x), 32), pad(QStringLiteral("RED"), 32),
                    pad(QString(), 32), num(xpos), num(1), num(0)});
}

}  // namespace

class Matrix : public SectionImportTest {
protected:
    void SetUp() override {
        SectionImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_matrixGroups::module().InitTable(R::tblMatrixGroups, {dataPath});
        zolDBRK_mtxGroupAxises::module().InitTable(R::tblMtxGroupAxises, {dataPath});
        zolDBRK_MtxItem::module().InitTable(R::tblMtxItem, {dataPath});
        // Group 1 (item 100) with its axis value 10 and its item 101.
        exec(QStringLiteral("INSERT INTO MTXGRPS (GroupUID, GroupName, xAxisLabel, yAxisLabel, zAxisLabel, InvUID, "
                            "ItemID, Cost, Price, MatrixExists, MatrixBuilt) VALUES (1, 'SHIRT', 'Size', 'Colour', '', "
                            "100, 'G100', 4.5, 9, -1, -1), (2, 'PANTS', 'Size', 'Colour', '', 200, 'G200', 1, 2, -1, -1)"));
        exec(QStringLiteral("INSERT INTO MTXGRPAXIS (GroupAxisUID, GroupUID, AxisID, Position, AxisValue) VALUES "
                            "(10, 1, 'X', 1, 'OLD')"));
        exec(QStringLiteral("INSERT INTO MtxItem (InvUID, MatrixGroupUID, xAxisValue, yAxisValue, zAxisValue, xpos, "
                            "Ypos, Zpos) VALUES (101, 1, 'S', 'RED', '', 1, 1, 0)"));
    }
    void package(const char* code, const QByteArray& payload) {
        makeZip(in(QLatin1String(code) + QStringLiteral("0012.ZIP")), {{QLatin1String(code) + QStringLiteral("0012.EXP"), payload}});
    }
    QStringList groups() { return select(QStringLiteral("SELECT GroupUID, GroupName, InvUID FROM MTXGRPS ORDER BY GroupUID")); }
    QStringList axes() {
        return select(QStringLiteral("SELECT GroupAxisUID, GroupUID, AxisID, Position, AxisValue FROM MTXGRPAXIS ORDER BY "
                                     "GroupAxisUID"));
    }
    QStringList items() {
        return select(QStringLiteral("SELECT InvUID, MatrixGroupUID, xAxisValue, xpos FROM MtxItem ORDER BY InvUID"));
    }
};

TEST_P(Matrix, GroupsAreAddedAxesAndCellsWrittenOverByTheirKeys) {
    package("HBMG", group(1, QStringLiteral("SHIRT"), 100) + group(3, QStringLiteral("O'Brien Caf\u00e9"), 300));
    package("HBMA", axis(10, 1, "X", 2, QStringLiteral("Small")) + axis(11, 3, "Y", 1, QStringLiteral("Cr\u00e8me")));
    package("HBMI", item(1, 101, "M", 2) + item(3, 301, "L", 1));
    EXPECT_TRUE(import12("SMTRXRCV"));
    EXPECT_EQ(groups(), (QStringList{"1|SHIRT|100", "2|PANTS|200", QStringLiteral("3|O'Brien Caf\u00e9|300")}))
        << "the known group passed over, the new one added";
    EXPECT_EQ(axes(), (QStringList{"10|1|X|2|Small", QStringLiteral("11|3|Y|1|Cr\u00e8me")}));
    EXPECT_EQ(items(), (QStringList{"101|1|M|2", "301|3|L|1"}));
    EXPECT_EQ(entries(inPath), QStringList());
    EXPECT_EQ(display.processLines.mid(display.processLines.size() - 3),
              (QStringList{"Matrix Group Imported", "Matrix Axises Imported", "Matrix Item Imported"}));
}

// A run killed after the groups and axes were taken in leaves the cells' package alone: the
// next receive-all takes it by itself.
TEST_P(Matrix, ALoneCellsPackageIsTakenByTheReceiveAll) {
    pellExchangeTasks::gp_RegisterTasks();
    package("HBMI", item(1, 101, "M", 2) + item(1, 102, "L", 3));
    EXPECT_TRUE(import12("SALLRCV")) << log().toStdString();
    EXPECT_EQ(items(), (QStringList{"101|1|M|2", "102|1|L|3"}));
    EXPECT_EQ(entries(inPath), QStringList());
}

TEST_P(Matrix, AGroupKnownUnderAnotherNameFailsItsPackageTheOtherFilesStillRun) {
    package("HBMG", group(4, QStringLiteral("RENAMED"), 200));
    package("HBMI", item(1, 102, "L", 3));
    EXPECT_FALSE(import12("SMTRXRCV"));
    EXPECT_EQ(groups(), (QStringList{"1|SHIRT|100", "2|PANTS|200"}));
    EXPECT_TRUE(log().contains("Matrix Group [200] Save Failed")) << log().toStdString();
    EXPECT_EQ(items(), (QStringList{"101|1|S|1", "102|1|L|3"}));
    EXPECT_EQ(entries(inPath), QStringList{"HBMG0012.ERROR"});
    EXPECT_EQ(display.processLines.mid(display.processLines.size() - 3),
              (QStringList{"No Matrix Group Imported (1 record failed)", "No Matrix Axises Imported",
                           "Matrix Item Imported"}));
}

// The files read a page ahead of the page being written end exactly as section by section:
// 2,300 groups (three pages), then a section the file ends in. Section 1500 names item 200,
// which the store holds under another name: its insert is refused in the middle of the second
// page, alone, its failure shown right after its own line. Section 1800's cost is no number:
// the section is refused, its cost neither cleared nor taken from section 1799.
TEST_P(Matrix, ARefusedGroupMidPageABadValueAndACutEndEndAsSectionBySection) {
    QByteArray payload;
    QStringList expected;
    for (int n = 1; n <= 2300; ++n) {
        const int invUid = n == 1500 ? 200 : 5000 + n;
        const QString name = n == 1500 ? QStringLiteral("RENAMED") : QStringLiteral("G%1").arg(n);
        payload += group(1000 + n, name, invUid, n == 1800 ? QStringLiteral(" abc") : QStringLiteral(" 4.5"));
        if (n != 1800) expected << QString::number(invUid) + QLatin1Char(' ') + pad(name, 32);
    }
    payload += group(9999, QStringLiteral("CUT"), 9999, QStringLiteral(" 4.5"), 8);
    package("HBMG", payload);

    EXPECT_FALSE(import12("SMTRXRCV"));

    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*) FROM MTXGRPS")), QStringList{"2300"});
    EXPECT_EQ(select(QStringLiteral("SELECT GroupUID, GroupName, InvUID, Cost FROM MTXGRPS WHERE GroupUID IN (2, 1001, "
                                    "2500, 2799, 2800, 3300, 9999) ORDER BY GroupUID")),
              (QStringList{"2|PANTS|200|1", "1001|G1|5001|4.5", "2799|G1799|6799|4.5",
                           "3300|G2300|7300|4.5"}));
    QStringList shown;
    for (const QString& l : display.allActivity)
        if (QRegularExpression(QStringLiteral("^\\d+ ")).match(l).hasMatch()) shown << l;
    EXPECT_EQ(shown, expected);
    const qsizetype own = display.allActivity.indexOf(expected.at(1499));
    ASSERT_GE(own, 0);
    EXPECT_EQ(display.allActivity.value(own + 1), QStringLiteral("Matrix Group [200] Save Failed"));
    EXPECT_TRUE(display.allActivity.contains(QStringLiteral(
        "Matrix : the [MATRIX GROUP] section at line 27601 of HBMG0012.EXP is cut short by the end of the file - not "
        "imported")))
        << display.allActivity.mid(display.allActivity.size() - 4).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(std::any_of(display.allActivity.begin(), display.allActivity.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("Matrix : [MATRIX GROUP] at line 21589: value line ")) && l.contains("abc");
    })) << "the refusal names the section's marker line";
    EXPECT_EQ(entries(inPath), QStringList{"HBMG0012.ERROR"});
}

// Stop pressed while the first page of 2,500 new axis values is written: the package is taken
// in whole or not at all, so the store keeps what it had, and the package waits as it came.
TEST_P(Matrix, AStopLeavesTheStoreAsItWasAndThePackageWaiting) {
    pellStore_Rcv_Frame::setPageWrittenHook([] { pellGlobal::gbCancel = true; });
    QByteArray payload;
    for (int n = 101; n <= 2600; ++n) payload += axis(n, 7, "X", n % 30, QStringLiteral("V%1").arg(n));
    package("HBMA", payload);
    const QStringList arrived = entries(inPath);

    EXPECT_FALSE(import12("SMTRXRCV"));

    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*), MIN(GroupAxisUID), MAX(GroupAxisUID) FROM MTXGRPAXIS")),
              QStringList{"1|10|10"})
        << "axis 10 as it was, and nothing of the package";
    EXPECT_EQ(entries(inPath), arrived);
}

INSTANTIATE_TEST_SUITE_P(Engines, Matrix, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
