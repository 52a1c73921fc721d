/*
 * Checks the conversions between text, numbers, currency, dates and masked output. Most tests walk
 * a table of inputs and expected results and print the input when a row fails. Where a conversion
 * must raise, errorOf turns the error into its number for comparison. Several tests also send a
 * value out and back, since the writing and reading functions have to agree. The tests stand
 * alone, but the one on the skipped hour changes the time zone of the whole process and has to
 * restore it.
 */
#include "common/rk_Conv.h"
#include "common/zolError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <limits>

using namespace rk_Conv;

namespace {
// Gives 0 when nothing is raised, so a conversion that wrongly succeeds fails the comparison.
// Other exception types are not caught here and end the test as a failure.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const zolRuntimeError& e) {
        return e.number();
    }
    return 0;
}
}  // namespace

// Blanks, tabs and line ends are skipped even between digits, so "1 2" is 12. Reading stops at the
// first character that cannot continue the number: "1,000" gives 1, and "1e+" gives 1 because the
// exponent has no digits. D works as an exponent letter like E.
TEST(rk_Conv, ValReadsTheLeadingNumber) {
    // Hex and octal values that fit 16 bits are taken as signed 16-bit numbers, so &HFFFF is -1
    // and &H8000 is -32768. &H10000 needs more bits and is 65536, and &HFFFFFFFF is -1 again as a
    // signed 32-bit number.
    struct Case { const char* text; double value; } cases[] = {
        {" 12.5", 12.5}, {" .5", 0.5}, {"-3", -3}, {"", 0}, {"abc", 0}, {"1 2", 12},
        {"12abc", 12}, {"1,000", 1}, {"1.2.3", 1.2}, {"- 3", -3}, {"+5", 5}, {"--1", 0},
        {"1e3", 1000}, {"1E-2", 0.01}, {"1D2", 100}, {"2.5d+1", 25}, {"1e", 1}, {"1e+", 1},
        {"e5", 0}, {".", 0}, {"-.", 0}, {"\t7\n8", 78}, {"1\r2", 1}, {"  -0.25 kg", -0.25},
        {"&H10", 16}, {"&hff", 255}, {"&HFFFF", -1}, {"&H8000", -32768}, {"&H10000", 65536},
        {"&HFFFFFFFF", -1}, {"&O17", 15}, {"&O177777", -1}, {"&H", 0}, {"&X1", 0}, {"& H 1 F", 31},
        {"1e-400", 0}, {"0.5.", 0.5}, {"12%", 12}, {"1 e 2", 100},
    };
    for (const auto& c : cases) EXPECT_EQ(Val(QString::fromLatin1(c.text)), c.value) << c.text;
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign needs a check of its own.
    EXPECT_FALSE(std::signbit(Val(QStringLiteral("-0"))));
}

TEST(rk_Conv, ValOverflowsBeyondADouble) {
    EXPECT_EQ(errorOf([] { Val(QStringLiteral("1e400")); }), zolRuntimeError::kOverflow);
    EXPECT_EQ(errorOf([] { Val(QString(400, QLatin1Char('9'))); }), zolRuntimeError::kOverflow);
    // One digit more than 32 bits can hold is an overflow; it is not cut down.
    EXPECT_EQ(errorOf([] { Val(QStringLiteral("&H100000000")); }), zolRuntimeError::kOverflow);
    // Too small is not an error: the value sinks to 0, unlike the too large ones above.
    EXPECT_EQ(Val(QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1")), 0.0);
}

// An overflow comes back as 0, so a caller cannot tell it from a text without a number.
TEST(rk_Conv, ValOrZeroReadsAsValAndAnOverflowAsNothing) {
    EXPECT_EQ(ValOrZero(QStringLiteral("  12 stores")), 12.0);
    EXPECT_EQ(ValOrZero(QStringLiteral("&HFFFF")), -1.0);
    EXPECT_EQ(ValOrZero(QStringLiteral("1e400")), 0.0);
    EXPECT_EQ(ValOrZero(QStringLiteral("&H100000000")), 0.0);
}

TEST(rk_Conv, TrimTakesOffBlanksOnlyNeverTabsOrLineEnds) {
    struct Case { const char* text; const char* trim; const char* ltrim; const char* rtrim; } cases[] = {
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"  a b  ", "a b", "a b  ", "  a b"},
        {"\tx \r\n", "\tx \r\n", "\tx \r\n", "\tx \r\n"},
        {" \tx\t ", "\tx\t", "\tx\t ", " \tx\t"},
    };
    for (const auto& c : cases) {
        const QString t = QString::fromLatin1(c.text);
        EXPECT_EQ(Trim(t), QLatin1String(c.trim)) << c.text;
        EXPECT_EQ(LTrim(t), QLatin1String(c.ltrim)) << c.text;
        EXPECT_EQ(RTrim(t), QLatin1String(c.rtrim)) << c.text;
    }
    // The no-break space stays as well. QString::trimmed would remove it, and tabs too, so it
    // cannot stand in for Trim.
    EXPECT_EQ(Trim(QString(QChar(0x00A0)) + QStringLiteral(" x ")), QString(QChar(0x00A0)) + QStringLiteral(" x"));
}

// Unlike Val, the text as a whole must be a number: "12abc" is 12 to Val and a type mismatch here.
// Outer blanks and thousands commas are accepted, but not a leading comma.
TEST(rk_Conv, CDbl_TakesOnlyAWholeNumber) {
    EXPECT_EQ(CDbl(u" 12.5 "), 12.5);
    EXPECT_EQ(CDbl(u"1,234.5"), 1234.5);
    EXPECT_EQ(CDbl(u"-1e3"), -1000);
    EXPECT_EQ(CDbl(u"5."), 5);
    EXPECT_EQ(CDbl(u"&HFF"), 255);
    for (const char* bad : {"", " ", "abc", "1 2", "12abc", ",1", "1-", "."}) {
        EXPECT_FALSE(IsNumeric(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(errorOf([&] { CDbl(QString::fromLatin1(bad)); }), zolRuntimeError::kTypeMismatch) << bad;
    }
    EXPECT_TRUE(IsNumeric(u"0012"));
    // IsNumeric judges only the form. This text passes and still overflows in CDbl, so a check
    // with IsNumeric does not spare the caller the error.
    EXPECT_TRUE(IsNumeric(u"1e999"));
    EXPECT_EQ(errorOf([] { CDbl(u"1e999"); }), zolRuntimeError::kOverflow);
}

// A half goes to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
TEST(rk_Conv, IntegerConversionRoundsHalfToEven) {
    struct Case { double v; int expect; } cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.5001, 3},
        {-0.5, 0}, {32767.4, 32767}, {-32768.5, -32768}, {0, 0},
    };
    // The range applies to the rounded value: 32767.4 becomes 32767 and fits, and -32768.5 goes to
    // the even -32768 and fits too.
    for (const auto& c : cases) EXPECT_EQ(CInt(c.v), c.expect) << c.v;
    EXPECT_EQ(CLng(2147483647.4), 2147483647);
    EXPECT_EQ(CLng(-2147483648.5), std::numeric_limits<qint32>::min());
    EXPECT_EQ(CLng(100000.5), 100000);
    // 32767.5 rounds to 32768, one too many. Not-a-number also raises an overflow.
    for (double v : {32767.5, -32768.51, 40000.0, std::nan("")})
        EXPECT_EQ(errorOf([&] { CInt(v); }), zolRuntimeError::kOverflow) << v;
    for (double v : {2147483647.5, -2147483649.0, 1e12})
        EXPECT_EQ(errorOf([&] { CLng(v); }), zolRuntimeError::kOverflow) << v;
    EXPECT_EQ(CSng(10.0), 10.0f);
    EXPECT_EQ(errorOf([] { CSng(1e39); }), zolRuntimeError::kOverflow);
}

// Str keeps 15 significant digits, which turns 0.1 + 0.2 into .3. A whole number of 15 digits is
// written out, while 1e15 needs 16 and goes to exponent form; at the small end .0001 is still
// plain and 0.00001 becomes 1E-05.
TEST(rk_Conv, StrWritesTheSignBlankAndNoZeroBeforeThePoint) {
    struct Case { double v; const char* str; const char* plain; } cases[] = {
        {10, " 10", "10"}, {-1.5, "-1.5", "-1.5"}, {0.5, " .5", "0.5"}, {-0.5, "-.5", "-0.5"},
        {0, " 0", "0"}, {-0.0, " 0", "0"}, {12.5, " 12.5", "12.5"}, {0.1 + 0.2, " .3", "0.3"},
        {1.0 / 3, " .333333333333333", "0.333333333333333"}, {123456789012345, " 123456789012345", "123456789012345"},
        {1e15, " 1E+15", "1E+15"}, {1.5e20, " 1.5E+20", "1.5E+20"}, {0.0001, " .0001", "0.0001"},
        {0.00001, " 1E-05", "1E-05"}, {-2.5e-7, "-2.5E-07", "-2.5E-07"}, {1234567.125, " 1234567.125", "1234567.125"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Str(c.v), QString::fromLatin1(c.str)) << c.v;
        EXPECT_EQ(StrTrimmed(c.v), QString::fromLatin1(c.str).trimmed()) << c.v;
        EXPECT_EQ(NumText(c.v), QString::fromLatin1(c.plain)) << c.v;
    }
    // The trimmed form must match trimming the full one. Singles keep seven digits, so 12345678
    // comes out as 1.234568E+07.
    for (float v : {0.1f, -0.25f, 10.0f, 12345678.0f, -3.5e-6f}) EXPECT_EQ(StrSingleTrimmed(v), Trim(StrSingle(v))) << v;
    // PrintNumber adds a blank after the number besides the one in the sign's place.
    EXPECT_EQ(PrintNumber(7), QStringLiteral(" 7 "));
    EXPECT_EQ(StrSingle(0.1f), QStringLiteral(" .1"));
    EXPECT_EQ(StrSingle(10.0f), QStringLiteral(" 10"));
    EXPECT_EQ(StrSingle(1234567.0f), QStringLiteral(" 1234567"));
    EXPECT_EQ(StrSingle(12345678.0f), QStringLiteral(" 1.234568E+07"));
    EXPECT_EQ(NumTextSingle(-12.75f), QStringLiteral("-12.75"));
    // What Str writes, Val reads back.
    for (double v : {10.0, -1.5, 0.5, 0.1, 1e15, -2.5e-7, 987654.321, 19.99})
        EXPECT_EQ(Val(Str(v)), v) << v;
}

// Amounts are whole numbers of ten-thousandths in a 64-bit integer, so 1.5 is 15000. Rounding to
// that unit is half to even.
TEST(rk_Conv, CurrencyHoldsTenThousandths) {
    EXPECT_EQ(CCur(1.5), 15000);
    EXPECT_EQ(CCur(-0.0001), -1);
    EXPECT_EQ(CCur(0.00005), 0);   // half to even
    EXPECT_EQ(CCur(0.00025), 2);   // 2.5 ten-thousandths -> 2
    EXPECT_EQ(CCur(0.00035), 4);   // 3.5 -> 4
    EXPECT_EQ(CCur(2.00015), 20002);
    EXPECT_EQ(CCur(-0.00075), -8);
    EXPECT_EQ(CCur(0.00015), 1);   // the double lies just below the half
    EXPECT_EQ(CCur(19.99), 199900);
    EXPECT_EQ(CCur(123456789.1234), 1234567891234LL);
    // The largest amount is 922337203685477.5807, so 1e15 does not fit.
    EXPECT_EQ(errorOf([] { CCur(1e15); }), zolRuntimeError::kOverflow);
    EXPECT_EQ(CurToDouble(15000), 1.5);
    EXPECT_EQ(CurToDouble(-1), -0.0001);
    for (double v : {19.99, 0.1, 1234.5678, -0.3, 99999.9999}) EXPECT_EQ(CurToDouble(CCur(v)), v) << v;
    // The two extremes have 19 digits, more than a double can carry, so the text must come from
    // the integer itself. The smallest value also has no positive counterpart in 64 bits, so
    // simply negating it would overflow.
    struct Case { qint64 cur; const char* text; const char* str; } cases[] = {
        {15000, "1.5", " 1.5"}, {5000, "0.5", " .5"}, {-2500, "-0.25", "-.25"}, {100000, "10", " 10"},
        {0, "0", " 0"}, {-1, "-0.0001", "-.0001"}, {std::numeric_limits<qint64>::max(), "922337203685477.5807", " 922337203685477.5807"},
        {std::numeric_limits<qint64>::min(), "-922337203685477.5808", "-922337203685477.5808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CurText(c.cur), QString::fromLatin1(c.text)) << c.cur;
        EXPECT_EQ(CurStr(c.cur), QString::fromLatin1(c.str)) << c.cur;
    }
}

TEST(rk_Conv, OleDatesCountFrom30December1899) {
    EXPECT_EQ(DateTimeToOle(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(DateTimeToOle(QDate(1900, 1, 1)), 2.0);
    EXPECT_EQ(DateTimeToOle(QDate(2025, 3, 5), QTime(18, 0)), 45721.75);
    // The day is -1 and the quarter is added to its size, not to its value: -1.25 is six in the
    // morning of the 29th, not six in the evening of the 28th.
    EXPECT_EQ(DateTimeToOle(QDate(1899, 12, 29), QTime(6, 0)), -1.25);
    EXPECT_EQ(DateTimeToOle(QDate(1800, 1, 1)), -36522.0);
    // A negative date's fraction counts forward from midnight.
    EXPECT_EQ(OleToDate(-1.25), QDate(1899, 12, 29));
    EXPECT_EQ(OleToTime(-1.25), QTime(6, 0));
    // The whole part is 0, so the day stays the 30th and the half means noon. -0.5 and 0.5 are
    // therefore the same moment.
    EXPECT_EQ(OleToDate(-0.5), QDate(1899, 12, 30));
    EXPECT_EQ(OleToTime(-0.5), QTime(12, 0));
    EXPECT_EQ(OleToDateTime(45721.75), QDateTime(QDate(2025, 3, 5), QTime(18, 0)));
    // To the nearest second, rolling over midnight.
    EXPECT_EQ(OleToTime(45721.0 + 1.4 / 86400), QTime(0, 0, 1));
    EXPECT_EQ(OleToTime(45721.0 + 1.6 / 86400), QTime(0, 0, 2));
    EXPECT_EQ(OleToDateTime(45721.0 + 86399.7 / 86400), QDateTime(QDate(2025, 3, 6), QTime(0, 0)));
    // The last 0.3 second rounds up to midnight and carries from day -1 to day 0, although the
    // number itself is close to -2.
    EXPECT_EQ(OleToDateTime(-1.0 - 86399.7 / 86400), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // Milliseconds are rounded on the way in too, so 23:59:59.600 is stored as the next day.
    EXPECT_EQ(DateTimeToOle(QDate(2025, 3, 5), QTime(23, 59, 59, 600)), 45722.0);
    // Out of range.
    EXPECT_FALSE(OleToDateTime(3e6).isValid());
    EXPECT_FALSE(OleToDate(std::nan("")).isValid());
    EXPECT_TRUE(OleToDate(kOleDateMin).isValid());
    EXPECT_EQ(OleToDate(kOleDateMin), QDate(100, 1, 1));
    // kOleDateEnd is the first day beyond the range, so the last valid day is one less.
    EXPECT_EQ(OleToDate(kOleDateEnd - 1), QDate(9999, 12, 31));
    // Every second of a day survives the round trip, on both sides of day zero.
    for (double day : {45721.0, -700.0}) {
        // 7 does not divide 60, so the steps meet changing seconds and minutes without trying all
        // 86400.
        for (int s = 0; s < 86400; s += 7) {
            const QDateTime dt(OleToDate(day), QTime(0, 0).addSecs(s));
            const double ole = DateTimeToOle(dt.date(), dt.time());
            // ASSERT stops at the first mismatch, which keeps a broken conversion from printing
            // thousands of failures.
            ASSERT_EQ(OleToDate(ole), dt.date()) << day << " " << s;
            ASSERT_EQ(OleToTime(ole), dt.time()) << day << " " << s;
        }
    }
}

TEST(rk_Conv, ASkippedLocalTimeStillGivesADate) {
    const QByteArray oldTz = qgetenv("TZ");
    // The zone is set for the whole process, and tzset makes the C library read it again.
    qputenv("TZ", "America/New_York");
    tzset();
    // 9 March 2025: New York's clocks jump from 02:00 to 03:00.
    const double ole = DateTimeToOle(QDate(2025, 3, 9), QTime(2, 30));
    const QDateTime dt = OleToDateTime(ole);
    const QDateTime before = OleToDateTime(DateTimeToOle(QDate(2025, 3, 9), QTime(1, 59, 59)));
    const QDateTime after = OleToDateTime(DateTimeToOle(QDate(2025, 3, 9), QTime(3, 0)));
    // The zone is restored before the checks so that later tests run in the one they began with.
    // An unset TZ is removed, because an empty one would mean something else.
    if (oldTz.isNull()) qunsetenv("TZ");
    else qputenv("TZ", oldTz);
    tzset();
    EXPECT_TRUE(dt.isValid());
    EXPECT_EQ(dt.date(), QDate(2025, 3, 9));
    // 02:30 does not exist on that day, and the result moves to the end of the gap instead of
    // being invalid.
    EXPECT_EQ(dt.time(), QTime(3, 0));
    EXPECT_EQ(before.time(), QTime(1, 59, 59));
    EXPECT_EQ(after.time(), QTime(3, 0));
    // The parts themselves stay as stored.
    EXPECT_EQ(OleToTime(ole), QTime(2, 30));
    // Format works from the stored number here and not from a local QDateTime, so the skipped time
    // keeps its own digits.
    EXPECT_EQ(Format(ole, u"hh:mm"), QStringLiteral("02:30"));
}

// Midnight leaves the time out and day zero leaves the date out, so 0.5 is only "12:00:00 PM" and
// 1.0 only "12/31/1899". A value beyond the date range gives an empty text.
TEST(rk_Conv, DateTextUsesTheExchangeForms) {
    EXPECT_EQ(DateText(DateTimeToOle(QDate(2025, 3, 5))), QStringLiteral("3/5/2025"));
    EXPECT_EQ(DateText(DateTimeToOle(QDate(2025, 12, 25), QTime(14, 7, 9))), QStringLiteral("12/25/2025 2:07:09 PM"));
    EXPECT_EQ(DateText(DateTimeToOle(QDate(2025, 12, 25), QTime(0, 0, 1))), QStringLiteral("12/25/2025 12:00:01 AM"));
    EXPECT_EQ(DateText(0.0), QStringLiteral("12:00:00 AM"));
    EXPECT_EQ(DateText(0.5), QStringLiteral("12:00:00 PM"));
    EXPECT_EQ(DateText(0.75), QStringLiteral("6:00:00 PM"));
    EXPECT_EQ(DateText(1.0), QStringLiteral("12/31/1899"));
    EXPECT_EQ(DateText(3e6), QString());
}

TEST(rk_Conv, DateFromTextReadsTheExchangeForms) {
    const double mar5 = DateTimeToOle(QDate(2025, 3, 5));
    // Month comes first unless the text starts with a four-digit year. Two-digit years split at
    // 30: 29 is 2029 and 30 is 1930.
    struct Case { const char* text; double value; } good[] = {
        {"3/5/2025", mar5}, {"03/05/2025", mar5}, {"3-5-2025", mar5}, {"2025-03-05", mar5}, {"3/5/25", mar5},
        {"  3/5/2025  ", mar5}, {"3/5/2025 6:00:00 PM", mar5 + 0.75}, {"3/5/2025 18:00", mar5 + 0.75},
        {"03/05/2025 06:00:00 pm", mar5 + 0.75}, {"3/5/2025 6 PM", mar5 + 0.75}, {"3/5/2025 6:00P", mar5 + 0.75},
        {"12:00:00 AM", 0}, {"12:30 PM", 0.5 + 30.0 / 1440}, {"9:30", 9.5 / 24}, {"0:30 AM", 0.5 / 24},
        {"1/1/30", DateTimeToOle(QDate(1930, 1, 1))}, {"1/1/29", DateTimeToOle(QDate(2029, 1, 1))},
        {"12/29/1899 6:00", -1.25},
    };
    for (const auto& c : good) {
        const auto v = DateFromText(QString::fromLatin1(c.text));
        // The value is dereferenced below, so a text that was not read has to end the test here.
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
    }
    // An hour alone counts only with AM or PM, so "3/5/2025 7" is refused while "6 PM" is read. A
    // date needs its year and the same separator twice.
    for (const char* bad : {"", "abc", "2/30/2025", "13/1/2025", "3/5", "3/5/2025x", "25:00", "13:00 PM",
                            "9:60", "7", "3/5/2025 7", "20250305", "3/5-2025"})
        EXPECT_FALSE(IsDate(QString::fromLatin1(bad))) << bad;
    // What DateText writes, DateFromText reads back.
    for (double v : {mar5, mar5 + 0.75, 0.25, -1.25, DateTimeToOle(QDate(9999, 12, 31), QTime(23, 59, 59))})
        EXPECT_DOUBLE_EQ(*DateFromText(DateText(v)), v) << v;
}

// Here a half moves away from zero, unlike CInt: 2.5 under "0" is 3. The decimal digits decide,
// not the binary value: 1.005 is stored slightly below the half and still gives 1.01.
TEST(rk_Conv, FormatNumericMasks) {
    // A 0 in the mask forces a digit and a # drops a missing one, so 0 under "000#" is "000".
    // Extra whole digits are kept, not cut. Semicolons separate the forms for positive, negative
    // and zero, and a comma at the end divides by a thousand.
    struct Case { double v; const char* mask; const char* out; } cases[] = {
        {5, "000#", "0005"}, {12, "000#", "0012"}, {12345, "000#", "12345"}, {0, "000#", "000"},
        {2, "0000", "0002"}, {0, "0000", "0000"}, {7, "00", "07"}, {123, "00", "123"},
        {0, "#", ""}, {5, "#", "5"}, {0.5, "#", "1"}, {0.4, "#", ""}, {2.5, "0", "3"}, {-2.5, "0", "-3"},
        {1.005, "0.00", "1.01"}, {0.125, "0.00", "0.13"}, {3, "0.00", "3.00"}, {-3.14159, "0.00", "-3.14"},
        {0.5, "#0.00", "0.50"}, {12.345, "#0.00", "12.35"}, {0.5, "#.00", ".50"}, {5, "#.##", "5."},
        {1234567.891, "#,##0.00", "1,234,567.89"}, {999.999, "#,##0.00", "1,000.00"}, {0, "#,##0.00", "0.00"},
        {-1234.5, "#,##0.00", "-1,234.50"}, {1.23456789, "0.0000", "1.2346"}, {12.5, "#####.00##", "12.50"},
        {12.12345, "#####.00##", "12.1235"}, {0, "#####.00##", ".00"}, {7.5, "##.00", "7.50"},
        {3, "###0", "3"}, {0, "###0", "0"}, {99999, "00000", "99999"}, {42, "0000#", "00042"},
        {1234567, "#,##0,", "1,235"}, {0.256, "0%", "26%"}, {5, "0 \"pcs\"", "5 pcs"}, {5, "\\#0", "#5"},
        {-5, "0;(0)", "(5)"}, {0, "0;(0);\"none\"", "none"}, {5, "0;(0);\"none\"", "5"}, {-0.001, "0.00", "-0.00"},
        {1e20, "0", "100000000000000000000"}, {12.5, ".00", "12.50"}, {0.000001, "0.00", "0.00"},
        {9.995, "0.00", "10.00"}, {99.5, "00", "100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.v, QString::fromLatin1(c.mask)), QString::fromLatin1(c.out)) << c.v << " " << c.mask;
    EXPECT_EQ(Format(0.5, u""), QStringLiteral("0.5"));
}

// Masks ignore case, so mm is told by its neighbours: minutes after an hour or before seconds,
// otherwise the month. In "MMDDhhmm" the first is 03 and the last 07. Hours run to 23 unless the
// mask has an AM/PM mark.
TEST(rk_Conv, FormatDateMasks) {
    const QDateTime dt(QDate(2025, 3, 5), QTime(14, 7, 9));
    struct Case { const char* mask; const char* out; } cases[] = {
        {"yyyymmdd", "20250305"}, {"YYYYMMDD", "20250305"}, {"mm/dd/yyyy", "03/05/2025"}, {"MMDDhhmm", "03051407"},
        {"MMDD", "0305"}, {"hhmm", "1407"}, {"hh:mm", "14:07"}, {"h:mm AM/PM", "2:07 PM"}, {"hh:mm AM/PM", "02:07 PM"},
        {"yyyy-mm-dd", "2025-03-05"}, {"YYYYMMDD HH:MM:SS", "20250305 14:07:09"}, {"dd/mm/yyyy", "05/03/2025"},
        {"mm-dd-yyyy", "03-05-2025"}, {"mm/dd/yy", "03/05/25"}, {"hh:mm:ss AM/PM", "02:07:09 PM"}, {"hh:mm:ss", "14:07:09"},
        {"mm/dd/yyyy HH:MM:SS ampm", "03/05/2025 02:07:09 PM"}, {"h:mm am/pm", "2:07 pm"}, {"h:mmA/P", "2:07P"},
        {"m/d/yyyy", "3/5/2025"}, {"mm:ss", "07:09"}, {"dddd, mmmm d", "Wednesday, March 5"}, {"ddd mmm", "Wed Mar"},
        {"y", "64"}, {"q", "1"}, {"\"at\" h", "at 14"}, {"nn", "07"}, {"w", "4"}, {"ww", "10"}, {"c", "3/5/2025 2:07:09 PM"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(dt, QString::fromLatin1(c.mask)), QString::fromLatin1(c.out)) << c.mask;
    // Hours 0 and 12 both show as 12 on the twelve-hour clock, so only the mark tells them apart.
    const QDateTime midnight(QDate(2025, 1, 1), QTime(0, 30));
    EXPECT_EQ(Format(midnight, u"h:mm AM/PM"), QStringLiteral("12:30 AM"));
    EXPECT_EQ(Format(QDateTime(QDate(2025, 1, 1), QTime(12, 0)), u"h:mm AM/PM"), QStringLiteral("12:00 PM"));
    EXPECT_EQ(FormatDate(0.5, u"hh:mm"), QStringLiteral("12:00"));
    EXPECT_EQ(Format(0.75, u"h:mm AM/PM"), QStringLiteral("6:00 PM"));  // a number under a date mask is a date
    EXPECT_EQ(Format(dt, u""), QStringLiteral("3/5/2025 2:07:09 PM"));
    // Weeks begin on Sunday and week 1 holds 1 January, so here it is a single day long.
    EXPECT_EQ(Format(QDateTime(QDate(2022, 1, 1), QTime(0, 0)), u"ww w"), QStringLiteral("1 7"));  // a Saturday
    EXPECT_EQ(Format(QDateTime(QDate(2022, 1, 2), QTime(0, 0)), u"ww w"), QStringLiteral("2 1"));  // the Sunday after
    EXPECT_EQ(Format(3e6, u"yyyymmdd"), QStringLiteral("3000000"));  // beyond the date range
    EXPECT_TRUE(IsDateMask(u"yyyymmdd"));
    EXPECT_FALSE(IsDateMask(u"000#"));
    // Letters inside quotes are plain text; otherwise the d and y in "days" would make this a date
    // mask.
    EXPECT_FALSE(IsDateMask(u"0 \"days\""));
}

// A text that reads as a number gets the numeric mask, one that reads as a date the date mask, and
// others come back unchanged. An empty text therefore stays empty and does not become "000".
TEST(rk_Conv, FormatTextTakesNumbersDatesOrLeavesTheText) {
    struct Case { const char* text; const char* mask; const char* out; } cases[] = {
        {"2", "000#", "0002"}, {"0012", "000#", "0012"}, {"12345", "000#", "12345"}, {"", "000#", ""},
        {"ABC", "000#", "ABC"}, {"9:30", "h:mm AM/PM", "9:30 AM"}, {"13:30", "h:mm AM/PM", "1:30 PM"},
        {"01:00", "hh:mm AM/PM", "01:00 AM"}, {"3/5/2025", "yyyymmdd", "20250305"}, {"1,234.5", "0.00", "1234.50"},
        {"3/5/2025 14:07:09", "mm/dd/yyyy HH:MM:SS ampm", "03/05/2025 02:07:09 PM"}, {" 7 ", "00", "07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(QString::fromLatin1(c.text), QString::fromLatin1(c.mask)), QString::fromLatin1(c.out))
            << c.text << " " << c.mask;
}
