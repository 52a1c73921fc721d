// The activity line each record of a hub import shows is made from texts kept between
// records (a punch's day and time of day); it reads exactly as the plain formatting of
// the record gives it, whatever the date-time.
#include "records/pellRecordCodec.h"
#include "storeupload/pellHub_Rcv_TimeClock.h"
#include "tables/zolDBRK_TimeClock.h"

#include <gtest/gtest.h>

namespace {

using zolDBRK_TimeClock::gTimeClockRec;

TEST(HubRecordLines, APunchLineReadsAsItsDateTimeFormattedAfresh) {
    const TimeClockRecord kept = gTimeClockRec;
    gTimeClockRec.SCode = QStringLiteral("ANN     ");
    gTimeClockRec.InOut = QStringLiteral("I");
    const double cases[] = {
        46370.25,                      // a morning
        46370.0,                       // midnight: the day alone
        46370.5 + 1.0 / 86400.0,       // a second past noon
        46370.999999,                  // rounds up to the next day's midnight
        46371.0 - 0.2 / 86400.0,       // rounds up as well, from the other side of a second
        46370.25,                      // again, from the texts kept
        0.0,                           // no day: the time of day alone
        0.75,                          // a time of day alone
        -1.25,                         // before the base day
        -700000.5,                     // a day no date has
        2958465.99,                    // the last day
        1.0e12,                        // far out of range
    };
    for (const double when : cases) {
        gTimeClockRec.dtDateTime = when;
        EXPECT_EQ(pellHub_Rcv_TimeClock::PunchLine(),
                  QStringLiteral("ANN      ") + pellRecordCodec::DateForm(when) + QStringLiteral(" I"))
            << when;
    }
    // Many days, each in its turn twice: the kept texts never mix them up.
    for (int round = 0; round < 2; ++round)
        for (int day = 0; day < 6000; day += 7) {
            gTimeClockRec.dtDateTime = 40000.0 + day + (day % 86400) / 86400.0;
            ASSERT_EQ(pellHub_Rcv_TimeClock::PunchLine(),
                      QStringLiteral("ANN      ") + pellRecordCodec::DateForm(gTimeClockRec.dtDateTime) +
                          QStringLiteral(" I"))
                << day;
        }
    gTimeClockRec = kept;
}

}  // namespace
