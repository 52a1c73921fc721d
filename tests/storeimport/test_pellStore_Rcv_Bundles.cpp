// SHOTKRCV, SPICRCV, SIUCRCV and SFILERCV: bundles made by Info-ZIP's zip (and, for the
// entries no zip program writes, by libzip), an HBIU payload of plain lines. A bundle is
// all or nothing: an unsafe entry or one named as a file of the site's own refuses it,
// nothing of it is written and it is kept as .ERROR.
#include "storeKindsFixture.h"

#include <QDirIterator>
#include <QSqlDatabase>

using namespace storeImportTest;

namespace {

// A zip holding the entries exactly as named (folders, "..", drives included).
void rawZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& entries) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_GE(zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8), 0) << name.toStdString();
    }
    ASSERT_EQ(zip_close(z), 0);
}

}  // namespace

class Bundles : public StoreKindsTest {
protected:
    QString data(const QString& name) const { return dataPath + QLatin1Char('/') + name; }
    void put(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(zolTest::writeAll(path, bytes));
    }
    QByteArray read(const QString& path) const { return zolTest::readAll(path); }
    // Every file of the data folder and its sub-folders, by relative name (work folders
    // and the database included, the log left out).
    QStringList dataFiles() const {
        QStringList out;
        QDirIterator it(dataPath, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) out << QDir(dataPath).relativeFilePath(it.next());
        out.removeAll(QStringLiteral("PELLLOG.ZOL"));
        out.sort();
        return out;
    }
};

TEST_P(Bundles, HotKeySetsAreReplacedOnlyByABundleThatExpands) {
    put(data("HKSET1.SDF"), "old one");
    put(data("HKSET2.SDF"), "old two");
    makeZip(in("HBHK0012.ZIP"), {{"HKSET1.SDF", "new one \x80"}, {"HKSET3.SDF", "new three"}, {"README.TXT", "not a set"}});

    EXPECT_TRUE(import(QStringLiteral("SHOTKRCV")));

    EXPECT_EQ(read(data("HKSET1.SDF")), "new one \x80");
    EXPECT_EQ(read(data("HKSET3.SDF")), "new three");
    EXPECT_FALSE(QFile::exists(data("HKSET2.SDF")));
    EXPECT_FALSE(QFile::exists(data("README.TXT")));
    EXPECT_FALSE(QFile::exists(data("OLDHKSET.LST")));
    EXPECT_EQ(entries(inPath), QStringList());
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Hot Key Files Imported")));

    // A bundle that does not expand keeps the sets the store has.
    rawZip(in("HBHK0012.ZIP"), {{"HKSET4.SDF", "fine"}, {"../HKSET5.SDF", "escapes"}});
    EXPECT_FALSE(import(QStringLiteral("SHOTKRCV")));
    EXPECT_EQ(read(data("HKSET1.SDF")), "new one \x80");
    EXPECT_EQ(read(data("HKSET3.SDF")), "new three");
    EXPECT_FALSE(QFile::exists(data("HKSET4.SDF")));
    EXPECT_FALSE(QFile::exists(dataPath + QStringLiteral("/../HKSET5.SDF")));
    EXPECT_EQ(entries(inPath), QStringList{"HBHK0012.ERROR"});
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Hot Key Files Imported")));
}

// The sets are replaced whole or not at all: a folder where a new set goes leaves every
// old set as it was.
TEST_P(Bundles, HotKeySetsAreReplacedWholeOrNotAtAll) {
    put(data("HKSET1.SDF"), "old one");
    put(data("HKSET4.SDF"), "old four");
    ASSERT_TRUE(QDir().mkpath(data("HKSET2.SDF")));
    put(data("HKSET2.SDF/KEEP.TXT"), "kept");
    makeZip(in("HBHK0012.ZIP"), {{"HKSET1.SDF", "new one"}, {"HKSET2.SDF", "new two"}});
    const QStringList before = dataFiles();
    EXPECT_FALSE(import(QStringLiteral("SHOTKRCV")));
    EXPECT_EQ(read(data("HKSET1.SDF")), "old one");
    EXPECT_EQ(read(data("HKSET4.SDF")), "old four");
    EXPECT_EQ(read(data("HKSET2.SDF/KEEP.TXT")), "kept");
    EXPECT_EQ(dataFiles(), before);
}

TEST_P(Bundles, NoBundleDeletesNothing) {
    put(data("HKSET1.SDF"), "old one");
    EXPECT_TRUE(import(QStringLiteral("SHOTKRCV")));  // a quiet night
    EXPECT_EQ(read(data("HKSET1.SDF")), "old one");
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Hot Key Files Imported")));
}

TEST_P(Bundles, PicturesKeepTheirFolders) {
    rawZip(in("HBPT0012.ZIP"), {{"pics/", ""}, {"pics/shoes/red caf\u00e9.jpg", "jpeg bytes"}, {"logo.bmp", "bmp"}});
    EXPECT_TRUE(import(QStringLiteral("SPICRCV")));
    EXPECT_EQ(read(data(QStringLiteral("pics/shoes/red caf\u00e9.jpg"))), "jpeg bytes");
    EXPECT_EQ(read(data("logo.bmp")), "bmp");
    EXPECT_EQ(entries(inPath), QStringList());
}

TEST_P(Bundles, AnUnsafeOrSiteEntryRefusesTheWholeBundle) {
    QStringList names{"../evil.txt", "/tmp/zol-absolute.txt", "C:evil.txt", "ZOL.INI", "PELLLOG.ZOL", "STORE.TSK"};
    const QSqlDatabase db = M::goConnection();
    if (db.driverName() == QLatin1String("QSQLITE")) names << QFileInfo(db.databaseName()).fileName();
    const QByteArray logBefore = log();
    for (const QString& bad : names) {
        SCOPED_TRACE(bad.toStdString());
        const QStringList before = dataFiles();
        for (const char* task : {"SFILERCV", "SPICRCV"}) {
            const QString code = QLatin1String(task) == QLatin1String("SFILERCV") ? "HBUF" : "HBPT";
            rawZip(in(code + QStringLiteral("0012.ZIP")), {{QStringLiteral("ok.txt"), "fine"}, {bad, "bad"}});
            EXPECT_FALSE(import(QLatin1String(task), QStringLiteral("UNZIP=Y")));
            EXPECT_EQ(dataFiles(), before) << task;
            EXPECT_EQ(entries(inPath), QStringList{code + QStringLiteral("0012.ERROR")}) << task;
            QFile::remove(in(code + QStringLiteral("0012.ERROR")));
        }
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/zol-absolute.txt")));
}

// A received bundle places only files of its own kind: never a file under a name the
// database engine (journal, WAL, shared memory), the programs or another kind owns, and
// never a name Windows would not keep as given (a trailing dot or blank, a device name).
TEST_P(Bundles, NoBundlePlacesAFileUnderANameOthersOwnOrWindowsWouldChange) {
    const QSqlDatabase db = M::goConnection();
    const QString dbName = db.driverName() == QLatin1String("QSQLITE") ? QFileInfo(db.databaseName()).fileName()
                                                                       : QStringLiteral("zol.db");
    const QStringList owned{dbName + "-journal", dbName + "-wal", dbName + "-shm", "INTUSE.ZOL", "HKSET1.SDF",
                            "SQLERR.log",        "HBDP0012.EXP",  "STORES.LST",    "copy.ini",
                            "ZOL Settings.conf", "known_hosts"};
    const QStringList windows{"shelf.jpg.", "shelf.jpg ", "CON", "con.jpg", "pics/AUX/x.jpg", "pics./x.jpg", "a|b.jpg"};
    for (const QString& bad : owned + windows) {
        SCOPED_TRACE(bad.toStdString());
        const QStringList before = dataFiles();
        for (const char* task : {"SPICRCV", "SFILERCV"}) {
            const QString code = QLatin1String(task) == QLatin1String("SFILERCV") ? "HBUF" : "HBPT";
            rawZip(in(code + QStringLiteral("0012.ZIP")), {{QStringLiteral("ok.jpg"), "fine"}, {bad, "bad"}});
            EXPECT_FALSE(import(QLatin1String(task), QStringLiteral("UNZIP=Y"))) << task;
            EXPECT_EQ(dataFiles(), before) << task;
            EXPECT_EQ(entries(inPath), QStringList{code + QStringLiteral("0012.ERROR")}) << task;
            QFile::remove(in(code + QStringLiteral("0012.ERROR")));
        }
    }
    // The hot-key bundle takes its own sets, and nothing of another owner besides.
    for (const QString& bad : {QStringLiteral("INTUSE.ZOL"), dbName + "-wal", QStringLiteral("HKSET2.SDF.")}) {
        SCOPED_TRACE(bad.toStdString());
        put(data("HKSET9.SDF"), "kept");
        rawZip(in("HBHK0012.ZIP"), {{QStringLiteral("HKSET1.SDF"), "set"}, {bad, "bad"}});
        EXPECT_FALSE(import(QStringLiteral("SHOTKRCV")));
        EXPECT_EQ(read(data("HKSET9.SDF")), "kept") << "the store's sets stay when the bundle is refused";
        EXPECT_FALSE(QFile::exists(data("HKSET1.SDF")));
        EXPECT_EQ(entries(inPath), QStringList{"HBHK0012.ERROR"});
        QFile::remove(in("HBHK0012.ERROR"));
    }
    EXPECT_TRUE(log().contains("Entries refused")) << log().toStdString();
}

// Two entries of one name but for the letters' case are one file at a Windows site:
// which of them the store keeps is no matter of order, so neither is placed, nor
// anything else of the bundle.
TEST_P(Bundles, ABundleHoldingANameTwicePlacesNothing) {
    const QString pos = workPath + QStringLiteral("/../pos");
    QDir().mkpath(pos);
    rawZip(in("HBUF0012.ZIP"), {{"ok.txt", "fine"}, {"prices.txt", "small"}, {"PRICES.TXT", "capital"}});
    EXPECT_FALSE(import(QStringLiteral("SFILERCV"), QStringLiteral("UNZIP=Y UNZIPPATH=") + pos));
    EXPECT_EQ(QDir(pos).entryList(QDir::Files), QStringList{});
    EXPECT_EQ(entries(inPath), QStringList{"HBUF0012.ERROR"});
    EXPECT_TRUE(log().contains("a name given twice")) << log().toStdString();
    EXPECT_TRUE(log().contains("HBUF0012.ZIP Not Imported - Kept as HBUF0012.ERROR")) << log().toStdString();
}

TEST_P(Bundles, UserFilesAreUnpackedIntoTheirFolderOrCopied) {
    const QString pos = workPath + QStringLiteral("/../pos");
    makeZip(in("HBUF0012.ZIP"), {{"PRICES.TXT", "O'Brien \x80"}, {"MENU.DAT", "menu"}});
    EXPECT_TRUE(import(QStringLiteral("SFILERCV"), QStringLiteral("UNZIP=Y UNZIPPATH=") + pos));
    EXPECT_EQ(read(pos + QStringLiteral("/PRICES.TXT")), "O'Brien \x80");
    EXPECT_EQ(read(pos + QStringLiteral("/MENU.DAT")), "menu");
    EXPECT_TRUE(QFile::exists(pos + QStringLiteral("/HBUF0012.ZIP")));
    EXPECT_EQ(entries(inPath), QStringList());
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("User Files Imported")));

    // Copied only; a copy onto itself is an error and the bundle stays.
    makeZip(in("HBUF0012.ZIP"), {{"A.TXT", "a"}});
    EXPECT_TRUE(import(QStringLiteral("SFILERCV"), QStringLiteral("UNZIPPATH=") + pos + QStringLiteral("/copy")));
    EXPECT_TRUE(QFile::exists(pos + QStringLiteral("/copy/HBUF0012.ZIP")));
    EXPECT_FALSE(QFile::exists(pos + QStringLiteral("/copy/A.TXT")));
    makeZip(in("HBUF0012.ZIP"), {{"A.TXT", "a"}});
    EXPECT_FALSE(import(QStringLiteral("SFILERCV"), QStringLiteral("UNZIPPATH=") + inPath));
    EXPECT_EQ(entries(inPath), QStringList{"HBUF0012.ZIP"});
    EXPECT_TRUE(log().contains("User FilesImport Error#: 75 ")) << log().toStdString();
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No User Files Imported")));
}

TEST_P(Bundles, AFailedUserFileUnpackIsKept) {
    put(in("HBUF0012.ZIP"), "not a zip at all");
    EXPECT_FALSE(import(QStringLiteral("SFILERCV"), QStringLiteral("UNZIP=Y")));
    EXPECT_EQ(entries(inPath), QStringList{"HBUF0012.ERROR"});
}

TEST_P(Bundles, InternalUseCodesAreTheLinesOfThePayloadEachEnded) {
    put(data("INTUSE.ZOL"), "OLD\r\n");
    plainPackage("HBIU", "A1 Office\r\nB2 O'Brien caf\xe9\nC3 last  ");
    EXPECT_TRUE(import(QStringLiteral("SIUCRCV")));
    EXPECT_EQ(read(data("INTUSE.ZOL")), "A1 Office\r\nB2 O'Brien caf\xe9\r\nC3 last  \r\n");
    EXPECT_TRUE(hasActivity(QStringLiteral("B2 O'Brien caf\u00e9")));
    EXPECT_TRUE(hasActivity(QStringLiteral("C3 last")));
    EXPECT_EQ(entries(inPath), QStringList());

    // An empty payload leaves the file as it was and is kept.
    plainPackage("HBIU", "");
    EXPECT_FALSE(import(QStringLiteral("SIUCRCV")));
    EXPECT_EQ(read(data("INTUSE.ZOL")), "A1 Office\r\nB2 O'Brien caf\xe9\r\nC3 last  \r\n");
    EXPECT_EQ(entries(inPath), QStringList{"HBIU0012.ERROR"});
}

INSTANTIATE_TEST_SUITE_P(Engines, Bundles, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
