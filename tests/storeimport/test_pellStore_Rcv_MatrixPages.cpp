// The matrix files read a page ahead of the page being written: files of several pages end
// exactly as section by section would leave them: a group refused in the middle of a page
// alone failed and shown in its turn, a value that does not convert cleared (never the
// section before it's), a file that ends inside a section reported, and a Stop that keeps
// the page taken before it.
#include "storeSectionsFixture.h"
#include "exchange/pellGlobal.h"
#include "storeimport/pellStore_Rcv_Frame.h"
#include "tables/zolDBRK_MtxItem.h"
#include "tables/zolDBRK_matrixGroups.h"
#include "tables/zolDBRK_mtxGroupAxises.h"

using namespace storeImportTest;

namespace {

QString padTo(const QString& s, int n) { return s.leftJustified(n); }
QString number(int n) { return QStringLiteral(" %1 ").arg(n); }

QStringList groupValues(int uid, const QString& name, int invUid, const QString& cost = QStringLiteral(" 4.5")) {
    return {number(uid), padTo(name, 32), padTo(QStringLiteral("Size"), 32), padTo(QStringLiteral("Colour"), 32),
            padTo(QString(), 32), number(invUid), padTo(QStringLiteral("G%1").arg(invUid), 15), cost, " 9", "-1", "-1"};
}

struct Unhooked {
    ~Unhooked() {
        pellStore_Rcv_Frame::setPageWrittenHook({});
        pellGlobal::gbCancel = false;
    }
};

}  // namespace

class MatrixPages : public SectionImportTest {
protected:
    void SetUp() override {
        SectionImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_matrixGroups::module().InitTable(R::tblMatrixGroups, {dataPath});
        zolDBRK_mtxGroupAxises::module().InitTable(R::tblMtxGroupAxises, {dataPath});
        zolDBRK_MtxItem::module().InitTable(R::tblMtxItem, {dataPath});
        exec(QStringLiteral("INSERT INTO MTXGRPS (GroupUID, GroupName, xAxisLabel, yAxisLabel, zAxisLabel, InvUID, "
                            "ItemID, Cost, Price, MatrixExists, MatrixBuilt) VALUES (2, 'PANTS', 'Size', 'Colour', '', "
                            "200, 'G200', 1, 2, -1, -1)"));
    }
    void package(const char* code, const QByteArray& payload) {
        makeZip(in(QLatin1String(code) + QStringLiteral("0012.ZIP")), {{QLatin1String(code) + QStringLiteral("0012.EXP"), payload}});
    }
    QStringList linesMatching(const QRegularExpression& re) const {
        QStringList out;
        for (const QString& l : display.allActivity)
            if (re.match(l).hasMatch()) out << l;
        return out;
    }
};

// 2,300 groups (three pages), then a section the file ends in. Section 1500 names item 200,
// which the store holds under another name: its insert is refused. Section 1800's cost does
// not convert: it is cleared, not taken from section 1799.
TEST_P(MatrixPages, ARefusedGroupMidPageABadValueAndACutEndEndAsSectionBySection) {
    QByteArray payload;
    QStringList expected;
    for (int n = 1; n <= 2300; ++n) {
        const int invUid = n == 1500 ? 200 : 5000 + n;
        const QString name = n == 1500 ? QStringLiteral("RENAMED") : QStringLiteral("G%1").arg(n);
        payload += section("HBMG", QStringLiteral("MATRIX GROUP"),
                           groupValues(1000 + n, name, invUid, n == 1800 ? QStringLiteral(" abc") : QStringLiteral(" 4.5")));
        expected << QString::number(invUid) + QLatin1Char(' ') + padTo(name, 32);
    }
    payload += section("HBMG", QStringLiteral("MATRIX GROUP"), groupValues(9999, QStringLiteral("CUT"), 9999), 8);
    package("HBMG", payload);

    EXPECT_FALSE(import12("SMTRXRCV"));

    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*) FROM MTXGRPS")), QStringList{"2300"});
    EXPECT_EQ(select(QStringLiteral("SELECT GroupUID, GroupName, InvUID, Cost FROM MTXGRPS WHERE GroupUID IN (2, 1001, "
                                    "2500, 2799, 2800, 3300, 9999) ORDER BY GroupUID")),
              (QStringList{"2|PANTS|200|1", "1001|G1|5001|4.5", "2799|G1799|6799|4.5", "2800|G1800|6800|0",
                           "3300|G2300|7300|4.5"}));
    EXPECT_EQ(linesMatching(QRegularExpression(QStringLiteral("^\\d+ "))), expected);
    const qsizetype own = display.allActivity.indexOf(expected.at(1499));
    ASSERT_GE(own, 0);
    EXPECT_EQ(display.allActivity.value(own + 1), QStringLiteral("Matrix Group [200] Save Failed"));
    EXPECT_TRUE(display.allActivity.contains(QStringLiteral(
        "Matrix : the [MATRIX GROUP] section at line 27601 of HBMG0012.EXP is cut short by the end of the file - not "
        "imported")))
        << display.allActivity.mid(display.allActivity.size() - 4).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(entries(inPath), QStringList{"HBMG0012.ERROR"});
}

// Stop pressed while the first page of 2,500 axis values is written: that page's 1,000 stay
// stored and none that the reading had read beyond it.
TEST_P(MatrixPages, AStopKeepsThePageTakenBeforeItAndNothingReadBeyond) {
    Unhooked unhook;
    pellStore_Rcv_Frame::setPageWrittenHook([] { pellGlobal::gbCancel = true; });
    QByteArray payload;
    for (int n = 1; n <= 2500; ++n)
        payload += section("HBMA", QStringLiteral("MATRIX AXIS"),
                           {number(n), number(7), QStringLiteral("X"), number(n % 30), padTo(QStringLiteral("V%1").arg(n), 32)});
    package("HBMA", payload);

    EXPECT_FALSE(import12("SMTRXRCV"));

    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*), MAX(GroupAxisUID) FROM MTXGRPAXIS")), QStringList{"1000|1000"});
    EXPECT_EQ(entries(inPath), QStringList{"HBMA0012.ERROR"});
}

INSTANTIATE_TEST_SUITE_P(Engines, MatrixPages, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
