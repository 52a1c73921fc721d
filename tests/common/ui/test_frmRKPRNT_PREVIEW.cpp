// The print preview window: paging keys, zoom box, find, print, save, close.
#include "common/rk_Print.h"
#include "common/rk_Prompt.h"
#include "common/ui/frmRKPRNT_PREVIEW.h"
#include "common/ui/zolPrintDocument.h"

#include "printPreview_helpers.h"
#include "common/rk_Files.h"
#include "zolTest.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A document of `rows` one-line table rows, `perPage` to a page, shown modelessly.
void drawRows(frmRKPRNT_PREVIEW& w, int rows, int perPage) {
    zolPrintDocument& d = *w.vsvPrinter();
    d.setHeader(QStringLiteral("Log|Viewer|today"));
    d.setFooter(QStringLiteral("Corner Market|Page %d"));
    d.setFontSize(11);
    d.startDoc();
    for (int r = 1; r <= rows; ++r) {
        if (r > 1 && (r - 1) % perPage == 0) d.newPage();
        d.addTable(QStringLiteral("<2000|<4000\nLine %1|%2\n")
                       .arg(r)
                       .arg(r % 10 == 0 ? QStringLiteral("needle in row") : QStringLiteral("hay")));
    }
    d.endDoc();
}

class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        auto p = std::make_unique<rk_Prompt::ScriptedPrompter>();
        prompter = p.get();
        old = rk_Prompt::install(std::move(p));
        frmRKPRNT_PREVIEW::setDataFolderSource([this] { return dir.path(); });
        w = std::make_unique<frmRKPRNT_PREVIEW>();
    }
    void TearDown() override {
        w.reset();
        frmRKPRNT_PREVIEW::setDataFolderSource({});
        frmRKPRNT_PREVIEW::setPrinterSource({});
        rk_Prompt::install(std::move(old));
    }
    // The page view: a control of the window that takes no keys of its own.
    QWidget* focusTarget() { return w->findChild<QScrollArea*>(); }
    QComboBox* zoomBox() { return w->findChild<QComboBox*>(); }
    QLineEdit* findBox() {
        for (auto* e : w->findChildren<QLineEdit*>())
            if (e != zoomBox()->lineEdit()) return e;
        return nullptr;
    }
    QPushButton* buttonNamed(const QString& caption) {
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->text() == caption) return b;
        return nullptr;
    }
    void useTestPrinter(const QString& file) {
        frmRKPRNT_PREVIEW::setPrinterSource([file] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(file);
            return p;
        });
    }

    zolTest::TempDir dir;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> old;
    std::unique_ptr<frmRKPRNT_PREVIEW> w;
};

TEST_F(Preview, PagingKeysMoveThroughAMultiPageDocument) {
    drawRows(*w, 40, 10);
    ASSERT_TRUE(w->isVisible());
    ASSERT_EQ(w->vsvPrinter()->pageCount(), 4);
    EXPECT_TRUE(w->multiPage());
    EXPECT_EQ(w->shownPage(), 1);
    EXPECT_EQ(w->pageLabel(), QStringLiteral("Page 1 of 4"));
    QWidget* t = focusTarget();
    const struct { Qt::Key key; int page; } steps[] = {{Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3}, {Qt::Key_PageUp, 2},
                                                       {Qt::Key_End, 4},      {Qt::Key_PageDown, 4}, {Qt::Key_Home, 1},
                                                       {Qt::Key_PageUp, 1}};
    for (const auto& s : steps) {
        QTest::keyClick(t, s.key);
        EXPECT_EQ(w->shownPage(), s.page) << s.key;
    }
    // The window sees the keys first, also while the find box has the focus.
    QTest::keyClick(findBox(), Qt::Key_End);
    EXPECT_EQ(w->shownPage(), 4);
    EXPECT_EQ(w->pageLabel(), QStringLiteral("Page 4 of 4"));
    EXPECT_TRUE(buttonNamed(QStringLiteral("&Next"))->isEnabled());

    // Esc closes a multi-page document and discards it.
    QTest::keyClick(t, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->vsvPrinter()->pageCount(), 0);
}

TEST_F(Preview, OnePageDocumentLeavesPagingKeysToTheControlsAndEscCancels) {
    drawRows(*w, 3, 10);
    ASSERT_EQ(w->vsvPrinter()->pageCount(), 1);
    EXPECT_FALSE(w->multiPage());
    for (const char* b : {"&First", "&Next", "Pre&vious", "&Last"}) EXPECT_FALSE(buttonNamed(QString::fromLatin1(b))->isEnabled()) << b;
    QLineEdit* box = findBox();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("abc"));
    QTest::keyClick(box, Qt::Key_Home);  // reaches the box: the cursor goes to the start
    EXPECT_EQ(box->cursorPosition(), 0);
    EXPECT_EQ(w->shownPage(), 1);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(Preview, ZoomBoxTypedValuesAreClampedAndShownInThreeCharacters) {
    drawRows(*w, 3, 10);
    QComboBox* z = zoomBox();
    EXPECT_EQ(w->zoom(), 100);
    EXPECT_EQ(w->zoomText(), QStringLiteral("100%"));
    QLineEdit* e = z->lineEdit();
    const struct { const char* typed; double zoom; const char* shown; } cases[] = {
        {"5", 10, " 10%"}, {"450", 300, "300%"}, {"75", 75, " 75%"}, {"1x2", 12, " 12%"}};
    for (const auto& c : cases) {
        e->setFocus();
        QTest::keyClicks(e, QString::fromLatin1(c.typed));  // a digit after "%" starts a new value
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_EQ(w->zoom(), c.zoom) << c.typed;
        EXPECT_EQ(w->zoomText(), QString::fromLatin1(c.shown)) << c.typed;
    }
    // Enter on a box still showing "%" changes nothing; an emptied box keeps the zoom.
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(w->zoom(), 12);
    e->clear();
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(w->zoom(), 12);
    EXPECT_EQ(w->zoomText(), QStringLiteral(" 12%"));
    // Choosing an entry of the list: entry i gives 25 x i + 25.
    z->setCurrentIndex(5);
    emit z->activated(5);
    EXPECT_EQ(w->zoom(), 150);
    EXPECT_EQ(w->zoomText(), QStringLiteral("150%"));
    // The page grows with the zoom.
    QWidget* page = w->findChild<QScrollArea*>()->widget();
    ASSERT_NE(page, nullptr);
    const int wide = page->width();
    w->setZoom(50);
    EXPECT_LT(page->width(), wide / 2);
    EXPECT_EQ(w->zoomText(), QStringLiteral(" 50%"));
}

TEST_F(Preview, FindWalksThroughTheMatchesAndStartsOverAfterNotFound) {
    drawRows(*w, 40, 10);  // "needle" on rows 10, 20, 30, 40: one on each page
    QLineEdit* box = findBox();
    QPushButton* find = buttonNamed(QStringLiteral("&Find"));
    QPushButton* next = buttonNamed(QStringLiteral("Find Next"));
    EXPECT_TRUE(find->isEnabled());
    EXPECT_FALSE(next->isEnabled());

    // Blanks only: the message, nothing searched.
    QTest::keyClicks(box, QStringLiteral("  "));
    find->click();
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].text, QStringLiteral("Please enter value for which to search"));
    EXPECT_EQ(prompter->shown[0].title, QStringLiteral("Search for ???"));

    box->setText(QStringLiteral("NEEDLE"));  // case is ignored
    EXPECT_TRUE(next->isEnabled());
    find->click();
    EXPECT_EQ(w->shownPage(), 1);
    const QRectF first = w->foundBounds();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_GT(first.left(), 1440 + 2000);  // in the second column
    for (int page = 2; page <= 4; ++page) {
        QTest::keyClick(focusTarget(), Qt::Key_F3);
        EXPECT_EQ(w->shownPage(), page);
    }
    QTest::keyClick(focusTarget(), Qt::Key_F3);
    ASSERT_EQ(prompter->shown.size(), 2u);
    EXPECT_EQ(prompter->shown[1].text,
              QStringLiteral("The document has been searched.\nCannot find the string 'NEEDLE'"));
    EXPECT_EQ(prompter->shown[1].title, QStringLiteral("Not Found"));
    EXPECT_EQ(prompter->shown[1].icon, rk_Prompt::Icon::Information);
    // Find Next after not found starts from the beginning.
    next->click();
    EXPECT_EQ(w->shownPage(), 1);
    EXPECT_EQ(w->foundBounds(), first);

    // Emptying the box switches both buttons off.
    box->clear();
    EXPECT_FALSE(find->isEnabled());
    EXPECT_FALSE(next->isEnabled());
}

TEST_F(Preview, FindNextMovesDownTheSamePage) {
    zolPrintDocument& d = *w->vsvPrinter();
    d.startDoc();
    d.addTable(QStringLiteral("<3000\nalpha one\nbeta\nalpha two\n"));
    d.endDoc();
    findBox()->setText(QStringLiteral("alpha"));
    w->findFirst();
    const QRectF a = w->foundBounds();
    w->findNext();
    const QRectF b = w->foundBounds();
    EXPECT_GT(b.top(), a.bottom() - 1);
    EXPECT_TRUE(prompter->shown.empty());
    EXPECT_EQ(d.pageText(1), QStringLiteral("alpha one\nbeta\nalpha two"));
}

TEST_F(Preview, PrintAllCurrentPageAndThePrintControlsComeBackAfterAnError) {
    drawRows(*w, 40, 10);
    const QString out = dir.file(QStringLiteral("printed.pdf"));
    useTestPrinter(out);
    QTest::keyClick(focusTarget(), Qt::Key_F9);  // all pages
    EXPECT_EQ(pdfPageCount(out), 4);
    QFile::remove(out);
    w->moveNext();
    w->moveNext();
    w->printCurrentPage();  // "&Current Page"
    ASSERT_EQ(pdfPageCount(out), 1);
    EXPECT_TRUE(pdfPageText(out, 1).contains(QStringLiteral("Line 21")));
    EXPECT_TRUE(pdfPageText(out, 1).contains(QStringLiteral("Page 3")));

    // No printer: the message, then the print controls are back.
    QPushButton* print = buttonNamed(QStringLiteral(" &Print"));
    frmRKPRNT_PREVIEW::setPrinterSource([] { return std::unique_ptr<QPrinter>(); });
    print->click();
    EXPECT_EQ(prompter->texts(), QStringList{QStringLiteral("No Windows Printers setup you must setup a Printer to Print")});
    EXPECT_TRUE(print->isEnabled());
    // A printer that cannot take the document (an unwritable output): controls back too.
    useTestPrinter(dir.file(QStringLiteral("no/such/folder/out.pdf")));
    print->click();
    EXPECT_TRUE(print->isEnabled());
    // Printer set-up without a printer: the same message, no dialog.
    prompter->shown.clear();
    frmRKPRNT_PREVIEW::setPrinterSource([] { return std::unique_ptr<QPrinter>(); });
    w->printerSetup();
    EXPECT_EQ(prompter->texts(), QStringList{QStringLiteral("No Windows Printers setup you must setup a Printer to Print")});
    // DisablePrint keeps them off.
    w->DisablePrint = true;
    w->enable_print();
    EXPECT_FALSE(print->isEnabled());
}

TEST_F(Preview, SaveWritesThePdfChosenInTheSaveDialog) {
    drawRows(*w, 25, 10);
    QString startDir, suffix;
    whenModal<QFileDialog>([&](QFileDialog* d) {
        startDir = d->directory().absolutePath();
        suffix = d->defaultSuffix();
        chooseFile(d, dir.file(QStringLiteral("log")));
    });
    QTest::keyClick(focusTarget(), Qt::Key_F7);
    EXPECT_EQ(startDir, QDir(dir.path()).absolutePath());
    EXPECT_EQ(suffix, QStringLiteral("pdf"));
    const QString pdf = dir.file(QStringLiteral("log.pdf"));
    ASSERT_EQ(pdfPageCount(pdf), 3);
    EXPECT_TRUE(pdfPageText(pdf, 3).contains(QStringLiteral("Line 25")));
    EXPECT_TRUE(pdfPageText(pdf, 1).contains(QStringLiteral("Viewer")));

    // A cancelled dialog writes nothing.
    QFile::remove(pdf);
    whenModal<QFileDialog>([&](QFileDialog* d) { d->reject(); });
    w->cmdSave_Click();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(Preview, PriceLevelFileMovesToCsvOrIsDroppedBeforeThePdf) {
    drawRows(*w, 3, 10);
    const QString tmp = dir.file(QStringLiteral("priceLevel.tmp"));
    const QString csv = dir.file(QStringLiteral("priceLevel.csv"));

    // Yes, the proposed name exists, No to overwrite, then a new name: moved there.
    zolTest::writeAll(tmp, "1,2,3\r\n");
    zolTest::writeAll(csv, "old");
    const QString other = dir.file(QStringLiteral("levels.csv"));
    prompter->queueAnswer(rk_Prompt::Answer::Yes);
    prompter->queueInput(csv);
    prompter->queueAnswer(rk_Prompt::Answer::No);
    prompter->queueInput(other);
    w->cmdSave_Click();
    EXPECT_EQ(prompter->texts(), (QStringList{QStringLiteral("Save as csv file for import into Excel"),
                                              csv + QStringLiteral("already exists. Overwrite?")}));
    EXPECT_EQ(prompter->prompts, (QStringList{QStringLiteral("Save file as:"), QStringLiteral("Save file as:")}));
    EXPECT_EQ(zolTest::readAll(other), QByteArray("1,2,3\r\n"));
    EXPECT_EQ(zolTest::readAll(csv), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(tmp));

    // Yes and overwrite: the old CSV is replaced.
    zolTest::writeAll(tmp, "new");
    prompter->queueAnswer(rk_Prompt::Answer::Yes);
    prompter->queueInput(csv);
    prompter->queueAnswer(rk_Prompt::Answer::Yes);
    w->cmdSave_Click();
    EXPECT_EQ(zolTest::readAll(csv), QByteArray("new"));

    // Yes, then a cancelled name: nothing is moved.
    zolTest::writeAll(tmp, "keep");
    prompter->queueAnswer(rk_Prompt::Answer::Yes);
    prompter->queueInput(QString());
    w->cmdSave_Click();
    EXPECT_EQ(zolTest::readAll(tmp), QByteArray("keep"));

    // No: the file is deleted and the PDF save dialog follows.
    prompter->queueAnswer(rk_Prompt::Answer::No);
    bool dialog = false;
    whenModal<QFileDialog>([&](QFileDialog* d) {
        dialog = true;
        d->reject();
    });
    w->cmdSave_Click();
    EXPECT_TRUE(dialog);
    EXPECT_FALSE(QFileInfo::exists(tmp));
}

// The price-level file is found without regard to case and moved or deleted under the
// name it has; the data folder comes from the common library's source when no test names
// one, and the save dialog starts there.
TEST_F(Preview, PriceLevelFileOfAnyCaseIsMovedOrDeletedUnderItsOwnName) {
    drawRows(*w, 3, 10);
    frmRKPRNT_PREVIEW::setDataFolderSource({});
    rk_Files::gp_SetDataFolderSource([this] { return dir.path(); });
    const QString tmp = dir.file(QStringLiteral("PRICELEVEL.TMP"));
    const QString moved = dir.file(QStringLiteral("moved.csv"));
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        prompter->shown.clear();
        ASSERT_TRUE(zolTest::writeAll(tmp, "1,2,3\r\n"));
        prompter->queueAnswer(yes ? rk_Prompt::Answer::Yes : rk_Prompt::Answer::No);
        if (yes) prompter->queueInput(moved);
        QString start;
        whenModal<QFileDialog>([&](QFileDialog* d) {
            start = d->directory().absolutePath();
            d->reject();
        });
        w->cmdSave_Click();
        EXPECT_EQ(prompter->texts().value(0), QStringLiteral("Save as csv file for import into Excel"));
        EXPECT_FALSE(QFileInfo::exists(tmp));
        if (yes) EXPECT_EQ(zolTest::readAll(moved), QByteArray("1,2,3\r\n"));
        else EXPECT_EQ(start, QDir(dir.path()).absolutePath()) << "the save dialog starts in the data folder";
    }
    rk_Files::gp_SetDataFolderSource({});
}

TEST_F(Preview, FontSizeSurvivesPageBreaksAndTheWindowShowsOnlyWithPages) {
    zolPrintDocument& d = *w->vsvPrinter();
    d.setFontSize(10.5);
    d.startDoc();
    EXPECT_EQ(rk_Print::rememberedFontSize(), 10);
    d.setFontSize(18);
    d.newPage();  // the page start remembers 18, the new page restores it
    EXPECT_EQ(d.fontSize(), 18);
    d.killDoc();
    d.startDoc();
    d.killDoc();
    EXPECT_FALSE(w->isVisible());

    // The preview switch off: no window, the printer gets the document.
    const QString out = dir.file(QStringLiteral("direct.pdf"));
    useTestPrinter(out);
    w->vsvPrinter()->setPreview(false);
    drawRows(*w, 12, 10);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(pdfPageCount(out), 2);
}

TEST_F(Preview, ModalModeOneWaitsUntilTheWindowCloses) {
    w->ModalMode = 1;
    bool sawModal = false;
    whenModal<frmRKPRNT_PREVIEW>([&](frmRKPRNT_PREVIEW* f) {
        sawModal = f == w.get() && f->isVisible();
        QTest::keyClick(f, Qt::Key_Escape);
    });
    drawRows(*w, 3, 10);  // returns only when closed
    EXPECT_TRUE(sawModal);
    EXPECT_FALSE(w->isVisible());
}

}  // namespace
