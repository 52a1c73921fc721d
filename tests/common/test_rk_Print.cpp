// Page header and footer texts, the remembered text size, and the grid printer's rules.
#include "common/rk_Print.h"


#include <gtest/gtest.h>

namespace {

struct PageValues {
    const char* title;
    const char* hCenter;
    const char* hRight;
    const char* fLeft;
    const char* fCenter;
    const char* fRight;
    const char* header;
    const char* footer;
};

class PageTexts : public ::testing::TestWithParam<PageValues> {};

TEST_P(PageTexts, HeaderAndFooterFromThePageValues) {
    const PageValues& v = GetParam();
    rk_Print::reset();
    rk_Print::gsPrintTitle = QString::fromUtf8(v.title);
    rk_Print::gsPrintHeaderCenter = QString::fromUtf8(v.hCenter);
    rk_Print::gsPrintHeaderRight = QString::fromUtf8(v.hRight);
    rk_Print::gsPrintFooterLeft = QString::fromUtf8(v.fLeft);
    rk_Print::gsPrintFooterCenter = QString::fromUtf8(v.fCenter);
    rk_Print::gsPrintFooterRight = QString::fromUtf8(v.fRight);
    EXPECT_EQ(rk_Print::gfs_PageHeader(), QString::fromUtf8(v.header));
    EXPECT_EQ(rk_Print::gfs_PageFooter(), QString::fromUtf8(v.footer));
}

INSTANTIATE_TEST_SUITE_P(
    Values, PageTexts,
    ::testing::Values(
        // What the store schedule sets: empty centre field, date on the right.
        PageValues{"Store Scheduling", "", "12-16-2026", "Corner Market  ", "", "", "Store Scheduling||12-16-2026",
                   "Corner Market  |Page %d"},
        // A blank right part leaves no right field; blanks count as empty.
        PageValues{"Log", "  ", "   ", "Co", "", "", "Log|", "Co|Page %d"},
        // Centre text then "Page %d" straight after it, in the same field.
        PageValues{"T", "Mid", "R", "Co", "Totals", "", "T|Mid|R", "Co|TotalsPage %d"},
        // A right footer part replaces the page number.
        PageValues{"T", "", "", "Co", "", "Right", "T|", "Co||Right"},
        PageValues{"", "", "", "", "", "", "|", "|Page %d"}));

TEST(RememberedFontSize, WholeNumberHalfToEvenAndOnlyAboveZeroRestores) {
    rk_Print::reset();
    double size = 14;
    rk_Print::gp_RestoreFontSize(size);
    EXPECT_EQ(size, 14);  // nothing remembered yet
    const struct { double saved; long remembered; } cases[] = {{10.5, 10}, {11.5, 12}, {12.4, 12}, {8.6, 9}, {0.4, 0}};
    for (const auto& c : cases) {
        rk_Print::gp_SaveTextSettings(c.saved);
        EXPECT_EQ(rk_Print::rememberedFontSize(), c.remembered) << c.saved;
        size = 20;
        rk_Print::gp_RestoreFontSize(size);
        EXPECT_EQ(size, c.remembered > 0 ? c.remembered : 20) << c.saved;
    }
}

TEST(Twips, ConvertAt1440PerInch) {
    EXPECT_EQ(rk_Print::twipsFromPixels(96, 96), 1440);
    EXPECT_EQ(rk_Print::twipsFromPixels(1, 96), 15);
    EXPECT_DOUBLE_EQ(rk_Print::pixelsFromTwips(720, 144), 72);
}

TEST(TableFormat, GridNarrowerThanThePageIsWidenedAndTheKeptColumnKeepsItsWidth) {
    // printable 9360, grid 1000 + 2000 + 1500 = 4500
    const std::vector<rk_Print::FormatColumn> cols = {{1000, 0}, {2000, 4}, {1500, 7}};
    EXPECT_EQ(rk_Print::tableFormat(cols, 1, 9360), QStringLiteral("<2080|^2000|>3120\n"));
    // Kept column 0: the others scale, 0 keeps 1000.
    EXPECT_EQ(rk_Print::tableFormat(cols, 0, 9360), QStringLiteral("<1000|^4160|>3120\n"));
}

TEST(TableFormat, GridWiderThanThePageIsNarrowedKeptColumnIncluded) {
    // landscape printable 12960, grid 20000: every column x 0.648, truncated.
    const std::vector<rk_Print::FormatColumn> cols = {{5000, 9}, {7001, 2}, {7999, 8}};
    EXPECT_EQ(rk_Print::tableFormat(cols, 1, 12960), QStringLiteral("<3240|<4536|>5183\n"));
}

TEST(TableFormat, HiddenColumnsAndAlignmentCodes) {
    const std::vector<rk_Print::FormatColumn> cols = {{1440, 3}, {0, 0}, {1440, 6}, {1440, 12}};
    EXPECT_EQ(rk_Print::tableFormat(cols, -1, 4320), QStringLiteral("^1440|>1440|<1440\n"));
    EXPECT_EQ(rk_Print::tableFormat({{0, 0}, {0, 0}}, 0, 9360), QStringLiteral("\n"));
    const struct { int code; char16_t want; } aligns[] = {{0, u'<'}, {2, u'<'}, {3, u'^'}, {5, u'^'},
                                                          {6, u'>'}, {8, u'>'}, {9, u'<'}, {-1, u'<'}};
    for (const auto& a : aligns) EXPECT_EQ(rk_Print::alignmentCode(a.code), QChar(a.want)) << a.code;
}

TEST(TableLine, ShownColumnsTrimmedOfBlanksOnlyFixedColumnsAlways) {
    const QStringList cells = {"  a ", "hidden", " b\t", "c"};
    EXPECT_EQ(rk_Print::tableLine(cells, {100, 0, 100, 100}, 0), QStringLiteral("a|b\t|c"));
    // A fixed column prints even at width 0.
    EXPECT_EQ(rk_Print::tableLine(cells, {0, 0, 100, 0}, 1), QStringLiteral("a|b\t"));
}

TEST(ForcedPageBreaks, FallEveryThirtyFiveRowsButNotAtTheFirstDataRows) {
    // A grid of 100 data rows and one header row: breaks while at rows 35 and 70, that
    // is before the lines of grid rows 34 and 69.
    std::vector<int> at;
    for (int r = 1; r <= 100; ++r)
        if (rk_Print::forcesPageBreak(r, 1)) at.push_back(r);
    EXPECT_EQ(at, (std::vector<int>{35, 70}));
    EXPECT_FALSE(rk_Print::forcesPageBreak(0, 0));
    EXPECT_FALSE(rk_Print::forcesPageBreak(35, 34));  // the row after the fixed rows
    EXPECT_TRUE(rk_Print::forcesPageBreak(105, 1));
}

}  // namespace
