// The print document: flowing rows onto pages, wrapping, header and footer fields, PDF.
#include "common/ui/zolPrintDocument.h"

#include "printPreview_helpers.h"
#include "zolTest.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(PrintDocument, FullPagesBreakByThemselvesAndEveryPageRaisesItsEvents) {
    zolPrintDocument d;
    QSignalSpy starts(&d, &zolPrintDocument::pageStarted);
    QSignalSpy newPages(&d, &zolPrintDocument::newPageStarted);
    QSignalSpy ended(&d, &zolPrintDocument::documentEnded);
    d.setFontSize(12);
    d.startDoc();
    QString table = QStringLiteral("<3000|>2000\n");
    for (int r = 1; r <= 200; ++r) table += QStringLiteral("row %1|%2\n").arg(r).arg(r * 10);
    d.addTable(table);
    d.endDoc();
    ASSERT_GT(d.pageCount(), 3);
    EXPECT_EQ(starts.count(), d.pageCount());
    EXPECT_EQ(newPages.count(), d.pageCount());
    EXPECT_EQ(ended.count(), 1);
    // Every row once, in order, across the pages.
    QStringList all;
    for (int p = 1; p <= d.pageCount(); ++p) all += d.pageText(p).split(u'\n');
    ASSERT_EQ(all.size(), 400);
    EXPECT_EQ(all.first(), QStringLiteral("row 1"));
    EXPECT_EQ(all.last(), QStringLiteral("2000"));
    // Nothing is drawn over the bottom margin: the next page holds the row that did not fit.
    QRectF b;
    ASSERT_EQ(d.findText(QStringLiteral("row 200"), 1, 0, &b), d.pageCount());
    EXPECT_LE(b.bottom(), d.pageHeight() - d.marginBottom());
}

TEST(PrintDocument, LongCellsWrapInTheirColumnAndARowNeverOutgrowsAPage) {
    zolPrintDocument d;
    d.startDoc();
    d.addTable(QStringLiteral("<1500|<1500\nthe quick brown fox jumps over the lazy dog|x\n"));
    const QStringList lines = d.pageText(1).split(u'\n');
    EXPECT_GT(lines.size(), 3);  // wrapped in the narrow column
    EXPECT_EQ(lines.last(), QStringLiteral("x"));  // the second cell, after the first one's lines
    EXPECT_EQ(lines.mid(0, lines.size() - 1).join(u' '), QStringLiteral("the quick brown fox jumps over the lazy dog"));

    // A cell of thousands of lines (carriage returns: a line feed ends the table row): one
    // page-high row on a page of its own, cut at the page foot, then on.
    d.addTable(QStringLiteral("<3000\n") + QStringLiteral("line\r").repeated(5000) + QStringLiteral("\n"));
    d.addTable(QStringLiteral("<3000\nafter\n"));
    d.endDoc();
    EXPECT_EQ(d.pageCount(), 3);
    EXPECT_EQ(d.pageText(3), QStringLiteral("after"));
}

TEST(PrintDocument, HeaderFieldsAndPageNumbersInThePdf) {
    zolPrintDocument d;
    d.setHeader(QStringLiteral("Left title|Middle|Right side"));
    d.setFooter(QStringLiteral("Company|Page %d"));
    d.setOrientation(zolPrintDocument::Orientation::Landscape);
    EXPECT_EQ(d.pageWidth(), 15840);
    d.startDoc();
    d.addTable(QStringLiteral("<4000\nfirst\n"));
    d.newPage();
    d.addParagraph(QStringLiteral("second page text"));
    d.endDoc();
    zolTest::TempDir dir;
    QFile f(dir.file(QStringLiteral("d.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(d.writePdf(&f, QStringLiteral("t")));
    f.close();
    ASSERT_EQ(pdfPageCount(f.fileName()), 2);
    for (int p = 1; p <= 2; ++p) {
        const QString t = pdfPageText(f.fileName(), p);
        EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("Left title\\s+Middle\\s+Right side")))) << p;
        EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("Company\\s+Page %1").arg(p)))) << p;
    }
    EXPECT_TRUE(pdfPageText(f.fileName(), 2).contains(QStringLiteral("second page text")));
    // A discarded document has no pages and writes nothing.
    d.killDoc();
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    EXPECT_FALSE(d.writePdf(&buf, QString()));
}

TEST(PrintDocument, NothingIsDrawnOutsideADocumentAndEmptyTablesDrawNothing) {
    zolPrintDocument d;
    d.addTable(QStringLiteral("<1000\nlost\n"));
    EXPECT_EQ(d.pageCount(), 0);
    d.startDoc();
    d.addTable(QStringLiteral("<1000\n"));     // a hidden row's empty line
    d.addTable(QStringLiteral("\nno columns\n"));  // every column hidden
    EXPECT_EQ(d.pageText(1), QString());
    d.addTable(QStringLiteral("<1000\n\n"));   // one row with an empty cell
    d.addTable(QStringLiteral("<1000\nlast"));   // the grid's last row has no row separator
    EXPECT_EQ(d.pageText(1), QStringLiteral("last"));
    d.endDoc();
}

}  // namespace
