// The departments export through the dispatcher: the store's stamped zip holding the
// packed rows, the work list, the store list, the status and log lines, and the runs
// that must report a failure (a stale or empty list, a failed copy or zip, a Stop).
#include "hubExportFixture.h"
#include "zolPutAside.h"
#include "hubexport/pellHub_Snd_Departments.h"

#include <algorithm>

using namespace hubExportTest;
namespace DeptExport = pellHub_Snd_Departments;

namespace {

// The records of a packed file, sorted (the selection has no order).
QList<QByteArray> records(const QByteArray& bytes, int size = 93) {
    // Cuts the bytes into fixed-length records: 279 bytes give three, starting at 0, 93 and 186.
    // mid() clips at the end, so a file with a torn last record yields a shorter element and the
    // comparison with the expected list fails.
    QList<QByteArray> out;
    for (qsizetype at = 0; at < bytes.size(); at += size) out << bytes.mid(at, size);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Adds nothing to the shared fixture; it gives these tests a suite name of their own, so that they
// can be instantiated for the engines at the end of the file.
class Departments : public HubExportTest {};

TEST_P(Departments, OneStoreGetsOneStampedZipHoldingEveryRowPacked) {
    departments({{QStringLiteral("002.000.000"), QStringLiteral("Paint")},
                 {QStringLiteral("003.000.000"), QStringLiteral("Garden")}});
    EXPECT_TRUE(dispatch(QStringLiteral("HDEPTSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));

    // The zip's name carries the stamp between the code and the four-digit store, while the file
    // packed inside it keeps the plain name HBDP0012.EXP.
    const QString zipName = QStringLiteral("HBDP") + stamp() + QStringLiteral("0012.ZIP");
    ASSERT_EQ(files(outPath), QStringList{zipName}) << "the .EXP is gone, nothing else is left";
    // Spelled out in full so that the name does not rest on stamp() alone: HBDP, then 12141530 for
    // 14 December 15:30, then store 0012. The log line checked below shows the same clock.
    EXPECT_EQ(zipName, QStringLiteral("HBDP121415300012.ZIP"));
    const auto entries = zipEntries(outPath + QLatin1Char('/') + zipName);
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries.begin()->first, QStringLiteral("HBDP0012.EXP"));
    const QByteArray exp = entries.begin()->second;
    // Two rows were given, yet three records are expected: the table already holds its default
    // row, 001.000.000 General. That makes 3 * 93 = 279 bytes.
    ASSERT_EQ(exp.size(), 3 * 93);
    QList<QByteArray> want{packedDept("001.000.000", "General", 10.0f, "Y", -1),
                           packedDept("002.000.000", "Paint", 25.5f, "N", 2),
                           packedDept("003.000.000", "Garden", 25.5f, "N", 2)};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(records(exp), want);
    // Unlike the sorted comparison above, this one also fixes a position: the default row has to
    // be the first record in the file.
    EXPECT_EQ(exp.left(93), packedDept("001.000.000", "General", 10.0f, "Y", -1)) << "the default row as the table gives it";

    EXPECT_FALSE(QFile::exists(progPath + QStringLiteral("/HBDP.SND"))) << "the work list is removed";
    EXPECT_EQ(display.status[0], QStringLiteral("Exporting Departments..."));
    EXPECT_EQ(display.status[1], QStringLiteral("HUB"));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Looking For Departments...")));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Departments Exported")));
    // The current line is empty after the run, while processLines still holds the lines shown on
    // the way. Messages of a finished run therefore have to be looked up in processLines.
    EXPECT_EQ(display.process, QString()) << "the result line is cleared at the end";
    EXPECT_EQ(pellGlobal::gsTaskTitle, QStringLiteral("Hub Send Departments"));
    EXPECT_TRUE(log().contains("20261214 15:30 HDEPTSND Departments Exported\r\n")) << log().toStdString();
}

TEST_P(Departments, EveryStoreOfTheStoreListGetsItsZip) {
    departments({});
    // The first four characters of a line are the store, padded with blanks on the left, and they
    // become zero-filled in the names: "   5" gives 0005 and " 140" gives 0140. What follows them
    // differs from line to line, and the third line has no address, without any effect on the
    // export.
    writeStoreList("   5 2200 3 10.0.0.5\r\n  12 2230 3 10.0.0.12\r\n 140 0100 2 \r\n");
    EXPECT_TRUE(dispatch(QStringLiteral("HDEPTSND"), QStringLiteral("EXPORTPATH=") + outPath));
    const QString s = stamp();
    ASSERT_EQ(files(outPath), (QStringList{"HBDP" + s + "0005.ZIP", "HBDP" + s + "0012.ZIP", "HBDP" + s + "0140.ZIP"}));
    for (const char* store : {"0005", "0012", "0140"}) {
        const auto entries = zipEntries(outPath + "/HBDP" + s + QLatin1String(store) + ".ZIP");
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries.begin()->first, "HBDP" + QLatin1String(store) + ".EXP");
        // With no rows given, the table holds just its default row, so each store's file must be
        // exactly that one record. This shows that every store gets the whole selection, not a
        // share of it.
        EXPECT_EQ(entries.begin()->second, packedDept("001.000.000", "General", 10.0f, "Y", -1));
    }
    EXPECT_TRUE(log().contains("HDEPTSND Departments Exported\r\n"));
}

TEST_P(Departments, ManualStoreComesBeforeToStore) {
    departments({});
    writeStoreList("  12\r\n");
    // Three sources name a store here: MANUAL=7, TOSTORE=12 and the store list. The single zip for
    // 0007 shows that the manual store replaces the other two and is not added to them.
    dispatch(QStringLiteral("HDEPTSND"), QStringLiteral("TOSTORE=12 MANUAL=7 EXPORTPATH=") + outPath);
    EXPECT_EQ(files(outPath), QStringList{"HBDP" + stamp() + "0007.ZIP"});
}

TEST_P(Departments, AWorkListLeftByAnEarlierRunIsNeverSent) {
    // A list of an earlier run (another table's content) and an empty one: both rebuilt.
    departments({});
    // The false list is exactly one record long, so a run that sent it would still produce a file
    // of the right size. Only the comparison of the content below can tell the two apart.
    zolTest::writeAll(progPath + QStringLiteral("/HBDP.SND"), QByteArray(93, 'x'));
    dispatch(QStringLiteral("HDEPTSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath);
    const auto entries = zipEntries(outPath + "/HBDP" + stamp() + "0012.ZIP");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->second, packedDept("001.000.000", "General", 10.0f, "Y", -1));

    // An empty table and an empty list left behind: nothing is sent, and it says so.
    QFile::remove(outPath + "/HBDP" + stamp() + "0012.ZIP");
    // The count of 1 confirms that the default row was the only one, so the table is really empty
    // for the second run.
    ASSERT_EQ(M::Execute(QStringLiteral("DELETE FROM Departments")), 1);
    zolTest::writeAll(progPath + QStringLiteral("/HBDP.SND"), QByteArray());
    // The lines of the first run would otherwise still be there, and the check below has to speak
    // for the second run alone.
    display.processLines.clear();
    EXPECT_TRUE(dispatch(QStringLiteral("HDEPTSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath))
        << "nothing to send is no failure";
    EXPECT_EQ(files(outPath), QStringList{});
    // The pattern covers HBDP with any extension, so a work list of the run's own left behind
    // under such a name would appear as a second entry.
    EXPECT_EQ(QDir(progPath).entryList({QStringLiteral("HBDP.*")}, QDir::Files), QStringList{QStringLiteral("HBDP.SND")})
        << "the run's own list is removed; the one found was neither read nor touched";
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Departments Exported")));
    EXPECT_TRUE(log().endsWith("HDEPTSND No Departments Exported\r\n")) << log().toStdString();
}

TEST_P(Departments, AFailedCopyIsAFailure) {
    departments({});
    const QString missing = outPath + QStringLiteral("/nowhere");
    // The export folder does not exist. The run has to report the failure and must not create the
    // folder, which the next check confirms.
    EXPECT_FALSE(dispatch(QStringLiteral("HDEPTSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + missing));
    EXPECT_FALSE(QDir(missing).exists());
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Departments Exported")));
    // The work list is removed after a failed run too, so a failure leaves none behind for the
    // next one.
    EXPECT_FALSE(QFile::exists(progPath + QStringLiteral("/HBDP.SND")));
}

TEST_P(Departments, AFailedZipIsAFailureAndLeavesTheExchangeFile) {
    departments({});
    // An unimported plain-named zip that cannot be put aside: the zip cannot be made.
    const QString oldZip = outPath + QStringLiteral("/HBDP0012.ZIP");
    // Leaves a zip with the content "old" under the plain name and makes the attempt to put it
    // aside fail. The clock is passed because the name used for putting aside contains the stamp.
    ASSERT_TRUE(zolTest::BlockPutAside(outPath, QStringLiteral("HBDP0012.ZIP"), clock));
    EXPECT_FALSE(dispatch(QStringLiteral("HDEPTSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Departments Exported")));
    EXPECT_EQ(zolTest::readAll(oldZip), QByteArray("old"));
    // Looks for the one name instead of comparing the whole folder, because the old zip and the
    // exchange file are expected to remain there.
    EXPECT_FALSE(files(outPath).contains("HBDP" + stamp() + "0012.ZIP"));
    // 93 bytes are one record, the default row: the exchange file was written completely before
    // the zip step failed.
    EXPECT_EQ(zolTest::readAll(outPath + QStringLiteral("/HBDP0012.EXP")).size(), 93) << "kept for the next export";
    EXPECT_TRUE(log().endsWith("HDEPTSND No Departments Exported\r\n"));
}

TEST_P(Departments, APlainNamedZipIsPutAsideBeforeTheNewOne) {
    departments({});
    zolTest::writeAll(outPath + QStringLiteral("/HBDP0012.ZIP"), QByteArray("old"));
    EXPECT_TRUE(dispatch(QStringLiteral("HDEPTSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    // The old zip keeps its name and gets the stamp and OLD appended: HBDP0012.ZIP12141530OLD. The
    // new name would not have collided with it, since its stamp follows the code, but the plain
    // name is cleared all the same.
    EXPECT_EQ(files(outPath), (QStringList{"HBDP0012.ZIP" + stamp() + "OLD", "HBDP" + stamp() + "0012.ZIP"}));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Departments Exported")));
}

TEST_P(Departments, AStopZipsNothingMoreAndFails) {
    departments({});
    writeStoreList("   5\r\n  12\r\n  14\r\n");
    // Stop pressed while the second store is looked for (the first "Looking For" line is
    // the task's own, the second the first store's).
    int looking = 0;
    display.onProcess = [&](const QString& text) {
        // The text is compared first, so other lines do not advance the counter. The count runs 1
        // for the task, 2 for store 5 and 3 for store 12, where the Stop is raised; store 14 is
        // never reached.
        if (text == QLatin1String("Looking For Departments...") && ++looking == 3) pellGlobal::RequestStop();
    };
    EXPECT_FALSE(dispatch(QStringLiteral("HDEPTSND"), QStringLiteral("EXPORTPATH=") + outPath));
    // Store 5 was finished before the Stop and keeps its zip, although the run as a whole counts
    // as failed.
    EXPECT_EQ(files(outPath), QStringList{"HBDP" + stamp() + "0005.ZIP"}) << "no exchange file, no zip after the Stop";
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Departments Exported")));
    EXPECT_FALSE(QFile::exists(progPath + QStringLiteral("/HBDP.SND")));
}

TEST_P(Departments, AStopBeforeTheFirstStoreSendsNothing) {
    departments({});
    writeStoreList("   5\r\n  12\r\n");
    int looking = 0;
    display.onProcess = [&](const QString& text) {
        // One line earlier than in the test above: the second match belongs to store 5, the first
        // of the list, so not even one zip may appear.
        if (text == QLatin1String("Looking For Departments...") && ++looking == 2) pellGlobal::RequestStop();
    };
    dispatch(QStringLiteral("HDEPTSND"), QStringLiteral("EXPORTPATH=") + outPath);
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(log().endsWith("HDEPTSND No Departments Exported\r\n"));
}

TEST_P(Departments, AManualRunAtAStoreSiteWithoutAStoreShowsTheBox) {
    departments({});
    writeStoreList("  12\r\n");
    // Away from the hub the store list is no substitute for a missing store: it names store 12,
    // yet nothing is exported. The task type 1 set below makes this a manual run.
    gbHubSite = false;
    pellHub_Snd_Frame::SetTaskTypeSource([] { return 1; });
    EXPECT_FALSE(dispatch(QStringLiteral("HDEPTSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(prompter->texts(), QStringList{"No Store to send, Please run again with Valid store."});
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Departments Exported")));
    EXPECT_FALSE(pellGlobal::gbCancel) << "the dispatcher lowers the flag for the next task";

    // At the hub the same run takes the store list, without a box.
    prompter->shown.clear();
    // The task type is still 1 and the parameters are the same, so the site alone decides between
    // the box and the store list.
    gbHubSite = true;
    dispatch(QStringLiteral("HDEPTSND"), QStringLiteral("EXPORTPATH=") + outPath);
    EXPECT_TRUE(prompter->shown.empty());
    EXPECT_EQ(files(outPath), QStringList{"HBDP" + stamp() + "0012.ZIP"});
}

TEST_P(Departments, AStoreThatIsNoFileNameIsRefused) {
    departments({});
    // With a folder of the code's name in the export folder, the store text would lead
    // the files out of it.
    QDir(outPath).mkpath(QStringLiteral("HBDP"));
    // The store text is appended to the code, so the path would read HBDP/../../x below the export
    // folder. The first step up returns to the export folder and the second leaves it, which works
    // only if a folder HBDP exists.
    EXPECT_FALSE(dispatch(QStringLiteral("HDEPTSND"), QStringLiteral("TOSTORE=/../../x EXPORTPATH=") + outPath));
    // The folder HBDP made above is still there, so files() does not list folders; an empty result
    // means that no file was written.
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_EQ(files(dir.path()), QStringList{});
    EXPECT_TRUE(display.activity.contains(QStringLiteral("Invalid Store [/../../x]")));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Departments Exported")));
}

TEST_P(Departments, AMissingOrEmptyStoreListExportsNothing) {
    departments({});
    // A list that cannot be read is a failure, whereas the empty list further down is a success
    // with nothing to do. Both end with the same display line, so only the return value tells them
    // apart.
    EXPECT_FALSE(dispatch(QStringLiteral("HDEPTSND"), QStringLiteral("EXPORTPATH=") + outPath)) << "no list to read";
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Departments Exported")));
    writeStoreList("");
    display.processLines.clear();
    EXPECT_TRUE(dispatch(QStringLiteral("HDEPTSND"), QStringLiteral("EXPORTPATH=") + outPath)) << "no store due today";
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Departments Exported")));
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_FALSE(QFile::exists(progPath + QStringLiteral("/HBDP.SND")));
}

TEST_P(Departments, ParametersAndTheirDefaults) {
    const QString sep = QDir::separator();
    // The parameter line comes first, followed by the values expected from it in the order store,
    // manual store, data folder, export folder and send-all text.
    struct Case {
        QString line;
        QString store, manual, data, exportFolder, sendAll;
    };
    const QString data = dataPath;
    // The cases show that keywords are read in either letter case, that MANUAL also becomes the
    // store, and that FROMSTORE does not set it. The data folder loses a trailing slash, the
    // export folder gets one if it has none, and without EXPORTPATH the export folder is the data
    // folder.
    for (const Case& c : std::vector<Case>{
             {"", "", "", data, data + sep, ""},
             {"TOSTORE=12 SENDALL=Y", "12", "", data, data + sep, "Y"},
             {"tostore=12 manual=7 DATAPATH=/srv/hub/ EXPORTPATH=/srv/out", "7", "7", "/srv/hub", "/srv/out" + sep, ""},
             {"FROMSTORE=3 SENDALL=y EXPORTPATH=/srv/out/", "", "", data, "/srv/out/", "y"},
         }) {
        pellGlobal::gsTaskParameters = c.line;
        // exporter() gives access to the same state on each call, so reading must also reset what
        // a line leaves out: the last case expects an empty store although the case before it set
        // 7.
        DeptExport::exporter().ReadParameters();
        const auto& p = DeptExport::exporter().params();
        EXPECT_EQ(p.store, c.store) << c.line.toStdString();
        EXPECT_EQ(p.manualStore, c.manual) << c.line.toStdString();
        EXPECT_EQ(p.dataFolder, c.data) << c.line.toStdString();
        EXPECT_EQ(p.exportFolder, c.exportFolder) << c.line.toStdString();
        EXPECT_EQ(p.sendAll, c.sendAll) << c.line.toStdString();
        // Only a capital Y switches it on. The last case keeps its "y" as text, but sendAllOn()
        // must be false for it.
        EXPECT_EQ(p.sendAllOn(), c.sendAll == QLatin1String("Y"));
        EXPECT_EQ(p.station, QStringLiteral("1"));
    }
    // A manual-type run takes the target store as its manual store.
    pellHub_Snd_Frame::SetTaskTypeSource([] { return 1; });
    // The same TOSTORE=12 left the manual store empty in the second case above; the task type
    // alone makes the difference.
    pellGlobal::gsTaskParameters = QStringLiteral("TOSTORE=12");
    DeptExport::exporter().ReadParameters();
    EXPECT_EQ(DeptExport::exporter().params().manualStore, QStringLiteral("12"));
}

TEST_P(Departments, TheStampFollowsTheCodeAndOnlyStoreNumbersAreExported) {
    pellGlobal::gsTaskParameters = QStringLiteral("EXPORTPATH=/srv/out");
    DeptExport::exporter().ReadParameters();
    const QString base = DeptExport::exporter().BaseName(QStringLiteral("0012"));
    EXPECT_EQ(base, QStringLiteral("/srv/out") + QDir::separator() + QStringLiteral("HBDP0012"));
    // The stamp is inserted after the four letters of the code, not appended: HBDP0012 becomes
    // HBDP, 12141530, 0012. The folder in front stays unchanged.
    EXPECT_EQ(DeptExport::exporter().ZipBaseName(base, clock), QStringLiteral("/srv/out") + QDir::separator() + "HBDP121415300012");
    departments({});
    // A store list line whose first four characters are no store number (letters, a
    // wildcard) is refused with its line and fails the task; the others are still
    // exported (12345 is read as its first four characters).
    writeStoreList("AB  \r\n12345\r\n*   \r\n  12\r\n");
    // The refused lines come both before and between the good ones, so the run has to carry on
    // past a refusal and still return false at the end.
    EXPECT_FALSE(dispatch(QStringLiteral("HDEPTSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), (QStringList{"HBDP" + stamp() + "0012.ZIP", "HBDP" + stamp() + "1234.ZIP"}));
    // The brackets hold the store text without its padding: the line "AB  " is logged as [AB].
    for (const char* refused : {"AB", "*"})
        EXPECT_TRUE(log().contains(QByteArray("HDEPTSND Invalid Store [") + refused + "]\r\n")) << refused << log().toStdString();
}

TEST_P(Departments, ATableThatCannotBeCreatedEndsTheExportNotTheRun) {
    if (GetParam() == QLatin1String("PSQL")) GTEST_SKIP() << "a view counts as a table there";
    // A view of the table's name: the catalog has no such table, and creating it fails.
    ASSERT_NO_THROW(M::Execute(QStringLiteral("CREATE VIEW Departments AS SELECT 1 AS x")));
    prompter->shown.clear();
    EXPECT_FALSE(dispatch(QStringLiteral("HDEPTSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath))
        << "the export failed; the list still goes on with its next task";
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_FALSE(QFile::exists(progPath + QStringLiteral("/HBDP.SND")));
    EXPECT_TRUE(log().contains("HDEPTSND Error: ")) << log().toStdString();
    // The closing line has to be the last one in the log, after the error, so the task still
    // reports its result when the table fails.
    EXPECT_TRUE(log().endsWith("HDEPTSND No Departments Exported\r\n")) << log().toStdString();
}

// Runs each test above once per engine. The parameter is the text that GetParam() returns, which
// the view test compares in order to skip PSQL.
INSTANTIATE_TEST_SUITE_P(Engines, Departments, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
