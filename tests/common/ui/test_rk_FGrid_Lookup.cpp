// zolFwr's grid additions: fitting columns to the grid and keeping what they show whole,
// sorting by a column, and the reset of the data-lookup state.
#include "common/ui/rk_FGrid.h"

#include <QHeaderView>
#include <QTableWidget>
#include "zolGridText.h"
#include <gtest/gtest.h>

namespace {

QTableWidget* grid(const QStringList& rows, int cols = 2) {
    auto* g = new QTableWidget(static_cast<int>(rows.size()), cols);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < cols; ++c)
            g->setItem(r, c, new QTableWidgetItem(c == 0 ? rows[r] : QString::number(r)));
    return g;
}

QStringList column(QTableWidget* g, int c) {
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << g->item(r, c)->text();
    return out;
}

TEST(rk_FGrid_Lookup, FitColumnsScalesToTheGridsWidth) {
    std::unique_ptr<QTableWidget> g(grid({"a"}));
    g->resize(600, 200);
    rk_FGrid::setColWidth(g.get(), 0, 2000);
    rk_FGrid::setColWidth(g.get(), 1, 1000);
    const long width = rk_FGrid::gridWidth(g.get());
    const long before0 = rk_FGrid::colWidth(g.get(), 0), before1 = rk_FGrid::colWidth(g.get(), 1);
    const double total = before0 + before1 + 300;
    rk_FGrid::gp_FitColumnsToWidth(g.get());
    // Each column scaled by the grid's width over the columns' total and 300 twips.
    const double pixel = 1440.0 / g->logicalDpiX() + 1;
    EXPECT_NEAR(rk_FGrid::colWidth(g.get(), 0), before0 * width / total, pixel);
    EXPECT_NEAR(rk_FGrid::colWidth(g.get(), 1), before1 * width / total, pixel);
    EXPECT_GT(rk_FGrid::colWidth(g.get(), 0), before0) << "columns narrower than the grid widen";
}

TEST(rk_FGrid_Lookup, AGridTheColumnsFillKeepsItsWidths) {
    std::unique_ptr<QTableWidget> g(grid({"a"}));
    g->resize(600, 200);
    rk_FGrid::setColWidth(g.get(), 0, 2000);
    // Find a second width that makes the columns and 300 twips exactly the grid's width.
    const long width = rk_FGrid::gridWidth(g.get());
    rk_FGrid::setColWidth(g.get(), 1, width - 300 - rk_FGrid::colWidth(g.get(), 0));
    if (rk_FGrid::gfl_TotalColWidth(g.get()) + 300 != width) GTEST_SKIP() << "no exact pixel width at this DPI";
    const long w0 = rk_FGrid::colWidth(g.get(), 0), w1 = rk_FGrid::colWidth(g.get(), 1);
    rk_FGrid::gp_FitColumnsToWidth(g.get());
    EXPECT_EQ(rk_FGrid::colWidth(g.get(), 0), w0);
    EXPECT_EQ(rk_FGrid::colWidth(g.get(), 1), w1);
}

int total(const QTableWidget* g) {
    int sum = 0;
    for (int c = 0; c < g->columnCount(); ++c) sum += g->columnWidth(c);
    return sum;
}

// A value column narrower than its values takes their width from the room the others have
// above what they show; the columns keep their width together, and nothing is cut.
TEST(rk_FGrid_Lookup, KeepColumnsWholeWidensAValueColumnFromTheOthersRoom) {
    std::unique_ptr<QTableWidget> g(grid({"00001X0012", "00005X0003"}, 3));
    g->setHorizontalHeaderLabels({"ID", "Description", "Qty"});
    g->resize(600, 200);
    const int widths[3] = {30, 300, 60};
    for (int c = 0; c < 3; ++c) g->setColumnWidth(c, widths[c]);
    ASSERT_FALSE(zolGridText::cut(g.get(), 0).isEmpty()) << "the test's column does not cut its IDs";
    rk_FGrid::gp_KeepColumnsWhole(g.get(), {0, 2});
    for (int c = 0; c < 3; ++c) EXPECT_EQ(zolGridText::cut(g.get(), c), QStringList{}) << c;
    EXPECT_EQ(total(g.get()), 390);
    EXPECT_LT(g->columnWidth(1), 300) << "the wide column gave room";
}

// A caption is kept whole in any column; a column's values only when it is named. Without
// room to take, the columns grow past their width together.
TEST(rk_FGrid_Lookup, KeepColumnsWholeKeepsCaptionsAndGrowsWithoutRoom) {
    std::unique_ptr<QTableWidget> g(grid({"a long text in column one", "b"}, 2));
    g->setHorizontalHeaderLabels({"Text", "F8 Store 12 Qty"});
    g->resize(600, 200);
    g->setColumnWidth(0, 40);
    g->setColumnWidth(1, 20);
    rk_FGrid::gp_KeepColumnsWhole(g.get(), {});
    EXPECT_EQ(zolGridText::captionCut(g.get(), 1), QStringList{});
    EXPECT_FALSE(zolGridText::cut(g.get(), 0).isEmpty()) << "a column not named keeps its values as they fall";
    EXPECT_GT(total(g.get()), 60);
    rk_FGrid::gp_KeepColumnsWhole(g.get(), {0});
    EXPECT_EQ(zolGridText::cut(g.get(), 0), QStringList{});
}

TEST(rk_FGrid_Lookup, SortBySettings) {
    const QStringList rows = {"b", "10", "A", "9", "a"};
    const struct { int setting; QStringList want; } table[] = {
        {1, {"9", "10", "A", "a", "b"}},   // generic: numbers as numbers
        {2, {"b", "A", "a", "10", "9"}},   // generic descending (stable among equals)
        {3, {"b", "A", "a", "9", "10"}},   // numeric: text counts 0
        {5, {"10", "9", "A", "a", "b"}},   // text without regard to case
        {7, {"10", "9", "A", "a", "b"}},   // text with regard to case
        {8, {"b", "a", "A", "9", "10"}},
    };
    for (const auto& row : table) {
        std::unique_ptr<QTableWidget> g(grid(rows));
        rk_FGrid::gp_SortByColumn(g.get(), 0, row.setting);
        EXPECT_EQ(column(g.get(), 0), row.want) << row.setting;
        EXPECT_EQ(g->currentRow(), 0);
        EXPECT_EQ(g->currentColumn(), 0);
        // Whole rows move together.
        for (int r = 0; r < g->rowCount(); ++r)
            EXPECT_EQ(g->item(r, 1)->text(), QString::number(rows.indexOf(g->item(r, 0)->text())));
    }
}

TEST(rk_FGrid_Lookup, ResetDataLookupState) {
    rk_FGrid::giDataLookupKeyCol = 3;
    rk_FGrid::giDataLookupTable = 13;
    rk_FGrid::giDataLookupKeyKind = 4;
    rk_FGrid::gvDataLookupStart = 5;
    rk_FGrid::gDataLookupColumns[7].Caption = "SL";
    rk_FGrid::gDataLookupColumns[7].Width = 1000;
    rk_FGrid::gDataLookupPicks.resize(4);
    rk_FGrid::gp_ResetDataLookupState();
    EXPECT_EQ(rk_FGrid::giDataLookupKeyCol, -1);
    EXPECT_EQ(rk_FGrid::giDataLookupColCount, -1);
    EXPECT_EQ(rk_FGrid::giDataLookupFirstCol, -1);
    EXPECT_EQ(rk_FGrid::giDataLookupKeyNo, -1);
    EXPECT_EQ(rk_FGrid::giDataLookupKeyField, -1);
    EXPECT_EQ(rk_FGrid::giDataLookupTable, 0);
    EXPECT_EQ(rk_FGrid::giDataLookupKeyKind, 4) << "not reset";
    EXPECT_EQ(rk_FGrid::gvDataLookupStart.toString(), "");
    EXPECT_EQ(rk_FGrid::gDataLookupColumns[7].Caption, "");
    EXPECT_EQ(rk_FGrid::gDataLookupColumns[7].Width, 0);
    EXPECT_EQ(rk_FGrid::gDataLookupPicks.size(), 1u);
}

}  // namespace
