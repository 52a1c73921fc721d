// A CHAR text handed to a page's insert loses only the blanks it was padded with: the words,
// blanks inside and before them, and any other trailing character stay; an all-blank or
// empty text becomes an empty text, never a Null; a Null stays a Null.
#include "storeimport/pellStore_Rcv_Frame.h"

#include <gtest/gtest.h>

TEST(StoreCharPadding, DropsOnlyTheTrailingBlanks) {
    const QString pad500(500, QLatin1Char(' '));
    struct Case { QString text, want; } cases[] = {
        {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral(" "), QStringLiteral("")},
        {pad500, QStringLiteral("")},
        {QStringLiteral("A"), QStringLiteral("A")},
        {QStringLiteral("ABC   "), QStringLiteral("ABC")},
        {QStringLiteral("ABCD    "), QStringLiteral("ABCD")},
        {QStringLiteral("ABCDE"), QStringLiteral("ABCDE")},
        {QStringLiteral("  A B  "), QStringLiteral("  A B")},
        {QStringLiteral("A") + pad500, QStringLiteral("A")},
        {QStringLiteral("Words of a note") + pad500.left(485), QStringLiteral("Words of a note")},
        {QStringLiteral("tab\t"), QStringLiteral("tab\t")},
        {QStringLiteral("tab\t   "), QStringLiteral("tab\t")},
        {QStringLiteral("nbsp\u00a0"), QStringLiteral("nbsp\u00a0")},
        {QStringLiteral("x ") + QChar(0x2020) + QStringLiteral("   "), QStringLiteral("x ") + QChar(0x2020)},
        {QStringLiteral("caf\u00e9     "), QStringLiteral("caf\u00e9")},
    };
    for (const Case& c : cases) {
        // Every length of padding up to a few steps of the look, after the same words.
        for (int extra = 0; extra < 9; ++extra) {
            QString t = c.text + QString(extra, QLatin1Char(' '));
            pellStore_Rcv_Frame::TrimCharPadding(t);
            EXPECT_EQ(t, c.want) << qPrintable(c.text) << " +" << extra;
            EXPECT_FALSE(t.isNull()) << qPrintable(c.text) << " +" << extra;
        }
    }
    QString null;
    pellStore_Rcv_Frame::TrimCharPadding(null);
    EXPECT_TRUE(null.isNull());
    // A text shared with another is trimmed alone.
    const QString shared = QStringLiteral("KEPT  ");
    QString copy = shared;
    pellStore_Rcv_Frame::TrimCharPadding(copy);
    EXPECT_EQ(copy, QStringLiteral("KEPT"));
    EXPECT_EQ(shared, QStringLiteral("KEPT  "));
}
