// HUPCSND: the marked UPC rows of the hub's table go once into a work list copied to every
// store of STORES.LST but the hub's own, zipped under the stamped name; the marks are
// reset only after every store's zip was made, and never with a manual store, SENDALL=Y
// or a store whose zip failed.
#include "markedExportFixture.h"
#include "zolPutAside.h"
#include "exchange/pellTables.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "tables/zolDBRK_Upc.h"

#include <QSqlQuery>
#include <QtEndian>

using namespace hubExportTest;
namespace U = zolDBRK_Upc;

// Each test runs the HUPCSND command against a freshly seeded table and then judges it from
// outside, by the zips in the output folder, the bytes inside them and the marks left in the
// table. SetUp makes store 1 the hub and seeds two marked rows and one unmarked row, with a store
// list that names the hub itself beside stores 5 and 12. The helpers insert rows through the table
// module but read the marks back with plain SQL, so a check does not depend on the record the
// module currently holds. The suite is parameterized by database engine.
class UpcExport : public MarkedExportTest {
protected:
    void SetUp() override {
        MarkedExportTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // seeding would go on without a usable site.
        if (IsSkipped()) return;
        pellTables::gp_RegisterAll();
        U::module().reset();
        zolDBRK_Common::module().setFieldValue(QStringLiteral("StoreNumber"), 1);  // the hub is store 1
        zolDBRK_Store::module().InitTable(R::tblStore, {dataPath});
        U::module().InitTable(R::tblUpc, {dataPath, QStringLiteral("1")});
        upc("A1", "000000000011", "First", "Y", 1);
        upc("B2", "000000000022", "Second", "Y", 2);
        upc("C3", "000000000033", "Third", "N", 3);
        writeStoreList("   1 08:00 3 10.0.0.1\r\n   5 08:00 3 10.0.0.5\r\n  12 08:00 3 10.0.0.12\r\n");
    }
    void upc(const char* sl, const char* code, const char* label, const char* poll, qint32 item) {
        // Clearing comes before the fields are set, so nothing of the row inserted before is
        // carried into this one.
        U::module().ClearRecord();
        U::module().setFieldValue(QStringLiteral("SL"), QLatin1String(sl));
        U::module().setFieldValue(QStringLiteral("UPC"), QLatin1String(code));
        U::module().setFieldValue(QStringLiteral("LABEL"), QLatin1String(label));
        U::module().setFieldValue(QStringLiteral("POLL"), QLatin1String(poll));
        U::gUpcRec.InvUID = item;
        ASSERT_TRUE(M::DBOperation(R::tblUpc, opInsert, 0));
    }
    // Gives one "SL=POLL" entry per row, sorted by SL and trimmed of padding, for example "A1=Y".
    // It names UPC1 outright, so it reads store 1's table even after a test has pointed the module
    // at another store.
    QStringList polls() {
        QStringList out;
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT SL, POLL FROM UPC1 ORDER BY SL")));
        while (q.next()) out << q.value(0).toString().trimmed() + QLatin1Char('=') + q.value(1).toString().trimmed();
        return out;
    }
    QByteArray payload(const QString& store) { return MarkedExportTest::payload(QStringLiteral("HBUP"), store); }
};

TEST_P(UpcExport, MarkedRowsGoToEveryStoreButTheHubThenLoseTheirMarks) {
    EXPECT_TRUE(dispatch(QStringLiteral("HUPCSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(zips(), (QStringList{"HBUP" + stamp() + "0005.ZIP", "HBUP" + stamp() + "0012.ZIP"}));
    const QByteArray five = payload(QStringLiteral("0005"));
    // Two packed rows of 58 bytes: SL takes 8, UPC 15, LABEL 30, POLL 1 and InvUID 4. That puts
    // POLL at offset 53 and InvUID at 54.
    ASSERT_EQ(five.size(), 116);
    EXPECT_EQ(payload(QStringLiteral("0012")), five);
    // Each row as the table holds it, its mark included: SL, UPC, LABEL, POLL, InvUID.
    for (int i = 0; i < 2; ++i) {
        const char* r = five.constData() + i * U::kPackedSize;
        EXPECT_EQ(QByteArray(r, 8), QByteArray(i == 0 ? "A1      " : "B2      "));
        EXPECT_EQ(QByteArray(r + 8, 15), QByteArray(i == 0 ? "000000000011   " : "000000000022   "));
        // The exported copy still says "Y" although the table says "N" afterwards, so the rows are
        // packed before the marks are reset.
        EXPECT_EQ(QByteArray(r + 53, 1), QByteArray("Y"));
        EXPECT_EQ(qFromLittleEndian<qint32>(r + 54), i + 1);
    }
    EXPECT_EQ(polls(), (QStringList{"A1=N", "B2=N", "C3=N"}));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("UPC'S Exported")));
    EXPECT_FALSE(files(outPath).contains(QStringLiteral("HBUP.EXP"))) << "no work list is left behind";
}

TEST_P(UpcExport, AManualStoreSendAllOrAFailedZipLeavesEveryMark) {
    const struct {
        const char* what;
        const char* parameters;
        QStringList zips;
        int rows;
    } cases[] = {
        {"manual", "MANUAL=5", {"HBUP" + stamp() + "0005.ZIP"}, 2},
        {"send all", "SENDALL=Y", {"HBUP" + stamp() + "0005.ZIP", "HBUP" + stamp() + "0012.ZIP"}, 3},
        {"failed zip", "", {"HBUP" + stamp() + "0005.ZIP"}, 2},
    };
    // The cases share one table without reseeding. This works because each must leave the marks as
    // it found them, and the blocked zip comes last so that it cannot disturb the others.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (QLatin1String(c.what) == QLatin1String("failed zip")) {
            // An unimported zip named after store 12's payload that cannot be put aside.
            ASSERT_TRUE(zolTest::BlockPutAside(outPath, QStringLiteral("HBUP0012.ZIP"), clock));
        }
        dispatch(QStringLiteral("HUPCSND"), QLatin1String(c.parameters) + QStringLiteral(" EXPORTPATH=") + outPath);
        // Filtering by the stamp drops the blocking HBUP0012.ZIP, which carries no stamp, and
        // leaves the names this run made.
        EXPECT_EQ(zips().filter(stamp()), c.zips);
        // SENDALL=Y takes the unmarked C3 as well, so store 5 gets 3 * 58 = 174 bytes there and
        // 116 in the other cases.
        EXPECT_EQ(payload(QStringLiteral("0005")).size(), c.rows * U::kPackedSize);
        EXPECT_EQ(polls(), (QStringList{"A1=Y", "B2=Y", "C3=N"}));
        clearOut();
    }
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No UPC'S Exported"))) << "the failed store is reported";
}

TEST_P(UpcExport, AStoreGivenInAnAutomaticRunIsSentAndTheMarksAreReset) {
    // TOSTORE=5 makes the same single zip as MANUAL=5 does, but here the run counts as automatic
    // and the marks go.
    EXPECT_TRUE(dispatch(QStringLiteral("HUPCSND"), QStringLiteral("TOSTORE=5 EXPORTPATH=") + outPath));
    EXPECT_EQ(zips(), QStringList{"HBUP" + stamp() + "0005.ZIP"});
    EXPECT_EQ(polls(), (QStringList{"A1=N", "B2=N", "C3=N"}));
}

TEST_P(UpcExport, NoMarkedRowSendsNothingAndAnOldWorkListIsNotSent) {
    M::Execute(QStringLiteral("UPDATE UPC1 SET POLL = 'N'"));
    // The old list is exactly one packed row long, so its size alone would not give it away as
    // stale if it were picked up.
    zolTest::writeAll(outPath + QStringLiteral("/HBUP.EXP"), QByteArray(58, 'x'));
    EXPECT_TRUE(dispatch(QStringLiteral("HUPCSND"), QStringLiteral("EXPORTPATH=") + outPath)) << "a quiet night";
    EXPECT_EQ(files(outPath), QStringList{QStringLiteral("HBUP.EXP")}) << "neither sent nor touched; nothing else left";
    EXPECT_EQ(zolTest::readAll(outPath + QStringLiteral("/HBUP.EXP")), QByteArray(58, 'x'));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No UPC'S Exported")));
}

TEST_P(UpcExport, FromStoreChoosesTheStoresTable) {
    // From here on the module works on store 7's table, so the next insert lands there and not
    // among the hub's rows.
    U::module().InitTable(R::tblUpc, {dataPath, QStringLiteral("7")});
    upc("Z9", "000000000099", "Store seven", "Y", 9);
    EXPECT_TRUE(dispatch(QStringLiteral("HUPCSND"), QStringLiteral("FROMSTORE=7 TOSTORE=12 EXPORTPATH=") + outPath));
    const QByteArray p = payload(QStringLiteral("0012"));
    // One row's length proves that neither of the hub's two marked rows was mixed in.
    ASSERT_EQ(p.size(), U::kPackedSize);
    EXPECT_EQ(p.left(2), QByteArray("Z9"));
    EXPECT_EQ(polls(), (QStringList{"A1=Y", "B2=Y", "C3=N"})) << "the hub's own table is untouched";
}

INSTANTIATE_TEST_SUITE_P(Engines, UpcExport, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
