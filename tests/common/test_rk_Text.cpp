#include "common/rk_Text.h"
#include "common/zolError.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* text;
    const char* keyword;
    const char* delimiter;
    const char* expected;
};

TEST(rk_Text, ValueAfterKey) {
    const KeyCase cases[] = {
        {"FROMSTORE=5 STORE=7", "STORE=", " ", "5"},  // the first occurrence wins, inside a longer key
        {"/STATIONPATH=C:\\TV /STATION=2", "/STATION=", "/", "2"},
        {"MANUAL= STORE=1", "MANUAL=", " ", ""},
        {"datapath=c:\\tv", "DATAPATH=", " ", "c:\\tv"},
        {"/DATAPATH= C:\\TV /STATION=2", "/DATAPATH=", "/", " C:\\TV"},
        {"STORE=1 MANUAL=", "MANUAL=", " ", ""},
        {"STORE=1", "TOSTORE=", " ", ""},
        {"", "STORE=", " ", ""},
        {"STORE=12 X=1", "STORE=", "", "12 X=1"},     // no delimiter: to the end
        {"STORE=12 X=1", "STORE=", "  ", "12 X=1"},   // a two-character delimiter never matches
        {"STORE=12   ", "STORE=", "/", "12"},         // trailing blanks go
        {"K=aXbxc", "K=", "x", "a"},                  // the delimiter also ignores case
        {"STORE=1\tX", "STORE=", " ", "1\tX"},        // only blanks delimit and trim
    };
    for (const auto& c : cases)
        EXPECT_EQ(rk_Text::gfs_ValueAfterKey(QString::fromLatin1(c.text), QString::fromLatin1(c.keyword),
                                             QString::fromLatin1(c.delimiter)),
                  QString::fromLatin1(c.expected))
            << c.text << " / " << c.keyword;
    EXPECT_EQ(rk_Text::gfv_ValueAfterKey("FROMSTORE=5 TOSTORE=9", "TOSTORE="), "9");
    EXPECT_EQ(rk_Text::gfv_ValueAfterKey("FROMSTORE=5", "TOSTORE="), "");
}

// A task line's item made for any value gives that value back, whatever the line around
// it holds; a quoted value is not searched for keywords; a line without quotes reads as
// before.
TEST(rk_Text, TaskLineItemsCarryEveryValueWhole) {
    const QStringList values{"/srv/Dépôt ü/Store 12/store", "/srv/zol", "", "a \"b\" c", "/x/TOSTORE=9 y",
                             "ends blank ", "\"lead", "Склад 7", "tab\there"};
    for (const QString& v : values) {
        const QString line = "SALLRCV " + rk_Text::gfs_TaskLineItem("DATAPATH=", v) + " " +
                             rk_Text::gfs_TaskLineItem("IMPORTPATH=", v + "/in") + " TOSTORE=12 UNZIP=Y ";
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(rk_Text::gfv_ValueAfterKey(line, "DATAPATH="), v);
        EXPECT_EQ(rk_Text::gfv_ValueAfterKey(line, "IMPORTPATH="), v + "/in");
        EXPECT_EQ(rk_Text::gfv_ValueAfterKey(line, "TOSTORE="), "12");
        EXPECT_EQ(rk_Text::gfv_ValueAfterKey(line, "STORE="), "12");
        EXPECT_EQ(rk_Text::gfv_ValueAfterKey(line, "UNZIP="), "Y");
        EXPECT_EQ(rk_Text::gfa_TaskLineItems(line).size(), 5);
    }
    EXPECT_EQ(rk_Text::gfs_TaskLineItem("DATAPATH=", "/srv/zol"), "DATAPATH=/srv/zol");
    EXPECT_EQ(rk_Text::gfs_TaskLineItem("DATAPATH=", "/a b"), "DATAPATH=\"/a b\"");
    // An unclosed quote is an ordinary character, as it always was.
    EXPECT_EQ(rk_Text::gfv_ValueAfterKey("LIST=\"a b", "LIST="), "\"a");
    EXPECT_EQ(rk_Text::gfa_TaskLineItems("HDEPTSND  TOSTORE=12 EXPORTPATH=\"/a b\""),
              (QStringList{"HDEPTSND", "TOSTORE=12", "EXPORTPATH=\"/a b\""}));
}

TEST(rk_Text, KeywordRoutinesOverflowOnlyWhenTheKeyIsFound) {
    const QString longLine = QString(32768, QLatin1Char('x')) + QStringLiteral(" STORE=1");
    EXPECT_EQ(rk_Text::gfv_ValueAfterKey(longLine, "MISSING="), "");
    try {
        rk_Text::gfv_ValueAfterKey(longLine, "STORE=");
        FAIL() << "no overflow";
    } catch (const zolRuntimeError& e) {
        EXPECT_EQ(e.number(), zolRuntimeError::kOverflow);
    }
    // 32,767 characters are still within the limit.
    const QString atLimit = QStringLiteral("STORE=1 ") + QString(32767 - 8, QLatin1Char('y'));
    ASSERT_EQ(atLimit.size(), 32767);
    EXPECT_EQ(rk_Text::gfv_ValueAfterKey(atLimit, "STORE="), "1");
}

TEST(rk_Text, FiltersOverflowOnLongTexts) {
    const QString big(32768, QLatin1Char('a'));
    EXPECT_THROW(rk_Text::gfs_KeepChars(big, "a"), zolRuntimeError);
    EXPECT_THROW(rk_Text::gfs_StripControlChars(big), zolRuntimeError);
    EXPECT_THROW(rk_Text::gfs_DigitsOnly(big), zolRuntimeError);
    EXPECT_EQ(rk_Text::gfs_KeepChars(big.left(32767), "a").size(), 32767);
}

TEST(rk_Text, Justify) {
    struct Case { qint16 mode; qint16 width; const char* text; const char* fill; const char* expected; } cases[] = {
        {3, 10, "abc", "*", "****abc***"},  // n = 3.5 rounds to 4, then cut to 10
        {3, 9, "abc", "*", "***abc***"},
        {3, 11, "abc", "*", "****abc****"},  // n = 4
        {3, 10, "ab", "-", "----ab----"},
        {3, 3, "ab", "-", "ab"},             // n = 0.5 rounds to 0 (even)
        {1, 5, "12", " ", "   12"},
        {1, 5, "12", "0xx", "00012"},        // only the first fill character counts
        {2, 5, "12", ".", "12..."},
        {1, 10, "123456789012", " ", "123456789012"},  // never cut
        {2, 2, "12", " ", "12"},
        {4, 10, "ab", "*", "ab"},            // unknown mode
        {0, 10, "ab", "*", "ab"},
        {1, 4, "ab", "", "  ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rk_Text::gfs_Justify(c.mode, c.width, QString::fromLatin1(c.text), QString::fromLatin1(c.fill)),
                  QString::fromLatin1(c.expected))
            << c.mode << " " << c.width << " " << c.text;
}

TEST(rk_Text, KeepStripAndDigits) {
    EXPECT_EQ(rk_Text::gfs_KeepChars("a1B2", "AB"), "aB");
    EXPECT_EQ(rk_Text::gfs_KeepChars("11:30 pm", "0123456789PA"), "1130p");
    EXPECT_EQ(rk_Text::gfs_KeepChars("abc", ""), "");
    EXPECT_EQ(rk_Text::gfs_KeepChars("", "abc"), "");
    EXPECT_EQ(rk_Text::gfs_DigitsOnly("(555) 123-4567 x9"), "55512345679");
    EXPECT_EQ(rk_Text::gfs_StripControlChars(QString::fromUtf8("a\tb\r\nc\x1f d\x7f")), QString::fromUtf8("abc d\x7f"));
    // Characters of the code page above 127, and characters outside it, stay.
    EXPECT_EQ(rk_Text::gfs_StripControlChars(QString::fromUtf8("Caf\u00e9\u20ac\u0100\x01")), QString::fromUtf8("Caf\u00e9\u20ac\u0100"));
    EXPECT_EQ(rk_Text::gfs_StripControlChars(""), "");
}

TEST(rk_Text, RoundDecimals) {
    struct Case { double value; qint16 decimals; std::optional<bool> flag; double expected; } cases[] = {
        {2.344, 2, true, 2.34},
        {-2.345, 2, true, -2.35},
        {1.005, 2, true, 1.01},  // 100.49999999999999 is a half in single precision
        {2.346, 2, true, 2.35},
        {-2.346, 2, false, -2.35},
        {2.5, 0, true, 3.0},
        {-2.5, 0, true, -3.0},
        {2.4, 0, true, 2.0},
        {0.0, 2, true, 0.0},
        {1234.5678, 1, true, 1234.6},
        {15.0, -1, true, 20.0},  // a negative count rounds to tens
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(rk_Text::gfv_RoundDecimals(c.value, c.decimals, c.flag), c.expected)
            << c.value << " " << c.decimals;
    // Without the flag an exact half is left as it was.
    EXPECT_DOUBLE_EQ(rk_Text::gfv_RoundDecimals(2.5, 0), 2.5);
    EXPECT_DOUBLE_EQ(rk_Text::gfv_RoundDecimals(-0.125, 2, false), -0.125);
}

}  // namespace
