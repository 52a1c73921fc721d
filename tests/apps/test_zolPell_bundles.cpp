// Bundles of ordinary files made and taken by zolPell itself, on a SQLite and on a
// PostgreSQL site, read back and built by Info-ZIP as the outside witness. A store's
// bundle (SFILESND, SVRBOSND, SVRBDSND) never carries the site's own files, whatever its
// list names: every file of the data folder, of the program folder, a link to the
// database, a file of the system or of another site; each file kept back is named in the
// log, and a bundle left with nothing to send is no success. At the hub a bundle that
// would place the settings file, or holds one name twice, places nothing, and a refused
// bundle is set aside as .ERROR once, so the next night is clean. Needs the zolPell
// program built (ctest runs after the whole build).
#include "zolEngineFixture.h"
#include "zolInfoZip.h"
#include "zolTwoSitesFixture.h"
#include "zolTree.h"
#include "zolZipEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

namespace {

class zolPellBundles : public zolTwoSites, public testing::WithParamInterface<QString> {
protected:
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        for (const char* tool : {"zip", "unzip", "zipnote"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) GTEST_SKIP() << tool << " missing";
        pg = GetParam() == QLatin1String("PSQL");
    }

    void makeStore() {
        makeSite(store, "store", pg);
        if (HasFailure()) return;
        seed(store, 12, "N");
    }
    void makeHub() {
        makeSite(hub, "hub", pg);
        if (HasFailure()) return;
        seed(hub, 1, "H");
    }

    // Runs the task lines at a site; its exit status.
    int night(const Site& s, const QStringList& lines) {
        list(s, "NIGHT.TSK", lines);
        QFile::remove(s.data + "/PELLLOG.ZOL");
        return run(s, "NIGHT.TSK");
    }
    QString logOf(const Site& s) const { return QString::fromLatin1(zolTest::readAll(s.data + "/PELLLOG.ZOL")); }
    // The texts of a site's log lines of one category, in order.
    QStringList logLines(const Site& s, const QString& category) const {
        QStringList out;
        for (const QString& l : logOf(s).split("\r\n", Qt::SkipEmptyParts))
            if (l.mid(15, 8).trimmed() == category) out << l.mid(24);
        return out;
    }
    // The entry names of a zip as `unzip -Z1` lists them, sorted; empty when it cannot.
    static QStringList entries(const QString& zip) {
        QProcess p;
        p.start("unzip", {"-Z1", zip});
        p.waitForFinished(60000);
        if (p.exitCode() != 0) return {};
        QStringList names = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        names.sort();
        return names;
    }
    static QStringList filesOf(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    QString folder(const QString& name) {
        QDir().mkpath(tmp.file(name));
        return tmp.file(name);
    }
    static void put(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(zolTest::writeAll(path, bytes)); }
    // "Skipped [<path>]: a file of <owner> never leaves the site"
    static QString kept(const QString& path, const QString& owner) {
        return "Skipped [" + path + "]: a file of " + owner + " never leaves the site";
    }

    // A bundle made by Info-ZIP, its entries named as given (one name may stand twice),
    // checked by Info-ZIP's unzip.
    void infoZip(const QString& zipPath, const std::vector<std::pair<QString, QByteArray>>& named) {
        infoZipNamed(zipPath, tmp.file("zipwork"), named);
        QStringList want;
        for (const auto& [name, bytes] : named) want << name;
        want.sort();
        ASSERT_EQ(entries(zipPath), want);
    }

    bool pg = false;
};

// The files a store keeps for itself in its data folder, beside two of the user's own.
const char* const kDataSiteFiles[][2] = {
    {"ZOL.INI", "the settings"},        {"ZOL Settings.conf", "the settings"}, {"PELLWEB.SET", "the settings"},
    {"known_hosts", "the settings"},    {"STORES.PTH", "the settings"},        {"STUFSND.SET", "the settings"},
    {"Login.zol", "the logs"},          {"SQLERR.log", "the logs"},            {"HOURLY.TSK", "the task and store lists"},
    {"old.db-journal", "the database"}, {"ZOL.INI.lck", "the programs"},
};

TEST_P(zolPellBundles, EveryFileOfTheDataFolderOrTheProgramFolderThatIsTheSitesOwnStaysBehind) {
    makeStore();
    if (HasFailure()) return;
    for (const auto& f : kDataSiteFiles) put(store.data + "/" + f[0], "the site's own");
    put(store.data + "/REPORT.TXT", "the day's report");
    put(store.data + "/SALES.CSV", "1,2,3");

    // Every file of the data folder, zipped into the data folder itself (no EXPORTPATH=).
    EXPECT_EQ(night(store, {"SFILESND LIST=" + store.data + "/*.*"}), 0) << output.toStdString() << logOf(store).toStdString();
    const QString zip = store.data + "/STUF0012.ZIP";
    EXPECT_EQ(entries(zip), (QStringList{"REPORT.TXT", "SALES.CSV"})) << logOf(store).toStdString();
    const QStringList lines = logLines(store, "SFILESND");
    for (const auto& f : kDataSiteFiles)
        EXPECT_TRUE(lines.contains(kept(store.data + "/" + f[0], f[1]))) << f[0] << "\n" << logOf(store).toStdString();
    // The database (on the embedded engine), the list, the task list and the log of the run itself.
    if (!pg) EXPECT_TRUE(lines.contains(kept(store.data + "/zol.db", "the database"))) << logOf(store).toStdString();
    EXPECT_TRUE(lines.contains(kept(store.data + "/UFILES.UFL", "the task and store lists")));
    EXPECT_TRUE(lines.contains(kept(store.data + "/NIGHT.TSK", "the task and store lists")));
    EXPECT_TRUE(lines.contains(kept(store.data + "/PELLLOG.ZOL", "the logs")));
    EXPECT_TRUE(lines.contains("2 User Files Exported [" + store.data + "/UFILES.UFL]")) << logOf(store).toStdString();

    // The day-end kind of the same folder, its date file written by the first run.
    EXPECT_EQ(night(store, {"SVRBDSND LIST=" + store.data + " EXPORTPATH=" + folder("out")}), 0) << logOf(store).toStdString();
    EXPECT_EQ(entries(tmp.file("out/STUD0012.ZIP")), (QStringList{"REPORT.TXT", "SALES.CSV"})) << logOf(store).toStdString();
    EXPECT_TRUE(logLines(store, "SVRBDSND").contains(kept(store.data + "/STUF0012.ZIP", "the exchange files")));

    // Every file of the program folder is the programs' own, whatever its name: nothing is
    // left to send, and the run says so and fails.
    put(store.program + "/PLWSSND.TSD", "task definitions");
    put(store.program + "/NOTES.TXT", "the programs' notes");
    EXPECT_EQ(night(store, {"SVRBOSND LIST=" + store.program + " EXPORTPATH=" + tmp.file("out")}), 1)
        << logOf(store).toStdString();
    EXPECT_FALSE(QFileInfo::exists(tmp.file("out/STUO0012.ZIP")));
    const QStringList orders = logLines(store, "SVRBOSND");
    EXPECT_TRUE(orders.contains(kept(store.program + "/NOTES.TXT", "the programs"))) << logOf(store).toStdString();
    EXPECT_TRUE(orders.contains(kept(store.program + "/PLWSSND.TSD", "the task and store lists")))
        << logOf(store).toStdString();
    EXPECT_TRUE(orders.contains("No VRB Orders Files Exported [" + store.data + "/UFILES.UFL]")) << logOf(store).toStdString();
}

// A site's own files are known by identity, all of them: hard links under names of nobody's
// to the logon, settings, logs, paths and task lists of the data folder and to a file of
// the program folder stay behind, each named. Two files of one name from different
// folders would go out as one: the bundle is not made, the file left out is named and the
// night fails; alone, each goes.
TEST_P(zolPellBundles, HardLinksOfTheSitesOwnFilesStayAndTwoFilesOfOneNameFail) {
    makeStore();
    if (HasFailure()) return;
    const struct {
        const char* own;  // in the data folder, or (with "prog/") the program folder
        const char* owner;
    } links[] = {{"PELLWEB.SET", "the settings"}, {"ZOL.INI", "the settings"},   {"SQLERR.log", "the logs"},
                 {"Login.zol", "the logs"},       {"STORES.PTH", "the settings"}, {"HOURLY.TSK", "the task and store lists"},
                 {"prog/52.txt", "the programs"}};
    const QString pos = folder("pos");
    put(pos + "/REPORT.TXT", "the day's report");
    int n = 0;
    for (const auto& l : links) {
        const QString own = QString(l.own).startsWith("prog/") ? store.program + "/" + QString(l.own).mid(5)
                                                               : store.data + "/" + l.own;
        put(own, "[USER]store12 [PASSWORD]secret \r\n");
        ASSERT_EQ(::link(QFile::encodeName(own).constData(), QFile::encodeName(pos + "/file" + QString::number(++n) + ".txt").constData()), 0);
    }
    const QString out = folder("out");
    EXPECT_EQ(night(store, {"SFILESND EXPORTPATH=" + out + " LIST=" + pos + "/*.*"}), 0) << logOf(store).toStdString();
    EXPECT_EQ(entries(out + "/STUF0012.ZIP"), QStringList{"REPORT.TXT"}) << logOf(store).toStdString();
    const QStringList user = logLines(store, "SFILESND");
    n = 0;
    for (const auto& l : links)
        EXPECT_TRUE(user.contains(kept(pos + "/file" + QString::number(++n) + ".txt", l.owner))) << l.own << "\n"
                                                                                             << logOf(store).toStdString();
    EXPECT_TRUE(user.contains("1 User Files Exported [" + store.data + "/UFILES.UFL]")) << logOf(store).toStdString();

    // mon/orders.txt and tue/orders.txt: not one for both.
    QFile::remove(out + "/STUF0012.ZIP");
    const QString mon = folder("mon"), tue = folder("tue");
    put(mon + "/orders.txt", "Monday's orders");
    put(tue + "/orders.txt", "Tuesday's orders");
    EXPECT_EQ(night(store, {"SFILESND EXPORTPATH=" + out + " LIST=" + mon + "/orders.txt;" + tue + "/orders.txt"}), 1)
        << logOf(store).toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + "/STUF0012.ZIP")) << logOf(store).toStdString();
    EXPECT_TRUE(logLines(store, "SFILESND")
                    .contains("Not sent [" + tue + "/orders.txt]: [" + mon + "/orders.txt] of the bundle has its name; "
                              "the bundle is not made"))
        << logOf(store).toStdString();
    EXPECT_FALSE(logOf(store).contains("1 User Files Exported")) << logOf(store).toStdString();
    // The same file listed twice is one file.
    EXPECT_EQ(night(store, {"SFILESND EXPORTPATH=" + out + " LIST=" + mon + "/orders.txt;" + mon + "/orders.txt"}), 0)
        << logOf(store).toStdString();
    EXPECT_EQ(entries(out + "/STUF0012.ZIP"), QStringList{"orders.txt"}) << logOf(store).toStdString();
}

TEST_P(zolPellBundles, NoLinkOrAbsoluteNameReachesTheDatabaseTheSystemOrAnotherSite) {
    makeStore();
    if (HasFailure()) return;
    // The site's own file a link names: its database on the embedded engine, else its settings.
    const QString own = pg ? store.data + "/ZOL.INI" : store.data + "/zol.db";
    if (pg) put(own, "[ZOLPELL]\r\n");
    const QString pos = folder("pos");
    put(pos + "/ORDERS.TXT", "orders");
    ASSERT_TRUE(QFile::link(own, pos + "/latest.dat"));
    ASSERT_TRUE(QFile::link("/etc/passwd", pos + "/users.txt"));
    ASSERT_TRUE(QFile::link(own, store.data + "/copy.dat"));
    // Another site's data folder, as the store's paths of the stores give it.
    const QString other = folder("store13");
    put(other + "/OTHER.TXT", "another site's report");
    put(store.data + "/STORES.PTH", ("[STORE]13 [DATAPATH]" + other + " [EXPORTPATH]" + other + " [IMPORTPATH]" + other +
                                     " \r\n").toLatin1());
    const QString out = folder("out");

    EXPECT_EQ(night(store, {"SVRBDSND LIST=" + pos + " EXPORTPATH=" + out}), 0) << logOf(store).toStdString();
    EXPECT_EQ(entries(out + "/STUD0012.ZIP"), QStringList{"ORDERS.TXT"}) << logOf(store).toStdString();
    const QStringList day = logLines(store, "SVRBDSND");
    for (const char* link : {"latest.dat", "users.txt"})
        EXPECT_TRUE(day.contains("Skipped [" + pos + "/" + link + "]: it leads outside its folder")) << logOf(store).toStdString();

    EXPECT_EQ(night(store, {"SFILESND EXPORTPATH=" + out + " LIST=/etc/passwd;" + other + "/OTHER.TXT;" + store.data +
                                "/copy.dat;" + pos + "/ORDERS.TXT"}),
              0)
        << logOf(store).toStdString();
    EXPECT_EQ(entries(out + "/STUF0012.ZIP"), QStringList{"ORDERS.TXT"}) << logOf(store).toStdString();
    const QStringList user = logLines(store, "SFILESND");
    EXPECT_TRUE(user.contains(kept("/etc/passwd", "the system"))) << logOf(store).toStdString();
    EXPECT_TRUE(user.contains(kept(other + "/OTHER.TXT", "another site"))) << logOf(store).toStdString();
    EXPECT_TRUE(user.contains(kept(store.data + "/copy.dat", pg ? "the settings" : "the database"))) << logOf(store).toStdString();

    // Nothing left of the list: no bundle, and the night fails.
    QFile::remove(out + "/STUF0012.ZIP");
    EXPECT_EQ(night(store, {"SFILESND EXPORTPATH=" + out + " LIST=/etc/passwd;" + store.data + "/copy.dat"}), 1)
        << logOf(store).toStdString();
    EXPECT_EQ(filesOf(out), QStringList{"STUD0012.ZIP"});
}

TEST_P(zolPellBundles, TheHubPlacesNothingOfARefusedBundleAndSetsItAsideOnce) {
    makeHub();
    if (HasFailure()) return;
    const QString in = folder("received");
    // The settings file as a run leaves it (each start stores the site's store number).
    ASSERT_EQ(night(hub, {"HFILERCV FROMSTORE=12"}), 0) << logOf(hub).toStdString();
    const QString settings = hub.config + "/ZOL Settings.conf";
    const QByteArray settingsBefore = zolTest::readAll(settings);

    // The settings file, unpacked into the settings folder, is refused like the database.
    infoZip(hub.data + "/STUF0012.ZIP", {{"GOOD.TXT", "good"}, {"ZOL Settings.conf", "[DATABASE]\r\nEngine=NONE\r\n"}});
    EXPECT_EQ(night(hub, {"HFILERCV FROMSTORE=12 UNZIP=Y UNZIPPATH=" + hub.config}), 1) << logOf(hub).toStdString();
    EXPECT_EQ(zolTest::readAll(settings), settingsBefore);
    EXPECT_FALSE(QFileInfo::exists(hub.config + "/GOOD.TXT"));
    EXPECT_TRUE(QFileInfo::exists(hub.data + "/STUF0012.ERROR")) << logOf(hub).toStdString();
    // The next run still opens the site.
    EXPECT_EQ(night(hub, {"HFILERCV FROMSTORE=12 UNZIP=Y UNZIPPATH=" + hub.config}), 0) << logOf(hub).toStdString();

    // One name twice, or in two cases: nothing of the bundle is placed.
    QFile::remove(hub.data + "/STUF0012.ERROR");
    infoZip(hub.data + "/STUF0012.ZIP", {{"a.txt", "first"}, {"B.TXT", "b"}, {"a.txt", "second"}});
    infoZip(hub.data + "/STUO0012.ZIP", {{"a.txt", "small"}, {"A.TXT", "capital"}});
    EXPECT_EQ(night(hub, {"HFILERCV FROMSTORE=12 UNZIP=Y UNZIPPATH=" + in, "HVRBORCV FROMSTORE=12 UNZIP=Y UNZIPPATH=" + in}), 1)
        << logOf(hub).toStdString();
    EXPECT_EQ(filesOf(in), QStringList{});
    for (const char* kind : {"STUF", "STUO"}) {
        EXPECT_FALSE(QFileInfo::exists(hub.data + "/" + kind + "0012.ZIP")) << kind;
        EXPECT_TRUE(QFileInfo::exists(hub.data + "/" + kind + "0012.ERROR")) << kind << logOf(hub).toStdString();
    }

    // A user-file bundle holding a site file, in the night's receive: refused and set aside
    // once; the next night has nothing to fail on.
    for (const char* kind : {"STUF", "STUO"}) QFile::remove(hub.data + "/" + kind + "0012.ERROR");
    infoZip(hub.data + "/STUF0012.ZIP", {{"GOOD.TXT", "good"}, {"ZOL.INI", "[ZOLPELL]\r\n"}});
    EXPECT_EQ(night(hub, {"HALLRCV"}), 1) << logOf(hub).toStdString();
    EXPECT_FALSE(QFileInfo::exists(hub.data + "/GOOD.TXT"));
    EXPECT_FALSE(QFileInfo::exists(hub.data + "/STUF0012.ZIP"));
    EXPECT_TRUE(QFileInfo::exists(hub.data + "/STUF0012.ERROR")) << logOf(hub).toStdString();
    EXPECT_EQ(logOf(hub).count("STUF0012.ZIP Not Imported - Kept as STUF0012.ERROR"), 1) << logOf(hub).toStdString();
    EXPECT_EQ(night(hub, {"HALLRCV"}), 0) << logOf(hub).toStdString();
    EXPECT_FALSE(logOf(hub).contains("STUF0012")) << logOf(hub).toStdString();
}


// A bundle is placed whole or not at all: an entry whose place holds a folder refuses
// the bundle before any file of it moves, at the hub and at the store, and the folder it
// was to go into is byte for byte as before.
TEST_P(zolPellBundles, ABundleWithAnEntryThatCannotBePlacedPlacesNothing) {
    makeHub();
    if (HasFailure()) return;
    const QString in = folder("received");
    put(in + "/a.txt", "the hub's own a");
    ASSERT_TRUE(QDir().mkpath(in + "/docs"));
    put(in + "/docs/KEEP.TXT", "kept");
    const auto before = treeOf(in);
    const std::vector<std::pair<QString, QByteArray>> bundle{
        {"a.txt", "the bundle's a"}, {"b.txt", "the bundle's b"}, {"docs", "a file where a folder stands"}};
    infoZip(hub.data + "/STUF0012.ZIP", bundle);
    EXPECT_EQ(night(hub, {"HFILERCV FROMSTORE=12 UNZIP=Y UNZIPPATH=" + in}), 1) << logOf(hub).toStdString();
    EXPECT_EQ(treeOf(in), before);
    EXPECT_TRUE(logOf(hub).contains("Cannot place docs: Is a directory - nothing placed")) << logOf(hub).toStdString();
    EXPECT_TRUE(QFileInfo::exists(hub.data + "/STUF0012.ERROR")) << logOf(hub).toStdString();

    makeStore();
    if (HasFailure()) return;
    const QString storeIn = folder("store-received");
    put(storeIn + "/a.txt", "the store's own a");
    ASSERT_TRUE(QDir().mkpath(storeIn + "/docs"));
    const auto storeBefore = treeOf(storeIn);
    infoZip(store.data + "/HBUF0012.ZIP", bundle);
    EXPECT_EQ(night(store, {"SFILERCV UNZIP=Y UNZIPPATH=" + storeIn}), 1) << logOf(store).toStdString();
    EXPECT_EQ(treeOf(storeIn), storeBefore);
    EXPECT_TRUE(QFileInfo::exists(store.data + "/HBUF0012.ERROR")) << logOf(store).toStdString();
}

// Every part of a picture's path is a name at the store: a folder named like the
// database's journal or the log is no picture folder. The hub leaves such folders behind;
// a bundle holding one is refused whole at the store, which opens its database the next
// night as every night.
TEST_P(zolPellBundles, APictureFolderNamedLikeASiteFileNeitherLeavesNorLands) {
    makeHub();
    if (HasFailure()) return;
    const QString pics = folder("pictures");
    for (const char* path : {"shoes/red.jpg", "zol.db-journal/shelf.jpg", "SQLERR.log/a.jpg"}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(pics + "/" + path).path()));
        put(pics + "/" + path, "jpeg");
    }
    const QString out = folder("hub-out");
    EXPECT_EQ(night(hub, {"HPICTURESND TOSTORE=12 DATAPATH=" + pics + " EXPORTPATH=" + out}), 0) << logOf(hub).toStdString();
    EXPECT_EQ(entries(out + "/HBPT0012.ZIP"), QStringList{"shoes/red.jpg"}) << logOf(hub).toStdString();
    // (A task code longer than the log's column moves the text on: the lines are matched whole.)
    EXPECT_TRUE(logOf(hub).contains(" HPICTURESND " + kept(pics + "/zol.db-journal/shelf.jpg", "the database") + "\r\n"))
        << logOf(hub).toStdString();
    EXPECT_TRUE(logOf(hub).contains(" HPICTURESND " + kept(pics + "/SQLERR.log/a.jpg", "the logs") + "\r\n"))
        << logOf(hub).toStdString();

    makeStore();
    if (HasFailure()) return;
    for (const char* folderEntry : {"zol.db-journal/shelf.jpg", "SQLERR.log/a.jpg"}) {
        SCOPED_TRACE(folderEntry);
        QFile::remove(store.data + "/HBPT0012.ERROR");
        const auto before = treeOf(store.data);
        infoZip(store.data + "/HBPT0012.ZIP", {{"logo.jpg", "logo"}, {folderEntry, "jpeg"}});
        EXPECT_EQ(night(store, {"SPICRCV"}), 1) << logOf(store).toStdString();
        auto after = treeOf(store.data);
        for (const char* changed : {"PELLLOG.ZOL", "NIGHT.TSK", "HBPT0012.ERROR"}) after.erase(changed);
        auto was = before;
        for (const char* changed : {"PELLLOG.ZOL", "NIGHT.TSK", "HBPT0012.ZIP"}) was.erase(changed);
        if (!pg) {
            // The database's own bytes change with every run; what matters is that it alone stands.
            after.erase("zol.db");
            was.erase("zol.db");
        }
        EXPECT_EQ(after, was) << logOf(store).toStdString();
        EXPECT_TRUE(QFileInfo::exists(store.data + "/HBPT0012.ERROR")) << logOf(store).toStdString();
        // The next night opens the database and writes the log.
        EXPECT_EQ(night(store, {"SPICRCV"}), 0) << logOf(store).toStdString();
        EXPECT_FALSE(logOf(store).contains("Open Table Error")) << logOf(store).toStdString();
    }
}

// The database leaves under no name: a hard link of it (or, on the server engine, of the
// settings' key), a copy named after it, a file in its format; at the hub as at the store.
TEST_P(zolPellBundles, TheDatabaseLeavesUnderNoName) {
    // The key of the settings' sealed secrets, as the first seal makes it.
    const auto keyOf = [this](const Site& s) {
        const QString key = s.config + "/ZOL Settings.key";
        if (!QFileInfo::exists(key)) put(key, QByteArray(32, '\x5a'));
        return key;
    };
    makeStore();
    if (HasFailure()) return;
    const QString own = pg ? keyOf(store) : store.data + "/zol.db";
    ASSERT_EQ(::link(QFile::encodeName(own).constData(), QFile::encodeName(store.data + "/hard.dat").constData()), 0);
    QByteArray sqlite("SQLite format 3");
    sqlite.append('\0');
    sqlite.append(QByteArray(200, '\x03'));
    put(store.data + "/notes.dat", sqlite);
    put(store.data + "/REPORT.TXT", "the day's report");
    if (!pg) ASSERT_TRUE(QFile::copy(own, store.data + "/zol.db.bak"));
    EXPECT_EQ(night(store, {"SFILESND LIST=" + store.data + "/*.*"}), 0) << logOf(store).toStdString();
    EXPECT_EQ(entries(store.data + "/STUF0012.ZIP"), QStringList{"REPORT.TXT"}) << logOf(store).toStdString();
    const QStringList lines = logLines(store, "SFILESND");
    EXPECT_TRUE(lines.contains(kept(store.data + "/hard.dat", pg ? "the settings" : "the database"))) << logOf(store).toStdString();
    EXPECT_TRUE(lines.contains(kept(store.data + "/notes.dat", "the database"))) << logOf(store).toStdString();
    if (!pg) EXPECT_TRUE(lines.contains(kept(store.data + "/zol.db.bak", "the database"))) << logOf(store).toStdString();

    makeHub();
    if (HasFailure()) return;
    const QString hubOwn = pg ? keyOf(hub) : hub.data + "/zol.db";
    const QString files = folder("hub-files");
    ASSERT_EQ(::link(QFile::encodeName(hubOwn).constData(), QFile::encodeName(files + "/users.dat").constData()), 0);
    put(files + "/PRICES.TXT", "prices");
    put(hub.data + "/UFILES.UFL", (files + "/users.dat\r\n" + files + "/PRICES.TXT\r\n").toLatin1());
    const QString out = folder("hub-out");
    EXPECT_EQ(night(hub, {"HFILESND TOSTORE=12 EXPORTPATH=" + out}), 0) << logOf(hub).toStdString();
    EXPECT_EQ(entries(out + "/HBUF0012.ZIP"), QStringList{"PRICES.TXT"}) << logOf(hub).toStdString();
    EXPECT_TRUE(logLines(hub, "HFILESND").contains(kept(files + "/users.dat", pg ? "the settings" : "the database")))
        << logOf(hub).toStdString();
}

// A package that would expand to far more than it could hold (a zip of a few dozen KB
// that expands to 20 MiB of NULs on one line) expands nothing: refused with its reason,
// kept as .ERROR, and the night fails. The zip is made from a stream: nothing of the 20
// MiB is written.
TEST_P(zolPellBundles, APackageThatWouldExpandBeyondWhatItMayHoldIsRefused) {
    makeStore();
    if (HasFailure()) return;
    ASSERT_TRUE(writeNulZip(store.data + "/HBSC0012.ZIP", "HBSC0012.EXP", quint64(20) << 20));
    EXPECT_EQ(night(store, {"SCODERCV"}), 1) << logOf(store).toStdString();
    EXPECT_TRUE(logOf(store).contains("more than a package may hold")) << logOf(store).toStdString();
    EXPECT_TRUE(QFileInfo::exists(store.data + "/HBSC0012.ERROR")) << logOf(store).toStdString();
    EXPECT_FALSE(QFileInfo::exists(store.data + "/HBSC0012.EXP"));
    EXPECT_EQ(night(store, {"SCODERCV"}), 0) << logOf(store).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, zolPellBundles, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

}  // namespace
