// A date's text in a section is the text its number makes, however often and in whatever
// order the numbers come (dates a table's rows share, one between two others, the
// numbers that only compare equal, more dates than the codec keeps the texts of).
#include "common/rk_Conv.h"
#include "records/pellRecordCodec.h"

#include <QtNumeric>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(RecordCodecDates, EveryDateReadsAsItsOwnTextInAnyOrder) {
    const double noon = 46000.5, morning = 46001.25, midnight = 46002.0, clock = 0.75;
    std::vector<double> order{noon,  morning, noon, noon,  midnight, clock, -0.0, 0.0, -0.0, 2.0,   -3.5,
                              noon,  1e-7,    0.0,  46003, 46004,    46005, noon, clock, morning, midnight};
    for (int i = 0; i < 40; ++i) order.push_back(45000.0 + (i % 7) + (i % 3) / 4.0);
    for (const double d : order) {
        SCOPED_TRACE(d);
        EXPECT_EQ(pellRecordCodec::DateForm(d), rk_Conv::DateText(d));
    }
    // Not a date at all: whatever the conversion makes of it, every time.
    for (const double d : {qQNaN(), qInf(), -qInf(), std::numeric_limits<double>::max()})
        for (int i = 0; i < 2; ++i) EXPECT_EQ(pellRecordCodec::DateForm(d), rk_Conv::DateText(d));
    // -0 and 0 make their own texts, whichever came first.
    EXPECT_EQ(pellRecordCodec::DateForm(-0.0), rk_Conv::DateText(-0.0));
    EXPECT_EQ(pellRecordCodec::DateForm(0.0), rk_Conv::DateText(0.0));
}
