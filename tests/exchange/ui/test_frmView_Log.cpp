// The log viewer on the offscreen platform, on a log of two days: today's empty table
// with View and Print disabled, another day through the date box, the date step that
// moves only the box, the unfiltered table at the last day, a missing log, the refused
// close while loading, the printed report (pdftotext), and the main window's Log button.
// ZOL_SCREENSHOT_DIR=<dir> saves a picture of the window.
#include "exchange/pellMain.h"
#include "exchange/pellPollRun.h"
#include "exchange/pellTaskList.h"
#include "exchange/ui/frmMain.h"
#include "exchange/ui/frmView_Log.h"
#include "pellLogFixture.h"
#include "pellRunFixture.h"
#include "tables/zolDBRK_Common.h"

#include "../../common/ui/printPreview_helpers.h"
#include "common/rk_Print.h"
#include "common/rk_Prompt.h"
#include "common/ui/frmRKPRNT_PREVIEW.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Writes small PELLLOG.ZOL files into a temporary folder, opens the log viewer on them and
// compares the rows left visible with the lines written. The date box and the filter box choose
// what a load shows, and a load starts from View, from Enter in the date box or from ShowLog.
// Modal windows are handled by callbacks set up before the action that opens them, since that
// action blocks until they close.
const QByteArray& kTwoDays = kLogOfTwoDays;

class ViewLogWindow : public pellRunFixture {
protected:
    // The base SetUp comes first, and the log is then written into the fixture's folder. The
    // company name is padded with spaces so that the report test can tell whether they are
    // trimmed.
    void SetUp() override {
        pellRunFixture::SetUp();
        zolDBRK_Common::module().reset();
        zolDBRK_Common::gCommonRec.Cname = "  Corner Market  ";
        auto p = std::make_unique<rk_Prompt::ScriptedPrompter>();
        // The raw pointer is kept for queries, as install takes over ownership; the prompter it
        // returns is held for TearDown to put back.
        prompter = p.get();
        previousPrompter = rk_Prompt::install(std::move(p));
        ASSERT_TRUE(zolTest::writeAll(dir.file("PELLLOG.ZOL"), kTwoDays));
    }
    void TearDown() override {
        frmMain::SetLogViewer({});
        // The report test's source captures the fixture by this, so it has to be cleared before
        // the fixture is destroyed.
        frmRKPRNT_PREVIEW::setDataFolderSource({});
        rk_Prompt::install(std::move(previousPrompter));
        zolDBRK_Common::module().reset();
        pellRunFixture::TearDown();
    }
    // The shown data rows' cells.
    static QList<QStringList> shownRows(const frmView_Log& w) {
        QList<QStringList> out;
        for (int r = 0; r < w.grid()->rowCount(); ++r) {
            // Hidden rows are passed over, so the result is what a user sees, whatever else the
            // grid holds. A missing cell gives an empty string.
            if (w.grid()->isRowHidden(r)) continue;
            QStringList row;
            for (int c = 0; c < 3; ++c) row << (w.grid()->item(r, c) ? w.grid()->item(r, c)->text() : QString());
            out << row;
        }
        return out;
    }
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previousPrompter;
};

// Runs one window through a chain of loads, each step starting from the state the last one left:
// the date in the box, the filter and the log file on disk.
TEST_F(ViewLogWindow, DaysFiltersAndTheDateStep) {
    frmView_Log w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    EXPECT_EQ(w.windowTitle(), "View Pell Log");
    // Today has no lines: an empty table, View and Print disabled.
    EXPECT_EQ(w.dateBox()->text(), QDate::currentDate().toString("MM/dd/yyyy"));
    EXPECT_TRUE(w.applyFilter()->isChecked());
    EXPECT_TRUE(shownRows(w).isEmpty());
    EXPECT_FALSE(w.viewButton()->isEnabled());
    EXPECT_FALSE(w.printButton()->isEnabled());
    EXPECT_TRUE(w.exitButton()->isEnabled());
    EXPECT_TRUE(w.filterBar()->isEnabled());

    // Another day, typed and entered.
    w.dateBox()->clear();
    QTest::keyClicks(w.dateBox(), "03/12/2026");
    QTest::keyClick(w.dateBox(), Qt::Key_Return);
    // The date stands in the first row of a day and a single space in the rows after it.
    const QList<QStringList> day2 = {{"03/12/2026", "08:00 AM", "SALLRCV  Receiving"},
                                     {" ", "02:05 PM", "SDEPTRCV Departments Imported Caf\u00e9"},
                                     {" ", "11:59 PM", "PELLPOLL Tasks Completed"}};
    EXPECT_EQ(shownRows(w), day2);
    EXPECT_TRUE(w.viewButton()->isEnabled());
    EXPECT_TRUE(w.printButton()->isEnabled());
    EXPECT_EQ(w.grid()->horizontalHeaderItem(2)->text(), "EVENT");

    // The upper arrow moves the box one day later; the table stays until View.
    w.findChild<QToolButton*>("vscrlDateUp")->click();
    EXPECT_EQ(w.dateBox()->text(), "03/13/2026");
    EXPECT_EQ(shownRows(w), day2);
    // Two steps down from 03/13 pass over the day still shown and land on 03/11, which has two
    // lines of its own.
    w.findChild<QToolButton*>("vscrlDateDown")->click();
    w.findChild<QToolButton*>("vscrlDateDown")->click();
    EXPECT_EQ(w.dateBox()->text(), "03/11/2026");
    QTest::keyClick(w.grid(), Qt::Key_V);  // the access key of "&View"
    EXPECT_EQ(shownRows(w).size(), 2);

    // Unfiltered: every day, opened at the last day's first row.
    QTest::mouseClick(w.applyFilter(), Qt::LeftButton, {}, QPoint(6, w.applyFilter()->height() / 2));
    ASSERT_FALSE(w.applyFilter()->isChecked());
    // The two lines of 03/11 and the three of 03/12 make five, so index 2 is the first row of the
    // last day and carries its date, while index 3 has the space.
    EXPECT_EQ(shownRows(w).size(), 5);
    EXPECT_EQ(shownRows(w).at(2).at(0), "03/12/2026");
    EXPECT_EQ(shownRows(w).at(3).at(0), " ");
    // A longer last day: the table opens at its first row.
    QByteArray longer = "20260311 21:58 PELLPOLL one\r\n20260311 21:59 PELLPOLL two\r\n";
    // Sixty lines, so that the table can scroll far enough to put row 2 at the top. The minutes
    // run from 10 to 59 and start again at 10, which keeps them at two digits: i = 49 gives 59, i
    // = 50 gives 10.
    for (int i = 0; i < 60; ++i) longer += "20260312 08:" + QByteArray::number(10 + i % 50) + " PELLPOLL more\r\n";
    zolTest::writeAll(dir.file("PELLLOG.ZOL"), longer);
    w.viewButton()->click();
    EXPECT_EQ(shownRows(w).size(), 62);
    EXPECT_EQ(w.topRow(), 2);
    zolTest::writeAll(dir.file("PELLLOG.ZOL"), kTwoDays);
    w.viewButton()->click();
    if (const QByteArray folder = qgetenv("ZOL_SCREENSHOT_DIR"); !folder.isEmpty()) {
        // The load opened the table at the last day; it is scrolled back for the picture alone.
        w.grid()->scrollToTop();
        w.grab().save(QString::fromLocal8Bit(folder) + "/frmView_Log.png");
    }

    // No log at all: the bare table again.
    QFile::remove(dir.file("PELLLOG.ZOL"));
    w.viewButton()->click();
    EXPECT_TRUE(shownRows(w).isEmpty());
    EXPECT_FALSE(w.viewButton()->isEnabled());
    EXPECT_FALSE(w.printButton()->isEnabled());
    // Looking at a missing log must not create the file.
    EXPECT_FALSE(QFile::exists(dir.file("PELLLOG.ZOL")));
    // An empty log, reloaded from the date box while View is disabled: the same.
    zolTest::writeAll(dir.file("PELLLOG.ZOL"), "");
    QTest::keyClick(w.dateBox(), Qt::Key_Return);
    EXPECT_TRUE(shownRows(w).isEmpty());
    EXPECT_FALSE(w.printButton()->isEnabled());
    zolTest::writeAll(dir.file("PELLLOG.ZOL"), kTwoDays);
    QTest::keyClick(w.dateBox(), Qt::Key_Return);
    EXPECT_EQ(shownRows(w).size(), 5) << "Enter reloads although View was disabled";
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// Tries to close the window from inside the load, then again after it.
TEST_F(ViewLogWindow, ClosingWhileALongLogLoadsIsRefused) {
    QByteArray big;
    for (int i = 0; i < 200; ++i) big += "20260312 08:00 PELLPOLL line " + QByteArray::number(i) + "\r\n";
    zolTest::writeAll(dir.file("PELLLOG.ZOL"), big);
    frmView_Log w;
    // The lines are dated 03/12/2026; with the filter on, the viewer would show just the day in
    // the date box.
    w.applyFilter()->setChecked(false);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    bool busySeen = false, stayedOpen = false, exitDisabled = false;
    // Queued before ShowLog starts, this runs only when something processes events. If the load
    // never yielded, busySeen would still be false at the check. Both ways out, close() and
    // reject(), are tried while it is busy.
    QTimer::singleShot(0, &w, [&] {
        busySeen = w.busy();
        exitDisabled = !w.exitButton()->isEnabled() && !w.filterBar()->isEnabled();
        w.close();
        w.reject();
        stayedOpen = w.isVisible();
    });
    w.ShowLog();
    EXPECT_TRUE(busySeen) << "the loader yields while it fills the table";
    EXPECT_TRUE(exitDisabled);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(w.busy());
    EXPECT_EQ(shownRows(w).size(), 200);
    // The refusal ends with the load: the same call now closes the window.
    w.reject();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(ViewLogWindow, PrintedReportCarriesTitleDateAndCompany) {
    frmRKPRNT_PREVIEW::setDataFolderSource([this] { return dir.path(); });
    frmView_Log w;
    w.applyFilter()->setChecked(false);
    w.ShowLog();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    const QString pdf = dir.file("log.pdf");
    bool previewUsable = false, viewerHeld = false;
    // The outer handler runs while F9 is still blocked in the preview. It sets up the inner one
    // before cmdSave_Click, which blocks in turn on the file dialog; rejecting the preview at the
    // end lets F9 return.
    whenModal<frmRKPRNT_PREVIEW>([&](frmRKPRNT_PREVIEW* p) {
        previewUsable = p->isEnabled();
        viewerHeld = !w.isEnabled();
        whenModal<QFileDialog>([&](QFileDialog* d) { chooseFile(d, pdf); });
        p->cmdSave_Click();
        p->reject();
    });
    QTest::keyClick(w.grid(), Qt::Key_F9);
    EXPECT_TRUE(previewUsable) << "the preview takes input while the viewer is held";
    EXPECT_TRUE(viewerHeld);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString text = pdfPageText(pdf, 1);
    EXPECT_TRUE(text.contains("View Pell Log")) << text.toStdString();
    // The report carries today's date although the lines are from March.
    EXPECT_TRUE(text.contains(QDate::currentDate().toString("MM/dd/yyyy"))) << text.toStdString();
    EXPECT_TRUE(text.contains("Corner Market")) << text.toStdString();
    // The padded form must be absent, since the check above would pass with the spaces still
    // there.
    EXPECT_FALSE(text.contains("  Corner Market  "));
    EXPECT_TRUE(text.contains("SDEPTRCV Departments Imported"));
    // The viewer was disabled while the preview was up and has to take input again afterwards.
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(ViewLogWindow, TheMainWindowsLogButtonOpensTheViewer) {
    pellMain::reset();
    pellPollRun::reset();
    pellTaskList::reset();
    pellGlobal::goPoll_Parameter.Mode = "B";
    pellGlobal::goPoll_Parameter.Site = "STORE";
    frmMain::SetLogViewer({});
    {
        // Made and destroyed before a viewer is installed; the enabled button is then checked in a
        // new window made after SetLogViewer.
        frmMain w;
        EXPECT_FALSE(w.button("cmdView")->isEnabled()) << "no viewer installed";
    }
    frmMain::SetLogViewer([](QWidget* parent) { frmView_Log::ShowViewer(parent); });
    frmMain w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    QPushButton* log = w.button("cmdView");
    ASSERT_TRUE(log->isEnabled());
    EXPECT_EQ(log->text(), "Pell &Log");
    QString title;
    whenModal<frmView_Log>([&](frmView_Log* v) {
        title = v->windowTitle();
        v->reject();
    });
    log->click();
    EXPECT_EQ(title, "View Pell Log");
    w.hide();
    // These two hold static state that would carry over into the next test, so they are reset at
    // both ends of this one.
    pellPollRun::reset();
    pellMain::reset();
}

}  // namespace
