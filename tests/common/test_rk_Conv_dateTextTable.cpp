// The exchange files' date texts, fixed: what DateText writes for a table of values across day
// boundaries, second rounding, days before the base and before 1900, and the ends of the range.
#include "common/rk_Conv.h"

#include <gtest/gtest.h>

#include <limits>

using namespace rk_Conv;

namespace {
constexpr double kConvSec = 1.0 / 86400.0;
constexpr double kConvNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kConvInf = std::numeric_limits<double>::infinity();

struct DateTextCase {
    double ole;
    const char* text;
};

const DateTextCase kDateTextCases[] = {
    // The day of the base alone is a clock time; whole days are dates without one.
    {0.0, "12:00:00 AM"},
    {-0.0, "12:00:00 AM"},
    {0.5, "12:00:00 PM"},
    {0.75, "6:00:00 PM"},
    {1.0, "12/31/1899"},
    {2.0, "1/1/1900"},
    {1.25, "12/31/1899 6:00:00 AM"},
    {61.0, "3/1/1900"},
    {367.0, "1/1/1901"},
    {45000.0, "3/15/2023"},
    {45351.5, "2/29/2024 12:00:00 PM"},
    // The last second of a day, and the half second that carries into the next day.
    {45000.0 + 86399 * kConvSec, "3/15/2023 11:59:59 PM"},
    {45000.0 + 86399.4 * kConvSec, "3/15/2023 11:59:59 PM"},
    {45000.0 + 86399.5 * kConvSec, "3/16/2023"},
    {45000.0 + 0.9999999999, "3/16/2023"},
    // Fractions near a second round to the nearest.
    {45000.0 + 0.4 * kConvSec, "3/15/2023"},
    {45000.0 + 0.5 * kConvSec, "3/15/2023"},
    {45000.0 + 1.4999 * kConvSec, "3/15/2023 12:00:01 AM"},
    {45000.0 + 1.5001 * kConvSec, "3/15/2023 12:00:02 AM"},
    // The twelve-hour clock around noon and midnight.
    {45000.0 + 3599 * kConvSec, "3/15/2023 12:59:59 AM"},
    {45000.0 + 3600 * kConvSec, "3/15/2023 1:00:00 AM"},
    {45000.0 + 36000 * kConvSec, "3/15/2023 10:00:00 AM"},
    {45000.0 + 43199 * kConvSec, "3/15/2023 11:59:59 AM"},
    {45000.0 + 43200 * kConvSec, "3/15/2023 12:00:00 PM"},
    {45000.0 + 46800 * kConvSec, "3/15/2023 1:00:00 PM"},
    {45000.0 + 82800 * kConvSec, "3/15/2023 11:00:00 PM"},
    // Before the base: the day counts back, the fraction is the time of that day.
    {-0.5, "12:00:00 PM"},
    {-0.25, "6:00:00 AM"},
    {-0.9999999999, "12/31/1899"},
    {-1.0, "12/29/1899"},
    {-1.25, "12/29/1899 6:00:00 AM"},
    {-1.75, "12/29/1899 6:00:00 PM"},
    {-2.0, "12/28/1899"},
    {-365.1, "12/30/1898 2:24:00 AM"},
    {-36522.0, "1/1/1800"},
    {-36522.5, "1/1/1800 12:00:00 PM"},
    // A year below 1000 is padded to four digits.
    {-657434.0, "1/1/0100"},
    {-657433.0, "1/2/0100"},
    {-657433.5, "1/2/0100 12:00:00 PM"},
    {-620909.0, "1/2/0200"},
    // The top of the range; its last half second rounds into the year beyond.
    {2958464.0, "12/30/9999"},
    {2958465.0, "12/31/9999"},
    {2958465.5, "12/31/9999 12:00:00 PM"},
    {2958465.0 + 86399 * kConvSec, "12/31/9999 11:59:59 PM"},
    {2958465.0 + 86399.6 * kConvSec, "1/1/10000"},
    // Outside the range, or not a number: no text.
    {2958466.0, ""},
    {-657435.0, ""},
    {-657434.0 - kConvSec, ""},
    {3e6, ""},
    {-1e7, ""},
    {kConvNaN, ""},
    {kConvInf, ""},
    {-kConvInf, ""},
};
}  // namespace

TEST(rk_Conv, DateTextWritesTheFixedTextsOfATableOfDates) {
    for (const auto& c : kDateTextCases)
        EXPECT_EQ(DateText(c.ole), QString::fromLatin1(c.text)) << qPrintable(QString::number(c.ole, 'g', 17));
}

TEST(rk_Conv, DateTextOfEveryDayOfALeapYearReadsBackAsItsDay) {
    // Every day of 2024 at a time that moves by 7 seconds a day, through each hour of the clock.
    const double jan1 = DateTimeToOle(QDate(2024, 1, 1));
    for (int i = 0; i < 366; ++i) {
        const QDate d = QDate(2024, 1, 1).addDays(i);
        const int secs = (i * 7 * 3600 + i * 7) % 86400;
        const double v = jan1 + i + secs * kConvSec;
        const QString t = DateText(v);
        const QString want = QStringLiteral("%1/%2/2024").arg(d.month()).arg(d.day());
        ASSERT_TRUE(t.startsWith(want + (secs ? QStringLiteral(" ") : QString()))) << qPrintable(t);
        ASSERT_TRUE(DateFromText(t).has_value()) << qPrintable(t);
        EXPECT_NEAR(*DateFromText(t), v, 1e-9) << qPrintable(t);
    }
}
