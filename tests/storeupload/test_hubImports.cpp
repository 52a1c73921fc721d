// The hub's imports of the stores' packages through the dispatcher: the stores found by
// their zips' names, each store's packages oldest first, upserts by the kind's key, a
// refused record that keeps its package as .ERROR while the rest is stored, names that
// are no store, and a package killed half way.
#include "storeUploadFixture.h"

#include "exchange/pellGlobal.h"
#include "storeupload/pellHub_Rcv_TimeClock.h"
#include "zolProcess.h"

#include <QThread>
#include <cstdio>

using namespace storeUploadTest;

namespace {

// Each case puts zips in xPath, runs a hub task through the dispatcher and then checks four
// things: the ClockInOut rows, the files left in the folder, the display and the log.
class HubTest : public ExchangeTest {
protected:
    HubTest() : ExchangeTest(true) {}
    void SetUp() override {
        ExchangeTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be asked for here before the table is set up on a database that may not be there.
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_TimeClock::module().InitTable(R::tblTimeClock, {dataPath});
    }
    // The space before IMPORTPATH parts it from a parameter given ahead of it, as in "FROMSTORE=2
    // IMPORTPATH=...". The result is false as soon as one package fails or is left for its name,
    // even if others were stored.
    bool import(const QString& task, const QString& parameters = {}) {
        return dispatch(task, parameters + QStringLiteral(" IMPORTPATH=") + xPath);
    }
    // The sort makes the lists independent of the order of the inserts. The punch's time is not
    // selected, so two punches of one clerk, store and direction at different times read alike.
    QStringList punches() {
        return rows(QStringLiteral("SELECT SCode, InOut, Store, Poll, Shift FROM ClockInOut ORDER BY Store, SCode, InOut"));
    }
    // The zip's and the payload's names are given apart so that a case can make them disagree.
    void punchZip(const QString& name, const QString& payloadName, const QByteArray& payload) {
        makeZip(x(name), {{payloadName, payload}});
    }
};

TEST_P(HubTest, EachStoresPunchesAreStoredAndTheirZipsRemoved) {
    // The zip's name is STTC, the stamp 12141530 and the store 0002; the payload inside carries
    // the store alone.
    punchZip(QStringLiteral("STTC121415300002.ZIP"), QStringLiteral("STTC0002.EXP"),
             packedPunch("ANN", 46370.25, 'I', 2, 'N', 1, 7) + packedPunch("ANN", 46370.5, 'O', 2, 'N', 1, 8));
    punchZip(QStringLiteral("STTC121509000003.ZIP"), QStringLiteral("STTC0003.EXP"),
             packedPunch("BOB", 46370.25, 'I', 3, 'N', 2, 7));
    EXPECT_TRUE(import(QStringLiteral("HTIMERCV")));
    EXPECT_EQ(punches(), (QStringList{"ANN|I|2|N|1", "ANN|O|2|N|1", "BOB|I|3|N|2"}));
    EXPECT_EQ(files(xPath), QStringList{});
    EXPECT_TRUE(shown(QStringLiteral("Store #0002 Time Clock Entries Imported")));
    EXPECT_TRUE(shown(QStringLiteral("Store #0003 Time Clock Entries Imported")));
    // The time is a day number with a fraction: 46370 is 12/14/2026 and .25 of a day is 6:00 AM.
    EXPECT_TRUE(activity(QStringLiteral("ANN      12/14/2026 6:00:00 AM I"))) << display.allActivity.join(" | ").toStdString();
    EXPECT_TRUE(log().contains("HTIMERCV Store #0003 Time Clock Entries Imported\r\n")) << log().toStdString();

    // The same punch again, its shift changed: updated, never doubled; the hub numbers its own rows.
    punchZip(QStringLiteral("STTC121510000003.ZIP"), QStringLiteral("STTC0003.EXP"),
             packedPunch("BOB", 46370.25, 'I', 3, 'Y', 5, 99));
    EXPECT_TRUE(import(QStringLiteral("HTIMERCV")));
    EXPECT_EQ(punches(), (QStringList{"ANN|I|2|N|1", "ANN|O|2|N|1", "BOB|I|3|Y|5"}));
    // The packages brought 7, 8, 7 and 99 as their punches' last value, yet the highest number is
    // 3: one for each of the three inserts, and none for the update.
    EXPECT_EQ(rows(QStringLiteral("SELECT MAX(ClockUID) FROM ClockInOut")), QStringList{"3"});
}

TEST_P(HubTest, ARefusedPunchKeepsItsPackageWhileTheRestAndTheNextZipAreStored) {
    // The second punch names another store than the package's.
    punchZip(QStringLiteral("STTC121415300002.ZIP"), QStringLiteral("STTC0002.EXP"),
             packedPunch("ANN", 46370.25, 'I', 2, 'N', 1, 1) + packedPunch("EVE", 46370.5, 'I', 3, 'N', 1, 2));
    punchZip(QStringLiteral("STTC121508000002.ZIP"), QStringLiteral("STTC0002.EXP"), packedPunch("CID", 46371.0, 'O', 2, 'N', 1, 3));
    // One refused record is enough to fail the whole run, though ANN of the same package and CID
    // of the later zip are both stored.
    EXPECT_FALSE(import(QStringLiteral("HTIMERCV")));
    EXPECT_EQ(punches(), (QStringList{"ANN|I|2|N|1", "CID|O|2|N|1"}));
    EXPECT_EQ(files(xPath), QStringList{"STTC0002.ERROR"});
    // Two packed punches of 34 bytes each: the stored ANN is kept in the file along with the
    // refused EVE.
    EXPECT_EQ(zolTest::readAll(x(QStringLiteral("STTC0002.ERROR"))).size(), 68) << "the payload, kept for inspection";
    EXPECT_TRUE(activity(QStringLiteral("Time Clock [EVE] Save Failed"))) << display.allActivity.join(" | ").toStdString();
    EXPECT_TRUE(shown(QStringLiteral("No Store #0002 Time Clock Entries Imported (1 record failed)")));
    EXPECT_TRUE(log().contains("The punch is of store 3, not of store 0002 - refused")) << log().toStdString();

    // A second failure of the store is kept beside the first.
    punchZip(QStringLiteral("STTC121509000002.ZIP"), QStringLiteral("STTC0002.EXP"), packedPunch("EVE", 46372.0, 'I', 9, 'N', 1, 4));
    EXPECT_FALSE(import(QStringLiteral("HTIMERCV")));
    // The plain name is taken by the first failure, so the second gets a number before .ERROR; it
    // sorts first because "2" comes before "E".
    EXPECT_EQ(files(xPath), (QStringList{"STTC0002.2.ERROR", "STTC0002.ERROR"}));
}

TEST_P(HubTest, OneStoreByFromStoreAndNamesThatAreNoStore) {
    punchZip(QStringLiteral("STTC121415300002.ZIP"), QStringLiteral("STTC0002.EXP"), packedPunch("ANN", 46370.25, 'I', 2, 'N', 1, 1));
    punchZip(QStringLiteral("STTC121415300003.ZIP"), QStringLiteral("STTC0003.EXP"), packedPunch("BOB", 46370.25, 'I', 3, 'N', 1, 1));
    EXPECT_TRUE(import(QStringLiteral("HTIMERCV"), QStringLiteral("FROMSTORE=2")));
    // The store is shown as it was typed, #2, while the zip it matched is named with 0002.
    EXPECT_TRUE(shown(QStringLiteral("Store #2 Time Clock Entries Imported")));
    EXPECT_EQ(punches(), QStringList{"ANN|I|2|N|1"});
    // Store 3's zip was not asked for, so it stays as it was and does not make the run fail.
    EXPECT_EQ(files(xPath), QStringList{"STTC121415300003.ZIP"});

    // Names whose store part is no store number are left alone; a zip without its payload
    // is failed and kept.
    for (const QString& f : files(xPath)) QFile::remove(x(f));
    // The last four characters decide: here they are ABCD, and in the next zip "..12", which ends
    // in digits but is not four of them.
    punchZip(QStringLiteral("STTC1214ABCD.ZIP"), QStringLiteral("STTCABCD.EXP"), packedPunch("X", 46370.25, 'I', 1, 'N', 1, 1));
    punchZip(QStringLiteral("STTC12141530..12.ZIP"), QStringLiteral("STTC0012.EXP"), packedPunch("X", 46370.25, 'I', 12, 'N', 1, 1));
    // This name does hold a store, 0004, so the package is taken up and fails only on the missing
    // STTC0004.EXP.
    punchZip(QStringLiteral("STTC121415300004.ZIP"), QStringLiteral("OTHER.EXP"), QByteArray("x"));
    EXPECT_FALSE(import(QStringLiteral("HTIMERCV")));
    // The failed package is named after its store, whatever its payload was called; the two zips
    // without a store keep their names.
    EXPECT_EQ(files(xPath), (QStringList{"STTC0004.ERROR", "STTC12141530..12.ZIP", "STTC1214ABCD.ZIP"}));
    EXPECT_TRUE(shown(QStringLiteral("No Store #0004 Time Clock Entries Imported")));
    for (const char* name : {"STTC1214ABCD.ZIP", "STTC12141530..12.ZIP"})
        EXPECT_TRUE(log().contains(QByteArray(name) + " Not Imported - Its Name Holds No Store Number\r\n")) << name;
    EXPECT_EQ(punches(), QStringList{"ANN|I|2|N|1"});

    // A store typed as no store number reads no file.
    EXPECT_FALSE(import(QStringLiteral("HTIMERCV"), QStringLiteral("FROMSTORE=../1")));
    EXPECT_TRUE(activity(QStringLiteral("Invalid Store [../1]")));
}

// A kind whose store is all the digits of the name, its names taken through a work list
// in the program folder.
TEST_P(HubTest, AKindOfDigitsTakesItsStoresThroughItsWorkList) {
    // The time-clock kind serves as the base, and only the way its store is read and its work list
    // are changed.
    pellHub_Rcv_Frame::HubKind k = pellHub_Rcv_TimeClock::kind();
    k.storeInName = pellHub_Rcv_Frame::StoreInName::Digits;
    k.workList = QStringLiteral("HTIMERCV.LST");
    pellHub_Rcv_Frame::HubImport hubImport(k);
    punchZip(QStringLiteral("STTC0002.ZIP"), QStringLiteral("STTC0002.EXP"), packedPunch("ANN", 46370.25, 'I', 2, 'N', 1, 1));
    // All its digits are no store number of four digits: left alone. (Twelve would be a
    // stamp and a store: the name a road gives a package whose own name waits.)
    punchZip(QStringLiteral("STTC1214153000003.ZIP"), QStringLiteral("STTC0003.EXP"), packedPunch("BOB", 46370.25, 'I', 3, 'N', 1, 1));
    // RunTask is called without the dispatcher here, so the task code and parameters it works from
    // are set by hand.
    pellGlobal::gsTaskCode = QStringLiteral("HTIMERCV");
    pellGlobal::gsTaskParameters = QStringLiteral("IMPORTPATH=") + xPath;
    EXPECT_FALSE(hubImport.RunTask()) << "a package waits that was not imported";
    EXPECT_TRUE(log().contains("HTIMERCV STTC1214153000003.ZIP Not Imported - Its Name Holds No Store Number\r\n"))
        << log().toStdString();
    EXPECT_EQ(punches(), QStringList{"ANN|I|2|N|1"});
    // Read as digits, 0002 becomes the number 2 in the message, where a store taken from the end
    // of a stamped name is shown as #0002.
    EXPECT_TRUE(shown(QStringLiteral("Store #2 Time Clock Entries Imported")));
    EXPECT_EQ(files(xPath), QStringList{"STTC1214153000003.ZIP"});
    EXPECT_FALSE(QFile::exists(progPath + QStringLiteral("/HTIMERCV.LST"))) << "the work list is removed";
}

TEST_P(HubTest, APackageWhoseNameEndsInNoStoreIsNamedAndTheNightIsNotQuiet) {
    punchZip(QStringLiteral("STTC12141530AB12.ZIP"), QStringLiteral("STTC0012.EXP"), packedPunch("X", 46370.25, 'I', 12, 'N', 1, 1));
    // Unlike an empty folder, a folder with only an unreadable name fails the run, and the zip is
    // not turned into an .ERROR file.
    EXPECT_FALSE(import(QStringLiteral("HTIMERCV")));
    EXPECT_TRUE(log().contains("HTIMERCV STTC12141530AB12.ZIP Not Imported - Its Name Holds No Store Number\r\n"))
        << log().toStdString();
    EXPECT_EQ(files(xPath), QStringList{"STTC12141530AB12.ZIP"});
    EXPECT_EQ(punches(), QStringList());
}

TEST_P(HubTest, AQuietNightOfAKindWithItsOwnLineLogsIt) {
    const struct {
        const char* task;
        const char* line;
    } kinds[] = {{"HNAMERCV", "No Store Names Imported"},
                 {"HNOTERCV", "No Store Notes Imported"},
                 {"HCODERCV", "No Sales Codes Imported"},
                 {"HXFRRCV", "No Completed Transfers Imported"},
                 {"HEHSTRCV", "No Store Exceptions History Imported"},
                 {"HPORCV", "No Purchase Orders Imported"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.task);
        EXPECT_TRUE(import(QLatin1String(k.task)));
        EXPECT_TRUE(shown(QLatin1String(k.line)));
        // The log pads the task code to eight characters before the parting space, so the seven of
        // HXFRRCV are followed by two spaces.
        EXPECT_TRUE(log().contains(QByteArray(k.task).leftJustified(8, ' ') + ' ' + k.line + "\r\n")) << log().toStdString();
    }
}

TEST_P(HubTest, NothingWaitingIsAQuietNight) {
    EXPECT_TRUE(import(QStringLiteral("HTIMERCV")));
    EXPECT_TRUE(activity(QStringLiteral("Imported")));
    // The time-clock kind has no line of its own for an empty folder, so the log stays silent
    // about it.
    EXPECT_FALSE(log().contains("Time Clock")) << log().toStdString();
}

// ---- A package killed half way ----------------------------------------------------------------

TEST_P(HubTest, AKilledPackageLeavesTheTableAsBeforeAndTheZipInPlace) {
    // One punch is stored beforehand so that the table has a state to return to, and an emptied
    // table would be noticed.
    punchZip(QStringLiteral("STTC121415300002.ZIP"), QStringLiteral("STTC0002.EXP"), packedPunch("OLD", 46000.0, 'I', 2, 'N', 1, 1));
    ASSERT_TRUE(import(QStringLiteral("HTIMERCV")));
    QByteArray payload;
    // Clerk and time both change with i, so no punch updates another and 3,000 new rows are
    // expected.
    for (int i = 0; i < 3000; ++i)
        payload += packedPunch("P" + QByteArray::number(i), 46370.0 + i, 'I', 2, 'N', 1, i + 1);
    punchZip(QStringLiteral("STTC121509000002.ZIP"), QStringLiteral("STTC0002.EXP"), payload);
    const QStringList before = punches();
    const QByteArray zip = zolTest::readAll(x(QStringLiteral("STTC121509000002.ZIP")));

    ASSERT_TRUE(killHubImportHalfWay(QStringLiteral("HTIMERCV")));
    // The child stops at its 1,500th activity line, well inside the 3,000 records, so rows
    // committed on the way would show up here.
    EXPECT_EQ(punches(), before) << "no punch of the killed package stays";
    EXPECT_EQ(zolTest::readAll(x(QStringLiteral("STTC121509000002.ZIP"))), zip) << "the package for the next run";

    zolDBRK_TimeClock::module().InitTable(R::tblTimeClock, {dataPath});
    EXPECT_TRUE(import(QStringLiteral("HTIMERCV")));
    // The 3,000 punches of the package and the OLD one.
    EXPECT_EQ(punches().size(), 3001);
    EXPECT_EQ(files(xPath), QStringList{});
}

ZOL_ON_EVERY_ENGINE(HubTest);

// The child of the kill tests: runs a hub import (ZOL_HUBIMP_TASK, the time-clock import
// when unset) and stops dead half way.
TEST(HubImportChild, Imports) {
    // The variable is set for the child process alone; in an ordinary run of the suite this case
    // skips itself.
    const QByteArray root = qgetenv("ZOL_HUBIMP_CHILD_DIR");
    if (root.isEmpty()) GTEST_SKIP() << "run by the kill test only";
    const QString base = QString::fromLocal8Bit(root);
    ASSERT_TRUE(openChildDatabase(base, QString::fromLocal8Bit(qgetenv("ZOL_HUBIMP_ENGINE")),
                                  QString::fromLocal8Bit(qgetenv("ZOL_HUBIMP_DB"))));
    // The child has no fixture to do it, so it registers the upload tables itself before the
    // registry is installed.
    for (const auto& [t, m] : uploadTables()) R::Register(t, *m);
    R::registry().install();
    RecordingDisplay display;
    int lines = 0;
    // The callback runs inside the import, so blocking in it holds the import in the middle of its
    // work.
    display.onActivity = [&](const QString&) {
        if (++lines == 1500) {
            std::printf("ZOL-CHILD-HALFWAY\n");
            // Output to a pipe is buffered, and without the flush the marker would not leave the
            // process while it sleeps.
            std::fflush(stdout);
            // The loop has no way out, so the process ends only by being killed and no cleanup of
            // its own runs.
            for (;;) QThread::sleep(1);
        }
    };
    const QByteArray task = qgetenv("ZOL_HUBIMP_TASK");
    runChildHubTask(task.isEmpty() ? QStringLiteral("HTIMERCV") : QString::fromLatin1(task), base, display);
    // Reached only when the import gives fewer than 1,500 activity lines and so ends before the
    // stop.
    std::printf("ZOL-CHILD-DONE\n");
}

}  // namespace
