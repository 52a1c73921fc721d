// The store uploads through the dispatcher: the time-clock payload byte by byte at its
// offsets, and one table of upload cases (the store's number, SENDALL=, nothing to send,
// a failed zip, a row the tills mark while the zip is made, a Stop).
#include "storeUploadFixture.h"
#include "zolPutAside.h"

#include "common/rk_Packed.h"
#include "exchange/pellGlobal.h"
#include "storeupload/pellStore_Snd_TimeClock.h"
#include "tables/zolDBRK_POHistory.h"
#include "tables/zolDBRK_Upc.h"

#include <QtEndian>

using namespace storeUploadTest;

namespace {

using zolDBRK_TimeClock::gTimeClockRec;

// Runs the store upload tasks through the dispatcher against real tables and checks the zips, the
// marks and the messages that come of it. Rows are written through the shared table modules, a
// task line is dispatched, then the zip in the export folder is opened and compared with records
// packed by hand. The fixture's clock fixes the stamp in a zip's name, and hooks on the display
// and on the table module let a test change rows or ask for a Stop in mid-run. UploadCases builds
// on the time-clock helpers with seeded bar codes and receipts, and must be reset between its
// cases.
class Uploads : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that call, so it must be
        // asked for here before the table is opened.
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_TimeClock::module().InitTable(R::tblTimeClock, {dataPath});
        ASSERT_TRUE(M::OpenTable(R::tblTimeClock));
    }
    void punch(const QString& code, double when, const QString& inOut, qint16 store, const QString& poll) {
        // The insert takes its values from the one shared record, so it is cleared first and no
        // field of an earlier punch carries over.
        zolDBRK_TimeClock::module().ClearRecord();
        // Pads the code with blanks to eight characters; a longer code would not be cut.
        gTimeClockRec.SCode = code.leftJustified(8);
        gTimeClockRec.dtDateTime = when;
        gTimeClockRec.InOut = inOut;
        gTimeClockRec.Store = store;
        gTimeClockRec.Poll = poll;
        gTimeClockRec.Shift = 1;
        gTimeClockRec.Spare = QStringLiteral("spare   ");
        // A fatal assertion leaves only this helper; the calling test goes on, and the code in the
        // message tells which punch failed.
        ASSERT_TRUE(M::InsertRecord(R::tblTimeClock)) << code.toStdString();
    }
    // Ordered by the row's key and not by code, so the marks come back in the order the punches
    // were added.
    QStringList punchPolls() { return rows(QStringLiteral("SELECT SCode, Poll FROM ClockInOut ORDER BY ClockUID")); }
    bool timeClock(const QString& parameters) {
        return dispatch(QStringLiteral("STIMESND"), parameters + QStringLiteral(" EXPORTPATH=") + xPath);
    }
};

TEST_P(Uploads, ThreePunchesGoIntoOneStampedZipAndAreMarkedSent) {
    punch(QStringLiteral("ANN"), 46370.25, QStringLiteral("I"), 2, QStringLiteral("Y"));
    punch(QStringLiteral("BOB"), 46370.5, QStringLiteral("O"), 2, QStringLiteral("Y"));
    punch(QStringLiteral("CID"), 46371.0, QStringLiteral("I"), 2, QStringLiteral("N"));
    punch(QStringLiteral("DAN"), 46371.75, QStringLiteral("O"), 2, QStringLiteral("Y"));
    EXPECT_TRUE(timeClock(QStringLiteral("FROMSTORE=2")));

    // The zip's name carries the stamp and the store in four digits, while its single entry is
    // named without the stamp: STTC0002.EXP.
    const QString zip = "STTC" + stamp() + "0002.ZIP";
    ASSERT_EQ(files(xPath), QStringList{zip});
    const auto entries = unzipEntries(x(zip));
    ASSERT_EQ(entries.size(), 1u);
    const QByteArray payload = entries.at(QStringLiteral("STTC0002.EXP"));
    // Three records of 34 bytes each: 3 * 34 = 102.
    EXPECT_EQ(payload.size(), 102);
    // The records go out with mark 'N' although the rows held "Y" when they were selected. The
    // last argument runs 1, 2, 4 because CID, the third punch added, was not flagged and is left
    // out.
    EXPECT_EQ(payload, packedPunch("ANN", 46370.25, 'I', 2, 'N', 1, 1) + packedPunch("BOB", 46370.5, 'O', 2, 'N', 1, 2) +
                           packedPunch("DAN", 46371.75, 'O', 2, 'N', 1, 4));
    // CID held "N" from the start, so its mark says nothing about whether it was sent; the payload
    // comparison above shows that.
    EXPECT_EQ(punchPolls(), (QStringList{"ANN|N", "BOB|N", "CID|N", "DAN|N"}));
    EXPECT_TRUE(shown(QStringLiteral("Time Clock Entries Exported")));
    EXPECT_TRUE(log().endsWith("STIMESND Time Clock Entries Exported\r\n")) << log().toStdString();
}

// One case of the upload table: the task line, what the tills do meanwhile, and what
// must come of it.
struct StoreUploadCase {
    // The cases fill this struct by position, so a field added or moved here shifts the values of
    // each case. The fields after the marks have defaults, which lets a plain case end with its
    // marks.
    const char* name;
    QString task, parameters;
    // Called after the rows are seeded and just before the dispatch, so it can alter seeded rows;
    // left empty, it is skipped.
    std::function<void()> arrange;  // before the run (a broken zip, a hook)
    QString zip;                            // the zip made (blank: none)
    // Multiplied by the record size of the zip's kind to check the payload's length; not looked at
    // when no zip is expected.
    int records = 0;                        // records in its payload
    QString resultLine;
    bool returns = true;
    // One "key|mark" per row, in the order polls() reads the table.
    QStringList polls;                      // the marks afterwards (of the case's table)
    QStringList activity{};                 // activity lines that must have been shown
    // Together with the zip these must be the whole content of the folder: a file too many fails
    // the case as well as one too few.
    QStringList leftFiles{};                // other files left in the export folder
    QString table = QStringLiteral("ClockInOut");
};

class UploadCases : public Uploads {
protected:
    // Three punches, bar codes and receipts of store 2: two of each to send.
    void seed() {
        // One transaction: a commit per row is slow on SQLite.
        ASSERT_TRUE(M::BeginTrans());
        // The middle row of each table is not flagged, so a normal run carries two records and a
        // run with SENDALL=Y three. The punches hold store 2, yet the STORE=7 case expects both
        // flagged ones: the task's store number names the zip and does not filter these rows.
        punch(QStringLiteral("ANN"), 46370.25, QStringLiteral("I"), 2, QStringLiteral("Y"));
        punch(QStringLiteral("BOB"), 46370.5, QStringLiteral("O"), 2, QStringLiteral("N"));
        punch(QStringLiteral("CID"), 46371.0, QStringLiteral("I"), 2, QStringLiteral("Y"));
        // Bar codes and receipts have a table per store; the number given here leads to UPC2 and,
        // below, POHistory2, the names the cases use.
        zolDBRK_Upc::module().InitTable(R::tblUpc, {dataPath, QStringLiteral("2")});
        ASSERT_TRUE(M::OpenTable(R::tblUpc));
        insertPacked(R::tblUpc, zolDBRK_Upc::module(),
                     packedUpc("1000001", "0001", "One", 'Y', 1) + packedUpc("1000002", "0002", "Two", 'N', 2) +
                         packedUpc("1000003", "0003", "Three", 'Y', 3));
        zolDBRK_POHistory::module().InitTable(R::tblPOHistory, {dataPath, QStringLiteral("2")});
        ASSERT_TRUE(M::OpenTable(R::tblPOHistory));
        // The last argument is the UniqueID, which polls() reads back as 11, 12 and 13.
        insertPacked(R::tblPOHistory, zolDBRK_POHistory::module(),
                     packedReceipt("PO1", 1, 2, 10000, 'Y', 11) + packedReceipt("PO1", 2, 3, 20000, 'N', 12) +
                         packedReceipt("PO2", 3, 4, 30000, 'Y', 13));
        ASSERT_TRUE(M::EndTrans());
    }
    QStringList polls(const QString& table) {
        if (table == QLatin1String("ClockInOut")) return punchPolls();
        // Bar codes are told apart by their UPC, receipts by their UniqueID; the key also gives
        // the order the expected marks are written in.
        const QString key = table.startsWith(QLatin1String("UPC")) ? QStringLiteral("UPC") : QStringLiteral("UniqueID");
        return rows(QStringLiteral("SELECT %1, Poll FROM %2 ORDER BY %1").arg(key, table));
    }
    // The failed zip of the hub export tests: an unimported plain-named zip that cannot be
    // put aside.
    void breakZip(const QString& code, const QString& store) {
        // For STTC and 0002 the blocked name is STTC0002.ZIP. The failed cases therefore expect
        // that file to stay in the folder, beside the .EXP that could not be zipped.
        ASSERT_TRUE(zolTest::BlockPutAside(xPath, code + store + QStringLiteral(".ZIP"), clock));
    }
    void markWhileZipping(const std::function<void()>& mark) {
        // The "Zipping:" line comes after the rows are selected and before they are marked, so a
        // change made here falls between the two.
        display.onActivity = [this, mark](const QString& line) {
            if (!line.startsWith(QLatin1String("Zipping:"))) return;
            // Once: the hook goes (and this lambda with it) before the mark runs.
            const std::function<void()> run = mark;
            // After this assignment the captures are gone, so only the local copy may be used from
            // here on.
            display.onActivity = {};
            run();
        };
    }
};

TEST_P(UploadCases, EachCaseWritesZipsAndMarksAsItMust) {
    const QString s = stamp();
    // The table is built before any row exists; the lambdas hold only the fixture pointer and act
    // when their case is run.
    const std::vector<StoreUploadCase> cases = {
        {"flagged rows", "STIMESND", "FROMSTORE=2", {}, "STTC" + s + "0002.ZIP", 2, "Time Clock Entries Exported", true,
         {"ANN|N", "BOB|N", "CID|N"}},
        {"SENDALL=y is not Y", "STIMESND", "FROMSTORE=2 SENDALL=y", {}, "STTC" + s + "0002.ZIP", 2,
         "Time Clock Entries Exported", true, {"ANN|N", "BOB|N", "CID|N"}},
        {"SENDALL=Y sends every row", "STIMESND", "FROMSTORE=2 SENDALL=Y", {}, "STTC" + s + "0002.ZIP", 3,
         "Time Clock Entries Exported", true, {"ANN|N", "BOB|N", "CID|N"}},
        {"FROMSTORE blank, STORE=7", "STIMESND", "STORE=7", {}, "STTC" + s + "0007.ZIP", 2, "Time Clock Entries Exported",
         true, {"ANN|N", "BOB|N", "CID|N"}},
        {"FROMSTORE before STORE", "STIMESND", "STORE=7 FROMSTORE=0002", {}, "STTC" + s + "0002.ZIP", 2,
         "Time Clock Entries Exported", true, {"ANN|N", "BOB|N", "CID|N"}},
        {"both blank", "STIMESND", "", {}, "", 0, "No Time Clock Entries Exported", false, {"ANN|Y", "BOB|N", "CID|Y"},
         {"Invalid Store []"}},
        {"a store of five digits", "STIMESND", "FROMSTORE=12345", {}, "", 0, "No Time Clock Entries Exported", false,
         {"ANN|Y", "BOB|N", "CID|Y"}, {"Invalid Store [12345]"}},
        {"a store that is a path", "STIMESND", "FROMSTORE=../2", {}, "", 0, "No Time Clock Entries Exported", false,
         {"ANN|Y", "BOB|N", "CID|Y"}, {"Invalid Store [../2]"}},
        {"nothing flagged", "STIMESND", "FROMSTORE=2",
         [this] { exec(QStringLiteral("UPDATE ClockInOut SET Poll = 'N'")); }, "", 0,
         "No Time Clock Entries Exported", true, {"ANN|N", "BOB|N", "CID|N"}},
        {"a failed zip keeps the marks", "STIMESND", "FROMSTORE=2",
         [this] { breakZip(QStringLiteral("STTC"), QStringLiteral("0002")); }, "",
         0, "No Time Clock Entries Exported", false, {"ANN|Y", "BOB|N", "CID|Y"}, {},
         {"STTC0002.EXP", "STTC0002.ZIP"}},
        {"a row marked while the zip is made keeps its mark", "STIMESND", "FROMSTORE=2",
         [this] {
             // BOB was not selected, so the flag he gets now must survive the marking of ANN and
             // CID. EVE is a row that did not exist at the selection, and must keep her mark too;
             // the zip still holds two records.
             markWhileZipping([this] {
                 exec(QStringLiteral("UPDATE ClockInOut SET Poll = 'Y' WHERE SCode = 'BOB'"));
                 punch(QStringLiteral("EVE"), 46372.0, QStringLiteral("I"), 2, QStringLiteral("Y"));
             });
         },
         "STTC" + s + "0002.ZIP", 2, "Time Clock Entries Exported", true, {"ANN|N", "BOB|Y", "CID|N", "EVE|Y"}},
        {"a Stop before the selection", "STIMESND", "FROMSTORE=2",
         [this] {
             // The Stop comes with the "Looking For" line, ahead of the selection, so no zip is
             // made and the flagged rows stay flagged.
             display.onProcess = [](const QString& line) {
                 if (line.startsWith(QLatin1String("Looking For"))) pellGlobal::RequestStop();
             };
         },
         "", 0, "No Time Clock Entries Exported", false, {"ANN|Y", "BOB|N", "CID|Y"}},
        {"bar codes with SENDALL=Y", "SUPCSND", "FROMSTORE=2 SENDALL=Y", {}, "STUP" + s + "0002.ZIP", 3, "UPC Exported",
         true, {"0001|N", "0002|N", "0003|N"}, {"Checking: 1000001  0001           ", "Checking: 1000002  0002           ",
         "Checking: 1000003  0003           "}, {}, "UPC2"},
        {"bar codes, a failed zip", "SUPCSND", "FROMSTORE=2", [this] { breakZip(QStringLiteral("STUP"), QStringLiteral("0002")); },
         "", 0, "No UPC Exported", false, {"0001|Y", "0002|N", "0003|Y"}, {},
         {"STUP0002.EXP", "STUP0002.ZIP"}, "UPC2"},
        {"receipts with SENDALL=Y leave the marks", "SPHSTSND", "STORE=2 SENDALL=Y", {}, "STPB" + s + "0002.ZIP", 3,
         "PO History B Exported", true, {"11|Y", "12|N", "13|Y"}, {}, {}, "POHistory2"},
        {"flagged receipts", "SPHSTSND", "STORE=2", {}, "STPB" + s + "0002.ZIP", 2, "PO History B Exported", true,
         {"11|N", "12|N", "13|N"}, {}, {}, "POHistory2"},
    };
    for (const StoreUploadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // UPC2 and POHistory2 may not exist until the first seed() has opened them, hence the test
        // before the delete.
        for (const char* t : {"ClockInOut", "UPC2", "POHistory2"})
            if (M::TableExists(QLatin1String(t))) exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // The cases share one stamp. A zip left by the case before would make the next one take
        // the following minute's name and miss the expected one.
        for (const QString& f : files(xPath)) QFile::remove(x(f));
        display.processLines.clear();
        display.allActivity.clear();
        // Hooks of the case before must go before the next run, or its Stop or its row changes
        // would strike again.
        display.onActivity = {};
        display.onProcess = {};
        pellGlobal::Reset();
        seed();
        // Must follow seed(): the "nothing flagged" case clears marks that seed() has just set.
        if (c.arrange) c.arrange();
        EXPECT_EQ(dispatch(c.task, c.parameters + QStringLiteral(" EXPORTPATH=") + xPath), c.returns);
        QStringList expectFiles = c.leftFiles;
        if (!c.zip.isEmpty()) expectFiles << c.zip;
        expectFiles.sort();
        EXPECT_EQ(files(xPath), expectFiles);
        // A missing zip is already reported by the comparison above; this keeps the case from
        // opening a file that is not there, and the later checks still run.
        if (!c.zip.isEmpty() && files(xPath).contains(c.zip)) {
            const auto entries = unzipEntries(x(c.zip));
            ASSERT_EQ(entries.size(), 1u);
            // For "STTC", an eight-digit stamp and "0002.ZIP", left(4) gives STTC and the first
            // four of the last eight characters give 0002, so the entry must be STTC0002.EXP.
            EXPECT_EQ(entries.begin()->first, c.zip.left(4) + c.zip.right(8).left(4) + QStringLiteral(".EXP"));
            // Bytes per record: 34 for a punch, 58 for a bar code, 110 for a receipt. Three bar
            // codes thus make 174 bytes.
            const int size = c.zip.startsWith(QLatin1String("STTC")) ? 34 : c.zip.startsWith(QLatin1String("STUP")) ? 58 : 110;
            EXPECT_EQ(entries.begin()->second.size(), c.records * size);
        }
        EXPECT_TRUE(shown(c.resultLine)) << display.processLines.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(polls(c.table), c.polls);
        for (const QString& line : c.activity)
            EXPECT_TRUE(activity(line)) << line.toStdString() << " in " << display.allActivity.join(" | ").toStdString();
    }
}

// Two runs in one minute: the second zip takes the next minute's name, the first stays.
TEST_P(Uploads, TwoRunsInOneMinuteKeepBothZips) {
    punch(QStringLiteral("ANN"), 46370.25, QStringLiteral("I"), 2, QStringLiteral("Y"));
    EXPECT_TRUE(timeClock(QStringLiteral("FROMSTORE=2")));
    // ANN was marked sent by the first run, so BOB is the only row the second run can select.
    punch(QStringLiteral("BOB"), 46370.5, QStringLiteral("O"), 2, QStringLiteral("Y"));
    EXPECT_TRUE(timeClock(QStringLiteral("FROMSTORE=2")));
    const QString next = clock.addSecs(60).toString(QStringLiteral("MMddhhmm"));
    ASSERT_EQ(files(xPath), (QStringList{"STTC" + stamp() + "0002.ZIP", "STTC" + next + "0002.ZIP"}));
    // The first three bytes of a record are the start of the code, enough to tell which run made
    // which zip.
    EXPECT_EQ(unzipEntries(x("STTC" + stamp() + "0002.ZIP")).at(QStringLiteral("STTC0002.EXP")).left(3), QByteArray("ANN"));
    EXPECT_EQ(unzipEntries(x("STTC" + next + "0002.ZIP")).at(QStringLiteral("STTC0002.EXP")).left(3), QByteArray("BOB"));
}

// A Stop while the rows are read: the pages read so far are zipped and marked; the rows
// not reached keep their marks; the task fails.
TEST_P(Uploads, AStopZipsAndMarksWhatWasWritten) {
    punch(QStringLiteral("ANN"), 46370.25, QStringLiteral("I"), 2, QStringLiteral("Y"));
    // 8192 punches: more than one page of the selection.
    for (int i = 0; i < 13; ++i)
        exec(QStringLiteral("INSERT INTO ClockInOut (SCode, dtDateTime, InOut, Store, Poll, Shift, Spare) "
                            "SELECT SCode, dtDateTime, InOut, Store, Poll, Shift, Spare FROM ClockInOut"));
    int loaded = 0;
    // The hook sits on the shared module and refers to a local counter, so it has to be removed
    // before this test returns; that is done right after the run, ahead of any assertion that
    // could leave early.
    zolDBRK_TimeClock::module().afterLoad = [&loaded](int) {
        if (++loaded == 10) pellGlobal::RequestStop();
    };
    const bool ok = timeClock(QStringLiteral("FROMSTORE=2"));
    zolDBRK_TimeClock::module().afterLoad = {};
    EXPECT_FALSE(ok);
    const QString zip = "STTC" + stamp() + "0002.ZIP";
    ASSERT_EQ(files(xPath), QStringList{zip});
    const qint64 written = unzipEntries(x(zip)).at(QStringLiteral("STTC0002.EXP")).size() / 34;
    // The Stop is asked for at the tenth row loaded but need not take effect at once, so only
    // bounds are checked: at least those ten, and fewer than all.
    EXPECT_GE(written, 10);
    EXPECT_LT(written, 8192);
    // The count of marked rows must equal the count of records in the zip, whatever that is: no
    // row marked without being sent, none sent without being marked.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ClockInOut WHERE Poll = 'N'")), QStringList{QString::number(written)});
    // The failure text is shown even though a zip was made.
    EXPECT_TRUE(shown(QStringLiteral("No Time Clock Entries Exported")));
}

// The bar-code and receipt payloads at their offsets: the codes go with POLL "N", the
// receipts as the table holds them (Poll "Y").
TEST_P(UploadCases, BarCodeAndReceiptPayloadsByteByByte) {
    seed();
    EXPECT_TRUE(dispatch(QStringLiteral("SUPCSND"), QStringLiteral("FROMSTORE=2 EXPORTPATH=") + xPath));
    EXPECT_TRUE(dispatch(QStringLiteral("SPHSTSND"), QStringLiteral("FROMSTORE=2 EXPORTPATH=") + xPath));
    // Both tasks write to the same folder, and the names are listed in order, so STPB comes before
    // STUP.
    ASSERT_EQ(files(xPath), (QStringList{"STPB" + stamp() + "0002.ZIP", "STUP" + stamp() + "0002.ZIP"}));
    const QByteArray codes = unzipEntries(x("STUP" + stamp() + "0002.ZIP")).at(QStringLiteral("STUP0002.EXP"));
    EXPECT_EQ(codes, packedUpc("1000001", "0001", "One", 'N', 1) + packedUpc("1000003", "0003", "Three", 'N', 3));
    const QByteArray receipts = unzipEntries(x("STPB" + stamp() + "0002.ZIP")).at(QStringLiteral("STPB0002.EXP"));
    EXPECT_EQ(receipts, packedReceipt("PO1", 1, 2, 10000, 'Y', 11) + packedReceipt("PO2", 3, 4, 30000, 'Y', 13));
    EXPECT_EQ(polls(QStringLiteral("UPC2")), (QStringList{"0001|N", "0002|N", "0003|N"}));
    EXPECT_EQ(polls(QStringLiteral("POHistory2")), (QStringList{"11|N", "12|N", "13|N"}));
    // The status line is that of the second dispatch, the receipts.
    EXPECT_EQ(display.status[0], QStringLiteral("Exporting PO History..."));
    EXPECT_TRUE(shown(QStringLiteral("PO History B Exported")));
}

// A TEST_P body runs only for a suite that is instantiated, so both classes need their line;
// UploadCases inherits the helpers of Uploads but not its tests.
ZOL_ON_EVERY_ENGINE(Uploads);
ZOL_ON_EVERY_ENGINE(UploadCases);

}  // namespace
