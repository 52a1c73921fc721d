// The main window on the offscreen platform: Manual runs the chosen list and the window
// shows the run as it goes; Esc during a run presses Stop. ZOL_SCREENSHOT=<file.png>
// saves a picture of the window in the middle of a run.
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "exchange/pellAutoPoll.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMain.h"
#include "exchange/pellMessage.h"
#include "exchange/pellPollRun.h"
#include "exchange/pellTask.h"
#include "exchange/pellTaskList.h"
#include "exchange/ui/frmAutoPoll.h"
#include "exchange/ui/frmMain.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "exchange/pellTables.h"
#include "zolTest.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QApplication>

#include <gtest/gtest.h>

namespace {

class frmMainTest : public testing::Test {
protected:
    void SetUp() override {
        zolTest::freshSettings();
        pellGlobal::Reset();
        pellMain::reset();
        pellPollRun::reset();
        pellTaskList::reset();
        pellTask::gp_ClearRegistrations();
        ZolDBRK_MSDE::reset();
        QDir(dir.path()).mkpath("prog");
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PATHS", "ProgramFolder", dir.file("prog"));
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "DATABASE", "Engine", "SQLITE");
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "DATABASE", "DBName", "zol.db");
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PELL", "StatusPauses", "N");
        zolTest::writeAll(dir.file("zol.db"), QByteArray());
        goDataPath().setDataPath(dir.path());
        goDataPath().setStation("2");
        prompter = new rk_Prompt::ScriptedPrompter;
        previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
        pellTables::gp_RegisterAll();
        ASSERT_TRUE(pellDBRK_Interface::OpenAllTables());
        zolDBRK_Common::module().reset();
        zolDBRK_Common::gCommonRec.StoreNumber = 5;
        zolDBRK_Store::module().reset();
        zolDBRK_Store::gStoreRec.StoreNumber = "   5";
        zolDBRK_Store::gStoreRec.Name = "Store five";
        ASSERT_TRUE(ZolDBRK_MSDE::DBOperation(pellDBRK_Interface::tblStore, opInsert, 0));
        auto& p = pellGlobal::goPoll_Parameter;
        p.Mode = "B";
        p.Site = "STORE";
        p.Store = "5";
        pellPollRun::SetTaskPauseForTests(0);
        zolTest::writeAll(dir.file("SALES.TSK"), "Send the day's sales\r\nSSALESND DATAPATH=/srv/zol STORE=5\r\n"
                                                 "STIMESND\r\n");
    }
    void TearDown() override {
        pellPollRun::reset();
        pellMain::reset();
        pellTask::gp_ClearRegistrations();
        ZolDBRK_MSDE::reset();
        if (previous) rk_Prompt::install(std::move(previous));
        pellGlobal::Reset();
        resetGoDataPath();
    }
    QString logText() const { return QString::fromLatin1(zolTest::readAll(dir.file("PELLLOG.ZOL"))); }

    zolTest::TempDir dir;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previous;
};

TEST_F(frmMainTest, ManualRunsTheChosenListAndShowsItsActivity) {
    frmMain w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    EXPECT_EQ(w.statusText(1), "STORE");
    EXPECT_EQ(pellDisplay::current(), static_cast<pellDisplay*>(&w));

    QStringList seenActivity;
    QString seenStatus, seenParameters;
    bool busyDuringRun = false;
    QString stopText;
    pellTask::gp_RegisterTask("SSALESND", [&] {
        stopText = w.button("cmdCancel")->text();
        pellLog::ShowActivity("Exporting 42 sales lines", true);
        pellLog::ShowActivity("Sales Exported", true);
        seenActivity = w.activityLines();
        seenStatus = w.statusText(2);
        seenParameters = w.taskParametersText();
        busyDuringRun = !w.button("cmdPoll1")->isEnabled() && w.button("cmdCancel")->isVisible() &&
                        !w.button("cmdQuit")->isVisible();
        if (const QByteArray shot = qgetenv("ZOL_SCREENSHOT"); !shot.isEmpty())
            w.grab().save(QString::fromLocal8Bit(shot));
        return true;
    });
    pellTask::gp_RegisterTask("STIMESND", [] { return true; });
    pellPollRun::SetTaskListChooser([](int type) {
        EXPECT_EQ(type, 1);
        return pellPollRun::TaskListChoice{false, "SALES", "12"};
    });

    QTest::mouseClick(w.button("cmdPoll1"), Qt::LeftButton);

    EXPECT_EQ(seenActivity, (QStringList{"Exporting 42 sales lines", "Sales Exported"}));
    EXPECT_EQ(seenStatus, "Task 1");
    EXPECT_TRUE(seenParameters.startsWith("SSALESND\nDATAPATH=/srv/zol\nSTORE=5")) << seenParameters.toStdString();
    EXPECT_TRUE(seenParameters.contains("MANUAL=12"));
    EXPECT_TRUE(busyDuringRun);
    EXPECT_EQ(stopText, "Esc\nStop Poll") << "the Stop button reads Esc, a line break, Stop Poll";
    // After the run: idle again; no task showed a header that began its list afresh, so the
    // activity list holds their lines and the run's closing line; the log keeps the lines.
    EXPECT_EQ(w.activityLines(), (QStringList{"Exporting 42 sales lines", "Sales Exported", "Tasks Completed"}));
    EXPECT_EQ(w.statusText(2), "Ready");
    EXPECT_EQ(w.processText(), "Tasks Completed");
    EXPECT_EQ(w.taskListText(), "SALES");
    EXPECT_TRUE(w.button("cmdPoll1")->isEnabled());
    EXPECT_TRUE(w.button("cmdQuit")->isVisible());
    EXPECT_FALSE(w.button("cmdCancel")->isVisible());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(logText().contains("SSALESND Exporting 42 sales lines"));
    EXPECT_TRUE(logText().contains("PELLPOLL Tasks Completed"));
    EXPECT_TRUE(prompter->shown.empty());
}

// What a person sees of a run by hand: every header, "Looking For" and result line in the
// activity list as the tasks go, each task's list begun afresh, and once the run has ended
// the last task's lines and the closing line, with the result line readable on screen.
TEST_F(frmMainTest, AManualRunShowsEveryStatusLineAndKeepsTheLastResultShown) {
    frmMain w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    QStringList firstTask;
    pellTask::gp_RegisterTask("SSALESND", [&] {
        pellMessage::ShowTaskHeader("Exporting Invoices", "STORE");
        pellLog::ShowLookingFor("Invoices");
        pellLog::ShowActivity("Exporting 42 sales lines", false);
        pellMessage::ShowTaskResult("Invoices", "Exported", true);
        firstTask = w.activityLines();
        return true;
    });
    pellTask::gp_RegisterTask("STIMESND", [&] {
        pellMessage::ShowTaskHeader("Exporting Time Clock Entries", "STORE");
        pellMessage::ShowTaskResult("Time Clock Entries", "Exported", false);
        return false;
    });
    pellPollRun::SetTaskListChooser([](int) { return pellPollRun::TaskListChoice{false, "SALES", ""}; });

    QTest::mouseClick(w.button("cmdPoll1"), Qt::LeftButton);

    EXPECT_EQ(firstTask, (QStringList{"Exporting Invoices...", "Looking For Invoices...", "Exporting 42 sales lines",
                                      "Invoices Exported"}));
    EXPECT_EQ(w.activityLines(), (QStringList{"Exporting Time Clock Entries...", "No Time Clock Entries Exported",
                                              "One or More Tasks Failed"}));
    EXPECT_EQ(w.processText(), "One or More Tasks Failed");
    // The result line is written in a colour of its own, not in that of the ground it stands on.
    const QLabel* result = w.findChild<QLabel*>("lblProcess");
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result->palette().color(QPalette::WindowText), result->parentWidget()->palette().color(QPalette::Window));
    if (const QByteArray shot = qgetenv("ZOL_SCREENSHOT"); !shot.isEmpty())
        w.grab().save(QString::fromLocal8Bit(shot).replace(".png", "-after.png"));
}

TEST_F(frmMainTest, EscDuringARunPressesStopAndTheListEnds) {
    frmMain w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    int later = 0;
    pellTask::gp_RegisterTask("SSALESND", [&] {
        QTest::keyClick(&w, Qt::Key_Escape);
        return true;
    });
    pellTask::gp_RegisterTask("STIMESND", [&] { return ++later > 0; });
    pellPollRun::SetTaskListChooser([](int) { return pellPollRun::TaskListChoice{false, "SALES", ""}; });
    QTest::mouseClick(w.button("cmdPoll1"), Qt::LeftButton);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(w.processText(), "User Canceled");
    EXPECT_TRUE(logText().contains("PELLPOLL User Canceled"));
    EXPECT_TRUE(logText().contains("User [] Canceled"));
    EXPECT_FALSE(pellGlobal::gbCancel);
    // Idle, Esc does nothing.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(pellGlobal::gbCancel);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(frmMainTest, PollButtonsNeedThisStoresRow) {
    zolDBRK_Common::gCommonRec.StoreNumber = 9;  // no Stores row for store 9
    frmMain w;
    w.show();
    bool chooserAsked = false;
    pellPollRun::SetTaskListChooser([&](int) {
        chooserAsked = true;
        return pellPollRun::TaskListChoice{};
    });
    QTest::mouseClick(w.button("cmdPoll1"), Qt::LeftButton);
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].text, "No Store Has Been Setup to Poll\rPlease ADD Store to Polling Schedule.");
    EXPECT_EQ(prompter->shown[0].title, "Stores File");
    EXPECT_FALSE(chooserAsked);
}

TEST_F(frmMainTest, AutoDoesNothingWhileTaskListsAreSet) {
    frmMain w;
    w.show();
    pellGlobal::goPoll_Parameter.TaskFile = "A;B";
    bool chooserAsked = false;
    pellPollRun::SetTaskListChooser([&](int) {
        chooserAsked = true;
        return pellPollRun::TaskListChoice{};
    });
    QTest::mouseClick(w.button("cmdPoll0"), Qt::LeftButton);
    EXPECT_FALSE(chooserAsked);
    EXPECT_FALSE(logText().contains("Pell for Windows"));
}

TEST(frmAutoPollTest, CountDownShowsTheSecondsAndCancelEndsIt) {
    pellGlobal::Reset();
    pellMain::reset();
    pellAutoPoll::gbEnd = false;
    // The count-down at its own pace, a second a count: the Cancel comes at the first number.
    pellAutoPoll::SetSliceForTests(125);
    pellAutoPoll wait;
    wait.WaitMode = pellAutoPoll::CountDown;
    wait.Duration = 60;
    QStringList counts;
    // The window shows "..." until the store's row is read; on a loaded machine that can take
    // longer than any fixed delay, so the check waits for the first number (a number above
    // 20 leaves forty seconds for it).
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* w = qobject_cast<frmAutoPoll*>(QApplication::activeModalWidget());
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmAutoPoll*>(top); f && f->isVisible()) w = f;
        if (!w || w->countText() == "...") return;
        poll.stop();
        counts << w->countText() << w->messageText();
        if (const QByteArray shot = qgetenv("ZOL_SCREENSHOT"); !shot.isEmpty())
            w->grab().save(QString::fromLocal8Bit(shot).replace(".png", "-wait.png"));
        w->cancelButton()->click();  // mode "B": no login needed
    });
    poll.start();
    EXPECT_FALSE(frmAutoPoll::gp_ShowWait(wait));
    EXPECT_TRUE(wait.Canceled);
    ASSERT_EQ(counts.size(), 2);
    EXPECT_GT(counts[0].toInt(), 20);
    EXPECT_EQ(counts[1], "Waiting for Polling to Start...");
    pellAutoPoll::SetSliceForTests(125);
}

}  // namespace
