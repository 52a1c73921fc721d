// zolFwr's store paths windows offscreen: Add's proposals, Change, the duplicate and
// missing-path refusals, Delete of the only row, every change written at once (export
// and import folders of the host-communications program kept), F3, F9, and a picture of
// each window.
#include "../../common/ui/printPreview_helpers.h"
#include "common/rk_Prompt.h"
#include "common/ui/frmRKPRNT_PREVIEW.h"
#include "common/ui/zolPrintDocument.h"
#include "station/clsDataPath.h"
#include "station/ui/frmRKFILE_PATH.h"
#include "tables/zolDBRK_Common.h"
#include "transfer/fwrGlobal.h"
#include "transfer/ui/frmStore_DataPath_Edit.h"
#include "transfer/ui/frmStore_Paths.h"
#include "transport/rk_Stores_Path.h"
#include "zolTest.h"

#include <QDate>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary data folder, a prompter that records messages instead of
// opening boxes, and a fresh set of the process-wide objects. Those objects are reset both before
// and after a test, so no test depends on what ran earlier or leaves its folder behind in a
// global.
class FwrStorePaths : public ::testing::Test {
protected:
    void SetUp() override {
        resetGoDataPath();
        // The data path is set after its own reset, which would otherwise drop it; from here
        // STORES.PTH is looked for in the test's folder.
        goDataPath().setDataPath(data.path());
        rk_Stores_Path::reset();
        fwrGlobal::reset();
        zolDBRK_Common::module().reset();
        zolDBRK_Common::gCommonRec.Cname = QStringLiteral("Harbor Goods Ltd");
        // The raw pointer is kept for queries such as texts(), while ownership goes to install()
        // on the next line. It may be used only while this prompter is installed.
        prompter = new rk_Prompt::ScriptedPrompter;
        previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
    }
    void TearDown() override {
        // Putting the earlier prompter back ends the scripted one's time in place, so `prompter`
        // must not be read after this.
        rk_Prompt::install(std::move(previous));
        // The F9 test installs a printer source that captures its own locals by reference. It is
        // cleared here because those locals are gone once the test body has returned.
        frmRKPRNT_PREVIEW::setPrinterSource({});
        rk_Stores_Path::reset();
        fwrGlobal::reset();
        zolDBRK_Common::module().reset();
        resetGoDataPath();
    }
    // Call this before building frmStore_Paths when the test expects the rows to be in the grid
    // from the start. The ASSERT inside leaves only this helper, not the calling test.
    void writeFile(const QByteArray& bytes) {
        ASSERT_TRUE(zolTest::writeAll(data.file(QStringLiteral("STORES.PTH")), bytes));
        fwrGlobal::gbStorePathsDefined = true;  // as the transfer list's opening sets it
    }
    QByteArray file() const { return zolTest::readAll(data.file(QStringLiteral("STORES.PTH"))); }
    static QString cell(const frmStore_Paths& w, int row, int col) {
        // A cell without an item gives a null string, which compares equal to "", so a blank row
        // can be checked without testing for items first.
        const QTableWidgetItem* item = w.grid()->item(row, col);
        return item ? item->text() : QString();
    }
    // Answers the row dialog: records its caption and boxes, then types `store` (unless
    // null) and `path` and presses F10 (or cancels when `path` is null).
    void answer(QStringList* shown, const QString& store, const QString& path) {
        // This is called before the click or key that opens the dialog, because that call does not
        // return until the dialog closes. The strings are captured by value since answer() has
        // returned by then; `shown` is a pointer and must outlive the dialog.
        whenModal<frmStore_DataPath_Edit>([shown, store, path](frmStore_DataPath_Edit* e) {
            if (shown) *shown = {e->windowTitle(), e->box(0)->text(), e->box(1)->text()};
            // Null and empty differ here: a null path cancels the dialog, while an empty but
            // non-null one would still go on to F10.
            if (path.isNull()) {
                QTest::keyClick(e->box(0), Qt::Key_Escape);
                return;
            }
            if (!store.isNull()) {
                e->box(0)->clear();
                QTest::keyClicks(e->box(0), store);
            }
            // Keys are added to the text already in a box, so the box is emptied first. Without
            // this, changing "/s3" to "/s4" would leave both in it.
            e->box(1)->clear();
            QTest::keyClicks(e->box(1), path);
            QTest::keyClick(e->box(1), Qt::Key_F10);
        });
    }
    // Add is expected to be usable at all times; Change, Delete and Print follow whether the grid
    // holds a real store. hasRows() is compared too, because the row count alone cannot tell: an
    // empty grid still shows one blank row.
    void buttons(const frmStore_Paths& w, bool rows) {
        EXPECT_TRUE(w.editButton(0)->isEnabled());
        EXPECT_EQ(w.editButton(1)->isEnabled(), rows);
        EXPECT_EQ(w.editButton(2)->isEnabled(), rows);
        EXPECT_EQ(w.printButton()->isEnabled(), rows);
        EXPECT_EQ(w.hasRows(), rows);
    }

    zolTest::TempDir data;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previous;
};

// No STORES.PTH is written beforehand, so this covers the very first store: the blank row is
// replaced, not added to, and the file is created by the Add itself.
TEST_F(FwrStorePaths, FirstStoreInAnEmptyGridIsProposed1AndWrittenAtOnce) {
    frmStore_Paths w;
    EXPECT_EQ(w.windowTitle(), "Data Paths for Stores");
    EXPECT_EQ(w.grid()->horizontalHeaderItem(0)->text(), "Store");
    EXPECT_EQ(w.grid()->horizontalHeaderItem(1)->text(), "Data Path");
    EXPECT_TRUE(w.grid()->isColumnHidden(2));
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "fixed size";
    // The single row is the blank placeholder, which is why the buttons that need a row are
    // expected to be disabled although rowCount() is 1.
    ASSERT_EQ(w.grid()->rowCount(), 1);
    buttons(w, false);
    QStringList shown;
    answer(&shown, QString(), "/srv/s1");
    w.editButton(0)->click();
    // With no last row to count from, the proposal is 1. The dialog shows the plain number, and
    // the grid and the file pad it to four digits: "1" becomes "0001".
    EXPECT_EQ(shown, (QStringList{"Add Store and Data Path", "1", ""}));
    ASSERT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(cell(w, 0, 0), "0001");
    EXPECT_EQ(cell(w, 0, 1), "/srv/s1");
    buttons(w, true);
    // All four tags are written even when a folder is empty, each value is followed by a blank,
    // and the line ends in CR LF. The comparison is by exact bytes, so a change of spacing shows
    // up here.
    EXPECT_EQ(file(), QByteArray("[STORE]0001 [DATAPATH]/srv/s1 [EXPORTPATH] [IMPORTPATH] \r\n"));
    // This test does not call writeFile(), so the flag is not set by the test's own helper.
    EXPECT_TRUE(fwrGlobal::gbStorePathsDefined);
}

TEST_F(FwrStorePaths, AddAfterTheLastRowChangeAndTheHostProgramsFoldersKept) {
    // The first line has no export or import tags and must still be read; the second has both, and
    // their values must come through the edits to other rows.
    writeFile("[STORE]0003 [DATAPATH]/s3 \r\n"
              "[STORE]0010 [DATAPATH]/s10 [EXPORTPATH]/pell/out10 [IMPORTPATH]/pell/in10 \r\n");
    frmStore_Paths w;
    ASSERT_EQ(w.grid()->rowCount(), 2);
    buttons(w, true);
    QStringList shown;
    answer(&shown, QString(), "/s11");
    w.editButton(0)->click();
    // The last row holds 0010, so the proposal is 10 + 1 = 11. The gap between 3 and 10 is not
    // filled.
    EXPECT_EQ(shown.value(1), "11") << "the last row's store + 1";
    // Change row 0003 to store 4 and a new folder.
    w.grid()->setCurrentCell(0, 0);
    // The typed "4" replaces the "3" that the dialog shows for 0003, and comes back to the grid as
    // 0004.
    answer(&shown, "4", "/s4");
    // The C key on the grid takes the same path as the Change button, which the cancelled change
    // below uses.
    QTest::keyClick(w.grid(), Qt::Key_C);
    EXPECT_EQ(shown, (QStringList{"Change Store and Data Path", "3", "/s3"}));
    // The changed row stays in its place and gains the two empty tags it lacked, the new store
    // comes last, and store 10 keeps /pell/out10 and /pell/in10.
    EXPECT_EQ(file(), QByteArray("[STORE]0004 [DATAPATH]/s4 [EXPORTPATH] [IMPORTPATH] \r\n"
                                 "[STORE]0010 [DATAPATH]/s10 [EXPORTPATH]/pell/out10 [IMPORTPATH]/pell/in10 \r\n"
                                 "[STORE]0011 [DATAPATH]/s11 [EXPORTPATH] [IMPORTPATH] \r\n"));
    // A cancelled change leaves everything.
    answer(nullptr, QString(), QString());
    w.editButton(1)->click();
    EXPECT_EQ(cell(w, 0, 0), "0004");
    // Neither the add, the change nor the cancel may bring up a message.
    EXPECT_EQ(prompter->texts(), QStringList());
}

// One opening of the dialog goes through both refusals in turn. Row 1, store 8, is being edited,
// so store 7 collides with row 0 while 8 does not collide with itself.
TEST_F(FwrStorePaths, DuplicateStoreAndMissingPathAreRefusedAndTheDialogStays) {
    writeFile("[STORE]0007 [DATAPATH]/s7 \r\n[STORE]0008 [DATAPATH]/s8 \r\n");
    frmStore_Paths w;
    w.grid()->setCurrentCell(1, 0);
    bool stayed = false, blanksRefused = false;
    whenModal<frmStore_DataPath_Edit>([&](frmStore_DataPath_Edit* e) {
        e->box(0)->clear();
        QTest::keyClicks(e->box(0), "7");
        e->box(1)->clear();
        QTest::keyClicks(e->box(1), "/other");
        QTest::keyClick(e->box(1), Qt::Key_F10);
        // A refused F10 leaves the dialog visible; an accepted one would have closed it. The
        // result is kept in a local and checked after the click has returned.
        stayed = e->isVisible();
        e->box(0)->clear();
        QTest::keyClicks(e->box(0), "8");  // its own number: no duplicate test
        e->box(1)->clear();
        QTest::keyClicks(e->box(1), "   ");
        EXPECT_FALSE(e->acceptCancel(0)->isEnabled()) << "blanks do not enable F10";
        // Typing only blanks leaves F10 disabled, so the missing-path message could not be
        // reached. Deleting and retyping the 8 leaves the number as it was but enables F10 again.
        QTest::keyClick(e->box(0), Qt::Key_Backspace);
        QTest::keyClicks(e->box(0), "8");  // a change of the store box enables it again
        QTest::keyClick(e->box(1), Qt::Key_F10);
        blanksRefused = e->isVisible();
        // The dialog has to be closed here, or the click on Change that opened it would not
        // return.
        e->acceptCancel(1)->click();
    });
    w.editButton(1)->click();
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(blanksRefused);
    // Exactly two messages: one for store 7 and one for the blank path. A third would mean that
    // the row's own number had been taken for a duplicate.
    ASSERT_EQ(prompter->shown.size(), 2u);
    EXPECT_EQ(prompter->shown[0].text, "Store '7' Already Defined\r\rUse a different store number");
    EXPECT_EQ(prompter->shown[0].title, "Ferrow");
    EXPECT_EQ(prompter->shown[0].icon, rk_Prompt::Icon::Critical);
    EXPECT_EQ(prompter->shown[1].text, "Data Path Is Missing\r\rUse the 'Browse' operation to find a path.");
    EXPECT_EQ(cell(w, 1, 1), "/s8");
}

// A data folder with letters STORES.PTH cannot keep is refused in the dialog, saying why;
// the file keeps what it held.
TEST_F(FwrStorePaths, AFolderTheFileCannotKeepIsRefusedAndTheDialogStays) {
    const QByteArray before = "[STORE]0007 [DATAPATH]/s7 \r\n";
    writeFile(before);
    frmStore_Paths w;
    w.grid()->setCurrentCell(0, 0);
    bool stayed = false;
    // The folder name is decoded from UTF-8 explicitly, so that the dialog receives the Cyrillic
    // letters themselves.
    const QString folder = QString::fromUtf8("/srv/Склад 7");
    whenModal<frmStore_DataPath_Edit>([&](frmStore_DataPath_Edit* e) {
        // The path is set by code and not typed, so the accept button is enabled by hand before it
        // is clicked.
        e->box(1)->setText(folder);
        e->acceptCancel(0)->setEnabled(true);
        e->acceptCancel(0)->click();
        stayed = e->isVisible();
        e->acceptCancel(1)->click();
    });
    w.editButton(1)->click();
    EXPECT_TRUE(stayed);
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].icon, rk_Prompt::Icon::Critical);
    // The message quotes the whole folder first and then lists the letters that cannot be kept, so
    // both parts are checked.
    EXPECT_TRUE(prompter->shown[0].text.startsWith("The Data Path \"" + folder + "\" holds letters"))
        << prompter->shown[0].text.toStdString();
    EXPECT_TRUE(prompter->shown[0].text.contains(QString::fromUtf8("cannot keep: Склад")));
    EXPECT_EQ(file(), before);
    EXPECT_EQ(cell(w, 0, 1), "/s7");
}

TEST_F(FwrStorePaths, StoreBoxTakesDigitsOnlyAndEnterMovesOn) {
    frmStore_DataPath_Edit e;
    // Store and EditMode are filled in before show(). EditMode 1 gives the Change caption checked
    // below.
    e.Store = "12";
    e.EditMode = 1;
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e, 30000));
    EXPECT_EQ(e.windowTitle(), "Change Store and Data Path");
    EXPECT_FALSE(e.acceptCancel(0)->isEnabled());
    e.box(0)->setFocus();
    // The cursor goes to the end without selecting, so typed digits follow the "12". Of "a3x" only
    // the 3 is taken, giving "123".
    e.box(0)->end(false);
    QTest::keyClicks(e.box(0), "a3x");
    EXPECT_EQ(e.box(0)->text(), "123");
    QTest::keyClick(e.box(0), Qt::Key_Return);
    EXPECT_TRUE(e.box(1)->hasFocus());
    EXPECT_EQ(e.minimumSize(), e.maximumSize()) << "fixed size";
    QTest::keyClicks(e.box(1), "/d");
    EXPECT_TRUE(e.acceptCancel(0)->isEnabled());
    // Return in the first box only moves the focus; in the path box it accepts, and the box texts
    // are then found in Store and DataPath.
    QTest::keyClick(e.box(1), Qt::Key_Return);
    EXPECT_FALSE(e.Canceled);
    EXPECT_EQ(e.Store, "123");
    EXPECT_EQ(e.DataPath, "/d");
}

TEST_F(FwrStorePaths, F3TakesTheBrowsersFolder) {
    frmStore_DataPath_Edit e;
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e, 30000));
    QString seen;
    whenModal<frmRKFILE_PATH>([&](frmRKFILE_PATH* b) {
        // The handler stands in for the user of the folder browser: it fills Path and Canceled
        // itself and then ends the dialog with Accepted.
        seen = b->Path;
        b->Path = data.path();
        b->Canceled = false;
        b->done(QDialog::Accepted);
    });
    e.box(1)->setText(data.path());
    QTest::keyClick(e.box(1), Qt::Key_F3);
    EXPECT_EQ(e.box(1)->text(), data.path());
    EXPECT_FALSE(e.Canceled);
    EXPECT_TRUE(e.acceptCancel(0)->isEnabled());
}

TEST_F(FwrStorePaths, DeletingTheOnlyRowLeavesOneBlankRowAndAnEmptyFile) {
    // The row carries export and import folders, which must go with the store when it is deleted:
    // the file ends with no bytes, not with a line of empty tags.
    writeFile("[STORE]0003 [DATAPATH]/s3 [EXPORTPATH]/x [IMPORTPATH]/y \r\n");
    frmStore_Paths w;
    w.show();
    QTest::keyClick(w.grid(), Qt::Key_D);
    ASSERT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(cell(w, 0, 0), "");
    buttons(w, false);
    // Deleting the last store empties the file but does not remove it, so existence is checked
    // apart from the contents.
    EXPECT_TRUE(QFile::exists(data.file("STORES.PTH")));
    EXPECT_EQ(file(), QByteArray());
}

TEST_F(FwrStorePaths, F9OpensThePreviewOfTheGridWithCaptionDateAndCompany) {
    writeFile("[STORE]0003 [DATAPATH]/srv/s3 \r\n");
    const QString out = data.file("paths.pdf");
    bool printerAsked = false;
    // The printer handed out writes a PDF into the test's folder, so that the printed page can be
    // read back. Being asked for it is recorded, which shows when printing starts.
    frmRKPRNT_PREVIEW::setPrinterSource([&] {
        printerAsked = true;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(out);
        return p;
    });
    frmStore_Paths w;
    w.show();
    QString shown;
    // This starts as true, so the check below also fails when no preview opens and the handler
    // does not run.
    bool printedBeforePreview = true;
    whenModal<frmRKPRNT_PREVIEW>([&](frmRKPRNT_PREVIEW* p) {
        printedBeforePreview = printerAsked;
        // The page text is taken before printing, from the preview's own pages; the PDF is read
        // separately after the window has closed.
        shown = p->vsvPrinter()->pageText(1);
        if (const QString dir = qEnvironmentVariable("ZOL_SCREENSHOTS"); !dir.isEmpty())
            EXPECT_TRUE(p->grab().save(dir + "/frmStore_Paths_preview.png"));
        p->cmdPrint_Click();  // the user prints from the preview
        p->reject();
    });
    QTest::keyClick(w.grid(), Qt::Key_F9);
    EXPECT_FALSE(printedBeforePreview) << "nothing goes to a printer before the user asks in the preview";
    EXPECT_TRUE(shown.contains("0003") && shown.contains("/srv/s3")) << shown.toStdString();
    ASSERT_TRUE(QFileInfo::exists(out));
    // The caption, date and company must be on the printed page itself, not only in the preview's
    // window. The company name is the one put into gCommonRec by SetUp.
    const QString text = pdfPageText(out, 1);
    EXPECT_TRUE(text.contains("Data Paths for Stores")) << text.toStdString();
    EXPECT_TRUE(text.contains(QDate::currentDate().toString("MM-dd-yyyy"))) << text.toStdString();
    EXPECT_TRUE(text.contains("Harbor Goods Ltd")) << text.toStdString();
    EXPECT_TRUE(text.contains("/srv/s3")) << text.toStdString();
}

TEST_F(FwrStorePaths, Pictures) {
    writeFile("[STORE]0003 [DATAPATH]/srv/zol/store3 \r\n[STORE]0012 [DATAPATH]/srv/zol/store12 \r\n");
    const QString dir = qEnvironmentVariable("ZOL_SCREENSHOTS");
    // Without a target folder there is nothing to save, so the test is reported as skipped and not
    // as passed.
    if (dir.isEmpty()) GTEST_SKIP() << "ZOL_SCREENSHOTS unset";
    frmStore_Paths w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    EXPECT_TRUE(w.grab().save(dir + "/frmStore_Paths.png"));
    frmStore_DataPath_Edit e;
    e.Store = "12";
    e.DataPath = "/srv/zol/store12";
    e.EditMode = 1;
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e, 30000));
    EXPECT_TRUE(e.grab().save(dir + "/frmStore_DataPath_Edit.png"));
}

// A STORES.PTH that cannot be written: each change says so with the reason and stays in
// the grid; "Exit" tries again and stays open while the file refuses it.
TEST_F(FwrStorePaths, AFileThatCannotBeWrittenIsSaidAndTheGridKeepsTheChange) {
    const QByteArray before = "[STORE]0003 [DATAPATH]/s3 [EXPORTPATH] [IMPORTPATH] \r\n";
    writeFile(before);
    const QString path = data.file(QStringLiteral("STORES.PTH"));
    // The file must exist before it is made read-only, so writeFile() comes first. The text of the
    // expected message depends on this cause.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    frmStore_Paths w;
    w.show();
    // A null store keeps the proposal, which is 3 + 1 = 4; the final file therefore holds 0004.
    answer(nullptr, QString(), "/s4");
    w.editButton(0)->click();
    const QString said = "The data paths for stores were not saved: The file is read-only: " + path +
                         ".\rYour changes are still in the window.";
    // The Add puts the row into the grid and then fails to write: one message, two rows, and the
    // old bytes still in the file.
    EXPECT_EQ(prompter->texts(), QStringList{said});
    ASSERT_EQ(w.grid()->rowCount(), 2);
    EXPECT_EQ(cell(w, 1, 1), "/s4");
    EXPECT_EQ(file(), before);
    w.exitButton()->click();
    // Exit makes a second attempt and repeats the same message, so the list now holds it twice.
    EXPECT_EQ(prompter->texts(), (QStringList{said, said}));
    EXPECT_TRUE(w.isVisible()) << "the window stays";
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Once the file accepts writing, Exit saves the whole grid, including the row added while
    // saving failed, and only then closes.
    w.exitButton()->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(file(), QByteArray("[STORE]0003 [DATAPATH]/s3 [EXPORTPATH] [IMPORTPATH] \r\n"
                                 "[STORE]0004 [DATAPATH]/s4 [EXPORTPATH] [IMPORTPATH] \r\n"));
}

}  // namespace
