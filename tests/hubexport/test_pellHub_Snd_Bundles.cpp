// The kinds that send a bundle of ordinary files, read back by Info-ZIP as the outside
// witness. HHOTKSND: the hot-key sets of the DATAPATH= folder. HPICTURESND: the picture
// folder and its sub-folders, paths kept. HFILESND: the user's list, LIST=, FILE= and
// USEDATE=, and HFILESND.SET moved on only when every store got what it was due. A file
// whose link leads outside its folder never goes.
#include "hubSectionsFixture.h"
#include "zolPutAside.h"
#include "zolZipEntries.h"

#include "common/rk_Prompt.h"

#include <QDate>
#include <QSqlDatabase>

#include <map>

using namespace hubExportTest;

class Bundles : public HubSectionsTest {
protected:
    // The entry names of a zip of the export folder as `unzip -Z1` lists them, sorted.
    QStringList listed(const QString& zipName) {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), outPath + QLatin1Char('/') + zipName});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << zipName.toStdString();
        QStringList names = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        names.sort();
        return names;
    }
    QString folder(const QString& name) {
        const QString path = dir.file(name);
        QDir().mkpath(path);
        return path;
    }
    void dated(const QString& path, const QDate& day) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(day, QTime(10, 0)), QFileDevice::FileModificationTime));
    }
    QString setFile() const { return dataPath + QStringLiteral("/HFILESND.SET"); }
    void clearLog() const { QFile::remove(dataPath + QStringLiteral("/PELLLOG.ZOL")); }
};

// A DATAPATH= away from the data folder: that folder's sets only, by their bare names.
TEST_P(Bundles, HotKeySetsOfTheDataPathFolder) {
    const QString hk = folder(QStringLiteral("hotkeys"));
    zolTest::writeAll(hk + QStringLiteral("/HKSET1.SDF"), "one");
    zolTest::writeAll(hk + QStringLiteral("/hkset2.sdf"), "two");
    zolTest::writeAll(hk + QStringLiteral("/NOTES.TXT"), "no");
    QDir().mkpath(hk + QStringLiteral("/old"));
    zolTest::writeAll(hk + QStringLiteral("/old/HKSET3.SDF"), "deeper: no");
    zolTest::writeAll(dataPath + QStringLiteral("/HKSET9.SDF"), "the data folder's: no");
    const QString outside = folder(QStringLiteral("elsewhere")) + QStringLiteral("/HKSET7.SDF");
    zolTest::writeAll(outside, "secret");
    ASSERT_TRUE(QFile::link(outside, hk + QStringLiteral("/HKSET7.SDF")));
    EXPECT_TRUE(dispatch(QStringLiteral("HHOTKSND"),
                         QStringLiteral("TOSTORE=12 DATAPATH=") + hk + QStringLiteral(" EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{QStringLiteral("HBHK0012.ZIP")});
    EXPECT_EQ(listed(QStringLiteral("HBHK0012.ZIP")), (QStringList{"HKSET1.SDF", "hkset2.sdf"}));
    EXPECT_EQ(unzipped(QStringLiteral("HBHK0012.ZIP"), QStringLiteral("HKSET1.SDF")), QByteArray("one"));
    EXPECT_TRUE(log().contains("HHOTKSND Skipped [" + (hk + QStringLiteral("/HKSET7.SDF")).toUtf8() +
                               "]: it leads outside its folder\r\n"))
        << log().toStdString();
    EXPECT_TRUE(log().contains("HHOTKSND 2 HotKey Files Exported [" + hk.toUtf8() + "/HBHKSND.LST]\r\n"))
        << log().toStdString();
    EXPECT_EQ(display.status[0], QStringLiteral("Exporting HotKey Files..."));
    EXPECT_EQ(display.status[1], QStringLiteral("STORE"));
}

TEST_P(Bundles, NoHotKeySetSendsNothingAndSucceeds) {
    writeStoreList("  12\r\n");
    EXPECT_TRUE(dispatch(QStringLiteral("HHOTKSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_TRUE(files(outPath).isEmpty());
    EXPECT_TRUE(log().contains("HHOTKSND No There's no files to export Exported [HOTKEYS]\r\n")) << log().toStdString();
}

// Sub-folders keep their paths with "/"; a link to a file or a folder outside is left out.
TEST_P(Bundles, PicturesKeepTheirFoldersAndNeverLeaveThem) {
    const QString pics = folder(QStringLiteral("pics"));
    QDir().mkpath(pics + QStringLiteral("/a"));
    zolTest::writeAll(pics + QStringLiteral("/a/b.jpg"), "jpeg");
    const QString outside = folder(QStringLiteral("private"));
    zolTest::writeAll(outside + QStringLiteral("/passwd"), "secret");
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/passwd"), pics + QStringLiteral("/c.jpg")));
    ASSERT_TRUE(QFile::link(outside, pics + QStringLiteral("/d")));
    writeStoreList("  12\r\n   1\r\n");
    EXPECT_TRUE(dispatch(QStringLiteral("HPICTURESND"),
                         QStringLiteral("DATAPATH=") + pics + QStringLiteral(" EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), (QStringList{"HBPT0001.ZIP", "HBPT0012.ZIP"})) << "the hub's own store too";
    EXPECT_EQ(listed(QStringLiteral("HBPT0012.ZIP")), QStringList{QStringLiteral("a/b.jpg")});
    EXPECT_EQ(unzipped(QStringLiteral("HBPT0012.ZIP"), QStringLiteral("a/b.jpg")), QByteArray("jpeg"));
    EXPECT_EQ(display.allActivity.filter(QStringLiteral("leads outside its folder")).size(), 2);
    EXPECT_TRUE(log().contains("HPICTURESND 1 Pictures Exported [")) << log().toStdString();
}

// Every file of the picture folder goes, so the folder must be one of its own: a blank
// DATAPATH= (the data folder) or a folder holding the data folder sends nothing and fails.
// Inside a picture folder the site's own files (a database and its journal, settings,
// logs, lists, another kind's files) never go.
TEST_P(Bundles, PicturesNeverCarryTheSiteOwnFiles) {
    writeStoreList("  12\r\n");
    for (const QString& dataPathOption : {QString(), QStringLiteral(" DATAPATH=") + dataPath,
                                          QStringLiteral(" DATAPATH=") + QFileInfo(dataPath).absolutePath()}) {
        SCOPED_TRACE(dataPathOption.toStdString());
        clearLog();
        EXPECT_FALSE(dispatch(QStringLiteral("HPICTURESND"), QStringLiteral("EXPORTPATH=") + outPath + dataPathOption));
        EXPECT_TRUE(files(outPath).isEmpty());
        EXPECT_TRUE(log().contains("HPICTURESND Invalid Pictures Folder [")) << log().toStdString();
        EXPECT_TRUE(log().contains("HPICTURESND No Pictures Exported\r\n")) << log().toStdString();
    }

    const QString pics = folder(QStringLiteral("pics"));
    QDir().mkpath(pics + QStringLiteral("/a"));
    zolTest::writeAll(pics + QStringLiteral("/a/shelf.jpg"), "jpeg");
    for (const char* own : {"zol.db-journal", "zol.db-wal", "ZOL.INI", "NIGHT.TSK", "PELLLOG.ZOL", "HKSET1.SDF",
                            "INTUSE.ZOL", "a/SQLERR.log", "HBDP0012.EXP"})
        zolTest::writeAll(pics + QLatin1Char('/') + QLatin1String(own), "the site's own");
    // Names a store on Windows could not keep as given stay behind too.
    for (const char* odd : {"shelf.jpg.", "CON.jpg", "a/AUX"}) zolTest::writeAll(pics + QLatin1Char('/') + QLatin1String(odd), "odd");
    clearLog();
    EXPECT_TRUE(dispatch(QStringLiteral("HPICTURESND"),
                         QStringLiteral("DATAPATH=") + pics + QStringLiteral(" EXPORTPATH=") + outPath));
    EXPECT_EQ(listed(QStringLiteral("HBPT0012.ZIP")), QStringList{QStringLiteral("a/shelf.jpg")});
    EXPECT_EQ(display.allActivity.filter(QStringLiteral("never leaves the site")).size(), 9) << log().toStdString();
    EXPECT_EQ(display.allActivity.filter(QStringLiteral("not a name every site can keep")).size(), 3) << log().toStdString();
    EXPECT_TRUE(log().contains("HPICTURESND Skipped [" + (pics + QStringLiteral("/zol.db-journal")).toUtf8() +
                               "]: a file of the database never leaves the site\r\n"))
        << log().toStdString();

    // The user's list naming the database does not send it either.
    const QSqlDatabase db = M::goConnection();
    if (db.driverName() == QLatin1String("QSQLITE")) {
        EXPECT_FALSE(dispatch(QStringLiteral("HFILESND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath +
                                                              QStringLiteral(" LIST=") + db.databaseName()));
        EXPECT_FALSE(QFile::exists(outPath + QStringLiteral("/HBUF0012.ZIP")));
        EXPECT_TRUE(log().contains("]: a file of the database never leaves the site")) << log().toStdString();
    }
}

// A store whose bundle zip fails is named in its own line and fails the task; the stores
// after it are still zipped and the run's result line is written.
TEST_P(Bundles, AStoreWhoseZipFailsDoesNotStopTheNext) {
    const QString hk = folder(QStringLiteral("hotkeys"));
    zolTest::writeAll(hk + QStringLiteral("/HKSET1.SDF"), "one");
    const QString pics = folder(QStringLiteral("pics"));
    zolTest::writeAll(pics + QStringLiteral("/shelf.jpg"), "jpeg");
    writeStoreList("   1\r\n  12\r\n");
    for (const auto& [task, code, word, folderPath] :
         {std::tuple{"HHOTKSND", "HBHK", "HotKey Files", hk}, std::tuple{"HPICTURESND", "HBPT", "Pictures", pics}}) {
        SCOPED_TRACE(task);
        clearLog();
        // Store 1's unimported zip cannot be put aside: every put-aside name of this minute is taken.
        const QString plain = outPath + QLatin1Char('/') + QLatin1String(code) + QStringLiteral("0001.ZIP");
        ASSERT_TRUE(zolTest::BlockPutAside(outPath, QLatin1String(code) + QStringLiteral("0001.ZIP"), clock, "unimported"));
        EXPECT_FALSE(dispatch(QLatin1String(task), QStringLiteral("DATAPATH=") + folderPath +
                                                       QStringLiteral(" EXPORTPATH=") + outPath));
        EXPECT_EQ(zolTest::readAll(plain), QByteArray("unimported"));
        EXPECT_TRUE(QFile::exists(outPath + QLatin1Char('/') + QLatin1String(code) + QStringLiteral("0012.ZIP")))
            << "the next store is still zipped";
        const QByteArray word8 = QByteArray(word);
        EXPECT_TRUE(log().contains(QByteArray(task) + " No Store #1 " + word8 + " Exported [")) << log().toStdString();
        EXPECT_TRUE(log().contains(QByteArray(task) + " 1 " + word8 + " Exported [")) << log().toStdString();
        for (const QString& f : files(outPath)) QFile::remove(outPath + QLatin1Char('/') + f);
    }
}

// LIST= writes the two-line list of the task folder, and both files go.
TEST_P(Bundles, UserFilesOfAListGivenInTheTask) {
    const QString f = folder(QStringLiteral("forms"));
    zolTest::writeAll(f + QStringLiteral("/ORDER.DOC"), "order");
    zolTest::writeAll(f + QStringLiteral("/A.TXT"), "a");
    QDir().mkpath(f + QStringLiteral("/sub"));
    zolTest::writeAll(f + QStringLiteral("/sub/B.TXT"), "a pattern never descends");
    EXPECT_TRUE(dispatch(QStringLiteral("HFILESND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath +
                                                         QStringLiteral(" LIST=") + f + QStringLiteral("/*.TXT;") + f +
                                                         QStringLiteral("/ORDER.DOC")));
    EXPECT_EQ(zolTest::readAll(dataPath + QStringLiteral("/UFILES.UFL")),
              (f + QStringLiteral("/*.TXT\r\n") + f + QStringLiteral("/ORDER.DOC")).toUtf8());
    EXPECT_EQ(files(outPath), QStringList{QStringLiteral("HBUF0012.ZIP")});
    EXPECT_EQ(listed(QStringLiteral("HBUF0012.ZIP")), (QStringList{"A.TXT", "ORDER.DOC"}));
    EXPECT_TRUE(log().contains("HFILESND 2 User Files Exported [" + dataPath.toUtf8() + "/UFILES.UFL]\r\n"))
        << log().toStdString();
    EXPECT_EQ(zolTest::readAll(setFile()), QByteArray("[PRIORDATE]12/14/2026\r\n"));
}

// USEDATE=Y: only files dated on or after the day of the last send; an entry with ".." and
// a link leading out of its folder are left out and reported.
TEST_P(Bundles, UserFilesSinceTheLastSend) {
    const QString f = folder(QStringLiteral("prices"));
    zolTest::writeAll(f + QStringLiteral("/OLD.TXT"), "old");
    zolTest::writeAll(f + QStringLiteral("/NEW.TXT"), "new");
    zolTest::writeAll(f + QStringLiteral("/DAY.TXT"), "on the day");
    dated(f + QStringLiteral("/OLD.TXT"), QDate(2026, 12, 1));
    dated(f + QStringLiteral("/NEW.TXT"), QDate(2026, 12, 12));
    dated(f + QStringLiteral("/DAY.TXT"), QDate(2026, 12, 10));
    const QString outside = folder(QStringLiteral("private")) + QStringLiteral("/KEY.TXT");
    zolTest::writeAll(outside, "secret");
    ASSERT_TRUE(QFile::link(outside, f + QStringLiteral("/LINK.TXT")));
    zolTest::writeAll(dataPath + QStringLiteral("/UFILES.UFL"),
                      (f + QStringLiteral("/*.TXT\r\n") + f + QStringLiteral("/../private/KEY.TXT\r\n")).toUtf8());
    zolTest::writeAll(setFile(), "[PRIORDATE]12/10/2026\r\n");
    writeStoreList("  12\r\n   1\r\n");
    EXPECT_TRUE(dispatch(QStringLiteral("HFILESND"), QStringLiteral("USEDATE=Y EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{QStringLiteral("HBUF0012.ZIP")}) << "the hub's own store is passed over";
    EXPECT_EQ(listed(QStringLiteral("HBUF0012.ZIP")), (QStringList{"DAY.TXT", "NEW.TXT"}));
    EXPECT_EQ(display.allActivity.filter(QStringLiteral("leads outside its folder")).size(), 2);
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Exporting Files: On or After 12/10/2026")));
    EXPECT_EQ(zolTest::readAll(setFile()), QByteArray("[PRIORDATE]12/14/2026\r\n"));

    // USEDATE=y is no switch: every listed file goes.
    QFile::remove(outPath + QStringLiteral("/HBUF0012.ZIP"));
    EXPECT_TRUE(dispatch(QStringLiteral("HFILESND"), QStringLiteral("TOSTORE=12 USEDATE=y EXPORTPATH=") + outPath));
    EXPECT_EQ(listed(QStringLiteral("HBUF0012.ZIP")), (QStringList{"DAY.TXT", "NEW.TXT", "OLD.TXT"}));
}

// Two runs before the store collects (a retry after a failed poll): the first run's zip,
// put aside by the second, never travels, and the day has moved past its files; they go
// with the second zip as they were (bytes and times), each unless the second carries a
// file of that name as it is now.
TEST_P(Bundles, AZipPutAsideBeforeItWasCollectedGoesWithTheNextOne) {
    const QString f = folder(QStringLiteral("prices"));
    zolTest::writeAll(f + QStringLiteral("/OLD.TXT"), "three days old");
    zolTest::writeAll(f + QStringLiteral("/BOTH.TXT"), "first");
    dated(f + QStringLiteral("/OLD.TXT"), QDate(2026, 12, 11));
    dated(f + QStringLiteral("/BOTH.TXT"), QDate(2026, 12, 12));
    zolTest::writeAll(dataPath + QStringLiteral("/UFILES.UFL"), (f + QStringLiteral("/*.TXT\r\n")).toUtf8());
    zolTest::writeAll(setFile(), "[PRIORDATE]12/11/2026\r\n");
    const QString task = QStringLiteral("TOSTORE=12 USEDATE=Y EXPORTPATH=") + outPath;
    ASSERT_TRUE(dispatch(QStringLiteral("HFILESND"), task));
    ASSERT_EQ(listed(QStringLiteral("HBUF0012.ZIP")), (QStringList{"BOTH.TXT", "OLD.TXT"}));
    ASSERT_EQ(zolTest::readAll(setFile()), QByteArray("[PRIORDATE]12/14/2026\r\n"));
    // Each entry's bytes and time as a zip holds them.
    const auto entries = [](const QString& path) {
        std::map<QString, std::pair<QByteArray, time_t>> out;
        const std::map<QString, time_t> times = zipEntryTimes(path);
        for (const auto& [name, bytes] : zipEntries(path)) out[name] = {bytes, times.at(name)};
        return out;
    };
    const auto first = entries(outPath + QStringLiteral("/HBUF0012.ZIP"));

    zolTest::writeAll(f + QStringLiteral("/NEW.TXT"), "today");
    zolTest::writeAll(f + QStringLiteral("/BOTH.TXT"), "second");
    dated(f + QStringLiteral("/NEW.TXT"), QDate(2026, 12, 14));
    dated(f + QStringLiteral("/BOTH.TXT"), QDate(2026, 12, 14));
    clearLog();
    ASSERT_TRUE(dispatch(QStringLiteral("HFILESND"), task));
    const QStringList out = files(outPath);
    ASSERT_EQ(out.size(), 2) << out.join(' ').toStdString();
    EXPECT_TRUE(out[1].startsWith(QStringLiteral("HBUF0012.ZIP")) && out[1].endsWith(QStringLiteral("OLD"))) << out[1].toStdString();
    EXPECT_EQ(listed(QStringLiteral("HBUF0012.ZIP")), (QStringList{"BOTH.TXT", "NEW.TXT", "OLD.TXT"}));
    const auto second = entries(outPath + QStringLiteral("/HBUF0012.ZIP"));
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second.at(QStringLiteral("OLD.TXT")), first.at(QStringLiteral("OLD.TXT"))) << "as the first zip held it";
    EXPECT_EQ(second.at(QStringLiteral("BOTH.TXT")).first, QByteArray("second")) << "the newer file stands";
    EXPECT_EQ(second.at(QStringLiteral("NEW.TXT")).first, QByteArray("today"));
    EXPECT_EQ(entries(outPath + QLatin1Char('/') + out[1]), first) << "the put-aside copy stays as it was";
    EXPECT_TRUE(log().contains("The 2 Files of [" + out[1].toUtf8() + "] Go with the New Zip\r\n")) << log().toStdString();

    // A put-aside that is no zip cannot be read back: said so, and the new zip goes alone.
    QFile::remove(outPath + QLatin1Char('/') + out[1]);
    zolTest::writeAll(outPath + QStringLiteral("/HBUF0012.ZIP"), "damaged");
    clearLog();
    ASSERT_TRUE(dispatch(QStringLiteral("HFILESND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    EXPECT_EQ(listed(QStringLiteral("HBUF0012.ZIP")), (QStringList{"BOTH.TXT", "NEW.TXT", "OLD.TXT"}));
    EXPECT_TRUE(log().contains("Unable to Send the Files of [HBUF0012.ZIP")) << log().toStdString();
}

// A last-sent day whose line is too long to read (over 32,767 characters) is reported and
// passed over: every listed file goes, as without the file, and the day then moves on.
TEST_P(Bundles, AnUnreadableLastSentDaySendsEveryListedFile) {
    const QString f = folder(QStringLiteral("prices"));
    zolTest::writeAll(f + QStringLiteral("/OLD.TXT"), "old");
    dated(f + QStringLiteral("/OLD.TXT"), QDate(2026, 12, 1));
    zolTest::writeAll(dataPath + QStringLiteral("/UFILES.UFL"), (f + QStringLiteral("/*.TXT\r\n")).toUtf8());
    zolTest::writeAll(setFile(), "[PRIORDATE]12/10/2026 " + QByteArray(40000, 'x') + "\r\n");
    auto* boxes = new rk_Prompt::ScriptedPrompter;
    auto before = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(boxes));
    EXPECT_TRUE(dispatch(QStringLiteral("HFILESND"), QStringLiteral("TOSTORE=12 USEDATE=Y EXPORTPATH=") + outPath));
    const QStringList shown = boxes->texts();
    rk_Prompt::install(std::move(before));
    EXPECT_EQ(shown, QStringList{setFile() + QStringLiteral(", line 1, cannot be read (Overflow). The line is passed over.")});
    EXPECT_EQ(listed(QStringLiteral("HBUF0012.ZIP")), QStringList{QStringLiteral("OLD.TXT")});
    EXPECT_EQ(zolTest::readAll(setFile()), QByteArray("[PRIORDATE]12/14/2026\r\n"));
}

// FILE= names a file of the task folder only; a store whose zip fails keeps the old day.
TEST_P(Bundles, UserFileRefusalsAndFailuresKeepTheDay) {
    const QString f = folder(QStringLiteral("forms"));
    zolTest::writeAll(f + QStringLiteral("/A.TXT"), "a");
    zolTest::writeAll(setFile(), "[PRIORDATE]12/1/2026\r\n");
    for (const char* name : {"sub/MY.UFL", "../MY.UFL", "/tmp/MY.UFL"}) {
        SCOPED_TRACE(name);
        display.allActivity.clear();
        EXPECT_FALSE(dispatch(QStringLiteral("HFILESND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath +
                                                              QStringLiteral(" FILE=") + QLatin1String(name) +
                                                              QStringLiteral(" LIST=") + f + QStringLiteral("/A.TXT")));
        EXPECT_FALSE(display.allActivity.filter(QStringLiteral("Export Error: ")).isEmpty());
        EXPECT_TRUE(files(outPath).isEmpty());
        EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("MY.UFL"))));
        EXPECT_FALSE(QFile::exists(dataPath + QStringLiteral("/sub/MY.UFL")));
    }
    // Store 15's zip cannot be made (its older one cannot be put aside).
    zolTest::writeAll(dataPath + QStringLiteral("/MY.UFL"), (f + QStringLiteral("/A.TXT")).toUtf8());
    ASSERT_TRUE(zolTest::BlockPutAside(outPath, QStringLiteral("HBUF0015.ZIP"), clock, "older"));
    writeStoreList("  12\r\n  15\r\n");
    dispatch(QStringLiteral("HFILESND"), QStringLiteral("FILE=MY.UFL EXPORTPATH=") + outPath);
    EXPECT_EQ(listed(QStringLiteral("HBUF0012.ZIP")), QStringList{QStringLiteral("A.TXT")});
    EXPECT_EQ(zolTest::readAll(setFile()), QByteArray("[PRIORDATE]12/1/2026\r\n")) << "store 15 is still due";
}

ZOL_ON_EVERY_ENGINE(Bundles);
