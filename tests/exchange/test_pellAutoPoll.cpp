// The waits of the unattended loops, with a clock the test moves.
#include "exchange/pellAutoPoll.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellMain.h"
#include "exchange/pellPell_Ops.h"
#include "records/ZolDBRK_MSDE.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Store.h"
#include "zolTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class RecordingView : public pellAutoPollView {
public:
    void setCaption(const QString& t) override { caption = t; }
    void setMessage(const QString& t) override { message = t; }
    void setCount(const QString& t) override { counts << t; }
    void showCountDown(bool c) override { countDown = c; }
    QString caption, message;
    QStringList counts;
    bool countDown = false;
};

class AutoPollWait : public testing::Test {
protected:
    void SetUp() override {
        ZolDBRK_MSDE::reset();  // no database: the store record keeps the row the test puts in
        pellGlobal::Reset();
        pellMain::reset();
        pellAutoPoll::gbEnd = false;
        pellAutoPoll::SetSliceForTests(1);
        zolDBRK_Store::module().reset();
        zolDBRK_Store::gStoreRec.PollAfter = "2200";
        zolDBRK_Store::gStoreRec.PollBefore = "0600";
    }
    void TearDown() override {
        pellAutoPoll::SetSliceForTests(125);
        pellAutoPoll::gbEnd = false;
        pellPell_Ops::SetClock({});
        zolDBRK_Store::module().reset();
        pellGlobal::Reset();
    }
    // A clock that reads `first` for `reads` reads, then `then`.
    void clockMoving(QDateTime first, int reads, QDateTime then) {
        auto count = std::make_shared<int>(0);
        pellPell_Ops::SetClock([=] { return ++*count <= reads ? first : then; });
    }
};

QDateTime pollDayAt(int h, int m) { return QDateTime(QDate(2026, 12, 15), QTime(h, m)); }

TEST_F(AutoPollWait, WaitForTheEndOfAnOvernightWindowEndsAtSix) {
    clockMoving(pollDayAt(5, 59), 20, pollDayAt(6, 0));
    pellAutoPoll wait;
    wait.WaitMode = pellAutoPoll::WaitForEnd;
    RecordingView view;
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(wait.Run(&view));
    // A guard, not a speed: on the clock the test holds, a wait that missed six o'clock
    // would run for a day.
    EXPECT_LT(t.elapsed(), 60000);
    EXPECT_FALSE(wait.Canceled);
    EXPECT_EQ(view.message, "Waiting for Auto End at 6:00 AM");
    EXPECT_FALSE(view.countDown);
}

TEST_F(AutoPollWait, WaitForTheStartEndsWhenTheWindowOpensOrAtOnceInsideIt) {
    clockMoving(pollDayAt(21, 59), 20, pollDayAt(22, 0));
    pellAutoPoll wait;
    wait.WaitMode = pellAutoPoll::WaitForStart;
    RecordingView view;
    EXPECT_TRUE(wait.Run(&view));
    EXPECT_EQ(view.message, "Waiting for Auto Start at 10:00 PM");

    pellPell_Ops::SetClock([] { return pollDayAt(2, 0); });  // after midnight, still inside
    // Slices of a minute: a single one would show past the guard.
    pellAutoPoll::SetSliceForTests(60000);
    QElapsedTimer t;
    t.start();
    pellAutoPoll inside;
    inside.WaitMode = pellAutoPoll::WaitForStart;
    EXPECT_TRUE(inside.Run());
    EXPECT_LT(t.elapsed(), 30000);
}

// Nobody reads the wait window of an unattended run: each wait says once in the log what
// it waits for and until when; a wait that has nothing to wait for says nothing.
TEST_F(AutoPollWait, EachRealWaitIsLoggedOnceWithWhatItWaitsForAndUntilWhen) {
    zolTest::TempDir data;
    goDataPath().setDataPath(data.path());
    const QString log = data.file("PELLLOG.ZOL");
    auto lines = [&] {
        QStringList out;
        for (const QString& l : QString::fromLatin1(zolTest::readAll(log)).split("\r\n", Qt::SkipEmptyParts))
            out << l.mid(15);
        return out;
    };
    clockMoving(pollDayAt(21, 0), 200, pollDayAt(22, 0));
    pellAutoPoll start;
    start.WaitMode = pellAutoPoll::WaitForStart;
    EXPECT_TRUE(start.Run());
    EXPECT_EQ(lines(), QStringList{"PELLPOLL Waiting for Auto Start at 10:00 PM (polling window 10:00 PM to 6:00 AM)"});

    clockMoving(pollDayAt(5, 0), 200, pollDayAt(6, 0));
    pellAutoPoll end;
    end.WaitMode = pellAutoPoll::WaitForEnd;
    EXPECT_TRUE(end.Run());
    EXPECT_EQ(lines().size(), 2);
    EXPECT_EQ(lines().last(), "PELLPOLL Waiting for Auto End at 6:00 AM (polling window 10:00 PM to 6:00 AM)");

    // Inside the window the start has come already: no wait, no line.
    pellPell_Ops::SetClock([] { return pollDayAt(23, 0); });
    pellAutoPoll inside;
    inside.WaitMode = pellAutoPoll::WaitForStart;
    EXPECT_TRUE(inside.Run());
    EXPECT_EQ(lines().size(), 2);
    resetGoDataPath();
}

// The wait for the start is an alarm at PollAfter, whatever the end: it ends when the
// clock reaches 3:00, never before and not later (the clock ends the program at 3:05).
TEST_F(AutoPollWait, WaitForTheStartEndsAtTheStartTimeWhateverTheEnd) {
    const struct { const char* start; const char* end; } cases[] = {
        {"0300", "0600"}, {"0300", "0100"}, {"0300", "0300"}, {"0300", ""}, {"0300", "  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " to '" + c.end + "'");
        zolDBRK_Store::gStoreRec.PollAfter = c.start;
        zolDBRK_Store::gStoreRec.PollBefore = c.end;
        pellAutoPoll::gbEnd = false;
        // One minute every ten reads, from 2:57.
        auto reads = std::make_shared<int>(0);
        auto last = std::make_shared<QDateTime>();
        pellPell_Ops::SetClock([=] {
            *last = pollDayAt(2, 57).addSecs(60 * (++*reads / 10));
            if (*last >= pollDayAt(3, 5)) pellAutoPoll::gbEnd = true;
            return *last;
        });
        pellAutoPoll wait;
        wait.WaitMode = pellAutoPoll::WaitForStart;
        EXPECT_TRUE(wait.Run());
        EXPECT_EQ(last->time(), QTime(3, 0)) << "ended at " << last->toString().toStdString();
    }
}

TEST_F(AutoPollWait, CountDownShowsEverySecondThenDots) {
    pellAutoPoll wait;
    wait.WaitMode = pellAutoPoll::CountDown;
    wait.Duration = 3;
    RecordingView view;
    EXPECT_TRUE(wait.Run(&view));
    EXPECT_EQ(view.counts, (QStringList{"...", "3", "2", "1", "..."}));
    EXPECT_EQ(view.message, "Waiting for Polling to Start...");
    EXPECT_TRUE(view.countDown);
}

TEST_F(AutoPollWait, CancelEndsTheWaitOnlyAfterAGoodLogin) {
    pellGlobal::goPoll_Parameter.Mode = "UA";
    pellPell_Ops::SetClock([] { return pollDayAt(12, 0); });  // never reaches 22:00
    int logins = 0;
    pellGlobal::SetRunHooks({[&] { return ++logins >= 2; }, {}, {}});
    pellAutoPoll wait;
    wait.WaitMode = pellAutoPoll::WaitForStart;
    QTimer::singleShot(20, [&] { wait.Cancel(); });   // login refused: the wait goes on
    QTimer::singleShot(60, [&] { wait.Cancel(); });   // login good: the wait ends
    EXPECT_FALSE(wait.Run());
    EXPECT_TRUE(wait.Canceled);
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(pellAutoPoll::Caption(), QCoreApplication::applicationName() + " Automatic Uninterrupted Polling");
}

TEST_F(AutoPollWait, AnEndSetBeforeTheWaitEndsItAtOnce) {
    pellAutoPoll::gbEnd = true;
    pellAutoPoll wait;
    wait.WaitMode = pellAutoPoll::CountDown;
    wait.Duration = 60;
    // The count-down's own pace (a second a count): had it counted, a minute would pass.
    pellAutoPoll::SetSliceForTests(125);
    RecordingView view;
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(wait.Run(&view));
    EXPECT_TRUE(view.counts.isEmpty()) << view.counts.join(' ').toStdString();
    EXPECT_LT(t.elapsed(), 30000);
}

}  // namespace
