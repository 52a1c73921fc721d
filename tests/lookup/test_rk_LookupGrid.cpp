// The lookup grid shown over a page of texts its owner keeps: what it reads and writes
// there, what stays its own, and what the view is told.
#include "lookup/rk_LookupGrid.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The model cells (model row = grid row - 1) each dataChanged signal of `spy` covered.
QStringList spans(const QSignalSpy& spy) {
    QStringList out;
    for (const QList<QVariant>& s : spy) {
        const auto a = s.at(0).value<QModelIndex>(), b = s.at(1).value<QModelIndex>();
        out << QStringLiteral("%1,%2-%3,%4").arg(a.row()).arg(a.column()).arg(b.row()).arg(b.column());
    }
    return out;
}

struct PageGrid : testing::Test {
    rk_LookupGrid grid;
    // Rows 0 .. 4 as the lookup sizes its page (one row more than the grid's data rows);
    // row 3 is shorter than the grid is wide, so the grid keeps that row itself.
    QVector<QVector<QString>> page{{}, {"a", "b", "c", "-"}, {"d", "e", "f", "-"}, {"g", "h"}, {"i", "j", "k", "-"}};
    void SetUp() override {
        grid.setRows(4);
        grid.setCols(3);
        grid.setTextMatrix(0, 1, "Caption");
        grid.setTextMatrix(3, 1, "own");
        grid.showPage(&page);
    }
};

TEST_F(PageGrid, ReadsAndWritesTheRowsThePageHoldsInFull) {
    struct Cell {
        int row, col;
        const char* shown;
    };
    for (const Cell& c : {Cell{0, 1, "Caption"}, Cell{1, 0, "a"}, Cell{2, 2, "f"}, Cell{3, 0, ""}, Cell{3, 1, "own"}, Cell{4, 0, ""}}) {
        EXPECT_EQ(grid.TextMatrix(c.row, c.col), c.shown) << c.row << "," << c.col;
        if (c.row >= 1) EXPECT_EQ(grid.data(grid.index(c.row - 1, c.col)).toString(), c.shown) << c.row << "," << c.col;
    }
    EXPECT_EQ(grid.headerData(1, Qt::Horizontal).toString(), "Caption");

    QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);
    grid.setTextMatrix(2, 0, "x");  // a page row: written there
    grid.setTextMatrix(3, 0, "y");  // the grid's own row: the page row stays as it is
    grid.setTextMatrix(1, 1, "b");  // unchanged: no signal
    EXPECT_EQ(page[2][0], "x");
    EXPECT_EQ(page[3], (QVector<QString>{"g", "h"}));
    EXPECT_EQ(grid.TextMatrix(3, 0), "y");
    EXPECT_EQ(spans(changed), (QStringList{"1,0-1,0", "2,0-2,0"}));

    // Rows that share their texts (a page shifted by one row) part when one is written.
    page[2] = page[1];
    grid.setTextMatrix(2, 1, "z");
    EXPECT_EQ(page[1], (QVector<QString>{"a", "b", "c", "-"}));
    EXPECT_EQ(page[2], (QVector<QString>{"a", "z", "c", "-"}));

    grid.showPage(nullptr);
    EXPECT_EQ(grid.TextMatrix(1, 0), "");
    EXPECT_EQ(grid.TextMatrix(3, 0), "y");
}

TEST_F(PageGrid, TellsTheViewOfPageRowsItsOwnerChanged) {
    QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);
    // The owner rewrote a page row and passes it: the row's cells from the first column given.
    page[1][2] = "C";
    grid.setRowTexts(1, 1, page[1]);
    EXPECT_EQ(grid.TextMatrix(1, 2), "C");
    // Another row's texts are copied in, only the cells that differ signalled.
    grid.setRowTexts(2, 0, QVector<QString>{"d", "E", "f"});
    EXPECT_EQ(page[2][1], "E");
    // Rows the owner emptied already are still signalled as one block; a row of the grid's
    // own is emptied by the grid.
    page[1] = QVector<QString>(4);
    page[2] = QVector<QString>(4);
    grid.clearRows(1, 3);
    EXPECT_EQ(grid.TextMatrix(3, 1), "");
    EXPECT_EQ(page[3], (QVector<QString>{"g", "h"}));
    EXPECT_EQ(spans(changed), (QStringList{"0,1-0,2", "1,1-1,1", "0,0-2,2"}));

    // Without a page, a block already empty tells the view nothing.
    grid.showPage(nullptr);
    grid.clearRows(1, 3);
    EXPECT_EQ(changed.size(), 3);
}

}  // namespace
