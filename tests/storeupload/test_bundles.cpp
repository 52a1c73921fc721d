// SFILESND/SVRBOSND and HFILERCV: bundles of ordinary files. At the store the list's
// names each on its own line (relative ones under the export folder), only the files
// changed since the last send with USEDATE=Y, the date moved on only by a good zip; at
// the hub a bundle copied or unpacked into UNZIPPATH and gone from the import folder
// only then, every entry a bare name that never lands outside UNZIPPATH nor on the
// site's own files (a refused entry places nothing, and the bundle is set aside as
// .ERROR).
#include "storeUploadFixture.h"
#include "zolInfoZip.h"

#include "exchange/pellGlobal.h"

#include <QFile>

using namespace storeUploadTest;

namespace {

// Relies on unzipEntries, which returns an empty map when unzip cannot list the file, so a missing
// or unreadable zip gives an empty set and fails the comparison with the expected names.
std::set<QString> entryNames(const QString& zip) {
    std::set<QString> names;
    for (const auto& [name, bytes] : unzipEntries(zip)) names.insert(name);
    return names;
}

// Changes the modification time and leaves the content alone; the file is opened first because
// setFileTime works only on an open file. A failed ASSERT returns from this helper, not from the
// test that called it.
void age(const QString& path, const QDateTime& when) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Runs as a store unless told otherwise; the flag lets HubBundles build on the same folders as a
// hub.
class Bundles : public ExchangeTest {
protected:
    explicit Bundles(bool hub = false) : ExchangeTest(hub) {}
    void SetUp() override {
        ExchangeTest::SetUp();
        // A skip or fatal failure in the base SetUp still returns here like a normal call, so it
        // has to be asked for before the folders are used.
        if (IsSkipped() || HasFatalFailure()) return;
        // The tests look for the list UFILES.UFL and the date files in progPath, so the task list
        // path must point there.
        pellGlobal::gsTaskListPath = progPath;
        src = dir.file(QStringLiteral("pos"));
        QDir().mkpath(src);
    }
    QString src;
};

// One send and what it must leave behind. The first four letters of zip also name the date file:
// STUF0002.ZIP goes with STUFSND.SET.
struct ListCase {
    const char* name;
    const char* task;
    QString list;           // "%S" the outside folder, "%X" the export folder
    bool useDate;
    QStringList listLines;  // the list file afterwards, same placeholders
    std::set<QString> zipped;
    const char* zip;
};

// Each round clears the files, runs one send and checks the zip, the list and the date file.
// Against the prior date 12/13/2026, OLD.TXT, aged to 12/1/2026, is left out with USEDATE=Y and
// goes in without it.
TEST_P(Bundles, EachListedNameOnItsOwnLineAndTheDateMovesOnlyWithAGoodZip) {
    const QString yesterday = QStringLiteral("[PRIORDATE]12/13/2026\r\n");
    const std::vector<ListCase> cases = {
        {"an absolute pattern with the date", "SFILESND", QStringLiteral("%S/*.TXT"), true, {QStringLiteral("%S/*.TXT")},
         {QStringLiteral("NEW.TXT")}, "STUF0002.ZIP"},
        {"a relative name", "SFILESND", QStringLiteral("REPORTS/R1.CSV"), false, {QStringLiteral("%X/REPORTS/R1.CSV")},
         {QStringLiteral("R1.CSV")}, "STUF0002.ZIP"},
        {"two names", "SFILESND", QStringLiteral("REPORTS/R1.CSV;%S/OLD.TXT"), false,
         {QStringLiteral("%X/REPORTS/R1.CSV"), QStringLiteral("%S/OLD.TXT")},
         {QStringLiteral("R1.CSV"), QStringLiteral("OLD.TXT")}, "STUF0002.ZIP"},
        {"a VRB folder without a star", "SVRBOSND", QStringLiteral("%S/"), false, {QStringLiteral("%S/*.*")},
         {QStringLiteral("NEW.TXT"), QStringLiteral("OLD.TXT")}, "STUO0002.ZIP"},
        {"the day-end folder, changed files only", "SVRBDSND", QStringLiteral("%S"), true, {QStringLiteral("%S/*.*")},
         {QStringLiteral("NEW.TXT")}, "STUD0002.ZIP"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString task = QLatin1String(c.task);
        // A zip left from the round before would be a waiting bundle to the next send. files()
        // does not list folders, so REPORTS stays and its report is written again below.
        for (const QString& f : files(xPath)) QFile::remove(x(f));
        for (const QString& f : files(progPath)) QFile::remove(progPath + QLatin1Char('/') + f);
        QDir(src).removeRecursively();
        QDir().mkpath(src);
        QDir().mkpath(x(QStringLiteral("REPORTS")));
        ASSERT_TRUE(zolTest::writeAll(src + QStringLiteral("/OLD.TXT"), "old"));
        ASSERT_TRUE(zolTest::writeAll(src + QStringLiteral("/NEW.TXT"), "new"));
        ASSERT_TRUE(zolTest::writeAll(x(QStringLiteral("REPORTS/R1.CSV")), "report"));
        age(src + QStringLiteral("/OLD.TXT"), QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
        const QString code = QLatin1String(c.zip).left(4);
        const QString dateFile = progPath + QLatin1Char('/') + code + QStringLiteral("SND.SET");
        // Without USEDATE=Y no date file exists before the send, because progPath was just
        // emptied.
        if (c.useDate) ASSERT_TRUE(zolTest::writeAll(dateFile, yesterday.toLatin1()));
        // Takes its text by value because replace() changes the string in place; the case's own
        // list and expected lines must keep their placeholders.
        auto place = [&](QString s) { return s.replace(QStringLiteral("%S"), src).replace(QStringLiteral("%X"), xPath); };

        EXPECT_TRUE(dispatch(task, QStringLiteral("STORE=2 EXPORTPATH=") + xPath + QStringLiteral(" LIST=") + place(c.list) +
                                       (c.useDate ? QStringLiteral(" USEDATE=Y") : QString())));
        // Entries carry no folder: REPORTS/R1.CSV is stored as R1.CSV. STORE=2 becomes the 0002 of
        // the zip's name.
        EXPECT_EQ(entryNames(x(QLatin1String(c.zip))), c.zipped);
        QStringList lines;
        for (const QString& l : c.listLines) lines << place(l);
        // The last line ends in CR LF as well, hence the one added after the join.
        EXPECT_EQ(QString::fromLatin1(zolTest::readAll(progPath + QStringLiteral("/UFILES.UFL"))),
                  lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        // Checked in every round: a good zip writes the run's date even where USEDATE=Y was not
        // given and no date file existed before.
        EXPECT_EQ(zolTest::readAll(dateFile), QByteArray("[PRIORDATE]12/14/2026\r\n"));
    }
    // The display keeps its lines through all rounds, so these can be checked after the loop. The
    // count is of files, not list lines: one pattern brought in OLD.TXT and NEW.TXT here, and the
    // dated day-end send below only NEW.TXT.
    EXPECT_TRUE(shown(QStringLiteral("2 VRB Orders Files Exported [") + progPath + QStringLiteral("/UFILES.UFL]")));
    EXPECT_TRUE(shown(QStringLiteral("1 VRB DayEnd Files Exported [") + progPath + QStringLiteral("/UFILES.UFL]")));
}

// Two ways to end without a zip, told apart by the result: a pattern that matches nothing is a
// normal end and returns true, while a zip that cannot be made returns false.
TEST_P(Bundles, NoFileBehindTheNamesAndAFailedZip) {
    EXPECT_TRUE(dispatch(QStringLiteral("SFILESND"),
                         QStringLiteral("STORE=2 EXPORTPATH=") + xPath + QStringLiteral(" LIST=") + src + QStringLiteral("/*.DAT")));
    EXPECT_TRUE(shown(QStringLiteral("No There's no files to export Exported [UFILES.UFL]")));
    EXPECT_EQ(files(xPath), QStringList{});

    // A waiting bundle that cannot be put aside: no zip, and the date stays where it was.
    ASSERT_TRUE(zolTest::writeAll(src + QStringLiteral("/A.TXT"), "a"));
    ASSERT_TRUE(zolTest::writeAll(x(QStringLiteral("STUF0002.ZIP")), "waiting"));
    // This takes the very name the waiting bundle would be moved to. The name can be known
    // beforehand because the fixture gives pellCompression the same fixed clock.
    ASSERT_TRUE(zolTest::writeAll(x(QStringLiteral("STUF0002.ZIP") + pellCompression::StampText(clock) + QStringLiteral("OLD")), "x"));
    EXPECT_FALSE(dispatch(QStringLiteral("SFILESND"), QStringLiteral("STORE=2 USEDATE=Y EXPORTPATH=") + xPath +
                                                          QStringLiteral(" LIST=") + src + QStringLiteral("/A.TXT")));
    EXPECT_TRUE(shown(QStringLiteral("Exporting All Listed Files")));
    EXPECT_TRUE(shown(QStringLiteral("No User Files Exported [") + progPath + QStringLiteral("/UFILES.UFL]")));
    // There was no date file before this send, so its absence shows that the failed zip wrote
    // none. A date moved on here would make the next USEDATE=Y send pass over A.TXT.
    EXPECT_FALSE(QFileInfo::exists(progPath + QStringLiteral("/STUFSND.SET")));
    EXPECT_EQ(zolTest::readAll(x(QStringLiteral("STUF0002.ZIP"))), QByteArray("waiting"));
}

class HubBundles : public Bundles {
protected:
    HubBundles() : Bundles(true) {}
    void SetUp() override {
        Bundles::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        in = dir.file(QStringLiteral("in/files"));
        // The target lies two levels down, so that an entry named ../escaped would land in the
        // test's own in folder, where its absence can be checked.
        QDir().mkpath(in);
    }
    // A bundle made by Info-ZIP from `entries`, each then renamed as given (zipnote).
    void bundle(const QString& name, const std::vector<std::pair<QString, QByteArray>>& entries) {
        infoZipNamed(x(name), dir.file(QStringLiteral("zipwork")), entries);
    }
    // Puts the import folder behind the caller's parameters and returns the result of the task. It
    // runs HFILERCV only; the other kinds have to be dispatched directly.
    bool receive(const QString& parameters) {
        return dispatch(QStringLiteral("HFILERCV"), parameters + QStringLiteral(" IMPORTPATH=") + xPath);
    }
    QString in;
};

TEST_P(HubBundles, ABundleIsUnpackedIntoUnzipPathOrCopiedAndThenLeavesTheImportFolder) {
    bundle(QStringLiteral("STUF0012.ZIP"), {{QStringLiteral("A.TXT"), "a"}, {QStringLiteral("B.TXT"), "b"}});
    bundle(QStringLiteral("STUF0013.ZIP"), {{QStringLiteral("C.TXT"), "c"}});
    // FROMSTORE=12 picks out store 12's bundle. Store 13's must still be waiting afterwards, and
    // the next call, which names no store, takes it.
    EXPECT_TRUE(receive(QStringLiteral("FROMSTORE=12 UNZIP=Y UNZIPPATH=") + in));
    EXPECT_EQ(files(in), (QStringList{"A.TXT", "B.TXT"}));
    EXPECT_EQ(zolTest::readAll(in + QStringLiteral("/B.TXT")), QByteArray("b"));
    EXPECT_EQ(files(xPath), QStringList{"STUF0013.ZIP"});
    EXPECT_TRUE(shown(QStringLiteral("User Files Imported")));

    // Without UNZIP=Y the bundle itself is copied.
    EXPECT_TRUE(receive(QStringLiteral("UNZIPPATH=") + in));
    EXPECT_EQ(files(in), (QStringList{"A.TXT", "B.TXT", "STUF0013.ZIP"}));
    EXPECT_EQ(files(xPath), QStringList{});

    // Into the import folder itself and not unpacked: nothing changes.
    bundle(QStringLiteral("STUF0014.ZIP"), {{QStringLiteral("D.TXT"), "d"}});
    // Source and target are the same file here. Were it handled like any other copy, the removal
    // that follows a copy would delete the only one.
    EXPECT_TRUE(receive(QStringLiteral("UNZIPPATH=") + xPath));
    EXPECT_EQ(files(xPath), QStringList{"STUF0014.ZIP"});
}

// The fourth letter of the bundle's name decides who takes it: O for HVRBORCV, D for HVRBDRCV, F
// for the user files. All three bundles come from store 12, so the store number cannot tell them
// apart.
TEST_P(HubBundles, TheOrdersAndDayEndTasksTakeOnlyTheirOwnKindsBundles) {
    bundle(QStringLiteral("STUO0012.ZIP"), {{QStringLiteral("ORDER.TXT"), "order"}});
    bundle(QStringLiteral("STUD0012.ZIP"), {{QStringLiteral("DAYEND.TXT"), "day end"}});
    bundle(QStringLiteral("STUF0012.ZIP"), {{QStringLiteral("USER.TXT"), "user"}});
    // Holds the import folder as well, since these calls go past receive().
    const QString to = QStringLiteral(" FROMSTORE=12 UNZIP=Y UNZIPPATH=") + in + QStringLiteral(" IMPORTPATH=") + xPath;

    EXPECT_TRUE(dispatch(QStringLiteral("HVRBORCV"), to));
    EXPECT_EQ(files(in), QStringList{"ORDER.TXT"});
    EXPECT_EQ(files(xPath), (QStringList{"STUD0012.ZIP", "STUF0012.ZIP"}));
    EXPECT_TRUE(shown(QStringLiteral("VRB Orders Files Imported")));
    EXPECT_EQ(display.status[0], QStringLiteral("Importing VRB Orders Files..."));

    EXPECT_TRUE(dispatch(QStringLiteral("HVRBDRCV"), to));
    // Names come back sorted, so DAYEND.TXT stands before ORDER.TXT although it arrived later.
    EXPECT_EQ(files(in), (QStringList{"DAYEND.TXT", "ORDER.TXT"}));
    EXPECT_EQ(zolTest::readAll(in + QStringLiteral("/DAYEND.TXT")), QByteArray("day end"));
    EXPECT_EQ(files(xPath), QStringList{"STUF0012.ZIP"});
    EXPECT_TRUE(shown(QStringLiteral("VRB DayEnd Files Imported")));

    // Nothing of its kind waits: the day-end task says so and leaves the user files.
    EXPECT_TRUE(dispatch(QStringLiteral("HVRBDRCV"), to));
    EXPECT_TRUE(shown(QStringLiteral("No VRB DayEnd Files Imported")));
    EXPECT_EQ(files(xPath), QStringList{"STUF0012.ZIP"});
}

// Each round packs a good entry ahead of a refused one, so an unpacker that checked names one at a
// time while writing would already have placed GOOD.TXT.
TEST_P(HubBundles, AnUnsafeEntryIsRefusedNothingLandsAndTheBundleIsSetAside) {
    const QString dbFile = QFileInfo(M::goConnection().databaseName()).fileName();
    struct Case {
        QString entry;
        QString unzipPath;  // blank: UNZIPPATH
    };
    // Covers a climb to the parent folder, an absolute path, a drive prefix, a subfolder and two
    // names of the site's own files. The last two are bare names, so a check for separators alone
    // would let them through.
    std::vector<Case> cases = {{QStringLiteral("../escaped")}, {dir.file(QStringLiteral("abs.txt"))},
                               {QStringLiteral("C:escaped")}, {QStringLiteral("sub/escaped")},
                               {QStringLiteral("ZOL.INI")}, {QStringLiteral("HOURLY.TSK")}};
    // The site's database, unpacked into the data folder (on the embedded engine).
    if (GetParam() == QLatin1String("SQLITE")) cases.push_back({dbFile, dataPath});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        const QString target = c.unzipPath.isEmpty() ? in : c.unzipPath;
        // Taken before the run because the target is not empty in each case: the data folder
        // already holds files.
        const QStringList before = files(target);
        const QByteArray dbBefore = zolTest::readAll(dataPath + QLatin1Char('/') + dbFile);
        bundle(QStringLiteral("STUF0012.ZIP"), {{QStringLiteral("GOOD.TXT"), "good"}, {c.entry, "evil"}});
        EXPECT_FALSE(receive(QStringLiteral("FROMSTORE=12 UNZIP=Y UNZIPPATH=") + target));
        EXPECT_EQ(files(xPath), QStringList{"STUF0012.ERROR"});
        EXPECT_TRUE(log().contains("STUF0012.ZIP Not Imported - Kept as STUF0012.ERROR")) << log().toStdString();
        EXPECT_EQ(files(target), before);
        // This is where ../escaped leads from in/files.
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("in/escaped"))));
        EXPECT_FALSE(QFileInfo::exists(in + QStringLiteral("/sub")));
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("abs.txt"))));
        if (GetParam() == QLatin1String("SQLITE"))
            EXPECT_EQ(zolTest::readAll(dataPath + QLatin1Char('/') + dbFile), dbBefore);
        EXPECT_TRUE(shown(QStringLiteral("No User Files Imported")));
        // An .ERROR file left here would make the next round's bundle STUF0012.2.ERROR and fail
        // the check on the folder.
        QFile::remove(x(QStringLiteral("STUF0012.ERROR")));
    }

    // A bundle that does not unpack is set aside too, beside an earlier one; the next run
    // has nothing to fail on.
    ASSERT_TRUE(zolTest::writeAll(x(QStringLiteral("STUF0012.ERROR")), "an earlier one"));
    ASSERT_TRUE(zolTest::writeAll(x(QStringLiteral("STUF0012.ZIP")), "not a zip"));
    EXPECT_FALSE(receive(QStringLiteral("UNZIP=Y UNZIPPATH=") + in));
    // The earlier .ERROR file keeps its name and the new one gets a number. By name, the 2 sorts
    // before the E.
    EXPECT_EQ(files(xPath), (QStringList{"STUF0012.2.ERROR", "STUF0012.ERROR"}));
    EXPECT_EQ(zolTest::readAll(x(QStringLiteral("STUF0012.2.ERROR"))), QByteArray("not a zip"));
    // Files set aside are not taken up again, so this run finds nothing and returns true.
    EXPECT_TRUE(receive(QStringLiteral("UNZIP=Y UNZIPPATH=") + in));
    EXPECT_TRUE(shown(QStringLiteral("No User Files Imported")));
    // A bundle whose UNZIPPATH cannot be made waits for it; a store that is no number is refused.
    ASSERT_TRUE(zolTest::writeAll(x(QStringLiteral("STUF0012.ZIP")), "waiting"));
    // A plain file stands where the path needs a folder, so a-file/sub cannot be made.
    ASSERT_TRUE(zolTest::writeAll(dir.file(QStringLiteral("a-file")), "in the way"));
    EXPECT_FALSE(receive(QStringLiteral("UNZIP=Y UNZIPPATH=") + dir.file(QStringLiteral("a-file/sub"))));
    // The fault lies with the target and not with the bundle, so it keeps its .ZIP name and a
    // later run can take it.
    EXPECT_TRUE(QFileInfo::exists(x(QStringLiteral("STUF0012.ZIP"))));
    // A store number goes into the file name that is looked for, so ../1 must be refused as a
    // value before it can act as a path.
    EXPECT_FALSE(receive(QStringLiteral("FROMSTORE=../1 UNZIPPATH=") + in));
    EXPECT_TRUE(log().contains("Invalid Store [../1]"));
    EXPECT_TRUE(QFileInfo::exists(x(QStringLiteral("STUF0012.ZIP"))));
}

ZOL_ON_EVERY_ENGINE(Bundles);
// GoogleTest instantiates by suite name, so the line for Bundles does not cover the class derived
// from it. GetParam() gives the engine's name.
ZOL_ON_EVERY_ENGINE(HubBundles);

}  // namespace
