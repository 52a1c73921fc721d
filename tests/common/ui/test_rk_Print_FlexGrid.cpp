// A grid printed through the preview: header, footer, every row, the forced page breaks,
// orientation and column widths, checked in the PDF the preview's Save writes.
#include "common/rk_Print.h"
#include "common/rk_Prompt.h"
#include "common/ui/frmRKPRNT_PREVIEW.h"
#include "common/ui/rk_Print_FlexGrid.h"
#include "common/ui/zolPrintDocument.h"

#include "printPreview_helpers.h"
#include "zolTest.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QPrinter>
#include <QRegularExpression>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Pads the row number to three digits, 7 giving "R007" and 100 giving "R100", because rowsOn
// matches exactly three.
QString rowTag(int r) { return QStringLiteral("R%1").arg(r, 3, 10, QLatin1Char('0')); }

// Tags count from 1 while grid rows count from 0, so R001 sits in row 0. Odd tags read Ready and
// even ones Waiting. The blanks around the path are there for the trimming check. The table owns
// its items.
std::unique_ptr<QTableWidget> hundredRowGrid() {
    auto g = std::make_unique<QTableWidget>(100, 3);
    g->verticalHeader()->hide();
    g->setHorizontalHeaderLabels({QStringLiteral("Store"), QStringLiteral("Path"), QStringLiteral("Status")});
    for (int r = 1; r <= 100; ++r) {
        g->setItem(r - 1, 0, new QTableWidgetItem(rowTag(r)));
        g->setItem(r - 1, 1, new QTableWidgetItem(QStringLiteral("  /srv/zol/store%1  ").arg(r)));
        g->setItem(r - 1, 2, new QTableWidgetItem(r % 2 ? QStringLiteral("Ready") : QStringLiteral("Waiting")));
    }
    for (int c = 0; c < 3; ++c) g->setColumnWidth(c, 120);
    return g;
}

// The row tags printed on a page, in order.
std::vector<int> rowsOn(const QString& text) {
    std::vector<int> out;
    // The word boundaries and the three digits keep "Ready" and the store paths from being taken
    // for tags.
    static const QRegularExpression re(QStringLiteral("\\bR(\\d{3})\\b"));
    for (auto it = re.globalMatch(text); it.hasNext();) out.push_back(it.next().captured(1).toInt());
    return out;
}

// Replaces process-wide state for each test: the prompter, the print settings and the preview's
// data folder. TearDown has to undo the hooks, since they would outlive the fixture they refer to.
class PrintFlexGrid : public ::testing::Test {
protected:
    void SetUp() override {
        auto p = std::make_unique<rk_Prompt::ScriptedPrompter>();
        // Taken before the move below, after which the local pointer is empty.
        prompter = p.get();
        old = rk_Prompt::install(std::move(p));
        // Must come before the titles are assigned, or it would wipe them.
        rk_Print::reset();
        rk_Print::gsPrintTitle = QStringLiteral("Store Scheduling");
        rk_Print::gsPrintHeaderRight = QStringLiteral("12-16-2026");
        rk_Print::gsPrintFooterLeft = QStringLiteral("Corner Market");
        frmRKPRNT_PREVIEW::setDataFolderSource([this] { return dir.path(); });
    }
    void TearDown() override {
        // The source set in SetUp captures this fixture, so it has to be removed before the
        // fixture is destroyed.
        frmRKPRNT_PREVIEW::setDataFolderSource({});
        frmRKPRNT_PREVIEW::setPrinterSource({});
        rk_Prompt::install(std::move(old));
    }
    zolTest::TempDir dir;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> old;
};

TEST_F(PrintFlexGrid, HundredRowsThroughThePreviewSaveAsPdf) {
    auto g = hundredRowGrid();
    const QString pdf = dir.file(QStringLiteral("schedule.pdf"));
    int pagesShown = 0;
    bool wasModal = false;
    // Registered before printing starts, because the print call returns only once the preview has
    // been closed. Page count and modality are therefore read inside the handler.
    whenModal<frmRKPRNT_PREVIEW>([&](frmRKPRNT_PREVIEW* w) {
        pagesShown = w->vsvPrinter()->pageCount();
        wasModal = w->isModal();
        // Nested for the same reason: cmdSave_Click opens the file dialog and waits for it, so its
        // handler must already be in place.
        whenModal<QFileDialog>([&](QFileDialog* d) {
            chooseFile(d, dir.file(QStringLiteral("schedule")));  // the dialog adds ".pdf"
        });
        w->cmdSave_Click();
        // Closes the preview, which lets gp_PrintFlexGrid return.
        w->reject();
    });
    rk_Print_FlexGrid::gp_PrintFlexGrid(g.get(), 0, 0, 0, 0, 0, QString());

    EXPECT_TRUE(wasModal);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join(u'/').toStdString();
    // Stops the test on a wrong count, since the loop below reads pages 1 to 3 by number.
    ASSERT_EQ(pdfPageCount(pdf), 3);
    EXPECT_EQ(pagesShown, 3);

    std::vector<int> all;
    // The pages hold 33, 35 and 32 rows, 100 together. The first one also carries the grid's
    // header line.
    const int firstRow[] = {1, 34, 69};
    for (int page = 1; page <= 3; ++page) {
        const QString text = pdfPageText(pdf, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Store Scheduling"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("12-16-2026"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Corner Market"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1").arg(page))) << page;
        // The page number must have replaced its placeholder in the printed text.
        EXPECT_FALSE(text.contains(QStringLiteral("%d"))) << page;
        // The header line is printed once, on the first page.
        EXPECT_EQ(text.contains(QRegularExpression(QStringLiteral("Store\\s+Path\\s+Status"))), page == 1) << page;
        const std::vector<int> rows = rowsOn(text);
        ASSERT_FALSE(rows.empty()) << page;
        EXPECT_EQ(rows.front(), firstRow[page - 1]) << "page " << page << " begins with the wrong row";
        all.insert(all.end(), rows.begin(), rows.end());
    }
    // Every row once, in order, with its cells trimmed of their blanks.
    ASSERT_EQ(all.size(), 100u);
    // With the size fixed at 100, equality at each place rules out lost, doubled and swapped rows.
    for (int r = 1; r <= 100; ++r) EXPECT_EQ(all[static_cast<size_t>(r - 1)], r);
    const QString p3 = pdfPageText(pdf, 3);
    EXPECT_TRUE(p3.contains(QRegularExpression(QStringLiteral("R100\\s+/srv/zol/store100\\s+Waiting"))));
}

TEST_F(PrintFlexGrid, HiddenRowsAndColumnsPrintNothingAndTrailingTextFollowsTheTable) {
    auto g = hundredRowGrid();
    g->setRowCount(5);
    g->setColumnHidden(1, true);
    g->setRowHidden(2, true);  // grid row 3
    QString page1;
    whenModal<frmRKPRNT_PREVIEW>([&](frmRKPRNT_PREVIEW* w) {
        page1 = w->vsvPrinter()->pageText(1);
        w->reject();
    });
    rk_Print_FlexGrid::gp_PrintFlexGrid(g.get(), 2, 1, 0, 0, 0, QStringLiteral("End of list"));
    // Each cell is a line of the page text. The hidden path column and R003 leave no trace, not
    // even an empty line, and the trailing text comes after the last row.
    EXPECT_EQ(page1, QStringLiteral("Store\nStatus\nR001\nReady\nR002\nWaiting\nR004\nWaiting\nR005\nReady\nEnd of list"));
}

TEST_F(PrintFlexGrid, OrientationAndColumnWidthsFollowTheGridWidth) {
    // Narrow grid: portrait, widened to the printable width with the kept column at its own width.
    auto g = hundredRowGrid();
    g->setRowCount(2);
    // Never shown; it only supplies a print document with the default page to measure against.
    frmRKPRNT_PREVIEW probe;
    const long printable = rk_Print_FlexGrid::gfl_PrintableWidth(*probe.vsvPrinter());
    EXPECT_EQ(printable, 12240 - 2880);
    const long w0 = rk_Print_FlexGrid::gfl_ColWidthRange(g.get(), 0, 0);
    const long total = rk_Print_FlexGrid::gfl_ColWidthRange(g.get(), 0, 2);
    // A range whose first column lies after its last has no width.
    EXPECT_EQ(rk_Print_FlexGrid::gfl_ColWidthRange(g.get(), 2, 1), 0);
    const QString fmt = rk_Print_FlexGrid::gfv_TableFormat(g.get(), 1, *probe.vsvPrinter());
    // The three columns are equally wide, so an outer one gets about a third of 9360, or 3120. The
    // middle column, passed as 1, keeps its own width w0. The cast drops the fraction.
    const long scaled = static_cast<long>(double(printable) * w0 / total);
    EXPECT_EQ(fmt, QStringLiteral("<%1|<%2|<%1\n").arg(scaled).arg(w0));

    // A right-aligned header prints right-aligned.
    g->horizontalHeaderItem(2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // In the table format '<' marks a left-aligned column and '>' a right-aligned one.
    EXPECT_TRUE(rk_Print_FlexGrid::gfv_TableFormat(g.get(), 1, *probe.vsvPrinter()).contains(u'>'));

    // Wide grid: landscape, and the document says so.
    for (int c = 0; c < 3; ++c) g->setColumnWidth(c, 400);
    // Starts as the opposite of the expected value, so the test also fails if the handler never
    // runs.
    zolPrintDocument::Orientation seen = zolPrintDocument::Orientation::Portrait;
    whenModal<frmRKPRNT_PREVIEW>([&](frmRKPRNT_PREVIEW* w) {
        seen = w->vsvPrinter()->orientation();
        w->reject();
    });
    rk_Print_FlexGrid::gp_PrintFlexGrid(g.get(), 0, 0, 0, 0, 0, QString());
    EXPECT_EQ(seen, zolPrintDocument::Orientation::Landscape);
}

TEST_F(PrintFlexGrid, PrintDirectlyShowsNoWindowAndSendsTheCopiesToThePrinter) {
    const QString out = dir.file(QStringLiteral("printer.pdf"));
    // The printer writes to a PDF file, so the printed result can be read back without a device.
    frmRKPRNT_PREVIEW::setPrinterSource([&] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(out);
        return p;
    });
    auto g = hundredRowGrid();
    bool shown = false;
    QTimer spy;
    // A preview window would run its own event loop, in which this timer fires and notices it.
    QObject::connect(&spy, &QTimer::timeout, [&] {
        if (qobject_cast<frmRKPRNT_PREVIEW*>(QApplication::activeModalWidget())) shown = true;
    });
    spy.start(5);
    // The -1 asks for printing without the preview. The file below has three pages even though 2
    // is passed as the next argument.
    rk_Print_FlexGrid::gp_PrintFlexGrid(g.get(), 0, 0, -1, 2, 0, QString());
    spy.stop();
    EXPECT_FALSE(shown);
    EXPECT_EQ(pdfPageCount(out), 3);
    EXPECT_TRUE(pdfPageText(out, 2).contains(QStringLiteral("R034")));

    // No printer installed: the message, and the call still returns.
    frmRKPRNT_PREVIEW::setPrinterSource([] { return std::unique_ptr<QPrinter>(); });
    rk_Print_FlexGrid::gp_PrintFlexGrid(g.get(), 0, 0, -1, 0, 0, QString());
    // The prompter keeps all the texts it has shown, so a list of one also proves that the first
    // print raised no message.
    EXPECT_EQ(prompter->texts(), QStringList{QStringLiteral("No Windows Printers setup you must setup a Printer to Print")});
}

}  // namespace
