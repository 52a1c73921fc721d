// List runs: the log frame, the closing line, Stop, the exit status, the Manual run and
// the end of an automatic run on a store.
#include "pellRunFixture.h"

#include "exchange/pellAutoPoll.h"
#include "exchange/pellLog.h"
#include "exchange/pellMain.h"
#include "exchange/pellPollRun.h"
#include "exchange/pellPolling_Status_ops.h"
#include "exchange/pellTaskList.h"
#include "common/rk_Registry.h"
#include "records/ZolDBRK_MSDE.h"

#include <QDir>
#include <QFileInfo>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {

// Drives the list run with task entries that only record their calls. The modules involved keep
// their state in globals, so they are reset both before and after each test.
class PollRun : public pellRunFixture {
protected:
    void SetUp() override {
        // The base goes first, since the folder used below comes from it.
        pellRunFixture::SetUp();
        ZolDBRK_MSDE::reset();
        pellMain::reset();
        pellPollRun::reset();
        pellTaskList::reset();
        // No wait between tasks by default; the two tests of the pause set a minute instead.
        pellPollRun::SetTaskPauseForTests(0);
        pellPolling_Status_ops::SetPauseForTests([](int) {});
        pellAutoPoll::gbEnd = false;
        auto& p = pellGlobal::goPoll_Parameter;
        p.Site = "STORE";
        p.Mode = "B";
        p.Store = "5";
        goDataPath().setStation("3");
        pellGlobal::gsTaskListPath = dir.path();
        QDir(dir.path()).mkpath("prog");
        // DeleteSendFiles works on this folder, so the setting keeps it inside the test's own
        // directory.
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PATHS", "ProgramFolder", dir.file("prog"));
    }
    // The modules are reset while the fixture still stands; the base is torn down last.
    void TearDown() override {
        pellPollRun::reset();
        pellMain::reset();
        pellPolling_Status_ops::reset();
        pellTaskList::reset();
        pellAutoPoll::gbEnd = false;
        pellRunFixture::TearDown();
    }
    // The first line of a list is its title and runs no task. A failed ASSERT in this helper
    // leaves the helper only, not the test that called it.
    void list(const QString& name, const QStringList& lines) {
        ASSERT_TRUE(zolTest::writeAll(dir.file(name), lines.join("\r\n").toLatin1() + "\r\n"));
    }
    // The test's own task entries: each records its call and returns what it is told.
    void task(const QString& code, bool result, std::function<void()> also = {}) {
        // The captures are copies because the entry is called after this helper has returned. The
        // parameters are read at the moment of the call, so a test sees what the run handed over.
        // The extra step runs before the result is returned, where a real task would log a line or
        // meet a Stop.
        ASSERT_TRUE(pellTask::gp_RegisterTask(code, [this, code, result, also] {
            calls << code + ":" + pellGlobal::gsTaskParameters;
            if (also) also();
            return result;
        }));
    }
    // Gives the run's own lines and leaves out those logged under a task's code. A log line has 15
    // characters of date and time, 8 of code and a blank, so the text begins at 24; trimming also
    // takes off the carriage return left by the split.
    QStringList pollLines() const {
        QStringList out;
        for (const QByteArray& l : log().split('\n'))
            if (l.mid(15, 8) == "PELLPOLL") out << QString::fromLatin1(l.mid(24)).trimmed();
        return out;
    }
    QStringList calls;
};

// What the two tasks return, with the closing line and exit status that must follow.
struct ClosingCase {
    bool first, second;
    const char* closing;
    int exitStatus;
};

// WithParamInterface is used because PollRun is already a test class; TestWithParam would bring in
// a second Test base.
class ClosingLine : public PollRun, public testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingLine, FollowsEveryTaskNotOnlyTheLast) {
    const auto& c = GetParam();
    task("HDEPTSND", c.first);
    task("HKITSND", c.second);
    list("NIGHT.TSK", {"Night list", "HDEPTSND TOSTORE=12", "HKITSND"});
    pellGlobal::gsTaskListFile = "NIGHT.TSK";
    // Loading and running are two steps: ShowTaskList reads the file named in gsTaskListFile, and
    // RunTaskList works through what was loaded.
    ASSERT_TRUE(pellPollRun::ShowTaskList());
    pellPollRun::RunTaskList();
    // Two calls also in the cases where the first task fails: a failure does not end the list. The
    // ASSERT guards the index below.
    ASSERT_EQ(calls.size(), 2);
    // The parameters begin with the task line itself, its code included. Only the beginning is
    // compared, as the run may append to it, as it does with MANUAL=.
    EXPECT_TRUE(calls[0].startsWith("HDEPTSND:HDEPTSND TOSTORE=12")) << calls[0].toStdString();
    EXPECT_EQ(pollLines(), (QStringList{"Pell for Windows", "<-- Begin STORE Polling Tasks At Station #3 -->",
                                        "Task List: NIGHT.TSK", c.closing, "End Batch Mode"}));
    EXPECT_EQ(display.process, c.closing);
    EXPECT_EQ(display.status[2], "Ready");
    EXPECT_EQ(display.status[1], "STORE");
    // The run's last lines stay in the activity list, and its closing line ends it.
    ASSERT_FALSE(display.activity.isEmpty());
    EXPECT_EQ(display.activity.last(), c.closing);
    EXPECT_EQ(pellPollRun::ExitStatus(), c.exitStatus);
    // Back to 0, the state outside a list run; a later header would otherwise clear the activity
    // list.
    EXPECT_EQ(pellGlobal::giTaskIndex, 0);
}

// A failure followed by a success is the telling case: a run that kept only the last result would
// close with "Tasks Completed".
INSTANTIATE_TEST_SUITE_P(Cases, ClosingLine,
                         testing::Values(ClosingCase{true, true, "Tasks Completed", 0},
                                         ClosingCase{false, true, "One or More Tasks Failed", 1},
                                         ClosingCase{true, false, "One or More Tasks Failed", 1},
                                         ClosingCase{false, false, "One or More Tasks Failed", 1}));

TEST_F(PollRun, StopAfterATaskEndsTheListAsUserCanceled) {
    // The request comes from inside the first task, which still ends normally with true; HKITSND
    // is then not started.
    task("HDEPTSND", true, [] { pellGlobal::RequestStop(); });
    task("HKITSND", true);
    list("NIGHT.TSK", {"Night list", "HDEPTSND", "HKITSND"});
    pellGlobal::gsTaskListFile = "NIGHT.TSK";
    pellPollRun::ShowTaskList();
    EXPECT_EQ(pellPollRun::RunTaskList(), pellPollRun::Outcome::Canceled);
    EXPECT_EQ(calls.size(), 1);
    // Index 3 is the closing line's place, after the program, begin and list name lines.
    EXPECT_EQ(pollLines().at(3), "User Canceled");
    // Both flags are down again after the run, so this Stop cannot cancel the next list.
    EXPECT_FALSE(pellGlobal::gbCancel);
    EXPECT_FALSE(pellGlobal::gbStopRequested);
    // A canceled run has a status of its own, 2, apart from 0 for completed and 1 for failed.
    EXPECT_EQ(pellPollRun::ExitStatus(), 2);
}

// The pause after each task is for a person reading the window: an unattended run (no
// window) does not wait it out, and where it applies the window is served meanwhile, so a
// Stop pressed during it is handled at once and ends the list.
TEST_F(PollRun, ThePauseAfterATaskIsSkippedWithoutAWindow) {
    // Pauses of a minute after two tasks would take 120 seconds, far beyond the 30 allowed below.
    pellPollRun::SetTaskPauseForTests(60000);
    pellGlobal::goPoll_Parameter.Mode = "UA";
    task("HDEPTSND", true);
    task("HKITSND", true);
    list("NIGHT.TSK", {"Night list", "HDEPTSND", "HKITSND"});
    pellGlobal::gsTaskListFile = "NIGHT.TSK";
    ASSERT_TRUE(pellPollRun::ShowTaskList());
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(pellPollRun::RunTaskList(), pellPollRun::Outcome::Completed);
    EXPECT_EQ(calls.size(), 2);
    EXPECT_LT(t.elapsed(), 30000);  // not two pauses of a minute
}

TEST_F(PollRun, AStopDuringThePauseIsServedAndEndsTheList) {
    // The fixture's display is no window, so the pause has to be forced; without it the run might
    // not serve the timer's event before the second task.
    rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PELL", "StatusPauses", "Y");
    pellPollRun::SetTaskPauseForTests(60000);
    // The Stop button's press arrives as an event while the pause runs.
    task("HDEPTSND", true, [] { QTimer::singleShot(0, [] { pellGlobal::RequestStop(); }); });
    task("HKITSND", true);
    list("NIGHT.TSK", {"Night list", "HDEPTSND", "HKITSND"});
    pellGlobal::gsTaskListFile = "NIGHT.TSK";
    ASSERT_TRUE(pellPollRun::ShowTaskList());
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(pellPollRun::RunTaskList(), pellPollRun::Outcome::Canceled);
    // The zero timer fires only when events are served, so a single call shows that this happened
    // in the pause after the first task.
    EXPECT_EQ(calls.size(), 1);
    EXPECT_LT(t.elapsed(), 30000);  // the pause did not block the Stop for its minute
}

// The manual store of the command line is a store text from outside: one that is no
// store number runs no task (never every store, never a file pattern) and fails the run.
TEST_F(PollRun, AManualStoreThatIsNoStoreNumberRunsNothing) {
    task("HDEPTSND", true);
    list("NIGHT.TSK", {"Night list", "HDEPTSND TOSTORE=12"});
    // Wildcards, letters and a number of five digits: each must be refused.
    for (const char* manual : {"*", "1*", "AB", "12345"}) {
        SCOPED_TRACE(manual);
        calls.clear();
        pellGlobal::goPoll_Parameter.Manual = QLatin1String(manual);
        pellGlobal::gsTaskListFile = "NIGHT.TSK";
        // The list itself loads; the store is refused only when the list is run.
        ASSERT_TRUE(pellPollRun::ShowTaskList());
        EXPECT_EQ(pellPollRun::RunTaskList(), pellPollRun::Outcome::Failed);
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_TRUE(pollLines().contains(QStringLiteral("Invalid Store [") + manual + "]")) << log().toStdString();
    }
    // The counter-check: a proper store number runs the task and reaches it as the last parameter,
    // leading zeros kept.
    calls.clear();
    pellGlobal::goPoll_Parameter.Manual = "0012";
    EXPECT_EQ(pellPollRun::RunTaskList(), pellPollRun::Outcome::Completed);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].endsWith(" MANUAL=0012")) << calls[0].toStdString();
}

// A failed task that wrote no line of its own is still named in the log.
TEST_F(PollRun, AFailedTaskThatSaidNothingIsNamed) {
    // Both tasks fail, but only the second writes a line under its own code first, and that spares
    // it the general one.
    task("HDEPTSND", false);
    task("HKITSND", false, [] { pellLog::WriteLog("HKITSND", "No Kits Exported"); });
    list("NIGHT.TSK", {"Night list", "HDEPTSND TOSTORE=12", "HKITSND TOSTORE=12"});
    pellGlobal::gsTaskListFile = "NIGHT.TSK";
    ASSERT_TRUE(pellPollRun::ShowTaskList());
    EXPECT_EQ(pellPollRun::RunTaskList(), pellPollRun::Outcome::Failed);
    // This line is logged under the task's code and not PELLPOLL, so the whole log is searched.
    EXPECT_TRUE(log().contains("HDEPTSND Task [HDEPTSND] Failed Without Saying Why\r\n")) << log().toStdString();
    EXPECT_FALSE(log().contains("Task [HKITSND] Failed")) << "it said why itself";
}

TEST_F(PollRun, AListThatCannotBeLoadedIsLoggedAndCountsAsFailed) {
    pellGlobal::gsTaskListFile = "MISSING.TSK";
    EXPECT_FALSE(pellPollRun::ShowTaskList());
    // Run in spite of the failed load, to show that having no tasks does not count as completed.
    EXPECT_EQ(pellPollRun::RunTaskList(), pellPollRun::Outcome::Failed);
    EXPECT_TRUE(pollLines().contains("Unable To Load Task List [MISSING.TSK]"));
    // The closing line tells what happened, never "Tasks Completed".
    EXPECT_TRUE(pollLines().contains("Task List Not Loaded - No Tasks Run")) << pollLines().join('|').toStdString();
    EXPECT_FALSE(pollLines().contains("Tasks Completed"));
    EXPECT_EQ(pellPollRun::ExitStatus(), 1);
}

// A task line too long to read (over 32,767 characters, plain or "[STORE]") fails its own
// task: the list goes on and the run ends as failed.
TEST_F(PollRun, ALineTooLongToReadFailsItsTaskAndTheListGoesOn) {
    // The tail alone passes the limit, whatever stands before it.
    const QString tail = QString(33000, QLatin1Char('x'));
    const QString cases[] = {"HDEPTSND DATAPATH=/d" + tail, "[STORE]0012HDEPTSND STORE=12 " + tail,
                             "HDEPTSND MAXSTATIONS=4 NOTE=" + tail};
    for (const QString& longLine : cases) {
        SCOPED_TRACE(longLine.left(30).toStdString());
        calls.clear();
        // The run's state and the log are cleared in each round; otherwise the failure of one
        // round would satisfy the checks of the next.
        pellPollRun::reset();
        QFile::remove(dir.file("PELLLOG.ZOL"));
        task("HDEPTSND", true);
        task("HKITSND", true);
        // The long line stands between two good ones, so the two calls counted below are HKITSND
        // before and after it.
        list("LONG.TSK", {"Long list", "HKITSND", longLine, "HKITSND TOSTORE=3"});
        pellGlobal::gsTaskListFile = "LONG.TSK";
        ASSERT_NO_THROW(ASSERT_TRUE(pellPollRun::ShowTaskList()));
        EXPECT_NO_THROW(EXPECT_EQ(pellPollRun::RunTaskList(), pellPollRun::Outcome::Failed));
        EXPECT_EQ(calls.size(), 2) << calls.join("|").left(200).toStdString();
        EXPECT_TRUE(pollLines().contains("One or More Tasks Failed")) << pollLines().join("|").left(400).toStdString();
        EXPECT_EQ(pellPollRun::ExitStatus(), 1);
    }
}

// The unit's letter counts only as a capital: "15 Mins" gives 15, "15 mins" gives 0, and so does a
// bare "90". Hours are turned into minutes, so "2 Hours" gives 120.
TEST_F(PollRun, IntervalOfTheStoresDuration) {
    EXPECT_EQ(pellPollRun::IntervalMinutes("15 Mins"), 15);
    EXPECT_EQ(pellPollRun::IntervalMinutes("2 Hours"), 120);
    EXPECT_EQ(pellPollRun::IntervalMinutes("1H30M"), 130);
    EXPECT_EQ(pellPollRun::IntervalMinutes("90"), 0);
    EXPECT_EQ(pellPollRun::IntervalMinutes("15 mins"), 0);
    EXPECT_EQ(pellPollRun::IntervalMinutes("2 hours"), 0);
    EXPECT_EQ(pellPollRun::IntervalMinutes(""), 0);
}

TEST_F(PollRun, ManualRunsTheChosenListForTheChosenStore) {
    task("SSALESND", true);
    list("SALES.TSK", {"Sales", "SSALESND"});
    // Starts at a value the run does not pass, so a chooser that was not called shows up.
    int asked = -1;
    pellPollRun::SetTaskListChooser([&](int type) {
        asked = type;
        return pellPollRun::TaskListChoice{false, "SALES", "12"};
    });
    pellPollRun::RunManualPoll();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].contains("MANUAL=12")) << calls[0].toStdString();
    EXPECT_EQ(pellGlobal::goPoll_Parameter.Manual, "12");
    // The chooser names the list without its extension: SALES.TSK is found, while the log keeps
    // the name as chosen.
    EXPECT_EQ(pollLines().at(2), "Task List: SALES");
}

TEST_F(PollRun, AutomaticRunOnAStoreWithoutIntervalRunsEachNameOnceThenEndsTheProgram) {
    task("SSALESND", true);
    list("A.TSK", {"A", "SSALESND"});
    list("AUTOSTR.TSK", {"Default", "SSALESND"});
    // From this text the run takes two lists, A and then AUTOSTR.TSK, so the one task is called
    // twice.
    pellGlobal::goPoll_Parameter.TaskFile = "A;";
    pellPollRun::RunAutoPoll();
    EXPECT_EQ(calls.size(), 2);
    const QStringList lines = pollLines();
    EXPECT_TRUE(lines.contains("Task List: A"));
    EXPECT_TRUE(lines.contains("Task List: AUTOSTR.TSK"));
    // The end is only signalled through shared state, which TearDown has to clear before the next
    // test.
    EXPECT_TRUE(pellMain::ProgramEnding());
    EXPECT_EQ(pellMain::ExitStatus(), 0);
    EXPECT_EQ(pellGlobal::goPoll_Parameter.Mode, "E");
    EXPECT_EQ(pellGlobal::goPoll_Parameter.AutoEnd, "Y");
    EXPECT_TRUE(pellAutoPoll::gbEnd);
}

TEST_F(PollRun, SendWorkFilesOfTheProgramFolderAreDeleted) {
    // The lower-case name checks that the extension is matched in either case.
    for (const char* f : {"HBDP0012.SND", "hbkt0003.snd", "KEEP.TXT", "STORES.LST"})
        ASSERT_TRUE(zolTest::writeAll(dir.file("prog/") + f, "x"));
    ASSERT_TRUE(zolTest::writeAll(dir.file("DATA.SND"), "x"));  // not the program folder
    pellPollRun::DeleteSendFiles();
    QStringList left = QDir(dir.file("prog")).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{"KEEP.TXT", "STORES.LST"}));
    EXPECT_TRUE(QFileInfo::exists(dir.file("DATA.SND")));
}

TEST_F(PollRun, MinuteTimerCountsAndItsStopRaisesCancel) {
    // Shortens the minute so that three of them pass well within the loop's limit of 60 seconds.
    pellPollRun::SetMinuteForTests(10);
    pellPollRun::gp_AutoRun_Timer_start(3);
    EXPECT_TRUE(display.process.startsWith("Auto Scheduler will start again at "));
    // The count moves only while events are served, which is why the loop processes them; the time
    // limit ends it if no tick comes.
    QElapsedTimer t;
    t.start();
    while (pellPollRun::MinuteCount() < 3 && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // More than 3 is allowed, as several ticks may be served before the count is read again.
    EXPECT_GE(pellPollRun::MinuteCount(), 3);
    // Stopping puts the count back to 0, so it has to be checked before this call.
    pellPollRun::gp_AutoRun_Timer_stop();
    EXPECT_EQ(pellPollRun::MinuteCount(), 0);
    EXPECT_TRUE(pellGlobal::gbCancel);
}

}  // namespace
