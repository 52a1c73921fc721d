// A name looked for without regard to case in a folder holding several spellings of it
// gives the first of them in name order (code unit by code unit), whatever order the
// file system lists them in.
#include "common/rk_Files.h"
#include "zolTest.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(FilesCaseMatch, TheFirstSpellingInNameOrderIsTheOneFound) {
    zolTest::TempDir dir;
    // Made in an order unlike the name order.
    for (const char* name : {"hbdp0012.EXP", "Hbdp0012.exp", "HBDP0012.exp", "OTHER.EXP"})
        ASSERT_TRUE(zolTest::writeAll(dir.file(QLatin1String(name)), name));
    EXPECT_EQ(rk_Files::gfs_FindNameInFolder(dir.path(), QStringLiteral("HbDp0012.ExP")), QStringLiteral("HBDP0012.exp"));
    EXPECT_EQ(rk_Files::gfs_FindNameInFolder(dir.path(), QStringLiteral("hbdp0012.EXP")), QStringLiteral("hbdp0012.EXP"))
        << "a spelling that is there is its own";
    EXPECT_EQ(rk_Files::gfs_FindNameInFolder(dir.path(), QStringLiteral("NONE.EXP")), QString());
    EXPECT_EQ(QDir::fromNativeSeparators(rk_Files::gfs_FindNoCase(dir.path() + QStringLiteral("/other.exp"))),
              dir.path() + QStringLiteral("/OTHER.EXP"));
}

}  // namespace
