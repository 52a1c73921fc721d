#include "common/rk_Ansi.h"

#include <gtest/gtest.h>

TEST(rk_Ansi, RoundTripsEveryByte) {
    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(static_cast<char>(i));
    EXPECT_EQ(rk_Ansi::encode(rk_Ansi::decode(all)), all);
}

TEST(rk_Ansi, KnownCharacters) {
    struct Case { QString text; QByteArray bytes; } cases[] = {
        {QString::fromUtf8("é"), "\xE9"},
        {QString::fromUtf8("€"), "\x80"},
        {QString::fromUtf8("’"), "\x92"},
        {QString::fromUtf8("Œ"), "\x8C"},
        {QString::fromUtf8("ÿ"), "\xFF"},
        {QString::fromUtf8("Ā"), "?"},  // outside the code page
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rk_Ansi::encode(c.text), c.bytes) << c.text.toStdString();
        if (c.bytes != "?") EXPECT_EQ(rk_Ansi::decode(c.bytes), c.text);
    }
}

TEST(rk_Ansi, FixedFieldsAreCutAndPadded) {
    EXPECT_EQ(rk_Ansi::encodeFixed(QString::fromUtf8("Café"), 6), QByteArray("Caf\xE9  "));
    EXPECT_EQ(rk_Ansi::encodeFixed("General department", 7), QByteArray("General"));
    EXPECT_EQ(rk_Ansi::encodeFixed("", 3), QByteArray("   "));
}

// What the files make of a text outside the code page is counted where it is made, so a writer
// can tell a row lost characters on the way; an emoji is two characters and goes as "??".
TEST(rk_Ansi, ReplacedCharactersAreCountedAndTheirFormKnown) {
    const QString text = QString::fromUtf8("\xCE\xA9mega \xF0\x9F\x98\x80 \xE2\x82\xAC");
    const qint64 before = rk_Ansi::replacedCount();
    EXPECT_EQ(rk_Ansi::encode(text), QByteArray("?mega ?? \x80"));
    EXPECT_EQ(rk_Ansi::replacedCount(), before + 3);
    EXPECT_EQ(rk_Ansi::encode(QString::fromUtf8("Caf\xC3\xA9")), QByteArray("Caf\xE9"));
    EXPECT_EQ(rk_Ansi::replacedCount(), before + 3) << "a text the code page holds replaces nothing";
    EXPECT_FALSE(rk_Ansi::carries(text));
    EXPECT_TRUE(rk_Ansi::carries(QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC")));
    EXPECT_EQ(rk_Ansi::carried(text), QString::fromUtf8("?mega ?? \xE2\x82\xAC"));
}
