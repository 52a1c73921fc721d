// HCODESND: the target store's users as "[SALES CODE]" sections (matched by the store's
// value, in sales-code order), permissions as letters before the commission, passwords
// exactly as stored and never shown or logged, under the plain zip name; the payload
// collects onto what a failed zip left, and a Stop drops only this run's sections.
#include "hubSectionsFixture.h"
#include "tables/zolDBRK_SalesCodes.h"

using namespace hubExportTest;
namespace S = zolDBRK_SalesCodes;

namespace {

// 64 hex digits: an enciphered password as the table holds it.
const QByteArray kPassword = "9f8f60264a92a01d2fe69c38d4d41e0760795e47a187fcc9762d21e1f6ef75f2";

// Counts days from 30 December 1899, day 0 of OLE dates, so 1 March 2026 becomes 46082, which
// section() expects back as 3/1/2026.
double oleDay(QDate d) { return static_cast<double>(QDate(1899, 12, 30).daysTo(d)); }

}  // namespace

// user() puts a row in through the module, while section() spells out the expected bytes by hand,
// so an error in the export cannot hide by appearing on both sides.
class SalesCodesExport : public HubSectionsTest {
protected:
    void SetUp() override {
        HubSectionsTest::SetUp();
        // A skip or fatal failure in the base set-up returns from that function alone; without
        // this check the lines below would still run.
        if (IsSkipped() || HasFatalFailure()) return;
        S::module().reset();
        S::module().InitTable(R::tblSalesCodes, {dataPath});
        M::Execute(QStringLiteral("DELETE FROM SalesCode"));  // no seeded users
    }
    // The short cut is the first two letters of the code, so users of one store need codes that
    // differ there, as BOB and ALICE do. A failed insert ends this helper, not the test that
    // called it.
    void user(qint32 id, const QString& code, qint16 store, const QString& name) {
        S::ClearRecord();
        S::gSalesCodesRec.UserID = id;
        S::module().setFieldValue(QStringLiteral("SalesCode"), code);
        S::gSalesCodesRec.StoreNumber = store;
        S::module().setFieldValue(QStringLiteral("ShortCut"), code.left(2));
        S::module().setFieldValue(QStringLiteral("FullName"), name);
        S::module().setFieldValue(QStringLiteral("Password"), QString::fromLatin1(kPassword));
        // The module's set turns letters into the column's marks, Y to 2 and N to 3, with the
        // blank kept; the export has to turn them back.
        S::module().setFieldValue(QStringLiteral("Permissions"), QStringLiteral("YN Y"));
        S::module().setFieldValue(QStringLiteral("Commission"), QStringLiteral("5"));
        S::module().setFieldValue(QStringLiteral("ARCode"), QStringLiteral("AR-") + code);
        S::module().setFieldValue(QStringLiteral("StaffDept"), QStringLiteral("Floor"));
        S::module().setFieldValue(QStringLiteral("LastPwd"), QStringLiteral("ab12"));
        S::gSalesCodesRec.ResetPwdDate = oleDay(QDate(2026, 3, 1));
        S::module().setFieldValue(QStringLiteral("Status"), QStringLiteral("A"));
        // section() has no line for this text, so the byte comparison fails if the export ever
        // sends it.
        S::module().setFieldValue(QStringLiteral("QA1"), QStringLiteral("secret answer"));
        ASSERT_TRUE(M::DBOperation(R::tblSalesCodes, opInsert, 0));
    }
    // The store line is a fixed 3, so this fits users of store 3 alone. Each text is brought to
    // its field's width: the 64 password digits take 65 places, and YN Y takes 250.
    static QByteArray section(qint32 id, const QByteArray& code, const QByteArray& name) {
        QByteArray s = "[SALES CODE]\r\n" + QByteArray::number(id) + "\r\n" + fixedBytes(code, 8) + "\r\n3\r\n" +
                       fixedBytes(code.left(2), 8) + "\r\n" + fixedBytes(name, 30) + "\r\n" + fixedBytes(kPassword, 65) +
                       "\r\n" + fixedBytes("YN Y", 250) + "\r\n" + fixedBytes("5", 8) + "\r\n" + fixedBytes("AR-" + code, 15) +
                       "\r\n" + fixedBytes("Floor", 25) + "\r\n" + fixedBytes("ab12", 65) + "\r\n";
        for (int i = 0; i < 3; ++i) s += fixedBytes("", 65) + "\r\n";
        return s + "3/1/2026\r\nA\r\n";
    }
};

TEST_P(SalesCodesExport, TheStoreGetsItsOwnUsersInSalesCodeOrder) {
    // Ids and insertion put BOB before ALICE, so the expected ALICE first proves a sort by code;
    // CAROL belongs to store 5 and must be absent.
    user(1, QStringLiteral("BOB"), 3, QStringLiteral("Bob Baker"));
    user(2, QStringLiteral("CAROL"), 5, QStringLiteral("Carol Cooper"));
    user(3, QStringLiteral("ALICE"), 3, QStringLiteral("Alice Archer"));
    // The premise: the column holds the marks 2 and 3, not letters.
    EXPECT_EQ(column(QStringLiteral("SalesCode"), QStringLiteral("Permissions"), QStringLiteral("UserID")).front(),
              QStringLiteral("\x02\x03 \x02"));

    EXPECT_TRUE(dispatch(QStringLiteral("HCODESND"), QStringLiteral("TOSTORE=3 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{"HBSC0003.ZIP"});
    EXPECT_EQ(unzipped(QStringLiteral("HBSC0003.ZIP"), QStringLiteral("HBSC0003.EXP")),
              section(3, "ALICE", "Alice Archer") + section(1, "BOB", "Bob Baker"));
    EXPECT_EQ(zolTest::readAll(dataPath + QStringLiteral("/HCODESND.SET")), QByteArray("20261214\r\n"));
    EXPECT_TRUE(hasResult(QStringLiteral("Sales Codes Exported")));
    // No password reaches the activity list, the log or the SQL error log.
    EXPECT_FALSE(display.allActivity.join(QLatin1Char('\n')).contains(QString::fromLatin1(kPassword)));
    EXPECT_FALSE(log().contains(kPassword));
    EXPECT_FALSE(log().contains("ab12"));
    EXPECT_FALSE(zolTest::readAll(dataPath + QStringLiteral("/SQLERR.log")).contains(kPassword));
}

TEST_P(SalesCodesExport, ThePayloadCollectsOntoWhatAFailedZipLeftAndAStopDropsOnlyThisRun) {
    user(1, QStringLiteral("BOB"), 3, QStringLiteral("Bob Baker"));
    // User 9 is not in the table, so these bytes can come out later from the leftover file alone.
    const QByteArray left = section(9, "OLDER", "Left by a failed zip");
    zolTest::writeAll(outPath + QStringLiteral("/HBSC0003.EXP"), left);

    // The activity line carries the name padded to its 30 places, so the text to stop at is padded
    // too.
    stopAt(QStringLiteral("Bob Baker").leftJustified(30));
    EXPECT_FALSE(dispatch(QStringLiteral("HCODESND"), QStringLiteral("TOSTORE=3 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{"HBSC0003.EXP"});
    EXPECT_EQ(zolTest::readAll(outPath + QStringLiteral("/HBSC0003.EXP")), left);
    EXPECT_TRUE(hasResult(QStringLiteral("No Sales Codes Exported")));

    // Both the pending Stop and the handler that raised it have to go, or the second run would be
    // stopped as well.
    pellGlobal::ClearCancel();
    display.onActivity = nullptr;
    EXPECT_TRUE(dispatch(QStringLiteral("HCODESND"), QStringLiteral("TOSTORE=0003 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{"HBSC0003.ZIP"});
    EXPECT_EQ(unzipped(QStringLiteral("HBSC0003.ZIP"), QStringLiteral("HBSC0003.EXP")),
              left + section(1, "BOB", "Bob Baker"));
}

TEST_P(SalesCodesExport, AStoreWithoutUsersGetsNoZip) {
    user(1, QStringLiteral("CAROL"), 5, QStringLiteral("Carol Cooper"));
    writeStoreList("   4\r\n");
    dispatch(QStringLiteral("HCODESND"), QStringLiteral("EXPORTPATH=") + outPath);
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(hasResult(QStringLiteral("No Sales Codes Exported")));
    // The date is written even though nothing went out, so this file marks a run and not a
    // successful export.
    EXPECT_EQ(zolTest::readAll(dataPath + QStringLiteral("/HCODESND.SET")), QByteArray("20261214\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Engines, SalesCodesExport, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
