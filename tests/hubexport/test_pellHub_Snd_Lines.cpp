// The kinds that pass a text file on line by line. HIUCSND: INTUSE.ZOL copied unchanged,
// CR LF, into a fresh HBIU file for every listed store, zipped under the plain name; a
// missing list created empty; a Stop zips nothing. HARCSND: the AR code changes of the
// import folder appended, three lines a change, to the unzipped HBAC file of the named
// store; a change cut short left out; one folder for both leaves the file as it was.
#include "hubSectionsFixture.h"

using namespace hubExportTest;

class InternalUseCodes : public HubSectionsTest {
protected:
    QString intUse() const { return dataPath + QStringLiteral("/INTUSE.ZOL"); }
};

// Trailing blanks kept in the file and dropped on the screen; every store of the list, the
// hub's own included, gets the same lines.
TEST_P(InternalUseCodes, EveryStoreGetsTheLinesAsTheyStand) {
    zolTest::writeAll(intUse(), "DAMAGE  \r\nSTAFF\nSAMPLE\t1\rLAST");
    writeStoreList("  12\r\n   1\r\n");
    // What a failed zip of an earlier run left is replaced, never added to.
    zolTest::writeAll(outPath + QStringLiteral("/HBIU0012.EXP"), "OLD\r\n");
    EXPECT_TRUE(dispatch(QStringLiteral("HIUCSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), (QStringList{"HBIU0001.ZIP", "HBIU0012.ZIP"}));
    const QByteArray want = "DAMAGE  \r\nSTAFF\r\nSAMPLE\t1\r\nLAST\r\n";
    EXPECT_EQ(unzipped(QStringLiteral("HBIU0012.ZIP"), QStringLiteral("HBIU0012.EXP")), want);
    EXPECT_EQ(unzipped(QStringLiteral("HBIU0001.ZIP"), QStringLiteral("HBIU0001.EXP")), want);
    EXPECT_EQ(display.allActivity.count(QStringLiteral("DAMAGE")), 2);
    EXPECT_EQ(display.status[0], QStringLiteral("Exporting Internal Use Codes..."));
    EXPECT_TRUE(log().contains("HIUCSND  Internal Use Codes Exported\r\n")) << log().toStdString();
}

TEST_P(InternalUseCodes, AMissingListIsCreatedEmptyAndSendsNothing) {
    EXPECT_TRUE(dispatch(QStringLiteral("HIUCSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    ASSERT_TRUE(QFile::exists(intUse()));
    EXPECT_EQ(QFileInfo(intUse()).size(), 0);
    EXPECT_TRUE(files(outPath).isEmpty()) << files(outPath).join(' ').toStdString();
    EXPECT_TRUE(log().contains("HIUCSND  No Internal Use Codes Exported\r\n")) << log().toStdString();
}

// The store takes the file as its whole list: a cut one is never zipped.
TEST_P(InternalUseCodes, AStopZipsNothing) {
    zolTest::writeAll(intUse(), "A\r\nB\r\nC\r\n");
    stopAt(QStringLiteral("B"));
    EXPECT_FALSE(dispatch(QStringLiteral("HIUCSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    EXPECT_TRUE(files(outPath).isEmpty()) << files(outPath).join(' ').toStdString();
    EXPECT_TRUE(log().contains("HIUCSND  No Internal Use Codes Exported\r\n")) << log().toStdString();
}

// A list of some hundred kilobytes, read a piece at a time: a CR LF split between two
// pieces, a line across a piece's end, empty lines, a NUL and a byte above 127 all arrive
// as they stand, each line ended by CR LF, with the lines shown and with no window at all.
TEST_P(InternalUseCodes, ALongListArrivesByteForByteWithOrWithoutAWindow) {
    QByteArray list, want;
    QStringList lines;
    const auto add = [&](const QByteArray& line, const char* end) {
        list += line + end;
        want += line + "\r\n";
        if (!line.isEmpty() && !line.contains('\0')) lines << QString::fromLatin1(line);
    };
    add(QByteArray(65535, 'A'), "\r\n");  // the CR ends the first 64 KB, its LF begins the next
    static const char kNul[] = "NUL\0and \xe9";
    add(QByteArray(kNul, sizeof kNul - 1), "\n");
    for (int i = 0; i < 3000; ++i) {
        static const char* const ends[] = {"\r\n", "\r", "\n"};
        add(QByteArray::number(i) + QByteArray(i % 97, 'x'), ends[i % 3]);
        if (i % 500 == 0) add({}, "\r\n");
    }
    add(QByteArray(70000, 'B'), "\r");  // across a piece's end
    add("LAST", "");
    ASSERT_GT(list.size(), 3 * 65536);
    zolTest::writeAll(intUse(), list);
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "shown" : "no window");
        display.allActivity.clear();
        QDir(outPath).removeRecursively();
        QDir().mkpath(outPath);
        pellDisplay* const before = window ? nullptr : pellDisplay::install(nullptr);
        const bool ok = dispatch(QStringLiteral("HIUCSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath);
        if (!window) pellDisplay::install(before);
        EXPECT_TRUE(ok);
        EXPECT_EQ(unzipped(QStringLiteral("HBIU0012.ZIP"), QStringLiteral("HBIU0012.EXP")), want);
        QStringList shown;
        for (const QString& l : display.allActivity)
            if (lines.contains(l)) shown << l;
        EXPECT_EQ(shown.size(), window ? lines.size() : 0);
    }
}

ZOL_ON_EVERY_ENGINE(InternalUseCodes);

class ArCodes : public HubSectionsTest {
protected:
    QString source() const { return dataPath + QStringLiteral("/HBAC0012.EXP"); }
    QString target() const { return outPath + QStringLiteral("/HBAC0012.EXP"); }
};

TEST_P(ArCodes, ChangesAreAppendedThreeLinesAtATime) {
    const QByteArray three = "1\r\nC100\r\nC200\r\n2\r\nC101\r\nC201\r\n3\r\nC102\r\nC202\r\n";
    struct Case {
        const char* what;
        QByteArray source;
        QByteArray before;  // the export folder's file before the run
        QByteArray after;
        QByteArray sourceAfter;  // what stays of the source: an incomplete record's lines
        QStringList shown;  // the "old -> new" lines
        bool skipped;
        const char* result;
    };
    const Case cases[] = {
        {"three changes, nine lines", three, "", three, "", {"C100 -> C200", "C101 -> C201", "C102 -> C202"}, false,
         "AR Code Changes Exported"},
        {"seven lines: two changes and the rest left out", "1\r\nA\r\nB\r\n2\r\nC\r\nD\r\n3", "", "1\r\nA\r\nB\r\n2\r\nC\r\nD\r\n",
         "3\r\n", {"A -> B", "C -> D"}, true, "AR Code Changes Exported"},
        {"what the export held stays first", "4\nE\nF", "1\r\nA\r\nB\r\n", "1\r\nA\r\nB\r\n4\r\nE\r\nF\r\n", "", {"E -> F"},
         false, "AR Code Changes Exported"},
        {"two lines only: nothing", "1\r\nA\r\n", "", "", "1\r\nA\r\n", {}, true, "No AR Code Changes Exported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display.allActivity.clear();
        display.processLines.clear();
        QFile::remove(target());
        QFile::remove(dataPath + QStringLiteral("/PELLLOG.ZOL"));
        zolTest::writeAll(source(), c.source);
        if (!c.before.isEmpty()) zolTest::writeAll(target(), c.before);
        EXPECT_TRUE(dispatch(QStringLiteral("HARCSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
        EXPECT_EQ(zolTest::readAll(target()), c.after);
        EXPECT_EQ(zolTest::readAll(source()), c.sourceAfter) << "the changes sent leave the source";
        EXPECT_EQ(QFileInfo::exists(source()), !c.sourceAfter.isEmpty());
        QStringList shown;
        for (const QString& l : display.allActivity)
            if (l.contains(QLatin1String(" -> "))) shown << l;
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(display.allActivity.contains(QStringLiteral("Incomplete AR Code Change Skipped")), c.skipped);
        EXPECT_EQ(log().contains("HARCSND  Incomplete AR Code Change Skipped\r\n"), c.skipped);
        EXPECT_TRUE(display.processLines.contains(QLatin1String(c.result))) << display.processLines.join('|').toStdString();
        EXPECT_FALSE(files(outPath).join(' ').contains(QLatin1String(".ZIP"))) << "the file is never zipped";
        // A second run sends nothing again.
        dispatch(QStringLiteral("HARCSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath);
        EXPECT_EQ(zolTest::readAll(target()), c.after) << "a second run";
        QFile::remove(source());
    }
}

// One folder for import and export: the file there is the export already.
TEST_P(ArCodes, OneFolderForBothLeavesTheFileAsItWas) {
    const QByteArray changes = "1\r\nA\r\nB\r\n2\r\nC\r\n";
    zolTest::writeAll(target(), changes);
    EXPECT_TRUE(dispatch(QStringLiteral("HARCSND"),
                         QStringLiteral("TOSTORE=12 IMPORTPATH=") + outPath + QStringLiteral(" EXPORTPATH=") + outPath + "/"));
    EXPECT_EQ(zolTest::readAll(target()), changes);
    EXPECT_TRUE(log().contains("HARCSND  AR Code Changes Exported\r\n")) << log().toStdString();
}

TEST_P(ArCodes, WithoutAStoreNothingIsWritten) {
    zolTest::writeAll(source(), "1\r\nA\r\nB\r\n");
    EXPECT_TRUE(dispatch(QStringLiteral("HARCSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_TRUE(files(outPath).isEmpty()) << files(outPath).join(' ').toStdString();
    EXPECT_TRUE(log().contains("HARCSND  No AR Code Changes Exported\r\n")) << log().toStdString();
}

ZOL_ON_EVERY_ENGINE(ArCodes);
