// Zipping and unzipping of exchange files, checked against Info-ZIP's own tools and
// against hostile archives built here with libzip.
#include "common/rk_FileSearch.h"
#include "exchange/pellCompression.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellZipList.h"
#include "station/clsDataPath.h"
#include "zolInfoZip.h"
#include "zolTest.h"
#include "zolTree.h"
#include "zolZipEntries.h"
#include "zolZipFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>

namespace {

class Compression : public zolZipFixture {
protected:
    // The base's SetUp goes first, since exportDir is used here without being set here. Both
    // folders lie inside the data folder, and a test below relies on them being its only
    // sub-folders.
    void SetUp() override {
        zolZipFixture::SetUp();
        importDir = tmp.file(QStringLiteral("DATA/IMPORT"));
        QDir().mkpath(exportDir);
        QDir().mkpath(importDir);
    }

    // Matches a whole line, not a part of one, because contains on a string list compares complete
    // elements. A check on the start of a line needs hasLineStartingWith.
    bool hasLine(const QString& text) const { return display.activity.contains(text); }
    bool hasLineStartingWith(const QString& prefix) const {
        for (const QString& l : display.activity)
            if (l.startsWith(prefix)) return true;
        return false;
    }
    // Reads the whole log as it stands, so a line of an earlier call in the same test still
    // counts. Tests that need the lines of one round alone delete PELLLOG.ZOL first.
    QString logText() const { return QString::fromLatin1(zolTest::readAll(data + QStringLiteral("/PELLLOG.ZOL"))); }
    // A folder of files to list: A.TXT, B.TXT and sub/C.TXT; "" when it cannot be made.
    QString threeFiles() {
        // A failed write is told by an empty name and not by an ASSERT, because googletest's fatal
        // assertions work only in functions that return void. Callers therefore assert that the
        // name is not empty.
        const QString files = tmp.file(QStringLiteral("files"));
        QDir().mkpath(files + QStringLiteral("/sub"));
        // Only the first element spells out its pair type; the braced ones after it take that
        // type. The sub-folder must exist before this loop, since C.TXT is written into it.
        for (const auto& [name, text] : {std::pair{"A.TXT", "a"}, {"B.TXT", "b"}, {"sub/C.TXT", "c"}})
            if (!zolTest::writeAll(files + QLatin1Char('/') + QLatin1String(name), text)) return {};
        return files;
    }

    // Gives 3000 bytes in which each byte value occurs, NUL, CR and LF among them, so a text
    // conversion anywhere on the way would show. As 7 is odd, 256 steps in a row run through all
    // 256 values; i / 256 then shifts the next block by one: i = 0 gives 0, i = 256 gives 1792 +
    // 1, which is 1 after the mask.
    static QByteArray payload() {
        QByteArray b;
        for (int i = 0; i < 3000; ++i) b.append(char((i * 7 + i / 256) & 0xFF));
        return b;
    }

    // Builds a zip with the given raw entry names and contents through libzip.
    static void buildZip(const QString& path, const QList<QPair<QByteArray, QByteArray>>& entries) {
        // A failed ASSERT in here leaves only this helper; the calling test records the failure
        // and goes on with its next line. The names are passed on unchecked, so a test can put in
        // "../x" or a backslash, but the same name twice fails, because zip_file_add without its
        // overwrite flag refuses it.
        int err = 0;
        zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(za, nullptr);
        // The bytes must outlive this loop, since libzip reads a source only when zip_close writes
        // the archive. Each entry therefore gets its own block from malloc, which libzip releases
        // with free; memory from new would not do. The extra byte keeps an empty body from asking
        // malloc for nothing.
        for (const auto& e : entries) {
            // libzip frees its own copy of the bytes.
            char* copy = static_cast<char*>(malloc(size_t(e.second.size()) + 1));
            memcpy(copy, e.second.constData(), size_t(e.second.size()));
            zip_source_t* src = zip_source_buffer(za, copy, zip_uint64_t(e.second.size()), 1);
            ASSERT_NE(src, nullptr);
            ASSERT_GE(zip_file_add(za, e.first.constData(), src, ZIP_FL_ENC_RAW), 0) << e.first.constData();
        }
        // The archive is written here and not before, so a source that cannot be read or a full
        // disk shows up as a result other than 0 from this call.
        ASSERT_EQ(zip_close(za), 0);
    }

    // Starts the program directly with its argument list, with no shell between, so names with
    // blanks or wildcards arrive unchanged. It waits for at most 30 seconds and gives back
    // standard output only, as raw bytes, so that a binary payload can be compared.
    static QByteArray run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(30000);
        if (exitCode) *exitCode = p.exitCode();
        return p.readAllStandardOutput();
    }

    // Where received zips are laid for UnzipFile and ListImportZipFiles. It has no slash at its
    // end, so tests add one when they pass it as a folder.
    QString importDir;
};

// Pins the name forms other sites and later runs depend on. The stamp is month, day, hour and
// minute without a year, and the store number is filled to four digits but never cut: HBDP +
// 05121430 + 0012, while store 12345 keeps its five. A put-aside name adds the stamp and OLD after
// the full name, and from the second copy on "-2" stands between them.
TEST_F(Compression, NameForms) {
    const QDateTime t(QDate(2026, 5, 12), QTime(14, 30));
    EXPECT_EQ(pellCompression::StampedZipName(QStringLiteral("HBDP"), 12, t), QStringLiteral("HBDP051214300012.ZIP"));
    EXPECT_EQ(pellCompression::PlainZipName(QStringLiteral("HBDP"), 12), QStringLiteral("HBDP0012.ZIP"));
    EXPECT_EQ(pellCompression::PlainZipName(QStringLiteral("STSA"), 12345), QStringLiteral("STSA12345.ZIP"));
    EXPECT_EQ(pellCompression::PutAsideName(QStringLiteral("HBDP0012.ZIP"), t), QStringLiteral("HBDP0012.ZIP05121430OLD"));
    EXPECT_EQ(pellCompression::PutAsideName(QStringLiteral("HBDP0012.ZIP"), t, 2), QStringLiteral("HBDP0012.ZIP05121430-2OLD"));
}

TEST_F(Compression, StampedZipHoldsExactlyThePayloadForInfoZip) {
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) GTEST_SKIP() << "Info-ZIP unzip missing";
    const QString exp = exportDir + QStringLiteral("/HBDP0012.EXP");
    ASSERT_TRUE(zolTest::writeAll(exp, payload()));
    // Source and base are plain variables because ZipFiles can change them: base is read back
    // below to see which stamp was really used. Here no other zip has the stamp, so it comes back
    // as it was given.
    QString source = exp;
    QString base = exportDir + QStringLiteral("/HBDP121714300012");
    // The second of the three flags decides whether the payload stays: with false it is deleted
    // once zipped, as checked below, while the test of kept sources passes true and finds its file
    // still there.
    EXPECT_TRUE(pellCompression::ZipFiles(source, base, false, false, false));
    const QString zip = exportDir + QStringLiteral("/HBDP121714300012.ZIP");
    ASSERT_TRUE(QFileInfo::exists(zip));
    EXPECT_FALSE(QFileInfo::exists(exp)) << "the payload goes once it is zipped";
    EXPECT_EQ(base, exportDir + QStringLiteral("/HBDP121714300012"));
    EXPECT_EQ(pellCompression::glZipFileCount, 1);

    int rc = -1;
    // With -Z1 unzip prints bare entry names, one to a line. The comparison with a single name
    // shows both that nothing else is in the zip and that the entry carries no folder part.
    const QString listing = QString::fromLocal8Bit(run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip}, &rc));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts), QStringList{QStringLiteral("HBDP0012.EXP")});
    const QString longListing = QString::fromLocal8Bit(run(QStringLiteral("unzip"), {QStringLiteral("-l"), zip}, &rc));
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(longListing.contains(QStringLiteral("HBDP0012.EXP")));
    EXPECT_TRUE(longListing.contains(QStringLiteral("1 file")));
    // With -p the content goes to standard output without any heading, so it can be compared byte
    // for byte with the payload.
    EXPECT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, QStringLiteral("HBDP0012.EXP")}), payload());
    // With -t unzip expands each entry in memory and compares its check sum; the exit code is what
    // counts here, so the output is dropped.
    run(QStringLiteral("unzip"), {QStringLiteral("-tq"), zip}, &rc);
    EXPECT_EQ(rc, 0) << "Info-ZIP finds the archive sound";
    // No temporary file is left beside the zip.
    EXPECT_EQ(QDir(exportDir).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // The zip gets the permissions of any new file there, so other accounts can carry it.
    const QString plain = exportDir + QStringLiteral("/PLAIN.TXT");
    // The file is written by the same process into the same folder, so it shows what the umask
    // gives a new file. A zip built under a temporary name with owner-only rights and then renamed
    // would differ from it.
    ASSERT_TRUE(zolTest::writeAll(plain, "x"));
    EXPECT_EQ(QFileInfo(zip).permissions(), QFileInfo(plain).permissions());
}

// The zip put aside is the one under the plain name, HBDP0012.ZIP, although the new zip has a
// stamped name. Its content must move unchanged to the put-aside name, the plain name must be free
// afterwards, and both the display and the log must say so.
TEST_F(Compression, EarlierUnimportedZipIsPutAsideFirst) {
    const QString exp = exportDir + QStringLiteral("/HBDP0012.EXP");
    ASSERT_TRUE(zolTest::writeAll(exp, "new"));
    ASSERT_TRUE(zolTest::writeAll(exportDir + QStringLiteral("/HBDP0012.ZIP"), "older zip"));
    QString source = exp;
    QString base = exportDir + QStringLiteral("/HBDP121714300012");
    EXPECT_TRUE(pellCompression::ZipFiles(source, base, false, false, false));
    // The stamp 12171430 is the moment of the put-aside on the tests' clock, 17 December at 14:30.
    // It does not come from the base name: the next test gets the same stamp with a base that has
    // none.
    EXPECT_EQ(zolTest::readAll(exportDir + QStringLiteral("/HBDP0012.ZIP12171430OLD")), QByteArray("older zip"));
    EXPECT_FALSE(QFileInfo::exists(exportDir + QStringLiteral("/HBDP0012.ZIP")));
    EXPECT_TRUE(QFileInfo::exists(exportDir + QStringLiteral("/HBDP121714300012.ZIP")));
    EXPECT_TRUE(hasLine(QStringLiteral("Checking for Zip Files...")));
    EXPECT_TRUE(hasLine(QStringLiteral("Unimported File [HBDP0012.ZIP] Found - Renamed [HBDP0012.ZIP12171430OLD]")));
    EXPECT_TRUE(logText().contains(QStringLiteral("Unimported File [HBDP0012.ZIP] Found - Renamed [HBDP0012.ZIP12171430OLD]\r\n")))
        << "a zip the other site never took is in the log";
}

// Copy 1 is taken in capitals and copy 2 in small letters, so a free name has to be looked for
// without regard to case. With a case-sensitive look -2OLD would seem free, and at a site that
// ignores case it would replace the second copy.
TEST_F(Compression, APutAsideOfTheSameMinuteKeepsItsNameAndTheNextCopyNumberIsTaken) {
    const QString exp = exportDir + QStringLiteral("/STRP0012.EXP");
    ASSERT_TRUE(zolTest::writeAll(exportDir + QStringLiteral("/STRP0012.ZIP12171430OLD"), "first"));
    ASSERT_TRUE(zolTest::writeAll(exportDir + QStringLiteral("/strp0012.zip12171430-2old"), "second"));
    ASSERT_TRUE(zolTest::writeAll(exportDir + QStringLiteral("/STRP0012.ZIP"), "third"));
    ASSERT_TRUE(zolTest::writeAll(exp, "codes"));
    QString source = exp;
    QString base = exportDir + QStringLiteral("/STRP0012");
    // The base has no stamp here, so the new zip wants the very name the waiting zip holds. The
    // put-aside must come first, or "third" would be written over.
    EXPECT_TRUE(pellCompression::ZipFiles(source, base, false, false, false));
    EXPECT_EQ(zolTest::readAll(exportDir + QStringLiteral("/STRP0012.ZIP12171430OLD")), QByteArray("first"));
    EXPECT_EQ(zolTest::readAll(exportDir + QStringLiteral("/strp0012.zip12171430-2old")), QByteArray("second"));
    EXPECT_EQ(zolTest::readAll(exportDir + QStringLiteral("/STRP0012.ZIP12171430-3OLD")), QByteArray("third"));
    EXPECT_TRUE(hasLine(QStringLiteral("Unimported File [STRP0012.ZIP] Found - Renamed [STRP0012.ZIP12171430-3OLD]")));
    EXPECT_FALSE(QFileInfo::exists(exp)) << "the payload is zipped";
    EXPECT_TRUE(QFileInfo::exists(exportDir + QStringLiteral("/STRP0012.ZIP")));
}

// Looks at which put-aside copies survive a send. Five exist once the waiting zip has been moved;
// the three most recent stay and the other two are removed, each with a line in the log.
TEST_F(Compression, OnlyTheThreeMostRecentPutAsideCopiesOfANameStayAndEachRemovalIsLogged) {
    // Put-asides of other names, and other files, are no business of this name's.
    const QStringList others{QStringLiteral("STRP0007.ZIP12011200OLD"), QStringLiteral("HBDP0012.ZIP12011200OLD"),
                             QStringLiteral("STRP0012.ZIP.TXT"), QStringLiteral("STRP0012.ZIP1201OLD")};
    // These differ from a put-aside of STRP0012.ZIP in one point each: another store, another
    // kind, a different ending, or a stamp of four digits where eight belong. A looser pattern
    // would count or delete them.
    for (const QString& o : others) ASSERT_TRUE(zolTest::writeAll(exportDir + QLatin1Char('/') + o, "other"));
    // Four older copies, written a day apart; their names' stamps say nothing of the year.
    const QStringList older{QStringLiteral("STRP0012.ZIP01020800OLD"), QStringLiteral("STRP0012.ZIP12161000-2OLD"),
                            QStringLiteral("STRP0012.ZIP12301000OLD"), QStringLiteral("STRP0012.ZIP12151000OLD")};
    // The file times run against the names. By time the order is 0102, 1216, 1230, 1215, from 16
    // December back to 13 December; by name 0102 would be the oldest and 1230 the newest. Only the
    // modification time gives the expected result, in which 0102 and 1216 stay.
    const QDateTime clock(QDate(2026, 12, 17), QTime(14, 30));
    for (qsizetype i = 0; i < older.size(); ++i) {
        const QString path = exportDir + QLatin1Char('/') + older[i];
        ASSERT_TRUE(zolTest::writeAll(path, older[i].toLatin1()));
        // setFileTime works on an open file only, and the content must be written before it, as a
        // later write would set the time anew.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(clock.addDays(-1 - i), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(zolTest::writeAll(exportDir + QStringLiteral("/STRP0012.ZIP"), "waiting"));
    ASSERT_TRUE(zolTest::writeAll(exportDir + QStringLiteral("/STRP0012.EXP"), "codes"));
    QString source = exportDir + QStringLiteral("/STRP0012.EXP");
    QString base = exportDir + QStringLiteral("/STRP0012");
    EXPECT_TRUE(pellCompression::ZipFiles(source, base, false, false, false));
    // Compares the whole folder, so it shows both the files that must stay and the absence of any
    // others. The payload STRP0012.EXP is not in the list because it was zipped, and the log lies
    // in the data folder, not here.
    QStringList expected = others + QStringList{QStringLiteral("STRP0012.ZIP"), QStringLiteral("STRP0012.ZIP12171430OLD"),
                                                older[0], older[1]};
    expected.sort();
    EXPECT_EQ(QDir(exportDir).entryList(QDir::Files, QDir::Name), expected);
    for (const QString& gone : {older[2], older[3]})
        EXPECT_TRUE(logText().contains(QStringLiteral("Removed Put-Aside File [") + gone +
                                       QStringLiteral("]: Only the 3 Most Recent of [STRP0012.ZIP] Are Kept\r\n")))
            << logText().toStdString();
}

// Checks the order of steps on failure: when no put-aside name is free, ZipFiles gives up before
// it writes a zip or deletes the payload. Since the new zip would bear the name of the waiting
// one, going on would destroy a zip that was never fetched.
TEST_F(Compression, AZipThatCannotBePutAsideSaysWhyAndLosesNothing) {
    // A folder of every put-aside name this minute may take: the move has nowhere to go.
    for (int copy = 1; copy <= pellCompression::kPutAsideTries; ++copy)
        ASSERT_TRUE(QDir(exportDir).mkdir(pellCompression::PutAsideName(QStringLiteral("STRP0012.ZIP"),
                                                                        QDateTime(QDate(2026, 12, 17), QTime(14, 30)), copy)));
    ASSERT_TRUE(zolTest::writeAll(exportDir + QStringLiteral("/STRP0012.ZIP"), "waiting"));
    const QString exp = exportDir + QStringLiteral("/STRP0012.EXP");
    ASSERT_TRUE(zolTest::writeAll(exp, "codes"));
    QString source = exp;
    QString base = exportDir + QStringLiteral("/STRP0012");
    // Every name from copy 1 up to kPutAsideTries is held by a folder, so the search runs out of
    // names and the call must return false.
    EXPECT_FALSE(pellCompression::ZipFiles(source, base, false, false, false));
    EXPECT_TRUE(logText().contains(QStringLiteral("Unable to Put Aside Unimported File [STRP0012.ZIP] as ["))) << logText().toStdString();
    EXPECT_EQ(zolTest::readAll(exportDir + QStringLiteral("/STRP0012.ZIP")), QByteArray("waiting"));
    EXPECT_EQ(zolTest::readAll(exp), QByteArray("codes")) << "the payload stays for the next run";
}

// A stamp taken by a zip still here, or given before though its zip has gone to the other
// site, moves on a minute at a time: a send repeated within its minute takes the next
// minute, the send of that next minute the one after; another store or kind keeps its own
// stamps. A case marked `after` goes on from the one before it, whose zip was sent.
TEST_F(Compression, AStampTakenHereOrGivenBeforeMovesOnByAMinute) {
    // One send: the files already in the export folder, the base name asked for and the base name
    // that must come back. Null entries of existing are skipped, so a row can name fewer than
    // three files.
    struct Case {
        const char* existing[3];
        const char* base;
        const char* expected;
        bool after = false;
    };
    // The first rows start from an empty folder. One zip at 14:30 moves the stamp to 14:31, two
    // move it to 14:32, and a name in small letters counts as well. The minute carries over into
    // the hour, 14:59 to 15:00, and from 31 December 23:59 to 1 January 00:00. A put-aside file of
    // another kind blocks nothing.
    const Case cases[] = {
        {{"HBDP121714300012.ZIP", nullptr, nullptr}, "HBDP121714300012", "HBDP121714310012"},
        {{"HBDP121714300012.ZIP", "HBDP121714310012.ZIP", nullptr}, "HBDP121714300012", "HBDP121714320012"},
        {{"hbdp121714300012.zip", nullptr, nullptr}, "HBDP121714300012", "HBDP121714310012"},
        {{"STSA123123590012.ZIP", nullptr, nullptr}, "STSA123123590012", "STSA010100000012"},
        {{"STSA121714591234.ZIP", nullptr, nullptr}, "STSA121714591234", "STSA121715001234"},
        {{"HBIU0012.ZIP12171430OLD", nullptr, nullptr}, "HBDP121714300012", "HBDP121714300012"},
        {{}, "HBDP121714300012", "HBDP121714310012", true},
        {{}, "HBDP121714310012", "HBDP121714320012", true},
        {{}, "HBDP121714300013", "HBDP121714300013", true},
        {{}, "HBIV121714300012", "HBIV121714300012", true},
        {{}, "HBDP121809000012", "HBDP121809000012", true},
    };
    // The zip made in the round before. It lives outside the loop because the rows marked after
    // remove it, which stands for the transfer to the other site.
    QString sent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        if (c.after) {
            // Only the zip goes; ZIPSTAMP.ZOL stays. The folder then no longer shows that the
            // stamp was used, so the row can pass only if the stamp is remembered there. For the
            // first such row 14:30 was given before, and 14:31 must come.
            ASSERT_TRUE(QFile::remove(sent)) << "the zip before is sent";
        } else {
            // A fresh start needs both steps: the folder shows the stamps of zips still here,
            // ZIPSTAMP.ZOL those given before. Leaving either would carry stamps from one row into
            // the next.
            QDir(exportDir).removeRecursively();
            QDir().mkpath(exportDir);
            QFile::remove(data + QStringLiteral("/ZIPSTAMP.ZOL"));  // no stamp given before
        }
        for (const char* e : c.existing)
            if (e) ASSERT_TRUE(zolTest::writeAll(exportDir + QLatin1Char('/') + QLatin1String(e), e));
        // The payload's name has no part in the zip's name, so the stamp can come only from base.
        const QString exp = exportDir + QStringLiteral("/PAYLOAD.EXP");
        ASSERT_TRUE(zolTest::writeAll(exp, "rows"));
        QString source = exp;
        QString base = exportDir + QLatin1Char('/') + QLatin1String(c.base);
        EXPECT_TRUE(pellCompression::ZipFiles(source, base, false, false, false));
        // Base is changed in place, and the caller has to go on with it, as the zip is found only
        // under the name that was really used.
        EXPECT_EQ(base, exportDir + QLatin1Char('/') + QLatin1String(c.expected));
        EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral(".ZIP")));
        sent = base + QStringLiteral(".ZIP");
        // Each file was filled with its own name, so any that had been overwritten or swapped
        // would be seen at once.
        for (const char* e : c.existing)
            if (e) EXPECT_EQ(zolTest::readAll(exportDir + QLatin1Char('/') + QLatin1String(e)), QByteArray(e));
    }
}

// Three sources side by side: an empty one is deleted without making a zip, a missing one only
// gives false, and one sent with the keep flag is zipped and stays.
TEST_F(Compression, EmptyMissingAndKeptSources) {
    const QString empty = exportDir + QStringLiteral("/HBDP0012.EXP");
    ASSERT_TRUE(zolTest::writeAll(empty, ""));
    QString source = empty;
    QString base = exportDir + QStringLiteral("/HBDP121714300012");
    EXPECT_FALSE(pellCompression::ZipFiles(source, base, false, false, false));
    EXPECT_FALSE(QFileInfo::exists(empty)) << "an empty payload is deleted";
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".ZIP")));

    source = exportDir + QStringLiteral("/MISSING.EXP");
    EXPECT_FALSE(pellCompression::ZipFiles(source, base, false, false, false));
    // Nothing clears the display between the two calls, so this also shows that the empty payload
    // before it put no line there.
    EXPECT_TRUE(display.activity.isEmpty()) << "a missing payload says nothing";

    const QString kept = exportDir + QStringLiteral("/HBKT0012.EXP");
    ASSERT_TRUE(zolTest::writeAll(kept, "kits"));
    source = kept;
    base = exportDir + QStringLiteral("/HBKT121714300012");
    // The second flag, false in the tests above, is true here and keeps the source after zipping.
    EXPECT_TRUE(pellCompression::ZipFiles(source, base, false, true, false));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral(".ZIP")));
}

// The other direction of compatibility: an archive made by Info-ZIP's zip must be read. -j drops
// the folder part, so the entry is the bare name HBDP0012.EXP that the list of expected names asks
// for.
TEST_F(Compression, InfoZipArchiveIsReadByUnzipFile) {
    if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty()) GTEST_SKIP() << "Info-ZIP zip missing";
    const QString work = tmp.file(QStringLiteral("src"));
    QDir().mkpath(work);
    ASSERT_TRUE(zolTest::writeAll(work + QStringLiteral("/HBDP0012.EXP"), payload()));
    int rc = -1;
    run(QStringLiteral("zip"), {QStringLiteral("-j"), QStringLiteral("-q"), importDir + QStringLiteral("/HBDP0012.ZIP"),
                                work + QStringLiteral("/HBDP0012.EXP")},
        &rc);
    ASSERT_EQ(rc, 0);
    // UnzipFile takes folder and keep by reference, which is why they are variables and why the
    // test compares folder with a copy afterwards.
    QString folder = importDir + QLatin1Char('/');
    const QString folderBefore = folder;
    bool keep = false;
    // The name is given without folder and extension; the zip is looked for as folder + name +
    // ".ZIP". With keep false the folder is only where the zip lies, and the content goes to the
    // data folder.
    EXPECT_TRUE(pellCompression::UnzipFile(QStringLiteral("HBDP0012"), folder, keep, {QStringLiteral("HBDP0012.EXP")}));
    EXPECT_EQ(folder, folderBefore);
    EXPECT_EQ(zolTest::readAll(data + QStringLiteral("/HBDP0012.EXP")), payload()) << "expanded into the data folder";
    EXPECT_FALSE(QFileInfo::exists(importDir + QStringLiteral("/HBDP0012.EXP")));
    EXPECT_TRUE(hasLine(QStringLiteral("Expanding Files...")));
    EXPECT_EQ(pellCompression::glZipFileCount, 1);
    // No work folder is left behind.
    EXPECT_EQ(QDir(data).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("EXPORT"), QStringLiteral("IMPORT")}));
}

// Each entry but the last tries to leave the target folder or to use a folder part. Refusal is per
// entry: the good one is still placed, but the call returns false, so a caller learns that the
// package was not taken whole.
TEST_F(Compression, HostileEntriesAreRefusedAndNothingLeavesTheFolder) {
    // This is where "../x" would land when expanding into the data folder, and "../../x" when
    // expanding into IMPORT. From the data folder "../../x" would reach the parent of the
    // temporary folder, which the lambda below watches.
    const QString outside = tmp.file(QStringLiteral("x"));
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/etc/x")));
    // The temporary folder's parent is shared with other programs: something of theirs
    // named "x" may already stand there, and only a change to it would be ours.
    const QFileInfo aboveBefore(tmp.file(QStringLiteral("../x")));
    // Compares with the state taken before the first expansion: still absent, still a folder, or a
    // file of the same size and time.
    const auto aboveUnchanged = [&] {
        const QFileInfo now(tmp.file(QStringLiteral("../x")));
        if (!aboveBefore.exists()) return !now.exists();
        if (aboveBefore.isDir()) return now.isDir();  // a file cannot be expanded over a folder
        return now.isFile() && now.size() == aboveBefore.size() && now.lastModified() == aboveBefore.lastModified();
    };
    // Drive letters, colons and backslashes are in the list although they are ordinary characters
    // in a Linux file name: a package may be expanded at a Windows site too, so they have to be
    // refused everywhere.
    buildZip(importDir + QStringLiteral("/STTC0003.ZIP"), {{"../x", "up"},
                                                          {"../../x", "up2"},
                                                          {"/etc/x", "abs"},
                                                          {"C:\\x", "drive"},
                                                          {"a:b", "colon"},
                                                          {"sub/x", "folder"},
                                                          {"..\\x", "up3"},
                                                          {"STTC0003.EXP", "good"}});
    // False must come first. The round that keeps folders leaves IMPORT/sub/x behind, and the
    // check that no such file exists would then fail in the other round.
    for (bool keepFolders : {false, true}) {
        SCOPED_TRACE(keepFolders);
        display.activity.clear();
        QString folder = importDir + QLatin1Char('/');
        bool keep = keepFolders;
        EXPECT_FALSE(pellCompression::UnzipFile(QStringLiteral("STTC0003"), folder, keep));
        EXPECT_EQ(keep, keepFolders);
        EXPECT_FALSE(QFileInfo::exists(outside));
        EXPECT_TRUE(aboveUnchanged());
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/etc/x")));
        EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/x")));
        EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/b")));
        // The keep flag also picks the target: with it the entries go into the folder passed in,
        // without it into the data folder.
        const QString target = keepFolders ? importDir : data;
        EXPECT_EQ(zolTest::readAll(target + QStringLiteral("/STTC0003.EXP")), QByteArray("good"));
        // A folder part is refused unless folders are kept, and then it stays inside.
        EXPECT_EQ(QFileInfo::exists(importDir + QStringLiteral("/sub/x")), keepFolders);
        EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/sub/x")));
        // A single line has to name both refused entries. The display was cleared at the start of
        // the round, so a line of the round before cannot satisfy this.
        bool said = false;
        for (const QString& l : display.activity)
            if (l.startsWith(QStringLiteral("UnZip Unsuccessful Error/Warning: ")) && l.contains(QStringLiteral("../x")) &&
                l.contains(QStringLiteral("/etc/x")))
                said = true;
        EXPECT_TRUE(said) << display.activity.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(logText().contains(QStringLiteral("UnZip Unsuccessful Error/Warning: ")));
    }
}

// Shows that certain names are refused on arrival whatever their letters' case and whether or not
// such a file exists: PELLWEB.SET is not there beforehand and must not appear. PRICES.TXT from the
// same zip is placed, yet the result is false because of the refusals.
TEST_F(Compression, ReceivedFilesNeverReplaceTheSitesSettings) {
    ASSERT_TRUE(zolTest::writeAll(data + QStringLiteral("/ZOL.INI"), "[ZOLPELL]\r\n"));
    ASSERT_TRUE(zolTest::writeAll(data + QStringLiteral("/STORES.PTH"), "[STORE]0012 "));
    ASSERT_TRUE(zolTest::writeAll(data + QStringLiteral("/AUTOSTR.TSK"), "mine"));
    buildZip(importDir + QStringLiteral("/HBUF0012.ZIP"), {{"zol.ini", "evil"},
                                                          {"STORES.PTH", "evil"},
                                                          {"PELLWEB.SET", "evil"},
                                                          {"AUTOSTR.TSK", "evil"},
                                                          {"PRICES.TXT", "fine"}});
    QString folder = importDir + QLatin1Char('/');
    bool keep = false;
    EXPECT_FALSE(pellCompression::UnzipFile(QStringLiteral("HBUF0012"), folder, keep));
    EXPECT_EQ(zolTest::readAll(data + QStringLiteral("/ZOL.INI")), QByteArray("[ZOLPELL]\r\n"));
    EXPECT_EQ(zolTest::readAll(data + QStringLiteral("/STORES.PTH")), QByteArray("[STORE]0012 "));
    EXPECT_EQ(zolTest::readAll(data + QStringLiteral("/AUTOSTR.TSK")), QByteArray("mine"));
    // On a file system that tells case apart, zol.ini would become a second file beside ZOL.INI
    // and leave the original intact, so the check on the content alone would miss it.
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/zol.ini")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/PELLWEB.SET")));
    EXPECT_EQ(zolTest::readAll(data + QStringLiteral("/PRICES.TXT")), QByteArray("fine"));

    // Kept folders into the task-list folder: the lists there stay too.
    const QString lists = tmp.file(QStringLiteral("LISTS"));
    QDir().mkpath(lists);
    ASSERT_TRUE(zolTest::writeAll(lists + QStringLiteral("/AUTOHUB.TSK"), "mine"));
    // This path is a global shared by the whole program. It is emptied right after the call,
    // before any check, so later tests do not see it.
    pellGlobal::gsTaskListPath = lists;
    // The same name stands at the top and in a sub-folder. Only the first would replace a list in
    // the task-list folder, so only that one is refused; the file in sub is placed.
    buildZip(importDir + QStringLiteral("/HBUF0013.ZIP"), {{"AUTOHUB.TSK", "evil"}, {"sub/AUTOHUB.TSK", "elsewhere"}});
    folder = lists;
    keep = true;
    // Here the zip is named by its full path with a capital .ZIP, which is used as it is, and the
    // target has no slash at its end. Both forms have to work beside the short form above.
    EXPECT_FALSE(pellCompression::UnzipFile(importDir + QStringLiteral("/HBUF0013.ZIP"), folder, keep));
    pellGlobal::gsTaskListPath.clear();
    EXPECT_EQ(zolTest::readAll(lists + QStringLiteral("/AUTOHUB.TSK")), QByteArray("mine"));
    EXPECT_EQ(zolTest::readAll(lists + QStringLiteral("/sub/AUTOHUB.TSK")), QByteArray("elsewhere"));
}

TEST_F(Compression, OnlyExpectedEntriesAreTaken) {
    buildZip(importDir + QStringLiteral("/HBNA0012.ZIP"),
             {{"HBNA0012.EXP", "names"}, {"OTHER.EXP", "other"}, {"hbnn0012.exp", "notes"}});
    QString folder = importDir + QLatin1Char('/');
    bool keep = false;
    EXPECT_TRUE(pellCompression::UnzipFile(QStringLiteral("HBNA0012"), folder, keep,
                                           {QStringLiteral("HBNA0012.EXP"), QStringLiteral("HBNN????.EXP")}));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/HBNA0012.EXP")));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/hbnn0012.exp")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/OTHER.EXP")));
    EXPECT_TRUE(hasLineStartingWith(QStringLiteral("Skipping: OTHER.EXP")));
}

TEST_F(Compression, DamagedArchivePlacesNothing) {
    // Stored (uncompressed) entry whose bytes are then changed: the check sum fails.
    const QString zip = importDir + QStringLiteral("/HBDP0012.ZIP");
    {
        int err = 0;
        zip_t* za = zip_open(QFile::encodeName(zip).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(za, nullptr);
        // The array is static and the last argument of zip_source_buffer is 0, so libzip neither
        // copies nor frees it; it has to stay valid until zip_close reads it.
        static const char text[] = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
        zip_source_t* src = zip_source_buffer(za, text, sizeof text - 1, 0);
        const zip_int64_t i = zip_file_add(za, "HBDP0012.EXP", src, 0);
        ASSERT_GE(i, 0);
        // Without compression the text stands in the file as it is. That lets the test find it by
        // searching and change one byte without disturbing the structure around it.
        zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_STORE, 0);
        ASSERT_EQ(zip_close(za), 0);
    }
    QByteArray bytes = zolTest::readAll(zip);
    // The entry's header comes before its data, so the position must be greater than 0; -1 would
    // mean the text was not found and the next write would miss the entry.
    const qsizetype at = bytes.indexOf("AAAA");
    ASSERT_GT(at, 0);
    // A changed byte in the middle leaves names and sizes right and only the check sum wrong, so
    // the damage shows only when the entry is really read.
    bytes[at + 5] = 'B';
    ASSERT_TRUE(zolTest::writeAll(zip, bytes));
    QString folder = importDir + QLatin1Char('/');
    bool keep = false;
    // The damaged entry must not appear in the data folder even in part, so its bytes have to be
    // checked before the file gets its final name.
    EXPECT_FALSE(pellCompression::UnzipFile(QStringLiteral("HBDP0012"), folder, keep));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/HBDP0012.EXP")));
    EXPECT_TRUE(hasLineStartingWith(QStringLiteral("UnZip Unsuccessful Error/Warning: ")));
}

TEST_F(Compression, MissingZipAndNameRules) {
    // Both variables serve all the calls of this test, so the later checks also rest on a failed
    // call leaving them as they were.
    QString folder = importDir + QLatin1Char('/');
    bool keep = false;
    EXPECT_FALSE(pellCompression::UnzipFile(QStringLiteral("HBDP0012"), folder, keep));
    // The line is the text followed directly by the full path that was looked for, with no blank
    // between, and it shows the .ZIP that UnzipFile added to the short name.
    EXPECT_TRUE(hasLine(QStringLiteral("No Zip File Found to process.") + importDir + QStringLiteral("/HBDP0012.ZIP")));
    EXPECT_TRUE(logText().contains(QStringLiteral("No Zip File Found to process.")));
    // A name ending in a small-letter .zip gets a second extension.
    buildZip(importDir + QStringLiteral("/hbdp0012.zip"), {{"HBDP0012.EXP", "x"}});
    display.activity.clear();
    // Only a capital .ZIP counts as an extension already given. This call therefore looks for
    // hbdp0012.zip.ZIP and fails although hbdp0012.zip is there.
    EXPECT_FALSE(pellCompression::UnzipFile(QStringLiteral("hbdp0012.zip"), folder, keep));
    EXPECT_TRUE(hasLine(QStringLiteral("No Zip File Found to process.") + importDir +
                        QStringLiteral("/hbdp0012.zip.ZIP")));
    // The upper-case name finds the zip whatever case it has on disk.
    EXPECT_TRUE(pellCompression::UnzipFile(QStringLiteral("HBDP0012"), folder, keep));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/HBDP0012.EXP")));
}

TEST_F(Compression, KeptFoldersGoToTheDataFolderWhenTheTargetIsMissing) {
    // Keeping folders normally means expanding into the folder passed in. As that one does not
    // exist, the data folder takes its place, with pics/ made below it, and the caller's variable
    // is not changed to say so.
    buildZip(importDir + QStringLiteral("/HBPT0012.ZIP"), {{"pics/a.jpg", "a"}, {"b.jpg", "b"}});
    QString folder = tmp.file(QStringLiteral("NOWHERE/"));
    bool keep = true;
    EXPECT_TRUE(pellCompression::UnzipFile(importDir + QStringLiteral("/HBPT0012.ZIP"), folder, keep));
    EXPECT_EQ(zolTest::readAll(data + QStringLiteral("/pics/a.jpg")), QByteArray("a"));
    EXPECT_EQ(zolTest::readAll(data + QStringLiteral("/b.jpg")), QByteArray("b"));
    EXPECT_EQ(folder, tmp.file(QStringLiteral("NOWHERE/")));
}

TEST_F(Compression, ListedFilesZipUnderThePlainName) {
    const QString files = threeFiles();
    ASSERT_FALSE(files.isEmpty());
    const QString list = tmp.file(QStringLiteral("UFILES.UFL"));
    // A file named twice, the second time in other letters' case, is zipped once.
    ASSERT_TRUE(zolTest::writeAll(list, (files + QStringLiteral("/A.TXT\r\n") + files + QStringLiteral("/B.TXT\r\n") +
                                         files + QStringLiteral("/a.txt\r\n")).toUtf8()));
    // ZipListedFiles shortens this argument to the bare name, as the check after the call shows.
    // It therefore has to be set again before each further call, or the zip would be aimed at a
    // path without its folder.
    QString base = exportDir + QStringLiteral("/HBUF0012");
    pellCompression::ZipListedFiles(list, base, QString(), QString(), false);
    EXPECT_EQ(base, QStringLiteral("HBUF0012"));
    // Three lines, two files: the count tells how many entries went into the zip, not how many
    // lines the list had.
    EXPECT_EQ(pellCompression::glZipFileCount, 2);
    EXPECT_TRUE(pellCompression::gbZipStatusSeen);
    ASSERT_TRUE(QFileInfo::exists(exportDir + QStringLiteral("/HBUF0012.ZIP")));

    // Again: the first zip is put aside, never written over.
    base = exportDir + QStringLiteral("/HBUF0012");
    pellCompression::ZipListedFiles(list, base, QString(), QString(), false);
    EXPECT_TRUE(QFileInfo::exists(exportDir + QStringLiteral("/HBUF0012.ZIP12171430OLD")));
    EXPECT_TRUE(QFileInfo::exists(exportDir + QStringLiteral("/HBUF0012.ZIP")));

    // A wildcard line: that spec relative to its folder, subfolders included, paths kept.
    ASSERT_TRUE(zolTest::writeAll(list, (files + QStringLiteral("/*.TXT\r\n")).toUtf8()));
    // Without this the next call would find a waiting zip and would have to put it aside once
    // more, in the same minute.
    QFile::remove(exportDir + QStringLiteral("/HBUF0012.ZIP"));
    base = exportDir + QStringLiteral("/HBUF0012");
    // The last flag takes in sub-folders and stores paths relative to the folder of the wildcard,
    // hence sub/C.TXT and a count of 3. The two calls above, with false, store bare names.
    pellCompression::ZipListedFiles(list, base, QString(), QString(), true);
    EXPECT_EQ(pellCompression::glZipFileCount, 3);
    int err = 0;
    // The archive is opened for reading only and let go with zip_discard, which closes it without
    // writing anything back.
    zip_t* za = zip_open(QFile::encodeName(exportDir + QStringLiteral("/HBUF0012.ZIP")).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr);
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
    zip_discard(za);
    EXPECT_EQ(names, (QStringList{QStringLiteral("A.TXT"), QStringLiteral("B.TXT"), QStringLiteral("sub/C.TXT")}));
}

// A line of a damaged list that holds a NUL names no file: a folder so named is not read as
// the folder before the NUL (which took the zip into its sub-folders without end), nor a
// name as the one it starts with. The other lines are zipped.
TEST_F(Compression, AListedNameHoldingANulNamesNoFile) {
    const QString files = threeFiles();
    ASSERT_FALSE(files.isEmpty());
    const QString list = tmp.file(QStringLiteral("UFILES.UFL"));
    const QByteArray folder = files.toUtf8();
    // The lengths are given by hand because a plain literal would end at its NUL. Both pieces are
    // 10 bytes long: slash, NUL, slash, ?.TXT and CR LF; then /B.TXT, NUL, x and CR LF.
    ASSERT_TRUE(zolTest::writeAll(list, folder + "/A.TXT\r\n" + folder + QByteArray("/\0/?.TXT\r\n", 10) + folder +
                                            QByteArray("/B.TXT\0x\r\n", 10)));
    QString base = exportDir + QStringLiteral("/HBUF0012");
    EXPECT_TRUE(pellCompression::ZipListedFiles(list, base, QString(), QString(), false));
    // Only A.TXT is left. Had the third line been cut at its NUL, B.TXT would have been found and
    // the count would be 2.
    EXPECT_EQ(pellCompression::glZipFileCount, 1);
    // The same rule holds one level down, in the two search functions: a path with a NUL in it
    // finds nothing, whether it stands in the file part or in a folder part.
    EXPECT_TRUE(rk_FileSearch::gfa_FindFiles(files + QStringLiteral("/") + QChar(0) + QStringLiteral("*")).isEmpty());
    EXPECT_FALSE(rk_FileSearch::gfb_AnyFileMatches(files + QStringLiteral("/") + QChar(0) + QStringLiteral("/*")));
}

// The fourth argument is a date, month first, that leaves out older files. OLD.TXT is set back to
// 1 December, before the limit of 14 December, so one file of the two is zipped.
TEST_F(Compression, ListedFilesOnOrAfterADate) {
    const QString files = tmp.file(QStringLiteral("files"));
    QDir().mkpath(files);
    ASSERT_TRUE(zolTest::writeAll(files + QStringLiteral("/OLD.TXT"), "o"));
    ASSERT_TRUE(zolTest::writeAll(files + QStringLiteral("/NEW.TXT"), "n"));
    {
        // The block closes the file again before it is zipped.
        QFile f(files + QStringLiteral("/OLD.TXT"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime(QDate(2026, 12, 1), QTime(10, 0)), QFileDevice::FileModificationTime);
    }
    const QString list = tmp.file(QStringLiteral("UFILES.UFL"));
    ASSERT_TRUE(zolTest::writeAll(list, (files + QStringLiteral("/OLD.TXT\r\n") + files + QStringLiteral("/NEW.TXT\r\n")).toUtf8()));
    QString base = exportDir + QStringLiteral("/HBUF0012");
    pellCompression::ZipListedFiles(list, base, QString(), QStringLiteral("12/14/2026"), false);
    EXPECT_EQ(pellCompression::glZipFileCount, 1);
    // The limit ends with the call.
    QFile::remove(exportDir + QStringLiteral("/HBUF0012.ZIP"));
    // The zip was removed just before and base was shortened by the first call, so both are
    // prepared again. The second count of 2 shows that the date was not kept in a static.
    base = exportDir + QStringLiteral("/HBUF0012");
    pellCompression::ZipListedFiles(list, base, QString(), QString(), false);
    EXPECT_EQ(pellCompression::glZipFileCount, 2);

    // Nothing happens for a missing list.
    pellCompression::glZipFileCount = 7;
    base = exportDir + QStringLiteral("/HBUF0013");
    pellCompression::ZipListedFiles(tmp.file(QStringLiteral("NONE.UFL")), base, QString(), QString(), false);
    // The 7 set before the call is a marker. It is still there, so a missing list ends the call
    // before the count is set to 0.
    EXPECT_EQ(pellCompression::glZipFileCount, 7);
    EXPECT_FALSE(QFileInfo::exists(exportDir + QStringLiteral("/HBUF0013.ZIP")));
}

// Stands in for the progress window and keeps what it is told: the names, the number of steps with
// the last fraction, and the final counts. last starts at -1, which is no possible fraction, so a
// call that never came can be told from one that reported 0.
class RecordingEvents : public pellZipEvents {
public:
    void fileZipping(const QString& name, const QString&) override { zipped << name; }
    void progress(double fraction) override {
        ++progressCalls;
        last = fraction;
    }
    void completed(int count) override { counts << count; }
    QStringList zipped;
    QList<int> counts;
    int progressCalls = 0;
    double last = -1;
};

TEST_F(Compression, ProgressReachesTheWindowThroughItsInterface) {
    RecordingEvents ev;
    // The routines are static, so the receiver is registered once for all of them and not passed
    // with each call. It has to stay alive while the zip runs.
    pellCompression::setEvents(&ev);
    const QString exp = exportDir + QStringLiteral("/HBIV0012.EXP");
    // 600,000 bytes, so that libzip has real work to report on. How often it reports is up to
    // libzip, which is why only a count above 0 and the final fraction of 1.0 are checked.
    ASSERT_TRUE(zolTest::writeAll(exp, payload().repeated(200)));
    QString source = exp;
    QString base = exportDir + QStringLiteral("/HBIV121714300012");
    EXPECT_TRUE(pellCompression::ZipFiles(source, base, false, false, false));
    EXPECT_EQ(ev.zipped, QStringList{QStringLiteral("HBIV0012.EXP")});
    EXPECT_EQ(ev.counts, QList<int>{1});
    EXPECT_GT(ev.progressCalls, 0);
    EXPECT_DOUBLE_EQ(ev.last, 1.0);
}

// ---- the import modules' zip list ----

TEST_F(Compression, ImportListIsSortedAndRepeatsTheFirstName) {
    for (const char* n : {"STTC121701000003.ZIP", "STTC121702000001.ZIP", "STTC121703000002.ZIP"})
        ASSERT_TRUE(zolTest::writeAll(importDir + QLatin1Char('/') + QLatin1String(n), "z"));
    // Another store's zip and a put-aside zip do not match.
    ASSERT_TRUE(zolTest::writeAll(importDir + QStringLiteral("/STTC121701000012.ZIP"), "z"));
    ASSERT_TRUE(zolTest::writeAll(importDir + QStringLiteral("/STTC0001.ZIP12171430OLD"), "z"));

    // The pattern is given without an extension and .ZIP is added. One zip fits, yet the list has
    // two elements, because the first name is repeated at its end: the number of zips is the size
    // less one.
    EXPECT_TRUE(pellMain::ListImportZipFiles(importDir + QStringLiteral("/STTC*0001")));
    EXPECT_EQ(pellMain::gaZipFiles, (QStringList{QStringLiteral("STTC121702000001.ZIP"), QStringLiteral("STTC121702000001.ZIP")}));

    // Three zips give four elements. The sort puts the earliest stamp first, 01:00, then 02:00 and
    // 03:00, although the store numbers run 3, 1, 2.
    EXPECT_TRUE(pellMain::ListImportZipFiles(importDir + QStringLiteral("/STTC*000?")));
    EXPECT_EQ(pellMain::gaZipFiles,
              (QStringList{QStringLiteral("STTC121701000003.ZIP"), QStringLiteral("STTC121702000001.ZIP"),
                           QStringLiteral("STTC121703000002.ZIP"), QStringLiteral("STTC121701000003.ZIP")}));

    // Names are matched without regard to case.
    EXPECT_TRUE(pellMain::ListImportZipFiles(importDir + QStringLiteral("/sttc*0002.zip")));
    EXPECT_EQ(pellMain::gaZipFiles.size(), 2);

    EXPECT_FALSE(pellMain::ListImportZipFiles(importDir + QStringLiteral("/HBDP*0001")));
    // With no match the list is not empty but holds one empty name, so a caller must go by the
    // result and not by the size.
    EXPECT_EQ(pellMain::gaZipFiles, QStringList{QString()});
}

// The entry names of a zip, in their order.
QStringList entriesOf(const QString& zipPath) {
    // An archive that cannot be opened gives an empty list, so a test comparing names fails on the
    // comparison instead of working on a null handle. The order is that of the archive, which lets
    // tests check the sequence too.
    QStringList names;
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &err);
    if (!za) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
    zip_discard(za);
    return names;
}

// Uses 600 files in two lists of 400 and 200, enough to show a list cut off at some fixed size or
// one that runs on into the next. The names are compared in order and not merely counted.
TEST_F(Compression, EachListedZipTakesItsOwnListWhole) {
    const QString files = tmp.file(QStringLiteral("files"));
    QDir().mkpath(files);
    QStringList all;
    for (int i = 0; i < 600; ++i) {
        // The number is filled to four digits, F0000.TXT to F0599.TXT, so the order by name and
        // the order by number agree.
        const QString name = QStringLiteral("F%1.TXT").arg(i, 4, 10, QLatin1Char('0'));
        ASSERT_TRUE(zolTest::writeAll(files + QLatin1Char('/') + name, name.toLatin1()));
        all << name;
    }
    // Lines end in CR LF or LF alike, the last one without an end; a blank line names nothing.
    QByteArray first;
    for (int i = 0; i < 400; ++i)
        first += (files + QLatin1Char('/') + all[i]).toLatin1() + (i % 3 == 0 ? "\n" : i == 200 ? "\r\n\r\n" : "\r\n");
    // Takes the end off the last line, whichever it is. For i = 399, a multiple of 3, that is one
    // LF.
    first.chop(first.endsWith("\r\n") ? 2 : 1);
    const QString list = tmp.file(QStringLiteral("UFILES.UFL"));
    ASSERT_TRUE(zolTest::writeAll(list, first));
    QString base = exportDir + QStringLiteral("/HBUF0012");
    ASSERT_TRUE(pellCompression::ZipListedFiles(list, base, QString(), QString(), false));
    EXPECT_EQ(pellCompression::glZipFileCount, 400);
    EXPECT_EQ(entriesOf(exportDir + QStringLiteral("/HBUF0012.ZIP")), all.mid(0, 400));

    // The next list stands alone: nothing of the first one comes again.
    QByteArray second;
    for (int i = 400; i < 600; ++i) second += (files + QLatin1Char('/') + all[i]).toLatin1() + "\r\n";
    ASSERT_TRUE(zolTest::writeAll(list, second));
    base = exportDir + QStringLiteral("/HBUF0013");
    ASSERT_TRUE(pellCompression::ZipListedFiles(list, base, QString(), QString(), false));
    EXPECT_EQ(pellCompression::glZipFileCount, 200);
    EXPECT_EQ(entriesOf(exportDir + QStringLiteral("/HBUF0013.ZIP")), all.mid(400));

    // A single file zipped afterwards is alone in its zip.
    QString source = files + QLatin1Char('/') + all[0];
    QString single = exportDir + QStringLiteral("/HBUF12171430");
    // The keep flag is set, so the file listed above stays. The zip must hold this one entry:
    // nothing of the 200 names before may remain in a static list.
    ASSERT_TRUE(pellCompression::ZipFiles(source, single, false, true, false));
    EXPECT_EQ(entriesOf(single + QStringLiteral(".ZIP")), QStringList{all[0]});
}

TEST_F(Compression, ExpandedBundlePlacesNestedAndTopFilesWithTheirTimes) {
    const QString zipPath = tmp.file(QStringLiteral("PICS.ZIP"));
    // The seconds are even on purpose, since the time field of a zip entry counts in steps of two
    // seconds; an odd second could not come back exactly.
    const QDateTime when(QDate(2025, 3, 4), QTime(5, 6, 8));
    // Each file keeps its own time: entries of the same stamp, then of another, and back.
    const auto whenOf = [&when](const char* name) {
        const QByteArray n(name);
        return n == "a/b/TWO.JPG" ? when.addSecs(7200) : n == "LAST.JPG" ? when.addDays(40) : when;
    };
    // Bodies around and over the 64 KB a file is written in, and an empty one.
    const auto bodyOf = [](const char* name) {
        const QByteArray n(name);
        if (n == "LAST.JPG") return QByteArray();
        const qsizetype filler = n == "a/ONE.JPG" ? 65536 - 14 : n == "a/b/TWO.JPG" ? 200001 : n == "c/THREE.JPG" ? 65537 : 0;
        QByteArray body = n + " body";
        // The letters repeat every 26 bytes but shift after each 251, so blocks that were swapped
        // or written twice would not look alike.
        for (qsizetype i = 0; i < filler; ++i) body += char('a' + (i * 7 + i / 251) % 26);
        return body;
    };
    {
        int err = 0;
        zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(za, nullptr);
        for (const char* name : {"TOP.JPG", "a/ONE.JPG", "a/b/TWO.JPG", "c/THREE.JPG", "LAST.JPG"}) {
            const QByteArray body = bodyOf(name);
            // LAST.JPG has no bytes, and malloc of 0 may return null; one byte at least keeps the
            // pointer valid for memcpy and for libzip.
            char* copy = static_cast<char*>(malloc(size_t(std::max<qsizetype>(body.size(), 1))));
            memcpy(copy, body.constData(), size_t(body.size()));
            zip_source_t* src = zip_source_buffer(za, copy, zip_uint64_t(body.size()), 1);
            ASSERT_NE(src, nullptr);
            const zip_int64_t index = zip_file_add(za, name, src, ZIP_FL_ENC_RAW);
            ASSERT_GE(index, 0);
            ASSERT_EQ(zip_file_set_mtime(za, zip_uint64_t(index), time_t(whenOf(name).toSecsSinceEpoch()), 0), 0);
        }
        ASSERT_EQ(zip_close(za), 0);
    }
    const QString target = tmp.file(QStringLiteral("PICTURES"));
    QDir().mkpath(target);
    // The third argument is left empty, so no entry is singled out, and the last one keeps the
    // folders. Unlike UnzipFile, a bundle goes straight into the folder named here.
    ASSERT_TRUE(pellCompression::UnzipBundle(zipPath, target, {}, true));
    for (const char* name : {"TOP.JPG", "a/ONE.JPG", "a/b/TWO.JPG", "c/THREE.JPG", "LAST.JPG"}) {
        const QString path = target + QLatin1Char('/') + QLatin1String(name);
        // Compared inside EXPECT_TRUE so that a difference prints the name of the file and not up
        // to 200,000 bytes of it.
        EXPECT_TRUE(zolTest::readAll(path) == bodyOf(name)) << name;
        EXPECT_EQ(QFileInfo(path).size(), bodyOf(name).size()) << name;
        EXPECT_EQ(QFileInfo(path).lastModified(), whenOf(name)) << name;
    }
    // Nothing of the work folder stays.
    QStringList left = QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    left.sort(Qt::CaseSensitive);
    EXPECT_EQ(left, (QStringList{QStringLiteral("LAST.JPG"), QStringLiteral("TOP.JPG"), QStringLiteral("a"), QStringLiteral("c")}));
}

TEST_F(Compression, BundleEntryThatCannotBeMovedIntoPlaceIsReportedWithTheSystemsReason) {
    const QString zipPath = tmp.file(QStringLiteral("FILES.ZIP"));
    {
        int err = 0;
        zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(za, nullptr);
        static const char body[] = "the entry";
        zip_source_t* src = zip_source_buffer(za, body, sizeof body - 1, 0);
        ASSERT_NE(src, nullptr);
        ASSERT_GE(zip_file_add(za, "UF1.TXT", src, ZIP_FL_ENC_RAW), 0);
        ASSERT_EQ(zip_close(za), 0);
    }
    // A folder of the entry's name, not empty, stands where the file would go.
    const QString target = tmp.file(QStringLiteral("RECEIVED"));
    // The folder has the entry's name and is not empty, so it can be neither replaced nor quietly
    // removed. The file inside shows afterwards that it was left alone.
    QDir().mkpath(target + QStringLiteral("/UF1.TXT"));
    ASSERT_TRUE(zolTest::writeAll(target + QStringLiteral("/UF1.TXT/KEEP.TXT"), "kept"));

    EXPECT_FALSE(pellCompression::UnzipBundle(zipPath, target));
    // The reason is the system's own text for EISDIR. It is fetched with strerror and not written
    // out, since the wording depends on the C library.
    EXPECT_TRUE(logText().contains(QStringLiteral("UnZip Unsuccessful Error/Warning: Cannot place UF1.TXT: ") +
                                   QString::fromLocal8Bit(std::strerror(EISDIR))))
        << qPrintable(logText());
    EXPECT_EQ(zolTest::readAll(target + QStringLiteral("/UF1.TXT/KEEP.TXT")), QByteArray("kept"));
}

// One name twice, or twice but for the letters' case (one file at a Windows site), refuses
// every copy of it: a bundle then places nothing, whichever comes first; the other expand
// refuses those entries and takes the rest.
TEST_F(Compression, ANameThatStandsTwiceIsRefusedWhicheverComesFirst) {
    // These archives are built with Info-ZIP's tools because libzip's zip_file_add refuses a
    // second entry of the same name. Without both tools the test is skipped.
    for (const char* tool : {"zip", "zipnote"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) GTEST_SKIP() << tool << " missing";
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> entries;
        bool keepFolders;
    };
    // The middle entry is the harmless one, so it has a refused neighbour on either side. In the
    // third row the folder differs in case as well: sub/a.txt and SUB/A.TXT are one path at a site
    // that ignores case.
    const std::vector<Case> cases = {
        {"the same name", {{"a.txt", "first"}, {"b.txt", "b"}, {"a.txt", "second"}}, false},
        {"in two cases", {{"a.txt", "small"}, {"b.txt", "b"}, {"A.TXT", "capital"}}, false},
        {"in two cases in a folder", {{"sub/a.txt", "small"}, {"b.txt", "b"}, {"SUB/A.TXT", "capital"}}, true},
    };
    // Numbers the zip, the work folder and the target, so that no row finds files of another. It
    // moves on only with the last of the three names.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString zipPath = tmp.file(QStringLiteral("TWICE%1.ZIP").arg(n));
        infoZipNamed(zipPath, tmp.file(QStringLiteral("work%1").arg(n)), c.entries);
        const QString target = tmp.file(QStringLiteral("placed%1").arg(n++));
        QDir().mkpath(target);
        // The bundle gives up as a whole: even b.txt, whose name is unique, is not placed.
        EXPECT_FALSE(pellCompression::UnzipBundle(zipPath, target, {}, c.keepFolders));
        EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
        EXPECT_TRUE(logText().contains(QStringLiteral("a name given twice"))) << qPrintable(logText());

        // Expanded as a package: neither copy, the other entry taken.
        QString folder = target + QLatin1Char('/');
        bool keep = true;
        // The last four characters are cut off because UnzipFile adds .ZIP itself. Keep is true
        // whatever the row says, as this is what directs the entries into the target instead of
        // the data folder.
        EXPECT_FALSE(pellCompression::UnzipFile(zipPath.chopped(4), folder, keep));
        EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{QStringLiteral("b.txt")});
        // An empty sub folder is accepted; what must not be there is either copy inside it.
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/sub")) && !QDir(target + QStringLiteral("/sub")).isEmpty());
        QDir(target).removeRecursively();
    }
}

// A listed zip leaves the site's own files behind and names them, takes the bundle kind's
// own, never follows a link out of its folder, and with nothing left makes no zip and
// says so.
TEST_F(Compression, AListedZipLeavesTheSitesFilesBehind) {
    const QString files = tmp.file(QStringLiteral("FILES"));
    const QString elsewhere = tmp.file(QStringLiteral("ELSEWHERE"));
    QDir().mkpath(files);
    QDir().mkpath(elsewhere);
    // shelf.jpg may be sent. HKSET1.SDF may go only with its own kind of bundle, and the other
    // four belong to the site and stay in both rounds.
    for (const char* name : {"shelf.jpg", "HKSET1.SDF", "ZOL.INI", "NIGHT.TSK", "ZOL Settings.conf", "known_hosts"})
        ASSERT_TRUE(zolTest::writeAll(files + QLatin1Char('/') + QLatin1String(name), "x"));
    ASSERT_TRUE(zolTest::writeAll(elsewhere + QStringLiteral("/KEY.TXT"), "secret"));
    // Three links, judged by what they point to: key.jpg leads out of the folder and is skipped,
    // copy.jpg has a harmless name but is ZOL.INI and is skipped as such, and same.jpg points to a
    // file that may go, so it is zipped.
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/KEY.TXT"), files + QStringLiteral("/key.jpg")));
    ASSERT_TRUE(QFile::link(files + QStringLiteral("/ZOL.INI"), files + QStringLiteral("/copy.jpg")));
    ASSERT_TRUE(QFile::link(files + QStringLiteral("/shelf.jpg"), files + QStringLiteral("/same.jpg")));
    const QString list = data + QStringLiteral("/HBHK0012.LST");
    ASSERT_TRUE(zolTest::writeAll(list, (files + QStringLiteral("/*.*\r\n")).toUtf8()));
    // The owner named in the call opens that kind's files and no others: with HotKeys only
    // HKSET1.SDF is added.
    struct Case {
        pellSiteFiles::Owner own;
        QStringList zipped;
    } cases[] = {{pellSiteFiles::Owner::None, {"same.jpg", "shelf.jpg"}},
                 {pellSiteFiles::Owner::HotKeys, {"HKSET1.SDF", "same.jpg", "shelf.jpg"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.own));
        // Clears the log and the zip of the round before. The checks for skipped files then see
        // only this round, and no earlier zip has to be put aside.
        QFile::remove(data + QStringLiteral("/PELLLOG.ZOL"));
        QFile::remove(exportDir + QStringLiteral("/HBHK0012.ZIP"));
        QString base = exportDir + QStringLiteral("/HBHK0012");
        EXPECT_TRUE(pellCompression::ZipListedFiles(list, base, QString(), QString(), false, QString(), c.own));
        QStringList names = entriesOf(exportDir + QStringLiteral("/HBHK0012.ZIP"));
        names.sort();
        EXPECT_EQ(names, c.zipped);
        // Each skipped file must be named with its full path and with the group it belongs to.
        // copy.jpg is reported under the settings, the group of the file it points to.
        for (const auto& [name, owner] : {std::pair{"ZOL.INI", "the settings"}, std::pair{"NIGHT.TSK", "the task and store lists"},
                                          std::pair{"ZOL Settings.conf", "the settings"}, std::pair{"known_hosts", "the settings"},
                                          std::pair{"copy.jpg", "the settings"}})
            EXPECT_TRUE(logText().contains(QStringLiteral("Skipped [") + files + QLatin1Char('/') + QLatin1String(name) +
                                           QStringLiteral("]: a file of ") + QLatin1String(owner) +
                                           QStringLiteral(" never leaves the site")))
                << name << qPrintable(logText());
        EXPECT_TRUE(logText().contains(QStringLiteral("Skipped [") + files + QStringLiteral("/key.jpg]: it leads outside its folder")))
            << qPrintable(logText());
    }

    // Nothing left to send: no zip, and the line says why.
    QFile::remove(exportDir + QStringLiteral("/HBHK0012.ZIP"));
    // Both lines name files that exist, so this is not the case of a missing file: everything was
    // found and everything was held back. The call must return false and leave no zip without
    // entries.
    ASSERT_TRUE(zolTest::writeAll(list, (files + QStringLiteral("/ZOL.INI\r\n") + files + QStringLiteral("/key.jpg\r\n")).toUtf8()));
    QString base = exportDir + QStringLiteral("/HBHK0012");
    EXPECT_FALSE(pellCompression::ZipListedFiles(list, base, QString(), QString(), false));
    EXPECT_FALSE(QFileInfo::exists(exportDir + QStringLiteral("/HBHK0012.ZIP")));
    EXPECT_TRUE(logText().contains(QStringLiteral("Nothing to send: every file listed stays at the site"))) << qPrintable(logText());
}

TEST(ZipImportOrder, PackagesComeInTheOrderTheyWereMadeAcrossNewYear) {
    // Forty-five minutes into the new year, so that stamps of the same night fall on both sides of
    // the change and an order by name alone would be wrong.
    const QDateTime newYear(QDate(2027, 1, 1), QTime(0, 45));
    // names is the order in which the zips are found, order the one in which they must be
    // imported; now is the moment from which the missing year is worked out.
    struct Case {
        const char* name;
        QDateTime now;
        QStringList names, order;
    } cases[] = {
        {"over New Year", newYear,
         {"HBDP010100300012.ZIP", "HBDP123123000012.ZIP", "HBDP123023590012.ZIP"},
         {"HBDP123023590012.ZIP", "HBDP123123000012.ZIP", "HBDP010100300012.ZIP"}},
        {"a sender's clock a little ahead", QDateTime(QDate(2026, 12, 31), QTime(23, 50)),
         {"HBDP010100100012.ZIP", "HBDP123123000012.ZIP"}, {"HBDP123123000012.ZIP", "HBDP010100100012.ZIP"}},
        {"within one year: the stamp's order", QDateTime(QDate(2026, 12, 17), QTime(1, 30)),
         {"STTC121703000002.ZIP", "sttc031412000001.zip", "STTC121701000003.ZIP"},
         {"sttc031412000001.zip", "STTC121701000003.ZIP", "STTC121703000002.ZIP"}},
        {"no stamp, or none that is a time: first, by name", newYear,
         {"HBDP010100300012.ZIP", "HBDP0012.ZIP", "HBDP133123000012.ZIP", "HBDP010125610012.ZIP"},
         {"HBDP0012.ZIP", "HBDP010125610012.ZIP", "HBDP133123000012.ZIP", "HBDP010100300012.ZIP"}},
        {"29 February of the last leap year", QDateTime(QDate(2027, 3, 1), QTime(9, 0)),
         {"HBDP030108000012.ZIP", "HBDP022910000012.ZIP"}, {"HBDP022910000012.ZIP", "HBDP030108000012.ZIP"}},
    };
    // The year of a stamp is worked out from now. At 00:45 on 1 January 2027, 01010030 is a
    // quarter of an hour old and 12312300 belongs to 2026. At 23:50 on 31 December, 01010010 is
    // taken as twenty minutes ahead and not as nearly a year old. Month 13 or hour 25 is no time,
    // so such names go to the front with the unstamped ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pellMain::ImportOrder(c.names, c.now), c.order);
    }
    EXPECT_EQ(pellMain::MadeAt(QStringLiteral("HBDP123123000012.ZIP"), newYear),
              QDateTime(QDate(2026, 12, 31), QTime(23, 0)));
    // 29 February does not exist in 2027, 2026 or 2025, so the search goes back to 2024 instead of
    // giving up or sliding to 1 March.
    EXPECT_EQ(pellMain::MadeAt(QStringLiteral("HBDP022910000012.ZIP"), newYear),
              QDateTime(QDate(2024, 2, 29), QTime(10, 0)));
    // A name without a stamp gives no time at all, and ImportOrder puts such names first.
    EXPECT_FALSE(pellMain::MadeAt(QStringLiteral("HBDP0012.ZIP"), newYear));
}

// A receive-all takes the packages of every kind night by night, and of one moment in the
// order the hub writes them; while a moment is set, the list of a kind stops at it.
TEST(ZipImportOrder, AReceiveAllTakesEveryKindOfOneMomentBeforeALaterOne) {
    // From 2 January 2027 the stamps 12312000 and 01012000 are the evenings of 31 December 2026
    // and 1 January 2027, so the year has to be worked out before anything can be sorted.
    const QDateTime now(QDate(2027, 1, 2), QTime(21, 0));
    const QStringList names = {"HBUP010120000012.ZIP", "HBIN123120000012.ZIP", "HBIV010120000012.ZIP",
                               "HBSC0012.ZIP",         "HBUP123120000012.ZIP", "HBIV123120000012.ZIP",
                               "HBIN010120000012.ZIP"};
    // The moment comes first and the kind second. Within one moment HBIV stands before HBIN and
    // HBUP, which is not the order of the alphabet, so a plain sort by name would fail. The
    // unstamped HBSC zip precedes them all.
    EXPECT_EQ(pellMain::ReceiveOrder(names, now),
              (QStringList{"HBSC0012.ZIP", "HBIV123120000012.ZIP", "HBIN123120000012.ZIP", "HBUP123120000012.ZIP",
                           "HBIV010120000012.ZIP", "HBIN010120000012.ZIP", "HBUP010120000012.ZIP"}));
    zolTest::TempDir dir;
    for (const QString& n : names) ASSERT_TRUE(zolTest::writeAll(dir.file(n), "z"));
    pellLog::SetClock([now] { return now; });
    // The limit is exactly the moment of the first evening's zips and still lets them in; those of
    // the next evening are held back. It stays set until it is cleared below.
    pellMain::SetImportMadeUpTo(QDateTime(QDate(2026, 12, 31), QTime(20, 0)));
    EXPECT_TRUE(pellMain::ListImportZipFiles(dir.file("HBIN*0012")));
    // One zip is within the limit, and its name stands twice because the list repeats its first
    // name at the end.
    EXPECT_EQ(pellMain::gaZipFiles, (QStringList{"HBIN123120000012.ZIP", "HBIN123120000012.ZIP"}));
    // A zip without a stamp has no moment to compare with the limit, so it is listed even while
    // one is set.
    EXPECT_TRUE(pellMain::ListImportZipFiles(dir.file("HBSC0012")));
    pellMain::SetImportMadeUpTo(std::nullopt);
    EXPECT_TRUE(pellMain::ListImportZipFiles(dir.file("HBIN*0012")));
    // With the limit gone both evenings are listed: two names and the first one again.
    EXPECT_EQ(pellMain::gaZipFiles.size(), 3);
    pellLog::SetClock({});
}

}  // namespace

// A zip that would expand beyond what a package may hold expands nothing, whatever its
// kind: an exchange package (its payload expanded into the import's work folder) and a
// bundle alike. 20 MiB of NULs deflate to some 20 KB, far past the ratio a real file
// reaches.
TEST_F(Compression, AZipThatWouldExpandBeyondWhatAPackageMayHoldExpandsNothing) {
    const QString zip = importDir + QStringLiteral("/HBSC0012.ZIP");
    ASSERT_TRUE(writeNulZip(zip, "HBSC0012.EXP", quint64(20) << 20));
    // Makes sure the test tests something: the zip must be smaller than 20971520 / 200, about
    // 104,857 bytes, or the expansion would lie within the allowed ratio.
    ASSERT_LT(QFileInfo(zip).size() * 200, qint64(20) << 20) << "the zip must be past the ratio";
    const QString work = tmp.file(QStringLiteral("WORK"));
    QDir().mkpath(work);
    QString folder = work;
    bool keep = true;
    // The entry is on the list of expected names, so the size is the only thing that can refuse
    // it.
    EXPECT_FALSE(pellCompression::UnzipFile(zip.chopped(4), folder, keep, {QStringLiteral("HBSC0012.EXP")}));
    const qint64 zipBytes = QFileInfo(zip).size();
    // The limit in the message is the greater of 16 MiB and 200 times the zip. For a zip of some
    // 20 KB the ratio gives about 4 MB, so 16777216 applies, and the 20971520 bytes are beyond it.
    EXPECT_TRUE(logText().contains(QStringLiteral("UnZip Unsuccessful Error/Warning: The zip of %1 bytes expands to %2 "
                                                  "bytes, more than a package may hold (%3 bytes for a zip of its "
                                                  "size) - nothing expanded")
                                       .arg(zipBytes)
                                       .arg(quint64(20) << 20)
                                       .arg(std::max<qint64>(qint64(16) << 20, 200 * zipBytes))))
        << qPrintable(logText());
    // Not even a work folder or a first piece may be left, so the decision has to fall before
    // anything is written.
    EXPECT_TRUE(treeOf(work).empty());
    EXPECT_FALSE(pellCompression::UnzipBundle(zip, work, {}, true));
    EXPECT_TRUE(treeOf(work).empty());
    EXPECT_TRUE(treeOf(data + QStringLiteral("/EXPORT")).empty());

    // Each limit, made small: freely up to a size, then up to a ratio of the zip's own
    // size, never beyond a size at all.
    const QByteArray blanks(5000, ' ');
    const QByteArray mixed = payload();  // 3000 bytes
    // freely is the size below which the ratio is not asked, ratio the multiple of the zip's own
    // size allowed above it, and atMost the end of it whatever the ratio says. The rows change one
    // of them at a time.
    struct Case {
        quint64 freely, ratio, atMost;
        QByteArray body;
        bool expands;
    } cases[] = {
        {10000, 10, 1 << 20, blanks, true},   // within what expands freely
        {1000, 10, 1 << 20, blanks, false},   // past it and past ten times the zip
        {1000, 1000, 1 << 20, blanks, true},  // within the ratio
        {1000, 100, 1 << 20, mixed, true},    // within a hundred times the zip (its records alone pass 30 bytes)
        {1000, 100, 2000, mixed, false},      // beyond any zip's expansion
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.freely << " " << c.ratio << " " << c.atMost << " " << c.body.size());
        // The limits are small enough here for bodies of a few thousand bytes. 5000 blanks shrink
        // to a zip of a few hundred bytes at most, so ten times its size is too little and a
        // thousand times is plenty.
        pellCompression::setExpansionLimitsForTests(c.freely, c.ratio, c.atMost);
        buildZip(zip, {{"BODY.TXT", c.body}});
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        EXPECT_EQ(pellCompression::UnzipBundle(zip, work, {}, true), c.expands) << qPrintable(logText());
        // When the zip is refused the file must be missing, which reads as an empty array here;
        // when it expands, the whole body must be there.
        EXPECT_TRUE(zolTest::readAll(work + QStringLiteral("/BODY.TXT")) == (c.expands ? c.body : QByteArray()));
    }
}

// A bundle is placed whole or not at all: every destination is checked before the first
// file moves (a folder where a file goes, a file where a folder goes, a folder that takes
// no new names), and a move that still fails half way (into another file system) puts
// back what the files before it replaced. Afterwards the folder is as it was, byte for
// byte; the failing entry comes last, after files that replace and files that are new.
TEST_F(Compression, ABundleIsPlacedWholeOrNotAtAll) {
    const QString zip = tmp.file(QStringLiteral("STUF0012.ZIP"));
    const QString target = tmp.file(QStringLiteral("RECEIVED"));
    QString shm;  // a folder on another file system, when there is one
    {
        // A move between file systems fails with EXDEV, so the last case needs a folder on another
        // device than the temporary one. The device numbers are compared because /dev/shm may be
        // missing or may lie on the same device; shm then stays empty and the case is left out.
        // The process number keeps runs at the same time apart.
        struct stat here {}, there {};
        const QString candidate = QStringLiteral("/dev/shm/zoltest-") + QString::number(QCoreApplication::applicationPid());
        if (::stat("/dev/shm", &there) == 0 && ::stat(QFile::encodeName(tmp.path()).constData(), &here) == 0 &&
            here.st_dev != there.st_dev && QDir().mkpath(candidate))
            shm = candidate;
    }
    // stand builds the obstacle in the target folder, failing is the entry that runs into it, and
    // error is the errno whose text the log must show.
    struct Case {
        const char* what;
        QByteArray failing;                          // the last entry
        std::function<bool(const QString&)> stand;   // what stands in the target folder
        int error;
    } cases[] = {
        {"a folder where its file goes", "docs",
         [](const QString& t) { return QDir().mkpath(t + "/docs") && zolTest::writeAll(t + "/docs/KEEP.TXT", "kept"); },
         EISDIR},
        {"a file where its folder goes", "sub/c.txt", [](const QString& t) { return zolTest::writeAll(t + "/sub", "a file"); },
         ENOTDIR},
        {"a folder that takes no new names", "ro/c.txt",
         [](const QString& t) { return QDir().mkpath(t + "/ro") && ::chmod(QFile::encodeName(t + "/ro").constData(), 0555) == 0; },
         EACCES},
        {"a move into another file system", "shm/c.txt",
         [&shm](const QString& t) { return QFile::link(shm, t + "/shm"); }, EXDEV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Permissions do not hold root back, so the folder of mode 0555 would be no obstacle and
        // the bundle would be placed.
        if (c.error == EACCES && ::geteuid() == 0) continue;  // root writes every folder
        if (c.error == EXDEV && shm.isEmpty()) continue;
        QDir(target).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(target + "/pics"));
        // Two files with known old content, one of them in a folder: if the bundle had replaced
        // them and not put them back, the comparison of the trees would show it.
        ASSERT_TRUE(zolTest::writeAll(target + "/a.txt", "the old a"));
        ASSERT_TRUE(zolTest::writeAll(target + "/pics/b.jpg", "the old b"));
        ASSERT_TRUE(c.stand(target));
        // The order matters. The two replacements and the two new files come before the failing
        // entry, so a move that breaks at the end has something to undo: old files to bring back,
        // and new.txt and the folders new/deep to remove.
        buildZip(zip, {{"a.txt", "the bundle's a"}, {"pics/b.jpg", "the bundle's b"}, {"new.txt", "new"},
                       {"new/deep/d.txt", "new"}, {c.failing, "the last"}});
        // Taken after the obstacle is in place, so that it belongs to the state that must come
        // back.
        const auto before = treeOf(target);
        QFile::remove(data + QStringLiteral("/PELLLOG.ZOL"));
        EXPECT_FALSE(pellCompression::UnzipBundle(zip, target, {}, true));
        EXPECT_EQ(treeOf(target), before);
        EXPECT_TRUE(logText().contains(QStringLiteral("UnZip Unsuccessful Error/Warning: Cannot place ") +
                                       QLatin1String(c.failing) + QStringLiteral(": ") +
                                       QString::fromLocal8Bit(std::strerror(c.error))))
            << qPrintable(logText());
        EXPECT_TRUE(logText().contains(QStringLiteral(" - nothing placed"))) << qPrintable(logText());
        ::chmod(QFile::encodeName(target + "/ro").constData(), 0755);
    }
    // The other file system must hold nothing either, as a half-copied entry there would not
    // appear in the tree of the target.
    if (!shm.isEmpty()) {
        EXPECT_TRUE(treeOf(shm).empty());
        QDir(shm).removeRecursively();
    }
}

// Every part of a bundle entry's path is a name at the receiving site: a folder named like
// the database's journal, the log or the settings refuses the bundle as the file would; a
// file in the database's format refuses it whatever its name. On the sending side the
// files under such folders, and a database under any name, stay behind, each named.
TEST_F(Compression, AFolderOfASiteNameOrADatabaseRefusesTheBundle) {
    // An SQLite file is known by its first 16 bytes, this text and a NUL. The NUL is appended
    // separately because building the array from the literal stops before it; the 100 bytes after
    // it are mere filler.
    QByteArray database("SQLite format 3");
    database.append('\0');
    database.append(QByteArray(100, '\x02'));
    // The site's name stands once at the top, once in the middle and once above a further folder,
    // so looking at the last part of the path alone would not find it. "CON .txt" is a device name
    // on Windows in spite of the blank and the extension, and notes.dat is betrayed only by its
    // content.
    for (const QByteArray& second : {QByteArray("zol.db-journal/shelf.jpg"), QByteArray("SQLERR.log/a.jpg"),
                                     QByteArray("pics/ZOL.INI/a.jpg"), QByteArray("NIGHT.TSK/x/a.jpg"),
                                     QByteArray("CON .txt/a.jpg"), QByteArray("notes.dat")}) {
        SCOPED_TRACE(second.constData());
        const QString zip = importDir + QStringLiteral("/HBPT0012.ZIP");
        // logo.jpg is harmless and comes first, so it shows that one bad entry holds back the good
        // ones too.
        buildZip(zip, {{"logo.jpg", "logo"}, {second, second == "notes.dat" ? database : QByteArray("jpeg")}});
        const auto before = treeOf(data);
        EXPECT_FALSE(pellCompression::UnzipBundle(zip, data, {}, true));
        auto after = treeOf(data);
        // The log lies in the data folder and grows with the refusal, so it is left out on both
        // sides; everything else must be the same.
        after.erase(QStringLiteral("PELLLOG.ZOL"));
        auto was = before;
        was.erase(QStringLiteral("PELLLOG.ZOL"));
        EXPECT_EQ(after, was);
        // The log is not cleared between rounds, but each one looks for its own entry's name,
        // which no earlier round has written.
        EXPECT_TRUE(logText().contains(QStringLiteral("Entries refused")) && logText().contains(QString::fromLatin1(second)))
            << qPrintable(logText());
    }

    // The same names are now tried on the sending side, where they do not stop the zip: the files
    // concerned are left out one by one and the rest is sent.
    const QString pics = tmp.file(QStringLiteral("PICS"));
    for (const char* path : {"logo.jpg", "good/b.jpg", "zol.db-journal/shelf.jpg", "a/SQLERR.log/c.jpg"})
        ASSERT_TRUE(QDir().mkpath(QFileInfo(pics + QLatin1Char('/') + QLatin1String(path)).path()) &&
                    zolTest::writeAll(pics + QLatin1Char('/') + QLatin1String(path), "jpeg"));
    // A database under a harmless name: only reading its first bytes can keep it here.
    ASSERT_TRUE(zolTest::writeAll(pics + QStringLiteral("/copy.dat"), database));
    const QString list = data + QStringLiteral("/HBPT0012.LST");
    ASSERT_TRUE(zolTest::writeAll(list, (pics + QStringLiteral("/*.*\r\n")).toUtf8()));
    QString base = exportDir + QStringLiteral("/HBPT0012");
    // The last flag takes in the sub-folders, which is how the files under zol.db-journal and
    // SQLERR.log are reached at all.
    EXPECT_TRUE(pellCompression::ZipListedFiles(list, base, QString(), QString(), true));
    QStringList names = entriesOf(exportDir + QStringLiteral("/HBPT0012.ZIP"));
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("good/b.jpg"), QStringLiteral("logo.jpg")}));
    // A file is put down to the group of the folder it lies under: shelf.jpg to the database and
    // c.jpg to the logs. For copy.dat the content gives the group.
    for (const auto& [path, owner] : {std::pair{"zol.db-journal/shelf.jpg", "the database"},
                                      std::pair{"a/SQLERR.log/c.jpg", "the logs"}, std::pair{"copy.dat", "the database"}})
        EXPECT_TRUE(logText().contains(QStringLiteral("Skipped [") + pics + QLatin1Char('/') + QLatin1String(path) +
                                       QStringLiteral("]: a file of ") + QLatin1String(owner) +
                                       QStringLiteral(" never leaves the site")))
            << path << qPrintable(logText());
}
