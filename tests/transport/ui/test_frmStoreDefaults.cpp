// The store paths windows offscreen: "Data Paths for Stores" on no file and on a file,
// Add's proposal, Change cancelled, Delete of the only entry, the file written sorted on
// "Esc Cancel" only, the keys, "F9  Print" to a PDF (pdftotext); and "Task List Editor
// Defaults" on its own, as the task-list editor opens it.
#include "../../common/ui/printPreview_helpers.h"
#include "common/rk_Print.h"
#include "common/rk_Prompt.h"
#include "common/ui/frmRKPRNT_PREVIEW.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "transport/rk_Stores_Path.h"
#include "transport/ui/frmStoreDefaults.h"
#include "transport/ui/frmStoreDefaults_Edit.h"
#include "zolTest.h"

#include <QDate>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the store paths windows through clicks, keys and box texts, and checks the grid, the
// global path records and the bytes of STORES.PTH. SetUp gives each test its own data folder and
// resets the path and company modules that the windows read, so it has to run before a window is
// built. The one-row editor is modal, so its answer is arranged before the click that opens it.
// TearDown undoes the same globals, along with any printer source a test put in.
class StorePathsWindows : public ::testing::Test {
protected:
    void SetUp() override {
        resetGoDataPath();
        goDataPath().setDataPath(data.path());
        rk_Stores_Path::reset();
        zolDBRK_Common::module().reset();
        // Set after the module's reset so that it stands; the print test looks for this name on
        // the page.
        zolDBRK_Common::gCommonRec.Cname = QStringLiteral("Harbor Goods Ltd");
    }
    void TearDown() override {
        // The print test's source captures a local variable by reference, so it must not stay
        // installed once that test has returned.
        frmRKPRNT_PREVIEW::setPrinterSource({});
        rk_Stores_Path::reset();
        zolDBRK_Common::module().reset();
        resetGoDataPath();
    }
    void writeFile(const QByteArray& bytes) { ASSERT_TRUE(zolTest::writeAll(data.file(QStringLiteral("STORES.PTH")), bytes)); }
    QByteArray file() const { return zolTest::readAll(data.file(QStringLiteral("STORES.PTH"))); }
    // item() is null for a cell that was never filled; reading that as empty text lets a blank row
    // compare the same with or without items.
    static QString cell(const frmStoreDefaults& w, int row, int col) {
        const QTableWidgetItem* item = w.grid()->item(row, col);
        return item ? item->text() : QString();
    }
    // Answers the one-row editor: records what it shows, then accepts with `data` as
    // the data folder (or cancels when `data` is null).
    void answerEdit(QStringList* shown, const QString& data) {
        whenModal<frmStoreDefaults_Edit>([shown, data](frmStoreDefaults_Edit* e) {
            // Box 3 holds the store and boxes 0, 1 and 2 the data, export and import folders; the
            // record puts the store first.
            if (shown) *shown = {e->box(3)->text(), e->box(0)->text(), e->box(1)->text(), e->box(2)->text()};
            // Null and empty differ here: QString() cancels, while an empty but non-null string
            // would be typed in and accepted.
            if (data.isNull()) {
                e->cancelButton()->click();
                return;
            }
            e->box(0)->setText(data);
            e->Accept();
        });
    }

    zolTest::TempDir data;
};

// With no file the grid shows a blank row rather than none, and Add is the only action offered, as
// there is no store to change, delete or print.
TEST_F(StorePathsWindows, NoFileGivesOneEmptyRowAndAddProposesStore1WithTheDataFolder) {
    frmStoreDefaults w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Data Paths for Stores"));
    ASSERT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(cell(w, 0, 0), QString());
    EXPECT_EQ(w.grid()->horizontalHeaderItem(1)->text(), QStringLiteral("Data Path"));
    EXPECT_TRUE(w.editButton(0)->isEnabled());
    EXPECT_FALSE(w.editButton(1)->isEnabled());
    EXPECT_FALSE(w.editButton(2)->isEnabled());
    EXPECT_FALSE(w.printButton()->isEnabled());
    QStringList shown;
    answerEdit(&shown, QStringLiteral("/srv/s1"));
    w.editButton(0)->click();
    // With no file to look in, the proposed data folder is the site's own data path, and the
    // export and import folders stay blank because no store has been looked up.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("1"), data.path(), QString(), QString()}));
    // The first store takes over the blank row, so the count stays at 1; the proposed "1" is shown
    // padded as 0001.
    ASSERT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(cell(w, 0, 0), QStringLiteral("0001"));
    EXPECT_EQ(cell(w, 0, 1), QStringLiteral("/srv/s1"));
    EXPECT_TRUE(w.editButton(1)->isEnabled());
    EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("STORES.PTH"))));  // not before "Esc Cancel"
}

// Runs Add, a cancelled Change and an accepted Change in one window, so the file at the end shows
// that just the accepted edits were kept.
TEST_F(StorePathsWindows, AddProposesTheLastStorePlusOneAndClosingWritesSorted) {
    writeFile("[STORE]0003 [DATAPATH]/s3 [EXPORTPATH]/s3 [IMPORTPATH]/s3 \r\n"
              "[STORE]0012 [DATAPATH]/s12 [EXPORTPATH]/s12/out [IMPORTPATH]/s12/in \r\n");
    frmStoreDefaults w;
    ASSERT_EQ(w.grid()->rowCount(), 2);
    // The one-row editor shows a store the file does not list with the folders of the
    // store looked up last; with none looked up yet it shows nothing.
    rk_Stores_Path::GetStoreDataPath(QStringLiteral("12"), data.path());
    QStringList shown;
    answerEdit(&shown, QStringLiteral("/s13"));
    w.editButton(0)->click();
    // The last row is store 12, so 13 is proposed; the file does not list 13, so the folders are
    // those of store 12 from the lookup above.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("13"), QStringLiteral("/s12"), QStringLiteral("/s12/out"),
                                  QStringLiteral("/s12/in")}));
    ASSERT_EQ(w.grid()->rowCount(), 3);
    EXPECT_EQ(cell(w, 2, 0), QStringLiteral("0013"));
    // Change, then "Esc  Cancel": the row stays.
    w.grid()->setCurrentCell(0, 0);
    // The null string makes the handler cancel, but it records the boxes first, so `shown` still
    // proves that the editor opened on row 0.
    answerEdit(&shown, QString());
    w.editButton(1)->click();
    EXPECT_EQ(shown.value(1), QStringLiteral("/s3"));
    EXPECT_EQ(cell(w, 0, 1), QStringLiteral("/s3"));
    // Store 2 added through a change of row 1, then the file written sorted on close.
    w.grid()->setCurrentCell(0, 0);
    // Changing the number turns row 0 from store 3 into store 2; no second row is made. Only the
    // store and the data folder are typed, so the export and import folders stay /s3.
    whenModal<frmStoreDefaults_Edit>([](frmStoreDefaults_Edit* e) {
        e->box(3)->setText(QStringLiteral("2"));
        e->box(0)->setText(QStringLiteral("/s2"));
        e->Accept();
    });
    w.editButton(1)->click();
    w.exitButton()->click();
    // Sorted by number: 2, 12, 13. Store 13 keeps the proposed /s12/out and /s12/in, because only
    // its data folder was typed.
    EXPECT_EQ(file(), QByteArray("[STORE]0002 [DATAPATH]/s2 [EXPORTPATH]/s3 [IMPORTPATH]/s3 \r\n"
                                 "[STORE]0012 [DATAPATH]/s12 [EXPORTPATH]/s12/out [IMPORTPATH]/s12/in \r\n"
                                 "[STORE]0013 [DATAPATH]/s13 [EXPORTPATH]/s12/out [IMPORTPATH]/s12/in \r\n"));
}

// The two ways out differ: close() leaves the bytes as they were, while the exit button rewrites
// the file in store order even when nothing was edited.
TEST_F(StorePathsWindows, ClosingUnchangedWritesSortedAndTheCloseBoxWritesNothing) {
    const QByteArray unsorted = "[STORE]0012 [DATAPATH]/s12 [EXPORTPATH]/s12 [IMPORTPATH]/s12 \r\n"
                                "[STORE]0003 [DATAPATH]/s3 [EXPORTPATH]/s3 [IMPORTPATH]/s3 \r\n";
    writeFile(unsorted);
    {
        // The block ends the first window before the second one reads the same file.
        frmStoreDefaults w;
        w.show();
        QTest::keyClick(w.grid(), Qt::Key_Escape);  // Esc does nothing here
        EXPECT_TRUE(w.isVisible());
        w.close();
    }
    EXPECT_EQ(file(), unsorted);
    frmStoreDefaults w;
    w.exitButton()->click();
    EXPECT_EQ(file(), QByteArray("[STORE]0003 [DATAPATH]/s3 [EXPORTPATH]/s3 [IMPORTPATH]/s3 \r\n"
                                 "[STORE]0012 [DATAPATH]/s12 [EXPORTPATH]/s12 [IMPORTPATH]/s12 \r\n"));
}

TEST_F(StorePathsWindows, DeletingTheOnlyEntryThenCancelWritesAnEmptyFile) {
    writeFile("[STORE]0003 [DATAPATH]/s3 [EXPORTPATH]/s3 [IMPORTPATH]/s3 \r\n");
    frmStoreDefaults w;
    w.show();
    // The plain letter is sent to the grid, without Alt, and still has to work as the button's
    // key.
    QTest::keyClick(w.grid(), Qt::Key_D);  // the hot key of "&Delete"
    // Deleting the last entry blanks its row instead of removing it, which brings back the state
    // of a window opened on no file.
    ASSERT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(cell(w, 0, 0), QString());
    EXPECT_FALSE(w.editButton(1)->isEnabled());
    EXPECT_FALSE(w.editButton(2)->isEnabled());
    EXPECT_FALSE(w.printButton()->isEnabled());
    w.exitButton()->click();
    // An empty list is saved as a file with no bytes; the file is not removed.
    EXPECT_TRUE(QFile::exists(data.file(QStringLiteral("STORES.PTH"))));
    EXPECT_EQ(file(), QByteArray());
}

// A STORES.PTH that cannot be written: "Esc Cancel" says so with the reason and the window
// stays with the change; once the file can be written, the same button saves it.
TEST_F(StorePathsWindows, AFileThatCannotBeWrittenIsSaidAndTheWindowKeepsTheChange) {
    auto* prompter = new rk_Prompt::ScriptedPrompter;
    auto previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
    const QByteArray before = "[STORE]0003 [DATAPATH]/s3 [EXPORTPATH]/s3 [IMPORTPATH]/s3 \r\n";
    writeFile(before);
    const QString path = data.file(QStringLiteral("STORES.PTH"));
    // Taking away the write permission makes the save fail while the file can still be read, so
    // the window opens normally.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    frmStoreDefaults w;
    w.show();
    // All four boxes are typed, so the row does not depend on the folders Add would propose.
    whenModal<frmStoreDefaults_Edit>([](frmStoreDefaults_Edit* e) {
        e->box(3)->setText(QStringLiteral("4"));
        e->box(0)->setText(QStringLiteral("/s4"));
        e->box(1)->setText(QStringLiteral("/s3"));
        e->box(2)->setText(QStringLiteral("/s3"));
        e->Accept();
    });
    w.editButton(0)->click();
    ASSERT_EQ(w.grid()->rowCount(), 2);
    w.exitButton()->click();
    // The box joins the reason for the refused write, with the full path, to the news that the
    // edits are still there.
    EXPECT_EQ(prompter->texts(), QStringList{"The data paths for stores were not saved: The file is read-only: " + path +
                                             ".\rYour changes are still in the window."});
    EXPECT_TRUE(w.isVisible()) << "the window stays";
    // A failed save must not end the dialog as accepted, or a caller would take the paths as
    // saved.
    EXPECT_NE(w.result(), int(QDialog::Accepted));
    EXPECT_EQ(cell(w, 1, 1), QStringLiteral("/s4"));
    // The old bytes are intact: the refused save has neither emptied nor partly overwritten the
    // file.
    EXPECT_EQ(file(), before);
    // Only the permission changes between the two clicks, so the second save proves that the
    // window still held store 4.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    w.exitButton()->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(file(), QByteArray("[STORE]0003 [DATAPATH]/s3 [EXPORTPATH]/s3 [IMPORTPATH]/s3 \r\n"
                                 "[STORE]0004 [DATAPATH]/s4 [EXPORTPATH]/s3 [IMPORTPATH]/s3 \r\n"));
    rk_Prompt::install(std::move(previous));
}

TEST_F(StorePathsWindows, F9PrintsTheCaptionDateAndCompany) {
    writeFile("[STORE]0003 [DATAPATH]/srv/s3 [EXPORTPATH]/srv/s3/out [IMPORTPATH]/srv/s3/in \r\n");
    const QString out = data.file(QStringLiteral("paths.pdf"));
    // Replaces the printer with one that writes a PDF, so that the page can be read back as text.
    // `out` is captured by reference and is set before the key is pressed.
    frmRKPRNT_PREVIEW::setPrinterSource([&] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(out);
        return p;
    });
    frmStoreDefaults w;
    w.show();
    QTest::keyClick(w.grid(), Qt::Key_F9);
    ASSERT_TRUE(QFileInfo::exists(out));
    const QString text = pdfPageText(out, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Data Paths for Stores"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDate::currentDate().toString(QStringLiteral("MM-dd-yyyy")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Harbor Goods Ltd"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("/srv/s3/out"))) << text.toStdString();
}

// The same editor without the grid: it takes its store from goStorePath and, when accepted, puts
// the result back there.
TEST_F(StorePathsWindows, OneRowEditorAsTheTaskListEditorOpensIt) {
    writeFile("[STORE]0012 [DATAPATH]/s12 [EXPORTPATH]/s12/out [IMPORTPATH]/s12/in \r\n");
    // Only the store is set; the folders the boxes show come from looking up 12 in the file, where
    // it is written 0012.
    rk_Stores_Path::goStorePath.Store = QStringLiteral("12");
    {
        frmStoreDefaults_Edit e;
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Task List Editor Defaults"));
        EXPECT_EQ(e.box(0)->text(), QStringLiteral("/s12"));
        EXPECT_EQ(e.box(2)->text(), QStringLiteral("/s12/in"));
        EXPECT_EQ(e.box(3)->maxLength(), 4);
        EXPECT_FALSE(e.acceptButton()->isEnabled());
        e.show();
        e.activateWindow();
        // Focus changes reach the boxes only in an active window, and the Accept button depends on
        // them here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e, 30000));
        e.box(1)->setFocus();
        e.box(2)->setFocus();  // leaving a box with a folder given enables Accept
        EXPECT_TRUE(e.acceptButton()->isEnabled());
        e.box(1)->setText(QStringLiteral("/new/out"));
        // Esc leaves the typed folder in the box only: CancelDefault is set and the record below
        // still holds /s12/out.
        QTest::keyClick(e.box(1), Qt::Key_Escape);
        EXPECT_TRUE(e.CancelDefault);
    }
    EXPECT_EQ(rk_Stores_Path::goStorePath.ExportPath, QStringLiteral("/s12/out"));
    whenModal<frmStoreDefaults_Edit>([](frmStoreDefaults_Edit* e) {
        e->box(1)->setText(QStringLiteral("/new/out"));
        e->Accept();
    });
    // Edit() opens its own modal editor, so the handler above must already be waiting; it returns
    // true because that handler accepts.
    EXPECT_TRUE(frmStoreDefaults_Edit::Edit());
    EXPECT_EQ(rk_Stores_Path::goStorePath.ExportPath, QStringLiteral("/new/out"));
    // Accepting stores the number padded, so the "12" set at the start becomes 0012.
    EXPECT_EQ(rk_Stores_Path::goStorePath.Store, QStringLiteral("0012"));
}

// A folder with a letter Windows-1252 has no code for is refused where it is typed, saying
// why, in "Task List Editor Defaults" (each of its boxes) and, should one reach it, by the
// save of STORES.PTH itself; letters the code page holds (é, ü, ß) are taken.
TEST_F(StorePathsWindows, AFolderTheFileCannotKeepIsRefusedWhereItIsTyped) {
    auto* prompter = new rk_Prompt::ScriptedPrompter;
    auto previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
    const QByteArray before = "[STORE]0012 [DATAPATH]/s12 [EXPORTPATH]/s12/out [IMPORTPATH]/s12/in \r\n";
    writeFile(before);
    const struct {
        int box;
        const char* what;
        QString folder;
        // The letters to be named in the message, each once and in order: "Магазин" has а twice
        // but gives "Магзин". In "Łódź" the ó has a code, so Ł and ź are left. The emoji takes two
        // UTF-16 units and must still come out as one character.
        QString lost;
    } cases[] = {
        {0, "Data Path", QString::fromUtf8("/srv/Магазин 12"), QString::fromUtf8("Магзин")},
        {1, "Export Path", QString::fromUtf8("/srv/Łódź/out"), QString::fromUtf8("Łź")},
        {2, "Import Path", QString::fromUtf8("/srv/店/in🙂"), QString::fromUtf8("店🙂")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompter->shown.clear();
        // Each case starts again from store 12 of the file, so the other two boxes hold folders
        // the file can keep.
        rk_Stores_Path::goStorePath.Store = QStringLiteral("12");
        frmStoreDefaults_Edit e;
        e.box(c.box)->setText(c.folder);
        e.Accept();
        ASSERT_EQ(prompter->shown.size(), 1u);
        const rk_Prompt::Box& b = prompter->shown.front();
        EXPECT_EQ(b.icon, rk_Prompt::Icon::Critical);
        EXPECT_EQ(b.title, QStringLiteral("Task List Editor Defaults"));
        EXPECT_TRUE(b.text.startsWith(QStringLiteral("The ") + QLatin1String(c.what) + QStringLiteral(" \"") + c.folder + "\""))
            << b.text.toStdString();
        EXPECT_TRUE(b.text.contains(QStringLiteral("cannot keep: ") + c.lost)) << b.text.toStdString();
        EXPECT_TRUE(b.text.contains(QStringLiteral("Windows-1252"))) << b.text.toStdString();
        // A refusal leaves the window open with the text still in its box, and none of the three
        // folders of the current record may have taken it.
        EXPECT_NE(e.result(), int(QDialog::Accepted)) << "the window stays with what was typed";
        EXPECT_EQ(e.box(c.box)->text(), c.folder);
        EXPECT_NE(rk_Stores_Path::goStorePath.DataPath, c.folder);
        EXPECT_NE(rk_Stores_Path::goStorePath.ExportPath, c.folder);
        EXPECT_NE(rk_Stores_Path::goStorePath.ImportPath, c.folder);
    }
    prompter->shown.clear();
    {
        frmStoreDefaults_Edit e;
        e.box(0)->setText(QString::fromUtf8("/srv/Dépôt ü ß"));
        e.Accept();
        EXPECT_TRUE(prompter->shown.empty());
        EXPECT_EQ(rk_Stores_Path::goStorePath.DataPath, QString::fromUtf8("/srv/Dépôt ü ß"));
    }
    // The save itself never writes a "?" for a letter.
    rk_Stores_Path::goStorePath.DataPath = QString::fromUtf8("/srv/Магазин");
    // Puts the folder straight into the list, past the editor's check, so that the refusal can
    // only come from the save. Element 0 is the placeholder the writer skips.
    rk_Stores_Path::gaStorePaths = {StorePathRecord{}, rk_Stores_Path::goStorePath};
    QString why;
    EXPECT_FALSE(rk_Stores_Path::SaveStorePaths(&why));
    EXPECT_TRUE(why.contains(QString::fromUtf8("(Магзин)"))) << why.toStdString();
    // The check comes before the file is touched, so the earlier contents are still there byte for
    // byte.
    EXPECT_EQ(file(), before);
    rk_Prompt::install(std::move(previous));
}

}  // namespace
