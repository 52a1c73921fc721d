// Directory searches with Windows file patterns.
#include "common/rk_FileSearch.h"
#include "zolTest.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Case is ignored and a pattern must cover the whole name, so "X*.ZIP" refuses a name that goes on
// after ".ZIP". Each ? stands for exactly one character, "*.*" also takes a name without a dot,
// and square brackets are plain characters.
TEST(rk_FileSearch, PatternRules) {
    struct Case {
        const char* name;
        const char* spec;
        bool match;
    };
    const Case cases[] = {
        {"HBDP0012.ZIP", "HB*0012.ZIP", true},   {"hbdp0012.zip", "HB*0012.ZIP", true},
        {"HBDP0012.ZIP", "HB*0013.ZIP", false},  {"HBDP0012.ZIP", "HBDP????.ZIP", true},
        {"HBDP012.ZIP", "HBDP????.ZIP", false},  {"README", "*.*", true},
        {"A[1].TXT", "A[1].TXT", true},
        {"A1.TXT", "A[1].TXT", false},           {"A.B.C", "*.C", true},
        {"X.ZIP12171430OLD", "X*.ZIP", false},   {"ST0012.ZIP", "ST*0012.ZIP", true},
        {"ABC", "*", true},                      {"", "*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rk_FileSearch::gfb_MatchesSpec(QLatin1String(c.name), QLatin1String(c.spec)), c.match)
            << c.name << " ~ " << c.spec;
}

TEST(rk_FileSearch, FindsFilesInNameOrder) {
    zolTest::TempDir dir;
    for (const char* n : {"b.zip", "A.ZIP", "C.ZIP", ".hidden.zip", "a.zip", "NOTES.TXT"})
        ASSERT_TRUE(zolTest::writeAll(dir.file(QLatin1String(n)), "x"));
    // A folder whose name fits the pattern must not appear in the result; neither must the hidden
    // file.
    QDir().mkpath(dir.file(QStringLiteral("FOLDER.ZIP")));
    EXPECT_EQ(rk_FileSearch::gfa_FindFiles(dir.file(QStringLiteral("*.ZIP"))),
              (QStringList{QStringLiteral("A.ZIP"), QStringLiteral("a.zip"), QStringLiteral("b.zip"), QStringLiteral("C.ZIP")}));
    // A pattern without wildcards is still a search, and it returns the name as stored on disk.
    EXPECT_EQ(rk_FileSearch::gfa_FindFiles(dir.file(QStringLiteral("notes.txt"))), QStringList{QStringLiteral("NOTES.TXT")});
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(rk_FileSearch::gfa_FindFiles(dir.file(QStringLiteral("missing/*.*"))).isEmpty());
    EXPECT_EQ(rk_FileSearch::gfs_FolderPart(QStringLiteral("/srv/a/B*.ZIP")), QStringLiteral("/srv/a"));
    // Backslashes divide a path on every platform here, and a bare name has an empty folder part.
    EXPECT_EQ(rk_FileSearch::gfs_FolderPart(QStringLiteral("C:\\TV\\B*.ZIP")), QStringLiteral("C:\\TV"));
    EXPECT_EQ(rk_FileSearch::gfs_FolderPart(QStringLiteral("B*.ZIP")), QString());
    EXPECT_EQ(rk_FileSearch::gfs_NamePart(QStringLiteral("/srv/a/B*.ZIP")), QStringLiteral("B*.ZIP"));
}

}  // namespace
