/*
 * Compares two readers of date text, rk_Conv::DateFromText and rk_Conv::DateFromTextByPattern, and
 * fails wherever they differ. The texts come from a fixed list, from dates and clock times built
 * in loops, and from random or slightly damaged layouts. Each goes through expectSameAsPattern,
 * which reads it both ways and hands the two results to sameReading. The pattern reader is the
 * reference, so a text that neither reads counts as agreement.
 */
#include "common/rk_Conv.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cstring>
#include <optional>
#include <random>

// DateFromText reads the exchange files' common layouts by hand; every text must read exactly
// as the pattern alone reads it (the same value to the bit, or nothing for both).

namespace {
bool sameReading(const std::optional<double>& a, const std::optional<double>& b) {
    if (a.has_value() != b.has_value()) return false;
    // Past the first check both are filled or both empty, so testing a alone is enough before
    // dereferencing the two. Comparing bytes is stricter than ==: 0.0 and -0.0 would count as
    // different readings.
    return !a || std::memcmp(&*a, &*b, sizeof(double)) == 0;
}

// Seventeen significant digits tell any two different doubles apart, so a difference in the last
// bit still shows in the failure message.
QString describe(const std::optional<double>& v) { return v ? QString::number(*v, 'g', 17) : QStringLiteral("none"); }

void expectSameAsPattern(const QString& text) {
    const auto fast = rk_Conv::DateFromText(text);
    const auto pattern = rk_Conv::DateFromTextByPattern(text);
    EXPECT_TRUE(sameReading(fast, pattern))
        << "text [" << qPrintable(text) << "]: " << qPrintable(describe(fast)) << " vs " << qPrintable(describe(pattern));
}
}  // namespace

TEST(rk_ConvDateFast, ReadsEveryCaseAsThePatternDoes) {
    const char16_t* cases[] = {
        // good dates, both separators, short and long years, both orders
        u"1/2/2020", u"12/31/1999", u"01/02/2020", u"2/29/2020", u"2/29/2000", u"1-2-2020", u"2020-1-2",
        u"2020-01-02", u"2020/12/31", u"1/2/20", u"1/2/29", u"1/2/30", u"1/2/99", u"1/2/00", u"1/2/5",
        u"1/1/100", u"1/1/0100", u"12/31/9999", u"1/1/1753", u"1/1/1899", u"12/30/1899", u"12/29/1899", u"3/1/1900",
        // bad dates
        u"2/29/2019", u"2/29/1900", u"13/1/2020", u"0/1/2020", u"1/0/2020", u"1/32/2020", u"4/31/2020",
        u"1/2-2020", u"2020-1/2", u"1/2/099", u"0099-1-1", u"99-1-1", u"999-1-1", u"2020-1-123", u"1/2/12345",
        u"12345/1/1", u"1/123/2020", u"1//2020", u"/1/2020", u"1/2/", u"1/2", u"1/2/2020x", u"x1/2/2020",
        u"1.2.2020", u"2020-13-01", u"2020-00-10", u"2020-1-0", u"1/1/0000", u"1/1/0", u"10000/1/1",
        // blanks
        u"", u" ", u"   ", u"\t", u" 1/2/2020", u"1/2/2020 ", u"  1/2/2020  ", u"\t1/2/2020\t", u"1/2/2020\n",
        u"1/2/2020\t10:00", u"1/2/2020\u00a010:00", u"\u00a01/2/2020", u"1/2/2020\u3000", u"\u20031:00",
        // dates with times
        u"1/2/2020 10:00", u"1/2/2020 1:2", u"1/2/2020 01:02:03", u"1/2/2020 23:59:59", u"1/2/2020 24:00",
        u"1/2/2020 0:00", u"1/2/2020 12:00 AM", u"1/2/2020 12:00 PM", u"1/2/2020 12:00:01 am", u"1/2/2020 1:00pm",
        u"1/2/2020 1:00P", u"1/2/2020 1:00 a", u"1/2/2020 11:59:59 PM", u"1/2/2020 13:00 PM", u"1/2/2020 0:00 AM",
        u"1/2/2020 1:60", u"1/2/2020 1:00:60", u"1/2/2020 1:5:7", u"1/2/2020   3:04:05   PM", u"1/2/2020 3 PM",
        u"1/2/2020 3PM", u"1/2/2020 3", u"1/2/2020 3:", u"1/2/2020 3:04:", u"1/2/2020 :04", u"1/2/2020 123:00",
        u"1/2/2020 1:234", u"1/2/2020 1:23:456", u"1/2/2020 1:00 PMX", u"1/2/2020 1:00 M", u"1/2/2020 1:00 PP",
        u"1/2/2020 1:00 pM", u"1/2/2020 1:00 Am", u"1/2/2020 10:00x", u"1/2/2020 10:00 PM ", u"2020-1-2 10:00:00",
        u"1/2/2020 1:2:3:4", u"1/2/2020 -1:00", u"1/2/20 9:30 am", u"1/2/2020 00:00:00", u"1/2/2020 12:00 P",
        // times alone
        u"10:00", u"1:2:3", u"12:00 AM", u"12:00:00 AM", u"3 PM", u"3pm", u"3 p", u"3", u"25:00", u"11 PM",
        u"13 PM", u"0 AM", u"12 AM", u"1:60", u"10:00 PM", u":30", u"AM", u"PM 3",
        // other texts
        u"abc", u"-", u"/", u"--", u"2020", u"1e5", u"12/31/1999 12/31/1999", u"\u0661/\u0662/\u0662\u0660\u0662\u0660",
        u"\uff11/2/2020", u"1/2/2020\u0000", u"\u0000",
    };
    for (const char16_t* c : cases) expectSameAsPattern(QString::fromUtf16(c));
    // Agreement alone would also hold if both readers refused everything, or accepted everything.
    // These two fixed answers rule that out.
    EXPECT_TRUE(rk_Conv::DateFromText(u"1/2/2020 10:00").has_value());
    EXPECT_FALSE(rk_Conv::DateFromText(u"2/29/2019").has_value());
}

TEST(rk_ConvDateFast, ReadsEveryDayOfFourCenturiesAndEveryMinuteAsThePatternDoes) {
    // Steps of 37 days from 1/1/1601 up to the end of 9999 give about 83,000 dates that wander
    // through the days of the month. The steps go from -18 to 19 and so pass over day 0, whose
    // text is a clock time and not a date.
    for (double day = -109205; day < 2958466; day += 37) {
        const QString text = rk_Conv::DateText(day);
        // An empty text would be refused by both readers and so pass without testing anything.
        ASSERT_FALSE(text.isEmpty()) << day;
        expectSameAsPattern(text);
    }
    for (int minute = 0; minute < 24 * 60; ++minute) {
        const int h = minute / 60, m = minute % 60;
        expectSameAsPattern(QStringLiteral("3/4/2021 %1:%2").arg(h).arg(m, 2, 10, QLatin1Char('0')));
        // The three forms vary padding, order and clock. Minute 785 is h 13 and m 5, which gives
        // "3/4/2021 13:05", "3/4/2021 2:5:54 pm" and "2021-3-4 13:5:07". The hour h % 12 + 1 stays
        // within 1 to 12 but is not the same time as h, which does no harm because both readers
        // get the same text.
        expectSameAsPattern(QStringLiteral("3/4/2021 %1:%2:%3 %4").arg(h % 12 + 1).arg(m).arg(59 - m).arg(h < 12 ? "AM" : "pm"));
        expectSameAsPattern(QStringLiteral("2021-3-4 %1:%2:07").arg(h).arg(m));
    }
}

TEST(rk_ConvDateFast, ReadsRandomTextsOfDateCharactersAsThePatternDoes) {
    // Texts drawn from the characters a date is made of, so that near-misses of every layout occur.
    const char16_t alphabet[] = u"0123456789012345678901234567890123456789//--:: \t AaPpMm\u00a0x";
    // std::size counts the closing zero of the literal, so one is taken off to keep it from being
    // drawn. Of the 57 characters left, 40 are digits.
    const int letters = int(std::size(alphabet)) - 1;
    // The fixed seed makes a failing text come up again on the next run with the same library.
    std::mt19937 random(69);
    std::uniform_int_distribution<int> pick(0, letters - 1), length(0, 22);
    for (int n = 0; n < 60000; ++n) {
        QString text;
        for (int i = length(random); i > 0; --i) text += QChar(alphabet[pick(random)]);
        expectSameAsPattern(text);
    }
    // The common layouts with one character changed.
    const QStringList seeds = {QStringLiteral("12/31/2020 11:59:58 PM"), QStringLiteral("2020-12-31 23:59"),
                               QStringLiteral("1/2/20 1:02")};
    for (const QString& seed : seeds)
        for (int i = 0; i < seed.size(); ++i)
            for (int k = 0; k < letters; ++k) {
                QString text = seed;
                text[i] = QChar(alphabet[k]);
                expectSameAsPattern(text);
                // The part before the changed character is read too, which covers the seed cut off
                // at each position, beginning with the empty text at i = 0.
                expectSameAsPattern(text.left(i));
            }
}
