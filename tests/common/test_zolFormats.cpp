/*
 * Checks the conversions between stored, typed and displayed forms of stock numbers, dates, times
 * and item keys. Each test runs a table of inputs and expected texts through one function, with
 * odd and short inputs beside the regular ones. The stock number functions also work as a chain: a
 * typed entry is normalized to a fixed width, then stripped of its point to give the stored key.
 */
#include "common/zolFormats.h"
#include "common/zolError.h"


#include <gtest/gtest.h>

namespace {

struct Pair { const char* in; const char* out; };

TEST(zolFormats, StockNumbers) {
    // The result is the first seven characters plus the last one, with no check for a point.
    // "ABC.D" is shorter than seven, so it stays whole and gains a second D, and "A" becomes "AA".
    const Pair unformat[] = {{"ABCDEFG.H", "ABCDEFGH"}, {"ABC.D", "ABC.DD"}, {"1234567.8", "12345678"}, {"", ""}, {"A", "AA"}};
    for (const auto& c : unformat) EXPECT_EQ(zolFormats::gfs_UnformatSL(c.in), QString::fromLatin1(c.out)) << c.in;
    // Puts a point between the first seven characters and the last, so "AB" gives "AB.B" and an
    // empty text just the point. The values with a tilde in first or second place come back
    // unchanged.
    const Pair format[] = {{"ABCDEFGH", "ABCDEFG.H"}, {" ~ABC", " ~ABC"}, {"~1234567", "~1234567"},
                           {"12345678", "1234567.8"}, {"AB", "AB.B"}, {"", "."}};
    for (const auto& c : format) EXPECT_EQ(zolFormats::gfs_FormatSL(c.in), QString::fromLatin1(c.out)) << c.in;
    // Round trip of a stored key.
    EXPECT_EQ(zolFormats::gfs_UnformatSL(zolFormats::gfs_FormatSL("0001234X")), "0001234X");
}

TEST(zolFormats, DateYMD) {
    // The day is the last two characters and the year the first four, so "2024" gives day 24, year
    // 2024 and an empty month.
    const Pair cases[] = {{"20240309", "03/09/2024"}, {"19991231", "12/31/1999"}, {"", "//"}, {"2024", "/24/2024"}};
    for (const auto& c : cases) EXPECT_EQ(zolFormats::gfs_FormatDateYMD(c.in), QString::fromLatin1(c.out)) << c.in;
}

TEST(zolFormats, TimeToHHMM) {
    // The result is a number without leading zeros: 11:30 PM is 1130 + 1200 = 2330, and 12:15 AM
    // is 1215 - 1200 = 15. Midnight as "12:00 AM" gives "0", but "0:00" gives an empty text.
    const Pair cases[] = {
        {"11:30 PM", "2330"}, {"1:00 AM", "100"}, {"12:30 PM", "1230"}, {"12:15 AM", "15"},
        {"12:00 AM", "0"},    {"00:30", "30"},    {"", ""},              {"11:30 pm", "2330"},
        {"9:05a", "905"},     {"23:59", "2359"},  {"0:00", ""},          {"12:00", "1200"},
        {"noon", ""},         {"1:30 P.M.", "1330"},  // the points and the M drop out
    };
    for (const auto& c : cases) EXPECT_EQ(zolFormats::gfv_TimeToHHMM(c.in), QString::fromLatin1(c.out)) << c.in;
    EXPECT_THROW(zolFormats::gfv_TimeToHHMM("99999"), zolRuntimeError);   // beyond 16 bits
    // 32000 itself fits in 16 bits; adding 1200 for PM makes 33200, which does not.
    EXPECT_THROW(zolFormats::gfv_TimeToHHMM("32000 PM"), zolRuntimeError);
}

TEST(zolFormats, HHMMToAmPm) {
    // Fewer than three or more than four digits give an empty text, so 15 minutes past midnight
    // must come as "0015". The long form pads the hour to two digits.
    struct Case { const char* in; bool longForm; const char* out; } cases[] = {
        {"930", false, "9:30 AM"}, {"930", true, "09:30 AM"}, {"1330", false, "1:30 PM"},
        {"1330", true, "01:30 PM"}, {"0", false, ""},         {"12", false, ""},
        {"12345", false, ""},     {" 930 ", false, "9:30 AM"}, {"1200", false, "12:00 PM"},
        {"0015", true, "12:15 AM"}, {"2359", false, "11:59 PM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zolFormats::gfs_HHMMToAmPm(c.in, c.longForm), QString::fromLatin1(c.out)) << c.in << " " << c.longForm;
}

}  // namespace

namespace {

TEST(zolFormats, NormalizeSLEntry) {
    // A filled result has nine characters: seven, the point, and one more. Numbers are set right
    // and letters left in the seven. An eighth digit moves behind the point, as in "12345678",
    // while extra letters are cut.
    const Pair cases[] = {
        {"123", "    123. "},     {"123.45", "    123.4"}, {"12345678", "1234567.8"}, {"0012.", "   0012. "},
        {"AB.C", "AB     . "},    {"   ", ""},           {"", ""},                   {"12.50", "     12.5"},
        {"0012.5", "   0012.5"},  {" 123 ", "    123. "}, {"123456789", "1234567.8"}, {"ab cd", "ab     . "},
        {"ABCDEFGHIJ", "ABCDEFG. "}, {"7.", "      7. "}, {".5", "       .5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zolFormats::gfs_NormalizeSLEntry(c.in), QString::fromLatin1(c.out)) << "[" << c.in << "]";
    // The stored key of a typed number.
    EXPECT_EQ(zolFormats::gfs_UnformatSL(zolFormats::gfs_NormalizeSLEntry("123")), "    123 ");
}

TEST(zolFormats, ItemIDKey) {
    const QString blanks(25, QLatin1Char(' '));
    // Numbers are set right in 25 characters unless the alpha flag is on; other texts are set left
    // without their leading blanks. The 27-character entry is cut after its Y.
    const struct { const char* in; bool alpha; QString out; } cases[] = {
        {"123", false, blanks.left(22) + "123"},
        {"  12.5 ", false, blanks.left(19) + "  12.5"},
        {"12A", false, "12A" + blanks.left(22)},
        {"  12A", false, "12A" + blanks.left(22)},
        {"123", true, "123" + blanks.left(22)},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0", false, "ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"", false, blanks},
    };
    for (const auto& c : cases) {
        const QString key = zolFormats::gfs_ItemIDKey(c.in, c.alpha);
        EXPECT_EQ(key, c.out) << "[" << c.in << "]";
        EXPECT_EQ(key.size(), 25);
    }
}

}  // namespace
