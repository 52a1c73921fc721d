/*
 * Exercises the file helpers of rk_Files on real files in temporary folders: path texts, lookup
 * without regard to case, deletion, dates, and the ways a file is written, moved or copied into
 * place. Most tests follow one course: they set up files, call a helper, then check both its
 * answer and what is on the disk. The refusals matter as much as the successes, since a failed
 * call must leave existing files as they were. The names differ only in case in places, which
 * needs a file system that tells them apart.
 */
#include "common/rk_Files.h"
#include "common/rk_Registry.h"

#include "zolTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The separator that gfs_AddBackslash appends is the platform's own, whatever the path already
// uses. Where that is a slash, "C:\TV" becomes "C:\TV/".
const QString S = QDir::separator();

// Hidden files are listed too, so a temporary file left behind makes a comparison fail. Subfolders
// are not listed.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Both kinds of slash count as a closing separator on every platform. An empty or blank path stays
// as it is, since a separator added to an empty one would turn it into the root.
TEST(rk_Files, TrailingSeparator) {
    struct Case { QString in, add, remove; } cases[] = {
        {"C:\\TV", "C:\\TV" + S, "C:\\TV"},
        {"C:\\TV\\", "C:\\TV\\", "C:\\TV"},
        {"/srv/zol", "/srv/zol" + S, "/srv/zol"},
        {"/srv/zol/", "/srv/zol/", "/srv/zol"},
        {"C:\\TV\\\\", "C:\\TV\\\\", "C:\\TV\\"},  // one separator only
        {"", "", ""},
        {"  ", "  ", "  "},
        {"\\", "\\", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rk_Files::gfs_AddBackslash(c.in), c.add) << c.in.toStdString();
        EXPECT_EQ(rk_Files::gfs_RemoveBackslash(c.in), c.remove) << c.in.toStdString();
    }
}

TEST(rk_Files, DefaultExtensionAndFileName) {
    // A short ending such as ".A" counts as an extension, but the five characters of ".LIST1" do
    // not, so that name gets ".TSK" added. An empty or blank name gives an empty text and not a
    // bare extension.
    struct Ext { const char* name; const char* expected; } exts[] = {
        {"LIST", "LIST.TSK"}, {"LIST.A", "LIST.A"}, {"MY.LIST1", "MY.LIST1.TSK"},
        {"LIST.TSK", "LIST.TSK"}, {"", ""}, {"   ", ""}, {".ab", ".ab"},
    };
    for (const auto& e : exts)
        EXPECT_EQ(rk_Files::gfs_AddDefaultExt(e.name, ".TSK"), QString::fromLatin1(e.expected)) << e.name;
    // The name starts after the last slash, backslash or colon. A separator in first place is not
    // cut off, so "\A.ZIP" comes back whole, and a path that ends in a separator has no name.
    struct Name { const char* path; const char* expected; } names[] = {
        {"C:\\TV\\A.ZIP", "A.ZIP"}, {"C:A.ZIP", "A.ZIP"}, {"A.ZIP", "A.ZIP"}, {"\\A.ZIP", "\\A.ZIP"},
        {"/srv/zol/A.ZIP", "A.ZIP"}, {"/A.ZIP", "/A.ZIP"}, {"C:\\TV\\", ""}, {"", ""},
    };
    for (const auto& n : names)
        EXPECT_EQ(rk_Files::gfs_FileNameOnly(n.path), QString::fromLatin1(n.expected)) << n.path;
}

TEST(rk_Files, OuterBlanksAndDrives) {
    EXPECT_TRUE(rk_Files::gfv_HasOuterBlanks(" a"));
    EXPECT_TRUE(rk_Files::gfv_HasOuterBlanks("a "));
    EXPECT_TRUE(rk_Files::gfv_HasOuterBlanks(" "));
    EXPECT_FALSE(rk_Files::gfv_HasOuterBlanks("a b"));
    EXPECT_FALSE(rk_Files::gfv_HasOuterBlanks(""));
    EXPECT_FALSE(rk_Files::gfv_HasOuterBlanks("\ta"));  // only blanks count
#ifndef Q_OS_WIN
    // Outside Windows there are no drive letters to look up, so the text comes back unchanged.
    EXPECT_EQ(rk_Files::gfs_DriveToUNC("X:"), "X:");
    EXPECT_EQ(rk_Files::gfs_DriveToUNC("/mnt/store"), "/mnt/store");
#endif
}

TEST(rk_Files, ExistenceFindsNamesWithoutRegardToCase) {
    zolTest::TempDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Export/Sub"));
    ASSERT_TRUE(zolTest::writeAll(dir.path() + "/Export/hbdp0012.exp", "x"));
    const QString base = rk_Files::gfs_AddBackslash(dir.path());
    // The two answers differ for a folder: gfs_FindNoCase returns its real path, while
    // gfb_FileExistsFso says false. For a missing name the real path is empty.
    struct Case { QString path; bool exists; QString real; } cases[] = {
        {base + "Export/hbdp0012.exp", true, dir.path() + "/Export/hbdp0012.exp"},
        {base + "EXPORT/HBDP0012.EXP", true, dir.path() + "/Export/hbdp0012.exp"},
        {base + "export" + S + "Hbdp0012.Exp", true, dir.path() + "/Export/hbdp0012.exp"},
        {base + "Export/HBDP0013.EXP", false, ""},
        {base + "Export", false, dir.path() + "/Export"},   // a folder is no file
        {base + "EXPORT/sub", false, dir.path() + "/Export/Sub"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rk_Files::gfb_FileExistsFso(c.path), c.exists) << c.path.toStdString();
        // The result may carry the platform's separators, so it is brought to slashes before it is
        // compared with the expected path.
        EXPECT_EQ(QDir::fromNativeSeparators(rk_Files::gfs_FindNoCase(c.path)), c.real) << c.path.toStdString();
    }
    // The exact name wins when two names differ only in case.
    ASSERT_TRUE(zolTest::writeAll(dir.path() + "/Export/HBDP0012.EXP", "y"));
    // The folder now holds both spellings, so a lookup that took the first match without regard to
    // case would get one of these two lines wrong.
    EXPECT_EQ(rk_Files::gfs_FindNameInFolder(dir.path() + "/Export", "HBDP0012.EXP"), "HBDP0012.EXP");
    EXPECT_EQ(rk_Files::gfs_FindNameInFolder(dir.path() + "/Export", "hbdp0012.exp"), "hbdp0012.exp");
    // A path whose folder exists under another case resolves as far as it can.
    EXPECT_EQ(QDir::fromNativeSeparators(rk_Files::gfs_RealPath(base + "EXPORT/NEW.ZIP")), dir.path() + "/Export/NEW.ZIP");
}

TEST(rk_Files, DeletionReportsTheRealOutcome) {
    zolTest::TempDir dir;
    const QString plain = dir.file("A.ZIP"), readOnly = dir.file("RO.ZIP"), lower = dir.file("low.zip");
    ASSERT_TRUE(zolTest::writeAll(plain, "a"));
    ASSERT_TRUE(zolTest::writeAll(readOnly, "b"));
    ASSERT_TRUE(zolTest::writeAll(lower, "c"));
    // On Unix, removing a file depends on the rights of its folder, not on its own. The refusal
    // expected below therefore has to come from a look at the file's permissions.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    ASSERT_TRUE(QDir(dir.path()).mkdir("FOLDER.ZIP"));
    // The rows run in order and build on each other: the first deletes A.ZIP, and the second asks
    // for the same file once it is gone.
    struct Case { QString path; bool result; bool staysAfter; } cases[] = {
        {plain, true, false},
        {plain, false, false},                    // already gone
        {readOnly, false, true},                  // not forced: the file stays, and says so
        {dir.file("LOW.ZIP"), true, false},       // found without regard to case
        {dir.file("FOLDER.ZIP"), false, true},    // folders are not deleted
        {dir.file("NONE.ZIP"), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rk_Files::gfb_DeleteFileFso(c.path), c.result) << c.path.toStdString();
        // Looks without regard to case, because the row for LOW.ZIP means the file stored as
        // low.zip.
        EXPECT_EQ(!rk_Files::gfs_FindNoCase(c.path).isEmpty(), c.staysAfter) << c.path.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(lower));
    // gp_KillIfExists: same rules, reports nothing.
    ASSERT_TRUE(zolTest::writeAll(plain, "a"));
    rk_Files::gp_KillIfExists(dir.file("a.zip"));
    EXPECT_FALSE(QFileInfo::exists(plain));
    rk_Files::gp_KillIfExists(readOnly);
    EXPECT_TRUE(QFileInfo::exists(readOnly));
    // An empty path and a missing file must both pass quietly, as the caller gets no result to
    // look at.
    rk_Files::gp_KillIfExists("");
    rk_Files::gp_KillIfExists(dir.file("NONE"));
}

TEST(rk_Files, FileDate) {
    zolTest::TempDir dir;
    const QString path = dir.file("PELL.TSK");
    ASSERT_TRUE(zolTest::writeAll(path, "task"));
    // The 640 milliseconds show that the time is cut to the second: the expected value is
    // 14:05:07, where rounding would give 14:05:08.
    const QDateTime stamp(QDate(2024, 3, 9), QTime(14, 5, 7, 640));
    {
        // The file time can only be set on an open file. The braces close it again before the date
        // is read.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    // The record starts with its names filled in and no time. The call fills in LastWrite alone,
    // even though the path it gets is spelled in another case.
    FileDateRecord rec{"PELL.TSK", path, {}};
    ASSERT_TRUE(rk_Files::gfb_GetFileDate(dir.file("pell.tsk"), rec));
    EXPECT_EQ(rec.LastWrite, QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7)));  // to the second, local time
    EXPECT_EQ(rec.FileName, "PELL.TSK");  // the names are the caller's
    EXPECT_EQ(rec.FullPath, path);

    const QDateTime before = rec.LastWrite;
    EXPECT_FALSE(rk_Files::gfb_GetFileDate(dir.file("MISSING.TSK"), rec));
    EXPECT_FALSE(rk_Files::gfb_GetFileDate(dir.path(), rec));  // a folder
    // Neither failed call may touch the record, so the time from the successful one is still
    // there.
    EXPECT_EQ(rec.LastWrite, before);
}

TEST(rk_Files, AtomicSaveReplacesOrRefuses) {
    zolTest::TempDir dir;
    const QString path = dir.file("STORES.PTH");
    QString error;
    // A new file.
    ASSERT_TRUE(rk_Files::gfb_SaveFileAtomic(path, "one\r\n", rk_Files::SaveMode::Replace, &error)) << error.toStdString();
    EXPECT_EQ(zolTest::readAll(path), "one\r\n");
    // Replace keeps the file's permissions.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther | QFileDevice::ReadUser | QFileDevice::WriteUser));
    // The permissions are read back, not taken from the flags set above, so that the later check
    // compares two readings of the same kind.
    const auto perms = QFile::permissions(path);
    ASSERT_TRUE(rk_Files::gfb_SaveFileAtomic(path, "two\r\n"));
    EXPECT_EQ(zolTest::readAll(path), "two\r\n");
    // A replacement is a new file moved over the old one and would bring its own permissions, so
    // the old ones have to be carried over.
    EXPECT_EQ(QFile::permissions(path), perms);
    // NoOverwrite leaves the existing file, also one whose name differs only in case.
    EXPECT_FALSE(rk_Files::gfb_SaveFileAtomic(path, "three", rk_Files::SaveMode::NoOverwrite, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(rk_Files::gfb_SaveFileAtomic(dir.file("stores.pth"), "three", rk_Files::SaveMode::NoOverwrite));
    EXPECT_EQ(zolTest::readAll(path), "two\r\n");
    // Replace writes through to the existing file found without regard to case.
    ASSERT_TRUE(rk_Files::gfb_SaveFileAtomic(dir.file("Stores.Pth"), "four"));
    // Reading the original path proves that no second file named Stores.Pth was made beside it.
    EXPECT_EQ(zolTest::readAll(path), "four");
    // A folder that does not exist fails; nothing of the new file stays behind.
    EXPECT_FALSE(rk_Files::gfb_SaveFileAtomic(dir.file("NOFOLDER/X.LST"), "x", rk_Files::SaveMode::Replace, &error));
    EXPECT_FALSE(error.isEmpty());
    // The folder holds one file after several saves and refusals, so no temporary file was left by
    // any of them.
    EXPECT_EQ(entries(dir.path()), QStringList{"STORES.PTH"});
    // A read-only file is not replaced.
    ASSERT_TRUE(zolTest::writeAll(dir.file("RO.LST"), "keep"));
    ASSERT_TRUE(QFile::setPermissions(dir.file("RO.LST"), QFileDevice::ReadOwner | QFileDevice::ReadUser));
    EXPECT_FALSE(rk_Files::gfb_SaveFileAtomic(dir.file("RO.LST"), "new", rk_Files::SaveMode::Replace, &error));
    EXPECT_EQ(zolTest::readAll(dir.file("RO.LST")), "keep");
    ASSERT_TRUE(QFile::remove(dir.file("RO.LST")));
#ifdef Q_OS_UNIX
    // A link is followed and kept.
    ASSERT_TRUE(QFile::link(path, dir.file("LINK.PTH")));
    // A rename onto the link would replace the link itself and leave its target as it was. The
    // save has to find the target first and write there.
    ASSERT_TRUE(rk_Files::gfb_SaveFileAtomic(dir.file("LINK.PTH"), "five"));
    EXPECT_TRUE(QFileInfo(dir.file("LINK.PTH")).isSymLink());
    EXPECT_EQ(zolTest::readAll(path), "five");
    ASSERT_TRUE(QFile::remove(dir.file("LINK.PTH")));
#endif
    // An empty file is a file.
    ASSERT_TRUE(rk_Files::gfb_SaveFileAtomic(dir.file("EMPTY.LST"), {}));
    EXPECT_TRUE(rk_Files::gfb_FileExistsFso(dir.file("EMPTY.LST")));
}

// Folders with blanks and letters outside ASCII (and one outside Windows-1252), in a
// program that sets no C++ locale: every way a file is put in place works there, and no
// call throws.
TEST(rk_Files, FoldersOfAnyLettersTakeEveryWrite) {
    zolTest::TempDir dir;
    for (const QString& name : {QStringLiteral("Dépôt magasin ü 12"), QStringLiteral("Kasse-ü"),
                                QStringLiteral("Склад 7"), QStringLiteral("with spaces 12")}) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = dir.file(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/STORES.LST";
        QString error;
        // Two things are checked at once: the inner check is on the result, the outer one on
        // exceptions, which a file name that cannot be converted could raise. This first save
        // creates the file and the next one replaces it, so both cases meet the unusual folder
        // name.
        ASSERT_NO_THROW(EXPECT_TRUE(rk_Files::gfb_SaveFileAtomic(path, "1\r\n", rk_Files::SaveMode::Replace, &error))
                        << error.toStdString());
        ASSERT_NO_THROW(EXPECT_TRUE(rk_Files::gfb_SaveFileAtomic(path, "12\r\n", rk_Files::SaveMode::Replace, &error))
                        << error.toStdString());
        EXPECT_EQ(zolTest::readAll(path), "12\r\n");
        // The wanted name already starts with "~", and the temporary name is still made from it
        // like any other.
        const QString temp = rk_Files::gfs_TempNameBeside(folder + "/~STSC0012.EXP");
        ASSERT_TRUE(zolTest::writeAll(temp, "exp"));
        ASSERT_NO_THROW(EXPECT_TRUE(rk_Files::gfb_RenameIntoPlace(temp, folder + "/STSC0012.EXP")));
        EXPECT_TRUE(rk_Files::gfb_CopyIntoPlace(folder + "/STSC0012.EXP", folder + "/copy ü.EXP", &error))
            << error.toStdString();
        // An empty text means that the folder can be written to; otherwise it would hold the
        // reason.
        EXPECT_EQ(rk_Files::gfs_FolderWriteFailure(folder), "");
        // The probe of the folder and the copy must have cleaned up after themselves, as only the
        // three wanted files are listed. Capitals sort before small letters, so "copy ü.EXP" comes
        // last.
        EXPECT_EQ(entries(folder), (QStringList{"STORES.LST", "STSC0012.EXP", "copy ü.EXP"}));
        // The name for system calls is UTF-8 even though the program has set no locale.
        EXPECT_EQ(rk_Files::gfs_NativeName(path), path.toUtf8());
    }
}

TEST(rk_Files, StreamedWriteMovesIntoPlace) {
    zolTest::TempDir dir;
    const QString path = dir.file("HBDP03091405.ZIP");
    const QString temp = rk_Files::gfs_TempNameBeside(path);
    // The temporary file has to lie in the folder of its target, because a rename cannot cross
    // from one file system to another.
    EXPECT_EQ(QFileInfo(temp).absolutePath(), QFileInfo(path).absolutePath());
    // Two calls for the same target give different names, so two writers do not share a temporary
    // file.
    EXPECT_NE(temp, rk_Files::gfs_TempNameBeside(path));
    ASSERT_TRUE(zolTest::writeAll(temp, "zip"));
    ASSERT_TRUE(rk_Files::gfb_MoveIntoPlace(temp, path, rk_Files::SaveMode::NoOverwrite));
    EXPECT_EQ(zolTest::readAll(path), "zip");
    const QString temp2 = rk_Files::gfs_TempNameBeside(path);
    ASSERT_TRUE(zolTest::writeAll(temp2, "other"));
    // A refused move keeps both files: the target holds "zip" as before, and the temporary stays
    // so that the caller can try again or delete it. The Replace call below then moves that same
    // file.
    EXPECT_FALSE(rk_Files::gfb_MoveIntoPlace(temp2, path, rk_Files::SaveMode::NoOverwrite));
    EXPECT_EQ(zolTest::readAll(path), "zip");
    EXPECT_TRUE(QFileInfo::exists(temp2));  // left for the caller
    EXPECT_TRUE(rk_Files::gfb_MoveIntoPlace(temp2, path, rk_Files::SaveMode::Replace));
    EXPECT_EQ(zolTest::readAll(path), "other");
    EXPECT_EQ(entries(dir.path()), QStringList{"HBDP03091405.ZIP"});
}

// Files moved by name between two folders held open: a name in a subfolder both have, a
// file already at the target (replaced, or refused and both left as they were), and a file
// that is not there.
TEST(rk_Files, FolderMoveReplacesOrRefusesAsAsked) {
    zolTest::TempDir dir;
    const QString from = dir.file("from"), to = dir.file("to");
    ASSERT_TRUE(QDir().mkpath(from + "/sub") && QDir().mkpath(to + "/sub"));
    ASSERT_TRUE(zolTest::writeAll(from + "/A.SDF", "new a") && zolTest::writeAll(from + "/sub/B.SDF", "new b") &&
                zolTest::writeAll(from + "/C.SDF", "new c") && zolTest::writeAll(to + "/C.SDF", "old c") &&
                zolTest::writeAll(from + "/D.SDF", "new d") && zolTest::writeAll(to + "/D.SDF", "old d"));
    {
        // The object keeps both folders open while it lives, and names are given relative to them.
        // The block ends its life before the results are read.
        const rk_Files::FolderMove move(from, to);
        QString error;
        EXPECT_TRUE(move.Move("A.SDF", rk_Files::SaveMode::NoOverwrite, &error)) << error.toStdString();
        EXPECT_TRUE(move.Move("sub/B.SDF", rk_Files::SaveMode::NoOverwrite, &error)) << error.toStdString();
        EXPECT_FALSE(move.Move("C.SDF", rk_Files::SaveMode::NoOverwrite, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(move.Move("D.SDF", rk_Files::SaveMode::Replace, &error)) << error.toStdString();
        // Emptied first, so that the text checked after the next call can only come from that call
        // and not from the refusal of C.SDF.
        error.clear();
        EXPECT_FALSE(move.Move("NONE.SDF", rk_Files::SaveMode::Replace, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(zolTest::readAll(to + "/A.SDF"), "new a");
    EXPECT_EQ(zolTest::readAll(to + "/sub/B.SDF"), "new b");
    EXPECT_EQ(zolTest::readAll(to + "/C.SDF"), "old c");
    EXPECT_EQ(zolTest::readAll(from + "/C.SDF"), "new c");
    EXPECT_EQ(zolTest::readAll(to + "/D.SDF"), "new d");
    // Files that were moved are gone from the source; C.SDF remains because its move was refused.
    // The listing leaves out the folder sub, which is why B.SDF was checked on its own.
    EXPECT_EQ(entries(from), QStringList{"C.SDF"});
    EXPECT_EQ(entries(to), (QStringList{"A.SDF", "C.SDF", "D.SDF"}));
}

// The copy a shared folder receives: byte for byte through the kernel's copy and through
// the buffered one (a size that is no multiple of the buffer, an empty file), the
// source's permissions, and no half file when it cannot be made.
TEST(rk_Files, CopyFileDataIsByteExactOnBothRoads) {
    zolTest::TempDir dir;
    QByteArray big(3 * 1024 * 1024 + 12345, Qt::Uninitialized);
    // The product alone repeats every 256 bytes, so the added quotient shifts the pattern slowly.
    // Byte 0 is 0 and byte 8192 is 1, and a block copied from the wrong place shows up as a
    // difference.
    for (qsizetype i = 0; i < big.size(); ++i) big[i] = char((i * 131 + i / 4099) & 0xFF);
    ASSERT_TRUE(zolTest::writeAll(dir.file("big.zip"), big));
    ASSERT_TRUE(zolTest::writeAll(dir.file("empty.zip"), QByteArray()));
    QFile::setPermissions(dir.file("big.zip"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    for (const bool kernel : {true, false}) {
        rk_Files::SetKernelCopyForTests(kernel);
        const QString tag = kernel ? "kernel" : "buffered";
        for (const QString& name : {QStringLiteral("big.zip"), QStringLiteral("empty.zip")}) {
            // Each road writes to names of its own, such as kernel-big.zip and buffered-big.zip,
            // since a copy onto an existing file is refused.
            const QString to = dir.file(tag + "-" + name);
            QString why;
            EXPECT_TRUE(rk_Files::gfb_CopyFileData(dir.file(name), to, &why)) << why.toStdString();
            EXPECT_EQ(zolTest::readAll(to), zolTest::readAll(dir.file(name))) << tag.toStdString();
        }
        EXPECT_EQ(QFileInfo(dir.file(tag + "-big.zip")).permissions() & 0x0FFF,
                  QFileInfo(dir.file("big.zip")).permissions() & 0x0FFF);
    }
    // The switch holds for the whole process, so the kernel's copy is turned on again for whatever
    // runs next.
    rk_Files::SetKernelCopyForTests(true);

    // An existing target is never written over; a missing source leaves no file.
    ASSERT_TRUE(zolTest::writeAll(dir.file("there.zip"), "keep"));
    QString why;
    EXPECT_FALSE(rk_Files::gfb_CopyFileData(dir.file("big.zip"), dir.file("there.zip"), &why));
    EXPECT_EQ(zolTest::readAll(dir.file("there.zip")), QByteArray("keep"));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(rk_Files::gfb_CopyFileData(dir.file("missing.zip"), dir.file("new.zip")));
    // The source has to be opened before the target is created, or undone afterwards, so that a
    // failed copy leaves no empty file.
    EXPECT_FALSE(QFileInfo::exists(dir.file("new.zip")));
    // A folder given as the source is no file to copy.
    EXPECT_FALSE(rk_Files::gfb_CopyFileData(dir.path(), dir.file("folder.zip")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("folder.zip")));
}

TEST(rk_Files, ProgramFolder) {
    // Starts without a stored folder, so the first check sees the fallback, the folder of the
    // running program.
    zolTest::freshSettings();
    EXPECT_EQ(rk_Files::gfs_ProgramFolder(), QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    zolTest::TempDir dir;
    ASSERT_TRUE(rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PATHS", "ProgramFolder", dir.path() + "/"));
    // The stored path ends in a slash and comes back without it, so callers can add a separator
    // themselves.
    EXPECT_EQ(rk_Files::gfs_ProgramFolder(), dir.path());
    // Clears the stored folder, which would otherwise point later tests to a temporary folder that
    // is gone.
    zolTest::freshSettings();
}

}  // namespace

namespace {

// Only the temporaries gfs_TempNameBeside makes for that one file go; a name of another
// file, another form or another ending stays.
TEST(rk_Files, StaleTemporariesOfAFileAreRemovedByTheirExactPattern) {
    zolTest::TempDir dir;
    const QString target = dir.file("HBIV0012.EXP");
    // The name comes from the function itself, so the test fails if the form it makes and the form
    // the clean-up looks for drift apart.
    const QString ours = QFileInfo(rk_Files::gfs_TempNameBeside(target)).fileName();
    // Each name misses the pattern in one way: no closing ".tmp", letters that are not
    // hexadecimal, something after ".tmp", nine digits, another file's name, or an extra letter
    // after "~". The target itself is on the list as well.
    const QStringList kept{"HBIV0012.EXP", "~HBIV0012.EXP.kept", "~HBIV0012.EXP.xyz.tmp", "~HBIV0012.EXP.1f.tmp.old",
                           "~HBIV0012.EXP.123456789.tmp", "~HBAV0012.EXP.1f.tmp", "~XHBIV0012.EXP.1f.tmp"};
    for (const QString& name : kept + QStringList{ours, "~hbiv0012.exp.ABC.tmp"})
        ASSERT_TRUE(zolTest::writeAll(dir.file(name), "x"));
    // The two removed are the name just generated and "~hbiv0012.exp.ABC.tmp", which fits because
    // case is ignored and ABC is hexadecimal.
    EXPECT_EQ(rk_Files::gp_RemoveStaleTempsBeside(target), 2);
    QStringList left = kept;
    left.sort();
    EXPECT_EQ(entries(dir.path()), left);
}

}  // namespace
