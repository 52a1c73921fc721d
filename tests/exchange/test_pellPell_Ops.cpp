// The polling window of a store, with a clock the test sets.
#include "exchange/pellPell_Ops.h"
#include "tables/zolDBRK_Store.h"

#include <gtest/gtest.h>

namespace {

using pellPell_Ops::IsInPollingWindow;
using pellPell_Ops::IsPollingWindowOver;

// The cases differ only in the time of day, since the window's ends carry no date.
QDateTime opsDayAt(int h, int m, int s = 0) { return QDateTime(QDate(2026, 12, 14), QTime(h, m, s)); }

// The two results are separate because both can be false: at 00:59:59 a window from 0100 to 0600
// is neither open nor over. No case has both true.
struct WindowCase {
    const char* start;
    const char* end;
    int h, m, s;
    bool inside;
    bool over;
};

class PollingWindow : public testing::TestWithParam<WindowCase> {};

// The start belongs to the window and the end does not: with 0100 to 0600, 01:00:00 and 05:59:59
// are inside, while 06:00:00 is already over.
TEST_P(PollingWindow, InsideAndOver) {
    const WindowCase& c = GetParam();
    const QDateTime now = opsDayAt(c.h, c.m, c.s);
    EXPECT_EQ(IsInPollingWindow(c.start, c.end, now), c.inside)
        << c.start << "-" << c.end << " at " << now.toString("hh:mm:ss").toStdString();
    EXPECT_EQ(IsPollingWindowOver(c.start, c.end, now), c.over)
        << c.start << "-" << c.end << " at " << now.toString("hh:mm:ss").toStdString();
}

// Both ends must be readable for a window to apply, so a blank or garbled start beside a good 0600
// leaves polling open. A time of three digits is still read: "100" is 01:00.
INSTANTIATE_TEST_SUITE_P(
    Cases, PollingWindow,
    testing::Values(
        // A window within one day.
        WindowCase{"0100", "0600", 0, 59, 59, false, false}, WindowCase{"0100", "0600", 1, 0, 0, true, false},
        WindowCase{"0100", "0600", 5, 59, 59, true, false}, WindowCase{"0100", "0600", 6, 0, 0, false, true},
        WindowCase{"0100", "0600", 23, 59, 0, false, true}, WindowCase{"100", "600", 3, 0, 0, true, false},
        // Over midnight: inside from 22:00 to 06:00, over from 06:00 until it starts again.
        WindowCase{"2200", "0600", 21, 59, 59, false, true}, WindowCase{"2200", "0600", 22, 0, 0, true, false},
        WindowCase{"2200", "0600", 23, 30, 0, true, false}, WindowCase{"2200", "0600", 0, 0, 0, true, false},
        WindowCase{"2200", "0600", 2, 0, 0, true, false}, WindowCase{"2200", "0600", 5, 59, 59, true, false},
        WindowCase{"2200", "0600", 6, 0, 0, false, true}, WindowCase{"2200", "0600", 12, 0, 0, false, true},
        // Start equal to end: never inside.
        WindowCase{"0800", "0800", 7, 59, 0, false, false}, WindowCase{"0800", "0800", 8, 0, 0, false, true},
        WindowCase{"0800", "0800", 20, 0, 0, false, true},
        // No window (blank or garbled times): always inside, never over.
        WindowCase{"", "", 12, 0, 0, true, false}, WindowCase{"    ", "0600", 3, 0, 0, true, false},
        WindowCase{"2460", "0600", 3, 0, 0, true, false}, WindowCase{"ab12", "0600", 3, 0, 0, true, false}));

TEST(PollingWindowClock, TheSetClockIsTheOneRead) {
    // Without a time argument the functions ask the clock set here, which is shared by the whole
    // module.
    pellPell_Ops::SetClock([] { return opsDayAt(23, 0); });
    EXPECT_TRUE(IsInPollingWindow("2200", "0600"));
    EXPECT_FALSE(IsPollingWindowOver("2200", "0600"));
    pellPell_Ops::SetClock([] { return opsDayAt(6, 1); });
    EXPECT_FALSE(IsInPollingWindow("2200", "0600"));
    EXPECT_TRUE(IsPollingWindowOver("2200", "0600"));
    // The store record is global, so it is reset before its window is set and again at the end.
    zolDBRK_Store::module().reset();
    zolDBRK_Store::gStoreRec.PollAfter = "0100";
    zolDBRK_Store::gStoreRec.PollBefore = "0600";
    pellPell_Ops::SetClock([] { return opsDayAt(3, 0); });
    EXPECT_TRUE(pellPell_Ops::IsInStorePollingWindow());
    pellPell_Ops::SetClock([] { return opsDayAt(7, 0); });
    EXPECT_FALSE(pellPell_Ops::IsInStorePollingWindow());
    // Takes the test's clock away; otherwise later tests in this process would stay at 07:00.
    pellPell_Ops::SetClock({});
    zolDBRK_Store::module().reset();
}

TEST(PollingTimes, Formats) {
    EXPECT_EQ(pellPell_Ops::FormatHHMM("0"), "12:00 AM");
    EXPECT_EQ(pellPell_Ops::FormatHHMM("0100"), "1:00 AM");
    EXPECT_EQ(pellPell_Ops::FormatHHMM("2330"), "11:30 PM");
    EXPECT_EQ(pellPell_Ops::FormatHHMM("1200"), "12:00 PM");
    // The time is a number here and has lost its leading zero: 930 is 09:30 and 100 is 01:00.
    EXPECT_EQ(pellPell_Ops::FormatHHMMSS(930, ""), "09:30:00 AM");
    EXPECT_EQ(pellPell_Ops::FormatHHMMSS(100, ""), "01:00:00 AM");
    EXPECT_EQ(pellPell_Ops::FormatHHMMSS(2200, "h:mm AM/PM"), "10:00 PM");
    // For a window over midnight the end comes back as it stands, not carried on past 2400.
    EXPECT_EQ(pellPell_Ops::PollingEndTime(2200, 600), 600);
}

}  // namespace
