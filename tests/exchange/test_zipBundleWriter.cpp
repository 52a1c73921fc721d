// Bundles zipped entry by entry: the archive holds the very bytes the libzip path writes
// (every kind of entry, and the end records past 65,535 entries), Info-ZIP finds it sound,
// and a failure half-way leaves neither a zip nor a temporary file behind. Archives read
// entry by entry: what they expand into (names, bytes, times, activity lines, outcome) is
// what the libzip reader makes of them, sound or not.
#include "common/rk_Ansi.h"
#include "exchange/pellCompression.h"
#include "exchange/pellDeflate.h"
#include "exchange/pellDisplay.h"
#include "station/clsDataPath.h"
#include "zolTest.h"
#include "zolZipFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the streamed zip writer and the libzip path over the same files and compares what they
// make, byte for byte. `put` makes source files of a fixed time, `zipListed` writes a list of them
// and zips it with the chosen writer, and `expectSameBytes` does so with both. `ArchiveReader`
// builds on this: it expands one zip with each reader and compares the two results. The choice of
// writer or reader is a switch outside the fixture, so the helpers set it before each run instead
// of trusting what an earlier one left.
class BundleWriter : public zolZipFixture {
protected:
    void SetUp() override {
        // Deflate state is reset before the fixture is set up and again after it is torn down,
        // because one test here sets a failing chunk.
        pellDeflate::reset();
        zolZipFixture::SetUp();
        files = tmp.file(QStringLiteral("FILES"));
        QDir().mkpath(files);
    }
    void TearDown() override {
        zolZipFixture::TearDown();
        pellDeflate::reset();
    }

    // Writes a file of the bundle with a fixed time; its path.
    QString put(const QString& rel, const QByteArray& bytes, const QDateTime& when = QDateTime(QDate(2026, 12, 1), QTime(9, 15, 33))) {
        const QString path = files + QLatin1Char('/') + rel;
        QDir().mkpath(QFileInfo(path).absolutePath());
        // An EXPECT, as gtest's ASSERT macros return without a value and so can't stand in a
        // function that returns a path.
        EXPECT_TRUE(zolTest::writeAll(path, bytes));
        // The time is set in a second opening, after the bytes are written, since writing would
        // move it on. ReadWrite keeps the contents where WriteOnly alone would empty the file.
        QFile f(path);
        if (f.open(QIODevice::ReadWrite)) {
            f.setFileTime(when, QFileDevice::FileModificationTime);
            f.close();
        }
        return path;
    }

    // Zips the listed paths under `base` (in the data folder) as a bundle does; the zip's bytes.
    QByteArray zipListed(const QStringList& paths, const QString& base, bool libzip, bool keepPaths = false) {
        pellCompression::setLibzipWriterForTests(libzip);
        const QString list = data + QStringLiteral("/") + base + QStringLiteral(".LST");
        EXPECT_TRUE(zolTest::writeAll(list, rk_Ansi::encode(paths.join(QStringLiteral("\r\n"))) + "\r\n"));
        QString zipBase = data + QLatin1Char('/') + base;
        // Counted from zero, so that the check below sees this run's files only.
        pellCompression::glZipFileCount = 0;
        // As the hot-key bundle, whose sets are its own.
        EXPECT_TRUE(pellCompression::ZipListedFiles(list, zipBase, QString(), QString(), keepPaths, files,
                                                    pellSiteFiles::Owner::HotKeys));
        // Holds only if `paths` names no file twice: a repeated file would go into the zip once
        // and leave the count short.
        EXPECT_EQ(pellCompression::glZipFileCount, paths.size());
        // The list lies in the data folder too; it goes now so that `dataEntries` shows just what
        // the writer left.
        QFile::remove(list);
        return zolTest::readAll(data + QLatin1Char('/') + base + QStringLiteral(".ZIP"));
    }

    // The bytes of both writers for the same files, which must be equal.
    void expectSameBytes(const QStringList& paths, bool keepPaths = false) {
        // Two base names, so that neither zip overwrites the other; both stay in the data folder
        // for the caller to read or remove. The ASSERTs below end this helper only, and the
        // calling test goes on after it.
        const QByteArray streamed = zipListed(paths, QStringLiteral("HBUF0001"), false, keepPaths);
        const QByteArray libzip = zipListed(paths, QStringLiteral("HBUF0002"), true, keepPaths);
        ASSERT_FALSE(streamed.isEmpty());
        ASSERT_EQ(streamed.size(), libzip.size());
        // Finds the offset of the first difference, which tells more than a dump of two archives.
        // The sizes are known to be equal here, so one bound serves for both arrays.
        qsizetype first = 0;
        while (first < streamed.size() && streamed[first] == libzip[first]) ++first;
        EXPECT_EQ(first, streamed.size()) << "the archives differ first at byte " << first;
    }

    static bool haveInfoZip() {
        return !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("zipinfo")).isEmpty();
    }

    // Names of everything in the data folder, hidden files included, but the log.
    QStringList dataEntries() const {
        // Hidden must be asked for, as Qt otherwise leaves out names that begin with a dot, and a
        // temporary file may have such a name.
        QStringList names = QDir(data).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        names.removeAll(QStringLiteral("PELLLOG.ZOL"));
        return names;
    }

    // The folder of the source files, kept apart from the data folder so that these files never
    // appear in `dataEntries`.
    QString files;
};

// The same seed gives the same bytes on each run, so a failure can be repeated. The array may
// start uninitialized because the loop fills each byte; n = 0 gives an empty array.
QByteArray randomBytes(qsizetype n, quint32 seed) {
    QRandomGenerator g(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) b[i] = char(g.bounded(256));
    return b;
}

// Text that deflates as exchange files do: records with a few changing fields.
QByteArray recordText(int records) {
    // A record takes 45 to 48 bytes: 43 that don't vary in length, one or two digits of i % 97 and
    // one to three of the price. So 20,000 records stay below 960,000 bytes and 60,000 exceed
    // 2,700,000. Record 1 has the number 100007, item 1 and the price 13.99.
    QByteArray b;
    for (int i = 0; i < records; ++i)
        b += "[ITEM]\r\n" + QByteArray::number(100000 + i * 7) + "\r\nDescription of item " + QByteArray::number(i % 97) +
             "\r\n" + QByteArray::number(i * 13 % 1000) + ".99\r\n";
    return b;
}

TEST_F(BundleWriter, EveryKindOfEntryHasTheBytesOfTheLibzipPath) {
    QStringList paths;
    paths << put(QStringLiteral("HKSET0001.SDF"), "a short hot key set\r\n");
    paths << put(QStringLiteral("EMPTY.TXT"), QByteArray());
    paths << put(QStringLiteral("RANDOM.BIN"), randomBytes(70000, 7));           // deflate makes it larger
    paths << put(QStringLiteral("RECORDS.TXT"), recordText(20000));               // just under 1 MiB, several blocks
    paths << put(QStringLiteral("LARGE.TXT"), recordText(60000));                 // deflated on the workers
    paths << put(QStringLiteral("LARGERND.BIN"), randomBytes(1200000, 11));       // on the workers, stored larger
    paths << put(QStringLiteral("caf\u00e9.txt"), "a name of UTF-8\r\n");
    // The DOS time of a zip entry counts seconds in steps of two, so 59 doesn't fit that field
    // exactly; both writers must bring it to the same value.
    paths << put(QStringLiteral("ODD.TXT"), "an odd second\r\n", QDateTime(QDate(2031, 2, 28), QTime(23, 59, 59)));
    const QString readOnly = put(QStringLiteral("READONLY.TXT"), "kept as it is\r\n");
    // Made read-only after `put`, which has to open the file for writing to set its time.
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    paths << readOnly;
    // These two checks keep the test honest if the chunk size changes: one file must reach it and
    // the other stay below. They go by position, so a file added before them in `paths` shifts the
    // indexes.
    ASSERT_GE(QFileInfo(paths[4]).size(), pellDeflate::kChunkSize);
    ASSERT_LT(QFileInfo(paths[3]).size(), pellDeflate::kChunkSize);
    expectSameBytes(paths);
}

TEST_F(BundleWriter, KeptFoldersHaveTheBytesOfTheLibzipPath) {
    QStringList paths;
    paths << put(QStringLiteral("PICS/A/PIC1.JPG"), randomBytes(3000, 1));
    paths << put(QStringLiteral("PICS/B/PIC2.JPG"), randomBytes(5000, 2));
    // One file straight in the root, so that a name without a folder is covered beside the nested
    // ones.
    paths << put(QStringLiteral("PIC3.JPG"), recordText(10));
    expectSameBytes(paths, true);
}

TEST_F(BundleWriter, EndRecordsPast65535EntriesAreThoseOfTheLibzipPath) {
    // 65,535 entries fit the plain end record; one more takes the 64-bit records.
    // Names of four files (hard links: no blocks of their own on the disk).
    QStringList paths;
    // Encoded paths of the four real files, as link() takes the file system's own bytes.
    QList<QByteArray> sources;
    for (int i = 0; i < 4; ++i) {
        paths << put(QStringLiteral("F%1.TXT").arg(i), "one of many, " + QByteArray::number(i) + "\r\n");
        sources << QFile::encodeName(paths.back());
    }
    for (int i = 4; i < 65535; ++i) {
        paths << files + QStringLiteral("/F%1.TXT").arg(i);
        // File i shares the contents of file i % 4: F65533 is a link to F1, since 65533 = 4 ×
        // 16383 + 1, and the expansion below counts on that.
        ASSERT_EQ(::link(sources[i % 4].constData(), QFile::encodeName(paths.back()).constData()), 0) << i;
    }
    expectSameBytes(paths);
    // The second round uses the same two names; with the old zips gone, what it reads back can
    // only be its own.
    QFile::remove(data + QStringLiteral("/HBUF0001.ZIP"));
    QFile::remove(data + QStringLiteral("/HBUF0002.ZIP"));
    paths << put(QStringLiteral("LAST.TXT"), "the 65,536th\r\n");
    expectSameBytes(paths);
    {
        // The reader finds the entries by the 64-bit end records.
        const QString into = tmp.file(QStringLiteral("EXPANDED"));
        QDir().mkpath(into);
        ASSERT_TRUE(pellCompression::UnzipBundle(data + QStringLiteral("/HBUF0001.ZIP"), into));
        EXPECT_EQ(pellCompression::glZipFileCount, 65536);
        EXPECT_EQ(zolTest::readAll(into + QStringLiteral("/LAST.TXT")), QByteArray("the 65,536th\r\n"));
        EXPECT_EQ(zolTest::readAll(into + QStringLiteral("/F65533.TXT")), QByteArray("one of many, 1\r\n"));
        QDir(into).removeRecursively();
    }
    // The skip comes this late on purpose: the comparisons and the expansion above need no
    // Info-ZIP and have already run.
    if (!haveInfoZip()) GTEST_SKIP() << "Info-ZIP unzip missing";
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-tqq"), data + QStringLiteral("/HBUF0001.ZIP")});
    // Given two minutes, as testing 65,536 entries may outlast Qt's default wait of 30 seconds.
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().constData() << p.readAllStandardError().constData();
}

TEST_F(BundleWriter, InfoZipFindsTheBundleSoundAndGivesBackEveryFile) {
    if (!haveInfoZip()) GTEST_SKIP() << "Info-ZIP unzip missing";
    QStringList paths;
    QList<QByteArray> contents;
    for (int i = 0; i < 300; ++i) {
        // Mixes contents and sizes: every third file is random, from 0 bytes at i = 0 to 10,989 at
        // i = 297, and the others are text of i records.
        contents << (i % 3 == 0 ? randomBytes(i * 37, quint32(i)) : recordText(i));
        paths << put(QStringLiteral("UF%1.TXT").arg(i), contents.back());
    }
    contents << recordText(50000);
    paths << put(QStringLiteral("BIG.TXT"), contents.back());
    zipListed(paths, QStringLiteral("HBUF0003"), false);
    const QString zip = data + QStringLiteral("/HBUF0003.ZIP");
    QProcess t;
    t.start(QStringLiteral("unzip"), {QStringLiteral("-tqq"), zip});
    ASSERT_TRUE(t.waitForFinished(60000));
    EXPECT_EQ(t.exitCode(), 0) << t.readAllStandardOutput().constData();
    const QString out = tmp.file(QStringLiteral("OUT"));
    QProcess x;
    x.start(QStringLiteral("unzip"), {QStringLiteral("-qq"), zip, QStringLiteral("-d"), out});
    ASSERT_TRUE(x.waitForFinished(60000));
    ASSERT_EQ(x.exitCode(), 0);
    for (qsizetype i = 0; i < paths.size(); ++i)
        EXPECT_EQ(zolTest::readAll(out + QLatin1Char('/') + QFileInfo(paths[i]).fileName()), contents[i]) << i;
    // Nothing of the writer's own stays beside the zip.
    EXPECT_EQ(dataEntries(), QStringList{QStringLiteral("HBUF0003.ZIP")});
}

TEST_F(BundleWriter, AFailureHalfWayLeavesNoZipAndNoTemporaryFile) {
    // The large file's deflate fails after the entries before it were written.
    QStringList paths;
    for (int i = 0; i < 20; ++i) paths << put(QStringLiteral("UF%1.TXT").arg(i), recordText(i + 1));
    // Inserted at index 12, so twelve small files come before it in the list and seven or more
    // after it. At 120,000 records it is over 5 MB, far larger than its neighbours.
    paths.insert(12, put(QStringLiteral("LARGE.TXT"), recordText(120000)));
    pellDeflate::setFailingChunkForTests(1);
    pellCompression::setLibzipWriterForTests(false);
    // The list is written here and not by `zipListed`, which expects the zip to succeed.
    const QString list = data + QStringLiteral("/HBUF0004.LST");
    ASSERT_TRUE(zolTest::writeAll(list, rk_Ansi::encode(paths.join(QStringLiteral("\r\n"))) + "\r\n"));
    QString zipBase = data + QStringLiteral("/HBUF0004");
    EXPECT_FALSE(pellCompression::ZipListedFiles(list, zipBase, QString(), QString(), false, files));
    // Removed before the folder is looked at, so an empty result means neither a zip nor a
    // temporary file.
    QFile::remove(list);
    EXPECT_EQ(dataEntries(), QStringList());
    const QStringList lines = display.activity;
    // Only the start of the line is compared, so the reason given after the file name may vary.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("Zip Error with File: LARGE.TXT"));
    })) << lines.join(QLatin1Char('\n')).toStdString();
}


// What expanding a zip as a bundle (folders kept) leaves: the outcome, the activity
// lines, and every file with its bytes and time.
struct Expanded {
    bool ok = false;
    // The target folder is replaced by a fixed mark, as each reader expands into a folder of its
    // own.
    QStringList lines;
    // Keyed by the path relative to the target folder, with the bytes and the modification time in
    // whole seconds.
    QMap<QString, QPair<QByteArray, qint64>> files;
};

class ArchiveReader : public BundleWriter {
protected:
    Expanded expand(const QString& zip, bool libzip, bool keepFolders = true) {
        pellCompression::setLibzipReaderForTests(libzip);
        const QString into = tmp.file(libzip ? QStringLiteral("BY-LIBZIP") : QStringLiteral("BY-READER"));
        QDir(into).removeRecursively();
        QDir().mkpath(into);
        // Lines from the zipping or from the other reader would otherwise be counted as this
        // run's.
        display.activity.clear();
        Expanded e;
        e.ok = pellCompression::UnzipBundle(zip, into, {}, keepFolders);
        e.lines = display.activity;
        // Hidden files are listed too, so a temporary file left behind shows up as a difference.
        // Folders are not listed, so an empty one goes unnoticed.
        QDirIterator it(into, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo fi = it.nextFileInfo();
            e.files[QDir(into).relativeFilePath(fi.filePath())] = {zolTest::readAll(fi.filePath()),
                                                                   fi.lastModified().toSecsSinceEpoch()};
        }
        for (QString& l : e.lines) l.replace(into, QStringLiteral("<into>"));
        QDir(into).removeRecursively();
        return e;
    }
    void expectSameExpansion(const QString& zip, bool expectOk, bool keepFolders = true) {
        const Expanded reader = expand(zip, false, keepFolders), libzip = expand(zip, true, keepFolders);
        EXPECT_EQ(reader.ok, expectOk) << reader.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(reader.ok, libzip.ok);
        // The names are compared first, since a difference there prints them; the next check
        // covers bytes and times but prints only its message.
        EXPECT_EQ(reader.files.keys(), libzip.files.keys());
        EXPECT_TRUE(reader.files == libzip.files) << "the same bytes and times";
        // Lines must agree for a sound zip only; for a faulty one the readers may word the failure
        // differently.
        if (expectOk) EXPECT_EQ(reader.lines, libzip.lines);
        if (!expectOk) EXPECT_TRUE(reader.files.isEmpty()) << "nothing of a faulty zip is placed";
    }
    QString infoZip(const QStringList& args, const QString& workFolder) {
        QProcess p;
        // The names in the archive follow from this folder, as the tests pass "." as what to zip.
        p.setWorkingDirectory(workFolder);
        p.start(QStringLiteral("zip"), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        return {};
    }
};

TEST_F(ArchiveReader, OurBundlesExpandAsLibzipExpandsThem) {
    QStringList paths;
    paths << put(QStringLiteral("SET0001.SDF"), "a short hot key set\r\n");
    paths << put(QStringLiteral("EMPTY.TXT"), QByteArray());
    paths << put(QStringLiteral("RANDOM.BIN"), randomBytes(70000, 7));
    paths << put(QStringLiteral("LARGE.TXT"), recordText(60000));
    paths << put(QStringLiteral("caf\u00e9.txt"), "a name of UTF-8\r\n");
    paths << put(QStringLiteral("PICS/A/PIC1.JPG"), randomBytes(3000, 1));
    // Written by the streamed writer with folders kept, so this is a round trip through the
    // project's own writer, with libzip's reader as the measure.
    zipListed(paths, QStringLiteral("HBPT0001"), false, true);
    expectSameExpansion(data + QStringLiteral("/HBPT0001.ZIP"), true);
}

TEST_F(ArchiveReader, InfoZipArchivesExpandAsLibzipExpandsThem) {
    if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty()) GTEST_SKIP() << "Info-ZIP zip missing";
    put(QStringLiteral("A.TXT"), recordText(300));
    put(QStringLiteral("SUB/B.TXT"), randomBytes(9000, 3));
    put(QStringLiteral("SUB/DEEP/C.TXT"), QByteArray());
    put(QStringLiteral("\u00c5ngstr\u00f6m.txt"), "a name of UTF-8\r\n");
    // Deflated with folder entries and extra fields; stored; streamed with data descriptors.
    infoZip({QStringLiteral("-q"), QStringLiteral("-r"), data + QStringLiteral("/DEFL.ZIP"), QStringLiteral(".")}, files);
    infoZip({QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-0"), data + QStringLiteral("/STORED.ZIP"), QStringLiteral(".")}, files);
    {
        // Started here and not through `infoZip`, because A.TXT has to arrive on standard input,
        // which the argument "-" makes zip read.
        QProcess p;
        p.setWorkingDirectory(files);
        p.setStandardInputFile(files + QStringLiteral("/A.TXT"));
        p.start(QStringLiteral("zip"), {QStringLiteral("-q"), data + QStringLiteral("/PIPED.ZIP"), QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0);
    }
    expectSameExpansion(data + QStringLiteral("/DEFL.ZIP"), true);
    expectSameExpansion(data + QStringLiteral("/STORED.ZIP"), true);
    expectSameExpansion(data + QStringLiteral("/PIPED.ZIP"), true, false);
}

TEST_F(ArchiveReader, NamesOfCodePage437AreTurnedIntoUnicodeAsLibzipTurnsThem) {
    const QStringList paths{put(QStringLiteral("N1_A.TXT"), "one\r\n"), put(QStringLiteral("N2_A.TXT"), "two\r\n")};
    zipListed(paths, QStringLiteral("HBUF0005"), false);
    const QString zip = data + QStringLiteral("/HBUF0005.ZIP");
    QByteArray z = zolTest::readAll(zip);
    // The same bytes in both headers of each entry: box drawing and accented letters of
    // code page 437, which are no UTF-8.
    z.replace("N1_A.TXT", "N\x81\xb3\xe4.TXT");
    // The new name has eight bytes like the old, so the lengths and offsets stored in the archive
    // still hold. The checksum covers the contents and not the name, so it needs no change.
    z.replace("N2_A.TXT", "N\x82\x8e\x99.TXT");
    ASSERT_TRUE(zolTest::writeAll(zip, z));
    expectSameExpansion(zip, true, false);
}

TEST_F(ArchiveReader, FaultyArchivesExpandNothingWithEitherReader) {
    QStringList paths;
    for (int i = 0; i < 5; ++i) paths << put(QStringLiteral("UF%1.TXT").arg(i), recordText(50 + i));
    zipListed(paths, QStringLiteral("HBUF0006"), false);
    const QByteArray sound = zolTest::readAll(data + QStringLiteral("/HBUF0006.ZIP"));
    struct Fault {
        const char* what;
        // Takes the archive by value, so each fault alters a copy and `sound` stays whole for the
        // next.
        std::function<QByteArray(QByteArray)> make;
    };
    // The cut of 40 bytes takes the end record, 22 bytes when it has no comment, and the tail of
    // the directory before it. A third of the file leaves no directory at all.
    const Fault faults[] = {
        {"a byte of the fourth entry's data changed", [](QByteArray z) {
             // The first match is the entry's local header, as the directory comes after the
             // entries. Adding 7 passes the name, and 20 more lands inside the data.
             const qsizetype at = z.indexOf("UF3.TXT") + 7 + 20;
             // XOR with a value other than zero changes the byte whatever it was.
             z[at] = char(z[at] ^ 0x55);
             return z;
         }},
        {"cut short in its directory", [](QByteArray z) { return z.left(z.size() - 40); }},
        {"cut short in its data", [](QByteArray z) { return z.left(z.size() / 3); }},
        {"no zip at all", [](QByteArray) { return QByteArray("not a zip, just text\r\n"); }},
        {"empty", [](QByteArray) { return QByteArray(); }},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        const QString zip = data + QStringLiteral("/FAULTY.ZIP");
        ASSERT_TRUE(zolTest::writeAll(zip, f.make(sound)));
        // Even the sound entries before the damaged one must not be placed, with either reader.
        expectSameExpansion(zip, false, false);
    }
}

}  // namespace
