// The site's own files by name, and the names Windows keeps as given: the one rule both
// roads of a bundle (made at the hub, placed at a store) go by.
#include "common/rk_Registry.h"
#include "exchange/pellSiteFiles.h"
#include "records/ZolDBRK_MSDE.h"
#include "zolTest.h"

#include <gtest/gtest.h>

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
    };
    for (const auto& c : cases) EXPECT_EQ(pellSiteFiles::OwnerOf(QLatin1String(c.name)), c.owner) << c.name;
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

TEST_F(SiteFiles, WindowsNameRules) {
    for (const char* good : {"shelf.jpg", "a b.png", "CONSOLE.TXT", "COM10", "LPT0.TXT", "x..y"})
        EXPECT_TRUE(pellSiteFiles::IsPortableName(QLatin1String(good))) << good;
    for (const char* bad : {"", ".", "..", "shelf.jpg.", "shelf.jpg ", "CON", "con.txt", "NUL", "Aux.jpg", "COM1",
                            "lpt9.doc", "PRN.", "a:b", "a*b", "a?b", "a|b", "a\"b", "a<b", "a>b", "a\\b", "a/b"})
        EXPECT_FALSE(pellSiteFiles::IsPortableName(QLatin1String(bad))) << bad;
    EXPECT_FALSE(pellSiteFiles::IsPortableName(QStringLiteral("a") + QChar(1)));
}

}  // namespace
