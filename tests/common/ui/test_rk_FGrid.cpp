// Grid routines over a Qt table: selection, bold header, row heights, stretched column.
#include "common/rk_Print.h"
#include "common/ui/rk_FGrid.h"
#include "common/ui/rk_StdGrid.h"


#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Builds a shown grid whose cell texts carry the grid's own row numbers: table row 2 holds "r3c0",
// because the header counts as row 0. The table owns the items, and the caller owns the table.
std::unique_ptr<QTableWidget> makeGrid(int dataRows, int cols) {
    auto g = std::make_unique<QTableWidget>(dataRows, cols);
    g->verticalHeader()->hide();
    g->resize(600, 300);
    for (int c = 0; c < cols; ++c) g->setHorizontalHeaderItem(c, new QTableWidgetItem(QStringLiteral("H%1").arg(c)));
    for (int r = 0; r < dataRows; ++r)
        for (int c = 0; c < cols; ++c) g->setItem(r, c, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(r + 1).arg(c)));
    // Shown so that the table is laid out; the scrolling and visibility checks depend on real row
    // positions.
    g->show();
    return g;
}

// Selected columns of data row `row` (grid numbering, 1 = first data row).
std::vector<int> selectedColumns(const QTableWidget& g, int row) {
    std::vector<int> out;
    // The model leaves the header out of its rows, hence row - 1.
    for (int c = 0; c < g.columnCount(); ++c)
        if (g.selectionModel()->isSelected(g.model()->index(row - 1, c))) out.push_back(c);
    return out;
}

// A twip is 1/1440 inch, so 100 pixels at 96 DPI are 1500 twips.
long px2tw(const QWidget& w, int px) { return rk_Print::twipsFromPixels(px, w.logicalDpiX()); }

TEST(FGrid, RowsColsAndTextMatrixSeeTheHeaderAsRowZero) {
    auto g = makeGrid(3, 2);
    EXPECT_EQ(rk_FGrid::rows(g.get()), 4);
    EXPECT_EQ(rk_FGrid::cols(g.get()), 2);
    EXPECT_EQ(rk_FGrid::textMatrix(g.get(), 0, 1), QStringLiteral("H1"));
    EXPECT_EQ(rk_FGrid::textMatrix(g.get(), 3, 0), QStringLiteral("r3c0"));
    // QTableWidget has no fixed columns of its own, so the count travels as a dynamic property.
    g->setProperty("FixedCols", 1);
    EXPECT_EQ(rk_FGrid::fixedCols(g.get()), 1);
}

TEST(FGrid, TotalColWidthCountsHiddenColumnsAsZero) {
    auto g = makeGrid(1, 3);
    g->setColumnWidth(0, 100);
    g->setColumnWidth(1, 40);
    g->setColumnWidth(2, 60);
    // The hidden column's 40 pixels drop out, which leaves 100 + 60 in the total.
    g->setColumnHidden(1, true);
    EXPECT_EQ(rk_FGrid::colWidth(g.get(), 1), 0);
    EXPECT_EQ(rk_FGrid::gfl_TotalColWidth(g.get()), px2tw(*g, 100) + px2tw(*g, 60));
}

TEST(FGrid, SelectFirstRowSpansColumnZeroToTheGivenColumn) {
    auto g = makeGrid(50, 4);
    // Moves row 1 out of view first, so the last check proves that selecting it also scrolls back.
    g->scrollToBottom();
    rk_FGrid::gp_SelectFirstRow(g.get(), 2);
    EXPECT_EQ(rk_FGrid::currentRow(g.get()), 1);
    EXPECT_EQ(g->currentColumn(), 0);
    EXPECT_EQ(selectedColumns(*g, 1), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(rk_FGrid::rowIsVisible(g.get(), 1));
}

TEST(FGrid, HeaderOnlyGridOnlySwitchesTheSelectionOffButTheHeaderStillGoesBold) {
    auto g = makeGrid(0, 3);
    // With no data rows there is nothing to select, and both calls must cope with that.
    rk_FGrid::gp_SelectFirstRow(g.get(), 2);
    rk_FGrid::gp_ShowCurrentRow(g.get(), 2);
    EXPECT_TRUE(g->selectionModel()->selectedIndexes().isEmpty());
    rk_FGrid::gp_BoldHeaderRow(g.get());
    EXPECT_TRUE(g->horizontalHeader()->font().bold());
    EXPECT_TRUE(g->horizontalHeaderItem(0)->font().bold());
}

TEST(FGrid, BoldHeaderRowThenSelectsTheFirstRowAcrossAllColumns) {
    auto g = makeGrid(5, 3);
    rk_FGrid::gp_BoldHeaderRow(g.get());
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(g->horizontalHeaderItem(c)->font().bold()) << c;
    EXPECT_EQ(selectedColumns(*g, 1), (std::vector<int>{0, 1, 2}));
}

TEST(FGrid, ShowCurrentRowScrollsOnlyWhenOutOfViewAndSelectsFromColumnOne) {
    auto g = makeGrid(200, 4);
    // A visible current row: the first row shown stays where it is.
    g->setCurrentCell(2, 3);
    // rowAt(0) gives the table row at the top edge of the viewport, counted from 0.
    const int topBefore = g->rowAt(0);
    rk_FGrid::gp_ShowCurrentRow(g.get(), 3);
    EXPECT_EQ(g->rowAt(0), topBefore);
    EXPECT_EQ(g->currentColumn(), 1);
    EXPECT_EQ(selectedColumns(*g, 3), (std::vector<int>{1, 2, 3}));
    // A row far below comes to the top.
    g->setCurrentCell(150, 0);
    // Making row 150 current scrolls it into view, so the grid is sent back to the top to put it
    // out of sight again.
    g->scrollToTop();
    rk_FGrid::gp_ShowCurrentRow(g.get(), 2);
    // Table row 150 is grid row 151, which is why the next check uses the higher number.
    EXPECT_EQ(g->rowAt(0), 150);
    EXPECT_EQ(selectedColumns(*g, 151), (std::vector<int>{1, 2}));
}

TEST(FGrid, FitRowHeightCountsLineBreaksAndIsCapped) {
    // Each line break counts 250 twips, with a floor of 500, and "\r\n" is one break: three breaks
    // give 750, four give 1000. 131 breaks give 131 x 250 = 32750, exactly the cap.
    const struct { QString text; long twips; } cases[] = {
        {QString(), 500},
        {QStringLiteral("one"), 500},
        {QStringLiteral("1\r\n2"), 500},
        {QStringLiteral("1\r\n2\r\n3"), 500},
        {QStringLiteral("1\r2\r3\r4"), 750},
        {QStringLiteral("1\n2\n3\n4\n5"), 1000},
        {QStringLiteral("x\r\n").repeated(131), 32750},
        // Past what a 16-bit height holds: capped, never a wrapped or negative height.
        {QStringLiteral("x\r\n").repeated(5000), 32750},
    };
    for (const auto& c : cases) EXPECT_EQ(rk_FGrid::fitRowHeightTwips(c.text), c.twips) << c.text.size();

    auto g = makeGrid(2, 2);
    g->item(1, 1)->setText(QStringLiteral("a\nb\nc\nd\ne"));
    // Grid row 2 is table row 1, whose five lines hold four breaks, hence 1000 twips.
    rk_FGrid::gp_FitRowHeight(g.get(), 2, 1);
    EXPECT_EQ(g->rowHeight(1), std::lround(rk_Print::pixelsFromTwips(1000, g->logicalDpiY())));
    // Uncapped, 100000 breaks would ask for 25,000,000 twips.
    g->item(0, 0)->setText(QStringLiteral("\n").repeated(100000));
    rk_FGrid::gp_FitRowHeight(g.get(), 1, 0);
    EXPECT_EQ(g->rowHeight(0), std::lround(rk_Print::pixelsFromTwips(32750, g->logicalDpiY())));
}

TEST(StdGrid, StretchColumnFillsTheGridWithAFloorAtTheMinimum) {
    auto g = makeGrid(3, 3);
    const double dpi = g->logicalDpiX();
    g->resize(static_cast<int>(std::lround(rk_Print::pixelsFromTwips(8010, dpi))), 300);
    g->setColumnWidth(0, static_cast<int>(std::lround(rk_Print::pixelsFromTwips(1500, dpi))));
    g->setColumnWidth(2, static_cast<int>(std::lround(rk_Print::pixelsFromTwips(1500, dpi))));
    const long others = rk_FGrid::colWidth(g.get(), 0) + rk_FGrid::colWidth(g.get(), 2);
    // The stretched column gets what the other columns leave, less a reserve of 240 twips.
    const long want = rk_FGrid::gridWidth(g.get()) - (others + 240);
    rk_StdGrid::gp_StretchColumn(g.get(), 1, 1000);
    // Widths are set in whole pixels, so the result may be off by one pixel's worth of twips, 15
    // at 96 DPI.
    EXPECT_NEAR(rk_FGrid::colWidth(g.get(), 1), want, 1440 / dpi);
    EXPECT_NEAR(want, 8010 - 3000 - 240, 2 * 1440 / dpi);
    // The free room is about 8010 - 3000 - 240 = 4770 twips, so a minimum of 6000 wins even though
    // the columns then exceed the grid's width.
    rk_StdGrid::gp_StretchColumn(g.get(), 1, 6000);
    EXPECT_NEAR(rk_FGrid::colWidth(g.get(), 1), 6000, 1440 / dpi);

    QTableWidget empty;
    rk_StdGrid::gp_StretchColumn(&empty, 0, 6000);  // no columns: nothing to do
    EXPECT_EQ(empty.columnCount(), 0);
}

}  // namespace
