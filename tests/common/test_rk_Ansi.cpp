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
