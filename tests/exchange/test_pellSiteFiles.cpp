// The site's own files by name, and the names Windows keeps as given: the one rule both
// roads of a bundle (made at the hub, placed at a store) go by.
#include "common/rk_Registry.h"
#include "common/rk_Secret.h"
#include "exchange/pellLog.h"
#include "exchange/pellSiteFiles.h"
#include "records/ZolDBRK_MSDE.h"
#include "station/clsDataPath.h"
#include "zolTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using pellSiteFiles::Owner;

class SiteFiles : public testing::Test {
protected:
    void SetUp() override {
        zolTest::freshSettings();
        ZolDBRK_MSDE::reset();
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("DATABASE"), QStringLiteral("DBName"),
                                 QStringLiteral("shop.sqlite"));
    }
    void TearDown() override { zolTest::freshSettings(); }
};

TEST_F(SiteFiles, EveryFileTheProgramsKeepHasItsOwner) {
    const struct {
        const char* name;
        Owner owner;
    } cases[] = {
        {"shop.sqlite", Owner::Database},      {"SHOP.SQLITE", Owner::Database},  {"shop.sqlite-journal", Owner::Database},
        {"zol.db-wal", Owner::Database},       {"zol.db-shm", Owner::Database},   {"any.db-journal", Owner::Database},
        {"shop.sqlite.", Owner::Database},     {"shop.sqlite ", Owner::Database}, {"ZOL.INI", Owner::Settings},
        {"copy of zol.ini", Owner::Settings},  {"STORES.PTH", Owner::Settings},   {"HFILESND.SET", Owner::Settings},
        {"PELLLOG.ZOL", Owner::Log},           {"SQLERR.log", Owner::Log},        {"Login.zol", Owner::Log},
        {"pellErr.txt", Owner::Log},           {"NIGHT.TSK", Owner::List},        {"PLWHRCV.TSD", Owner::List},
        {"STORES.LST", Owner::List},           {"HBNA.SND", Owner::List},         {"UFILES.UFL", Owner::List},
        {"PELLRCV.FIL", Owner::List},          {"DefaultSalesCodes.txt", Owner::Program},
        {"zolPell", Owner::Program},           {".zolunzip-abc", Owner::Program}, {"HBDP0012.EXP", Owner::Exchange},
        {"HBDP121415300012.ZIP", Owner::Exchange}, {"HBDP0012.ZIP12140930OLD", Owner::Exchange},
        {"HBDP0012.ERROR", Owner::Exchange},   {"INTUSE.ZOL", Owner::InternalUse}, {"HKSET1.SDF", Owner::HotKeys},
        {"hkset12.sdf", Owner::HotKeys},       {"shelf.jpg", Owner::None},        {"a/b.png", Owner::None},
        {"readme.txt", Owner::None},           {"Thumbs.db", Owner::None},
        {"ZOL Settings.conf", Owner::Settings}, {"zol settings.key", Owner::Settings}, {"known_hosts", Owner::Settings},
        {"DeleteRecall.txt", Owner::Log},      {"ZOL.INI.lck", Owner::Program},  {"zolPell.lock", Owner::Program},
    };
    for (const auto& c : cases) EXPECT_EQ(pellSiteFiles::OwnerOf(QLatin1String(c.name)), c.owner) << c.name;
    // Names are matched without regard to case as Unicode folds it (a long s is an s, the
    // Kelvin sign a k), a put-aside zip's stamp is eight ASCII digits, and a hot-key set's
    // name runs on one line.
    const struct {
        QString name;
        Owner owner;
    } folded[] = {
        {QStringLiteral("\u017FTORES.PTH"), Owner::Settings},    {QStringLiteral("x.\u017Fet"), Owner::Settings},
        {QStringLiteral("H\u212ASET1.SDF"), Owner::HotKeys},     {QStringLiteral("HKSET.SDF"), Owner::HotKeys},
        {QStringLiteral("HKSET\r1.SDF"), Owner::HotKeys},        {QStringLiteral("HKSET\n1.SDF"), Owner::None},
        {QStringLiteral("HKSET1.SDFX"), Owner::None},             {QStringLiteral("XHKSET1.SDF"), Owner::None},
        {QStringLiteral("hbdp0012.zip12140930old"), Owner::Exchange}, {QStringLiteral("HBDP0012.ZIP1214093OLD"), Owner::None},
        {QStringLiteral("A.ZIP\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668OLD"), Owner::None},
        {QStringLiteral("PELLLOG.ZOL\u017F"), Owner::None},      {QStringLiteral(" pelllog.zol. "), Owner::Log},
        {QStringLiteral("Caf\u00e9.LST"), Owner::List},          {QStringLiteral("\u00c9T\u00c9.TXT"), Owner::None},
    };
    for (const auto& c : folded) EXPECT_EQ(pellSiteFiles::OwnerOf(c.name), c.owner) << c.name.toStdString();
    // Another database name is nobody's while neither the settings nor the open connection give it.
    EXPECT_EQ(pellSiteFiles::OwnerOf("zol.db"), Owner::None) << "not this site's database name";
}

TEST_F(SiteFiles, ABundleTakesOnlyNobodysFilesAndItsOwn) {
    EXPECT_TRUE(pellSiteFiles::MayTravel("shelf.jpg"));
    EXPECT_FALSE(pellSiteFiles::MayTravel("HKSET1.SDF"));
    EXPECT_TRUE(pellSiteFiles::MayTravel("HKSET1.SDF", Owner::HotKeys));
    EXPECT_FALSE(pellSiteFiles::MayTravel("INTUSE.ZOL", Owner::HotKeys));
    EXPECT_FALSE(pellSiteFiles::MayTravel("zol.db-wal", Owner::HotKeys));
}

// A file a bundle would carry, judged by its real file and where that lies: the
// program and settings folders' files, this site's database, log and settings whatever
// their names, another site's data folder (STORES.PTH), the system's folders; a link by
// its target too. This site's data folder, and a folder of nobody's, by names alone.
TEST_F(SiteFiles, AFileIsJudgedByWhatItIsAndWhereItLies) {
    zolTest::TempDir tmp;
    const QString data = tmp.file("data"), prog = tmp.file("prog"), other = tmp.file("store13"), pos = tmp.file("pos");
    for (const QString& f : {data, prog, other, pos, data + "/REPORTS"}) QDir().mkpath(f);
    goDataPath().setDataPath(data);
    rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PATHS", "ProgramFolder", prog);
    // The SFTP logon's key, kept anywhere under any name.
    rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PELL", "KeyFile.SFTP", pos + "/logon.pem");
    ASSERT_TRUE(zolTest::writeAll(data + "/STORES.PTH", ("[STORE]13 [DATAPATH]" + other + " \r\n").toLatin1()));
    const QString settings = QFileInfo(rk_Secret::KeyFilePath()).absolutePath();
    const struct {
        QString path;
        Owner owner;
    } files[] = {
        {data + "/REPORT.TXT", Owner::None},     {data + "/REPORTS/R1.CSV", Owner::None},
        {data + "/shop.sqlite", Owner::Database}, {data + "/PELLLOG.ZOL", Owner::Log},
        {prog + "/NOTES.TXT", Owner::Program},   {settings + "/other.conf", Owner::Settings},
        {other + "/OTHER.TXT", Owner::OtherSite}, {pos + "/ORDERS.TXT", Owner::None},
        {pos + "/logon.pem", Owner::Settings},
    };
    for (const auto& f : files) ASSERT_TRUE(zolTest::writeAll(f.path, "x")) << f.path.toStdString();
    ASSERT_TRUE(QFile::link(data + "/shop.sqlite", pos + "/latest.dat"));
    ASSERT_TRUE(QFile::link(prog + "/NOTES.TXT", pos + "/notes.txt"));
    ASSERT_TRUE(QFile::link(pellLog::LogFilePath(), pos + "/log.txt"));
    ASSERT_TRUE(QFile::link(other, pos + "/theirs"));
    const pellSiteFiles::Judge judge;
    for (const auto& f : files) EXPECT_EQ(judge.ownerOfFile(f.path), f.owner) << f.path.toStdString();
    EXPECT_EQ(judge.ownerOfFile(pos + "/latest.dat"), Owner::Database);
    EXPECT_EQ(judge.ownerOfFile(pos + "/notes.txt"), Owner::Program);
    EXPECT_EQ(judge.ownerOfFile(pos + "/log.txt"), Owner::Log);
    EXPECT_EQ(judge.ownerOfFile(pos + "/theirs/OTHER.TXT"), Owner::OtherSite) << "a folder reached through a link";
    for (const char* system : {"/etc/passwd", "/proc/self/status", "/usr/bin/env"})
        if (QFileInfo::exists(QLatin1String(system))) EXPECT_EQ(judge.ownerOfFile(QLatin1String(system)), Owner::System) << system;

    // A link stays in its folder only when the file it names does.
    EXPECT_TRUE(pellSiteFiles::LinkStaysIn(pos + "/latest.dat", QFileInfo(data).canonicalFilePath(), false));
    EXPECT_FALSE(pellSiteFiles::LinkStaysIn(pos + "/latest.dat", QFileInfo(pos).canonicalFilePath(), false));
    EXPECT_TRUE(pellSiteFiles::LinkStaysIn(pos + "/latest.dat", QFileInfo(tmp.path()).canonicalFilePath(), true));
    EXPECT_FALSE(pellSiteFiles::LinkStaysIn(pos + "/theirs", QFileInfo(tmp.path()).canonicalFilePath(), true)) << "a folder";
    resetGoDataPath();
}

TEST_F(SiteFiles, WindowsNameRules) {
    for (const char* good : {"shelf.jpg", "a b.png", "CONSOLE.TXT", "COM10", "LPT0.TXT", "x..y"})
        EXPECT_TRUE(pellSiteFiles::IsPortableName(QLatin1String(good))) << good;
    for (const char* bad : {"", ".", "..", "shelf.jpg.", "shelf.jpg ", "CON", "con.txt", "NUL", "Aux.jpg", "COM1",
                            "lpt9.doc", "PRN.", "a:b", "a*b", "a?b", "a|b", "a\"b", "a<b", "a>b", "a\\b", "a/b"})
        EXPECT_FALSE(pellSiteFiles::IsPortableName(QLatin1String(bad))) << bad;
    EXPECT_FALSE(pellSiteFiles::IsPortableName(QStringLiteral("a") + QChar(1)));
    for (const char* good : {"CON1.TXT", "CONX", "COM", "LPT", "NULL.TXT", "AUXILIARY", "PRN_1"})
        EXPECT_TRUE(pellSiteFiles::IsPortableName(QLatin1String(good))) << good;
    for (const char* bad : {"cOm3.txt.bak", "LpT1", "aux.", "Con.Con", "nul.tar.gz"})
        EXPECT_FALSE(pellSiteFiles::IsPortableName(QLatin1String(bad))) << bad;
    // Windows drops the blanks before a dot ("CON .txt" is CON), and COM and LPT with a
    // superscript one, two or three are ports too.
    for (const QString& bad : {QStringLiteral("CON .txt"), QStringLiteral("nul   .jpg"), QStringLiteral("Com1 .log"),
                               QStringLiteral("COM\u00B9"), QStringLiteral("com\u00B2.txt"), QStringLiteral("LPT\u00B3"),
                               QStringLiteral("lpt\u00B9 .doc"), QStringLiteral("AUX .a.b")})
        EXPECT_FALSE(pellSiteFiles::IsPortableName(bad)) << bad.toStdString();
    EXPECT_FALSE(pellSiteFiles::IsPortableEntry(QStringLiteral("pics/CON .txt/a.jpg")));
    for (const QString& good : {QStringLiteral("CON x.txt"), QStringLiteral("COM\u2074"), QStringLiteral("LPT\u00B9x"),
                                QStringLiteral("COM\u00B2\u00B3"), QStringLiteral("NUL x")})
        EXPECT_TRUE(pellSiteFiles::IsPortableName(good)) << good.toStdString();
}

// Every part of a bundle's entry is judged: a folder named like a site file is refused as
// the file would be (a folder zol.db-journal beside the database is read as its journal).
TEST_F(SiteFiles, EveryPartOfAnEntryIsASiteName) {
    const pellSiteFiles::Judge judge;
    const struct {
        const char* entry;
        Owner owner;
    } cases[] = {
        {"zol.db-journal/shelf.jpg", Owner::Database}, {"SQLERR.log/a.jpg", Owner::Log},
        {"pics/ZOL.INI/a.jpg", Owner::Settings},       {"pics/shop.sqlite.bak/a.jpg", Owner::Database},
        {"a/b/NIGHT.TSK/c.png", Owner::List},          {"pics/shelf.jpg", Owner::None},
        {"pics/more/shelf.jpg", Owner::None},          {"shelf.jpg", Owner::None},
        {"HKSET1.SDF", Owner::HotKeys},
    };
    for (const auto& c : cases) EXPECT_EQ(judge.ownerOfEntry(QLatin1String(c.entry)), c.owner) << c.entry;
    EXPECT_EQ(judge.ownerOfEntry("HKSET1.SDF", Owner::HotKeys), Owner::None) << "the bundle's own";
    EXPECT_EQ(judge.ownerOfEntry("a.log/HKSET1.SDF", Owner::HotKeys), Owner::Log);
}

// The database leaves under no name: a hard link of it, a copy named after it, any file in
// the SQLite format; and a hard link of the log or the settings key is theirs too.
TEST_F(SiteFiles, TheDatabaseIsKnownByItsIdentityItsNameAndItsFormat) {
    zolTest::TempDir tmp;
    const QString data = tmp.file("data"), pos = tmp.file("pos");
    for (const QString& f : {data, pos}) QDir().mkpath(f);
    goDataPath().setDataPath(data);
    rk_Registry::SaveSetting(rk_Registry::kZolSettings, "DATABASE", "Engine", "SQLITE");
    QByteArray sqlite("SQLite format 3");
    sqlite.append('\0');
    sqlite.append(QByteArray(84, '\x01'));
    ASSERT_TRUE(zolTest::writeAll(data + "/shop.sqlite", sqlite));
    ASSERT_TRUE(zolTest::writeAll(pos + "/other.bin", sqlite));
    ASSERT_TRUE(zolTest::writeAll(pos + "/almost.bin", sqlite.left(15) + "4" + sqlite.mid(16)));
    ASSERT_TRUE(zolTest::writeAll(pos + "/short.bin", "SQLite format"));
    ASSERT_TRUE(zolTest::writeAll(pos + "/shop.sqlite.bak", "a copy"));
    ASSERT_TRUE(zolTest::writeAll(data + "/SHOP.SQLITE.1", "a copy"));
    ASSERT_TRUE(zolTest::writeAll(pellLog::LogFilePath(), "log"));
    for (const auto& [from, to] : {std::pair{data + "/shop.sqlite", data + "/hard.dat"},
                                   {data + "/shop.sqlite", pos + "/hard.dat"},
                                   {pellLog::LogFilePath(), pos + "/day.txt"}})
        ASSERT_EQ(::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0) << to.toStdString();
    ASSERT_TRUE(QFile::link(pos + "/hard.dat", pos + "/soft.dat"));
    const pellSiteFiles::Judge judge;
    const struct {
        QString path;
        Owner owner;
    } files[] = {
        {data + "/hard.dat", Owner::Database},    {pos + "/hard.dat", Owner::Database},
        {pos + "/soft.dat", Owner::Database},     {pos + "/day.txt", Owner::Log},
        {pos + "/other.bin", Owner::Database},    {pos + "/almost.bin", Owner::None},
        {pos + "/short.bin", Owner::None},        {pos + "/shop.sqlite.bak", Owner::Database},
        {data + "/SHOP.SQLITE.1", Owner::Database},
    };
    for (const auto& f : files) EXPECT_EQ(judge.ownerOfFile(f.path), f.owner) << f.path.toStdString();
    // On a server engine the name the settings give is the server's database: only that
    // name is its, not every name that begins so.
    rk_Registry::SaveSetting(rk_Registry::kZolSettings, "DATABASE", "Engine", "PSQL");
    EXPECT_EQ(pellSiteFiles::OwnerOf("shop.sqlite"), Owner::Database);
    EXPECT_EQ(pellSiteFiles::OwnerOf("shop.sqlite.txt"), Owner::None);
    resetGoDataPath();
}

}  // namespace
